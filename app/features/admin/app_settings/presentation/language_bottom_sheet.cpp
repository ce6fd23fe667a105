/*
 * Shows a searchable list of languages in a bottom sheet and hands the chosen code to a callback.
 * _rebuild() is the centre: the constructor and each change of the search text call it, and it
 * makes the rows anew from the filtered list and the service's current locale. Every row is a tap
 * card wrapped in a short entrance animation. An event filter on the rows and the list's viewport
 * turns vertical drags into resizing the sheet and scrolling the list, while short presses still
 * reach the row as taps. showLanguageBottomSheet() ties the parts together and closes the sheet
 * after a choice.
 */
#include "features/admin/app_settings/presentation/language_bottom_sheet.h"

#include <QFrame>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include "core/di/injection.h"
#include "core/services/locale_service.h"
#include "core/text/search_match.h"
#include "core/theme/app_theme.h"
#include "l10n/app_localizations.h"
#include "ui/accessible_names.h"
#include "ui/bottom_sheet.h"
#include "ui/buttons.h"
#include "ui/desktop_input.h"
#include "ui/icons.h"
#include "ui/labels.h"
#include "ui/plain_label.h"
#include "ui/scroll_column.h"
#include "ui/styling.h"
#include "ui/tap_card.h"

namespace {

using namespace ui;

// How far below its final place a row starts, in pixels.
constexpr int kSlide = 15;
// Stands in the chip when the current language is not in the list.
const QString kWhiteFlag = QStringLiteral("\U0001F3F3\uFE0F");

// The flag of a region: its two letters as regional-indicator symbols.
QString flag(const char region[3]) {
    // Regional-indicator symbols follow the order of the alphabet from U+1F1E6 for A. For "TR", T
    // is 19 letters on and gives U+1F1F9, R is 17 on and gives U+1F1F7, and fonts that support the
    // pair draw it as one flag. The region must be two capital letters from A to Z.
    const char32_t symbols[2] = {char32_t(0x1F1E6 + (region[0] - 'A')),
                                 char32_t(0x1F1E6 + (region[1] - 'A'))};
    // The length is passed because the array has no terminating zero.
    return QString::fromUcs4(symbols, 2);
}

// Cuts a region off so that the code can be compared with the list: "pt_BR" becomes "pt", and a
// code without an underscore is only put in lower case.
QString baseCode(const QString& languageCode) {
    return languageCode.section(QLatin1Char('_'), 0, 0).toLower();
}

// A row that fades in while it slides up into its place, once, when it is made.
class SlideIn : public QWidget {
public:
    // Takes the content over as its child and positions it by hand, without a layout, since a
    // layout would pull it back to the top during the slide. The animation starts right away, so a
    // new widget is needed to play it again.
    SlideIn(QWidget* content, int durationMs, QWidget* parent = nullptr)
        : QWidget(parent), m_content(content) {
        content->setParent(this);
        setProperty("animationMs", durationMs);
        auto* fade = new QGraphicsOpacityEffect(this);
        fade->setOpacity(0);
        setGraphicsEffect(fade);
        m_animation.setDuration(durationMs);
        m_animation.setEasingCurve(QEasingCurve::OutCubic);
        m_animation.setStartValue(0.0);
        m_animation.setEndValue(1.0);
        QObject::connect(&m_animation, &QVariantAnimation::valueChanged, this,
                         [this, fade](const QVariant& v) {
                             m_progress = v.toDouble();
                             fade->setOpacity(m_progress);
                             place();
                         });
        // Removing the effect deletes it, so later repaints no longer go through an offscreen
        // image. `fade` must not be used after this point.
        QObject::connect(&m_animation, &QVariantAnimation::finished, this,
                         [this] { setGraphicsEffect(nullptr); });
        m_animation.start();
    }
    // The content's own sizes are reported without the slide offset, so the surrounding list
    // reserves the final space from the start and does not shift during the animation.
    QSize sizeHint() const override { return m_content->sizeHint(); }
    QSize minimumSizeHint() const override { return m_content->minimumSizeHint(); }

protected:
    void resizeEvent(QResizeEvent*) override { place(); }

private:
    // At progress 0 the content stands 15 pixels down, at 0.5 it stands 7 down, and at 1 it is in
    // place. It keeps its full height, so its lower edge is clipped while it slides.
    void place() { m_content->setGeometry(0, int((1.0 - m_progress) * kSlide), width(), height()); }
    QWidget* m_content;
    double m_progress = 0;
    QVariantAnimation m_animation;
};

}  // namespace

