#pragma once

#include <QString>

#include <functional>

#include "ui/pull_to_refresh.h"
#include "ui/state_pages.h"

class AppBar;
class QLabel;
class QScrollArea;
class QStackedWidget;
class QToolButton;
class QVBoxLayout;
class QWidget;

// The frame of a page that the administrator's settings menu pushes: an app bar whose back
// button closes the page, over a body that shows the progress circle while the page loads,
// the failure with a retry button, or the page's own content.
struct SettingsPage {
    AppBar* bar = nullptr;
    QToolButton* backButton = nullptr;
    LoadStatePages states;

    // Lays the frame out on `screen`.
    static SettingsPage create(QWidget* screen);

    // Adds the page's content after the state pages and answers it.
    QWidget* addContent(QWidget* content) const;
    void showContent(QWidget* content) const;
};

// Closes the pushed page `screen` when it is the one on top, and does nothing otherwise
// (a result that arrives after the person left it).
void closeSettingsPage(QWidget* screen);

// The administrator's scrolling column, with the parent of its widgets at hand.
struct SettingsColumn {
    QScrollArea* area = nullptr;
    QVBoxLayout* column = nullptr;
    QWidget* holder = nullptr;
};
SettingsColumn settingsColumn(const QString& objectName);
// The same column in the shared pull-to-refresh area, running `reload` when pulled.
SettingsColumn refreshingColumn(const QString& objectName, PullToRefreshArea::Reload reload);

// A label for text from the backend or a person (names, phones, roles as sent), never read
// as markup, in the theme's font and starting at the leading edge like the other labels.
QLabel* outsideText(const QString& text, QWidget* parent, int size, int weight,
                    const QString& objectName);
