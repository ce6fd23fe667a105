#pragma once

#include <QMediaCaptureSession>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVideoFrame>
#include <QVideoSink>

class QCamera;

// Where the scanner's pictures come from: the device's camera, or a stand-in in tests.
// Frames and failures are reported on the thread the source lives on.
class CameraSource : public QObject {
    Q_OBJECT
public:
    enum class Error { NoCamera, StartFailed };
    Q_ENUM(Error)

    using QObject::QObject;

    virtual void start() = 0;
    virtual void stop() = 0;
    // Whether the camera has a torch that can be switched; known once the camera runs.
    virtual bool hasTorch() const = 0;
    virtual void setTorch(bool on) = 0;

Q_SIGNALS:
    void started();
    void frameArrived(const QVideoFrame& frame);
    // The camera cannot deliver pictures; `reason` is shown to the guest as it is.
    void failed(CameraSource::Error error, const QString& reason);
};

// The default video input through Qt Multimedia.
class QtCameraSource : public CameraSource {
    Q_OBJECT
public:
    explicit QtCameraSource(QObject* parent = nullptr);
    ~QtCameraSource() override;

    void start() override;
    void stop() override;
    bool hasTorch() const override;
    void setTorch(bool on) override;

private:
    void fail(Error error, const QString& reason);

    QPointer<QCamera> m_camera;
    QMediaCaptureSession m_session;
    QVideoSink m_sink;
    bool m_failed = false;
};
