#pragma once

#include <QImage>
#include <QList>
#include <QPointer>

#include "scanner/camera_source.h"
#include "scanner/qr_frame_decoder.h"

// A camera for tests: starts at once (or fails when told to), has a torch when told to, and
// sends the frames the test gives it.
class FakeCamera : public CameraSource {
public:
    static inline QPointer<FakeCamera> last;
    static inline bool withTorch = false;
    static inline bool failToStart = false;
    static inline int stopCount = 0;

    FakeCamera() { last = this; }

    void start() override {
        ++starts;
        if (failToStart)
            Q_EMIT failed(Error::StartFailed,
                          QStringLiteral("The camera could not be started: busy"));
        else
            Q_EMIT started();
    }
    void stop() override {
        ++stops;
        ++stopCount;
    }
    bool hasTorch() const override { return withTorch; }
    void setTorch(bool on) override { torch.append(on); }

    void show(const QImage& picture) {
        Q_EMIT frameArrived(QrFrameDecoder::videoFrameFromImage(picture));
    }

    int starts = 0;
    int stops = 0;
    QList<bool> torch;
};
