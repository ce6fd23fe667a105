/*
 * Builds the two edit forms of menu management as widgets, each filled once from an optional JSON
 * record; without a record the form starts empty, for a new one. The forms send nothing
 * themselves: a click on Save or a tap on the photo runs a callback set by the owner, which then
 * reads the input through the getters. The product form also keeps two photo sources, a picked
 * file and a stored path. Each change of source goes through showPhoto, which chooses the image,
 * and then renderPhoto, which fits it to the photo area. That area must have its final size before
 * the first photo is shown.
 */
#include "features/admin/menu/presentation/menu_forms.h"

#include <QComboBox>
#include <QEvent>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTextDocument>
#include <QUrl>
#include <QVBoxLayout>

#include "core/constants/constants.h"
#include "core/images/network_image_cache.h"
#include "core/theme/app_theme.h"
#include "features/menu/domain/menu_rules.h"
#include "features/menu/presentation/menu_widgets.h"
#include "l10n/app_localizations.h"
#include "ui/accessible_names.h"
#include "ui/busy_button.h"
#include "ui/icons.h"
#include "ui/labels.h"
#include "ui/photo_picker.h"
#include "ui/plain_label.h"
#include "ui/styling.h"

namespace {

// The photo area is never smaller than a thumbnail worth tapping.
constexpr int kMinPhotoHeight = 120;

// The parent owns the field, but the caller still has to put it in a layout.
QLineEdit* lineField(const QString& text, const QString& objectName, QWidget* parent) {
    auto* field = new QLineEdit(text, parent);
    field->setObjectName(objectName);
    field->setFont(AppTheme::font(14));
    return field;
}

// A text field of a few lines; lines beyond them scroll.
QPlainTextEdit* linesField(const QString& text, int lines, const QString& hint,
                           const QString& objectName, QWidget* parent) {
    auto* field = new QPlainTextEdit(text, parent);
    field->setObjectName(objectName);
    field->setFont(AppTheme::font(14));
    field->setPlaceholderText(hint);
    // Without this, Tab would type a tab character and the keyboard could not leave the field.
    field->setTabChangesFocus(true);
    // Measured after setFont, since the height follows from this font. With a line spacing of 17
    // and a document margin of 4, two lines give 34 + 8 + 32 = 74 px.
    const int lineHeight = field->fontMetrics().lineSpacing();
    // The lines, the document's margins and the theme's border and padding around them (15 px
    // a side, focused or not): an empty field shows no scroll bar.
    field->setFixedHeight(lineHeight * lines + int(2 * field->document()->documentMargin()) + 32);
    return field;
}

QLabel* formTitle(const QString& text, QWidget* parent) {
    return ui::label(text, parent, 20, 700, {}, QStringLiteral("formTitle"));
}

// No record, or no text under the key, gives an empty string, so the same call fills the form for
// a new record and for an edited one.
QString textOf(const std::optional<Json>& record, const char* key) {
    return record ? json::string(*record, key).value_or(QString()) : QString();
}

}  // namespace

// ---- product form

