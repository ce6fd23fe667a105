/*
 * Builds the form inputs: a line edit with decorations inside its frame, a labelled field with an
 * error line under it, a digits filter, a drop-down that paints its own text and arrow, and the
 * password eye. The line edit's setters store a decoration and then call layoutDecorations(),
 * which places them and reserves text margins; resizes and changes of font, style or direction run
 * it again. Positions are worked out left to right and mirrored at the end for right-to-left
 * windows. The password set-up combines the line edit's icon, echo mode and trailing button.
 */
#include "ui/auth_text_field.h"

#include <QEvent>
#include <QLabel>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QStyleOptionFrame>
#include <QStylePainter>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/theme/app_theme.h"
#include "l10n/app_localizations.h"
#include "ui/accessible_names.h"
#include "ui/icons.h"
#include "ui/styling.h"

namespace {
// Also sizes the password button's icon and, with 4 added, the drop-down's arrow, so a change here
// moves those too.
constexpr int kIconSize = 20;
constexpr int kGap = 8;

// The role of the fields' icons and arrows.
constexpr ColourRole kDecoration = &ColourRoles::mutedTextSecondary;

// A style sheet matches a dynamic property when the widget is polished, so a changed property
// shows only after this round.
void repolish(QWidget* w) {
    w->style()->unpolish(w);
    w->style()->polish(w);
    w->update();
}

// A label whose text reads in the label's own direction, that of its field ("+90 " stays
// "+90 " in an Arabic window, and a right-to-left field reads its prefix right to left). A
// plain label goes by its text's first strong letter instead, and a text like "+90 " has
// none. Direction marks around the text would say it too, but the theme's font has no
// glyphs for them, so they would bring in a fallback font.
class OwnDirectionLabel : public QLabel {
public:
    using QLabel::QLabel;

protected:
    // Draws text() as it stands and nothing else a QLabel can show, so markup or a picture would
    // not appear as such; setPrefixText() sets the label to plain text to match.
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setLayoutDirection(layoutDirection());
        style()->drawItemText(&painter, contentsRect(),
                              QStyle::visualAlignment(layoutDirection(), alignment()), palette(),
                              isEnabled(), text(), foregroundRole());
    }
};
}  // namespace

DecoratedLineEdit::DecoratedLineEdit(QWidget* parent) : QLineEdit(parent) {}

void DecoratedLineEdit::setLeadingIcon(const QString& iconName) {
    // The label is made once; a later call with another name only swaps its picture and object
    // name.
    if (!m_icon) {
        m_icon = new QLabel(this);
        // Clicks on the decoration reach the field, as on the rest of its frame.
        m_icon->setAttribute(Qt::WA_TransparentForMouseEvents);
        m_icon->setStyleSheet(QStringLiteral("background: transparent; border: none; padding: 0;"));
    }
    m_icon->setObjectName(iconName + QStringLiteral("Icon"));
    m_icon->setPixmap(icons::pixmap(iconName, kIconSize, kDecoration, devicePixelRatioF()));
    m_icon->setFixedSize(kIconSize, kIconSize);
    layoutDecorations();
}

void DecoratedLineEdit::setPrefixText(const QString& prefix) {
    if (!m_prefix) {
        m_prefix = new OwnDirectionLabel(this);
        m_prefix->setObjectName(QStringLiteral("prefixLabel"));
        m_prefix->setTextFormat(Qt::PlainText);
        m_prefix->setAttribute(Qt::WA_TransparentForMouseEvents);
        m_prefix->setStyleSheet(
            QStringLiteral("background: transparent; border: none; padding: 0;"));
    }
    // The label gets its text in layoutDecorations(), where its width is measured from the same
    // string.
    m_prefixText = prefix;
    layoutDecorations();
}

QString DecoratedLineEdit::prefixText() const {
    return m_prefixText;
}

void DecoratedLineEdit::setTrailingButton(QToolButton* button) {
    m_trailing = button;
    // The field owns the button from here on. Changing a widget's parent hides it, hence the
    // show() after it.
    button->setParent(this);
    button->show();
    layoutDecorations();
}

void DecoratedLineEdit::resizeEvent(QResizeEvent* event) {
    QLineEdit::resizeEvent(event);
    layoutDecorations();
}

void DecoratedLineEdit::changeEvent(QEvent* event) {
    QLineEdit::changeEvent(event);
    // Each of these moves the decorations: direction mirrors them, style changes the contents
    // rectangle, and font changes the prefix's width.
    if (event->type() == QEvent::LayoutDirectionChange || event->type() == QEvent::StyleChange ||
        event->type() == QEvent::FontChange)
        layoutDecorations();
}

