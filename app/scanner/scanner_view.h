#pragma once

#include <QImage>
#include <QPointer>
#include <QWidget>

class QLabel;
class ScannerController;

// The camera picture of a scanner controller, cropped to cover the widget, or, when the
// camera cannot run, the scanner's own error display with the reason.
class ScannerView : public QWidget {
    Q_OBJECT
public:
    explicit ScannerView(ScannerController* controller, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void showState();

    QPointer<ScannerController> m_controller;
    QImage m_image;
    QWidget* m_errorDisplay;
    QLabel* m_errorText;
};
