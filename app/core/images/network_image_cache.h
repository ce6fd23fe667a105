#pragma once

#include <QCache>
#include <QHash>
#include <QImage>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>

#include <functional>

namespace network_module {
class ImageFetcher;
}

// Pictures by address, for the views that show images from the web (the guest menu's product
// photos). Downloads go through a disk cache under the user's cache folder, so a picture is
// fetched once and read from disk afterwards, even offline; decoded pictures are kept in
// memory up to a budget. Requests carry no credentials: the addresses are public.
class NetworkImageCache : public QObject {
    Q_OBJECT
public:
    static NetworkImageCache* instance();
    // Tests: forget the pictures in memory and in flight (the disk cache stays).
    static void resetForTests();

    // The picture when it is in memory; a null image otherwise.
    QImage cached(const QUrl& url) const;
    // Calls `done` on the receiver's thread with the picture, or with a null image when it
    // cannot be had (no connection, an error answer, not a picture, an address that is not
    // http or https). Nothing is called once the receiver is gone. A picture in memory is
    // handed over at once; requests for an address already on its way share its download.
    void load(const QUrl& url, QObject* receiver, std::function<void(const QImage&)> done);

    static QString diskCacheDirectory();
    // Whether the disk cache holds a copy of the address.
    bool isOnDisk(const QUrl& url);
    int inFlight() const { return int(m_waiting.size()); }

    // The largest picture accepted, so a wrong address cannot fill the memory.
    static constexpr qint64 maxBytes = 16 * 1024 * 1024;

private:
    struct Waiter {
        QPointer<QObject> receiver;
        std::function<void(const QImage&)> done;
    };

    NetworkImageCache();
    // The downloads, made on the first one; nullptr when the network cannot be had.
    network_module::ImageFetcher* fetcher();
    void finished(bool ok, const QByteArray& bytes, const QUrl& finalUrl, const QString& key);
    void deliver(const QString& key, const QImage& image);

    network_module::ImageFetcher* m_fetcher = nullptr;
    QCache<QString, QImage> m_memory;
    QHash<QString, QList<Waiter>> m_waiting;
};
