#pragma once

#include <QList>
#include <QMargins>
#include <QPointer>
#include <QScrollArea>

#include <functional>
#include <memory>

class LazyColumn;
class QFrame;
class QLabel;
class QVBoxLayout;

// A scrolling column of rows that a person puts in another order: by dragging a row's
// handle, or, with the row (or anything in it) focused, by Ctrl+Up and Ctrl+Down.
//
// The list does not move anything by itself. It reports the wish as
// moveRequested(oldIndex, newIndex) and the owner, who holds the records, decides:
//
//   - oldIndex is the moved row's position;
//   - newIndex is the gap the row was dropped into, counted in the list as it was BEFORE
//     the row was taken out: 0 is above the first row, count() is below the last.
//     Dragging the first of three rows below the last reports (0, 3); dragging the third
//     to the top reports (2, 0); Ctrl+Down on row i reports (i, i + 2), Ctrl+Up (i, i - 1).
//     A row dropped where it was reports (i, i) or (i, i + 1).
//
// The row's place once it is taken out and put back is therefore
// finalIndex(oldIndex, newIndex) (one less when moving down). The owner moves its record
// there and then either calls moveRow(oldIndex, finalIndex) or builds the rows again
// (clear() and addRow(); rows are deleted later, so this is safe inside the handler).
// After a keyboard move the focus goes to the row at its new place.
//
// A long list is given as a count and a builder (setRows): only the rows in view and a
// screen ahead are built, the rest as the list scrolls, as a drag nears the last built row
// or as the keyboard reaches it. count() is then the whole list, row(i) is null for a row
// not built yet, and ensureBuilt(i) builds up to it.
//
// In tests, a drag is a mouse press on a row's handle, a move to a point inside the
// content and a release; the gap is the one above the first row whose middle lies below
// the pointer.
class ReorderableList : public QScrollArea {
    Q_OBJECT
public:
    explicit ReorderableList(QWidget* parent = nullptr);
    ~ReorderableList() override;

    // One row as a builder makes it: the row, and the widget inside it that starts a drag
    // (null: a standard handle at the row's leading edge). A row that is not movable (a
    // record the backend cannot place) has no handle and no keys that move it; its
    // `handle` is then what stands in the handle's place (null: an empty space is put at
    // the row's leading edge).
    struct BuiltRow {
        QWidget* row = nullptr;
        QWidget* handle = nullptr;
        bool movable = true;
    };
    // Builds row `index` under `parent`, the holder it stays in.
    using RowBuilder = std::function<BuiltRow(int index, QWidget* parent)>;

    // Adds a row at the end and takes it over. handle: the widget inside the row that
    // starts a drag (see createHandle); without one, a standard handle is put at the
    // row's leading edge.
    void addRow(QWidget* row, QWidget* handle = nullptr, bool movable = true);
    // Replaces the rows by `count` rows that `build` makes as they are needed. `scroller`:
    // the scroll area that moves the list when the list does not scroll by itself (it then
    // takes the height of its rows); null for the list itself. `keep`: the first rows built
    // so far stay as they are (a list shown again after a reload that changed nothing there).
    void setRows(int count, RowBuilder build, QScrollArea* scroller = nullptr, int keep = 0);
    // Removes every row (deleted later).
    void clear();
    int count() const { return m_count; }
    int builtCount() const { return static_cast<int>(m_rows.size()); }
    // Builds every row up to and including `index`.
    void ensureBuilt(int index);
    // The row widget given to addRow or made by the builder; null while not built.
    QWidget* row(int index) const;
    QWidget* handle(int index) const;
    // The position of the row holding `widget` (the row itself or anything in it), or -1.
    int indexOf(const QWidget* widget) const;
    // Moves a row from one position to another, both counted in the list as it is
    // (to is the row's position afterwards).
    void moveRow(int from, int to);

    // The standard drag handle: a drag icon in the theme's secondary text colour.
    static QLabel* createHandle(QWidget* parent = nullptr);
    // An empty place as wide as the handle, for a row that cannot be moved, so its texts
    // line up with those of the rows that can.
    static QWidget* createHandleSpace(QWidget* parent = nullptr);
    // Where a row reported as (oldIndex, newIndex) lands once taken out and put back.
    static int finalIndex(int oldIndex, int newIndex) {
        return newIndex > oldIndex ? newIndex - 1 : newIndex;
    }

    void setSpacing(int spacing);
    void setListMargins(const QMargins& margins);

Q_SIGNALS:
    void moveRequested(int oldIndex, int newIndex);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Row {
        QPointer<QWidget> frame;  // the list's own holder of the row
        QPointer<QWidget> row;
        QPointer<QWidget> handle;
    };

    QWidget* wrap(QWidget* row, QWidget* handle, QWidget* frame, bool movable);
    QScrollArea* scroller() const;
    void removeRowsFrom(int first);
    void followContentHeight();
    int gapAt(int y) const;
    void showIndicator(int gap);
    void finishDrag(bool drop);
    void startGhost(QWidget* frame);
    void moveGhost(int pointerY);
    // Describes the keyboard-moved row's new place on its handle.
    void tellNewPlace(int index);
    void keyMove(QWidget* frame, int step);
    void report(int from, int to, bool byKeyboard);

    QWidget* m_content;
    QVBoxLayout* m_layout;
    QFrame* m_indicator;
    QPointer<QWidget> m_ghost;  // the row lifted under the pointer while it is dragged
    int m_ghostOffset = 0;
    QList<Row> m_rows;
    int m_count = 0;
    std::unique_ptr<LazyColumn> m_lazy;
    QPointer<QScrollArea> m_scroller;

    int m_dragFrom = -1;
    int m_dragGap = -1;
    QPoint m_pressPos;
    bool m_dragMoved = false;
};
