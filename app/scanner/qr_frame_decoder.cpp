#include "scanner/qr_frame_decoder.h"

// Texts come back as UTF-8, the form the rest of the application reads.
#define ZX_USE_UTF8 1
#include <ZXing/ReadBarcode.h>

#include <cstring>
#include <optional>

namespace QrFrameDecoder {

namespace {

BarcodeCapture read(const ZXing::ImageView& view) {
    ZXing::DecodeHints hints;
    hints.setFormats(ZXing::BarcodeFormat::QRCode);
    BarcodeCapture capture;
    for (const ZXing::Result& result : ZXing::ReadBarcodes(view, hints)) {
        if (!result.isValid()) continue;
        Barcode code;
        if (result.contentType() != ZXing::ContentType::Binary)
            code.rawValue = QString::fromStdString(result.text());
        capture.barcodes.append(code);
    }
    return capture;
}

// The layout of the frame's first plane as the decoder reads it, or nothing for formats
// that need converting first.
struct PlaneLayout {
    ZXing::ImageFormat format;
    int offset = 0;     // byte of the first sample inside a pixel
    int pixStride = 0;  // 0: the format's own
};

std::optional<PlaneLayout> layoutOf(QVideoFrameFormat::PixelFormat format) {
    using F = QVideoFrameFormat;
    using Z = ZXing::ImageFormat;
    switch (format) {
        // Planar and semi-planar YUV: the first plane is the luma, which is all a QR reader needs.
        case F::Format_YUV420P:
        case F::Format_YUV422P:
        case F::Format_YV12:
        case F::Format_NV12:
        case F::Format_NV21:
        case F::Format_IMC1:
        case F::Format_IMC2:
        case F::Format_IMC3:
        case F::Format_IMC4:
        case F::Format_Y8:
            return PlaneLayout{Z::Lum};
        case F::Format_P010:
        case F::Format_P016:
        case F::Format_Y16:
            return PlaneLayout{Z::Lum, 1, 2};  // the high byte of little-endian 16-bit samples
        case F::Format_YUYV:
            return PlaneLayout{Z::Lum, 0, 2};
        case F::Format_UYVY:
            return PlaneLayout{Z::Lum, 1, 2};
        case F::Format_ARGB8888:
        case F::Format_ARGB8888_Premultiplied:
        case F::Format_XRGB8888:
            return PlaneLayout{Z::XRGB};
        case F::Format_BGRA8888:
        case F::Format_BGRA8888_Premultiplied:
        case F::Format_BGRX8888:
            return PlaneLayout{Z::BGRX};
        case F::Format_ABGR8888:
        case F::Format_XBGR8888:
            return PlaneLayout{Z::XBGR};
        case F::Format_RGBA8888:
        case F::Format_RGBX8888:
            return PlaneLayout{Z::RGBX};
        default:
            return std::nullopt;
    }
}

}  // namespace

BarcodeCapture decode(const QImage& image) {
    if (image.isNull()) return {};
    const QImage gray = image.convertToFormat(QImage::Format_Grayscale8);
    return read(ZXing::ImageView(gray.constBits(), gray.width(), gray.height(),
                                 ZXing::ImageFormat::Lum, int(gray.bytesPerLine())));
}

BarcodeCapture decode(const QVideoFrame& source) {
    QVideoFrame frame = source;
    if (!frame.isValid()) return {};
    const QVideoFrameFormat::PixelFormat format = frame.pixelFormat();
    if (!frame.map(QVideoFrame::ReadOnly)) return {};
    BarcodeCapture capture;
    if (const auto layout = layoutOf(format)) {
        capture =
            read(ZXing::ImageView(frame.bits(0) + layout->offset, frame.width(), frame.height(),
                                  layout->format, frame.bytesPerLine(0), layout->pixStride));
    } else if (format == QVideoFrameFormat::Format_Jpeg) {
        capture = decode(QImage::fromData(frame.bits(0), frame.mappedBytes(0)));
    }
    // Other formats (hardware textures, 10-bit RGB) are skipped: the camera sends the next
    // frame soon anyway, and converting them would need the GPU.
    frame.unmap();
    return capture;
}

QVideoFrame videoFrameFromImage(const QImage& image) {
    // Both name the bytes in memory order, R, G, B, A, on any machine.
    const QImage argb = image.convertToFormat(QImage::Format_RGBA8888);
    QVideoFrame frame(QVideoFrameFormat(argb.size(), QVideoFrameFormat::Format_RGBA8888));
    if (!frame.map(QVideoFrame::WriteOnly)) return {};
    const int rowBytes = argb.width() * 4;
    for (int y = 0; y < argb.height(); ++y)
        std::memcpy(frame.bits(0) + qsizetype(y) * frame.bytesPerLine(0), argb.constScanLine(y),
                    size_t(rowBytes));
    frame.unmap();
    return frame;
}

}  // namespace QrFrameDecoder
