#pragma once

// Reads from the pixels of a window how well each text, placeholder and icon on it stands
// out from what lies behind it: for every visible label, button, field and drop-down, the
// colour most of its area shows is taken as its back, and the pixel furthest from that back
// as its ink (the core of a glyph or an icon's stroke; anti-aliasing only ever softens it).

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QApplication>
#include <QComboBox>
#include <QHash>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QList>
#include <QMenu>
#include <QPlainTextEdit>
#include <QRegion>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QTextEdit>
#include <QWidget>

#include <optional>

#include "contrast.h"
#include "ui/emoji_label.h"
#include "ui/network_image.h"

namespace testing {

struct InkSample {
    QString widget;  // class#objectName
    QString text;    // what it reads (empty for an icon)
    QString kind;    // "text", "large text", "placeholder", "icon"
    QColor ink;
    QColor back;
    double ratio = 1;
    double needed = 1;
    bool passes() const { return ratio + 1e-9 >= needed; }
    QString line() const {
        return QStringLiteral("%1\t%2\t%3\t%4 on %5\t%6")
            .arg(widget, text.left(32).simplified(), kind, ink.name(), back.name())
            .arg(ratio, 0, 'f', 2);
    }
};

namespace contrastdetail {

inline QString nameOf(const QWidget* w) {
    return QString::fromLatin1(w->metaObject()->className()) + QLatin1Char('#') + w->objectName();
}

// Text of 18 px and up, or bold from 14 px, reads at 3:1; other text at 4.5:1.
inline bool isLarge(const QFont& font) {
    const qreal px = font.pixelSize() > 0 ? font.pixelSize() : font.pointSizeF() * 96.0 / 72.0;
    return px >= 18 || (px >= 14 && font.weight() >= QFont::Bold);
}

// The part of `w` the window shows, in window coordinates: clipped by every scroll area
// and parent, with the visible children that are measured on their own cut out.
inline QRect shownRect(QWidget* w, QWidget* window, const QRect& inner) {
    const QRegion visible = w->visibleRegion();
    if (visible.isEmpty()) return {};
    QRect r = visible.boundingRect().intersected(inner);
    if (r.isEmpty()) return {};
    r.translate(w->mapTo(window, QPoint(0, 0)));
    return r.intersected(window->rect());
}

// False when the area is all covered by the holes.
inline bool measure(const QImage& image, const QRect& area, const QList<QRect>& holes, QColor& back,
                    QColor& ink) {
    QHash<QRgb, int> counts;
    const auto skipped = [&holes](int x, int y) {
        for (const QRect& h : holes)
            if (h.contains(x, y)) return true;
        return false;
    };
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (!skipped(x, y)) ++counts[image.pixel(x, y) | 0xFF000000u];
    QRgb mode = 0;
    int most = -1;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        if (it.value() > most || (it.value() == most && it.key() < mode)) {
            most = it.value();
            mode = it.key();
        }
    back = QColor::fromRgb(mode);
    double best = 0;
    ink = back;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        const double c = contrast(QColor::fromRgb(it.key()), back);
        if (c > best || (c == best && it.key() < ink.rgb())) {
            best = c;
            ink = QColor::fromRgb(it.key());
        }
    }
    return !counts.isEmpty();
}

}  // namespace contrastdetail