void DecoratedLineEdit::layoutDecorations() {
    // The decorations sit inside the frame's padding, where the text would start and end;
    // the text margins keep the typed text clear of them.
    QStyleOptionFrame option;
    initStyleOption(&option);
    const QRect contents = style()->subElementRect(QStyle::SE_LineEditContents, &option, this);
    int start = 0;
    int end = 0;
    // Takes a left-to-right x and mirrors it within the contents. It centres by the widget's
    // current height, so the widget must have been resized before.
    auto place = [&](QWidget* w, int x, int width) {
        const QRect logical(x, contents.top() + (contents.height() - w->height()) / 2, width,
                            w->height());
        w->setGeometry(QStyle::visualRect(layoutDirection(), contents, logical));
    };
    if (m_icon) {
        // With an icon and a prefix 30 wide, start ends at 20 + 8 + 30 = 58. No gap follows the
        // prefix, so any space before the typed text has to be in the prefix itself, as in "+90 ".
        place(m_icon, contents.left(), kIconSize);
        start += kIconSize + kGap;
    }
    if (m_prefix) {
        m_prefix->setFont(font());
        m_prefix->setText(m_prefixText);
        const int width = m_prefix->fontMetrics().horizontalAdvance(m_prefixText);
        m_prefix->resize(width, contents.height());
        place(m_prefix, contents.left() + start, width);
        start += width;
    }
    if (m_trailing) {
        // The button may be 8 taller than the contents, reaching 4 into the padding above and
        // below.
        const QSize size =
            m_trailing->sizeHint().boundedTo(QSize(contents.height() + 8, contents.height() + 8));
        m_trailing->resize(size);
        // right() is the last pixel inside, hence the + 1. The button reaches 4 past the contents:
        // with an edge at 212 and a width of 28 it starts at 188, while the margin of 28 ends the
        // text at 184, leaving 4 between them.
        place(m_trailing, contents.right() + 1 - size.width() + 4, size.width());
        end += size.width();
    }
    // Text margins are not mirrored by the field itself.
    if (layoutDirection() == Qt::RightToLeft)
        setTextMargins(end, 0, start, 0);
    else
        setTextMargins(start, 0, end, 0);
}

DigitsValidator::DigitsValidator(int maxDigits, QObject* parent)
    : QValidator(parent), m_maxDigits(maxDigits) {}

// Filters instead of refusing, so a pasted number keeps its digits and loses the rest. With at
// most 3 digits, "12-34" and the caret at 5 become "123" and 3. Typing 9 before a full "123" gives
// "912": the last digit drops off. Only ASCII digits pass. An empty or short input is Acceptable
// too, so the result does not tell whether a number is complete.
QValidator::State DigitsValidator::validate(QString& input, int& pos) const {
    QString digits;
    int newPos = 0;
    for (int i = 0; i < input.size(); ++i) {
        const QChar c = input.at(i);
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) continue;
        if (digits.size() == m_maxDigits) break;
        digits.append(c);
        // The caret moves back by the characters dropped before it, so it stays after the same
        // digit.
        if (i < pos) ++newPos;
    }
    input = digits;
    pos = qMin(newPos, int(digits.size()));
    return Acceptable;
}

AuthTextField::AuthTextField(const QString& objectName, QWidget* parent) : QWidget(parent) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    m_label = new QLabel(this);
    m_label->setObjectName(objectName + QStringLiteral("Label"));
    m_label->setFont(AppTheme::font(14, 500));
    column->addWidget(m_label);
    m_edit = new DecoratedLineEdit(this);
    m_edit->setObjectName(objectName);
    m_edit->setFont(AppTheme::font(16));
    // The label and the edit share this parent, as a buddy's name is looked up among siblings.
    m_label->setBuddy(m_edit);
    column->addWidget(m_edit);
    m_error = new QLabel(this);
    m_error->setObjectName(objectName + QStringLiteral("Error"));
    m_error->setWordWrap(true);
    m_error->setFont(AppTheme::font(12));
    styling::setStyleSheet(m_error, [=] {
        return QStringLiteral("color: %1;").arg(AppTheme::lightTheme().error.name());
    });
    // A hidden widget takes no room in the layout, so the field grows by this line only while
    // there is an error.
    m_error->hide();
    column->addWidget(m_error);
    // Focus given to the whole field lands in the edit; HolderAccessible then leaves the holder
    // itself unfocused for a screen reader.
    setFocusProxy(m_edit);
    // The height stops at the size hint, so a tall form does not stretch the field.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
}

QString AuthTextField::text() const {
    return m_edit->text();
}

void AuthTextField::setLabel(const QString& label) {
    m_label->setText(label);
}

// An empty message clears the error: it hides the line, empties the description and resets the
// property.
void AuthTextField::setErrorText(const QString& message) {
    m_error->setText(message);
    m_error->setVisible(!message.isEmpty());
    // The field's reading says its error after its name, as the eye reads it under it.
    m_edit->setAccessibleDescription(message);
    const bool error = !message.isEmpty();
    // An unset property reads as false, so clearing a field that never had an error costs no
    // repolish, nor does replacing one message with another.
    if (m_edit->property("error").toBool() != error) {
        m_edit->setProperty("error", error);
        repolish(m_edit);
    }
}

