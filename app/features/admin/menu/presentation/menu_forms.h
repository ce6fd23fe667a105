#pragma once

#include <QImage>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

#include "core/json/json.h"

class BusyButton;
class PhotoPicker;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QScrollArea;
class QStackedWidget;

// The product form of menu management, shown in a bottom sheet: photo, name, price,
// category, short description, ingredients and details (scrolling above a Save that stays
// in view), filled from the product being
// edited (or empty for a new one). It only holds what is typed; the screen saves it.
class MenuProductForm : public QWidget {
    Q_OBJECT
public:
    MenuProductForm(const std::optional<Json>& product, const Json& categories,
                    const QString& currencySymbol, QWidget* parent = nullptr);

    bool isNew() const { return !m_product.has_value(); }
    const std::optional<Json>& product() const { return m_product; }

    QString name() const;
    QString priceText() const;
    std::optional<qint64> categoryId() const;
    QString description() const;
    QString details() const;
    QString ingredients() const;
    // The photo picked and cropped in this form (a temporary JPEG file that goes with the
    // form); empty when none.
    QString pickedPhoto() const { return m_pickedPhoto; }
    // A new photo replaces the stored one in the form (the product keeps it until saved).
    void setPickedPhoto(const QString& path);
    PhotoPicker* photoPicker() const { return m_picker; }

    BusyButton* saveButton() const { return m_save; }

    // A tap on the photo area.
    std::function<void()> onPickPhoto;
    std::function<void()> onSave;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void showPhoto();
    void renderPhoto();
    QWidget* _buildImagePlaceholder();

    std::optional<Json> m_product;
    QString m_storedPhoto;
    QString m_pickedPhoto;
    QImage m_shownImage;
    PhotoPicker* m_picker;

    QScrollArea* m_scroll;
    QStackedWidget* m_photo;
    QLabel* m_photoPicture;
    QLineEdit* m_name;
    QLineEdit* m_price;
    QComboBox* m_category;
    QPlainTextEdit* m_description;
    QPlainTextEdit* m_ingredients;
    QPlainTextEdit* m_details;
    BusyButton* m_save;
};

// The category form: the name, and the save button.
class MenuCategoryForm : public QWidget {
    Q_OBJECT
public:
    explicit MenuCategoryForm(const std::optional<Json>& category, QWidget* parent = nullptr);

    bool isNew() const { return !m_category.has_value(); }
    const std::optional<Json>& category() const { return m_category; }
    QString name() const;
    BusyButton* saveButton() const { return m_save; }

    std::function<void()> onSave;

private:
    std::optional<Json> m_category;
    QLineEdit* m_name;
    BusyButton* m_save;
};
