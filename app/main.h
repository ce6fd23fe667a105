#pragma once

#include <QCoroTask>
#include <QString>
#include <QWidget>

#include <functional>

#include "core/services/locale_service.h"

// Shows a push notification that arrives while the application is in front. Empty until
// the start-up sets it.
extern std::function<void(const QString& title, const QString& body)> foregroundNotificationHandler;

// The banner shown for a foreground notification, on the root view's snack-bar host.
void showForegroundNotificationBanner(const QString& title, const QString& body);

// The root view: the router's page stack with the themes, the UI language and the
// application-wide snack-bar host.
class DAVaviApp : public QWidget {
    Q_OBJECT
public:
    explicit DAVaviApp(QWidget* parent = nullptr);
    ~DAVaviApp() override;

    // Applies the light or dark look (the operating system's setting chooses).
    void applyTheme(bool dark);
    bool isDark() const { return m_dark; }

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // What the state object of the root view holds.
    void _onLocaleChanged();
    void rebuildLocale();
    // Holds a request to close the window while a bill closing is out, and closes it when
    // the closing ends. True when `event` was such a request.
    bool holdCloseForClosings(QEvent* event);
    QCoro::Task<void> closeWhenClosingsEnd();

    std::shared_ptr<LocaleService> _localeService;
    int m_localeListener = 0;
    bool m_dark = false;
    bool m_shownOnScreen = false;
    bool m_closeWaiting = false;
    QString m_appliedLanguage;
};

// The application's start: fills the service locator, starts the push service, installs
// the banner handler and shows the root view (inside the engine's view when one runs).
QCoro::Task<void> appMain();

extern "C" __attribute__((visibility("default"))) int app_main(int argc, char** argv);
