#pragma once

#include <QCoroTask>
#include <QString>
#include <QWidget>

#include <memory>
#include <optional>

#include "ui/settings_page.h"

class ApiClient;
class BusyButton;
class ToggleSwitch;
class QLabel;
class QLineEdit;
class LogoAvatar;
class PhotoPicker;

// The restaurant's profile: name, address, phone, e-mail, the logo, and whether guests may
// order from the QR menu themselves. Pushed from the settings menu; a successful save closes
// it. The form is offered only once the stored profile was read, so a save never writes
// blanks over values it could not read.
class RestaurantSettingsScreen : public SettingsPage {
    Q_OBJECT
public:
    explicit RestaurantSettingsScreen(QWidget* parent = nullptr);
    ~RestaurantSettingsScreen() override;

    bool isLoading() const { return _loading; }
    bool isSaving() const { return _saving; }
    bool allowCustomerOrders() const { return _allowCustomerOrders; }
    std::optional<QString> logo() const { return _logo; }
    std::optional<QString> pickedLogo() const { return _pickedLogo; }

    QCoro::Task<void> _load();
    QCoro::Task<void> _pickLogo();
    QCoro::Task<void> _save();

protected:
    void retranslate() override;
    QCoro::Task<void> load() override;

private:
    void _buildForm();
    // One labelled field with its icon; a required one also gets the line that says it
    // must not be empty.
    QLineEdit* _field(const ui::ScrollColumn& form, const QString& objectName, const QString& icon,
                      bool required, QLabel** label);
    bool _validate();
    void _setSaving(bool saving);

    std::shared_ptr<ApiClient> _apiClient;
    bool _loading = true;
    // What a load that read the texts but not the rest said; shown above the form.
    QString _readFailure;
    bool _saving = false;
    bool _allowCustomerOrders = true;
    std::optional<QString> _logo;
    std::optional<QString> _pickedLogo;
    QString _name, _address, _phone, _email;

    PhotoPicker* m_logoPicker = nullptr;
    QWidget* m_form = nullptr;
    LogoAvatar* m_avatar = nullptr;
    QLabel* m_addLogo = nullptr;
    QLineEdit* m_nameField = nullptr;
    QLineEdit* m_addressField = nullptr;
    QLineEdit* m_phoneField = nullptr;
    QLineEdit* m_emailField = nullptr;
    QLabel* m_nameLabel = nullptr;
    QLabel* m_addressLabel = nullptr;
    QLabel* m_phoneLabel = nullptr;
    QLabel* m_emailLabel = nullptr;
    QLabel* m_nameError = nullptr;
    QLabel* m_switchTitle = nullptr;
    QLabel* m_switchSubtitle = nullptr;
    ToggleSwitch* m_allowSwitch = nullptr;
    BusyButton* m_saveButton = nullptr;
};
