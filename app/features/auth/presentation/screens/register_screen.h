#pragma once

#include <QString>
#include <QWidget>

#include <functional>
#include <memory>

#include "core/blocs/auth_bloc.h"

class AppBar;
class AppLocalizations;
class AuthTextField;
class BusyButton;
class QLabel;
class QPushButton;

// Sign-up of a restaurant owner: the restaurant, the owner's name, a phone and a password.
// The screen hands the form to its own AuthBloc and follows the states it reports.
class RegisterScreen : public QWidget {
    Q_OBJECT
public:
    explicit RegisterScreen(QWidget* parent = nullptr);
    ~RegisterScreen() override;

    // Validates the form and hands it to the sign-up state machine.
    void _handleRegister();

protected:
    void changeEvent(QEvent* event) override;

private:
    using Text = std::function<QString(const AppLocalizations&)>;

    void retranslate();
    bool validate();
    void _onState(const AuthState& state);

    // What the state object holds.
    std::shared_ptr<AuthBloc> _authBloc;
    int m_listener = 0;
    Text _restaurantNameError;
    Text _nameError;
    Text _phoneError;
    Text _passwordError;

    AppBar* m_appBar;
    QLabel* m_title;
    QLabel* m_subtitle;
    AuthTextField* m_restaurantNameField;
    AuthTextField* m_nameField;
    AuthTextField* m_phoneField;
    AuthTextField* m_passwordField;
    BusyButton* m_registerButton;
    QLabel* m_haveAccountLabel;
    QPushButton* m_signInButton;
};
