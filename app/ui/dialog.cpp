#include "ui/dialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/theme/app_theme.h"
#include "ui/accessible_names.h"
#include "ui/plain_label.h"
#include "ui/styling.h"

AppDialog::AppDialog(QWidget* context, const QString& title)
    : Overlay(context->window(), QColor(0, 0, 0, 138)) {
    setObjectName(QStringLiteral("dialog"));
    m_card = new QFrame(this);
    m_card->setObjectName(QStringLiteral("dialogCard"));
    m_card->setAttribute(Qt::WA_StyledBackground);
    styling::setStyleSheet(m_card, [=, this] {
        return QStringLiteral("QFrame#dialogCard { background: %1; border-radius: 28px; }")
            .arg(AppTheme::colours().surfaceSheet.name());
    });
    // A new look gives the fields other frames: the card takes the height of what it holds
    // again, once the new look's sizes are in.
    styling::rebuildOnNewLook(m_card, [this] {
        QMetaObject::invokeMethod(
            this, [this] { place(); }, Qt::QueuedConnection);
    });
    auto* layout = new QVBoxLayout(m_card);
    layout->setContentsMargins(24, 24, 24, 20);
    layout->setSpacing(16);
    if (!title.isEmpty()) {
        // Titles and messages often carry a name ("Masa 5 - Hesap"): never markup.
        auto* titleLabel = new PlainLabel(title, m_card);
        titleLabel->setObjectName(QStringLiteral("dialogTitle"));
        titleLabel->setWordWrap(true);
        titleLabel->setFont(AppTheme::font(22, 400));
        // From the leading edge in the screen's direction, whatever its own first letters:
        // a Latin title ("Yeni Kategori") in an Arabic window starts at the right.
        titleLabel->setAlignment(
            Qt::AlignAbsolute | Qt::AlignVCenter |
            (layoutDirection() == Qt::RightToLeft ? Qt::AlignRight : Qt::AlignLeft));
        layout->addWidget(titleLabel);
    }
    m_body = new QVBoxLayout;
    m_body->setSpacing(12);
    layout->addLayout(m_body, 1);
    m_buttons = new QHBoxLayout;
    m_buttons->addStretch(1);
    m_buttons->setSpacing(8);
    layout->addLayout(m_buttons);
    connect(this, &Overlay::scrimClicked, this, [this] {
        if (m_dismissible) close();
    });
    m_card->show();
    place();
}

void AppDialog::setContent(QWidget* content) {
    content->setParent(m_card);
    m_body->addWidget(content);
    // Shown at once, so the card is measured with it (a child added to a shown card would
    // only appear at the next turn of the event loop).
    content->show();
    place();
}

void AppDialog::setMessage(const QString& message) {
    auto* label = new PlainLabel(message, m_card);
    label->setObjectName(QStringLiteral("dialogMessage"));
    label->setWordWrap(true);
    label->setFont(fontForCodes(AppTheme::font(14), message));
    m_body->addWidget(label);
    m_message = label;
    label->show();
    place();
}

QPushButton* AppDialog::addButton(const QString& text, QVariant result, const QString& objectName,
                                  bool primary, std::function<QColor()> color) {
    auto* button = new QPushButton(text, m_card);
    button->setObjectName(objectName);
    button->setCursor(Qt::PointingHandCursor);
    // In the colour given, or the accent, of the look shown.
    const auto ink = [color] { return color ? color() : AppTheme::colours().accent; };
    if (primary) {
        styling::setStyleSheet(button, [ink] {
            return QStringLiteral(
                       "QPushButton { background: %1; color: %4; border: none;"
                       " border-radius: 20px; padding: 10px 20px; font-weight: 600; }"
                       "QPushButton:disabled { background: %2; color: %3; }")
                .arg(ink().name(), AppTheme::colours().surfacePicture.name(),
                     AppTheme::colours().mutedText.name())
                .arg(AppTheme::colours().onColour.name());
        });
    } else {
        styling::setStyleSheet(button, [ink] {
            return QStringLiteral(
                       "QPushButton { background: transparent; color: %1; border: none;"
                       " padding: 10px 12px; font-weight: 600; }"
                       "QPushButton:disabled { color: %2; }")
                .arg(ink().name(), AppTheme::colours().mutedText.name());
        });
    }
    // The dialog's main answer is what Enter in one of its fields gives; in a dialog that
    // asks before deleting, its safe answer is (see addDestructiveButton).
    if (m_asksToDelete) {
        if (!defaultButton()) setDefaultButton(button);
    } else if (primary && !defaultButton()) {
        setDefaultButton(button);
    }
    connect(button, &QPushButton::clicked, this, [this, result] { close(result); });
    m_buttons->addWidget(button);
    button->show();
    place();
    return button;
}

QPushButton* AppDialog::addDestructiveButton(const QString& text, QVariant result,
                                             const QString& objectName, bool filled) {
    m_asksToDelete = true;
    const QAbstractButton* safe = defaultButton();
    QPushButton* button = addButton(text, std::move(result), objectName, filled,
                                    [] { return AppTheme::colours().danger; });
    m_destructive.append(button);
    // Enter stays with the safe answer added before it (cancel), or with the one added after.
    if (defaultButton() == button) setDefaultButton(nullptr);
    if (!safe) {
        const auto buttons = m_card->findChildren<QPushButton*>(Qt::FindDirectChildrenOnly);
        for (QPushButton* other : buttons) {
            if (!m_destructive.contains(other)) {
                setDefaultButton(other);
                break;
            }
        }
    }
    return button;
}

void AppDialog::resizeEvent(QResizeEvent* event) {
    Overlay::resizeEvent(event);
    place();
}

void AppDialog::place() {
    const int w = qMin(width() - 48, 560);
    const int h = qMin(m_card->layout()->heightForWidth(w) > 0 ? m_card->layout()->heightForWidth(w)
                                                               : m_card->sizeHint().height(),
                       height() - 48);
    m_card->setGeometry((width() - w) / 2, (height() - h) / 2, w, h);
}

AppDialog* AppDialog::current(QWidget* context) {
    const auto dialogs =
        context->window()->findChildren<AppDialog*>(QString(), Qt::FindDirectChildrenOnly);
    for (auto it = dialogs.rbegin(); it != dialogs.rend(); ++it)
        if (!(*it)->isClosed()) return *it;
    return nullptr;
}

QCoro::Task<bool> showConfirmDialog(QWidget* context, QString title, QString message,
                                    QString confirmText, QString cancelText, bool destructive) {
    auto* dialog = new AppDialog(context, title);
    dialog->setMessage(message);
    dialog->addButton(cancelText, false, QStringLiteral("cancelButton"));
    if (destructive) {
        dialog->addDestructiveButton(confirmText, true, QStringLiteral("confirmButton"));
    } else {
        // The question's answer is what Enter gives: Tab to the other button and Enter there
        // to step back.
        dialog->setDefaultButton(
            dialog->addButton(confirmText, true, QStringLiteral("confirmButton")));
    }
    const QVariant answer = co_await dialog->exec();
    co_return answer.toBool();
}
