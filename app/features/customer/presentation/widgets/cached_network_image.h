#pragma once

#include <QImage>
#include <QPixmap>
#include <QUrl>
#include <QWidget>

// A picture from a web address at a fixed size with rounded corners, cropped to cover it.
// The download starts when the widget is first painted, so a long list only fetches what the
// guest scrolls to; until the picture is there (and when it cannot be had) a grey box with a
// picture icon stands in its place.
class CachedNetworkImage : public QWidget {
    Q_OBJECT
public:
    CachedNetworkImage(const QUrl& url, QSize size, int radius, QWidget* parent = nullptr);

    QUrl url() const { return m_url; }
    bool hasImage() const { return !m_image.isNull(); }
    bool requested() const { return m_requested; }
    // Starts the download now instead of on the first paint.
    void request();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void setImage(const QImage& image);

    QUrl m_url;
    int m_radius;
    bool m_requested = false;
    QImage m_image;
    QPixmap m_scaled;  // m_image cropped and scaled for the current size and pixel ratio
};
