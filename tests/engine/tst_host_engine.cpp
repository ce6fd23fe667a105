// The engine's plain API with a real application library (the test application): start
// description, entry point and its arguments, the failure report, first frame while hidden,
// registrars, monitor DPI, font reloading, and shutting down.

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFontDatabase>
#include <QLineEdit>
#include <QScreen>
#include <QTemporaryDir>
#include <QtTest>

#include <unistd.h>

#include <iostream>

#include <engine/app_view.h>
#include <engine/embedding.h>
#include <engine/messenger.h>
#include <engine/plugin_registry.h>

#ifndef HOST_TEST_APP_PATH
#error "HOST_TEST_APP_PATH names the test application library"
#endif

namespace {

// The empty u"" literal is joined to the macro's narrow literal, which makes the whole path a
// UTF-16 string, as the engine's description takes it.
const char16_t* const kAppPath = u"" HOST_TEST_APP_PATH;

// Must name the same file that main() puts into HOST_TEST_APP_RECORD, since the application
// library writes there and the tests read here.
QString recordPath() {
    return QDir::home().filePath(QStringLiteral("record.txt"));
}

// The events so far, oldest first. A missing file gives an empty list, and the empty piece after
// the last newline is dropped. An empty argument survives, because its line is still "arg " with
// the space.
QList<QByteArray> recorded() {
    QFile file(recordPath());
    if (!file.open(QIODevice::ReadOnly)) return {};
    QList<QByteArray> lines = file.readAll().split('\n');
    lines.removeAll(QByteArray());
    return lines;
}

// Writes what the engine puts on the standard error stream into a file while it lives.
class StderrCapture {
public:
    // Redirects descriptor 2 itself, so that output from C stdio, C++ streams and direct writes
    // all lands in the file. The flush first sends text buffered earlier to the old target,
    // keeping it out of the capture.
    StderrCapture() : m_path(QDir::home().filePath(QStringLiteral("stderr.txt"))) {
        fflush(stderr);
        m_saved = dup(2);
        FILE* file = fopen(m_path.toLocal8Bit().constData(), "w");
        // Descriptor 2 now refers to the open file on its own, so closing the stream gives up only
        // the extra descriptor. Mode "w" empties the file, so every capture starts from nothing.
        dup2(fileno(file), 2);
        fclose(file);
    }
    // Ends the capture and returns its text. Call it exactly once: it is what puts the saved
    // descriptor back and closes the copy.
    QByteArray finish() {
        // Both flushes must come before descriptor 2 is restored, or text still buffered would go
        // to the real error stream instead of the file.
        fflush(stderr);
        std::cerr.flush();
        dup2(m_saved, 2);
        close(m_saved);
        QFile file(m_path);
        file.open(QIODevice::ReadOnly);
        return file.readAll();
    }

private:
    QString m_path;
    int m_saved;
};

// The settings of one start, with defaults that load the test application. The description passed
// to the engine points into these members, so the object has to stay alive and unchanged during
// create(). A test may change a member and call create() again.
struct Start {
    std::u16string library = kAppPath;
    std::string entryPoint;
    std::vector<std::string> arguments;

    EngineViewControllerRef create(int width = 640, int height = 480) {
        // A second create() on the same object would otherwise append its arguments after the
        // previous null.
        argv.clear();
        for (const auto& argument : arguments) argv.push_back(argument.c_str());
        // The closing null follows the convention of main's argv and is not counted in
        // entry_point_argc.
        argv.push_back(nullptr);
        EngineProjectDesc description = {};
        description.assets_path = u"data\\engine_assets";
        description.icu_data_path = u"data\\icudtl.dat";
        description.app_library_path = library.c_str();
        // Left empty, this starts app_main, as the "args" lines of the record show; another name
        // selects another exported function.
        description.entry_point = entryPoint.c_str();
        description.entry_point_argc = int(arguments.size());
        description.entry_point_argv = argv.data();
        return EngineViewControllerCreate(width, height, &description);
    }
    std::vector<const char*> argv;
};

// Counts runs over all registrations, while the flag passed as data tells whether one particular
// registration has run. Together they show a callback that runs twice or not at all.
int g_callbackRuns = 0;
void countCallback(void* data) {
    ++g_callbackRuns;
    *static_cast<bool*>(data) = true;
}

}  // namespace

class HostEngineTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void startsTheApplicationWithItsArguments();
    void namedEntryPoint();
    void failedStarts_data();
    void failedStarts();
    void relativePathsCountFromTheProgram();
    void firstFrameIsDrawnWhileHidden();
    void registrarsByName();
    void viewPassesFocusToTheApplicationsWidget();
    void dpiOfMonitors();
    void reloadPicksUpInstalledAndRemovedFonts();
    void shuttingDownDestroysTheViewAndChannels();
};

// Qt Test calls this before every test function and every data row. The record must start empty
// because the application appends to it, and a result left from the row that returns 3 would make
// later starts fail.
void HostEngineTest::init() {
    QFile::remove(recordPath());
    qunsetenv("HOST_TEST_APP_RESULT");
}

void HostEngineTest::startsTheApplicationWithItsArguments() {
    Start start;
    // Covers a space, an empty argument and a four-byte UTF-8 character. The application records
    // them in hex, so "b c" arrives as 622063 and no byte can break the line format.
    start.arguments = {"a", "b c", "", "\xf0\x9f\x98\x80"};
    EngineViewControllerRef controller = start.create();
    QVERIFY(EngineViewControllerGetEngine(controller));
    EngineViewRef view = EngineViewControllerGetView(controller);
    QVERIFY(view);
    auto* widget = reinterpret_cast<QWidget*>(EngineViewGetNativeWindow(view));
    QCOMPARE(engine::currentView(), widget);
    QVERIFY(widget->findChild<QWidget*>(QStringLiteral("testContent")));
    // The comparison is with the whole record, so it also shows that creating the controller has
    // neither shown a window nor painted the content by this point.
    QCOMPARE(recorded(),
             (QList<QByteArray>{"args 4", "arg 61", "arg 622063", "arg ", "arg f09f9880"}));
    EngineViewControllerDestroy(controller);
    QCOMPARE(engine::currentView(), nullptr);
}

void HostEngineTest::namedEntryPoint() {
    Start start;
    start.entryPoint = "app_other_main";
    start.arguments = {"x"};
    EngineViewControllerRef controller = start.create();
    QVERIFY(EngineViewControllerGetEngine(controller));
    // This entry point writes a single line and adds no content, so any trace of app_main in the
    // record would fail the comparison.
    QCOMPARE(recorded(), QList<QByteArray>{"other 1"});
    EngineViewControllerDestroy(controller);
}

// An empty library or result leaves the default in place, so each row breaks one thing: loading
// the file, looking up the entry point or the entry point's return value.
void HostEngineTest::failedStarts_data() {
    QTest::addColumn<QString>("library");
    QTest::addColumn<QByteArray>("entryPoint");
    QTest::addColumn<QByteArray>("result");
    QTest::newRow("no library") << QDir::home().filePath("missing/app.so") << QByteArray()
                                << QByteArray();
    QTest::newRow("not a library")
        << QStringLiteral("/etc/hostname") << QByteArray() << QByteArray();
    QTest::newRow("no such entry point") << QString() << QByteArray("no_such_main") << QByteArray();
    // Here the library loads and app_main runs to its end, adding its content to the view; its
    // non-zero result alone makes the start fail.
    QTest::newRow("application refuses to start") << QString() << QByteArray() << QByteArray("3");
}

