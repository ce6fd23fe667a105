// The program `mobile` itself on an X server of its own (Xvfb), running the test
// application from a "data" folder beside it, as a user would start and close it.

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <xcb/xcb.h>

#include <sys/stat.h>

#include <cstdlib>
#include <cstring>
#include <optional>

#ifndef HOST_MOBILE_PATH
#error "HOST_MOBILE_PATH and HOST_TEST_APP_PATH name the program and the test application"
#endif

namespace {

// A client of the test's X server, for what the window manager would see and do.
class XClient {
public:
    // A failed connection leaves m_root at 0, and ok() reports exactly that, so a test has to
    // check ok() before it relies on the other calls.
    explicit XClient(const QByteArray& display) {
        m_connection = xcb_connect(display.constData(), nullptr);
        if (xcb_connection_has_error(m_connection)) return;
        m_root = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data->root;
    }
    // xcb_connect returns a connection object even when it fails, so this release is needed in the
    // error case too.
    ~XClient() { xcb_disconnect(m_connection); }
    bool ok() const { return m_root != 0; }

    // The 0 for only_if_exists makes the server create a name it does not know yet. Asking for a
    // property before the program has set it is therefore a valid request that finds nothing.
    xcb_atom_t atom(const char* name) {
        auto* reply = xcb_intern_atom_reply(
            m_connection, xcb_intern_atom(m_connection, 0, uint16_t(strlen(name)), name), nullptr);
        const xcb_atom_t value = reply ? reply->atom : 0;
        free(reply);
        return value;
    }

    // The length 1024 counts 32-bit units, so up to 4096 bytes are read. A missing property and a
    // window that has gone both give an empty array, which lets callers poll without separate
    // error handling.
    QByteArray property(xcb_window_t window, const char* name) {
        auto* reply = xcb_get_property_reply(m_connection,
                                             xcb_get_property(m_connection, 0, window, atom(name),
                                                              XCB_GET_PROPERTY_TYPE_ANY, 0, 1024),
                                             nullptr);
        QByteArray value;
        if (reply)
            value = QByteArray(static_cast<const char*>(xcb_get_property_value(reply)),
                               xcb_get_property_value_length(reply));
        free(reply);
        return value;
    }

    // The application windows with this title (Qt's client leader carries the program's
    // name too, but no window class).
    QList<xcb_window_t> windowsNamed(const QByteArray& title) {
        QList<xcb_window_t> found;
        auto* tree =
            xcb_query_tree_reply(m_connection, xcb_query_tree(m_connection, m_root), nullptr);
        if (!tree) return found;
        // The array lies inside the reply, so the reply is freed only after the loop. Only direct
        // children of the root are examined; the test starts no window manager that would put the
        // program's window inside a frame.
        const xcb_window_t* children = xcb_query_tree_children(tree);
        for (int i = 0; i < xcb_query_tree_children_length(tree); ++i)
            if ((property(children[i], "_NET_WM_NAME") == title ||
                 property(children[i], "WM_NAME") == title) &&
                !property(children[i], "WM_CLASS").isEmpty())
                found << children[i];
        free(tree);
        return found;
    }

    bool mapped(xcb_window_t window) {
        auto* reply = xcb_get_window_attributes_reply(
            m_connection, xcb_get_window_attributes(m_connection, window), nullptr);
        // Viewable is stricter than mapped: the window's ancestors must be mapped as well. A
        // window that no longer exists gives no reply and counts as not shown.
        const bool viewable = reply && reply->map_state == XCB_MAP_STATE_VIEWABLE;
        free(reply);
        return viewable;
    }

    // The position is relative to the parent, which for the windows from windowsNamed() is the
    // root, so it is also the screen position. A failed request gives a null rectangle.
    QRect geometry(xcb_window_t window) {
        auto* reply =
            xcb_get_geometry_reply(m_connection, xcb_get_geometry(m_connection, window), nullptr);
        QRect rect;
        if (reply) rect = QRect(reply->x, reply->y, reply->width, reply->height);
        free(reply);
        return rect;
    }

