#pragma once

#include <QColor>
#include <QCoroTask>
#include <QList>
#include <QString>

#include <memory>
#include <optional>

#include "ui/settings_page.h"

class ApiClient;
class QLabel;
class ThemeCard;

// One look of the public menu as the administrator sees it; the names and descriptions are
// the same in every language.
struct ThemeOption {
    QString id;
    QString name;
    QString description;
    QString emoji;
    QList<QColor> gradientColors;  // start and end of the preview, top left to bottom right
};

// The public menu's theme: six fixed looks in a grid, the restaurant's own marked; a tap
// stores another one.
class ThemeSettingsScreen : public SettingsPage {
    Q_OBJECT
public:
    explicit ThemeSettingsScreen(QWidget* parent = nullptr);
    ~ThemeSettingsScreen() override;

    static QList<ThemeOption> themeOptions();

    bool isLoading() const { return _isLoading; }
    bool isSaving() const { return _isSaving; }
    const std::optional<QString>& selectedTheme() const { return _selectedTheme; }

    QCoro::Task<void> _loadCurrentTheme();
    QCoro::Task<void> _saveTheme(QString identifier);

protected:
    void retranslate() override;
    QCoro::Task<void> load() override;

private:
    void _showState();
    void _onCardTapped(const QString& identifier);

    std::shared_ptr<ApiClient> _apiClient;
    std::optional<QString> _selectedTheme;
    // Set when the restaurant's theme was read: until then no card is marked or offered.
    std::optional<QString> _loadFailure;
    bool _isLoading = true;
    bool _isSaving = false;
    QList<ThemeOption> _themes;

    QWidget* m_content = nullptr;
    QLabel* m_infoTitle;
    QLabel* m_infoSubtitle;
    QList<ThemeCard*> m_cards;
};