namespace contrastdetail {

// The sample of one widget in `image`, a grab of `window`; false for a widget with nothing to
// measure (no text, no icon, a picture, half out of view).
inline bool sampleOf(QWidget* w, QWidget* window, const QImage& image, qreal scale, InkSample& s) {
    const auto toImage = [scale](const QRect& r) {
        return QRect(qRound(r.left() * scale), qRound(r.top() * scale),
                     qMax(1, qRound(r.width() * scale)), qMax(1, qRound(r.height() * scale)));
    };
    if (!w->isVisibleTo(window) || !w->isEnabled()) return false;
    if (qobject_cast<EmojiLabel*>(w) || qobject_cast<NetworkImage*>(w)) return false;
    if (qobject_cast<NetworkImage*>(w->parentWidget())) return false;
    QRect inner = w->rect();
    if (auto* label = qobject_cast<QLabel*>(w)) {
        if (!label->text().trimmed().isEmpty()) {
            s.text = label->text();
            s.kind = isLarge(label->font()) ? QStringLiteral("large text") : QStringLiteral("text");
            inner = label->contentsRect();
        } else if (!label->pixmap().isNull()) {
            const QSizeF size = label->pixmap().deviceIndependentSize();
            if (qMax(size.width(), size.height()) > 64) return false;  // a picture
            s.kind = QStringLiteral("icon");
        } else {
            return false;
        }
    } else if (auto* button = qobject_cast<QAbstractButton*>(w)) {
        if (!button->text().trimmed().isEmpty()) {
            s.text = button->text();
            s.kind =
                isLarge(button->font()) ? QStringLiteral("large text") : QStringLiteral("text");
        } else if (!button->icon().isNull()) {
            s.kind = QStringLiteral("icon");
        } else {
            return false;
        }
    } else if (auto* edit = qobject_cast<QLineEdit*>(w)) {
        const bool placeholder = edit->text().isEmpty();
        s.text = placeholder ? edit->placeholderText() : edit->displayText();
        if (s.text.trimmed().isEmpty()) return false;
        s.kind = placeholder ? QStringLiteral("placeholder")
                             : (isLarge(edit->font()) ? QStringLiteral("large text")
                                                      : QStringLiteral("text"));
        QStyleOptionFrame option;
        option.initFrom(edit);
        inner = edit->style()->subElementRect(QStyle::SE_LineEditContents, &option, edit);
        inner = inner.marginsRemoved(edit->textMargins()).adjusted(1, 1, -1, -1);
    } else if (auto* text = qobject_cast<QTextEdit*>(w)) {
        if (!text->toPlainText().isEmpty() || text->placeholderText().isEmpty()) return false;
        s.text = text->placeholderText();
        s.kind = QStringLiteral("placeholder");
        inner = text->viewport()->geometry().adjusted(1, 1, -1, -1);
    } else if (auto* plain = qobject_cast<QPlainTextEdit*>(w)) {
        if (!plain->toPlainText().isEmpty() || plain->placeholderText().isEmpty()) return false;
        s.text = plain->placeholderText();
        s.kind = QStringLiteral("placeholder");
        inner = plain->viewport()->geometry().adjusted(1, 1, -1, -1);
    } else if (auto* combo = qobject_cast<QComboBox*>(w)) {
        if (combo->currentText().trimmed().isEmpty() || combo->isEditable()) return false;
        s.text = combo->currentText();
        s.kind = isLarge(combo->font()) ? QStringLiteral("large text") : QStringLiteral("text");
    } else {
        return false;
    }
    const QRect area = shownRect(w, window, inner);
    // One half scrolled out of view or under a bar is left for the picture where it shows
    // whole.
    if (area.width() * 10 < inner.width() * 6 || area.height() * 10 < inner.height() * 6)
        return false;
    QList<QRect> holes;
    // A text box's page is a child of its own: it is what is measured there.
    const bool page = qobject_cast<QAbstractScrollArea*>(w) != nullptr;
    for (QWidget* child : w->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (!page && child->isVisibleTo(window))
            holes.append(toImage(QRect(child->mapTo(window, QPoint(0, 0)), child->size())));
    if (!measure(image, toImage(area), holes, s.back, s.ink)) return false;
    s.widget = nameOf(w);
    s.ratio = contrast(s.ink, s.back);
    s.needed =
        s.kind == QLatin1String("text") || s.kind == QLatin1String("placeholder") ? 4.5 : 3.0;
    return true;
}

inline QImage grabbed(QWidget* window, qreal& scale) {
    const QImage image = window->grab().toImage().convertToFormat(QImage::Format_RGB32);
    scale = image.width() / qreal(window->width());
    return image;
}

}  // namespace contrastdetail

// Measures every visible text, placeholder and icon under `within` (the top layer when a
// sheet or dialog is up) in a grab of `window`. Disabled controls, pictures, emoji and
// widgets without ink are left out.
inline QList<InkSample> inkSamples(QWidget* window, QWidget* within) {
    using namespace contrastdetail;
    // No caret or focus ring in the picture: only what the controls show at rest.
    if (QWidget* focused = QApplication::focusWidget()) focused->clearFocus();
    QCoreApplication::processEvents();
    qreal scale = 1;
    const QImage image = grabbed(window, scale);
    QList<InkSample> samples;
    QList<QWidget*> candidates = within->findChildren<QWidget*>();
    candidates.prepend(within);
    for (QWidget* w : candidates) {
        InkSample s;
        if (sampleOf(w, window, image, scale, s)) samples.append(s);
    }
    return samples;
}

// The control the keyboard is on, measured as it shows then (its focus look and the ring
// around it), in a grab of `window`.
inline std::optional<InkSample> focusedSample(QWidget* window, QWidget* control) {
    using namespace contrastdetail;
    control->setFocus(Qt::TabFocusReason);
    QCoreApplication::processEvents();
    qreal scale = 1;
    const QImage image = grabbed(window, scale);
    InkSample s;
    if (!control->hasFocus() || !sampleOf(control, window, image, scale, s)) return std::nullopt;
    s.widget += QStringLiteral(" (focused)");
    return s;
}

// Each item of an open menu, the highlighted one on its highlight, measured in a grab of the
// menu itself.
inline QList<InkSample> menuSamples(QMenu* menu) {
    using namespace contrastdetail;
    qreal scale = 1;
    const QImage image = grabbed(menu, scale);
    QList<InkSample> samples;
    for (QAction* action : menu->actions()) {
        if (action->isSeparator() || !action->isVisible() || action->text().isEmpty()) continue;
        const QRect r = menu->actionGeometry(action);
        InkSample s;
        s.widget = nameOf(menu) +
                   (action == menu->activeAction() ? QStringLiteral(" (highlighted)") : QString());
        s.text = action->text();
        s.kind = QStringLiteral("text");
        const QRect area(qRound(r.left() * scale), qRound(r.top() * scale),
                         qRound(r.width() * scale), qRound(r.height() * scale));
        if (!measure(image, area, {}, s.back, s.ink)) continue;
        s.ratio = contrast(s.ink, s.back);
        s.needed = 4.5;
        samples.append(s);
    }
    return samples;
}

}  // namespace testing
