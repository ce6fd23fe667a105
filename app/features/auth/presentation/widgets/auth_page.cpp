/*
 * Builds the Qt widgets a form page is put together from and hands back plain pointers; each
 * widget gets its parent here, and the parent deletes it. The caller fills in the rest: the column
 * layout comes empty, and the link and submit buttons come without a text. Style sheets are passed
 * as functions that read AppTheme::colours() when they run, so no theme colour is captured at
 * construction. Badge and link rules select by object name, so renaming such a widget later would
 * cut it off from its style.
 */
#include "features/auth/presentation/widgets/auth_page.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include "core/theme/app_theme.h"
#include "ui/busy_button.h"
#include "ui/icons.h"
#include "ui/styling.h"
#include "ui/widgets.h"

namespace {
constexpr int kColumnMaxWidth = 400;

QColor primary() {
    return AppTheme::colours().accent;
}
}  // namespace

AuthColumn addAuthColumn(QVBoxLayout* outer, QWidget* screen, const QString& scrollName,
                         const QMargins& margins) {
    auto* scroll = new QScrollArea(screen);
    scroll->setObjectName(scrollName);
    scroll->setFrameShape(QFrame::NoFrame);
    // Lets the content follow the viewport's width; without it the page would keep its own size
    // and the column would not centre.
    scroll->setWidgetResizable(true);
    outer->addWidget(scroll, 1);
    QWidget* content = makePage();
    scroll->setWidget(content);
    auto* row = new QHBoxLayout(content);
    row->setContentsMargins(margins);
    // The stretches weigh 1:100:1 inside the margins. Of 360 pixels the holder gets about 353; of
    // 1000 it stops at its maximum of 400 and each side takes 300.
    row->addStretch(1);
    auto* holder = new QWidget(content);
    holder->setMaximumWidth(kColumnMaxWidth);
    holder->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    // Held at the top at the height its texts need at this width; the page fills the rest.
    row->addWidget(holder, 100, Qt::AlignTop);
    row->addStretch(1);
    auto* column = new QVBoxLayout(holder);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(16);
    return {holder, column};
}

QLabel* makeIconBadge(const QString& objectName, const QString& iconName, int size, int radius,
                      QWidget* parent) {
    auto* badge = new QLabel(parent);
    badge->setObjectName(objectName);
    badge->setFixedSize(size, size);
    badge->setAlignment(Qt::AlignCenter);
    // The parent must not be null, since its pixel ratio is read here. The halving is
    // whole-number: a badge of 45 gets an icon of 22.
    badge->setPixmap(
        icons::pixmap(iconName, size / 2, &ColourRoles::accent, parent->devicePixelRatioF()));
    styling::setStyleSheet(badge, [=] {
        return QStringLiteral(
                   "QLabel#%1 { background: rgba(99, 102, 241, 28); border-radius: %2px; }")
            .arg(objectName)
            .arg(radius);
    });
    return badge;
}

QPushButton* makeLinkButton(const QString& objectName, const QString& padding,
                            bool greyWhenDisabled, QWidget* parent) {
    auto* button = new QPushButton(parent);
    button->setObjectName(objectName);
    button->setFlat(true);
    button->setCursor(Qt::PointingHandCursor);
    styling::setStyleSheet(button, [=] {
        QString style = QStringLiteral(
                            "QPushButton#%1 { border: none; background: transparent; color: %2;"
                            " font-weight: 600; padding: %3; }")
                            .arg(objectName, primary().name(), padding);
        // Without this rule a disabled button keeps the accent colour of the base rule.
        if (greyWhenDisabled)
            style += QStringLiteral(" QPushButton#%1:disabled { color: %2; }")
                         .arg(objectName, AppTheme::colours().mutedText.name());
        style +=
            QStringLiteral(" QPushButton#%1:focus { text-decoration: underline; }").arg(objectName);
        return style;
    });
    return button;
}

LinkRow makeLinkRow(const QString& labelName, const QString& buttonName, const QString& padding,
                    QWidget* parent) {
    // This layout has no owner until the caller adds it to another one, while the label and the
    // button already belong to the parent.
    auto* row = new QHBoxLayout;
    // With no spacing, the gap between text and link comes from the button's padding alone.
    row->setSpacing(0);
    row->addStretch(1);
    auto* label = new QLabel(parent);
    label->setObjectName(labelName);
    styling::setStyleSheet(label, [=] {
        return QStringLiteral("color: %1;").arg(AppTheme::colours().mutedTextSecondary.name());
    });
    row->addWidget(label);
    QPushButton* button = makeLinkButton(buttonName, padding, false, parent);
    row->addWidget(button);
    row->addStretch(1);
    return {row, label, button};
}

BusyButton* makeSubmitButton(const QString& objectName, QWidget* parent) {
    auto* button = new BusyButton(QString(), parent);
    button->setObjectName(objectName);
    button->setMinimumHeight(50);
    return button;
}

void setBusyButtonText(BusyButton* button, const QString& text) {
    const bool busy = button->isBusy();
    // Leaving the busy state first puts the old text back, so the new one replaces it and is the
    // text kept when the button turns busy again.
    if (busy) button->setBusy(false);
    button->setText(text);
    if (busy) button->setBusy(true);
}
