#pragma once

#include <QCoreApplication>
#include <QLabel>
#include <QTest>
#include <QTextDocument>
#include <QWidget>

#include "ui/bottom_sheet.h"
#include "ui/pull_to_refresh.h"

namespace servicetest {

// What a label draws: the characters of its text when it takes the text as plain, else
// what its markup renders.
inline QString drawnText(const QLabel* label) {
    const bool rich = label->textFormat() == Qt::RichText ||
                      (label->textFormat() == Qt::AutoText && Qt::mightBeRichText(label->text()));
    if (!rich) return label->text();
    QTextDocument document;
    document.setHtml(label->text());
    return document.toPlainText();
}

// What a tool tip draws, by the same rule.
inline QString drawnToolTip(const QWidget* widget) {
    const QString tip = widget->toolTip();
    if (!Qt::mightBeRichText(tip)) return tip;
    QTextDocument document;
    document.setHtml(tip);
    return document.toPlainText();
}

// The visible labels under `root` with that object name.
inline QList<QLabel*> shownLabels(QWidget* root, const QString& name) {
    QCoreApplication::processEvents();
    QList<QLabel*> found;
    for (QLabel* label : root->findChildren<QLabel*>(name))
        if (label->isVisibleTo(root)) found << label;
    return found;
}

// The labels under `root` that draw `text` exactly, as typed.
inline QList<QLabel*> labelsDrawing(QWidget* root, const QString& text) {
    QList<QLabel*> found;
    for (QLabel* label : root->findChildren<QLabel*>())
        if (drawnText(label) == text) found << label;
    return found;
}

// A drag with the left button from `from` on `on`, down by `distance` pixels in steps.
inline void pull(QWidget* on, QPoint from, int distance) {
    QTest::mousePress(on, Qt::LeftButton, {}, from);
    for (int y = 10; y < distance; y += 10) QTest::mouseMove(on, from + QPoint(0, y));
    QTest::mouseMove(on, from + QPoint(0, distance));
    QTest::mouseRelease(on, Qt::LeftButton, {}, from + QPoint(0, distance));
}

// Pulls a list from its first content widget far enough to reload.
inline void pullList(PullToRefreshArea* area) {
    QWidget* content = area->widget();
    pull(content, QPoint(content->width() / 2, 12), PullToRefreshArea::kPullDistance + 30);
}

inline void wheelUp(QWidget* on, int notches) {
    const QPoint at = on->rect().center();
    for (int i = 0; i < notches; ++i) {
        QWheelEvent event(at, on->mapToGlobal(at), QPoint(), QPoint(0, 120), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(on, &event);
    }
}

// The sheet of that kind that is open in `root`'s window, or null.
template <typename T>
T* openSheet(QWidget* root) {
    QCoreApplication::processEvents();
    for (T* sheet : root->findChildren<T*>()) {
        BottomSheet* holder = BottomSheet::of(sheet);
        if (holder && !holder->isClosed()) return sheet;
    }
    return nullptr;
}

}  // namespace servicetest
