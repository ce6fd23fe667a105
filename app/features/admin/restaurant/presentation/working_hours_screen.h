#pragma once

#include <QCoroTask>
#include <QList>
#include <QStringList>
#include <QWidget>

#include <memory>

#include "features/admin/restaurant/domain/working_hours.h"
#include "ui/settings_page.h"

class ApiClient;
class QCheckBox;
class ToggleSwitch;
class QFrame;
class QLabel;
class QPushButton;
class QStackedWidget;

// The restaurant's weekly opening hours: the default schedule, or with the custom switch on
// an opening and a closing time per day, and days marked closed. Pushed from the settings
// menu; a successful save closes it.
class WorkingHoursScreen : public SettingsPage {
    Q_OBJECT
public:
    explicit WorkingHoursScreen(QWidget* parent = nullptr);
    ~WorkingHoursScreen() override;

    bool isLoading() const { return _loading; }
    bool isSaving() const { return _saving; }
    const workinghours::WorkingHoursSettings& hours() const { return _hours; }

    void _initDefaultHours();
    QCoro::Task<void> _load();
    QStringList _getDays() const;
    QCoro::Task<void> _pickTime(int day, QString which);
    QCoro::Task<void> _save();

protected:
    void retranslate() override;
    QCoro::Task<void> load() override;

private:
    // The widgets of one day's card, updated in place so the list keeps its scroll.
    struct DayCard {
        QFrame* card = nullptr;
        QLabel* name = nullptr;
        QCheckBox* closedBox = nullptr;
        QLabel* closedBoxLabel = nullptr;
        QLabel* closedLabel = nullptr;
        QWidget* times = nullptr;
        QPushButton* open = nullptr;
        QPushButton* close = nullptr;
    };

    void _buildForm();
    QPushButton* _buildTimeButton(int day, const QString& which, QWidget* parent);
    void _updateDays();
    void _setSaving(bool saving);

    std::shared_ptr<ApiClient> _apiClient;
    bool _loading = true;
    bool _saving = false;
    workinghours::WorkingHoursSettings _hours;

    QStackedWidget* m_saveAction = nullptr;
    QPushButton* m_saveButton = nullptr;
    QWidget* m_form = nullptr;
    QLabel* m_info = nullptr;
    QLabel* m_customLabel = nullptr;
    ToggleSwitch* m_customSwitch = nullptr;
    QList<DayCard> m_days;
};
