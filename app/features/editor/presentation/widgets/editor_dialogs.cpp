/*
 * Builds the forms in which a category or a product is added or edited, and the photo area the
 * product form uses. A null record means a new entry; otherwise the fields are filled from the
 * record's JSON, with missing values left blank. The dialogs store nothing themselves: the save
 * button emits saveRequested, and the owner reads the typed values through the accessors. While
 * the save runs, the owner calls setSaving(true) to keep the dialog open and block a second save,
 * then setSaving(false) to let the user go on. A newly picked photo travels from the picker to the
 * photo area by signal.
 */
#include "features/editor/presentation/widgets/editor_dialogs.h"

#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QTextDocument>
#include <QUrl>
#include <QVBoxLayout>

#include "core/constants/constants.h"
#include "core/images/network_image_cache.h"
#include "core/theme/app_theme.h"
#include "l10n/app_localizations.h"
#include "l10n/fixed_turkish.h"
#include "ui/accessible_names.h"
#include "ui/icons.h"
#include "ui/labels.h"
#include "ui/photo_picker.h"
#include "ui/styling.h"

namespace {

QLineEdit* lineField(const QString& text, const QString& objectName, QWidget* parent) {
    auto* field = new QLineEdit(text, parent);
    field->setObjectName(objectName);
    field->setFont(AppTheme::font(14));
    return field;
}

// A text field of a few lines, as tall as that many lines.
QPlainTextEdit* linesField(const QString& text, int lines, const QString& objectName,
                           QWidget* parent) {
    auto* field = new QPlainTextEdit(text, parent);
    field->setObjectName(objectName);
    field->setFont(AppTheme::font(14));
    // Tab moves on to the next field instead of being typed into the text, so the keyboard can
    // leave the field.
    field->setTabChangesFocus(true);
    const int lineHeight = QFontMetrics(field->font()).lineSpacing();
    // The lines, the document's margins and the theme's border and padding around them (15 px
    // a side, focused or not): an empty field shows no scroll bar.
    field->setFixedHeight(lineHeight * lines + int(2 * field->document()->documentMargin()) + 32);
    return field;
}

// "İptal" and the save button ("Ekle" or "Kaydet"); the save button does not close the
// dialog by itself.
std::pair<QPushButton*, QPushButton*> addDialogActions(AppDialog* dialog, bool isNew) {
    QPushButton* cancel =
        dialog->addButton(FIXED_TURKISH("İptal"), QVariant(), QStringLiteral("cancelButton"));
    QPushButton* save = dialog->addButton(isNew ? FIXED_TURKISH("Ekle") : FIXED_TURKISH("Kaydet"),
                                          QVariant(), QStringLiteral("saveButton"), true);
    // Drops every connection from this button's click to the dialog, so a dialog must connect its
    // own save handler after calling this function; one made earlier would be lost too.
    QObject::disconnect(save, &QPushButton::clicked, dialog, nullptr);
    return {cancel, save};
}

// A short text drawn as an icon: the price field's "₺" in front of the number.
QIcon textIcon(const QString& text, const QColor& color) {
    // 40 by 40 real pixels at a ratio of 2 make a 20 by 20 icon that stays sharp on dense screens.
    // The painter below works in the 20 by 20 units.
    QPixmap pixmap(QSize(20, 20) * 2);
    pixmap.setDevicePixelRatio(2);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.setPen(color);
    p.setFont(AppTheme::font(16, 500));
    p.drawText(QRect(0, 0, 20, 20), Qt::AlignCenter, text);
    return QIcon(pixmap);
}

}  // namespace

// ---- category dialog

