// Installed fonts changing while the program runs: on Windows the installer broadcasts
// WM_FONTCHANGE to the top-level windows; here the font folders that fontconfig reads are
// watched and the layer broadcasts it.

#include <QDir>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QFontDatabase>
#include <QObject>
#include <QSet>
#include <QTimer>

#include <condition_variable>
#include <mutex>
#include <thread>

#include "layer.h"

#include <fontconfig/fontconfig.h>

namespace win32_layer {

namespace {

// An installation copies several files; they make one message.
constexpr int kSettleMs = 300;

class FontWatch : public QObject {
public:
    FontWatch() {
        m_settle.setSingleShot(true);
        m_settle.setInterval(kSettleMs);
        connect(&m_watcher, &QFileSystemWatcher::directoryChanged, this, &FontWatch::onChanged);
        connect(&m_settle, &QTimer::timeout, this, &FontWatch::broadcast);
        refresh();
    }

private:
    // The folders fontconfig reads, subfolders included. A configured folder that does not
    // exist yet (the user's own, typically) is watched through its nearest existing parent,
    // which only says when it appears.
    static QStringList configuredFolders() {
        QStringList folders;
        if (FcStrList* list = FcConfigGetFontDirs(nullptr)) {
            while (FcChar8* folder = FcStrListNext(list))
                folders.append(QString::fromUtf8(reinterpret_cast<const char*>(folder)));
            FcStrListDone(list);
        }
        return folders;
    }

    void refresh() {
        QSet<QString> fonts;
        QSet<QString> parents;
        for (const QString& folder : configuredFolders()) {
            if (QFileInfo(folder).isDir()) {
                fonts.insert(QDir::cleanPath(folder));
                // Subfolders made later are found when their parent changes.
                const auto subfolders =
                    QDir(folder).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot);
                for (const QFileInfo& sub : subfolders) fonts.insert(sub.absoluteFilePath());
                continue;
            }
            QString parent = QFileInfo(folder).absolutePath();
            while (!QFileInfo(parent).isDir() && parent != QDir::rootPath())
                parent = QFileInfo(parent).absolutePath();
            parents.insert(parent);
        }
        for (const QString& folder : fonts) parents.remove(folder);
        const QSet<QString> wanted = fonts + parents;
        const QStringList watched = m_watcher.directories();
        for (const QString& folder : watched)
            if (!wanted.contains(folder)) m_watcher.removePath(folder);
        for (const QString& folder : wanted)
            if (!m_watcher.directories().contains(folder)) m_watcher.addPath(folder);
        m_fontFolders = fonts;
    }

    void onChanged(const QString& folder) {
        if (m_fontFolders.contains(folder)) {
            m_settle.start();
            return;
        }
        // A parent of a missing font folder: only the folder appearing matters.
        const QSet<QString> before = m_fontFolders;
        refresh();
        if (m_fontFolders != before) m_settle.start();
    }

    void broadcast() {
        const auto windows = topLevelWindows();
        for (LayerWindow* window : windows) SendMessageW(window->handle(), WM_FONTCHANGE, 0, 0);
        refresh();
    }

    QFileSystemWatcher m_watcher;
    QTimer m_settle;
    QSet<QString> m_fontFolders;
};

// Windows keeps the list of installed fonts in a service; here fontconfig reads its
// configuration and every font folder's cache into the process when first asked, and Qt
// then lists all the fonts, together about 15 ms that would fall on the first text of the
// first window. A thread of its own does both while the application is made and the
// first window built; the first text waits for what is left of it (Qt's font list is
// guarded by its own lock), and nothing is read twice.
class FontLoading {
public:
    ~FontLoading() { finish(); }

    void begin() {
        m_thread = std::thread([this] {
            FcInit();
            std::unique_lock lock(m_mutex);
            m_changed.wait(lock, [this] { return m_state != State::Waiting; });
            if (m_state != State::ApplicationMade) return;
            lock.unlock();
            QFontDatabase::families();
        });
    }

    void applicationMade() { setState(State::ApplicationMade); }

    void finish() {
        setState(State::Ending);
        if (m_thread.joinable()) m_thread.join();
    }

private:
    enum class State { Waiting, ApplicationMade, Ending };

    void setState(State state) {
        {
            std::lock_guard lock(m_mutex);
            if (m_state != State::Waiting) return;
            m_state = state;
        }
        m_changed.notify_one();
    }

    std::thread m_thread;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    State m_state = State::Waiting;
};

FontLoading& fontLoading() {
    static FontLoading loading;
    return loading;
}

}  // namespace

void beginLoadingFonts() {
    fontLoading().begin();
}

void fontsMayUseApplication() {
    fontLoading().applicationMade();
}

void finishLoadingFonts() {
    fontLoading().finish();
}

void startFontWatch() {
    static FontWatch* watch = nullptr;
    if (!watch) watch = new FontWatch;
}

}  // namespace win32_layer
