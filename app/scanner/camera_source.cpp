/*
 * Runs the device's default camera in a Qt capture session and passes its valid frames on as
 * signals. The first start() that finds a device creates the camera; later starts and stops only
 * switch that same one. Errors go through fail(), which posts them to the event loop.
 */
#include "scanner/camera_source.h"

#include <QCamera>
#include <QCameraDevice>
#include <QMediaDevices>

QtCameraSource::QtCameraSource(QObject* parent) : CameraSource(parent) {
    m_session.setVideoSink(&m_sink);
    connect(&m_sink, &QVideoSink::videoFrameChanged, this, [this](const QVideoFrame& frame) {
        if (frame.isValid()) Q_EMIT frameArrived(frame);
    });
}

QtCameraSource::~QtCameraSource() {
    // The camera is a child of this object, so left alone it would outlive the session member; it
    // is detached and deleted while the session still exists.
    stop();
    m_session.setCamera(nullptr);
    delete m_camera;
}

void QtCameraSource::fail(Error error, const QString& reason) {
    if (m_failed) return;
    m_failed = true;
    // Reported from the event loop, so whoever started the camera has its answer in order
    // whether the failure is found at once or later.
    QMetaObject::invokeMethod(
        this, [this, error, reason] { Q_EMIT failed(error, reason); }, Qt::QueuedConnection);
}

void QtCameraSource::start() {
    // After NoCamera there is still no camera object, so the next start looks for a device again.
    if (m_camera) {
        m_camera->start();
        return;
    }
    m_failed = false;
    const QCameraDevice device = QMediaDevices::defaultVideoInput();
    if (device.isNull()) {
        fail(Error::NoCamera, tr("No camera was found on this device."));
        return;
    }
    m_camera = new QCamera(device, this);
    connect(m_camera, &QCamera::errorOccurred, this,
            [this](QCamera::Error error, const QString& text) {
                if (error == QCamera::NoError) return;
                fail(Error::StartFailed, text.isEmpty()
                                             ? tr("The camera could not be started.")
                                             : tr("The camera could not be started: %1").arg(text));
            });
    connect(m_camera, &QCamera::activeChanged, this, [this](bool active) {
        if (active) Q_EMIT started();
    });
    m_session.setCamera(m_camera);
    m_camera->start();
}

void QtCameraSource::stop() {
    if (m_camera) m_camera->stop();
}

bool QtCameraSource::hasTorch() const {
    // Needs an active camera, so setTorch() does nothing before the camera runs or after it stops.
    return m_camera && m_camera->isActive() && m_camera->isTorchModeSupported(QCamera::TorchOn);
}

void QtCameraSource::setTorch(bool on) {
    if (hasTorch()) m_camera->setTorchMode(on ? QCamera::TorchOn : QCamera::TorchOff);
}
