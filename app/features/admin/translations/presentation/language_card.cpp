/*
 * Draws one language as a card whose end part is fixed when it is built: a spinner, the buttons of
 * a translated language, or the translate pill. Apart from its entry animation the card does not
 * change, so a new state needs a new card from the screen. A frame inside the widget carries the
 * content and is placed by hand, which lets the animation slide it while the widget keeps the
 * place its list gave it. Taps and keys meet in one callback, and an empty callback turns its
 * control off.
 */
#include "features/admin/translations/presentation/language_card.h"

#include <QFrame>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/theme/app_theme.h"
#include "ui/accessible_names.h"
#include "ui/buttons.h"
#include "ui/icons.h"
#include "ui/labels.h"
#include "ui/plain_label.h"
#include "ui/scroll_column.h"
#include "ui/styling.h"
#include "ui/tap_card.h"
#include "ui/widgets.h"

namespace {

using namespace ui;

// Pixels the frame starts below its final place; place() scales them by the progress.
constexpr int kSlide = 20;
// Stands in when the entry has no text under "flag_emoji"; the trailing U+FE0F asks for the emoji
// form of the sign.
const QString kWhiteFlag = QStringLiteral("\U0001F3F3\uFE0F");

// A missing key or a value that is not a text gives an empty string, so labels can take the result
// directly.
QString text(const Json& language, const char* key) {
    return json::string(language, key).value_or(QString());
}

// The colour comes as a role, not as a QColor, so both rules below look it up in the theme in
// force whenever they run. The button is made even without an action, which keeps the row's layout
// the same while actions are withheld.
QToolButton* actionButton(ColourRole color, const QString& icon, std::function<void()> action,
                          const QString& toolTip, const QString& objectName, QWidget* parent) {
    auto* button = new QToolButton(parent);
    button->setObjectName(objectName);
    // Without an action the button looks the same and takes no taps.
    styling::restyle(button, [button, color, icon] {
        QColor faded = styling::theme().colours.*color;
        // Alpha 180 of 255 draws the icon at about 70 percent.
        faded.setAlpha(180);
        button->setIcon(icons::icon(icon, faded, 20, /*sameWhenDisabled=*/true));
    });
    button->setEnabled(bool(action));
    button->setIconSize(QSize(20, 20));
    button->setFixedSize(36, 36);
    button->setAutoRaise(true);
    ui::setActionText(button, toolTip);
    button->setCursor(Qt::PointingHandCursor);
    styling::setStyleSheet(button, [=] {
        return QStringLiteral(
                   "QToolButton { border: none; border-radius: 8px; background: transparent; }"
                   "QToolButton:hover { background: %1; }")
            .arg(rgba(styling::theme().colours.*color, 0.08));
    });
    // With parent as the context the connection ends with the card's frame, and the lambda holds
    // its own copy of the action.
    if (action) QObject::connect(button, &QToolButton::clicked, parent, [action] { action(); });
    return button;
}

}  // namespace

// Falls through on each missing text: {"code": "de", "name": "German"} gives "German", and
// {"code": "de"} gives "de".
QString LanguageCard::displayName(const Json& language) {
    if (auto name = json::string(language, "native_name")) return *name;
    if (auto name = json::string(language, "name")) return *name;
    return text(language, "code");
}

