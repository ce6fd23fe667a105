/*
 * Shows a fixed set of looks as painted cards in a two-column grid and stores the one that is
 * tapped. A load reads the restaurant's theme, and _showState then picks the loading, error or
 * card view and marks the card whose id matches. A tap goes from the card through _onCardTapped to
 * _saveTheme, which marks the card and sends its id. When the outcome of a save is uncertain, the
 * theme is loaded again. The coroutines share the loading, saving and failure members, so they
 * check after each wait that the screen still exists.
 */
#include "features/admin/app_settings/presentation/theme_settings_screen.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QScrollArea>
#include <QTextLayout>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include "core/di/injection.h"
#include "core/network/api_client.h"
#include "core/theme/app_theme.h"
#include "features/admin/app_settings/domain/app_settings_answers.h"
#include "l10n/app_localizations.h"
#include "l10n/fixed_turkish.h"
#include "ui/accessible_names.h"
#include "ui/buttons.h"
#include "ui/icons.h"
#include "ui/labels.h"
#include "ui/save_outcome.h"
#include "ui/scroll_column.h"
#include "ui/settings_page.h"
#include "ui/snack_bar.h"
#include "ui/styling.h"
#include "ui/tap_card.h"
#include "ui/widgets.h"

namespace {

using namespace ui;

constexpr int kGap = 12;
constexpr double kWidthToHeight = 0.85;
constexpr int kRadius = 16;

}  // namespace

// One theme of the grid: the gradient preview with its emoji above the name and the
// description. The frame of the marked card moves in and out with a short animation.
class ThemeCard : public QWidget {
public:
    ThemeCard(ThemeOption option, std::function<void(const QString&)> onTap, QWidget* parent)
        : QWidget(parent), m_option(std::move(option)), m_onTap(std::move(onTap)) {
        setObjectName(QStringLiteral("themeCard"));
        setProperty("themeId", m_option.id);
        setProperty("selected", false);
        ui::setChosen(this, false);
        setCursor(Qt::PointingHandCursor);
        tapcard::makeFocusable(this);
        setAccessibleName(m_option.name);
        m_animation.setDuration(200);
        m_animation.setEasingCurve(QEasingCurve::OutCubic);
        // Each step of the animation stores how far the mark has come and repaints; paintEvent
        // derives the shadow, the frame colour and the frame width from that one number.
        connect(&m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
            m_marked = v.toDouble();
            update();
        });
    }

    const ThemeOption& option() const { return m_option; }
    bool isSelected() const { return m_selected; }

    // Changes the logical state at once and lets the drawn mark follow. An unchanged value returns
    // early, so the repeated calls from _showState do not restart a running animation.
    void setSelected(bool selected) {
        if (selected == m_selected) return;
        m_selected = selected;
        setProperty("selected", selected);
        ui::setChosen(this, selected);
        m_animation.stop();
        // Starts from where the mark stands now, not from 0 or 1, so a change in the middle of an
        // animation turns round without a jump.
        m_animation.setStartValue(m_marked);
        m_animation.setEndValue(selected ? 1.0 : 0.0);
        // A card that is not on screen takes its final look directly, so it does not animate when
        // it is shown later.
        if (isVisible())
            m_animation.start();
        else
            m_marked = selected ? 1.0 : 0.0;
        update();
    }

