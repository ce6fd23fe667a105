#pragma once

#include <QCoroTask>
#include <QList>
#include <QString>
#include <QWidget>

#include <memory>
#include <optional>

#include "core/json/json.h"
#include "ui/settings_page.h"

class ApiClient;
class BusyButton;
class QComboBox;
class QFrame;
class QLabel;
class QPushButton;
class QSlider;

// A page that raises or lowers the prices of every product, or of one category's, by a
// percentage in steps of 5, after a confirmation. The editor's menu pushes it; it asks to
// close once the backend has changed the prices.
class BulkPriceScreen : public SettingsPage {
    Q_OBJECT
public:
    explicit BulkPriceScreen(QWidget* parent = nullptr);

    double percentage() const { return _percentage; }
    std::optional<qint64> selectedCategoryId() const { return _selectedCategoryId; }
    bool isLoading() const { return _isLoading; }
    bool isSaving() const { return _isSaving; }
    const Json& categories() const { return _categories; }

    void setPercentage(double percentage);
    QCoro::Task<void> _loadCategories();
    QCoro::Task<void> _applyChanges();

protected:
    void retranslate() override;
    QCoro::Task<void> load() override;

private:
    void _redraw();
    QPushButton* _quickButton(int value);

    std::shared_ptr<ApiClient> _apiClient;
    double _percentage = 10;
    std::optional<qint64> _selectedCategoryId;
    Json _categories = Json::array();
    bool _isLoading = true;
    bool _isSaving = false;

    QWidget* m_content = nullptr;
    QLabel* m_info = nullptr;
    QLabel* m_categoryHeading = nullptr;
    QComboBox* m_category = nullptr;
    QLabel* m_rateHeading = nullptr;
    QFrame* m_rateBox = nullptr;
    QLabel* m_rateText = nullptr;
    QLabel* m_rateKind = nullptr;
    QSlider* m_slider = nullptr;
    QLabel* m_sliderLabel = nullptr;
    QList<QPushButton*> m_quickButtons;
    BusyButton* m_apply = nullptr;
};
