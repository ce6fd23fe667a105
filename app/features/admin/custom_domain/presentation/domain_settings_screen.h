#pragma once

#include <QColor>
#include <QCoroTask>
#include <QList>
#include <QPointer>
#include <QString>

#include <memory>
#include <optional>

#include "core/services/domain_subscription_service.h"
#include "core/theme/colour_roles.h"
#include "ui/settings_page.h"

class AppDialog;
class AuthTextField;
class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

// The restaurant's custom web domain: its state, a request for a domain, a change of the
// requested domain, and how a domain is set up.
class DomainSettingsScreen : public SettingsPage {
    Q_OBJECT
public:
    explicit DomainSettingsScreen(QWidget* parent = nullptr);
    ~DomainSettingsScreen() override;

    bool isLoading() const { return _isLoading; }
    const std::optional<DomainStatus>& status() const { return _status; }

    // The four example hosts of the info section; the same in every language.
    static const QStringList& exampleHosts();
    // The message under the request field for a text as typed, or none when it is valid.
    std::optional<QString> validateDomain(const QString& text) const;

protected:
    void changeEvent(QEvent* event) override;
    void retranslate() override;
    QCoro::Task<void> load() override;

private:
    struct StatusInfo {
        QString label;
        ColourRole color;
        QString icon;
    };

    void _pointExamples();
    void _showBody();
    void _buildStatusCard();
    QWidget* _buildRequestForm();
    QWidget* _buildInfoSection();
    // A card in `accent`, filled with it at `fillAlpha` and outlined at `borderAlpha` (0 to
    // 255; 0: no outline).
    QWidget* _buildInfoCard(const QString& icon, ColourRole accent, int fillAlpha, int borderAlpha,
                            QLabel*& title, QWidget* content);
    StatusInfo _getStatusInfo(const QString& status) const;

    // True when the status was read.
    QCoro::Task<bool> _loadStatus();
    QCoro::Task<void> _requestDomain();
    QCoro::Task<void> _showEditDomainDialog();
    // True when the backend took the change; a failure is shown and leaves the dialog up.
    QCoro::Task<bool> _updateDomain(QString domain);
    // Saves what the edit dialog holds and closes it once saved.
    QCoro::Task<void> _saveFromDialog(QPointer<AppDialog> dialog, QPointer<QPushButton> save,
                                      QString domain);

    std::shared_ptr<DomainSubscriptionService> _service;
    std::optional<DomainStatus> _status;
    bool _loaded = false;  // a load has read the status
    bool _isLoading = true;
    std::optional<QString> _error;

    QWidget* m_contentPage = nullptr;
    QVBoxLayout* m_statusHolder = nullptr;
    QWidget* m_statusCard = nullptr;
    QWidget* m_requestForm = nullptr;
    QLabel* m_formTitle = nullptr;
    AuthTextField* m_domainField = nullptr;
    QLabel* m_helperText = nullptr;
    QPushButton* m_requestButton = nullptr;
    QLabel* m_requestButtonText = nullptr;
    QLabel* m_customDomainTitle = nullptr;
    QLabel* m_customDomainDesc = nullptr;
    QLabel* m_exampleTitle = nullptr;
    QLabel* m_noteTitle = nullptr;
    QLabel* m_noteText = nullptr;
    QLabel* m_supportTitle = nullptr;
    QLabel* m_supportText = nullptr;
    QList<QLabel*> m_examplePointers;
};