protected:
    void mouseReleaseEvent(QMouseEvent* event) override {
        // The tap counts on release and only inside the card: pressing, dragging off and letting
        // go does nothing.
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
            m_onTap(m_option.id);
    }

    void keyPressEvent(QKeyEvent* event) override {
        // Keys that the helper does not take go on to QWidget, so the usual key handling still
        // works.
        if (tapcard::keyPress(this, event, [this] { m_onTap(m_option.id); })) return;
        QWidget::keyPressEvent(event);
    }

    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // The card is drawn smaller than the widget because a widget cannot paint outside itself
        // and the shadow needs room, more below than above.
        const QRectF outer = QRectF(rect()).adjusted(4, 3, -4, -6);

        // The shadow grows with the mark.
        const int layers = 4;
        // From the widest, faintest layer to the narrowest, darkest one. Unmarked, the alpha
        // values are 1, 3, 4 and 6; fully marked they are 4, 8, 12 and 16. The layers overlap, so
        // the shadow is densest near the card.
        for (int i = layers; i > 0; --i) {
            QColor shade(0, 0, 0, int((6 + 10 * m_marked) / layers * (layers - i + 1)));
            p.setPen(Qt::NoPen);
            p.setBrush(shade);
            p.drawRoundedRect(outer.translated(0, 1 + m_marked * 2).adjusted(-i, -i + 1, i, i),
                              kRadius + i, kRadius + i);
        }

        QPainterPath card;
        card.addRoundedRect(outer, kRadius, kRadius);
        p.fillPath(card, AppTheme::colours().card);

        const qreal previewHeight = outer.height() * 3 / 5;
        const QRectF preview(outer.left(), outer.top(), outer.width(), previewHeight);
        QPainterPath previewPath;
        previewPath.addRect(preview);
        QLinearGradient gradient(preview.topLeft(), preview.bottomRight());
        // value() gives an invalid colour instead of failing when an option has fewer than two
        // colours.
        gradient.setColorAt(0, m_option.gradientColors.value(0));
        gradient.setColorAt(1, m_option.gradientColors.value(1));
        p.save();
        // The clip rounds the two upper corners of the preview with the card; its lower edge lies
        // inside the card and stays straight. The restore below ends the clip before the text and
        // the frame are drawn.
        p.setClipPath(card);
        p.fillRect(preview, gradient);
        p.restore();

        QFont emojiFont = font();
        emojiFont.setPixelSize(32);
        p.setFont(emojiFont);
        p.setPen(Qt::white);
        p.drawText(preview, Qt::AlignCenter, m_option.emoji);

        // Follows the logical state, not the animation: the check appears at once while the frame
        // and the shadow are still moving.
        if (m_selected) {
            // The check sits in the corner where the line of reading ends.
            const bool rtl = layoutDirection() == Qt::RightToLeft;
            const QRectF disc(rtl ? preview.left() + 8 : preview.right() - 8 - 24,
                              preview.top() + 8, 24, 24);
            p.setPen(Qt::NoPen);
            p.setBrush(AppTheme::colours().card);
            p.drawEllipse(disc);
            // The 24 pixel disc less 4 on each side leaves 16, the size the icon is asked for, so
            // it is not scaled.
            p.drawPixmap(disc.adjusted(4, 4, -4, -4).toRect(),
                         icons::pixmap(QStringLiteral("check"), 16, &ColourRoles::accent,
                                       devicePixelRatioF()));
        }

        const QRectF textArea =
            QRectF(outer.left(), preview.bottom(), outer.width(), outer.height() - previewHeight)
                .adjusted(12, 8, -12, -8);
        // The side is already chosen for the writing direction here. Without AlignAbsolute Qt
        // could mirror it a second time in a right-to-left layout.
        const Qt::Alignment leading =
            (layoutDirection() == Qt::RightToLeft ? Qt::AlignRight : Qt::AlignLeft) |
            Qt::AlignAbsolute;
        QFont nameFont = AppTheme::font(14, 600);
        p.setFont(nameFont);
        p.setPen(AppTheme::colours().textDark);
        const QFontMetricsF nameMetrics(nameFont);
        const QString name =
            nameMetrics.elidedText(m_option.name, Qt::ElideRight, textArea.width());
        p.drawText(QRectF(textArea.left(), textArea.top(), textArea.width(), nameMetrics.height()),
                   leading | Qt::AlignVCenter, name);

        QFont descFont = AppTheme::font(11);
        p.setFont(descFont);
        p.setPen(AppTheme::colours().mutedTextHint);
        const QFontMetricsF descMetrics(descFont);
        // At most two lines high, and less when the card is too low for them, so the description
        // stays inside the text area.
        const QRectF descArea(
            textArea.left(), textArea.top() + nameMetrics.height() + 4, textArea.width(),
            qMin(textArea.height() - nameMetrics.height() - 4, descMetrics.lineSpacing() * 2));
        p.drawText(descArea, leading | Qt::AlignTop | Qt::TextWordWrap,
                   twoLines(m_option.description, descFont, descArea.width()));

        const QColor border = AppTheme::colours().outlineBorder;
        const QColor indigo = AppTheme::colours().accent;
        // Each channel moves from the border colour to the accent by the share in m_marked: 0
        // gives the border, 0.5 the middle, 1 the accent. The width grows from 1 to 2 in the same
        // way.
        QColor mixed = border;
        mixed.setRedF(border.redF() + (indigo.redF() - border.redF()) * m_marked);
        mixed.setGreenF(border.greenF() + (indigo.greenF() - border.greenF()) * m_marked);
        mixed.setBlueF(border.blueF() + (indigo.blueF() - border.blueF()) * m_marked);
        const qreal width = 1 + m_marked;
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(mixed, width));
        // A pen draws half its width on each side of the line, so the rectangle shrinks by that
        // half and the stroke stays within the card's edge.
        p.drawRoundedRect(outer.adjusted(width / 2, width / 2, -width / 2, -width / 2), kRadius,
                          kRadius);
    }