MenuProductForm::MenuProductForm(const std::optional<Json>& product, const Json& categories,
                                 const QString& currencySymbol, QWidget* parent)
    : QWidget(parent), m_product(product) {
    setObjectName(QStringLiteral("productForm"));
    // The texts are looked up through the parent when there is one, as the form itself is only
    // being built.
    const AppLocalizations* l10n = AppLocalizations::of(parent ? parent : this);
    if (product) m_storedPhoto = json::string(*product, "image").value_or(QString());
    PhotoPickOptions pick;
    pick.cropTitle = l10n->cropImageTitle();
    // A child of the form, so it is destroyed with it; code that waits for a pick must check that
    // the form still exists before using the picker.
    m_picker = new PhotoPicker(this, pick);

    // The fields scroll in the sheet; Save stays in view below them.
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    m_scroll = new QScrollArea(this);
    m_scroll->setObjectName(QStringLiteral("formScroll"));
    m_scroll->setFrameShape(QFrame::NoFrame);
    // The fields take the width of the view, which is why no horizontal scroll bar is needed.
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* fields = new QWidget(m_scroll);
    fields->setObjectName(QStringLiteral("productFields"));
    auto* column = new QVBoxLayout(fields);
    column->setContentsMargins(20, 4, 20, 8);
    column->setSpacing(10);
    column->addWidget(formTitle(isNew() ? l10n->newProduct() : l10n->editTitle(), this));

    m_photo = new QStackedWidget(this);
    m_photo->setObjectName(QStringLiteral("photoArea"));
    ui::setActionText(m_photo, &AppLocalizations::addImage);
    ui::markAsButton(m_photo);
    m_photo->setCursor(Qt::PointingHandCursor);
    // Tab reaches it; Space or Enter opens the picker, as a tap does.
    m_photo->setFocusPolicy(Qt::StrongFocus);
    m_photo->setAttribute(Qt::WA_StyledBackground);
    styling::setStyleSheet(m_photo, [=] {
        return QStringLiteral(
                   "QStackedWidget#photoArea { background: %1; border: 1px solid %2;"
                   " border-radius: 12px; }")
            .arg(AppTheme::colours().surfaceFillSlate.name(),
                 AppTheme::colours().mutedIconEmpty.name());
    });
    // The order of the pages matters: renderPhoto selects them by index, 0 for this placeholder
    // and 1 for the picture.
    m_photo->addWidget(_buildImagePlaceholder());
    m_photoPicture = new QLabel(m_photo);
    m_photoPicture->setObjectName(QStringLiteral("photoPicture"));
    m_photoPicture->setAlignment(Qt::AlignCenter);
    m_photo->addWidget(m_photoPicture);
    m_photo->installEventFilter(this);
    // A tap lands on the icon, the text or the picture rather than on the stack, so they are
    // watched too. The search finds only the widgets that exist now, so it has to come after both
    // pages were added.
    for (QWidget* child : m_photo->findChildren<QWidget*>()) child->installEventFilter(this);
    // The photo stands beside the name and the price, as tall as the two, so that the form's
    // fields are in view on a short window.
    auto* top = new QHBoxLayout;
    top->setSpacing(16);
    top->addWidget(m_photo, 0, Qt::AlignTop);
    auto* beside = new QVBoxLayout;
    beside->setSpacing(10);
    top->addLayout(beside, 1);
    column->addLayout(top);

    m_name = lineField(textOf(product, "name"), QStringLiteral("nameField"), this);
    ui::formRow(beside,
                ui::label(l10n->productName(), this, 13, 500, &ColourRoles::textFieldLabel,
                          QStringLiteral("fieldLabel")),
                m_name);

    QLabel* priceLabel = ui::label(l10n->priceWithSymbol(currencySymbol), this, 13, 500,
                                   &ColourRoles::textFieldLabel, QStringLiteral("fieldLabel"));
    beside->addWidget(priceLabel);
    // A new product starts with an empty price, not with 0, which would read as free.
    m_price = lineField(product ? menurules::priceFieldText(*product) : QString(),
                        QStringLiteral("priceField"), this);
    ui::labelFor(priceLabel, m_price);
    // Only a hint for on-screen keyboards. Other text can still be typed, so whoever reads
    // priceText() has to parse it.
    m_price->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    // Prices read left to right in every language.
    m_price->setLayoutDirection(Qt::LeftToRight);
    beside->addWidget(m_price);

    QLabel* categoryLabel = ui::label(l10n->categoryDropdownLabel(), this, 13, 500,
                                      &ColourRoles::textFieldLabel, QStringLiteral("fieldLabel"));
    column->addWidget(categoryLabel);
    m_category = new QComboBox(this);
    ui::labelFor(categoryLabel, m_category);
    m_category->setObjectName(QStringLiteral("categoryCombo"));
    m_category->setFont(AppTheme::font(14));
    // The combo box selects its first entry by itself, so the choice is settled explicitly. With
    // ids 4, 7, 9 and 7 chosen, the entry just added is at count - 1 = 1 and becomes current. With
    // only 4 and 9 listed, 4 would stay current; the check after the loop sees that it is not 7
    // and clears the choice, so the product does not slip into the first category.
    std::optional<qint64> chosen;
    if (product) chosen = json::integer(*product, "category_id");
    for (const Json& category : categories) {
        const std::optional<qint64> id = json::integer(category, "id");
        // The id is what categoryId() returns, so a category without one cannot be offered.
        if (!id) continue;
        m_category->addItem(json::string(category, "name").value_or(QString()), QVariant(*id));
        if (chosen.has_value() && *chosen == *id)
            m_category->setCurrentIndex(m_category->count() - 1);
    }
    // No empty entry: a product without a category starts with none chosen.
    if (!chosen || m_category->currentData().toLongLong() != *chosen)
        m_category->setCurrentIndex(-1);
    column->addWidget(m_category);

    m_description = linesField(textOf(product, "description"), 2, QString(),
                               QStringLiteral("descriptionField"), this);
    ui::formRow(column,
                ui::label(l10n->shortDescription(), this, 13, 500, &ColourRoles::textFieldLabel,
                          QStringLiteral("fieldLabel")),
                m_description);

    QLabel* ingredientsLabel =
        ui::label(l10n->ingredientsList(), this, 13, 500, &ColourRoles::textFieldLabel,
                  QStringLiteral("fieldLabel"));
    column->addWidget(ingredientsLabel);
    auto* ingredientsRow = new QHBoxLayout;
    ingredientsRow->setSpacing(8);
    ingredientsRow->addWidget(
        icons::label(QStringLiteral("restaurant_menu"), 22, &ColourRoles::mutedTextSecondary, this),
        0, Qt::AlignTop);
    m_ingredients = linesField(textOf(product, "ingredients"), 2, l10n->ingredientsHint(),
                               QStringLiteral("ingredientsField"), this);
    ingredientsRow->addWidget(m_ingredients, 1);
    ui::labelFor(ingredientsLabel, m_ingredients);
    column->addLayout(ingredientsRow);

    m_details = linesField(textOf(product, "details"), 3, l10n->detailsHint(),
                           QStringLiteral("detailsField"), this);
    ui::formRow(column,
                ui::label(l10n->detailedInfo(), this, 13, 500, &ColourRoles::textFieldLabel,
                          QStringLiteral("fieldLabel")),
                m_details);

    // Takes up the spare height in a tall sheet, so the fields stay together at the top.
    column->addStretch(1);
    // Set once the layout is filled; from here the scroll area owns the fields.
    m_scroll->setWidget(fields);
    outer->addWidget(m_scroll, 1);

    auto* footer = new QVBoxLayout;
    footer->setContentsMargins(20, 8, 20, 16);
    m_save = menuwidgets::wideButton(l10n->save(), &ColourRoles::success,
                                     QStringLiteral("saveButton"), this);
    connect(m_save, &QPushButton::clicked, this, [this] {
        // The owner marks the button busy while a request runs, and clicks are dropped until then.
        // An unset callback is skipped, as calling an empty std::function throws.
        if (onSave && !m_save->isBusy()) onSave();
    });
    // Enter in a one-line field saves, from wherever the form is shown.
    m_save->setDefault(true);
    footer->addWidget(m_save);
    outer->addLayout(footer);

    // 3 wide to 2 high, measured with the window's style, which sets the fields' padding.
    fields->ensurePolished();
    // For example, fields 130 px high give a photo of 195 x 130; at 100 px the minimum applies and
    // it is 180 x 120.
    const int photoHeight = qMax(kMinPhotoHeight, beside->sizeHint().height());
    m_photo->setFixedSize(photoHeight * 3 / 2, photoHeight);

    // Comes after the fixed size, because renderPhoto scales and crops to the size the area has at
    // that moment.
    showPhoto();
    m_name->setFocus();
}