void HostEngineTest::failedStarts() {
    QFETCH(QString, library);
    QFETCH(QByteArray, entryPoint);
    QFETCH(QByteArray, result);
    Start start;
    if (!library.isEmpty()) start.library = library.toStdU16String();
    start.entryPoint = entryPoint.toStdString();
    // The application reads this when its entry point returns; init() removes it again before the
    // next row.
    if (!result.isEmpty()) qputenv("HOST_TEST_APP_RESULT", result);

    StderrCapture capture;
    EngineViewControllerRef controller = start.create();
    // The capture ends before the first check, because a failing check returns from the function
    // at once and would leave the error stream redirected.
    const QByteArray errors = capture.finish();
    // A failed start still returns a controller. Its engine and view are null, and it has to be
    // destroyed like any other.
    QVERIFY(controller);
    QCOMPARE(EngineViewControllerGetEngine(controller), nullptr);
    QCOMPARE(EngineViewControllerGetView(controller), nullptr);
    // Only the end of the output is fixed, which leaves room for lines about the particular cause
    // before it.
    QVERIFY2(errors.endsWith("Failed to create view controller.\n"), errors.constData());
    QCOMPARE(engine::currentView(), nullptr);
    EngineViewControllerDestroy(controller);
}

void HostEngineTest::relativePathsCountFromTheProgram() {
    // Beside this test program lies no such library (the build's own "data" folder holds the
    // real application only): the relative start fails, whatever the working directory holds.
    QTemporaryDir work;
    QDir(work.path()).mkpath(QStringLiteral("data"));
    // The copy makes the relative path valid from the working directory, so a start that resolved
    // it there would succeed and fail the test.
    QVERIFY(QFile::copy(QString::fromUtf16(kAppPath),
                        work.filePath(QStringLiteral("data/host-engine-only-here.so"))));
    const QString saved = QDir::currentPath();
    QDir::setCurrent(work.path());
    Start start;
    start.library = u"data\\host-engine-only-here.so";
    StderrCapture capture;
    EngineViewControllerRef controller = start.create();
    capture.finish();
    // Restored before the check for the same reason as the error stream: a failing check returns
    // at once, and later tests would run inside a temporary folder.
    QDir::setCurrent(saved);
    QCOMPARE(EngineViewControllerGetEngine(controller), nullptr);
    EngineViewControllerDestroy(controller);

    // Relative to the program's folder it is found, with either separator.
    const QString beside =
        QCoreApplication::applicationDirPath() + QStringLiteral("/host-engine-data");
    // Clears what an interrupted run may have left, since QFile::copy does not overwrite an
    // existing file.
    QDir(beside).removeRecursively();
    QDir().mkpath(beside);
    QVERIFY(QFile::copy(QString::fromUtf16(kAppPath), beside + QStringLiteral("/app.so")));
    start.library = u"host-engine-data\\app.so";
    controller = start.create();
    QVERIFY(EngineViewControllerGetEngine(controller));
    EngineViewControllerDestroy(controller);
    QDir(beside).removeRecursively();
}

void HostEngineTest::firstFrameIsDrawnWhileHidden() {
    Start start;
    EngineViewControllerRef controller = start.create();
    EngineRef engine = EngineViewControllerGetEngine(controller);
    auto* view = reinterpret_cast<QWidget*>(
        EngineViewGetNativeWindow(EngineViewControllerGetView(controller)));
    QVERIFY(!view->isVisible());
    g_callbackRuns = 0;
    bool ran = false;
    EngineSetNextFrameCallback(engine, countCallback, &ran);
    // Gives the event loop time to run the callback wrongly; without this wait the next check
    // would pass whatever the engine does.
    QTest::qWait(20);
    QVERIFY2(!ran, "no frame without a redraw while hidden");
    EngineViewControllerForceRedraw(controller);
    QTRY_VERIFY(ran);
    QVERIFY(!view->isVisible());
    // The application's content was laid out and painted in that frame.
    QVERIFY(recorded().contains("paint"));
    // Once, then dropped.
    EngineViewControllerForceRedraw(controller);
    // No callback was registered for this second redraw, so the count staying at 1 shows that the
    // first one was not kept.
    QTest::qWait(50);
    QCOMPARE(g_callbackRuns, 1);

    // Visible, a frame is a paint of the window.
    view->show();
    QVERIFY(QTest::qWaitForWindowExposed(view));
    ran = false;
    EngineSetNextFrameCallback(engine, countCallback, &ran);
    EngineViewControllerForceRedraw(controller);
    QTRY_VERIFY(ran);
    // One run from the hidden frame and one from the visible frame.
    QCOMPARE(g_callbackRuns, 2);
    EngineViewControllerDestroy(controller);
}

