#pragma once

// A generic route table over a page stack, and the page for a path it does not know. It
// knows no screen of the application: the table is given to it (router/app_router).

#include <QHash>
#include <QList>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QStackedWidget>
#include <QString>
#include <QVariant>

#include <functional>

#include "ui/focus_return.h"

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
// push() lays a full-screen page (without a path) above it, pop() removes the top one and
// gives the keyboard back to the control that opened it (or its neighbour).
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
    // Pops `page` when it is the one on top, and does nothing otherwise: a page that asks to
    // close after the person left it (a late answer) closes nothing.
    void pop(QWidget* page);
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
    // Where the keyboard was as each pushed page came, by the page.
    QHash<const QWidget*, focusreturn::Mark> m_openers;
    // Off while the screen of a route without the style sheet is being built.
    bool m_stylePages = true;
};

// The page shown for a path that no route declares.
// Its button asks for the start through homeRequested(), which the route table answers.
class ErrorPage : public QWidget {
    Q_OBJECT
public:
    explicit ErrorPage(QString path, QWidget* parent = nullptr);

Q_SIGNALS:
    void homeRequested();

protected:
    void changeEvent(QEvent* event) override;

private:
    void retranslate();
    QString m_path;
    class QLabel* m_text;
    class QPushButton* m_button;
};
