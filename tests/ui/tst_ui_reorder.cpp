/*
 * Exercises a list whose rows are reordered by dragging a handle or with Ctrl+Up and Ctrl+Down,
 * and a toggle switch driven by mouse, keyboard and code. The list only asks for a move: it emits
 * the row's index and the gap it should go to, and the receiver changes its own records and then
 * moves or rebuilds the rows. The fixture plays that receiver and logs each request, so a test can
 * compare the request, the records and the labels on screen. Gaps are counted with the moving row
 * still in place, so they pass through finalIndex before they serve as an index.
 */
#include <QApplication>
#include <QDeadlineTimer>
#include <QLabel>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

#include "ui/reorderable_list.h"
#include "ui/switch.h"

namespace {

// A list of labelled rows "A", "B", ... that applies every reported move to its own
// record list, as a screen does, and rebuilds or moves its rows.
struct Fixture {
    // `fixed`: the rows that cannot be moved (a record the backend cannot place).
    explicit Fixture(const QStringList& names, bool rebuild, const QStringList& fixed = {})
        : records(names), fixed(fixed), rebuild(rebuild) {
        window.resize(400, 600);
        auto* layout = new QVBoxLayout(&window);
        list = new ReorderableList(&window);
        layout->addWidget(list);
        build();
        // The handler runs inside the list's own signal, so with `rebuild` set the rows, including
        // the one just dragged, are cleared while the list is still reporting the move.
        QObject::connect(list, &ReorderableList::moveRequested, list, [this](int from, int to) {
            reports.append({from, to});
            // Both move calls below want an index in the list without the moved row. Row 0 of
            // three sent to gap 3 lands at 2; passing 3 on would be out of range.
            const int landed = ReorderableList::finalIndex(from, to);
            records.move(from, landed);
            // The constructor's parameter hides the member of the same name, and the lambda
            // captures only `this`, so the member has to be named through it.
            if (this->rebuild) {
                build();
            } else {
                list->moveRow(from, landed);
            }
        });
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
    }

    void build() {
        list->clear();
        for (const QString& name : records) {
            auto* row = new QLabel(name);
            row->setObjectName(name + QStringLiteral("Label"));
            row->setMinimumHeight(48);
            row->setFocusPolicy(Qt::StrongFocus);
            // Rows are matched to `fixed` by name, so names within one fixture have to be unique.
            list->addRow(row, nullptr, !fixed.contains(name));
        }
    }

    // Reads the order from the widgets and not from `records`, so a test can catch the two
    // drifting apart.
    QStringList shown() const {
        QStringList names;
        for (int i = 0; i < list->count(); ++i)
            names << qobject_cast<QLabel*>(list->row(i))->text();
        return names;
    }

    // Presses the handle of row `from`, moves over the middle of the gap's row (the lower
    // half of the row above for the end), and releases there.
    void drag(int from, int gap) {
        QWidget* handle = list->handle(from);
        const QPoint start = handle->rect().center();
        QTest::mousePress(handle, Qt::LeftButton, {}, start);
        QWidget* content = list->widget();
        QPoint target;
        if (gap < list->count()) {
            const QRect r = list->row(gap)->parentWidget()->geometry();
            // Two pixels below the row's top edge is in its upper half, which means the gap above
            // that row.
            target = QPoint(r.center().x(), r.top() + 2);
        } else {
            const QRect r = list->row(list->count() - 1)->parentWidget()->geometry();
            // The gap after the last row has no row below it to aim at, so the pointer goes 4
            // pixels past the last row's bottom edge.
            target = QPoint(r.center().x(), r.bottom() + 4);
        }
        // Row frames are placed in the content widget's coordinates, while the mouse events below
        // are given in the handle's.
        const QPoint local = handle->mapFrom(content, target);
        // A first step of 6 pixels towards the target gives the list a real movement to follow
        // before the jump to the final place.
        QTest::mouseMove(handle, start + QPoint(0, local.y() > start.y() ? 6 : -6));
        QTest::mouseMove(handle, local);
        QTest::mouseRelease(handle, Qt::LeftButton, {}, local);
    }

