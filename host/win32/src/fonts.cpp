// Installed fonts changing while the program runs: on Windows the installer broadcasts
// WM_FONTCHANGE to the top-level windows; here the font folders that fontconfig reads are
// watched and the layer broadcasts it.

#include <QDir>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QObject>
#include <QSet>
#include <QTimer>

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

}  // namespace

void startFontWatch() {
    static FontWatch* watch = nullptr;
    if (!watch) watch = new FontWatch;
}

}  // namespace win32_layer