// The list is built on the first call and kept for the life of the process, so the reference stays
// valid. The codes are lower case without a region, as baseCode() returns them; the region in the
// table serves only to pick the flag.
const QList<LanguageBottomSheet::Entry>& LanguageBottomSheet::_supportedLanguages() {
    static const QList<Entry> languages = [] {
        struct Row {
            const char* code;
            const char* region;
            const char* nativeName;
            const char* englishName;
        };
        const Row rows[] = {
            {"ar", "SA", "العربية", "Arabic"},
            {"az", "AZ", "Azərbaycanca", "Azerbaijani"},
            {"bg", "BG", "Български", "Bulgarian"},
            {"bn", "BD", "বাংলা", "Bengali"},
            {"cs", "CZ", "Čeština", "Czech"},
            {"da", "DK", "Dansk", "Danish"},
            {"de", "DE", "Deutsch", "German"},
            {"el", "GR", "Ελληνικά", "Greek"},
            {"en", "US", "English", "English"},
            {"es", "ES", "Español", "Spanish"},
            {"fa", "IR", "فارسی", "Persian"},
            {"fi", "FI", "Suomi", "Finnish"},
            {"fil", "PH", "Filipino", "Filipino"},
            {"fr", "FR", "Français", "French"},
            {"he", "IL", "עברית", "Hebrew"},
            {"hi", "IN", "हिन्दी", "Hindi"},
            {"hr", "HR", "Hrvatski", "Croatian"},
            {"hu", "HU", "Magyar", "Hungarian"},
            {"id", "ID", "Bahasa Indonesia", "Indonesian"},
            {"it", "IT", "Italiano", "Italian"},
            {"ja", "JP", "日本語", "Japanese"},
            {"ka", "GE", "ქართული", "Georgian"},
            {"kk", "KZ", "Қазақша", "Kazakh"},
            {"ko", "KR", "한국어", "Korean"},
            {"ms", "MY", "Bahasa Melayu", "Malay"},
            {"nl", "NL", "Nederlands", "Dutch"},
            {"no", "NO", "Norsk", "Norwegian"},
            {"pt", "BR", "Português", "Portuguese"},
            {"ro", "RO", "Română", "Romanian"},
            {"ru", "RU", "Русский", "Russian"},
            {"sk", "SK", "Slovenčina", "Slovak"},
            {"sr", "RS", "Српски", "Serbian"},
            {"sv", "SE", "Svenska", "Swedish"},
            {"sw", "TZ", "Kiswahili", "Swahili"},
            {"ta", "IN", "தமிழ்", "Tamil"},
            {"th", "TH", "ไทย", "Thai"},
            {"tr", "TR", "Türkçe", "Turkish"},
            {"uk", "UA", "Українська", "Ukrainian"},
            {"ur", "PK", "اردو", "Urdu"},
            {"uz", "UZ", "O\u02BBzbek", "Uzbek"},
            {"vi", "VN", "Tiếng Việt", "Vietnamese"},
            {"zh", "CN", "中文", "Chinese"},
        };
        QList<Entry> list;
        // The names are decoded as UTF-8 because many hold letters outside Latin-1, while the
        // codes are plain ASCII.
        for (const Row& row : rows)
            list.append({QString::fromLatin1(row.code),
                         LanguageInfo{flag(row.region), QString::fromUtf8(row.nativeName),
                                      QString::fromUtf8(row.englishName)}});
        return list;
    }();
    return languages;
}