void HostEngineTest::registrarsByName() {
    Start start;
    EngineViewControllerRef controller = start.create();
    EngineRef engine = EngineViewControllerGetEngine(controller);
    EnginePluginRegistrarRef first = EngineGetPluginRegistrar(engine, "FirstPlugin");
    EnginePluginRegistrarRef second = EngineGetPluginRegistrar(engine, "SecondPlugin");
    QVERIFY(first && second && first != second);
    // Asking again for a known name returns the same registrar, and the list of names below does
    // not grow.
    QCOMPARE(EngineGetPluginRegistrar(engine, "FirstPlugin"), first);
    QCOMPARE(engine::registrarFromRef(first)->name(), QStringLiteral("FirstPlugin"));
    QCOMPARE(engine::registeredPluginNames(), (QStringList{"FirstPlugin", "SecondPlugin"}));
    EngineViewControllerDestroy(controller);
    // The names go away with the engine, so the next start begins with an empty registry.
    QCOMPARE(engine::registeredPluginNames(), QStringList());
}

void HostEngineTest::viewPassesFocusToTheApplicationsWidget() {
    Start start;
    EngineViewControllerRef controller = start.create();
    auto* view = reinterpret_cast<QWidget*>(
        EngineViewGetNativeWindow(EngineViewControllerGetView(controller)));
    auto* field = new QLineEdit(view);
    auto* other = new QLineEdit(view);
    view->show();
    // A widget reports focus only while its window is active, so the checks below depend on this
    // wait.
    QVERIFY(QTest::qWaitForWindowActive(view));
    field->setFocus();
    QTRY_VERIFY(field->hasFocus());

    // The host focuses its content on every activation; the caret stays where it was.
    view->setFocus();
    QVERIFY(field->hasFocus());
    // Repeating this with the second field shows that the view returns focus to the widget that
    // had it last, not simply to its first child.
    other->setFocus();
    view->setFocus();
    QVERIFY(other->hasFocus());
    // Tab moves between the application's widgets, never onto the view.
    QVERIFY(!(view->focusPolicy() & Qt::TabFocus));
    EngineViewControllerDestroy(controller);
}

// The expected value is 96 times the screen's pixel ratio, rounded: a ratio of 1.25 gives 120. An
// address that belongs to no screen and a null handle both give 96.
void HostEngineTest::dpiOfMonitors() {
    for (QScreen* screen : QGuiApplication::screens())
        QCOMPARE(EngineGetDpiForMonitor(reinterpret_cast<EngineMonitorHandle>(screen)),
                 unsigned(qRound(96 * screen->devicePixelRatio())));
    int notAScreen = 0;
    QCOMPARE(EngineGetDpiForMonitor(reinterpret_cast<EngineMonitorHandle>(&notAScreen)), 96u);
    QCOMPARE(EngineGetDpiForMonitor(nullptr), 96u);
}