// Works from m_actions throughout, because the actions argument has been moved from. The entry
// itself is not kept: apart from the code, its texts live on only in the labels and the accessible
// name.
LanguageCard::LanguageCard(const Json& language, int index, bool translated, bool running,
                           Actions actions, const Texts& labels, bool animate, QWidget* parent)
    : QWidget(parent), m_code(text(language, "code")), m_actions(std::move(actions)) {
    setObjectName(QStringLiteral("languageCard"));
    setProperty("code", m_code);
    if (m_actions.onTap) setCursor(Qt::PointingHandCursor);

    // The frame is in no layout of this widget: place() sets its geometry, and the size functions
    // below pass on its hints.
    m_card = new QFrame(this);
    m_card->setObjectName(QStringLiteral("languageCardFrame"));
    m_card->setAttribute(Qt::WA_StyledBackground);
    styling::setStyleSheet(m_card, [=] {
        return QStringLiteral(
                   "QFrame#languageCardFrame { background: %3; border: "
                   "%1px solid %2; border-radius: 14px; }")
            .arg(translated ? QStringLiteral("1.5") : QStringLiteral("1"),
                 (translated ? AppTheme::colours().success : AppTheme::colours().outlineBorder)
                     .name(),
                 AppTheme::colours().card.name());
    });
    auto* row = new QHBoxLayout(m_card);
    row->setContentsMargins(12, 10, 12, 10);
    row->setSpacing(12);

    auto* flag = new QLabel(json::string(language, "flag_emoji").value_or(kWhiteFlag), m_card);
    flag->setObjectName(QStringLiteral("flagLabel"));
    // The flag is a text from the server; this keeps Qt from reading it as markup.
    flag->setTextFormat(Qt::PlainText);
    flag->setFixedSize(48, 48);
    flag->setAlignment(Qt::AlignCenter);
    QFont flagFont = font();
    flagFont.setPixelSize(26);
    flag->setFont(flagFont);
    styling::setStyleSheet(flag, [=] {
        return QStringLiteral("background: %1; border-radius: 12px; border: none;")
            .arg(translated ? rgba(AppTheme::colours().success, 0.12)
                            : AppTheme::colours().surfaceFillNeutral.name());
    });
    row->addWidget(flag);

    auto* texts = new QVBoxLayout;
    texts->setSpacing(3);
    auto* title = new PlainLabel(displayName(language), m_card);
    title->setObjectName(QStringLiteral("titleLabel"));
    title->setFont(AppTheme::font(15, 600));
    title->setStyleSheet(QStringLiteral("border: none; background: transparent;"));
    ui::alignToLeadingEdge(title);
    texts->addWidget(title);
    auto* second = new QHBoxLayout;
    second->setSpacing(6);
    auto* name = new PlainLabel(text(language, "name"), m_card);
    name->setObjectName(QStringLiteral("nameLabel"));
    name->setFont(AppTheme::font(12));
    styling::setStyleSheet(name, [=] {
        return QStringLiteral("color: %1; border: none; background: transparent;")
            .arg(AppTheme::colours().mutedTextHint.name());
    });
    ui::alignToLeadingEdge(name);
    second->addWidget(name);
    auto* badge = new PlainLabel(m_code.toUpper(), m_card);
    badge->setObjectName(QStringLiteral("codeBadge"));
    badge->setFont(AppTheme::font(10, 600));
    styling::setStyleSheet(badge, [=] {
        return QStringLiteral(
                   "color: %1; background: %2; border: none; border-radius: 4px; "
                   "padding: 1px 5px;")
            .arg(AppTheme::colours().textNeutral.name(),
                 AppTheme::colours().surfaceFillNeutral.name());
    });
    second->addWidget(badge);
    second->addStretch(1);
    texts->addLayout(second);
    row->addLayout(texts, 1);

    // Running is asked first, so a translated language that is being translated again shows the
    // spinner and loses its buttons for that time.
    if (running) {
        auto* box = new QLabel(m_card);
        box->setObjectName(QStringLiteral("runningBox"));
        box->setFixedSize(40, 40);
        styling::setStyleSheet(box, [=] {
            return QStringLiteral("background: %1; border-radius: 10px; border: none;")
                .arg(rgba(styling::theme().colours.info, 0.1));
        });
        auto* spinner = new ProgressCircle(box, 22, styling::theme().colours.info);
        spinner->setObjectName(QStringLiteral("runningSpinner"));
        // Centres the 22 pixel circle in the 40 pixel box: (40 - 22) / 2 = 9.
        spinner->move(9, 9);
        row->addWidget(box);
    } else if (translated) {
        row->addWidget(
            iconCircle(QStringLiteral("check"), 28, &ColourRoles::success, m_card, 0.12));
        row->addWidget(actionButton(&ColourRoles::info, QStringLiteral("refresh"),
                                    m_actions.onRetranslate, labels.retranslate,
                                    QStringLiteral("retranslateButton"), m_card));
        row->addWidget(actionButton(&ColourRoles::danger, QStringLiteral("delete_outline"),
                                    m_actions.onDelete, labels.deleteTip,
                                    QStringLiteral("deleteButton"), m_card));
    } else {
        auto* pill = new QFrame(m_card);
        pill->setObjectName(QStringLiteral("translatePill"));
        pill->setAttribute(Qt::WA_StyledBackground);
        styling::setStyleSheet(pill, [=] {
            return QStringLiteral(
                       "QFrame#translatePill { background: %1; border: none; border-radius: 14px; "
                       "}")
                .arg(rgba(styling::theme().colours.accent, 0.1));
        });
        auto* pillRow = new QHBoxLayout(pill);
        pillRow->setContentsMargins(10, 5, 12, 5);
        pillRow->setSpacing(4);
        pillRow->addWidget(
            icons::label(QStringLiteral("auto_awesome"), 16, &ColourRoles::accent, pill));
        auto* pillText =
            ui::label(labels.translate, pill, 12, 600, {}, QStringLiteral("translatePillLabel"));
        styling::setStyleSheet(pillText, [=] {
            return QStringLiteral("color: %1; background: transparent; border: none;")
                .arg(styling::theme().colours.accent.name());
        });
        pillRow->addWidget(pillText);
        row->addWidget(pill);
        // Without onTap, as while another language is being translated, the pill is still drawn
        // but the card is not made focusable.
        if (m_actions.onTap) {
            // The card is the language's "translate" button: Tab reaches it, Enter or Space
            // presses it, and it reads as the action and the language.
            tapcard::makeFocusable(this);
            setAccessibleName(labels.translate + QStringLiteral(" — ") + displayName(language));
        }
    }
    // The pill is decoration: taps go to the card.
    for (QWidget* child : m_card->findChildren<QWidget*>()) {
        // Must run after the content is in place, as findChildren() sees only what exists by now.
        // It searches nested widgets too, so the icon and text inside the pill are covered; tool
        // buttons keep their own clicks.
        if (!qobject_cast<QToolButton*>(child))
            child->setAttribute(Qt::WA_TransparentForMouseEvents);
    }

    // Later cards take longer, up to a limit: index 0 takes 300 ms, index 3 takes 420, and from
    // index 10 on it is 700.
    const int duration = 300 + qMin(40 * index, 400);
    m_animation.setDuration(duration);
    m_animation.setEasingCurve(QEasingCurve::OutCubic);
    m_animation.setStartValue(0.0);
    m_animation.setEndValue(1.0);
    auto* fade = new QGraphicsOpacityEffect(this);
    setGraphicsEffect(fade);
    // Opacity and offset follow the same progress. The raw pointer fade is valid only until the
    // effect is removed, so the animation must not be started again once it has finished.
    connect(&m_animation, &QVariantAnimation::valueChanged, this,
            [this, fade](const QVariant& value) {
                m_progress = value.toDouble();
                fade->setOpacity(m_progress);
                place();
            });
    // QWidget deletes its effect when null is set, which ends the off-screen drawing that an
    // effect costs.
    connect(&m_animation, &QVariantAnimation::finished, this,
            [this] { setGraphicsEffect(nullptr); });
    if (animate) {
        // Set ahead of start(), so a layout or paint before the first step already finds the card
        // lowered and transparent.
        m_progress = 0;
        fade->setOpacity(0);
        m_animation.start();
    } else {
        // m_progress keeps its initial 1.0, so place() puts the frame at its final position at
        // once.
        setGraphicsEffect(nullptr);
    }
}

