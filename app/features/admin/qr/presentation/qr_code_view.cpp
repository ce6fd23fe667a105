#include "features/admin/qr/presentation/qr_code_view.h"

#include <QLibrary>
#include <QLoggingCategory>
#include <QPainter>

#include <qrencode.h>

Q_LOGGING_CATEGORY(lcQrCode, "davavi.qr")

namespace {

// The encoder is loaded the first time a code is drawn, so a start that shows the sign-in
// never maps it; it stays loaded for the rest of the run.
struct Encoder {
    decltype(&QRcode_encodeData) encodeData = nullptr;
    decltype(&QRcode_free) free = nullptr;
};

const Encoder& encoder() {
    static const Encoder loaded = [] {
        QLibrary library(QStringLiteral("qrencode"), 4);
        if (!library.load()) {
            qCWarning(lcQrCode) << "cannot load the QR code encoder:" << library.errorString();
            return Encoder();
        }
        Encoder found;
        found.encodeData =
            reinterpret_cast<decltype(&QRcode_encodeData)>(library.resolve("QRcode_encodeData"));
        found.free = reinterpret_cast<decltype(&QRcode_free)>(library.resolve("QRcode_free"));
        if (!found.encodeData || !found.free) {
            qCWarning(lcQrCode) << "no QR code entries in" << library.fileName();
            return Encoder();
        }
        return found;
    }();
    return loaded;
}

}  // namespace

QrCodeView::QrCodeView(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("qrCodeView"));
    setFixedSize(kSide, kSide);
    setAttribute(Qt::WA_TranslucentBackground);
}

void QrCodeView::setText(const QString& text) {
    m_text = text;
    m_modules = QImage();
    const Encoder& qr = encoder();
    if (!qr.encodeData) {
        update();
        return;
    }
    const QByteArray utf8 = text.toUtf8();
    // Version 0: the smallest symbol that holds the text.
    QRcode* code =
        qr.encodeData(int(utf8.size()), reinterpret_cast<const unsigned char*>(utf8.constData()), 0,
                      QR_ECLEVEL_H);
    if (code) {
        QImage modules(code->width, code->width, QImage::Format_ARGB32);
        modules.fill(Qt::transparent);
        for (int y = 0; y < code->width; ++y) {
            for (int x = 0; x < code->width; ++x) {
                if (code->data[y * code->width + x] & 1) modules.setPixel(x, y, 0xFF000000);
            }
        }
        qr.free(code);
        m_modules = modules;
    }
    update();
}

void QrCodeView::setLogo(const QImage& logo) {
    m_logo = logo;
    update();
}

void QrCodeView::paintEvent(QPaintEvent*) {
    if (m_modules.isNull()) return;
    QPainter painter(this);
    // Scaled without smoothing: every module keeps hard edges and touches its neighbours.
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    painter.setRenderHint(QPainter::Antialiasing, false);
    const QRect symbol(kMargin, kMargin, kSide - 2 * kMargin, kSide - 2 * kMargin);
    painter.drawImage(symbol, m_modules);
    if (!m_logo.isNull()) {
        painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
        // The logo keeps its proportions inside the 50 x 50 box at the centre.
        const QSizeF fitted =
            QSizeF(m_logo.size()).scaled(kLogoSide, kLogoSide, Qt::KeepAspectRatio);
        const QRectF logo(QPointF((kSide - fitted.width()) / 2, (kSide - fitted.height()) / 2),
                          fitted);
        painter.drawImage(logo, m_logo);
    }
}