void HostEngineTest::reloadPicksUpInstalledAndRemovedFonts() {
    // This test's fontconfig sees Inter and the user's font folder only.
    const QString userFonts = qEnvironmentVariable("XDG_DATA_HOME") + QStringLiteral("/fonts");
    QDir().mkpath(userFonts);
    const QString installed = userFonts + QStringLiteral("/NotoSans-Regular.ttf");
    // A font left by an earlier run would make the copy fail and the family present before the
    // reload.
    QFile::remove(installed);
    // The application's own font, added from its data, must survive every reload.
    QFile serif(QStringLiteral("/usr/share/fonts/truetype/noto/NotoSerif-Regular.ttf"));
    QVERIFY(serif.open(QIODevice::ReadOnly));
    QVERIFY(QFontDatabase::addApplicationFontFromData(serif.readAll()) >= 0);

    Start start;
    EngineViewControllerRef controller = start.create();
    EngineRef engine = EngineViewControllerGetEngine(controller);
    QVERIFY(QFontDatabase::families().contains(QStringLiteral("Inter")));
    // The starting point: without this check, finding the family after the reload would prove
    // nothing.
    QVERIFY(!QFontDatabase::families().contains(QStringLiteral("Noto Sans")));

    QVERIFY(QFile::copy(QStringLiteral("/usr/share/fonts/truetype/noto/NotoSans-Regular.ttf"),
                        installed));
    EngineReloadSystemFonts(engine);
    // Checked straight after the call without running the event loop, so the reload has to be
    // complete when it returns.
    QVERIFY(QFontDatabase::families().contains(QStringLiteral("Noto Sans")));
    QVERIFY(QFontDatabase::families().contains(QStringLiteral("Noto Serif")));
    QVERIFY(QFontDatabase::families().contains(QStringLiteral("Inter")));

    QVERIFY(QFile::remove(installed));
    EngineReloadSystemFonts(engine);
    QVERIFY(!QFontDatabase::families().contains(QStringLiteral("Noto Sans")));
    QVERIFY(QFontDatabase::families().contains(QStringLiteral("Noto Serif")));
    EngineViewControllerDestroy(controller);
}

void HostEngineTest::shuttingDownDestroysTheViewAndChannels() {
    Start start;
    EngineViewControllerRef controller = start.create();
    auto* view = reinterpret_cast<QWidget*>(
        EngineViewGetNativeWindow(EngineViewControllerGetView(controller)));
    // Becomes null when the widget is deleted, which lets the test check the view's end without
    // touching freed memory.
    QPointer<QWidget> watched(view);
    // The messenger is one shared instance, so a handler that outlived the engine would still be
    // there at the next start. The handler is never called here; only its presence matters.
    engine::Messenger::instance().setMethodCallHandler(
        QStringLiteral("test/channel"),
        [](QString, QVariant) -> QCoro::Task<QVariant> { co_return 1; });
    EngineViewControllerDestroy(controller);
    QVERIFY(!watched);
    // Written by the destructor of the content widget, so the application's own widgets are
    // destroyed along with the view.
    QVERIFY(recorded().contains("content-destroyed"));
    QVERIFY(!engine::Messenger::instance().hasHandler(QStringLiteral("test/channel")));
}

// Written out instead of using QTEST_MAIN because the environment has to be ready before
// QApplication is constructed.
int main(int argc, char** argv) {
    // Before anything reads the font configuration: Inter and the user's own fonts only, so
    // that a font copied in is one the database did not have.
    const QByteArray home = qgetenv("HOME");
    const QByteArray config = home + "/fonts.conf";
    QFile file(QString::fromLocal8Bit(config));
    if (file.open(QIODevice::WriteOnly)) {
        file.write(
            "<?xml version=\"1.0\"?>\n<!DOCTYPE fontconfig SYSTEM \"fonts.dtd\">\n<fontconfig>\n"
            "<dir>/usr/share/fonts/opentype/inter</dir>\n<dir>" +
            qgetenv("XDG_DATA_HOME") + "/fonts</dir>\n<cachedir>" + qgetenv("XDG_CACHE_HOME") +
            "/fontconfig</cachedir>\n</fontconfig>\n");
        // Closing writes out the buffered text, so the file is complete before the variable points
        // fontconfig to it.
        file.close();
        qputenv("FONTCONFIG_FILE", config);
    }
    qputenv("HOST_TEST_APP_RECORD", home + "/record.txt");
    QApplication application(argc, argv);
    HostEngineTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_host_engine.moc"
