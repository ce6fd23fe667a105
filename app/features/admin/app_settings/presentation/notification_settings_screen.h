/*
 * Declares a settings page as a set of cached values, the widgets that show them and the
 * coroutines that change them. The values have defaults, so the getters give an answer before
 * anything has been read. The setters and the permission methods return QCoro tasks and may finish
 * later than the call. Labels and switches are kept as members so that they can be changed after
 * they are built.
 */
#pragma once

#include <QCoroTask>
#include <QString>

#include <memory>

#include "ui/settings_page.h"

class CollapsingHeader;
class NotificationPreferencesService;
class QLabel;
class QPushButton;
class QStackedWidget;
class ToggleSwitch;

// The device's three notification preferences (new orders, their sound, the badge), the
// notification permission and whether the device holds a push token.
class NotificationSettingsScreen : public SettingsPage {
    Q_OBJECT
public:
    explicit NotificationSettingsScreen(QWidget* parent = nullptr);
    ~NotificationSettingsScreen() override;

    bool isLoading() const { return _isLoading; }
    bool soundEnabled() const { return _soundEnabled; }
    bool badgeEnabled() const { return _badgeEnabled; }

    QCoro::Task<void> _setOrderNotifications(bool value);
    QCoro::Task<void> _setSoundEnabled(bool value);
    QCoro::Task<void> _setBadgeEnabled(bool value);

protected:
    void retranslate() override;

private:
    void _loadSettings();
    QCoro::Task<void> _checkPermissionStatus();
    QCoro::Task<void> _requestPermission();
    QWidget* _buildPermissionCard();
    // The row is the return value; the switch and its two labels come back through the pointer
    // arguments, so one builder can fill several sets of members.
    QWidget* _buildNotificationToggle(const QString& objectName, const QString& icon,
                                      ToggleSwitch** toggle, QLabel** title, QLabel** subtitle);
    QWidget* _buildInfoCard();
    QLabel* _buildSectionTitle(const QString& objectName);
    void _refresh();

    bool _isLoading = true;
    QString _permissionStatus = QStringLiteral("notDetermined");
    bool _orderNotifications = true;
    bool _soundEnabled = true;
    bool _badgeEnabled = true;
    std::shared_ptr<NotificationPreferencesService> _prefs;

    // The raw pointers have no initialiser and must be assigned before anything reads them.
    CollapsingHeader* m_header;
    QStackedWidget* m_body;
    LoadStatePages m_bodyStates;
    QWidget* m_shown;
    QLabel* m_permissionTitle;
    QLabel* m_permissionHint;
    QPushButton* m_enableButton;
    QLabel* m_preferencesTitle;
    QLabel* m_deviceTitle;
    ToggleSwitch* m_orderSwitch;
    ToggleSwitch* m_soundSwitch;
    ToggleSwitch* m_badgeSwitch;
    QLabel* m_orderTitle;
    QLabel* m_orderSubtitle;
    QLabel* m_soundTitle;
    QLabel* m_soundSubtitle;
    QLabel* m_badgeTitle;
    QLabel* m_badgeSubtitle;
    QLabel* m_tokenChip;
    QLabel* m_tokenText;
};
