#pragma once

#include "core/network/change_outcome.h"

#include <QCoroTask>
#include <QPointer>
#include <QString>
#include <QVariant>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

#include "core/json/json.h"

class ApiClient;
struct ApiResponse;
class AppDialog;
class QComboBox;
class QLineEdit;

// A tab of the administrator's home whose rows are changed in place: it sends one change,
// then has the home reload its lists (which hands the tab the new ones).
class AdminListTab : public QWidget {
    Q_OBJECT
public:
    // How reloading the home's lists ended: whether the home is still there, and whether the
    // lists were read (a failed read leaves them as they were, and the home says so).
    struct Reloaded {
        bool homeStillThere = false;
        bool read = false;
    };
    // Reloads the home's lists; never fails to its caller. A language change meanwhile builds
    // the tabs afresh, so this tab may be gone once it completes.
    using Reload = std::function<QCoro::Task<Reloaded>()>;

    explicit AdminListTab(Reload reload, QWidget* parent = nullptr);
    ~AdminListTab() override;

protected:
    // Sends one change and, once it has gone through, reloads the lists and shows
    // `doneMessage` (when there is one); a refusal is shown instead (and reloads the lists
    // when it says that a record changed or deleted moved on). An answer that could not be
    // read reloads the lists and says so, unless `madeAfterReload` (given for a create)
    // finds the new record in them: then it was saved. True when the change went through; a form
    // stays open otherwise, with what was typed.
    using Request = std::function<QCoro::Task<ChangeOutcome>()>;
    using Made = std::function<bool()>;
    QCoro::Task<bool> _sendAndReload(Request send, QString doneMessage = {});
    // The same for a dialog that may outlive the tab: the messages go to `window`.
    static QCoro::Task<bool> _sendAndReload(QPointer<QWidget> window, Reload reload, Request send,
                                            QString doneMessage = {}, Made madeAfterReload = {});
    // Reloads the lists, then shows `doneMessage` (when there is one) if the home is still
    // there. The tab may be gone by then, so the window shows the message.
    QCoro::Task<void> _reloadThenShow(QString doneMessage);
    // Asks before deleting the table or category at `path`, then deletes it and reloads.
    QCoro::Task<void> _confirmAndDelete(QString title, QString message, QString path);

    // The tables tabs speak in the toolkit's plain bar.
    static void _showMessage(QWidget* context, const QString& text);

    std::shared_ptr<ApiClient> _apiClient;
    Reload _reload;
};

// The name field and, for tables, the category choice of the table and category dialogs.
namespace adminforms {

struct NameForm {
    QWidget* widget = nullptr;
    QLineEdit* name = nullptr;
    QComboBox* category = nullptr;
};

NameForm nameForm(const QString& label, const QString& hint, const QString& text);

// A drop-down in the dialogs' font.
QComboBox* choice(QWidget* parent, const QString& objectName);

// The category choice: "none" first, then the home's categories in their order. A selected
// category that the list does not hold (removed meanwhile, or beyond what was loaded) gets an
// entry of its own, named `selectedName`, so that saving keeps it.
QComboBox* addCategoryChoice(NameForm& form, const QString& label, const QString& noneText,
                             const Json& categories, std::optional<qint64> selected,
                             const QString& selectedName = {});

std::optional<qint64> chosenCategory(const QVariant& value);

// Saves the confirmed {"name", "category"}; true when it went through.
using SaveName = std::function<QCoro::Task<bool>(QVariantMap)>;

// The table and category dialogs: the form, then Cancel and the button that confirms a
// name. Confirming a non-blank name runs `save` while the dialog stays up; the dialog
// closes, with {"name", "category"}, once the save went through, and otherwise stays with
// what was typed for another try. Without `save` it closes at once with the name.
AppDialog* nameDialog(QWidget* parent, const QString& title, const QString& objectName,
                      const NameForm& form, const QString& confirmText, const QString& confirmName,
                      SaveName save = {});

}  // namespace adminforms
