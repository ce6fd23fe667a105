/*
 * Shows one QR menu as a code that can be printed, with its address to copy and a button that
 * saves the code as a PNG. The page is built once the custom domain lookup has ended, because the
 * domain decides the address. _qrUrl() gives that address to the code, the address row and the
 * clipboard alike. The logo loads on its own and may arrive before or after the page is built, so
 * it is kept in _logoImage. _rebuild() replaces the whole page and points m_captureArea and m_code
 * at the new widgets, which saving and the logo's arrival rely on.
 */
#include "features/admin/qr/presentation/qr_detail_screen.h"

#include <QBuffer>
#include <QClipboard>
#include <QDateTime>
#include <QDir>
#include <QEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QSaveFile>
#include <QScrollArea>
#include <QStackedWidget>
#include <QStandardPaths>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

#include "core/constants/constants.h"
#include "core/di/injection.h"
#include "core/images/network_image_cache.h"
#include "core/models/qr_code_model.h"
#include "core/services/domain_subscription_service.h"
#include "core/theme/app_theme.h"
#include "features/admin/qr/domain/qr_address.h"
#include "features/admin/qr/presentation/qr_code_view.h"
#include "l10n/app_localizations.h"
#include "l10n/fixed_turkish.h"
#include "ui/accessible_names.h"
#include "ui/buttons.h"
#include "ui/icons.h"
#include "ui/labels.h"
#include "ui/plain_label.h"
#include "ui/scroll_column.h"
#include "ui/settings_page.h"
#include "ui/snack_bar.h"
#include "ui/styling.h"
#include "ui/widgets.h"

using namespace ui;

namespace {

// One line of text cut with an ellipsis when it does not fit; the whole text stays in its
// tool tip and its accessible name.
class ElidedLabel : public QLabel {
public:
    ElidedLabel(const QString& text, QWidget* parent) : QLabel(parent), m_full(text) {
        // Plain text, so that characters which look like markup are shown as they are.
        setTextFormat(Qt::PlainText);
        setToolTip(plainToolTip(text));
        setAccessibleName(text);
        setProperty("fullText", text);
        setMinimumWidth(40);
        // The layout ignores the width the text would like: a long address neither widens the page
        // nor pushes the button beside it away. The minimum above keeps a little of it in view.
        setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        QLabel::setText(text);
    }

protected:
    void resizeEvent(QResizeEvent* event) override {
        // Cut from the full text each time and not from what the label shows, so a wider label
        // brings back what a narrow one had dropped: "abcdefgh" may become "abc…" and later be
        // whole again.
        QLabel::setText(fontMetrics().elidedText(m_full, Qt::ElideRight, width()));
        QLabel::resizeEvent(event);
    }

private:
    QString m_full;
};

PlainLabel* centredText(const QString& text, QWidget* parent, int size, int weight,
                        const QString& objectName) {
    auto* label = new PlainLabel(text, parent);
    label->setObjectName(objectName);
    label->setFont(AppTheme::font(size, weight));
    label->setAlignment(Qt::AlignCenter);
    // A long name goes on to a second line instead of widening the card around it.
    label->setWordWrap(true);
    return label;
}

// The colours of what is printed: the light look's, ink that reads on white paper.
const ColourRoles& printColours() {
    return AppTheme::lightTheme().colours;
}

}  // namespace

QrDetailScreen::QrDetailScreen(Json record, std::optional<QString> logo, QString restaurantName,
                               QWidget* parent)
    : SettingsPage(parent),
      _record(std::move(record)),
      _logo(std::move(logo)),
      _restaurantName(std::move(restaurantName)) {
    setObjectName(QStringLiteral("qrDetailScreen"));

    AppBar* bar = appBar();
    // The title is the QR menu's name as the restaurant typed it.
    bar->titleLabel()->setTextFormat(Qt::PlainText);
    m_savingSpinner = new ProgressCircle(bar, 20, QColor());
    m_savingSpinner->setObjectName(QStringLiteral("savingSpinner"));
    bar->actionsLayout()->addWidget(m_savingSpinner);
    m_saveAction =
        bar->addAction(QStringLiteral("save"), QString(), QStringLiteral("saveActionButton"));
    // The action's tip is the system's own fixed word.
    ui::setActionText(m_saveAction, FIXED_TURKISH("Kaydet"));
    // A screen reader says it in the interface's language.
    ui::setSpokenName(m_saveAction, &AppLocalizations::save);
    // The save action in the bar and the save button under the page run the same method.
    connect(m_saveAction, &QToolButton::clicked, this, [this] { _saveQrImage(); });

    // Sets the action and the spinner to the loading state before the page is first seen.
    _refreshSaveAction();
    // Started apart from the domain lookup, so a slow or missing picture does not hold the page
    // back.
    _loadLogo();
    start();
}