QString MenuProductForm::name() const {
    return m_name->text();
}
// Handed out exactly as typed, so that a price that cannot be parsed can be quoted back to the
// user.
QString MenuProductForm::priceText() const {
    return m_price->text();
}
// Index -1 means that nothing is chosen. It is tested first because the empty data of that state
// would convert to 0, which looks like an id.
std::optional<qint64> MenuProductForm::categoryId() const {
    if (m_category->currentIndex() < 0) return std::nullopt;
    return m_category->currentData().toLongLong();
}
QString MenuProductForm::description() const {
    return m_description->toPlainText();
}
QString MenuProductForm::details() const {
    return m_details->toPlainText();
}
QString MenuProductForm::ingredients() const {
    return m_ingredients->toPlainText();
}

void MenuProductForm::setPickedPhoto(const QString& path) {
    m_pickedPhoto = path;
    // Also turns away a stored photo still loading: its path no longer matches when it arrives.
    // The record in m_product keeps its own image path.
    m_storedPhoto.clear();
    showPhoto();
}

QWidget* MenuProductForm::_buildImagePlaceholder() {
    const AppLocalizations* l10n = AppLocalizations::of(parentWidget() ? parentWidget() : this);
    // Made without a parent; the stack takes ownership when the page is added.
    auto* box = new QWidget;
    box->setObjectName(QStringLiteral("imagePlaceholder"));
    auto* column = new QVBoxLayout(box);
    column->addStretch(1);
    column->addWidget(
        icons::label(QStringLiteral("add_photo_alternate"), 40, &ColourRoles::mutedDisabled, box),
        0, Qt::AlignHCenter);
    auto* text = new QLabel(l10n->addImage(), box);
    text->setObjectName(QStringLiteral("addImageText"));
    text->setFont(AppTheme::font(14));
    styling::setStyleSheet(text, [=] {
        return QStringLiteral("color: %1;").arg(AppTheme::colours().mutedTextSubtle.name());
    });
    column->addWidget(text, 0, Qt::AlignHCenter);
    column->addStretch(1);
    return box;
}