    // What a window manager sends when the user clicks the close button.
    void requestClose(xcb_window_t window) {
        // The server forwards the message as it stands, so the fields must follow the WM_PROTOCOLS
        // convention: 32-bit data, the protocol's atom first and a time stamp second. With an
        // empty event mask it goes to the client that created the window.
        xcb_client_message_event_t event = {};
        event.response_type = XCB_CLIENT_MESSAGE;
        event.format = 32;
        event.window = window;
        event.type = atom("WM_PROTOCOLS");
        event.data.data32[0] = atom("WM_DELETE_WINDOW");
        event.data.data32[1] = XCB_CURRENT_TIME;
        xcb_send_event(m_connection, 0, window, XCB_EVENT_MASK_NO_EVENT,
                       reinterpret_cast<const char*>(&event));
        // No reply is awaited here, so without the flush the message could stay in xcb's output
        // buffer and the program would never be asked to close.
        xcb_flush(m_connection);
    }

private:
    xcb_connection_t* m_connection = nullptr;
    xcb_window_t m_root = 0;
};

// A program folder as the build lays it out: mobile, and data/ with the application library
// and the engine's assets folder.
struct ProgramFolder {
    QTemporaryDir dir;
    explicit ProgramFolder(bool withApplication) {
        // QFile::copy takes the permissions along, so the copy can be executed.
        QFile::copy(QStringLiteral(HOST_MOBILE_PATH), program());
        // This creates data/ as well and has to come before the library is copied, because
        // QFile::copy makes no folders.
        QDir(dir.path()).mkpath(QStringLiteral("data/engine_assets"));
        if (withApplication)
            QFile::copy(QStringLiteral(HOST_TEST_APP_PATH),
                        dir.filePath(QStringLiteral("data/app.so")));
    }
    QString program() const { return dir.filePath(QStringLiteral("mobile")); }
    QString record() const { return dir.filePath(QStringLiteral("record.txt")); }
    // A record that does not exist yet reads as an empty list, so tests can poll from the moment
    // the program starts. Dropping empty pieces removes the one after the last line end; an empty
    // argument survives because its line is "arg " with a space.
    QList<QByteArray> recorded() const {
        QFile file(record());
        if (!file.open(QIODevice::ReadOnly)) return {};
        QList<QByteArray> lines = file.readAll().split('\n');
        lines.removeAll(QByteArray());
        return lines;
    }
};

// initTestCase() writes this same path into fonts.conf, so the folder the program searches and the
// folder the test copies into agree.
QString userFontFolder() {
    return qEnvironmentVariable("XDG_DATA_HOME") + QStringLiteral("/fonts");
}

// Whether the process watches `folder` for changes: one of its inotify descriptors names
// the folder's inode ("inotify wd:1 ino:1a2b sdev:..." in the descriptor's fdinfo).
bool watchesFolder(qint64 pid, const QString& folder) {
    struct stat info = {};
    if (stat(QFile::encodeName(folder).constData(), &info) != 0) return false;
    // fdinfo prints the inode in hexadecimal, hence base 16: inode 6699 is looked for as "ino:1a2b
    // ". The space at the end keeps 1a2 from matching 1a2b.
    const QByteArray inode = "ino:" + QByteArray::number(qulonglong(info.st_ino), 16) + ' ';
    const QString fds = QStringLiteral("/proc/%1/fdinfo").arg(pid);
    const auto entries = QDir(fds).entryList(QDir::Files);
    for (const QString& fd : entries) {
        QFile file(fds + QLatin1Char('/') + fd);
        if (file.open(QIODevice::ReadOnly) && file.readAll().contains(inode)) return true;
    }
    return false;
}

}  // namespace

class HostMobileTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void runsTheApplicationUntilTheUserCloses();
    void engineThatCannotStart_data();
    void engineThatCannotStart();

private:
    QProcessEnvironment environment(const ProgramFolder& folder) const;

    QProcess m_server;
    QByteArray m_display;
};

