#pragma once

#include <QColor>
#include <QCoroTask>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>

#include "core/json/json.h"
#include "core/theme/colour_roles.h"
#include "features/admin/restaurant/domain/restaurant_answers.h"
#include "ui/settings_page.h"

class ApiClient;
class QVBoxLayout;

// A summary of the restaurant from one request: seven figures, a card per staff member
// with their orders and revenue, and on request the occupied tables. It only reads.
class ReportsScreen : public SettingsPage {
    Q_OBJECT
public:
    explicit ReportsScreen(QWidget* parent = nullptr);
    ~ReportsScreen() override;

    bool isLoading() const { return _loading; }
    const Json& stats() const { return _dashboard.stats; }
    const Json& staffStats() const { return _dashboard.staffStats; }
    const Json& occupiedTables() const { return _dashboard.occupiedTables; }

    QCoro::Task<void> _load();
    void _showOccupiedTables();

protected:
    void changeEvent(QEvent* event) override;
    void retranslate() override;
    QCoro::Task<void> load() override;

private:
    void _rebuild();
    QWidget* _buildStatCard(const QString& objectName, const QString& label, const QString& value,
                            const QString& icon, ColourRole colour, std::function<void()> onTap,
                            QWidget* parent);
    QWidget* _buildStaffCard(const Json& entry, QWidget* parent);
    QWidget* _buildMiniStat(const QString& objectName, const QString& label, const QString& value,
                            ColourRole colour, QWidget* parent);

    std::shared_ptr<ApiClient> _apiClient;
    restaurantanswers::Dashboard _dashboard;
    bool _loading = true;
    bool _loaded = false;  // a load has read the figures

    QWidget* m_content = nullptr;
    QWidget* m_holder = nullptr;
    QVBoxLayout* m_column = nullptr;
};