// A picked file comes before the stored photo, and with neither the placeholder shows. A picked
// file that cannot be read gives a null image and ends at the placeholder too.
void MenuProductForm::showPhoto() {
    auto show = [this](const QImage& image) {
        m_shownImage = image;
        renderPhoto();
    };
    if (!m_pickedPhoto.isEmpty()) {
        show(QImage(m_pickedPhoto));
    } else if (!m_storedPhoto.isEmpty()) {
        // Clears the picture first, so the placeholder stands in while the stored photo loads.
        show(QImage());
        // The callback may run after this method has returned, so it takes its own copies of the
        // path and of `show`. Comparing the copy with the member tells whether the answer is still
        // wanted.
        const QString stored = m_storedPhoto;
        NetworkImageCache::instance()->load(
            QUrl(ApiConstants::imageUrl(stored)), this, [this, stored, show](const QImage& image) {
                // A photo picked meanwhile wins over the
                // stored one arriving late.
                if (m_pickedPhoto.isEmpty() && m_storedPhoto == stored) show(image);
            });
    } else {
        show(QImage());
    }
}

void MenuProductForm::renderPhoto() {
    // A stored photo that cannot be loaded shows the placeholder, as no photo does.
    if (m_shownImage.isNull()) {
        m_photo->setCurrentIndex(0);
        return;
    }
    // The image is enlarged or reduced until it covers the whole area, then cut from the top left
    // corner. A square photo of 1200 x 1200 in an area of 180 x 120 becomes 180 x 180 and loses
    // its lower 60 px; a wide one loses its right side.
    const QSize area = m_photo->size();
    m_photoPicture->setPixmap(QPixmap::fromImage(
        m_shownImage.scaled(area, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation)
            .copy(QRect(QPoint(0, 0), area))));
    m_photo->setCurrentIndex(1);
}

bool MenuProductForm::eventFilter(QObject* watched, QEvent* event) {
    // Keys are taken from the stack alone, as it is the part that was given keyboard focus.
    if (watched == m_photo && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        const bool press = key->key() == Qt::Key_Space || key->key() == Qt::Key_Return ||
                           key->key() == Qt::Key_Enter;
        // Enter on the number pad carries the keypad modifier, so that one is ignored;
        // combinations with Shift, Ctrl or Alt are left alone.
        if (press && (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier && onPickPhoto) {
            onPickPhoto();
            // The key ends here. Passed on, Enter could reach the default Save button as well.
            return true;
        }
    }
    if (event->type() == QEvent::MouseButtonRelease) {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() == Qt::LeftButton && onPickPhoto) {
            onPickPhoto();
            // Stops the release at the widget that was tapped, so a parent that is watched too
            // does not open the picker a second time.
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

// ---- category form

MenuCategoryForm::MenuCategoryForm(const std::optional<Json>& category, QWidget* parent)
    : QWidget(parent), m_category(category) {
    setObjectName(QStringLiteral("categoryForm"));
    const AppLocalizations* l10n = AppLocalizations::of(parent ? parent : this);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(20, 4, 20, 20);
    column->setSpacing(10);
    column->addWidget(formTitle(isNew() ? l10n->newCategory() : l10n->editTitle(), this));
    m_name = lineField(textOf(category, "name"), QStringLiteral("categoryNameField"), this);
    ui::formRow(column,
                ui::label(l10n->categoryName(), this, 13, 500, &ColourRoles::textFieldLabel,
                          QStringLiteral("fieldLabel")),
                m_name);
    column->addSpacing(6);
    m_save = menuwidgets::wideButton(l10n->save(), &ColourRoles::success,
                                     QStringLiteral("saveButton"), this);
    connect(m_save, &QPushButton::clicked, this, [this] {
        if (onSave && !m_save->isBusy()) onSave();
    });
    // Enter goes through the button's click, so it meets the same busy check as the mouse does.
    connect(m_name, &QLineEdit::returnPressed, m_save, &QPushButton::click);
    m_save->setDefault(true);
    column->addWidget(m_save);
    m_name->setFocus();
}

// Neither trimmed nor checked: an empty name comes back empty.
QString MenuCategoryForm::name() const {
    return m_name->text();
}
