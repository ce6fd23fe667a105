#pragma once

#include <QList>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QStackedWidget>
#include <QString>
#include <QVariant>

#include <functional>

// What a route's builder receives: the location, its path parameters (decoded) and the
// extra value passed with the navigation.
struct RouteState {
    QString location;  // as navigated to, with any query
    QString path;      // without the query
    QMap<QString, QString> pathParameters;
    QVariant extra;
    // The page stack the screen goes on: built as its child, a screen is styled once, where
    // it is shown, instead of again when it moves there.
    QWidget* parent = nullptr;
};

struct GoRoute {
    QString path;  // "/menu/:qrCode"
    QString name;
    std::function<QWidget*(const RouteState&)> builder;
    // Answers another location to go to instead, or an empty text to stay.
    std::function<QString(const RouteState&)> redirect;
    // Whether the screen is given the look's style sheet. A screen that sets its own looks
    // with palettes and painting (the kitchen's board of hundreds of cards) goes without it.
    bool styled = true;
};

// A route table over a page stack. go() replaces the whole stack with the screen of a path;
// push() lays a full-screen page (without a path) above it, pop() removes the top one.
class GoRouter : public QObject {
    Q_OBJECT
public:
    GoRouter(QList<GoRoute> routes, QString initialLocation,
             std::function<QWidget*(const RouteState&)> errorBuilder);
    ~GoRouter() override;

    // The page stack the root view shows. On first use it is made inside `host`, if one is
    // given, and goes to the initial location there.
    QStackedWidget* navigator(QWidget* host = nullptr);

    void go(const QString& location, const QVariant& extra = {});
    void push(QWidget* page);
    void pop();
    bool canPop() const;

    QString location() const { return m_location; }
    QString initialLocation() const { return m_initialLocation; }
    QWidget* currentPage() const;
    const QList<GoRoute>& routes() const { return m_routes; }

    // The route matching a path, with its parameters; null when none matches.
    const GoRoute* match(const QString& path, QMap<QString, QString>* parameters = nullptr) const;

Q_SIGNALS:
    void locationChanged(const QString& location);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QList<GoRoute> m_routes;
    QString m_initialLocation;
    std::function<QWidget*(const RouteState&)> m_errorBuilder;
    QPointer<QStackedWidget> m_navigator;
    QString m_location;
    // Off while the screen of a route without the style sheet is being built.
    bool m_stylePages = true;
};

class AppRouter {
public:
    // The application's one route table, built on first use.
    static GoRouter* router();
    // Tests: drop the table so the next router() builds a fresh one.
    static void resetForTests();
};

// The page shown for a path that no route declares.
class ErrorPage : public QWidget {
    Q_OBJECT
public:
    explicit ErrorPage(QString path, QWidget* parent = nullptr);

protected:
    void changeEvent(QEvent* event) override;

private:
    void retranslate();
    QString m_path;
    class QLabel* m_text;
    class QPushButton* m_button;
};