EditorCategoryDialog::EditorCategoryDialog(QWidget* context, const Json* category)
    : AppDialog(context,
                category ? FIXED_TURKISH("Kategori Düzenle") : FIXED_TURKISH("Yeni Kategori")),
      m_isNew(!category) {
    setObjectName(QStringLiteral("categoryDialog"));
    auto* form = new QWidget;
    auto* column = new QVBoxLayout(form);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    // A name that is missing or is not a string gives an empty field.
    m_name = lineField(category ? json::string(*category, "name").value_or(QString()) : QString(),
                       QStringLiteral("categoryNameField"), form);
    ui::formRow(column, ui::label(FIXED_TURKISH("Kategori Adı"), form, 13, 500), m_name);
    column->addSpacing(8);
    m_icon = lineField(category ? json::string(*category, "icon").value_or(QString()) : QString(),
                       QStringLiteral("categoryIconField"), form);
    ui::formRow(column, ui::label(FIXED_TURKISH("İkon (emoji)"), form, 13, 500), m_icon);
    setContent(form);
    std::tie(m_cancel, m_save) = addDialogActions(this, m_isNew);
    // Connected only now, because addDialogActions() has just cleared the button's connections to
    // this dialog.
    connect(m_save, &QPushButton::clicked, this, &EditorCategoryDialog::saveRequested);
    // Enter goes through the button and not straight to saveRequested: click() does nothing on a
    // disabled button, so Enter cannot start a second save while one is running.
    connect(m_name, &QLineEdit::returnPressed, m_save, &QPushButton::click);
    connect(m_icon, &QLineEdit::returnPressed, m_save, &QPushButton::click);
    m_name->setFocus(Qt::OtherFocusReason);
}

QString EditorCategoryDialog::name() const {
    // The text exactly as typed, spaces included; trimming it or refusing an empty name is up to
    // the caller.
    return m_name->text();
}

QString EditorCategoryDialog::icon() const {
    return m_icon->text();
}

// Called with true before the request and with false after it. In between, the dialog cannot be
// dismissed and neither button reacts.
void EditorCategoryDialog::setSaving(bool saving) {
    setDismissible(!saving);
    m_save->setEnabled(!saving);
    m_cancel->setEnabled(!saving);
    // After a failed save the name is what to correct: the keyboard goes back to it.
    if (!saving && !isClosed()) {
        // Disabling the save button may have taken the focus away from it. Focus that sits on an
        // enabled control inside the dialog, such as the icon field, is left where it is.
        const QWidget* focused = QApplication::focusWidget();
        if (!focused || !isAncestorOf(focused) || !focused->isEnabled()) m_name->setFocus();
    }
}

// ---- photo area

namespace {
// The photo area is never smaller than a thumbnail worth tapping.
constexpr int kMinPhotoHeight = 120;
}  // namespace

ProductPhotoArea::ProductPhotoArea(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("photoArea"));
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    ui::setActionText(this, &AppLocalizations::addImage);
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    setMinimumHeight(120);

    // The empty photo: an add-photo icon over "Resim Ekle".
    m_placeholder = new QWidget(this);
    m_placeholder->setObjectName(QStringLiteral("imagePlaceholder"));
    // Clicks on the icon or the text go to the area itself, which handles them.
    m_placeholder->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto* column = new QVBoxLayout(m_placeholder);
    column->addStretch(1);
    column->addWidget(icons::label(QStringLiteral("add_photo_alternate"), 40,
                                   &ColourRoles::mutedDisabled, m_placeholder),
                      0, Qt::AlignHCenter);
    QLabel* text = ui::label(FIXED_TURKISH("Resim Ekle"), m_placeholder, 14, 400,
                             &ColourRoles::mutedTextSubtle, QStringLiteral("imagePlaceholderText"));
    column->addWidget(text, 0, Qt::AlignHCenter);
    column->addStretch(1);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_placeholder);
    showPlaceholder();
}

// m_shown records which source owns the area: "placeholder", "stored" or "picked". Setting
// "picked" here is what makes a stored photo that finishes loading later give way.
void ProductPhotoArea::showPicked(const QImage& image) {
    m_image = image;
    m_shown = QStringLiteral("picked");
    m_placeholder->hide();
    update();
}