private:
    // The description cut to two lines, the second ending in an ellipsis when it goes on.
    static QString twoLines(const QString& text, const QFont& font, qreal width) {
        const QFontMetricsF metrics(font);
        // Lays the text out with the font and the width that paintEvent draws with, to learn where
        // the first two lines break.
        QTextLayout layout(text, font);
        layout.beginLayout();
        QString result;
        for (int line = 0; line < 2; ++line) {
            QTextLine textLine = layout.createLine();
            // No second line is left when the text fits on one, and the loop ends early.
            if (!textLine.isValid()) break;
            textLine.setLineWidth(width);
            const QString part = text.mid(textLine.textStart(), textLine.textLength());
            // Tells whether text remains after the second line. If line one takes 20 characters
            // and line two 18 of a text of 50, 38 is less than 50 and the end is cut.
            if (line == 1 && textLine.textStart() + textLine.textLength() < text.size()) {
                // The whole remainder is passed, not just the second line's part: that part would
                // fit the width and get no ellipsis.
                result += metrics.elidedText(text.mid(textLine.textStart()), Qt::ElideRight, width);
            } else {
                // The parts are joined without a line break, as drawText wraps the result again at
                // the same width.
                result += part;
            }
        }
        layout.endLayout();
        return result;
    }

    ThemeOption m_option;
    std::function<void(const QString&)> m_onTap;
    bool m_selected = false;
    // How far the card is drawn as marked, from 0 to 1; it may lag behind m_selected while the
    // animation runs.
    double m_marked = 0;
    QVariantAnimation m_animation;
};

namespace {

// Two columns of cards, each card 0.85 times as wide as it is high, 12 pixels apart.
class ThemeGrid : public QWidget {
public:
    explicit ThemeGrid(QWidget* parent) : QWidget(parent) {
        // Without this flag in the size policy a layout would not ask for heightForWidth, and the
        // cards would lose their proportions.
        QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
    }
    // Only places the cards; their lifetime belongs to their Qt parent. They must be children of
    // this grid, since place() sets positions in its coordinates.
    void setCards(QList<ThemeCard*> cards) {
        m_cards = std::move(cards);
        place();
    }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override {
        // Rounded up, so an odd last card gets a row of its own: 5 cards make 3 rows.
        const int rows = (int(m_cards.size()) + 1) / 2;
        // For 6 cards at a width of 400, a card is 194 wide and 228 high, so the grid needs 3 *
        // 228 + 2 * 12 = 708.
        return rows * cardHeight(width) + qMax(0, rows - 1) * kGap;
    }
    QSize sizeHint() const override { return QSize(400, heightForWidth(400)); }

protected:
    void resizeEvent(QResizeEvent*) override { place(); }

private:
    static int cardWidth(int width) { return (width - kGap) / 2; }
    static int cardHeight(int width) { return int(cardWidth(width) / kWidthToHeight); }
    void place() {
        const int w = cardWidth(width());
        const int h = cardHeight(width());
        const bool rtl = layoutDirection() == Qt::RightToLeft;
        for (int i = 0; i < m_cards.size(); ++i) {
            // Right to left, the first card of each row stands in the right column. At a width of
            // 400, card 3 then goes to column 0 of row 1, at x 0 and y 240.
            const int column = rtl ? 1 - i % 2 : i % 2;
            m_cards[i]->setGeometry(column * (w + kGap), (i / 2) * (h + kGap), w, h);
        }
    }
    QList<ThemeCard*> m_cards;
};

}  // namespace