QrDetailScreen::~QrDetailScreen() = default;

// Before the lookup has ended there is no page to build again, and the first one takes the new
// language by itself.
void QrDetailScreen::changeEvent(QEvent* event) {
    SettingsPage::changeEvent(event);
    // The page is built with its texts.
    if (event->type() == QEvent::LanguageChange && !_isLoading) _rebuild();
}

void QrDetailScreen::retranslate() {
    const AppLocalizations* l10n = AppLocalizations::of(this);
    if (!l10n) return;
    const QString name = QrCodeModel(_record).name();
    // A menu without a name gets the general label, so that the bar is not left blank.
    setTitle(name.isEmpty() ? l10n->daVaviLabel() : name);
    alignToLeadingEdge(appBar()->titleLabel());
}

QCoro::Task<void> QrDetailScreen::load() {
    return _loadCustomDomain();
}

// Worked out anew at each call from the domain and the record's code instead of being stored, so
// the code, the address row and the copied text cannot drift apart.
QString QrDetailScreen::_qrUrl() const {
    return qraddress::menuAddress(qraddress::menuHost(_customDomain.value_or(QString())),
                                  QrCodeModel(_record).code());
}

// Every way through the lookup ends in _rebuild() as long as the screen is there: an active
// domain, none, or an exception. The page therefore appears even when the service cannot be
// reached.
QCoro::Task<void> QrDetailScreen::_loadCustomDomain() {
    QPointer<QrDetailScreen> self(this);
    std::optional<QString> domain;
    try {
        const std::shared_ptr<DomainSubscriptionService> service =
            getIt.get<DomainSubscriptionService>();
        const std::optional<DomainStatus> status = co_await service->getStatus();
        // A domain that is known but not active is left out, as if there were none. It goes into a
        // local first, because the screen may be gone after the wait.
        if (status && status->isActive) domain = status->domain;
    } catch (...) {
        // No custom domain then: the menu host of the build serves the code.
    }
    if (!self) co_return;
    // Only a host name alone goes into the address; anything else would change where the
    // printed code leads.
    if (domain && qraddress::isBareHostName(*domain)) self->_customDomain = domain;
    // Must be cleared before _rebuild(), which ends in _refreshSaveAction(); with the flag still
    // set, the save action would stay hidden on the finished page.
    self->_isLoading = false;
    self->_rebuild();
}

void QrDetailScreen::_loadLogo() {
    // Without a logo the code is drawn plain and nothing is requested.
    if (!_logo || _logo->isEmpty()) return;
    QPointer<QrDetailScreen> self(this);
    NetworkImageCache::instance()->load(QUrl(ApiConstants::imageUrl(*_logo)), this,
                                        [self](const QImage& image) {
                                            // A picture that could not be loaded leaves the code
                                            // plain. One that comes before the page is built is
                                            // only kept, and _rebuild() hands it to the new code
                                            // view; one that comes later goes to the view at once.
                                            if (!self || image.isNull()) return;
                                            self->_logoImage = image;
                                            if (self->m_code) self->m_code->setLogo(image);
                                        });
}

// Shows one thing at a time: nothing while loading, the action when idle, the spinner while
// saving. Call it after each change of _isLoading or _isSaving, as it is what carries the flags
// over to the widgets.
void QrDetailScreen::_refreshSaveAction() {
    m_saveAction->setVisible(!_isLoading && !_isSaving);
    m_saveAction->setEnabled(!_isSaving);
    m_savingSpinner->setVisible(!_isLoading && _isSaving);
}

