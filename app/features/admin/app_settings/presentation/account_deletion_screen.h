#pragma once

#include <QCoroTask>
#include <QList>
#include <QPointer>
#include <QString>

#include <exception>
#include <functional>
#include <memory>
#include <optional>

#include "ui/settings_page.h"

class ApiClient;
class BusyButton;
class ErrorBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;
class QVBoxLayout;

// Deleting the restaurant's whole account: the backend sends a code to the account's phone,
// the administrator types it and confirms a last warning; then the app returns to the
// phone sign-in, with the sign-in kept on this device forgotten.
class AccountDeletionScreen : public SettingsPage {
    Q_OBJECT
public:
    explicit AccountDeletionScreen(QWidget* parent = nullptr);
    ~AccountDeletionScreen() override;

    bool isLoading() const { return _isLoading; }
    bool codeSent() const { return _codeSent; }
    int remainingSeconds() const { return _remainingSeconds; }
    const std::optional<QString>& error() const { return _error; }

    QCoro::Task<void> _requestDeletionOtp();
    QCoro::Task<void> _confirmDeletion();
    void _startCountdown();

    // One wait of the countdown; tests drive it themselves. The default waits one second.
    using Tick = std::function<QCoro::Task<void>()>;
    static void setCountdownTickForTests(Tick tick);

    // A failure as this screen shows it: its text with every "Exception: " taken out.
    static QString failureText(const std::exception& failure);

protected:
    void retranslate() override;

private:
    QCoro::Task<void> _runCountdown(int generation);
    QWidget* _buildDeleteItem(const QString& objectName);
    QWidget* _buildStepOne();
    QWidget* _buildStepTwo();
    void _setError(std::optional<QString> error);
    void _refresh();
    // Scrolls `target` into view once the column is laid out anew.
    void _reveal(QWidget* target);

    std::shared_ptr<ApiClient> _apiClient;
    bool _isLoading = false;
    bool _codeSent = false;
    std::optional<QString> _phoneMasked;
    std::optional<QString> _error;
    // The length error is a text of the interface: it follows a change of language.
    bool _errorIsLengthCheck = false;
    int _remainingSeconds = 0;
    // Each countdown carries the number it started with; an older one ends at its next pass.
    int _countdownGeneration = 0;

    QScrollArea* m_scroll;
    QLabel* m_warningTitle;
    QLabel* m_warningText;
    QLabel* m_listHeading;
    QList<QLabel*> m_itemLabels;
    QWidget* m_stepOne;
    QPushButton* m_sendButton;
    QWidget* m_sendSpinner;
    QLabel* m_sendIcon;
    QLabel* m_sendLabel;
    QWidget* m_stepTwo;
    QLabel* m_sentTo;
    QLabel* m_remaining;
    QLineEdit* _codeController;
    BusyButton* m_deleteButton;
    QPushButton* m_resendButton;
    ErrorBox* m_errorBox;
};
