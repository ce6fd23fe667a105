#include "ui/plain_label.h"

#include <QEvent>
#include <QHash>
#include <QPicture>
#include <QPixmap>
#include <QRegularExpression>
#include <QStyle>
#include <QTextDocument>

size_t qHash(const PlainLabel::Measure& m, size_t seed) {
    return qHashMulti(seed, m.font, m.text, m.dpi, m.margin, m.indent, m.frame, m.alignment,
                      m.contents.left(), m.contents.top(), m.contents.right(), m.contents.bottom(),
                      m.minimum.width(), m.minimum.height());
}

namespace {

// Sizes by what they depend on; shared by every label in the application.
QHash<PlainLabel::Measure, QSize>& measuredTexts() {
    static QHash<PlainLabel::Measure, QSize> sizes;
    return sizes;
}

// Enough for the texts of a few long lists; past it the table starts over.
constexpr qsizetype kMeasuredTextsKept = 4096;

}  // namespace

PlainLabel::PlainLabel(QWidget* parent) : PlainLabel(QString(), parent) {}

PlainLabel::PlainLabel(const QString& text, QWidget* parent) : QLabel(parent) {
    // The format is fixed before the text arrives, so not even the first text is parsed.
    setTextFormat(Qt::PlainText);
    setText(text);
}

std::optional<PlainLabel::Measure> PlainLabel::unwrappedMeasure() const {
    // A text that wraps, can be selected or has a shortcut is laid out by QLabel its own way,
    // as is a label without text or one that shows a picture.
    if (wordWrap() || textFormat() != Qt::PlainText || text().isEmpty() || buddy() || movie() ||
        !pixmap().isNull() || !picture().isNull() ||
        (textInteractionFlags() & (Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard)))
        return std::nullopt;
    return Measure{font(),       text(),           logicalDpiY(),     margin(),     indent(),
                   frameWidth(), int(alignment()), contentsMargins(), minimumSize()};
}

QSize PlainLabel::measure(const Measure& m) {
    // QLabel's own measure of plain text that does not wrap: the text's bounding box, with
    // the margin, the indent and the contents margins around it. The width it is given does
    // not matter, so the size is also the minimum size.
    const QFontMetrics metrics(m.font);
    const Qt::LayoutDirection direction =
        m.text.isRightToLeft() ? Qt::RightToLeft : Qt::LeftToRight;
    const int align = int(QStyle::visualAlignment(direction, Qt::Alignment(m.alignment)));
    int hextra = 2 * m.margin;
    int vextra = hextra;
    int indent = m.indent;
    if (indent < 0 && m.frame) indent = metrics.horizontalAdvance(u'x') - m.margin * 2;
    if (indent > 0) {
        if (align & (Qt::AlignLeft | Qt::AlignRight)) hextra += indent;
        if (align & (Qt::AlignTop | Qt::AlignBottom)) vextra += indent;
    }
    const QSize contents(m.contents.left() + m.contents.right(),
                         m.contents.top() + m.contents.bottom());
    const int flags = (align | Qt::TextExpandTabs) & ~(Qt::AlignVCenter | Qt::AlignHCenter);
    const QRect box = metrics.boundingRect(
        0, 0, qMax(2000, m.minimum.width()) - hextra - contents.width(), 2000, flags, m.text);
    return (QSize(box.width() + hextra, box.height() + vextra) + contents).expandedTo(m.minimum);
}

std::optional<QSize> PlainLabel::unwrappedSize() const {
    // A style sheet sets its fonts when the label is polished, so that comes first.
    ensurePolished();
    std::optional<Measure> now = unwrappedMeasure();
    if (!now) {
        m_measure.reset();
        return std::nullopt;
    }
    if (m_measure == now) return m_size;
    auto& known = measuredTexts();
    if (auto found = known.constFind(*now); found != known.constEnd()) {
        m_size = *found;
    } else {
        m_size = measure(*now);
        if (known.size() >= kMeasuredTextsKept) known.clear();
        known.insert(*now, m_size);
    }
    m_measure = std::move(now);
    return m_size;
}

QSize PlainLabel::sizeHint() const {
    if (const std::optional<QSize> size = unwrappedSize()) return *size;
    return QLabel::sizeHint();
}

QSize PlainLabel::minimumSizeHint() const {
    if (const std::optional<QSize> size = unwrappedSize()) return *size;
    return QLabel::minimumSizeHint();
}

void PlainLabel::changeEvent(QEvent* event) {
    // Fonts installed or removed: the same font may now measure otherwise.
    if (event->type() == QEvent::ApplicationFontChange) {
        measuredTexts().clear();
        m_measure.reset();
    }
    QLabel::changeEvent(event);
}

QString plainToolTip(const QString& text) {
    // A text the tool tip takes as plain is left as it is.
    if (!Qt::mightBeRichText(text)) return text;
    // Rich text that holds the escaped text: the tool tip takes it as markup and draws the
    // original characters, keeping line breaks and runs of blanks.
    return QStringLiteral("<p style=\"white-space:pre-wrap\">") + text.toHtmlEscaped() +
           QStringLiteral("</p>");
}

QFont fontForCodes(QFont font, const QString& text) {
    static const QRegularExpression code(QStringLiteral("\\b0[xX][0-9A-Fa-f]+\\b"));
    if (code.match(text).hasMatch())
        font.setStyleStrategy(QFont::StyleStrategy(font.styleStrategy() | QFont::PreferNoShaping));
    return font;
}