// Makes the page anew from the record, the domain and the logo, for the finished lookup or a new
// language. The old page is replaced only at the end, when the new one is complete.
void QrDetailScreen::_rebuild() {
    const AppLocalizations* l10n = AppLocalizations::of(this);
    const QrCodeModel model(_record);
    const bool general = model.isGeneral();
    const QString address = _qrUrl();

    ui::ScrollColumn scroll = ui::scrollColumn(QStringLiteral("qrDetailScroll"));
    QWidget* holder = scroll.column->parentWidget();
    holder->setMaximumWidth(560);
    scroll.column->setSpacing(16);

    auto* header = new Card(holder, 1);
    header->setObjectName(QStringLiteral("qrHeaderCard"));
    auto* headerColumn = new QVBoxLayout(header);
    headerColumn->setContentsMargins(16, 16, 16, 16);
    headerColumn->setSpacing(8);
    auto* typeRow = new QHBoxLayout;
    typeRow->setSpacing(8);
    typeRow->addStretch(1);
    const ColourRole typeColour = general ? &ColourRoles::info : &ColourRoles::accentViolet;
    typeRow->addWidget(
        icons::label(general ? QStringLiteral("menu_book") : QStringLiteral("category"), 22,
                     typeColour, header));
    // A category menu is named by the system's own fixed words.
    auto* typeText = ui::label(general ? l10n->fullMenu() : FIXED_TURKISH("Kategori Menüsü"),
                               header, 15, 600, {}, QStringLiteral("qrTypeLabel"));
    // typeColour is a pointer to a member of ColourRoles, not a colour. It is applied to the
    // current look inside the function, so the function gives the right shade for whichever look
    // is on when it runs.
    styling::setStyleSheet(typeText, [=] {
        return QStringLiteral("color: %1;").arg((AppTheme::colours().*typeColour).name());
    });
    typeRow->addWidget(typeText);
    typeRow->addStretch(1);
    headerColumn->addLayout(typeRow);
    headerColumn->addWidget(
        centredText(_restaurantName, header, 18, 700, QStringLiteral("restaurantNameLabel")));
    scroll.column->addWidget(header);

    // The capture area: what the saved image shows, and what is printed for the table. It is
    // drawn in its print colours, dark ink on white, whichever look the screen is in.
    const ColourRoles& print = printColours();
    auto* capture = new QFrame(holder);
    capture->setObjectName(QStringLiteral("qrCaptureArea"));
    capture->setAttribute(Qt::WA_StyledBackground);
    // A fixed sheet on purpose, unlike the function given to styling::setStyleSheet elsewhere on
    // this page: these colours must not follow the look. The labels are transparent so that the
    // white card shows behind them.
    capture->setStyleSheet(
        QStringLiteral("QFrame#qrCaptureArea { background: %1; border-radius: 16px; border: "
                       "1px solid %2; } QLabel { background: transparent; }")
            .arg(print.card.name(), print.outlineSlate.name()));
    auto* captureColumn = new QVBoxLayout(capture);
    captureColumn->setContentsMargins(24, 24, 24, 24);
    captureColumn->setSpacing(12);
    auto* code = new QrCodeView(capture);
    code->setText(address);
    // A null image until the logo has arrived, which draws the plain code; _loadLogo() then sets
    // it on this same view.
    code->setLogo(_logoImage);
    captureColumn->addWidget(code, 0, Qt::AlignHCenter);
    auto* captureName = centredText(_restaurantName, capture, 18, 700,
                                    QStringLiteral("captureRestaurantNameLabel"));
    captureName->setStyleSheet(QStringLiteral("color: %1;").arg(print.textSlate.name()));
    captureColumn->addWidget(captureName);
    auto* scan = ui::label(l10n->scanToViewMenu(), capture, 13, 400, {},
                           QStringLiteral("scanToViewMenuLabel"));
    scan->setAlignment(Qt::AlignCenter);
    scan->setStyleSheet(QStringLiteral("color: %1;").arg(print.mutedTextSecondary.name()));
    captureColumn->addWidget(scan);
    scroll.column->addWidget(capture, 0, Qt::AlignHCenter);

    auto* addressRow = new Card(holder, 1);
    addressRow->setObjectName(QStringLiteral("qrAddressRow"));
    // An address reads left to right in every language.
    addressRow->setLayoutDirection(Qt::LeftToRight);
    auto* line = new QHBoxLayout(addressRow);
    line->setContentsMargins(12, 6, 6, 6);
    line->setSpacing(8);
    line->addWidget(icons::label(QStringLiteral("link"), 20, &ColourRoles::accent, addressRow));
    auto* url = new ElidedLabel(address, addressRow);
    url->setObjectName(QStringLiteral("qrAddressLabel"));
    url->setFont(AppTheme::font(13, 500));
    line->addWidget(url, 1);
    auto* copy = iconButton(QStringLiteral("content_copy"), &ColourRoles::accent,
                            QStringLiteral("copyButton"), addressRow, l10n->copy());
    connect(copy, &QToolButton::clicked, this, [this] { _copyAddress(); });
    line->addWidget(copy);
    scroll.column->addWidget(addressRow);

    // Set only for an active domain that is a bare host name, so the badge does not appear for a
    // domain that was left out of the address.
    if (_customDomain) {
        auto* badge = new QFrame(holder);
        badge->setObjectName(QStringLiteral("customDomainBadge"));
        badge->setAttribute(Qt::WA_StyledBackground);
        styling::setStyleSheet(badge, [=] {
            return QStringLiteral(
                       "QFrame#customDomainBadge { background: %1; border-radius: 12px; }")
                .arg(rgba(styling::theme().colours.success, 0.12));
        });
        auto* badgeRow = new QHBoxLayout(badge);
        badgeRow->setContentsMargins(12, 8, 12, 8);
        badgeRow->setSpacing(8);
        badgeRow->addStretch(1);
        badgeRow->addWidget(
            icons::label(QStringLiteral("verified"), 20, &ColourRoles::success, badge));
        auto* badgeText = ui::label(l10n->customDomainActive(), badge, 13, 600, {},
                                    QStringLiteral("customDomainActiveLabel"));
        styling::setStyleSheet(badgeText, [=] {
            return QStringLiteral("color: %1;")
                .arg(AppTheme::onTintOf(styling::theme().colours.success, 130).name());
        });
        badgeRow->addWidget(badgeText);
        badgeRow->addStretch(1);
        scroll.column->addWidget(badge);
    }

    // The code and its address scroll; the save button stays pinned under them, in view on
    // a short window.
    const PinnedFooterPage pinned =
        pinnedFooterPage(scroll.area, holder->maximumWidth(), QStringLiteral("qrDetailPage"));
    QWidget* page = pinned.page;
    QWidget* footerHolder = pinned.footerHolder;
    QVBoxLayout* footerColumn = pinned.footerColumn;

    auto* save = new QPushButton(footerHolder);
    save->setObjectName(QStringLiteral("saveButton"));
    // The button has no text of its own, only labels inside it, so a screen reader needs the name
    // given here.
    save->setAccessibleName(l10n->save());
    save->setCursor(Qt::PointingHandCursor);
    save->setMinimumHeight(48);
    styling::setStyleSheet(save, [=] {
        return QStringLiteral(
                   "QPushButton { background: transparent; border: 1.5px solid "
                   "%1; border-radius: 10px; }")
            .arg(styling::theme().colours.accent.name());
    });
    // Icon and text in the button's own row, so they stay together in both directions.
    auto* saveRow = new QHBoxLayout(save);
    saveRow->setContentsMargins(16, 8, 16, 8);
    saveRow->setSpacing(8);
    saveRow->addStretch(1);
    saveRow->addWidget(icons::label(QStringLiteral("save"), 20, &ColourRoles::accent, save));
    auto* saveText = ui::label(l10n->save(), save, 15, 600, {}, QStringLiteral("buttonText"));
    styling::setStyleSheet(saveText, [=] {
        return QStringLiteral("color: %1;").arg(styling::theme().colours.accent.name());
    });
    saveRow->addWidget(saveText);
    saveRow->addStretch(1);
    // A press on the icon or the text would otherwise land on the label and not on the button.
    // This has to come after the row is filled, as it reaches only the children that exist by now.
    for (QWidget* child : save->findChildren<QWidget*>())
        child->setAttribute(Qt::WA_TransparentForMouseEvents);
    connect(save, &QPushButton::clicked, this, [this] { _saveQrImage(); });
    footerColumn->addWidget(save);
    scroll.column->addStretch(1);

    // The old page leaves the layout at once, so the two never share the space, and is deleted
    // when control is back in the event loop.
    if (m_content) {
        states().body->removeWidget(m_content);
        m_content->deleteLater();
    }
    // All three are set together before the old page is deleted: m_captureArea and m_code still
    // point into it, and a save or a late logo would otherwise reach a widget that is gone.
    m_content = page;
    m_captureArea = capture;
    m_code = code;
    showContent(addContent(page));
    // Brings the bar's action into step with the page now shown; after the first load this is what
    // makes it appear.
    _refreshSaveAction();
}

