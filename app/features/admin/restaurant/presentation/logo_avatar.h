#pragma once

#include <QImage>
#include <QString>
#include <QWidget>

#include <functional>

// The restaurant's logo as a 120-pixel circle with an indigo ring and a camera badge at its
// lower corner; a tap asks for a new one. Without a picture it shows the placeholder: a
// restaurant icon over "Logo" on light grey.
class LogoAvatar : public QWidget {
    Q_OBJECT
public:
    explicit LogoAvatar(QWidget* parent = nullptr);

    // A picture on this machine (the picked logo).
    void showFile(const QString& path);
    // A stored logo, fetched by its address; the placeholder stays when it cannot be had.
    void showAddress(const QString& url);

    bool showsPlaceholder() const { return m_image.isNull(); }
    QString source() const { return m_source; }

Q_SIGNALS:
    void tapped();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    QImage m_image;
    QString m_source;
};