void ProductPhotoArea::showStored(const QString& url) {
    // Must come before the next line, since it sets m_shown to "placeholder". The "stored" mark in
    // turn has to be in place before the load starts, or a picture delivered at once would be
    // ignored.
    showPlaceholder();
    m_shown = QStringLiteral("stored");
    NetworkImageCache::instance()->load(QUrl(url), this, [this](const QImage& image) {
        // A photo picked meanwhile wins; a picture that cannot be had leaves the placeholder.
        if (m_shown != QLatin1String("stored") || image.isNull()) return;
        m_image = image;
        m_placeholder->hide();
        update();
    });
}

void ProductPhotoArea::showPlaceholder() {
    // A null image is what tells paintEvent() to draw only the background and the frame.
    m_image = QImage();
    m_shown = QStringLiteral("placeholder");
    m_placeholder->show();
    update();
}

void ProductPhotoArea::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    // Half a pixel inwards, so that a one-pixel outline falls on whole pixels and is not cut at
    // the widget's edge.
    const QRectF frame = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath clip;
    clip.addRoundedRect(frame, 12, 12);
    const ColourRoles& colours = styling::theme().colours;
    // Drawn first, so it lies behind the placeholder and shows through transparent parts of a
    // photo.
    p.fillPath(clip, colours.outlineDivider);
    if (!m_image.isNull()) {
        // The photo fills the area, cut to it.
        p.save();
        p.setClipPath(clip);
        // Scales the photo until it covers the frame on both sides, then centres it. A 400 by 400
        // photo in a 180 by 120 frame becomes 180 by 180, and the clip cuts 30 px off the top and
        // the bottom.
        const QSizeF scaled =
            QSizeF(m_image.size()).scaled(frame.size(), Qt::KeepAspectRatioByExpanding);
        const QRectF target(frame.center() - QPointF(scaled.width() / 2, scaled.height() / 2),
                            scaled);
        p.drawImage(target, m_image);
        p.restore();
    }
    // The outline comes last, after the clip is lifted, so the photo does not cover it. It is also
    // the only sign of keyboard focus, hence the thicker accent line.
    p.setPen(QPen(hasFocus() ? colours.accent : colours.mutedDisabled, hasFocus() ? 2 : 1));
    p.setBrush(Qt::NoBrush);
    p.drawPath(clip);
}

void ProductPhotoArea::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // 3 wide by 2 high, whatever width the dialog gives it.
    const int height = width() * 2 / 3;
    // Setting the height causes another resize event; the comparison ends that round once the
    // height fits the width.
    if (minimumHeight() != height) setFixedHeight(height);
}

void ProductPhotoArea::mouseReleaseEvent(QMouseEvent* event) {
    // A press that is dragged off the area and released outside does not count as a click.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        Q_EMIT clicked();
}

void ProductPhotoArea::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Space || event->key() == Qt::Key_Return ||
        event->key() == Qt::Key_Enter) {
        Q_EMIT clicked();
        return;
    }
    // Other keys go on to the base class, so the dialog can still react to them.
    QWidget::keyPressEvent(event);
}

// ---- product dialog

