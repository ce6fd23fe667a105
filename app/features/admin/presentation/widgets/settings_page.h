#pragma once

#include <QString>

#include "ui/state_pages.h"

class AppBar;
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

// A scrolling column with the page's margins, no wider than a comfortable reading width.
struct SettingsColumn {
    QWidget* area = nullptr;
    QVBoxLayout* column = nullptr;
    QWidget* holder = nullptr;  // the parent of the column's widgets
};
SettingsColumn settingsColumn(const QString& objectName);