    QWidget window;
    ReorderableList* list = nullptr;
    QStringList records;
    // Held as names rather than indexes, so the entries stay right after rows change places.
    QStringList fixed;
    bool rebuild;
    // The pairs exactly as the list sent them: the row's index and the gap, before finalIndex.
    QList<QPair<int, int>> reports;
};

}  // namespace

// Every test builds its own widgets, so none depends on another having run. A slot ending in _data
// supplies the rows for the slot it is named after, which runs once for each.
class TestUiReorder : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void switchFlipsByMouseAndKeyboard();
    void switchFromCodeIsSilent();
    void busySwitchKeepsItsPosition();

    void dragReportsGapBeforeRemoval_data();
    void dragReportsGapBeforeRemoval();
    void keyboardMovesFocusedRow_data();
    void keyboardMovesFocusedRow();
    void keyboardStopsAtTheEnds();
    void clickOnHandleIsNoMove();
    void aFixedRowHasNoHandleAndDoesNotMove();
    void finalIndex_data();
    void finalIndex();
    void longListBuildsAsItIsReached();
};

void TestUiReorder::switchFlipsByMouseAndKeyboard() {
    QWidget window;
    auto* sw = new ToggleSwitch(&window);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QSignalSpy spy(sw, &ToggleSwitch::switched);
    QVERIFY(!sw->isChecked());
    QTest::mouseClick(sw, Qt::LeftButton);
    QVERIFY(sw->isChecked());
    sw->setFocus();
    QTest::keyClick(sw, Qt::Key_Space);
    QVERIFY(!sw->isChecked());
    // One signal per flip, each carrying the new state: on from the click, then off from the space
    // bar.
    QCOMPARE(spy.count(), 2);
    QCOMPARE(spy.at(0).at(0).toBool(), true);
    QCOMPARE(spy.at(1).at(0).toBool(), false);
}

void TestUiReorder::switchFromCodeIsSilent() {
    ToggleSwitch sw;
    QSignalSpy spy(&sw, &ToggleSwitch::switched);
    // Both calls change the state, so the silence checked below is not just that of a call that
    // changed nothing.
    sw.setChecked(true);
    sw.setChecked(false);
    QCOMPARE(spy.count(), 0);
    QVERIFY(sw.sizeHint().width() > sw.sizeHint().height());
}

void TestUiReorder::busySwitchKeepsItsPosition() {
    QWidget window;
    auto* sw = new ToggleSwitch(&window);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    sw->setChecked(true);
    sw->setBusy(true);
    QSignalSpy spy(sw, &ToggleSwitch::switched);
    QTest::mouseClick(sw, Qt::LeftButton);
    sw->setFocus();
    QTest::keyClick(sw, Qt::Key_Space);
    QVERIFY(sw->isChecked());
    // The state alone would not prove the switch ignored the input: a click and a space that both
    // worked would flip it twice and leave it on again.
    QCOMPARE(spy.count(), 0);
    sw->setBusy(false);
    QTest::mouseClick(sw, Qt::LeftButton);
    QVERIFY(!sw->isChecked());
    QCOMPARE(spy.count(), 1);
}

void TestUiReorder::dragReportsGapBeforeRemoval_data() {
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("gap");
    QTest::addColumn<bool>("rebuild");
    QTest::addColumn<QString>("order");
    QTest::newRow("first below last") << 0 << 3 << false << "BCA";
    QTest::newRow("first below last, rebuilt") << 0 << 3 << true << "BCA";
    QTest::newRow("third to top") << 2 << 0 << false << "CAB";
    QTest::newRow("third to top, rebuilt") << 2 << 0 << true << "CAB";
    // Row 1 has a gap on either side, 1 above and 2 below, and dropping into either leaves the
    // order as it was.
    QTest::newRow("onto itself") << 1 << 1 << false << "ABC";
    QTest::newRow("just below itself") << 1 << 2 << true << "ABC";
}