// The id is what a save sends and what a loaded theme is compared with, so changing one breaks the
// match with stored settings. The other fields are only for display.
QList<ThemeOption> ThemeSettingsScreen::themeOptions() {
    auto rgb = [](QRgb value) { return QColor::fromRgb(value); };
    return {
        {QStringLiteral("default"),
         QStringLiteral("Modern Mor"),
         QStringLiteral("Mor gradient, temiz ve modern"),
         QStringLiteral("\U0001F49C"),
         {rgb(0x7C3AED), rgb(0x4F46E5)}},
        {QStringLiteral("retro-cafe"),
         QStringLiteral("Retro Kafe"),
         FIXED_TURKISH("Vintage kahve tarzı, nostaljik"),
         QStringLiteral("\u2615"),
         {rgb(0x3E2723), rgb(0x5D4037)}},
        {QStringLiteral("minimalist-dark"),
         QStringLiteral("Koyu Minimalist"),
         FIXED_TURKISH("Siyah arka plan, altın detaylar"),
         QStringLiteral("\U0001F319"),
         {rgb(0x0A0A0A), rgb(0x1A1A1A)}},
        {QStringLiteral("modern-glass"),
         QStringLiteral("Cam Efekti"),
         QStringLiteral("Glassmorphism, mor-mavi gradient"),
         QStringLiteral("\u2728"),
         {rgb(0x667EEA), rgb(0x764BA2)}},
        {QStringLiteral("elegant-gold"),
         FIXED_TURKISH("Lüks Altın"),
         FIXED_TURKISH("Fine dining, siyah-altın"),
         QStringLiteral("\U0001F377"),
         {rgb(0x0D0D0D), rgb(0xC9A227)}},
        {QStringLiteral("fresh-nature"),
         FIXED_TURKISH("Doğal Yeşil"),
         FIXED_TURKISH("Organik, sağlıklı restoranlar için"),
         QStringLiteral("\U0001F33F"),
         {rgb(0x1A4D2E), rgb(0x40916C)}},
    };
}

