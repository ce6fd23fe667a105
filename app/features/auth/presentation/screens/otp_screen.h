#pragma once

#include <QCoroTask>
#include <QList>
#include <QString>
#include <QTimer>
#include <QWidget>

#include <chrono>
#include <functional>

class AppBar;
class AppLocalizations;
class BusyButton;
class QLabel;
class QLineEdit;
class QPushButton;

// Staff sign-in with the six-digit code the backend sends to the phone.
class OtpScreen : public QWidget {
    Q_OBJECT
public:
    // phone: the number to verify, digits with the country code and no "+".
    explicit OtpScreen(QString phone, QWidget* parent = nullptr);
    ~OtpScreen() override;

    QString phone() const { return m_phone; }
    // The six boxes' digits joined in order.
    QString _otpCode() const;
    QCoro::Task<void> _verifyOtp();
    QCoro::Task<void> _resendOtp();
    void _startResendTimer();

    bool isBusy() const { return _isLoading; }
    int secondsLeft() const { return _resendCountdown; }

    // Tests run the one-second countdown faster.
    static void setCountdownTickForTests(std::chrono::milliseconds tick);

protected:
    void changeEvent(QEvent* event) override;

private:
    using Text = std::function<QString(const AppLocalizations&)>;

    QLineEdit* _buildOtpBox(int index);
    void _onDigitChanged(int index, const QString& text);
    void _tick();
    void retranslate();
    void setBusy(bool busy);
    void setErrorText(Text text);

    const QString m_phone;
    // What the state object holds.
    QList<QLineEdit*> _controllers;
    bool _isLoading = false;
    Text _errorText;
    int _resendCountdown = 0;
    QTimer _timer;

    AppBar* m_appBar;
    QLabel* m_title;
    QLabel* m_hint;
    QLabel* m_phoneLabel;
    QLabel* m_errorBox;
    BusyButton* m_verifyButton;
    QPushButton* m_resendButton;
};