QString AuthTextField::errorText() const {
    // isHidden() asks about the label's own flag; isVisible() would also be false on a page not
    // shown yet, and the error would be lost.
    return m_error->isHidden() ? QString() : m_error->text();
}

FormDropDown::FormDropDown(QWidget* parent) : QComboBox(parent) {
    setCursor(Qt::PointingHandCursor);
    // The style's own arrow sits in a boxed button; the field draws a plain one instead.
    setStyleSheet(
        QStringLiteral("QComboBox { padding: 10px 12px; }"
                       " QComboBox:focus { padding: 9px 11px; }"
                       " QComboBox::drop-down { border: none; width: 0px; }"
                       " QComboBox::down-arrow { image: none; width: 0px; height: 0px; }"));
}

void FormDropDown::paintEvent(QPaintEvent*) {
    // The frame comes from the theme; the text and the arrow are drawn here, so both sit on
    // the side the layout direction asks for.
    QStylePainter painter(this);
    QStyleOptionComboBox option;
    initStyleOption(&option);
    // Emptied so that the style has no text or icon to draw beneath the ones painted below.
    option.currentText.clear();
    option.currentIcon = QIcon();
    painter.drawComplexControl(QStyle::CC_ComboBox, option);

    constexpr int arrowSize = kIconSize + 4;
    constexpr int inset = 12;
    // At a width of 200 the arrow spans 168 to 192 and the text 14 to 162, which leaves 6 between
    // them. visualRect() mirrors both for right-to-left.
    const QRect arrowRect(width() - arrowSize - inset + 4, (height() - arrowSize) / 2, arrowSize,
                          arrowSize);
    painter.drawPixmap(
        QStyle::visualRect(layoutDirection(), rect(), arrowRect),
        icons::pixmap(QStringLiteral("expand_more"), arrowSize, kDecoration, devicePixelRatioF()));

    // No entry is chosen at index -1; the placeholder then shows in its own palette colour.
    const bool placeholder = currentIndex() < 0;
    const QString text = placeholder ? placeholderText() : currentText();
    const QRect textRect(inset + 2, 0, width() - 2 * inset - arrowSize - 4, height());
    painter.setFont(font());
    painter.setPen(palette().color(placeholder ? QPalette::PlaceholderText : QPalette::Text));
    painter.drawText(
        QStyle::visualRect(layoutDirection(), rect(), textRect),
        int(QStyle::visualAlignment(layoutDirection(), Qt::AlignLeft | Qt::AlignVCenter)),
        fontMetrics().elidedText(text, Qt::ElideRight, textRect.width()));
}

QToolButton* makePasswordVisibilityButton(QLineEdit* field, QWidget* parent) {
    auto* button = new QToolButton(parent);
    button->setObjectName(QStringLiteral("passwordVisibilityButton"));
    button->setAutoRaise(true);
    button->setCursor(Qt::PointingHandCursor);
    button->setIconSize(QSize(kIconSize, kIconSize));
    button->setStyleSheet(
        QStringLiteral("QToolButton { border: none; background: transparent; padding: 4px; }"));
    // The field's echo mode is the one state; text and icon are derived from it. The text names
    // what a press will do, while the icon shows how things stand: a hidden password has
    // "visibility_off" and the text to show it. An echo mode changed elsewhere is picked up at the
    // next click.
    auto refresh = [button, field] {
        const bool hidden = field->echoMode() == QLineEdit::Password;
        // Passing the table's method rather than a string replaces the former keeper, so a
        // language change repeats the text now in force.
        ui::setActionText(
            button, hidden ? &AppLocalizations::showPassword : &AppLocalizations::hidePassword);
        button->setIcon(
            icons::icon(hidden ? QStringLiteral("visibility_off") : QStringLiteral("visibility"),
                        kDecoration, kIconSize));
    };
    refresh();
    // With the field as context, the connection ends when the field is destroyed, and the lambda
    // cannot reach a dead pointer.
    QObject::connect(button, &QToolButton::clicked, field, [field, refresh] {
        field->setEchoMode(field->echoMode() == QLineEdit::Password ? QLineEdit::Normal
                                                                    : QLineEdit::Password);
        refresh();
    });
    return button;
}

QToolButton* setUpPasswordInput(DecoratedLineEdit* password) {
    password->setLeadingIcon(QStringLiteral("lock"));
    // Set before the button is made, whose first refresh reads the mode; in the other order it
    // would start out offering to hide the password.
    password->setEchoMode(QLineEdit::Password);
    password->setInputMethodHints(Qt::ImhHiddenText | Qt::ImhSensitiveData |
                                  Qt::ImhNoPredictiveText);
    QToolButton* eye = makePasswordVisibilityButton(password, password);
    password->setTrailingButton(eye);
    // The field owns the button; the caller gets it for access and must not delete it.
    return eye;
}