// Copies the whole address, not the shortened text of the row, and repeats it in the message.
void QrDetailScreen::_copyAddress() {
    const QString address = _qrUrl();
    QGuiApplication::clipboard()->setText(address);
    SnackBar bar;
    bar.text = AppLocalizations::of(this)->copiedWithValue(address);
    showSnackBar(this, bar);
}

// Draws the capture area to a picture, encodes it in memory and writes it to the documents folder.
// Each way out runs finish(), directly or through fail(); a new early return must do so too, or
// the spinner stays and the action never comes back.
void QrDetailScreen::_saveQrImage() {
    _isSaving = true;
    _refreshSaveAction();
    const auto finish = [this] {
        _isSaving = false;
        _refreshSaveAction();
    };
    const AppLocalizations* l10n = AppLocalizations::of(this);
    const auto fail = [this, l10n, &finish](const QString& why) {
        showErrorSnackBar(this, l10n->errorWithMessage(why));
        finish();
    };

    QWidget* area = m_captureArea;
    // There is no area before the first _rebuild(), and one without a size gives nothing to draw,
    // so no file is written.
    if (!area || area->size().isEmpty()) {
        finish();
        return;
    }
    constexpr qreal ratio = 3.0;
    // Three pixels for each logical one, so the print is sharp: an area of 298 x 360 gives a
    // picture of 894 x 1080. The ratio set on the image lets the painter go on counting in logical
    // pixels; without it the area would fill only a ninth of the picture.
    QImage image(area->size() * ratio, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    // A new QImage holds whatever was in its memory. Cleared first, the corners outside the card's
    // rounded border stay transparent.
    image.fill(Qt::transparent);
    {
        // The inner block ends the painter before the image is encoded.
        QPainter painter(&image);
        area->render(&painter, QPoint(), QRegion(),
                     QWidget::DrawWindowBackground | QWidget::DrawChildren);
    }
    QByteArray png;
    {
        // Encoded in memory first, so a picture that cannot be encoded is noticed before any file
        // is opened, and the number of bytes to write is known.
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
    }
    if (png.isEmpty()) {
        finish();
        return;
    }

    const QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // mkpath() also succeeds when the folder is there already, so this fails only when the system
    // names no documents folder or it cannot be made.
    if (folder.isEmpty() || !QDir().mkpath(folder)) {
        fail(QStringLiteral("cannot create the folder %1").arg(folder));
        return;
    }
    const QString fileName =
        qraddress::imageFileName(QrCodeModel(_record).code(), QDateTime::currentMSecsSinceEpoch());
    QSaveFile file(folder + QLatin1Char('/') + fileName);
    // QSaveFile writes to a temporary file, and commit() puts it in place under its real name. The
    // tests stop at the first failure, so after a short write commit() is not reached and no
    // half-written PNG is left behind.
    if (!file.open(QIODevice::WriteOnly) || file.write(png) != png.size() || !file.commit()) {
        fail(file.errorString());
        return;
    }
    showSuccessSnackBar(this, l10n->qrSaved(fileName));
    finish();
}
