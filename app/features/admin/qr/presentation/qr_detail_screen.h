#pragma once

#include <QCoroTask>
#include <QImage>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <optional>

#include "core/json/json.h"

class AppBar;
class ProgressCircle;
class QLabel;
class QStackedWidget;
class QToolButton;
class QrCodeView;

// The printable QR code of one QR menu: the address it encodes (on the live custom domain
// when there is one), the code with the restaurant's logo, copying the address and saving
// the QR card as a PNG into the documents folder.
class QrDetailScreen : public QWidget {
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

private:
    QCoro::Task<void> _loadCustomDomain();
    void retranslate();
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

    AppBar* m_appBar = nullptr;
    QToolButton* m_saveAction = nullptr;
    ProgressCircle* m_savingSpinner = nullptr;
    QStackedWidget* m_body = nullptr;
    QPointer<QWidget> m_content;
    QPointer<QWidget> m_captureArea;
    QPointer<QrCodeView> m_code;
};
