#pragma once

#include <QImage>
#include <QPointer>
#include <QString>

#include <optional>

#include "core/json/json.h"
#include "features/editor/domain/editor_rules.h"
#include "ui/dialog.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class PhotoPicker;

// The editor's dialogs carry fixed Turkish texts. Both stay open while their save runs
// (their buttons then take no clicks and a tap outside does not close them), close when it
// succeeded, and keep what was typed when it failed.

// A category's name and icon: "Yeni Kategori" or "Kategori Düzenle".
class EditorCategoryDialog : public AppDialog {
    Q_OBJECT
public:
    // category: the record to edit, or null for a new one.
    EditorCategoryDialog(QWidget* context, const Json* category);

    bool isNew() const { return m_isNew; }
    QString name() const;
    QString icon() const;
    void setSaving(bool saving);

Q_SIGNALS:
    void saveRequested();

private:
    bool m_isNew;
    QLineEdit* m_name;
    QLineEdit* m_icon;
    QPushButton* m_cancel;
    QPushButton* m_save;
};

// The photo area of the product dialog, 3 wide by 2 high: the picked photo, else the stored
// picture, else "Resim Ekle". A click (or Space) asks for a photo.
class ProductPhotoArea : public QWidget {
    Q_OBJECT
public:
    explicit ProductPhotoArea(QWidget* parent = nullptr);

    void showPicked(const QImage& image);
    void showStored(const QString& url);
    void showPlaceholder();
    // What is shown: "picked", "stored" or "placeholder" (tests).
    QString shown() const { return m_shown; }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override { return width * 2 / 3; }
    QSize sizeHint() const override { return {300, 200}; }

Q_SIGNALS:
    void clicked();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QImage m_image;
    QString m_shown;
    QWidget* m_placeholder;
};

// A product's photo, category, name, descriptions and price: "Yeni Ürün" or "Ürün Düzenle".
class EditorProductDialog : public AppDialog {
    Q_OBJECT
public:
    // product: the record to edit, or null for a new one; categories: the choices, in order.
    EditorProductDialog(QWidget* context, const Json* product, const Json& categories);

    bool isNew() const { return m_isNew; }
    QString priceText() const;
    // What is saved, with the price given (already read from the price field).
    editor::ProductInput input(double price) const;
    // The cropped photo picked in this dialog; empty without one.
    QString photoPath() const;
    PhotoPicker* photoPicker() const { return m_picker; }
    ProductPhotoArea* photoArea() const { return m_photo; }
    void setSaving(bool saving);

Q_SIGNALS:
    void saveRequested();

private:
    QCoro::Task<void> pickPhoto();

    bool m_isNew;
    std::optional<QString> m_storedImage;
    PhotoPicker* m_picker;
    ProductPhotoArea* m_photo;
    QComboBox* m_category;
    std::optional<qint64> m_selectedCategory;
    QLineEdit* m_name;
    QPlainTextEdit* m_description;
    QPlainTextEdit* m_details;
    QLineEdit* m_price;
    QPushButton* m_cancel;
    QPushButton* m_save;
};