QSize LanguageCard::sizeHint() const {
    return m_card->sizeHint();
}
QSize LanguageCard::minimumSizeHint() const {
    return m_card->minimumSizeHint();
}
int LanguageCard::heightForWidth(int width) const {
    // A frame whose layout has no height-for-width answers with a negative value; its plain size
    // hint is used then.
    const int h = m_card->heightForWidth(width);
    return h > 0 ? h : m_card->sizeHint().height();
}

void LanguageCard::resizeEvent(QResizeEvent*) {
    place();
}

// Shifts the frame within the widget: progress 0.25 gives (1 - 0.25) * 20 = 15 pixels. The frame
// keeps the full height, so its lowest part is clipped by the widget until the slide ends.
void LanguageCard::place() {
    m_card->setGeometry(0, int((1.0 - m_progress) * kSlide), width(), height());
}

// Keys that tapcard does not take, and every key on a card without onTap, go on to QWidget.
void LanguageCard::keyPressEvent(QKeyEvent* event) {
    if (m_actions.onTap && tapcard::keyPress(this, event, m_actions.onTap)) return;
    QWidget::keyPressEvent(event);
}

// A press that is dragged off the card and let go outside does nothing.
void LanguageCard::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) &&
        m_actions.onTap)
        m_actions.onTap();
}
