#pragma once

#include <QCoroTask>
#include <QImage>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <optional>

#include "core/json/json.h"
#include "ui/settings_page.h"

class ProgressCircle;
class QLabel;
class QToolButton;
class QrCodeView;

// The printable QR code of one QR menu: the address it encodes (on the live custom domain
// when there is one), the code with the restaurant's logo, copying the address and saving
// the QR card as a PNG into the documents folder.
class QrDetailScreen : public SettingsPage {
    Q_OBJECT
public:
    QrDetailScreen(Json record, std::optional<QString> logo, QString restaurantName,
                   QWidget* parent = nullptr);
    ~QrDetailScreen() override;

    bool isLoading() const { return _isLoading; }
    bool isSaving() const { return _isSaving; }
    const std::optional<QString>& customDomain() const { return _customDomain; }

    // The address the code encodes.
    QString _qrUrl() const;
    // Saves the QR card at three image pixels per logical pixel; the outcome is shown.
    void _saveQrImage();

protected:
    void changeEvent(QEvent* event) override;
    void retranslate() override;
    QCoro::Task<void> load() override;

private:
    QCoro::Task<void> _loadCustomDomain();
    void _rebuild();
    void _refreshSaveAction();
    void _copyAddress();
    void _loadLogo();

    Json _record;
    std::optional<QString> _logo;
    QString _restaurantName;
    std::optional<QString> _customDomain;
    bool _isLoading = true;
    bool _isSaving = false;
    QImage _logoImage;

    QToolButton* m_saveAction = nullptr;
    ProgressCircle* m_savingSpinner = nullptr;
    QPointer<QWidget> m_content;
    QPointer<QWidget> m_captureArea;
    QPointer<QrCodeView> m_code;
};
