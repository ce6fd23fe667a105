#pragma once

#include <QImage>
#include <QString>
#include <QWidget>

// A QR code of a text, 250 logical pixels square with a quiet margin of 10 on a transparent
// background: black square modules at error correction level H, so the restaurant's logo
// may cover its centre (50 x 50) and the code still reads.
class QrCodeView : public QWidget {
    Q_OBJECT
public:
    static constexpr int kSide = 250;
    static constexpr int kMargin = 10;
    static constexpr int kLogoSide = 50;

    explicit QrCodeView(QWidget* parent = nullptr);

    void setText(const QString& text);
    QString text() const { return m_text; }
    // The picture drawn in the centre; a null image draws the plain code.
    void setLogo(const QImage& logo);
    bool hasLogo() const { return !m_logo.isNull(); }
    // One pixel per module, black on transparent; null when the text could not be encoded.
    const QImage& modules() const { return m_modules; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_text;
    QImage m_modules;
    QImage m_logo;
};