EditorProductDialog::EditorProductDialog(QWidget* context, const Json* product,
                                         const Json& categories)
    : AppDialog(context, product ? FIXED_TURKISH("Ürün Düzenle") : FIXED_TURKISH("Yeni Ürün")),
      m_isNew(!product) {
    setObjectName(QStringLiteral("productDialog"));
    // A new product is read as an empty object, so the lookups below need no separate case for it:
    // each field simply starts blank.
    const Json record = product ? *product : Json::object();
    PhotoPickOptions options;
    options.cropTitle = FIXED_TURKISH("Resmi Kırp");
    m_picker = new PhotoPicker(this, options);
    // An empty image string counts as no photo, and the placeholder stays.
    if (const std::optional<QString> image = json::string(record, "image");
        image && !image->isEmpty())
        m_storedImage = *image;

    auto* scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("productForm"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* form = new QWidget;
    form->setAutoFillBackground(false);
    scroll->viewport()->setAutoFillBackground(false);
    auto* column = new QVBoxLayout(form);
    column->setContentsMargins(0, 0, 8, 0);
    column->setSpacing(6);

    m_photo = new ProductPhotoArea(form);
    if (m_storedImage) m_photo->showStored(ApiConstants::imageUrl(*m_storedImage));
    // The returned task is not awaited; the coroutine runs on by itself while the picker is open.
    connect(m_photo, &ProductPhotoArea::clicked, this, [this] { pickPhoto(); });
    // The photo stands beside the category and the name, as tall as the two, so that every
    // field is in view on a short window without scrolling.
    auto* top = new QHBoxLayout;
    top->setSpacing(12);
    top->addWidget(m_photo, 0, Qt::AlignTop);
    auto* beside = new QVBoxLayout;
    beside->setSpacing(6);
    top->addLayout(beside, 1);
    column->addLayout(top);
    column->addSpacing(6);

    QLabel* categoryLabel = ui::label(FIXED_TURKISH("Kategori"), form, 13, 500);
    beside->addWidget(categoryLabel);
    m_category = new QComboBox(form);
    ui::labelFor(categoryLabel, m_category);
    m_category->setObjectName(QStringLiteral("categoryCombo"));
    m_category->setFont(AppTheme::font(14));
    // The product's own category; without one (always for a new product) the first one. A
    // category that is not in the list stays chosen (the box then shows none), so that a save
    // does not move the product elsewhere.
    m_selectedCategory = json::integer(record, "category_id");
    for (const Json& category : categories) {
        const std::optional<qint64> id = json::integer(category, "id");
        // A category without an id could not be saved on the product, so it is not offered.
        if (!id) continue;
        m_category->addItem(json::string(category, "name").value_or(QString()), QVariant(*id));
        if (!m_selectedCategory) m_selectedCategory = id;
    }
    m_category->setCurrentIndex(
        m_selectedCategory ? m_category->findData(QVariant(*m_selectedCategory)) : -1);
    // The activated signal comes only from a choice by the user, never from setCurrentIndex(), so
    // setting the box from code cannot overwrite a category that is missing from the list.
    connect(m_category, &QComboBox::activated, this,
            [this](int index) { m_selectedCategory = m_category->itemData(index).toLongLong(); });
    beside->addWidget(m_category);
    beside->addSpacing(6);

    m_name = lineField(json::string(record, "name").value_or(QString()),
                       QStringLiteral("productNameField"), form);
    ui::formRow(beside, ui::label(FIXED_TURKISH("Ürün Adı"), form, 13, 500), m_name);
    column->addSpacing(6);
    m_description = linesField(json::string(record, "description").value_or(QString()), 2,
                               QStringLiteral("descriptionField"), form);
    ui::formRow(column, ui::label(FIXED_TURKISH("Kısa Açıklama"), form, 13, 500), m_description);
    column->addSpacing(6);
    m_details = linesField(json::string(record, "details").value_or(QString()), 4,
                           QStringLiteral("detailsField"), form);
    m_details->setPlaceholderText(QStringLiteral("Malzemeler, alerjenler vb."));
    ui::formRow(column, ui::label(FIXED_TURKISH("Detaylı Bilgi"), form, 13, 500), m_details);
    column->addSpacing(6);
    QLabel* priceLabel = ui::label(FIXED_TURKISH("Fiyat (₺)"), form, 13, 500);
    column->addWidget(priceLabel);
    const Json* price = json::member(record, "price");
    m_price =
        lineField(price ? json::asReceived(*price) : QString(), QStringLiteral("priceField"), form);
    ui::labelFor(priceLabel, m_price);
    // Only a hint for on-screen keyboards: the field still accepts any text, so the price has to
    // be parsed and checked before it is used.
    m_price->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    QAction* currency = m_price->addAction(QIcon(), QLineEdit::LeadingPosition);
    // The sign's colour is painted into the icon, so a theme with another text colour needs the
    // icon drawn again.
    styling::restyle(currency, [currency] {
        currency->setIcon(textIcon(QStringLiteral("₺"), styling::theme().colours.textStrong));
    });
    // Prices read left to right in every language.
    m_price->setLayoutDirection(Qt::LeftToRight);
    column->addWidget(m_price);
    column->addStretch(1);
    scroll->setWidget(form);
    setContent(scroll);
    // Measured with the window's style, which sets the fields' padding; again in a new look,
    // whose fields have other frames, once its sizes are in.
    QWidget* window = context->window();
    const auto fit = [this, form, beside, scroll, window] {
        // Applies the style sheet first; size hints taken before that would lack the fields'
        // padding.
        form->ensurePolished();
        // Category and name fields 140 px tall together give a photo of 210 by 140; at 100 px the
        // minimum applies and it is 180 by 120. This size must be set before the form's own hint
        // is read below, because the photo is part of the form.
        const int photoHeight = qMax(kMinPhotoHeight, beside->sizeHint().height());
        m_photo->setFixedSize(photoHeight * 3 / 2, photoHeight);
        // As tall as the form, but no taller than the window leaves room for.
        const int room = qMax(240, window->height() - 220);
        scroll->setMinimumHeight(qMin(form->sizeHint().height(), room));
    };
    fit();
    styling::rebuildOnNewLook(form, [this, fit] {
        // Queued, so it runs after the style change has been handled. With the dialog as context,
        // Qt drops the call if the dialog is destroyed first. The dialog is placed again because
        // its height may have changed.
        QMetaObject::invokeMethod(
            this,
            [this, fit] {
                fit();
                place();
            },
            Qt::QueuedConnection);
    });

    std::tie(m_cancel, m_save) = addDialogActions(this, m_isNew);
    connect(m_save, &QPushButton::clicked, this, &EditorProductDialog::saveRequested);
    // Of the text fields here only the price saves on Enter; in the two multi-line fields Enter
    // starts a new line.
    connect(m_price, &QLineEdit::returnPressed, m_save, &QPushButton::click);
    connect(m_picker, &PhotoPicker::photoChanged, this, [this] {
        // A change that leaves the picker without a photo is ignored, and the area keeps what it
        // shows.
        if (m_picker->hasPhoto()) {
            // The stored photo stays on the product until a save replaces it.
            m_storedImage.reset();
            m_photo->showPicked(m_picker->image());
        }
    });
    m_name->setFocus(Qt::OtherFocusReason);
}

QCoro::Task<void> EditorProductDialog::pickPhoto() {
    // The dialog may be destroyed while the picker is open, so anything added after the wait must
    // come after the check of this pointer. The picked photo itself arrives through photoChanged,
    // not here.
    QPointer<EditorProductDialog> self(this);
    co_await m_picker->pick();
    if (!self) co_return;
}

QString EditorProductDialog::priceText() const {
    return m_price->text();
}

// The caller parses priceText() and passes the number in, so a price that cannot be read is dealt
// with before this is called. The photo is not included: its file comes from photoPath().
editor::ProductInput EditorProductDialog::input(double price) const {
    editor::ProductInput input;
    input.categoryId = m_selectedCategory;
    input.name = m_name->text();
    input.description = m_description->toPlainText();
    input.details = m_details->toPlainText();
    input.price = price;
    return input;
}

QString EditorProductDialog::photoPath() const {
    return m_picker->path();
}

void EditorProductDialog::setSaving(bool saving) {
    setDismissible(!saving);
    m_save->setEnabled(!saving);
    m_cancel->setEnabled(!saving);
    // A disabled area gets neither clicks nor keys, so no new pick can start from it while the
    // save is running.
    m_photo->setEnabled(!saving);
}