// An empty query keeps the whole list. Otherwise an entry stays if its native name, English name
// or code matches, once at most and in the list's own order.
QList<LanguageBottomSheet::Entry> LanguageBottomSheet::filter(const QString& query) {
    if (query.isEmpty()) return _supportedLanguages();
    QList<Entry> kept;
    for (const Entry& entry : _supportedLanguages()) {
        if (search::contains(entry.second.nativeName, query) ||
            search::contains(entry.second.englishName, query) ||
            search::contains(entry.first, query))
            kept << entry;
    }
    return kept;
}

// Later rows take longer, so the list seems to arrive from top to bottom: row 0 takes 200 ms, row
// 4 takes 300 ms, and from row 12 on it stays at 500 ms.
int LanguageBottomSheet::entryAnimationMs(int index) {
    return 200 + qMin(25 * index, 300);
}

// Builds the parts that stay for the life of the sheet; the chip's text and the rows are left to
// _rebuild(). The localized title and hints are read from l10n once, here.
LanguageBottomSheet::LanguageBottomSheet(std::shared_ptr<LocaleService> localeService_,
                                         const AppLocalizations* l10n_,
                                         std::function<void(const QString&)> onSelect_,
                                         QWidget* parent)
    : QWidget(parent),
      localeService(std::move(localeService_)),
      l10n(l10n_),
      onSelect(std::move(onSelect_)) {
    setObjectName(QStringLiteral("languageBottomSheet"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(20, 0, 20, 0);
    column->setSpacing(12);

    auto* header = new QHBoxLayout;
    header->setSpacing(12);
    auto* tile = new QLabel(this);
    tile->setFixedSize(44, 44);
    tile->setAlignment(Qt::AlignCenter);
    tile->setPixmap(
        icons::pixmap(QStringLiteral("translate"), 24, &ColourRoles::accent, devicePixelRatioF()));
    styling::setStyleSheet(tile, [=] {
        return QStringLiteral("background: %1; border-radius: 12px;")
            .arg(rgba(AppTheme::colours().accent, 0.12));
    });
    header->addWidget(tile);
    auto* titles = new QVBoxLayout;
    titles->setSpacing(2);
    auto* title =
        ui::label(l10n->selectLanguage(), this, 20, 700, {}, QStringLiteral("sheetTitle"));
    titles->addWidget(title);
    // The number comes from the list itself, so it stays right when a language is added or
    // removed.
    auto* subtitle = ui::label(QString::number(_supportedLanguages().size()) + QLatin1Char(' ') +
                                   l10n->language().toLower(),
                               this, 13, 400, {}, QStringLiteral("sheetSubtitle"));
    styling::setStyleSheet(subtitle, [=] {
        return QStringLiteral("color: %1;").arg(AppTheme::colours().mutedTextHint.name());
    });
    titles->addWidget(subtitle);
    header->addLayout(titles, 1);
    m_chip = new QLabel(this);
    m_chip->setObjectName(QStringLiteral("currentChip"));
    m_chip->setTextFormat(Qt::PlainText);
    m_chip->setFont(AppTheme::font(13, 700));
    // Keeps the flag in front of the code in right-to-left languages too.
    m_chip->setLayoutDirection(Qt::LeftToRight);
    styling::setStyleSheet(m_chip, [=] {
        return QStringLiteral("color: %2; background: %1; border-radius: 12px; padding: 4px 12px;")
            .arg(AppTheme::colours().accent.name())
            .arg(AppTheme::colours().onColour.name());
    });
    m_chip->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    header->addWidget(m_chip, 0, Qt::AlignVCenter);
    column->addLayout(header);

    auto* searchBox = new QFrame(this);
    searchBox->setObjectName(QStringLiteral("sheetSearchBox"));
    searchBox->setAttribute(Qt::WA_StyledBackground);
    styling::setStyleSheet(searchBox, [=] {
        return QStringLiteral("QFrame#sheetSearchBox { background: %1; border-radius: 12px; }")
            .arg(AppTheme::colours().surfaceFillNeutral.name());
    });
    auto* searchRow = new QHBoxLayout(searchBox);
    searchRow->setContentsMargins(12, 0, 4, 0);
    searchRow->addWidget(
        icons::label(QStringLiteral("search"), 20, &ColourRoles::mutedText, searchBox));
    _searchController = new QLineEdit(searchBox);
    _searchController->setObjectName(QStringLiteral("searchField"));
    desktopinput::markSearchField(_searchController);
    _searchController->setPlaceholderText(l10n->searchLanguage());
    // No label stands before it: it is named by what its hint says.
    ui::setSpokenName(_searchController, &AppLocalizations::searchLanguage);
    _searchController->setMinimumHeight(44);
    // The surrounding frame draws the background and the rounded corners, so the field itself
    // stays transparent and without a border.
    _searchController->setStyleSheet(
        QStringLiteral("QLineEdit { border: none; background: transparent; }"));
    searchRow->addWidget(_searchController, 1);
    m_clearButton = new QToolButton(searchBox);
    m_clearButton->setObjectName(QStringLiteral("clearButton"));
    m_clearButton->setAutoRaise(true);
    ui::setActionText(m_clearButton, &AppLocalizations::clearSearch);
    m_clearButton->setIcon(icons::icon(QStringLiteral("clear"), &ColourRoles::mutedText, 20));
    m_clearButton->hide();
    searchRow->addWidget(m_clearButton);
    column->addWidget(searchBox);
    // textChanged comes for typed text and for clear() alike, so the clear button below needs only
    // to empty the field for the full list to return.
    connect(_searchController, &QLineEdit::textChanged, this, [this](const QString& text) {
        _searchQuery = text;
        _rebuild();
    });
    connect(m_clearButton, &QToolButton::clicked, this, [this] { _searchController->clear(); });

    auto* divider = new QFrame(this);
    divider->setFixedHeight(1);
    styling::setStyleSheet(divider, [=] {
        return QStringLiteral("background: %1;").arg(AppTheme::colours().outlineBorder.name());
    });
    column->addWidget(divider);

    m_scroll = new QScrollArea(this);
    m_scroll->setObjectName(QStringLiteral("languageList"));
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    styling::setStyleSheet(m_scroll, [=] {
        return QStringLiteral("QScrollArea#languageList { background: %1; }")
            .arg(AppTheme::colours().surfaceSheet.name());
    });
    auto* content = new QWidget(m_scroll);
    content->setObjectName(QStringLiteral("languageListContent"));
    content->setAttribute(Qt::WA_StyledBackground);
    styling::setStyleSheet(content, [=] {
        return QStringLiteral("QWidget#languageListContent { background: %1; }")
            .arg(AppTheme::colours().surfaceSheet.name());
    });
    auto* contentColumn = new QVBoxLayout(content);
    contentColumn->setContentsMargins(0, 0, 0, 16);
    contentColumn->setSpacing(6);
    m_rows = new QVBoxLayout;
    m_rows->setSpacing(6);
    contentColumn->addLayout(m_rows);
    // Keeps a short result at the top instead of spreading its rows over the height.
    contentColumn->addStretch(1);
    m_scroll->setWidget(content);
    // Catches drags that begin beside or below the rows; the rows get the same filter in
    // _buildRow().
    m_scroll->viewport()->installEventFilter(this);
    column->addWidget(m_scroll, 1);

    // Takes the place of the list when nothing matches: both have the same stretch in the column,
    // and _rebuild() shows one or the other.
    m_empty = new QWidget(this);
    m_empty->setObjectName(QStringLiteral("emptyResult"));
    auto* emptyColumn = new QVBoxLayout(m_empty);
    emptyColumn->addStretch(1);
    auto* emptyIcon =
        icons::label(QStringLiteral("search_off"), 56, &ColourRoles::mutedText, m_empty);
    emptyColumn->addWidget(emptyIcon, 0, Qt::AlignHCenter);
    auto* emptyText =
        ui::label(l10n->searchLanguage(), m_empty, 15, 500, {}, QStringLiteral("emptyText"));
    emptyText->setAlignment(Qt::AlignCenter);
    styling::setStyleSheet(emptyText, [=] {
        return QStringLiteral("color: %1;").arg(AppTheme::colours().mutedTextHint.name());
    });
    emptyColumn->addWidget(emptyText);
    emptyColumn->addStretch(2);
    column->addWidget(m_empty, 1);

    // Has to come last, because it uses the clear button, the chip, the row layout, the scroll
    // area and the empty view.
    _rebuild();
}

LanguageBottomSheet::~LanguageBottomSheet() = default;

// Returns the row wrapped in its SlideIn, which owns it. Whether the row is the current one is
// copied into its styles, so a change of the choice shows only in rows built afterwards.
QWidget* LanguageBottomSheet::_buildRow(const Entry& entry, int index, bool current) {
    const QString code = entry.first;
    // The function holds its own copy of the code, so a tap does not depend on `entry`, which is
    // only a reference into the caller's list.
    auto* row = new TapCard([this, code] { onSelect(code); }, nullptr, 0);
    row->setObjectName(QStringLiteral("languageRowFrame"));
    // One of the languages: the ticked one reads as chosen.
    ui::setChosen(row, current);
    row->setAttribute(Qt::WA_StyledBackground);
    styling::setStyleSheet(row, [=] {
        return current ? QStringLiteral(
                             "QFrame#languageRowFrame { background: %1; border: 1px solid %2; "
                             "border-radius: 12px; }")
                             .arg(rgba(AppTheme::colours().accent, 0.08),
                                  rgba(AppTheme::colours().accent, 0.4))
                       : QStringLiteral(
                             "QFrame#languageRowFrame { background: transparent; border: none; "
                             "border-radius: 12px; }");
    });
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(10, 8, 12, 8);
    layout->setSpacing(12);
    auto* flagTile = new QLabel(entry.second.flag, row);
    flagTile->setObjectName(QStringLiteral("flagLabel"));
    flagTile->setTextFormat(Qt::PlainText);
    flagTile->setFixedSize(44, 44);
    flagTile->setAlignment(Qt::AlignCenter);
    QFont flagFont = font();
    flagFont.setPixelSize(24);
    flagTile->setFont(flagFont);
    styling::setStyleSheet(flagTile, [=] {
        return QStringLiteral("background: %1; border: none; border-radius: 10px;")
            .arg(current ? rgba(AppTheme::colours().accent, 0.15)
                         : AppTheme::colours().surfaceFillNeutral.name());
    });
    layout->addWidget(flagTile);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto* native = new PlainLabel(entry.second.nativeName, row);
    native->setObjectName(QStringLiteral("nativeNameLabel"));
    native->setFont(AppTheme::font(15, current ? 700 : 500));
    styling::setStyleSheet(native, [=] {
        return QStringLiteral("color: %1; border: none; background: transparent;")
            .arg(current ? AppTheme::colours().accent.name() : AppTheme::colours().textInk.name());
    });
    ui::alignToLeadingEdge(native);
    texts->addWidget(native);
    auto* second = new QHBoxLayout;
    second->setSpacing(6);
    auto* english = new PlainLabel(entry.second.englishName, row);
    english->setObjectName(QStringLiteral("englishNameLabel"));
    english->setFont(AppTheme::font(12));
    styling::setStyleSheet(english, [=] {
        return QStringLiteral("color: %1; border: none; background: transparent;")
            .arg(AppTheme::colours().mutedTextHint.name());
    });
    second->addWidget(english);
    auto* badge = new PlainLabel(code.toUpper(), row);
    badge->setObjectName(QStringLiteral("codeBadge"));
    badge->setFont(AppTheme::font(10, 600));
    styling::setStyleSheet(badge, [=] {
        return QStringLiteral(
                   "color: %1; background: %2; border: none; border-radius: 4px; "
                   "padding: 1px 5px;")
            .arg(AppTheme::colours().textNeutral.name(), AppTheme::colours().outlineBorder.name());
    });
    second->addWidget(badge);
    second->addStretch(1);
    texts->addLayout(second);
    layout->addLayout(texts, 1);
    if (current) {
        auto* check = iconCircle(QStringLiteral("check"), 28, &ColourRoles::accent, row, 0.15);
        check->setObjectName(QStringLiteral("currentCheck"));
        layout->addWidget(check);
    }
    // Lets presses on the flag, texts and tick go to the row itself, where both the tap and the
    // drag filter work. It must run after the last child has been added, since it reaches only
    // those that exist by then.
    for (QWidget* child : row->findChildren<QWidget*>())
        child->setAttribute(Qt::WA_TransparentForMouseEvents);

    // Makes a drag that starts on a row move the sheet or the list.
    row->installEventFilter(this);
    auto* animated = new SlideIn(row, entryAnimationMs(index));
    animated->setObjectName(QStringLiteral("languageRow"));
    animated->setProperty("code", code);
    animated->setProperty("current", current);
    return animated;
}

// Brings the clear button, the chip and the rows in line with the search text and the current
// locale. The rows are thrown away and made anew each time, so their entrance animation plays
// again after every change of the text.
void LanguageBottomSheet::_rebuild() {
    m_clearButton->setVisible(!_searchQuery.isEmpty());
    // The region is dropped before comparing, so a locale of "pt_BR" marks the row "pt" and the
    // chip reads "PT" next to the flag from the table.
    const QString current = baseCode(localeService->locale().languageCode);
    QString chipFlag = kWhiteFlag;
    for (const Entry& entry : _supportedLanguages())
        if (entry.first == current) chipFlag = entry.second.flag;
    m_chip->setText(chipFlag + QLatin1Char(' ') + current.toUpper());

    // takeAt() only takes the item out of the layout, so the widget and the item must both be
    // deleted here. The widget goes first because it is reached through the item; a null item ends
    // the loop once the layout is empty.
    while (QLayoutItem* item = m_rows->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    const QList<Entry> shown = _filteredLanguages();
    m_scroll->setVisible(!shown.isEmpty());
    m_empty->setVisible(shown.isEmpty());
    for (int i = 0; i < shown.size(); ++i) {
        QWidget* row = _buildRow(shown[i], i, shown[i].first == current);
        m_rows->addWidget(row);
        // A child created under a parent that is already visible starts hidden, so it is shown
        // explicitly.
        row->show();
    }
}

// Handles a drag on the list as one movement shared between the sheet's size and the scroll
// position. The two size limits repeat those in showLanguageBottomSheet() and must be changed
// together with them. Events other than mouse events, and those arriving while there is no sheet,
// are passed on untouched.
bool LanguageBottomSheet::eventFilter(QObject* watched, QEvent* event) {
    constexpr double kMinSize = 0.5;
    constexpr double kMaxSize = 0.95;
    constexpr int kDragStart = 8;
    BottomSheet* sheet = BottomSheet::of(this);
    const auto* mouse = dynamic_cast<QMouseEvent*>(event);
    if (!sheet || !mouse || !watched->isWidgetType()) return QWidget::eventFilter(watched, event);
    QScrollBar* bar = m_scroll->verticalScrollBar();
    // Global coordinates are needed because the watched widget moves under the pointer as the
    // sheet grows or the list scrolls; a local position would shift with it.
    const int y = int(mouse->globalPosition().y());
    switch (event->type()) {
        case QEvent::MouseButtonPress:
            if (mouse->button() == Qt::LeftButton) {
                m_pressed = true;
                m_dragging = false;
                m_pressY = y;
                // Size and scroll position are kept from the press, and each move is worked out
                // from them rather than from the previous move. Rounding therefore does not add
                // up, and dragging back to the start restores both.
                m_startSize = sheet->size();
                m_startScroll = bar->value();
            }
            // The press is not consumed, so the row still receives it and can become a tap.
            break;
        case QEvent::MouseMove: {
            if (!m_pressed) break;
            // Positive when the pointer has moved up from where it was pressed.
            const int up = m_pressY - y;
            // Up to 7 pixels still count as a tap. Once a drag has begun, coming back within that
            // distance does not turn it into a tap again.
            if (!m_dragging && qAbs(up) < kDragStart) break;
            m_dragging = true;
            // Sizes are shares of this height, and the lower limit of 1 rules out a division by
            // zero below.
            const int height = qMax(1, sheet->height());
            if (up >= 0) {
                // Upwards the sheet grows to its largest size, then the list scrolls.
                const double grow = qMin(double(up), qMax(0.0, (kMaxSize - m_startSize) * height));
                // With a height of 800, a starting size of 0.75 and 200 pixels upwards, the sheet
                // has room for 160 and reaches 0.95; the remaining 40 scroll the list. A sheet
                // that started at its largest size or above has no room, so the whole distance
                // scrolls.
                sheet->setSize(m_startSize + grow / height);
                bar->setValue(m_startScroll + int(up - grow));
            } else {
                // Downwards the list scrolls back to its top, then the sheet shrinks to half.
                const int back = qMin(-up, m_startScroll);
                // With the same height and size, a list scrolled by 50 and 130 pixels downwards,
                // the first 50 bring the list to its top and the other 80 shrink the sheet by 0.1
                // to 0.65. A longer drag stops at 0.5.
                bar->setValue(m_startScroll - back);
                sheet->setSize(qMax(kMinSize, m_startSize - double(-up - back) / height));
            }
            // The move is consumed, so the row does not react to the drag.
            return true;
        }
        case QEvent::MouseButtonRelease: {
            // Copied before the reset, because the answer below depends on it while the next press
            // must find both flags cleared.
            const bool dragged = m_dragging;
            m_pressed = false;
            m_dragging = false;
            // A drag is not a tap on the row it started on.
            if (dragged) return true;
            break;
        }
        default:
            break;
    }
    return QWidget::eventFilter(watched, event);
}

BottomSheet* showLanguageBottomSheet(QWidget* context) {
    const std::shared_ptr<LocaleService> localeService = getIt.get<LocaleService>();
    // The callback is made before the sheet it has to close exists, so both share this holder,
    // which is filled at the end of the function. The QPointer inside turns null if the sheet is
    // deleted.
    auto opened = std::make_shared<QPointer<BottomSheet>>();
    auto* content = new LanguageBottomSheet(localeService, AppLocalizations::of(context),
                                            [localeService, opened](const QString& code) {
                                                // Not waited for: the whole application changes
                                                // language as soon as the service says so.
                                                localeService->setLocaleByCode(code);
                                                // Closes only a sheet that is still there; a null
                                                // pointer is skipped.
                                                if (*opened) (*opened)->close();
                                            });
    // The drag limits equal kMinSize and kMaxSize in eventFilter(), so a drag on the list stays
    // within the same range as the sheet's own.
    BottomSheetOptions options;
    options.initialSize = 0.75;
    options.draggable = true;
    options.minDragSize = 0.5;
    options.maxDragSize = 0.95;
    BottomSheet* sheet = BottomSheet::show(context, content, options);
    sheet->setObjectName(QStringLiteral("languageSheet"));
    styling::setStyleSheet(sheet->panel(), [=] {
        return QStringLiteral(
                   "QFrame#bottomSheetPanel { background: %1; "
                   "border-top-left-radius: 24px; border-top-right-radius: 24px; }")
            .arg(AppTheme::colours().surfaceSheet.name());
    });
    *opened = sheet;
    return sheet;
}
