#include "ui/scroll_column.h"

#include <QHBoxLayout>
#include <QScrollArea>
#include <QVBoxLayout>

namespace ui {

namespace {

ScrollColumn build(const QString& objectName, PullToRefreshArea::Reload reload, int maxWidth,
                   int outside, int inside) {
    QScrollArea* area = reload ? new PullToRefreshArea(std::move(reload)) : new QScrollArea;
    area->setObjectName(objectName);
    // A pane, not a control: Tab goes to what it holds (see installAccessibleNames).
    area->setFocusPolicy(Qt::NoFocus);
    area->setFrameShape(QFrame::NoFrame);
    area->setWidgetResizable(true);
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // See-through down to the page, so the lists sit on the theme's background.
    area->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; border: none; }"));
    auto* inner = new QWidget;
    inner->setObjectName(objectName + QStringLiteral("Content"));
    inner->setStyleSheet(
        QStringLiteral("QWidget#%1Content { background: transparent; }").arg(objectName));
    auto* row = new QHBoxLayout(inner);
    row->setContentsMargins(outside, outside, outside, outside);
    auto* holder = new QWidget(inner);
    holder->setMaximumWidth(maxWidth);
    auto* column = new QVBoxLayout(holder);
    column->setContentsMargins(inside, inside, inside, inside);
    column->setSpacing(12);
    row->addStretch(0);
    row->addWidget(holder, 1);
    row->addStretch(0);
    area->setWidget(inner);
    area->viewport()->setAutoFillBackground(false);
    return {area, column, holder};
}

}  // namespace

ScrollColumn scrollColumn(const QString& objectName, PullToRefreshArea::Reload reload,
                          int maxWidth) {
    return build(objectName, std::move(reload), maxWidth, 16, 0);
}

ScrollColumn paddedScrollColumn(const QString& objectName, int maxWidth) {
    return build(objectName, {}, maxWidth, 0, 24);
}

QWidget* widthHolder(QWidget* content, int maxWidth, const QMargins& margins) {
    auto* row = new QHBoxLayout(content);
    row->setContentsMargins(margins);
    auto* holder = new QWidget(content);
    holder->setMaximumWidth(maxWidth);
    row->addWidget(holder, 1);
    return holder;
}

}  // namespace ui
