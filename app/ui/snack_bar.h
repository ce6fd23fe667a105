#pragma once

#include <QColor>
#include <QFrame>
#include <QList>
#include <QMargins>
#include <QPointer>
#include <QString>
#include <QTimer>

#include <functional>
#include <optional>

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
    // bar that does not keep itself in view waits until this one has gone, instead of
    // replacing it.
    bool keepInView = false;
    // A message that carries what the person must copy (a receipt number, a new account's
    // password): it stays until it is dismissed, its text can be selected, and a screen reader
    // announces it as it shows. A later message waits for it, as for keepInView.
    bool toCopy = false;
};

// The background a bar shows in the look now shown, and the ink on it.
QColor messageBackground(const SnackBar& bar);
QColor messageInk(const SnackBar& bar);

// The application-wide snack-bar host: one bar at a time, a new one replacing the shown one
// (unless the shown one keeps itself in view: then the newest waits for it).
// The bar is drawn above every sheet and dialog of the window, placed off the controls of
// the one in use where it can be.
class ScaffoldMessenger : public QObject {
    Q_OBJECT
public:
    // The host of the window that shows `context` (the root view's when it runs).
    static ScaffoldMessenger* of(QWidget* context);
    // The host of the root view, or null before the root view is shown.
    static ScaffoldMessenger* rootMessenger();
    static void setRootHost(QWidget* host);

    explicit ScaffoldMessenger(QWidget* host);

    // Marks a text that a message must not cover while it shows (the line naming where a
    // code went): a bar is placed off it as it is off the controls.
    static void keepClear(QWidget* widget);

    void showSnackBar(const SnackBar& bar);
    void hideCurrentSnackBar();
    QFrame* currentBar() const { return m_current; }

    // Every bar shown since the last clear, for tests. Bars are kept only after a test asked
    // for it with recordForTests(true): a bar may carry a secret, such as the temporary
    // password of a new staff account, which the application itself keeps nowhere.
    static QList<SnackBar>& shownForTests();
    static void recordForTests(bool on);

private:
    void dropCurrent();
    QWidget* barParent() const;
    void place();
    bool eventFilter(QObject* watched, QEvent* event) override;

    QPointer<QWidget> m_host;
    QPointer<QFrame> m_current;
    SnackBar m_currentSpec;
    std::optional<SnackBar> m_waiting;
    bool m_placeSoon = false;
    QTimer m_timer;
};

// Shorthands for the conventions: failures as "<error>: <text>" in red, green successes.
void showSnackBar(QWidget* context, const SnackBar& bar);
void showErrorSnackBar(QWidget* context, const QString& text, int durationMs = 4000);
void showSuccessSnackBar(QWidget* context, const QString& text);
// Something the user should know before going on, that is neither a failure nor a success
// (a bill another terminal had already closed).
void showWarningSnackBar(QWidget* context, const QString& text, int durationMs = 4000);
// Something to know that asks for nothing (a state the screen is in).
void showInfoSnackBar(QWidget* context, const QString& text, int durationMs = 4000);
