#pragma once

#include <QImage>
#include <QVideoFrame>

#include "core/models/barcode_capture.h"

// Finds the QR codes in one picture. Works on the frame's own memory where the format
// allows it (the luma plane of YUV frames, packed RGB frames), so it never needs the GPU
// and is safe to run on any thread.
namespace QrFrameDecoder {

BarcodeCapture decode(const QVideoFrame& frame);
BarcodeCapture decode(const QImage& image);

// A video frame holding a copy of the picture (RGBA), as a camera would deliver it.
QVideoFrame videoFrameFromImage(const QImage& image);

}  // namespace QrFrameDecoder
