#pragma once

#include <QCoroTask>
#include <QList>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

#include "core/json/json.h"
#include "core/theme/colour_roles.h"

class ApiClient;
class BusyButton;
class QGridLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;

// The sheet that creates a QR menu or edits one: its name, its type (the whole menu or
// chosen categories) and, for a category menu, the chosen menu categories. A save that goes
// through closes the sheet and calls `onSaved` (which reloads the list behind); a failure is
// shown over the sheet, which keeps what was typed. A save whose answer was lost reloads the
// list too; a new QR menu found in `shownList` afterwards was saved, and the sheet closes.

class QrCodeForm : public QWidget {
    Q_OBJECT
public:
    // Reads the list behind again; true when it was read.
    using Reload = std::function<QCoro::Task<bool>()>;
    QrCodeForm(std::optional<Json> record, Json categories, Reload onSaved,
               std::function<Json()> shownList = {}, QWidget* parent = nullptr);
    ~QrCodeForm() override;

    QString type() const { return _type; }

    QCoro::Task<void> _save();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void _setType(const QString& type);
    void _toggleCategory(qint64 id, bool chosen);
    void _refresh();
    void _showDialog(const QString& icon, ColourRole color, const QString& title,
                     const QString& text, const QString& objectName);

    std::optional<Json> _record;
    Json _categories;
    Reload _onSaved;
    std::function<Json()> _shownList;
    std::shared_ptr<ApiClient> _apiClient;
    QString _type;
    QList<qint64> _chosenIds;

    QLineEdit* m_name = nullptr;
    QPushButton* m_generalTile = nullptr;
    QPushButton* m_categoryTile = nullptr;
    QWidget* m_categoriesBox = nullptr;
    QList<QPushButton*> m_chips;
    BusyButton* m_saveButton = nullptr;
};
