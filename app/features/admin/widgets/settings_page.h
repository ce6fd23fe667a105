#pragma once

#include <QColor>
#include <QMargins>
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

// A page whose column scrolls above a footer that stays pinned under it, so the page's
// save button is in view on a short window. The footer's column is `width` wide at
// the most, as the scrolling one.
struct PinnedFooterPage {
    QWidget* page = nullptr;
    QWidget* footerHolder = nullptr;
    QVBoxLayout* footerColumn = nullptr;
};
PinnedFooterPage pinnedFooterPage(QScrollArea* area, int width, const QString& objectName);

// A label for text from the backend or a person (names, phones, roles as sent), never read
// as markup, in the theme's font and starting at the leading edge like the other labels.
QLabel* outsideText(const QString& text, QWidget* parent, int size, int weight,
                    const QString& objectName);

// The green of the settings pages' success messages and saved marks (their red is the
// shared kRed).
inline const QColor kSettingsSuccess = QColor::fromRgba(0xFF4CAF50);

// The widths the settings pages keep their content to on a wide window: the restaurant's
// pages, and the app's own narrower ones (About, account deletion, notifications).
inline constexpr int kSettingsPageWidth = 720;
inline constexpr int kAppSettingsPageWidth = 640;

// Lays `content` out as a row with `margins` holding one widget no wider than `maxWidth`
// that fills the rest of it, and answers that widget.
QWidget* widthHolder(QWidget* content, int maxWidth, const QMargins& margins = {});

// A page body: a scrolling column in `outer`, padded 24 and kept to `maxWidth`.
QVBoxLayout* scrollingColumn(QWidget* page, QVBoxLayout* outer, const QString& objectName,
                             int maxWidth);

// The same label without a text yet, for the pages that fill their labels later.
QLabel* plainText(QWidget* parent, int size, int weight, const QString& objectName);

// Text from the backend or a person in `colour`, wrapping, never read as markup.
QLabel* greyText(QWidget* parent, int size, const QColor& colour, const QString& objectName);

// A fixed text of the page in `colour`, on no background and without a frame.
QLabel* colouredLabel(QWidget* parent, int size, int weight, const QColor& colour,
                      const QString& objectName);

// `content` in a raised card with the pages' padding.
QWidget* card(QWidget* content, const QString& objectName);
