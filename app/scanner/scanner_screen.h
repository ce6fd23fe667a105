#pragma once

#include <QWidget>

#include "core/models/barcode_capture.h"

class QLabel;
class QPushButton;
class QToolButton;
class ScannerController;
class ScannerView;

// The guest's entry point: the camera picture with an aiming square, waiting for the QR code
// of a table; the first code that points to a menu opens it. Also offers the torch and the
// way to the staff sign-in.
class ScannerScreen : public QWidget {
    Q_OBJECT
public:
    explicit ScannerScreen(QWidget* parent = nullptr);
    ~ScannerScreen() override;

    // One detection event: the codes of one camera frame.
    void _onDetect(const BarcodeCapture& capture);

    ScannerController* controller() const { return _controller; }
    bool isProcessing() const { return _isProcessing; }

protected:
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void retranslate();
    void place();

    // The screen owns its controller: it goes, with the camera and the decoder, with the screen.
    ScannerController* _controller;
    // Set once a menu code has been taken; later detections are ignored until the
    // navigation replaces the screen.
    bool _isProcessing = false;

    ScannerView* m_view;
    QWidget* m_dim;
    QWidget* m_frame;
    QWidget* m_topBar;
    QLabel* m_title;
    QToolButton* m_torchButton;
    QLabel* m_alignText;
    QPushButton* m_staffButton;
};
