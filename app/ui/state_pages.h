#pragma once

class AppBar;
class QLabel;
class QPushButton;
class QStackedWidget;
class QString;
class QToolButton;
class QWidget;

// The top bar of a staff screen: its title, then the refresh and the sign-out actions.
struct RefreshLogoutBar {
    AppBar* bar = nullptr;
    QToolButton* refreshButton = nullptr;
    QToolButton* logoutButton = nullptr;

    static RefreshLogoutBar create(QWidget* parent);
};

// What a screen that loads its content shows before that content is there: a turning
// progress circle while it loads, and the failure's text over a raised retry button when the
// load failed. They are the first two pages of the screen's body; the screen adds its own
// pages after them and puts the retry button's text in with its other texts.
struct LoadStatePages {
    QStackedWidget* body = nullptr;
    QWidget* loadingPage = nullptr;
    QWidget* errorPage = nullptr;
    QLabel* errorText = nullptr;
    QPushButton* retryButton = nullptr;

    static LoadStatePages addTo(QStackedWidget* body);

    void showLoading() const;
    void showError(const QString& text) const;
};
