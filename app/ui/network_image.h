#pragma once

#include <QImage>
#include <QLabel>
#include <QString>

// A picture from the backend's storage, drawn at a fixed size; the icon stands in while it
// loads and for good when it cannot be loaded. Pictures come through the application's
// image cache (on disk and in memory).
class NetworkImage : public QLabel {
    Q_OBJECT
public:
    NetworkImage(const QString& url, int size, const QString& fallbackIcon,
                 QWidget* parent = nullptr);

    QString url() const { return m_url; }
    bool isLoaded() const { return m_loaded; }
    bool hasFailed() const { return m_failed; }

Q_SIGNALS:
    void finished(bool loaded);

private:
    void showFallback();
    void setImage(const QImage& image);

    QString m_url;
    int m_size;
    QString m_fallbackIcon;
    bool m_loaded = false;
    bool m_failed = false;
};
