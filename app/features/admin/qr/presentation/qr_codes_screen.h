#pragma once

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
class PullToRefreshArea;
class QPushButton;
class QVBoxLayout;

// The administrator's QR menus: one card per QR menu, a sheet to create and edit them,
// deletion after a question, and the QR detail of each. Pushed from the settings menu.
class QrCodesScreen : public SettingsPage {
    Q_OBJECT
public:
    explicit QrCodesScreen(QWidget* parent = nullptr);
    ~QrCodesScreen() override;

    bool isLoading() const { return _isLoading; }
    const Json& qrCodes() const { return _qrCodes; }
    const Json& categories() const { return _categories; }
    const std::optional<QString>& restaurantLogo() const { return _restaurantLogo; }
    const QString& restaurantName() const { return _restaurantName; }

    // Loads the QR menus, the menu categories and the restaurant together; never fails to
    // its caller (a failure is shown and the lists stay). True when they were read.
    QCoro::Task<bool> _load();

protected:
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void retranslate() override;
    QCoro::Task<void> load() override;

private:
    void _rebuild();
    QWidget* _buildQrCard(const Json& record, QWidget* parent = nullptr);
    void _showForm(std::optional<Json> record = std::nullopt);
    QCoro::Task<void> _delete(qint64 id);
    void _openDetail(const Json& record);
    void _placeAddButton();

    std::shared_ptr<ApiClient> _apiClient;
    Json _qrCodes = Json::array();
    Json _categories = Json::array();
    std::optional<QString> _restaurantLogo;
    QString _restaurantName;
    bool _isLoading = true;
    // The last load's failure while no load has read the list, told in place of "no QR
    // menus yet"; empty once one has.
    QString _unloadedFailure;

    PullToRefreshArea* m_list = nullptr;
    // Builds the cards as they come into view; goes before the cards it made.
    std::unique_ptr<LazyColumn> m_lazy;
    QPushButton* m_addButton = nullptr;
};
