/*
 * Serves pictures by address from memory, or through a fetcher with a disk cache behind it. load()
 * answers from memory when it can; otherwise it queues the caller in m_waiting and starts one
 * fetch per address. finished() decodes the bytes, stores the picture and passes it to deliver(),
 * which empties the queue. Failures take the same road with a null image, so waiting callers are
 * answered either way.
 */
#include "core/images/network_image_cache.h"

#include <QBuffer>
#include <QDir>
#include <QImageReader>
#include <QStandardPaths>

#include "core/network/network_module.h"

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

NetworkImageCache::NetworkImageCache() {
    // QCache counts its cost in whatever unit it is given: here kilobytes of decoded pixels.
    m_memory.setMaxCost(kMemoryBudgetBytes / 1024);
}

network_module::ImageFetcher* NetworkImageCache::fetcher() {
    // A missing network library is not remembered: the next call asks for it again.
    if (!m_fetcher) {
        const network_module::Functions* network = network_module::functions();
        if (!network) return nullptr;
        QDir().mkpath(diskCacheDirectory());
        m_fetcher = network->createImageFetcher(this, diskCacheDirectory(), kDiskCacheBytes);
    }
    return m_fetcher;
}

bool NetworkImageCache::isOnDisk(const QUrl& url) {
    network_module::ImageFetcher* images = fetcher();
    return images && images->isOnDisk(url);
}

QImage NetworkImageCache::cached(const QUrl& url) const {
    // QCache keeps ownership and may evict the picture later, so callers get a QImage of their
    // own, which shares the pixels.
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
    // Read before the next line creates the entry, or every request would look already started.
    const bool started = m_waiting.contains(key);
    // Queued before the fetch begins, so the waiter is found even if the answer comes at once.
    m_waiting[key].append(Waiter{receiver, std::move(done)});
    if (started) return;

    network_module::ImageFetcher* images = fetcher();
    if (!images) {
        deliver(key, QImage());
        return;
    }
    images->fetch(url, maxBytes,
                  [this, key](bool ok, const QByteArray& bytes, const QUrl& finalUrl) {
                      finished(ok, bytes, finalUrl, key);
                  });
}

void NetworkImageCache::finished(bool ok, const QByteArray& bytes, const QUrl& finalUrl,
                                 const QString& key) {
    QImage image;
    if (ok) {
        QByteArray data = bytes;
        QBuffer buffer(&data);
        QImageReader reader(&buffer);
        // Applies the orientation stored in the picture, as phone photos often need.
        reader.setAutoTransform(true);
        image = reader.read();
    }
    if (!image.isNull()) {
        // The cost is in kilobytes, at least 1 so that tiny pictures still count. A 1000 by 1000
        // picture at 4 bytes a pixel costs 3906 of the 65536 allowed, so 16 of them fit. The key
        // is the requested address, not the final one after redirects, so that cached() finds it.
        m_memory.insert(key, new QImage(image), qMax<qsizetype>(1, image.sizeInBytes() / 1024));
        // Storage answers rarely say how long a picture stays valid, and without that the
        // network layer would fetch it again every time. A product photo changes under a new
        // address, so a downloaded copy counts as fresh for a month unless the answer gave
        // its own expiry.
        m_fetcher->keepFresh(finalUrl, kFreshDays);
    }
    deliver(key, image);
}

void NetworkImageCache::deliver(const QString& key, const QImage& image) {
    // Taken out of the map before any callback runs, so a callback may call load() again, even for
    // this address, without disturbing the loop.
    const QList<Waiter> waiters = m_waiting.take(key);
    for (const Waiter& waiter : waiters) {
        // Checked at each turn, since an earlier callback may have destroyed this receiver.
        if (waiter.receiver) waiter.done(image);
    }
}