void HostMobileTest::initTestCase() {
    // The X server picks a free display and tells its number.
    m_server.start(QStringLiteral("Xvfb"),
                   {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                    QStringLiteral("0"), QStringLiteral("2400x1400x24"),
                    QStringLiteral("-nolisten"), QStringLiteral("tcp")});
    // A skip in initTestCase() skips every test of the class.
    if (!m_server.waitForStarted(5000)) QSKIP("Xvfb is not installed");
    // waitForReadyRead() may return with part of a line, so the loop asks for a whole one, in
    // steps of 200 ms and for about 10 seconds at most.
    QElapsedTimer waited;
    waited.start();
    while (!m_server.canReadLine() && waited.elapsed() < 10000) m_server.waitForReadyRead(200);
    // A reported "99" becomes ":99". If nothing arrived only the colon is left, which the size
    // check below rejects.
    m_display = ':' + m_server.readLine().trimmed();
    QVERIFY2(m_display.size() > 1, "Xvfb did not report its display");

    const QByteArray home = qgetenv("HOME");
    QFile config(QString::fromLocal8Bit(home + "/fonts.conf"));
    QVERIFY(config.open(QIODevice::WriteOnly));
    // The configuration names just the Inter folder and the user's own folder. Noto Sans in the
    // system folder stays invisible to the program until the test copies it, which is what makes
    // the later font check meaningful.
    config.write(
        "<?xml version=\"1.0\"?>\n<!DOCTYPE fontconfig SYSTEM \"fonts.dtd\">\n<fontconfig>\n"
        "<dir>/usr/share/fonts/opentype/inter</dir>\n<dir>" +
        userFontFolder().toUtf8() + "</dir>\n<cachedir>" + qgetenv("XDG_CACHE_HOME") +
        "/fontconfig</cachedir>\n</fontconfig>\n");
}

void HostMobileTest::cleanupTestCase() {
    // The state check covers a run that was skipped because the server never started.
    if (m_server.state() == QProcess::Running) {
        m_server.terminate();
        m_server.waitForFinished(5000);
    }
}

QProcessEnvironment HostMobileTest::environment(const ProgramFolder& folder) const {
    // Starting from the test's own environment hands HOME and the XDG folders on, so program and
    // test resolve the same font and cache paths.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DISPLAY"), QString::fromLatin1(m_display));
    // The xcb platform is forced because XClient can only observe an X window.
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    // 144 DPI: the window is created at 1.5 times its logical rectangle.
    environment.insert(QStringLiteral("QT_SCALE_FACTOR"), QStringLiteral("1.5"));
    environment.insert(QStringLiteral("DAVAVI_COLOR_SCHEME"), QStringLiteral("dark"));
    environment.insert(QStringLiteral("FONTCONFIG_FILE"),
                       qEnvironmentVariable("HOME") + "/fonts.conf");
    environment.insert(QStringLiteral("HOST_TEST_APP_RECORD"), folder.record());
    environment.insert(QStringLiteral("HOST_TEST_APP_FONT_FAMILY"), QStringLiteral("Noto Sans"));
    return environment;
}

