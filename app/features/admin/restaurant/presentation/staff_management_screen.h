#pragma once

#include <QColor>
#include <QCoroTask>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <memory>
#include <optional>

#include "core/json/json.h"
#include "ui/settings_page.h"

class ApiClient;
class LazyColumn;
class QScrollArea;
class BottomSheet;
class QPushButton;
class QVBoxLayout;
class StaffFormSheet;

// The restaurant's staff accounts: one card per account, a form sheet to add one or to
// change one's name, phone and role (optionally sending a new password), and deletion.
// The backend makes the password of a new account; this screen shows it once.
class StaffManagementScreen : public SettingsPage {
    Q_OBJECT
public:
    explicit StaffManagementScreen(QWidget* parent = nullptr);
    ~StaffManagementScreen() override;

    bool isLoading() const { return _isLoading; }
    const Json& staff() const { return _staff; }
    // The open form, or null.
    StaffFormSheet* form() const { return m_form; }

    // True when the list was read.
    QCoro::Task<bool> _load();
    QString _roleName(const QString& role) const;
    static QColor roleColor(const QString& role);
    void _showForm(std::optional<Json> record = std::nullopt);
    QCoro::Task<void> _delete(qint64 id);

protected:
    void changeEvent(QEvent* event) override;
    void retranslate() override;
    QCoro::Task<void> load() override;
    void resizeEvent(QResizeEvent* event) override;
    bool focusNextPrevChild(bool next) override;

private:
    void _rebuildList();
    QWidget* _buildCard(const Json& record, QWidget* parent);
    QCoro::Task<void> _submit(QPointer<StaffFormSheet> form, std::optional<qint64> id);
    // A save whose answer could not be read: the list is read again; a `created` account
    // found there with `phone` closes the form, anything else keeps it with what was typed.
    QCoro::Task<void> _endUncertainSave(QPointer<StaffFormSheet> form, bool created, QString phone);
    void _placeNewButton();

    std::shared_ptr<ApiClient> _apiClient;
    Json _staff = Json::array();
    bool _isLoading = true;
    bool _loaded = false;  // a load has read the list

    QWidget* m_content = nullptr;
    QWidget* m_list = nullptr;
    QVBoxLayout* m_cards = nullptr;
    QScrollArea* m_scrollArea = nullptr;
    // Builds the cards as they come into view; goes before the cards it made.
    std::unique_ptr<LazyColumn> m_lazy;
    QPushButton* m_newButton = nullptr;
    QPointer<StaffFormSheet> m_form;
};