void TestUiReorder::dragReportsGapBeforeRemoval() {
    QFETCH(int, from);
    QFETCH(int, gap);
    QFETCH(bool, rebuild);
    QFETCH(QString, order);
    Fixture f({"A", "B", "C"}, rebuild);
    f.drag(from, gap);
    // A drop that changes nothing is still reported once, so receivers must cope with a move that
    // lands where it began.
    QCOMPARE(f.reports.size(), 1);
    QCOMPARE(f.reports.first(), qMakePair(from, gap));
    QCOMPARE(f.shown().join(QString()), order);
    QCOMPARE(f.records.join(QString()), order);
    // The indicator must still exist after the drop, even when the rows were rebuilt, and be
    // hidden.
    QVERIFY(!f.list->findChild<QWidget*>(QStringLiteral("dropIndicator"))->isVisible());
}

void TestUiReorder::keyboardMovesFocusedRow_data() {
    QTest::addColumn<bool>("rebuild");
    QTest::newRow("rows moved") << false;
    QTest::newRow("rows rebuilt") << true;
}

void TestUiReorder::keyboardMovesFocusedRow() {
    QFETCH(bool, rebuild);
    Fixture f({"A", "B", "C", "D"}, rebuild);
    f.list->handle(0)->setFocus();
    QTRY_VERIFY(f.list->handle(0)->hasFocus());
    // Keys go to whatever holds the focus, not to a remembered handle, because a rebuild replaces
    // the handles.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down, Qt::ControlModifier);
    // One step down is gap 2, since gap 1 lies directly above row 1 and would leave row 0 in
    // place. finalIndex turns 2 into 1.
    QCOMPARE(f.reports.last(), qMakePair(0, 2));
    QCOMPARE(f.shown().join(QString()), QStringLiteral("BACD"));
    // The focus moved with the row, so the next press moves it again.
    QCOMPARE(f.list->indexOf(QApplication::focusWidget()), 1);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down, Qt::ControlModifier);
    QCOMPARE(f.reports.last(), qMakePair(1, 3));
    QCOMPARE(f.shown().join(QString()), QStringLiteral("BCAD"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Up, Qt::ControlModifier);
    // Going up, the gap and the final index are the same, as no row before the gap is taken out.
    QCOMPARE(f.reports.last(), qMakePair(2, 1));
    QCOMPARE(f.shown().join(QString()), QStringLiteral("BACD"));
    QCOMPARE(f.list->indexOf(QApplication::focusWidget()), 1);
}

void TestUiReorder::keyboardStopsAtTheEnds() {
    Fixture f({"A", "B"}, false);
    f.list->handle(0)->setFocus();
    QTRY_VERIFY(f.list->handle(0)->hasFocus());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Up, Qt::ControlModifier);
    f.list->handle(1)->setFocus();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down, Qt::ControlModifier);
    // At either end the keyboard reports nothing at all, unlike a drag onto the row's own place.
    QVERIFY(f.reports.isEmpty());
    QCOMPARE(f.shown().join(QString()), QStringLiteral("AB"));
}

void TestUiReorder::clickOnHandleIsNoMove() {
    Fixture f({"A", "B"}, false);
    QTest::mouseClick(f.list->handle(0), Qt::LeftButton);
    QVERIFY(f.reports.isEmpty());
}

void TestUiReorder::aFixedRowHasNoHandleAndDoesNotMove() {
    Fixture f({"A", "B", "C"}, false, {"B"});
    QWidget* frame = f.list->row(1)->parentWidget();
    QVERIFY(!f.list->handle(1));
    QVERIFY(!frame->findChild<QWidget*>(QStringLiteral("dragHandle")));
    // Its texts still line up with those of the rows that move.
    auto* space = frame->findChild<QWidget*>(QStringLiteral("dragHandleSpace"));
    QVERIFY(space);
    // The fixed row keeps an empty space as wide as a handle, so its label starts at the same x as
    // the others.
    QCOMPARE(space->width(), f.list->handle(0)->width());
    QCOMPARE(f.list->row(1)->x(), f.list->row(0)->x());
    // With no handle to focus, the label itself takes the keys.
    f.list->row(1)->setFocus();
    QTRY_VERIFY(f.list->row(1)->hasFocus());
    QTest::keyClick(f.list->row(1), Qt::Key_Down, Qt::ControlModifier);
    QTest::keyClick(f.list->row(1), Qt::Key_Up, Qt::ControlModifier);
    QVERIFY(f.reports.isEmpty());
    // The others move as before.
    f.drag(0, 3);
    QCOMPARE(f.reports.last(), qMakePair(0, 3));
    // A fixed row cannot be moved itself, but its index still shifts when others pass it: B goes
    // from 1 to 0.
    QCOMPARE(f.shown().join(QString()), QStringLiteral("BCA"));
}