void HostMobileTest::runsTheApplicationUntilTheUserCloses() {
    ProgramFolder folder(true);
    // The folder must exist before the program starts, so that there is something to watch. A font
    // left by an aborted run is removed, since it would be known from the start and QFile::copy
    // does not overwrite.
    QDir().mkpath(userFontFolder());
    QFile::remove(userFontFolder() + "/NotoSans-Regular.ttf");
    XClient x(m_display);
    QVERIFY(x.ok());

    QProcess mobile;
    mobile.setProcessEnvironment(environment(folder));
    // Started from elsewhere: the data folder is found beside the program.
    mobile.setWorkingDirectory(QDir::tempPath());
    mobile.start(folder.program(), {"a", "b c", "", QString::fromUtf16(u"\U0001F600")});
    QVERIFY(mobile.waitForStarted());

    QTRY_VERIFY_WITH_TIMEOUT(folder.recorded().contains("shown mobile"), 20000);
    // One snapshot serves the checks below, so lines written meanwhile cannot change their
    // outcome. Arguments are recorded as hex of their UTF-8 bytes: "b c" is 62 20 63 and U+1F600
    // is f0 9f 98 80.
    const QList<QByteArray> started = folder.recorded();
    QCOMPARE(started.mid(0, 5),
             (QList<QByteArray>{"args 4", "arg 61", "arg 622063", "arg ", "arg f09f9880"}));
    // Drawn first, then shown, once; the plug-ins were registered by then, in order.
    QVERIFY(started.indexOf("paint") >= 0);
    // The check before this one is needed: a missing "paint" has index -1, which would pass as
    // earlier.
    QVERIFY(started.indexOf("paint") < started.indexOf("shown mobile"));
    QCOMPARE(started.count("shown mobile"), 1);
    QVERIFY(started.contains("plugins FileSelectorPlugin,PushCorePluginCApi,SecureStoragePlugin"));

    QList<xcb_window_t> windows = x.windowsNamed("mobile");
    // The list is fetched anew on each try, because the window can exist for a while before it is
    // mapped.
    QTRY_VERIFY((windows = x.windowsNamed("mobile")).size() == 1 && x.mapped(windows.first()));
    const xcb_window_t window = windows.first();
    // Divided by the scale factor 1.5 this is the logical rectangle 10, 10, 1280 x 720; position
    // and size are both scaled.
    QCOMPARE(x.geometry(window), QRect(15, 15, 1920, 1080));
    QCOMPARE(x.property(window, "_GTK_THEME_VARIANT"), QByteArray("dark"));

    // A font installed while the program runs reaches the engine. The font folders are
    // watched once the first frame is out.
    QTRY_VERIFY_WITH_TIMEOUT(watchesFolder(mobile.processId(), userFontFolder()), 10000);
    QVERIFY(QFile::copy(QStringLiteral("/usr/share/fonts/truetype/noto/NotoSans-Regular.ttf"),
                        userFontFolder() + "/NotoSans-Regular.ttf"));
    QTRY_VERIFY_WITH_TIMEOUT(folder.recorded().contains("fonts Noto Sans=yes"), 10000);

    // Still shown once; then the user closes the window and the program ends with 0.
    QCOMPARE(folder.recorded().count("shown mobile"), 1);
    x.requestClose(window);
    QVERIFY(mobile.waitForFinished(15000));
    // The exit code means something only after a normal exit, so this is checked first.
    QCOMPARE(mobile.exitStatus(), QProcess::NormalExit);
    QCOMPARE(mobile.exitCode(), 0);
    const QList<QByteArray> ended = folder.recorded();
    QVERIFY(ended.contains("content-destroyed"));
    // A missing "unloaded" fails here too, because its index -1 is not greater than that of
    // "content-destroyed". The content must go while the library's code is still loaded.
    QVERIFY(ended.indexOf("content-destroyed") < ended.indexOf("unloaded"));
    QVERIFY2(!mobile.readAllStandardError().contains("Failed"), "no failure reported");
    QFile::remove(userFontFolder() + "/NotoSans-Regular.ttf");
}

void HostMobileTest::engineThatCannotStart_data() {
    QTest::addColumn<bool>("withApplication");
    QTest::newRow("no application library") << false;
    QTest::newRow("application refuses to start") << true;
}

void HostMobileTest::engineThatCannotStart() {
    QFETCH(bool, withApplication);
    ProgramFolder folder(withApplication);
    QProcess mobile;
    QProcessEnvironment env = environment(folder);
    // Set for both rows, but it can only take effect where the library was copied into the folder.
    env.insert(QStringLiteral("HOST_TEST_APP_RESULT"), QStringLiteral("1"));
    mobile.setProcessEnvironment(env);
    mobile.start(folder.program(), {"a"});
    QVERIFY(mobile.waitForFinished(15000));
    QCOMPARE(mobile.exitCode(), 1);
    const QByteArray errors = mobile.readAllStandardError();
    QVERIFY2(errors.contains("Failed to create view controller.\n"), errors.constData());
    QVERIFY(!folder.recorded().contains("shown mobile"));
    // The library was loaded and received its one argument before it refused, which tells this
    // failure apart from a library that was not found.
    if (withApplication) QVERIFY(folder.recorded().contains("args 1"));
    XClient x(m_display);
    for (xcb_window_t window : x.windowsNamed("mobile")) QVERIFY(!x.mapped(window));
}

// The test is itself a plain xcb client and needs no GUI application, so it can run without a
// display of its own.
QTEST_GUILESS_MAIN(HostMobileTest)
#include "tst_host_mobile.moc"
