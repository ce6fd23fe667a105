/*
 * Answers "openFile" calls from the application with a path chosen in a Qt file dialog, or with a
 * null value when the dialog is cancelled. Registration binds handleCall to the channel, and
 * handleCall passes the arguments to the openFile coroutine. That takes an answer queued in
 * advance if there is one; otherwise it opens a dialog and suspends until a DialogWatch reports
 * its end. The queue and the latest arguments are process-wide and have no lock, so calls must
 * stay on one thread.
 */
#include "file_selector/file_selector_plugin.h"

#include <QApplication>
#include <QCoroSignal>
#include <QDir>
#include <QFileDialog>
#include <QPointer>
#include <QRegularExpression>
#include <QVariantList>

#include <deque>

#include <engine/messenger.h>

#include "dialog_watch.h"
#include "file_selector/dialog_answers.h"

namespace file_selector {
namespace {

const QString kChannel = QStringLiteral("davavi/file_selector");

// An entry without a value is a cancelled dialog waiting its turn, which differs from an empty
// queue, where the real dialog opens.
std::deque<std::optional<QString>>& pendingAnswers() {
    static std::deque<std::optional<QString>> answers;
    return answers;
}

QVariantMap& lastArguments() {
    static QVariantMap arguments;
    return arguments;
}

// "png", ".png" and "*.png" all mean the pattern "*.png". Anything else that could change how
// the dialog reads its filter (spaces, brackets, wildcards) is left out.
std::optional<QString> patternFor(QString extension) {
    // " .jpg " is trimmed to ".jpg", stripped to "jpg" and returned as "*.jpg". One prefix is
    // removed at most, so "*" and "tar.gz" reach the check unchanged and are dropped.
    extension = extension.trimmed();
    if (extension.startsWith(QLatin1String("*.")))
        extension.remove(0, 2);
    else if (extension.startsWith(u'.'))
        extension.remove(0, 1);
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9_+-]+$"));
    if (!plain.match(extension).hasMatch()) return std::nullopt;
    return QStringLiteral("*.") + extension;
}

// One filter per accepted group, e.g. "Images (*.jpg *.png)". A group without extensions
// accepts every file.
QStringList nameFilters(const QVariant& groups) {
    QStringList filters;
    for (const QVariant& entry : groups.toList()) {
        const QVariantMap group = entry.toMap();
        QStringList patterns;
        for (const QVariant& extension : group.value(QStringLiteral("extensions")).toList())
            if (const auto pattern = patternFor(extension.toString())) patterns << *pattern;
        // Also reached when every extension of the group was dropped, so such a group accepts all
        // files.
        if (patterns.isEmpty()) patterns << QStringLiteral("*");
        QString label = group.value(QStringLiteral("label")).toString().trimmed();
        // The dialog takes the patterns from the brackets, so the label must not bring its own:
        // "Images (all)" becomes "Images all".
        label.remove(u'(').remove(u')');
        if (label.isEmpty()) label = patterns.join(u' ');
        // Both values go in with one arg call, so a "%2" inside the label is not taken for a
        // placeholder.
        filters << QStringLiteral("%1 (%2)").arg(label, patterns.join(u' '));
    }
    return filters;
}

// The arguments are taken by value, because the coroutine needs its own copy after it suspends.
QCoro::Task<QVariant> openFile(QVariantMap arguments) {
    // Recorded before the queue is checked, so both kinds of answer leave the arguments behind.
    lastArguments() = arguments;
    if (!pendingAnswers().empty()) {
        const std::optional<QString> answer = pendingAnswers().front();
        pendingAnswers().pop_front();
        co_return answer ? QVariant(*answer) : QVariant();
    }
    // Widgets need a QApplication, not just a core application. Queued answers were handled above
    // and work without one.
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
        throw engine::ChannelError(
            QStringLiteral("no-window"),
            QStringLiteral("An open-file dialog needs the application window"));

    // The active window, if any, owns the dialog and can destroy it during the wait; the QPointer
    // then becomes null.
    QPointer<QFileDialog> dialog = new QFileDialog(QApplication::activeWindow());
    dialog->setObjectName(QStringLiteral("openFileDialog"));
    dialog->setFileMode(QFileDialog::ExistingFile);
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    const QStringList filters = nameFilters(arguments.value(QStringLiteral("acceptedTypeGroups")));
    if (!filters.isEmpty()) dialog->setNameFilters(filters);
    const QString directory = arguments.value(QStringLiteral("initialDirectory")).toString();
    if (!directory.isEmpty() && QDir(directory).exists()) dialog->setDirectory(directory);
    const QString confirm = arguments.value(QStringLiteral("confirmButtonText")).toString();
    if (!confirm.isEmpty()) dialog->setLabelText(QFileDialog::Accept, confirm);

    // A dialog that goes away without finishing (the window closing under it) counts as
    // cancelled, so the caller is never left waiting.
    DialogWatch watch;
    QObject::connect(dialog, &QDialog::finished, &watch, &DialogWatch::ended);
    QObject::connect(dialog, &QObject::destroyed, &watch,
                     [&watch] { Q_EMIT watch.ended(QDialog::Rejected); });
    auto ended = qCoro(&watch, &DialogWatch::ended);
    // Returns at once. The coroutine suspends on the next line while the event loop keeps running.
    dialog->open();
    const int result = co_await std::move(ended);
    // The dialog was destroyed during the wait, so there is no selection to read.
    if (!dialog) co_return QVariant();
    const QStringList chosen = dialog->selectedFiles();
    // The coroutine can resume inside the dialog's own finished signal, so deletion waits for the
    // event loop.
    dialog->deleteLater();
    if (result != QDialog::Accepted || chosen.isEmpty()) co_return QVariant();
    co_return chosen.first();
}

QCoro::Task<QVariant> handleCall(QString method, QVariant arguments) {
    if (method == QLatin1String("openFile")) co_return co_await openFile(arguments.toMap());
    throw engine::ChannelError(
        QStringLiteral("unimplemented"),
        QStringLiteral("Method %1 is not implemented on %2").arg(method, kChannel));
}

}  // namespace

void answerNextOpenFile(std::optional<QString> path) {
    pendingAnswers().push_back(std::move(path));
}

void clearOpenFileAnswers() {
    pendingAnswers().clear();
}

// Returns a copy that later calls do not change; it is empty before the first "openFile".
QVariantMap lastOpenFileArguments() {
    return lastArguments();
}

}  // namespace file_selector

// When the reference yields no registrar, the handler goes to the shared messenger instead.
void FileSelectorPluginRegisterWithRegistrar(EnginePluginRegistrarRef registrar) {
    engine::PluginRegistrar* plugin = engine::registrarFromRef(registrar);
    engine::Messenger& messenger = plugin ? plugin->messenger() : engine::Messenger::instance();
    messenger.setMethodCallHandler(file_selector::kChannel, &file_selector::handleCall);
}
