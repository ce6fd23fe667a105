/*
 * Downloads images through one QNetworkAccessManager backed by a size-limited disk cache, and
 * hands each result to a callback. A fetch prefers the stored copy and saves what it downloads;
 * once it has finished, keepFresh can give the stored entry an expiry date, which lets later
 * fetches use it without asking the server.
 */
#include "network/network_parts.h"

#include <QAbstractNetworkCache>
#include <QDateTime>
#include <QNetworkAccessManager>
#include <QNetworkDiskCache>
#include <QNetworkReply>
#include <QNetworkRequest>

namespace network_parts {

namespace {

class QtImageFetcher : public network_module::ImageFetcher {
public:
    QtImageFetcher(QObject* parent, const QString& diskFolder, qint64 diskBytes)
        : ImageFetcher(parent), m_network(new QNetworkAccessManager(this)) {
        auto* disk = new QNetworkDiskCache(m_network);
        disk->setCacheDirectory(diskFolder);
        disk->setMaximumCacheSize(diskBytes);
        m_network->setCache(disk);
        // Redirects are followed, except from https to http.
        m_network->setRedirectPolicy(QNetworkRequest::NoLessSafeRedirectPolicy);
    }

    void fetch(const QUrl& url, qint64 maxBytes, Done done) override {
        QNetworkRequest request(url);
        request.setAttribute(QNetworkRequest::CacheLoadControlAttribute,
                             QNetworkRequest::PreferCache);
        request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, true);
        request.setTransferTimeout(30000);
        QNetworkReply* reply = m_network->get(request);
        connect(reply, &QNetworkReply::downloadProgress, reply,
                [reply, maxBytes](qint64 received, qint64 total) {
                    // The total is -1 while the size is unknown, so the received count is checked
                    // too: with a limit of 1000, byte 1001 aborts. Aborting still emits finished,
                    // so done runs with false and no data.
                    if (received > maxBytes || total > maxBytes) reply->abort();
                });
        connect(reply, &QNetworkReply::finished, this, [reply, done = std::move(done)] {
            reply->deleteLater();
            const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
            // A reply without an HTTP status reads as 0 and is judged by its error alone.
            const bool ok = reply->error() == QNetworkReply::NoError &&
                            (status == 0 || (status >= 200 && status < 300));
            done(ok, ok ? reply->readAll() : QByteArray(), reply->url());
        });
    }

    void keepFresh(const QUrl& url, int days) override {
        QAbstractNetworkCache* cache = m_network->cache();
        QNetworkCacheMetaData meta = cache ? cache->metaData(url) : QNetworkCacheMetaData();
        // With no cache the metadata is invalid, so this return also guards the pointer used
        // below. An existing expiry date is kept, so a second call does not extend it.
        if (!meta.isValid() || !meta.saveToDisk() || meta.expirationDate().isValid()) return;
        meta.setExpirationDate(QDateTime::currentDateTimeUtc().addDays(days));
        cache->updateMetaData(meta);
    }

    bool isOnDisk(const QUrl& url) override {
        QAbstractNetworkCache* cache = m_network->cache();
        // Expired entries count as well.
        return cache && cache->metaData(url).isValid();
    }

private:
    QNetworkAccessManager* m_network;
};

}  // namespace

// The parent owns the fetcher; with a null parent the caller must delete it.
network_module::ImageFetcher* createImageFetcher(QObject* parent, const QString& diskFolder,
                                                 qint64 diskBytes) {
    return new QtImageFetcher(parent, diskFolder, diskBytes);
}

}  // namespace network_parts