void TestUiReorder::finalIndex_data() {
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("gap");
    QTest::addColumn<int>("landed");
    // A gap below the row loses one when the row is taken out, so 3 becomes 2; a gap at or above
    // the row stays as it is.
    QTest::newRow("down over the end") << 0 << 3 << 2;
    QTest::newRow("down by one") << 0 << 2 << 1;
    QTest::newRow("up") << 2 << 0 << 0;
    QTest::newRow("in place") << 1 << 1 << 1;
    QTest::newRow("in place, gap below") << 1 << 2 << 1;
}

void TestUiReorder::finalIndex() {
    QFETCH(int, from);
    QFETCH(int, gap);
    QFETCH(int, landed);
    QCOMPARE(ReorderableList::finalIndex(from, gap), landed);
}

// A long list builds the rows in view and a screen ahead; a keyboard move carries a row past
// the last built one, the focus follows it, and scrolling builds the rest in the records'
// order.
void TestUiReorder::longListBuildsAsItIsReached() {
    // Declared before the window so that it outlives the list, whose row builder and move handler
    // refer to it.
    QStringList records;
    for (int i = 0; i < 500; ++i) records << QStringLiteral("Row %1").arg(i);
    QWidget window;
    window.resize(400, 600);
    auto* layout = new QVBoxLayout(&window);
    auto* list = new ReorderableList(&window);
    layout->addWidget(list);
    auto build = [&] {
        // The builder is called later, as rows are reached, and reads `records` at that moment.
        // Rows built after a move therefore show the changed order.
        list->setRows(int(records.size()), [&](int index, QWidget* parent) {
            auto* row = new QLabel(records[index], parent);
            row->setMinimumHeight(48);
            return ReorderableList::BuiltRow{row, nullptr};
        });
    };
    connect(list, &ReorderableList::moveRequested, list, [&](int from, int to) {
        const int landed = ReorderableList::finalIndex(from, to);
        // The records change first, so that a row built during or after moveRow is filled from the
        // new order.
        records.move(from, landed);
        list->moveRow(from, landed);
    });
    build();
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QCOMPARE(list->count(), 500);
    const int built = list->builtCount();
    // About 12 rows of 48 pixels fit into 600, so with a screen ahead the count stays far below
    // 500. The bounds are wide because spacing and style affect it.
    QVERIFY2(built > 5 && built < 100, qPrintable(QString::number(built)));

    const int last = built - 1;
    list->handle(last)->setFocus();
    QTRY_VERIFY(list->handle(last)->hasFocus());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down, Qt::ControlModifier);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down, Qt::ControlModifier);
    // With 30 rows built, `last` is 29: two presses carry "Row 29" to index 31, which had no
    // widget before, so at least 32 rows must now be built.
    QCOMPARE(records[last + 2], QStringLiteral("Row %1").arg(last));
    QVERIFY(list->builtCount() > last + 2);
    QCOMPARE(qobject_cast<QLabel*>(list->row(last + 2))->text(), records[last + 2]);
    QVERIFY(list->row(last + 2)->parentWidget()->isAncestorOf(QApplication::focusWidget()));

    // Scrolled to the end, every row comes, each showing its record.
    QDeadlineTimer deadline(10000);
    // The deadline makes a list that stops building fail the comparison below instead of looping
    // forever.
    while (list->builtCount() < list->count() && !deadline.hasExpired()) {
        // Set again on each pass, because newly built rows can change how far the list scrolls;
        // processing events then gives it a turn to build.
        list->verticalScrollBar()->setValue(list->verticalScrollBar()->maximum());
        QCoreApplication::processEvents();
    }
    QCOMPARE(list->builtCount(), list->count());
    for (int i = 0; i < list->count(); ++i)
        QCOMPARE(qobject_cast<QLabel*>(list->row(i))->text(), records[i]);
}

QTEST_MAIN(TestUiReorder)
#include "tst_ui_reorder.moc"
