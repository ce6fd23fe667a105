#pragma once

#include <QColor>
#include <QFrame>
#include <QList>
#include <QMargins>
#include <QPointer>
#include <QString>

#include <functional>

#include "core/theme/app_theme.h"

// What a message tells of: its colour is the look's for that kind.
enum class MessageKind { plain, success, error, warning, info };

// What one snack bar shows. The default is the look's dark bar for four seconds, at the
// bottom.
struct SnackBar {
    QString text;
    MessageKind kind = MessageKind::plain;
    // The colour of a plain bar: the look's own, or one of its own (a banner, a bill's
    // message). A bar of another kind takes its kind's colour in each look.
    QColor background = AppTheme::colours().surfaceMessage;
    // Without one, the text takes whichever of the light and the dark ink reads better on the
    // background.
    QColor foreground{};
    int durationMs = 4000;
    QString icon;          // icon font name shown before the text, empty for none
    QString actionLabel;   // empty for none
    QColor actionColor{};  // without one, the look's action colour on a plain bar, else the text's
    std::function<void()> onAction;
    bool floating = false;
    QMargins margin{16, 16, 16, 16};  // floating bars only
    int radius = 4;
    // Custom content in place of the text (the notification banner); the bar takes it.
    std::function<QWidget*()> content;
    QString subtitle;  // a second, smaller line under the text
    // A message that must be read (a printed receipt whose number the backend lacks): a later
    // message does not replace it; it shows beside the later ones until its time is up.
    bool keepInView = false;
    // A message that carries what cannot be had again (a new account's password): it stays
    // until it is dismissed, in a strip of its own at the bottom of the window that the pages
    // and layers leave free, so that it covers nothing. Its text can be selected and copied,
    // and Tab reaches it and its close button from every page.
    bool toCopy = false;
    // A failure drawn in the plain look (a refusal told on the dark bar): a screen reader
    // hears it as an alert, as it does a red one.
    bool alert = false;
};

// The background a bar shows in the look now shown, and the ink on it.
QColor messageBackground(const SnackBar& bar);
QColor messageInk(const SnackBar& bar);

// Whether a screen reader hears the message as an alert: a failure (in red or marked as one),
// a warning, or what must be copied.
bool isAlert(const SnackBar& bar);

// The application-wide snack-bar host. A message shows at once, whatever else shows: a new
// one replaces the one before it only when that one asks for nothing (no failure, warning,
// message to read or to copy); the others stay beside it until their time is up, or, for one
// to copy, until it is dismissed. The messages are drawn above every sheet and dialog of the
// window, placed off the controls of the one in use where they can be; those to copy lie in
// the strip at the bottom that the pages and layers leave free for them.
class ScaffoldMessenger : public QObject {
    Q_OBJECT
public:
    // The host of the window that shows `context` (the root view's when it runs).
    static ScaffoldMessenger* of(QWidget* context);
    // The host of the root view, or null before the root view is shown.
    static ScaffoldMessenger* rootMessenger();
    static void setRootHost(QWidget* host);

    explicit ScaffoldMessenger(QWidget* host);
    ~ScaffoldMessenger() override;

    // Marks a text that a message must not cover while it shows (the line naming where a
    // code went): a bar is placed off it as it is off the controls.
    static void keepClear(QWidget* widget);

    void showSnackBar(const SnackBar& bar);
    // Hides the newest message.
    void hideCurrentSnackBar();
    // Hides every message.
    void clearSnackBars();
    // Hides the messages to copy: what they carry (a new account's password) belongs to the
    // session that made it, and goes when that session ends.
    void clearSnackBarsToCopy();
    // The newest message shown, or null.
    QFrame* currentBar() const;
    // The messages shown, the oldest first.
    QList<QFrame*> bars() const;

    // The controls of the messages in `window` that Tab stops at, as they read from the top.
    static QList<QWidget*> tabStops(const QWidget* window);
    // Whether `widget` is a message or a part of one.
    static bool isInMessage(const QWidget* widget);

    // Every bar shown since the last clear, for tests. Bars are kept only after a test asked
    // for it with recordForTests(true): a bar may carry a secret, such as the temporary
    // password of a new staff account, which the application itself keeps nowhere.
    static QList<SnackBar>& shownForTests();
    static void recordForTests(bool on);

private:
    struct Shown {
        QPointer<QFrame> frame;
        SnackBar spec;
        // It found no place off the controls: it lies in the strip until it goes.
        bool inStrip = false;
    };

    QFrame* makeBar(const SnackBar& bar);
    void remove(QFrame* frame);
    void place();
    // The strip of the messages to copy: its height is taken from the bottom of the host.
    void reserveStrip(int height);
    // Tab or Shift+Tab from the last (or first) control of the messages: on to the screen the
    // keyboard came from.
    void stepOut(bool next);
    void watchControls(bool on);
    bool eventFilter(QObject* watched, QEvent* event) override;

    friend class MessageFrame;

    QPointer<QWidget> m_host;
    QList<Shown> m_shown;  // the oldest first
    QPointer<QWidget> m_cameFrom;
    QMargins m_hostMargins;
    int m_strip = 0;
    bool m_watching = false;
    bool m_placeSoon = false;
};

// Shorthands for the conventions: failures as "<error>: <text>" in red, green successes.
void showSnackBar(QWidget* context, const SnackBar& bar);
void showErrorSnackBar(QWidget* context, const QString& text, int durationMs = 4000);
// A failure on the plain dark bar, where a screen calls for the plain look: heard as an alert.
void showPlainFailure(QWidget* context, const QString& text, int durationMs = 4000);
void showSuccessSnackBar(QWidget* context, const QString& text);
// Something the user should know before going on, that is neither a failure nor a success
// (a bill another terminal had already closed).
void showWarningSnackBar(QWidget* context, const QString& text, int durationMs = 4000);
