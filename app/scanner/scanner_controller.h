#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QVideoFrame>

#include <functional>
#include <memory>

#include "core/models/barcode_capture.h"
#include "scanner/camera_source.h"

class QThread;

// Drives a camera for QR scanning: starts and stops it, switches its torch, shows its frames
// to the scanner view and has every frame searched for QR codes on a thread of its own. The
// codes of one frame come back to the owner's thread as one detected() signal, one frame at
// a time; a frame that arrives while the decoder is busy replaces the one waiting, so a slow
// decoder never falls behind the camera.
class ScannerController : public QObject {
    Q_OBJECT
public:
    enum class State { Stopped, Starting, Running, Failed };
    Q_ENUM(State)

    explicit ScannerController(QObject* parent = nullptr);
    // Stops the camera and the decoder thread; detections still on their way are dropped.
    ~ScannerController() override;

    void start();
    void stop();
    void toggleTorch();

    State state() const { return m_state; }
    bool torchOn() const { return m_torchOn; }
    bool hasTorch() const;
    // Why the camera failed; empty unless the state is Failed.
    QString errorText() const { return m_errorText; }
    CameraSource::Error error() const { return m_error; }
    CameraSource* camera() const { return m_camera; }
    QThread* decoderThread() const { return m_thread; }

    // Hands a frame over as if the camera had sent it.
    void processFrame(const QVideoFrame& frame);

    // Tests put a stand-in camera in place of the device's.
    using CameraFactory = std::function<CameraSource*()>;
    static void setCameraFactory(CameraFactory factory);

Q_SIGNALS:
    void stateChanged(ScannerController::State state);
    void frameChanged(const QVideoFrame& frame);
    void detected(const BarcodeCapture& capture);
    void torchChanged(bool on);

private:
    struct Queue;
    class Decoder;

    void setState(State state);

    QPointer<CameraSource> m_camera;
    QThread* m_thread = nullptr;
    Decoder* m_decoder = nullptr;
    std::shared_ptr<Queue> m_queue;
    State m_state = State::Stopped;
    CameraSource::Error m_error = CameraSource::Error::NoCamera;
    QString m_errorText;
    bool m_torchOn = false;
};