ThemeSettingsScreen::ThemeSettingsScreen(QWidget* parent)
    : SettingsPage(parent), _apiClient(getIt.get<ApiClient>()), _themes(themeOptions()) {
    setObjectName(QStringLiteral("themeSettingsScreen"));

    auto* scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("themeScroll"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* page = makePage(scroll);
    auto* centre = new QHBoxLayout(page);
    centre->setContentsMargins(16, 16, 16, 16);
    // As wide as the other settings pages: wider, two cards fill the window's height each.
    auto* content = new QWidget(page);
    content->setObjectName(QStringLiteral("themeColumn"));
    content->setMaximumWidth(kSettingsPageWidth);
    centre->addWidget(content, 1);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(16);

    auto* info = new QFrame(content);
    info->setObjectName(QStringLiteral("themeInfoBox"));
    info->setAttribute(Qt::WA_StyledBackground);
    styling::setStyleSheet(info, [=] {
        return QStringLiteral(
                   "QFrame#themeInfoBox { background: %1; border: 1px solid %2; border-radius: "
                   "12px; }")
            .arg(rgba(AppTheme::colours().accent, 0.08), rgba(AppTheme::colours().accent, 0.2));
    });
    auto* infoRow = new QHBoxLayout(info);
    infoRow->setContentsMargins(16, 14, 16, 14);
    infoRow->setSpacing(12);
    infoRow->addWidget(icons::label(QStringLiteral("palette"), 28, &ColourRoles::accent, info));
    auto* infoTexts = new QVBoxLayout;
    infoTexts->setSpacing(2);
    m_infoTitle =
        ui::label(QString(), info, 16, 700, &ColourRoles::accent, QStringLiteral("infoTitleLabel"));
    m_infoSubtitle = ui::label(QString(), info, 12, 400, &ColourRoles::mutedTextHint,
                               QStringLiteral("infoSubtitleLabel"));
    m_infoSubtitle->setWordWrap(true);
    infoTexts->addWidget(m_infoTitle);
    infoTexts->addWidget(m_infoSubtitle);
    infoRow->addLayout(infoTexts, 1);
    column->addWidget(info);

    auto* grid = new ThemeGrid(content);
    grid->setObjectName(QStringLiteral("themeGrid"));
    // The cards are children of the grid, which deletes them; m_cards here and in the grid only
    // point to them. Each card keeps its own copy of the option.
    for (const ThemeOption& option : _themes)
        m_cards << new ThemeCard(
            option, [this](const QString& id) { _onCardTapped(id); }, grid);
    grid->setCards(m_cards);
    column->addWidget(grid);
    column->addStretch(1);
    scroll->setWidget(page);
    m_content = addContent(scroll);

    // Runs while _isLoading still has its initial true, so the page begins in the loading state
    // and not with unmarked cards.
    _showState();
    start();
}

ThemeSettingsScreen::~ThemeSettingsScreen() = default;

// The base class gets the same coroutine that _saveTheme awaits after an uncertain save, so both
// read the theme in one way.
QCoro::Task<void> ThemeSettingsScreen::load() {
    return _loadCurrentTheme();
}

void ThemeSettingsScreen::retranslate() {
    const AppLocalizations* l10n = AppLocalizations::of(this);
    if (!l10n) return;
    setTitle(l10n->themeSettings());
    m_infoTitle->setText(l10n->themeSettings());
    m_infoSubtitle->setText(l10n->selectTheme());
}

// Loading goes before a failure, so an old failure is hidden while a new load runs. The marks are
// set in every state and are therefore right when the cards come into view; with no theme read or
// tapped, none is marked.
void ThemeSettingsScreen::_showState() {
    if (_isLoading)
        states().showLoading();
    else if (_loadFailure)
        states().showError(*_loadFailure);
    else
        showContent(m_content);
    for (ThemeCard* card : m_cards)
        card->setSelected(_selectedTheme && *_selectedTheme == card->option().id);
}

void ThemeSettingsScreen::_onCardTapped(const QString& identifier) {
    // One save at a time: taps while a save runs are not taken.
    if (_isSaving) return;
    // A QCoro task starts at once and runs on when its task object is dropped, so nothing has to
    // await it here.
    _saveTheme(identifier);
}

QCoro::Task<void> ThemeSettingsScreen::_loadCurrentTheme() {
    // Becomes null when the screen is deleted during the wait; after that no member may be
    // touched.
    QPointer<ThemeSettingsScreen> self(this);
    // This copy lives in the coroutine and keeps the client alive until the request ends, even if
    // the screen goes first.
    const std::shared_ptr<ApiClient> api = _apiClient;
    _isLoading = true;
    _showState();
    QString theme;
    QString failure;
    try {
        const ApiResponse response = co_await api->get(QStringLiteral("/restaurant/settings"));
        theme = appsettings::themeOf(response.data);
    } catch (...) {
        // The exception becomes a text here, so a failed request ends in the error state and does
        // not leave the coroutine. An empty text below stands for success.
        failure = describeFailure(std::current_exception());
    }
    if (!self) co_return;
    _isLoading = false;
    // Without an answer the default look would read as the restaurant's own: the failure
    // stays where the cards would be, with a retry.
    if (failure.isEmpty()) {
        _selectedTheme = theme;
        _loadFailure.reset();
    } else {
        _loadFailure = AppLocalizations::of(this)->errorWithMessage(failure);
    }
    _showState();
}

// The id is taken by value: a reference to the caller's string could dangle once the coroutine has
// suspended.
QCoro::Task<void> ThemeSettingsScreen::_saveTheme(QString identifier) {
    QPointer<ThemeSettingsScreen> self(this);
    // Set before the first wait, so that a second tap already finds it and is refused by
    // _onCardTapped.
    _isSaving = true;
    _selectedTheme = identifier;
    _showState();

    const std::shared_ptr<ApiClient> api = _apiClient;
    Json body = Json::object();
    body["theme"] = json::toStd(identifier);
    const QString path = QStringLiteral("/restaurant/settings");
    const ChangeOutcome outcome = co_await api->put(path, body);
    if (!self) co_return;
    const AppLocalizations* l10n = AppLocalizations::of(this);
    // The three handlers cover an answer, a refusal and an unknown end. Only the last gives true,
    // as it alone needs the theme to be read again.
    const bool uncertain = outcome.match(
        [&](const ApiResponse&) {
            showSuccessSnackBar(this, l10n->saved() + QStringLiteral("!"));
            return false;
        },
        [&](const auto& refusal) {
            showErrorSnackBar(this, l10n->error() + QStringLiteral(": ") + refusal.description());
            return false;
        },
        [](const auto&) { return true; });
    _isSaving = false;
    if (!uncertain) co_return;
    // Which look the menu has now is read back from the backend.
    co_await _loadCurrentTheme();
    // The reload was a second wait, so the screen may have gone meanwhile and is checked again.
    if (!self) co_return;
    // _loadFailure now holds the result of that reload, which tells the message whether the mark
    // shows the stored theme.
    save_outcome::showUncertain(this, save_outcome::reloaded(!_loadFailure));
}
