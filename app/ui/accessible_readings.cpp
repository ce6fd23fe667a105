/*
 * Works out what the kit's readings say: texts taken from labels, the row, buddy or title that
 * names a control, and the press shared by pressable controls. The answers are read from the
 * widget tree and from the properties marked on it at the time of asking, so a changed text or
 * mark shows in the next answer. Label texts pass through labelText(), which keeps markup out of
 * spoken names. A mark that decides which reading a control gets needs readAgain() if the control
 * was read before.
 */
#include "ui/accessible_readings.h"

#include <QAbstractButton>
#include <QLabel>
#include <QTextDocumentFragment>
#include <QWidget>

namespace accessiblereadings {

QString withoutMnemonic(QString text) {
    // "&&" is a shown ampersand; a single "&" only marks the shortcut letter.
    text.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
    // The pair is parked as a control character by now, or this would take both its halves: "&Salt
    // && pepper" gives "Salt & pepper".
    text.remove(QLatin1Char('&'));
    text.replace(QLatin1Char('\x01'), QLatin1Char('&'));
    return text;
}

QString labelText(const QLabel* label) {
    const QString text = label->text();
    if (label->textFormat() == Qt::PlainText ||
        (label->textFormat() == Qt::AutoText && !Qt::mightBeRichText(text)))
        return text;
    return QTextDocumentFragment::fromHtml(text).toPlainText();
}

QVariant chosenOf(const QWidget* control) {
    return control->property(kChosenProperty);
}

QString shownTexts(const QWidget* card) {
    QStringList parts;
    for (const QWidget* shown : card->findChildren<QWidget*>()) {
        // A label, or a text drawn by a widget of its own that says it by its name (a
        // status pill), or a picture that does (a done mark).
        const auto* label = qobject_cast<const QLabel*>(shown);
        if (!label && (shown->accessibleName().isEmpty() || (shown->focusPolicy() & Qt::TabFocus) ||
                       qobject_cast<const QAbstractButton*>(shown)))
            continue;
        // Asked relative to the card, so a card not yet on screen still gives its texts.
        if (!shown->isVisibleTo(card)) continue;
        bool inOwnControl = false;
        // The walk stops below the card, so a card that takes Tab itself keeps its texts.
        for (const QWidget* up = shown->parentWidget(); up && up != card; up = up->parentWidget())
            if ((up->focusPolicy() & Qt::TabFocus) || qobject_cast<const QAbstractButton*>(up)) {
                inOwnControl = true;
                break;
            }
        if (inOwnControl) continue;
        QString text = label ? labelText(label).simplified() : QString();
        if (text.isEmpty()) text = shown->accessibleName().simplified();
        if (!text.isEmpty()) parts << text;
    }
    return parts.join(QStringLiteral(", "));
}

QString buddyText(const QWidget* control) {
    const QWidget* parent = control->parentWidget();
    if (!parent) return {};
    for (const QObject* o : parent->children())
        if (auto* label = qobject_cast<const QLabel*>(o); label && label->buddy() == control)
            return labelText(label).simplified();
    return {};
}

namespace {

// The name marked on `control` or on what holds it (a row still being built has no window
// yet, and is one itself).
QVariant rowNameProperty(const QWidget* control) {
    for (const QWidget* w = control; w; w = w->parentWidget()) {
        const QVariant name = w->property(kRowNameProperty);
        // The nearest mark wins, and the walk ends at a window: a dialog whose parent lies in a
        // row does not take that row's name.
        if (name.isValid() || w->isWindow()) return name;
    }
    return {};
}

}  // namespace

bool inRow(const QWidget* control) {
    return rowNameProperty(control).isValid();
}

QString rowNameOf(const QWidget* control) {
    return rowNameProperty(control).toString();
}

bool isTextLabel(const QLabel* label) {
    return label && label->pixmap().isNull() && !label->movie();
}

void readAgain(QWidget* control) {
    // The toolkit caches one reading per object. Deleting it by its id makes the next query ask
    // the factories again; a pointer to the old one is dead afterwards.
    if (QAccessibleInterface* reading = QAccessible::queryAccessibleInterface(control))
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(reading));
}

// The match minds case: "pageTitle" and "titleLabel" count as titles, "subtitle" does not.
QString layerTitle(const QWidget* layer) {
    QLabel* first = nullptr;
    for (QLabel* label : layer->findChildren<QLabel*>()) {
        if (!label->isVisibleTo(layer) || labelText(label).trimmed().isEmpty()) continue;
        if (label->objectName().contains(QLatin1String("Title")) ||
            label->objectName().startsWith(QLatin1String("title")))
            return labelText(label).simplified();
        if (!first && isTextLabel(label)) first = label;
    }
    return first ? labelText(first).simplified() : QString();
}

QStringList PressableAccessible::actionNames() const {
    return QStringList{pressAction()} + QAccessibleWidget::actionNames();
}

void PressableAccessible::doAction(const QString& actionName) {
    // A press asked of a disabled control goes to the toolkit's handling, never to press().
    if (actionName == pressAction() && widget()->isEnabled())
        press();
    else
        QAccessibleWidget::doAction(actionName);
}

ValueText::ValueText(QObject* slider, std::function<QString(int)> say)
    : QObject(slider), m_say(std::move(say)) {}

}  // namespace accessiblereadings
