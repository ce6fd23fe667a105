#pragma once

#include <QMargins>
#include <QString>

#include <QCoroTask>
#include <QWidget>

#include "ui/scroll_column.h"
#include "ui/state_pages.h"

class AppBar;
class QKeyEvent;
class QScrollArea;
class QStackedWidget;
class QToolButton;
class QVBoxLayout;
class QWidget;

// The base of the pages that the settings menu and the editor push: an app bar with the
// page's title and a back control, over a body that shows the progress circle while the page
// loads, the failure with a retry button, or the page's own content. A page adds its content
// (`addContent`), sets its texts in `retranslate()` (at `start()` and on every language
// change) and reads what it shows in `load()`, which the retry button runs again; a page
// without a load shows its content at once. The page asks to close by `closeRequested()`
// (its back control or Escape, a finished save); the opener answers it (the router's
// pushSettingsPage, router/app_router.h).
//
//   class AboutScreen : public SettingsPage {
//       AboutScreen(QWidget* parent) : SettingsPage(parent) {
//           showContent(addContent(buildBody()));
//           start();
//       }
//       void retranslate() override { setTitle(l10n->about()); ... }
//   };
class SettingsPage : public QWidget {
    Q_OBJECT
public:
    explicit SettingsPage(QWidget* parent = nullptr);

    AppBar* appBar() const { return m_bar; }
    QToolButton* backButton() const { return m_backButton; }
    const LoadStatePages& states() const { return m_states; }
    void setTitle(const QString& title);

    // Adds the page's content after the state pages and answers it.
    QWidget* addContent(QWidget* content) const;
    void showContent(QWidget* content) const;

Q_SIGNALS:
    // The person or the page is done with it (back, or a save that went through).
    void closeRequested();

protected:
    // Sets the texts and runs the first load. The subclass calls it at the end of its
    // constructor, once its widgets exist.
    void start();
    // Gives the failure page the page's own look (its icon, its title); once, as it builds.
    void setErrorLook(const LoadStatePages::ErrorLook& look);
    // The page's own texts; the base's (the retry button) are set before.
    virtual void retranslate() {}
    // Reads what the page shows; the retry button runs it again. Without one the page shows
    // its content from the start.
    virtual QCoro::Task<void> load();

    void changeEvent(QEvent* event) override;
    // Escape that no control of the page took goes back, as the back control does.
    void keyPressEvent(QKeyEvent* event) override;

private:
    void retranslateAll();

    AppBar* m_bar = nullptr;
    QToolButton* m_backButton = nullptr;
    LoadStatePages m_states;
};

// A page whose column scrolls above a footer that stays pinned under it, so the page's
// save button is in view on a short window. The footer's column is `width` wide at
// the most, as the scrolling one.
struct PinnedFooterPage {
    QWidget* page = nullptr;
    QWidget* footerHolder = nullptr;
    QVBoxLayout* footerColumn = nullptr;
};
PinnedFooterPage pinnedFooterPage(QScrollArea* area, int width, const QString& objectName);

// The widths the settings pages keep their content to on a wide window: the restaurant's
// pages, and the app's own narrower ones (About, account deletion, notifications).
inline constexpr int kSettingsPageWidth = 720;
inline constexpr int kAppSettingsPageWidth = 640;

// `content` in a raised card with the pages' padding.
QWidget* card(QWidget* content, const QString& objectName);
