#pragma once

#include <QColor>
#include <QMargins>
#include <QString>

#include "core/theme/colour_roles.h"

class AppBar;
class QLabel;
class QPushButton;
class QSpacerItem;
class QStackedWidget;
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
    // What a screen may add to its failure page to make more of it: a large icon over the
    // text, a title between the two, the text's own size and colour, the refresh icon on the
    // retry button, and its own margins and spacing. Without it the page has none of these.
    struct ErrorLook {
        QString icon{};
        int iconSize = 0;
        ColourRole iconColour = nullptr;
        bool title = false;
        int textSize = 14;
        ColourRole textColour = nullptr;
        bool refreshIcon = false;
        QMargins margins{};
        int spacing = 0;
        // Between the text and the retry button, beyond the spacing.
        int gapAboveRetry = 0;
    };

    QStackedWidget* body = nullptr;
    QWidget* loadingPage = nullptr;
    QWidget* errorPage = nullptr;
    QLabel* errorTitle = nullptr;  // only with a look that has a title
    QLabel* errorText = nullptr;
    QPushButton* retryButton = nullptr;
    QSpacerItem* retryGap = nullptr;
    QWidget* progress = nullptr;

    // Whether the pages paint the page's background or let what lies under them show.
    enum Background { PageBackground, SeeThrough };

    // The progress circle is `progressDiameter` wide, the usual size by default.
    static LoadStatePages addTo(QStackedWidget* body, int progressDiameter = 36,
                                Background background = PageBackground);

    // Gives the failure page `look`; a screen does it once, as it builds its pages.
    void setErrorLook(const ErrorLook& look);
    void showLoading() const;
    void showError(const QString& text) const;
};
