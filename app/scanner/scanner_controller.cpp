/*
 * Sends each valid camera frame out through frameChanged and looks for QR codes in the frames on a
 * thread of its own. processFrame() leaves the frame in a one-place queue, which the decoder
 * empties in drain(), posting what it finds back as detected(). A newer frame replaces one still
 * waiting, so a slow decoder skips frames instead of falling behind.
 */
#include "scanner/scanner_controller.h"

#include <QMutex>
#include <QThread>

#include <optional>
#include <utility>

#include "scanner/qr_frame_decoder.h"

namespace {
ScannerController::CameraFactory& cameraFactory() {
    static ScannerController::CameraFactory factory;
    return factory;
}
}  // namespace

// The one frame waiting for the decoder, shared between the two threads.
struct ScannerController::Queue {
    QMutex mutex;
    std::optional<QVideoFrame> pending;
    // True from the posting of a drain() until it finds nothing waiting; changed only under the
    // mutex, so no second drain is posted meanwhile.
    bool busy = false;
};

class ScannerController::Decoder : public QObject {
public:
    Decoder(std::shared_ptr<Queue> queue, ScannerController* owner)
        : m_queue(std::move(queue)), m_owner(owner) {}

    // Decodes frames until none is waiting.
    void drain() {
        for (;;) {
            QVideoFrame frame;
            {
                QMutexLocker lock(&m_queue->mutex);
                if (!m_queue->pending) {
                    m_queue->busy = false;
                    return;
                }
                // Taken out under the lock but decoded outside it, so processFrame() does not wait
                // for a decode.
                frame = *std::exchange(m_queue->pending, std::nullopt);
            }
            const BarcodeCapture capture = QrFrameDecoder::decode(frame);
            if (capture.barcodes.isEmpty()) continue;
            // Posted to the owner's thread; the owner waits for this thread before it goes,
            // and its pending events go with it.
            ScannerController* owner = m_owner;
            QMetaObject::invokeMethod(
                owner, [owner, capture] { Q_EMIT owner->detected(capture); }, Qt::QueuedConnection);
        }
    }

private:
    std::shared_ptr<Queue> m_queue;
    ScannerController* m_owner;
};

void ScannerController::setCameraFactory(CameraFactory factory) {
    // Read as a controller is constructed, so it affects only those made afterwards; an empty
    // factory brings back QtCameraSource.
    cameraFactory() = std::move(factory);
}

ScannerController::ScannerController(QObject* parent)
    : QObject(parent), m_queue(std::make_shared<Queue>()) {
    qRegisterMetaType<BarcodeCapture>();
    m_camera = cameraFactory() ? cameraFactory()() : new QtCameraSource;
    m_camera->setParent(this);
    connect(m_camera, &CameraSource::started, this, [this] { setState(State::Running); });
    connect(m_camera, &CameraSource::frameArrived, this, &ScannerController::processFrame);
    connect(m_camera, &CameraSource::failed, this,
            [this](CameraSource::Error error, const QString& reason) {
                // Set before the state, so a stateChanged listener already finds the reason.
                m_error = error;
                m_errorText = reason;
                setState(State::Failed);
            });

    m_thread = new QThread(this);
    m_thread->setObjectName(QStringLiteral("qrDecoder"));
    // Made without a parent, since an object with one cannot move to another thread; the
    // destructor deletes it.
    m_decoder = new Decoder(m_queue, this);
    m_decoder->moveToThread(m_thread);
    m_thread->start();
}

ScannerController::~ScannerController() {
    if (m_camera) m_camera->stop();
    m_thread->quit();
    // A drain() under way still uses the decoder and this controller, so its thread must end
    // before either goes.
    m_thread->wait();
    delete m_decoder;
}

void ScannerController::setState(State state) {
    if (m_state == state) return;
    m_state = state;
    if (state != State::Failed) m_errorText.clear();
    Q_EMIT stateChanged(state);
}

void ScannerController::start() {
    if (m_state == State::Starting || m_state == State::Running) return;
    // Set before the camera starts, so a source that answers within start() is not overwritten by
    // Starting.
    setState(State::Starting);
    m_camera->start();
}

void ScannerController::stop() {
    if (m_state == State::Stopped) return;
    m_camera->stop();
    m_torchOn = false;
    setState(State::Stopped);
}

bool ScannerController::hasTorch() const {
    return m_camera && m_camera->hasTorch();
}

void ScannerController::toggleTorch() {
    if (!hasTorch()) return;
    m_torchOn = !m_torchOn;
    m_camera->setTorch(m_torchOn);
    Q_EMIT torchChanged(m_torchOn);
}

void ScannerController::processFrame(const QVideoFrame& frame) {
    if (!frame.isValid()) return;
    Q_EMIT frameChanged(frame);
    {
        QMutexLocker lock(&m_queue->mutex);
        // If B and C arrive while A is being decoded, C overwrites B: B went out through
        // frameChanged but is never decoded, and the running drain() takes C next.
        m_queue->pending = frame;
        if (m_queue->busy) return;
        m_queue->busy = true;
    }
    Decoder* decoder = m_decoder;
    QMetaObject::invokeMethod(
        decoder, [decoder] { decoder->drain(); }, Qt::QueuedConnection);
}
