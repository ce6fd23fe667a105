#pragma once

#include <QCoroTask>
#include <QList>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

#include "features/auth/domain/demo_accounts.h"

class AppLocalizations;
class AuthTextField;
class BusyButton;
class ErrorBox;
class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QPushButton;

// Staff sign-in with a phone number and a password, the router's first screen.
class PhoneLoginScreen : public QWidget {
    Q_OBJECT
public:
    explicit PhoneLoginScreen(QWidget* parent = nullptr);
    ~PhoneLoginScreen() override;

    // The sign-in action of the button (and of Enter in the password field).
    QCoro::Task<void> _login();
    static QString _formatPhoneNumber(const QString& typed);
    // Stores the remember-me choice; the password is never stored.
    QCoro::Task<void> _saveCredentials();

    // Says that the backend ended the session and a new sign-in is needed.
    void showSignInEnded();

    bool isBusy() const { return _isLoading; }
    bool rememberMe() const { return _rememberMe; }

protected:
    void changeEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    using Text = std::function<QString(const AppLocalizations&)>;

    void retranslate();
    bool validate();
    void setBusy(bool busy);
    void setErrorText(Text text);
    void _onDemoSelected(int index);

    // What the state object holds.
    bool _isLoading = false;
    bool _rememberMe = true;
    Text _errorText;  // empty: no error shown
    Text _phoneError;
    Text _passwordError;
    QList<signin::DemoAccount> _demoAccounts;

    QLabel* m_title;
    QLabel* m_subtitle;
    ErrorBox* m_errorBox;
    AuthTextField* m_phoneField;
    AuthTextField* m_passwordField;
    QCheckBox* m_rememberCheckBox;
    BusyButton* m_loginButton;
    QLabel* m_noAccountLabel;
    QPushButton* m_registerButton;
    QFrame* m_demoBox = nullptr;
    QLabel* m_demoTitle = nullptr;
    QComboBox* m_demoCombo = nullptr;
};
