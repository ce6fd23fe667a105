#include "core/images/network_image_cache.h"

#include <QAbstractNetworkCache>
#include <QBuffer>
#include <QDateTime>
#include <QDir>
#include <QImageReader>
#include <QNetworkAccessManager>
#include <QNetworkDiskCache>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QStandardPaths>

namespace {
NetworkImageCache* g_instance = nullptr;
constexpr qint64 kDiskCacheBytes = 100LL * 1024 * 1024;
constexpr int kMemoryBudgetBytes = 64 * 1024 * 1024;
constexpr int kFreshDays = 30;
}  // namespace

NetworkImageCache* NetworkImageCache::instance() {
    if (!g_instance) g_instance = new NetworkImageCache;
    return g_instance;
}

void NetworkImageCache::resetForTests() {
    delete g_instance;
    g_instance = nullptr;
}

QString NetworkImageCache::diskCacheDirectory() {
    return QStandardPaths::writableLocation(QStandardPaths::CacheLocation) +
           QStringLiteral("/images");
}

NetworkImageCache::NetworkImageCache() : m_network(new QNetworkAccessManager(this)) {
    // QCache counts its cost in whatever unit it is given: here kilobytes of decoded pixels.
    m_memory.setMaxCost(kMemoryBudgetBytes / 1024);
    auto* disk = new QNetworkDiskCache(m_network);
    QDir().mkpath(diskCacheDirectory());
    disk->setCacheDirectory(diskCacheDirectory());
    disk->setMaximumCacheSize(kDiskCacheBytes);
    m_network->setCache(disk);
    m_network->setRedirectPolicy(QNetworkRequest::NoLessSafeRedirectPolicy);
}

QImage NetworkImageCache::cached(const QUrl& url) const {
    const QImage* image = m_memory.object(url.toString());
    return image ? *image : QImage();
}

void NetworkImageCache::load(const QUrl& url, QObject* receiver,
                             std::function<void(const QImage&)> done) {
    const QString key = url.toString();
    if (const QImage* image = m_memory.object(key)) {
        done(*image);
        return;
    }
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https"))) {
        done(QImage());
        return;
    }
    const bool started = m_waiting.contains(key);
    m_waiting[key].append(Waiter{receiver, std::move(done)});
    if (started) return;

    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::PreferCache);
    request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, true);
    request.setTransferTimeout(30000);
    QNetworkReply* reply = m_network->get(request);
    connect(reply, &QNetworkReply::downloadProgress, reply, [reply](qint64 received, qint64 total) {
        if (received > maxBytes || total > maxBytes) reply->abort();
    });
    connect(reply, &QNetworkReply::finished, this, [this, reply, key] { finished(reply, key); });
}

void NetworkImageCache::finished(QNetworkReply* reply, const QString& key) {
    reply->deleteLater();
    QImage image;
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (reply->error() == QNetworkReply::NoError &&
        (status == 0 || (status >= 200 && status < 300))) {
        QByteArray bytes = reply->readAll();
        QBuffer buffer(&bytes);
        QImageReader reader(&buffer);
        reader.setAutoTransform(true);
        image = reader.read();
    }
    if (!image.isNull()) {
        m_memory.insert(key, new QImage(image), qMax<qsizetype>(1, image.sizeInBytes() / 1024));
        keepFresh(reply->url());
    }
    deliver(key, image);
}

void NetworkImageCache::keepFresh(const QUrl& url) {
    // Storage answers rarely say how long a picture stays valid, and without that the network
    // layer would fetch it again every time. A product photo changes under a new address, so
    // a downloaded copy counts as fresh for a month unless the answer gave its own expiry.
    QAbstractNetworkCache* cache = m_network->cache();
    QNetworkCacheMetaData meta = cache ? cache->metaData(url) : QNetworkCacheMetaData();
    if (!meta.isValid() || !meta.saveToDisk() || meta.expirationDate().isValid()) return;
    meta.setExpirationDate(QDateTime::currentDateTimeUtc().addDays(kFreshDays));
    cache->updateMetaData(meta);
}

void NetworkImageCache::deliver(const QString& key, const QImage& image) {
    const QList<Waiter> waiters = m_waiting.take(key);
    for (const Waiter& waiter : waiters) {
        if (waiter.receiver) waiter.done(image);
    }
}
