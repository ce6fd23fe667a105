// The host's main window (`EngineWindow`) with the real engine, plug-ins and application, on
// an X server with a window manager that activates new windows, driven as a user would:
// keys go to the window, and the window decides where they land.

#include <QtGui/qguiapplication_platform.h>
#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>
#include <QWindow>
#include <QtTest>

#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "desktop_session.h"
#include "engine_project.h"
#include "engine_window.h"
#include "router/app_router.h"
#include "ui/bottom_sheet.h"
#include "ui/snack_bar.h"

#ifndef DESKTOP_APP_FOLDER
#error "DESKTOP_APP_FOLDER names the folder of the application library"
#endif

namespace {

WideString wide(const QString& text) {
    return WideString(reinterpret_cast<const WCHAR*>(text.utf16()), size_t(text.size()));
}

}  // namespace

class DesktopWindowTest : public QObject {
    Q_OBJECT
public:
    explicit DesktopWindowTest(QString desktopFailure)
        : m_desktopFailure(std::move(desktopFailure)) {}

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void typingRightAfterTheWindowShowsFillsThePhoneField();
    void aScreenShownInTheBackgroundTakesTheKeysOnReturn_data();
    void aScreenShownInTheBackgroundTakesTheKeysOnReturn();
    void theWindowShowsTheProgramsIcon();
    void aMessageShowsAboveAnOpenSheet();

private:
    // The host's top-level window, once it shows.
    QWidget* topLevel() const;
    // Key presses as the window system delivers them: to the active window, not to a widget.
    void typeToWindow(const QString& text);
    template <typename T>
    T* shown(const QString& name) const {
        QWidget* window = topLevel();
        return window ? window->findChild<T*>(name) : nullptr;
    }

    QString m_desktopFailure;
    std::unique_ptr<EngineWindow> m_window;
};

void DesktopWindowTest::initTestCase() {
    if (!m_desktopFailure.isEmpty()) QSKIP(qPrintable(m_desktopFailure));
    EngineProject project(wide(QStringLiteral(DESKTOP_APP_FOLDER)));
    m_window = std::make_unique<EngineWindow>(project);
    QVERIFY(m_window->CreateTopLevel(wide(QStringLiteral("mobile")), Win32Window::Point(10, 10),
                                     Win32Window::Size(1280, 720)));
    // Shown on the engine's first frame; the window manager then makes it the active window.
    QTRY_VERIFY_WITH_TIMEOUT(topLevel() != nullptr, 20000);
    QVERIFY(QTest::qWaitForWindowActive(topLevel(), 10000));
}

void DesktopWindowTest::cleanupTestCase() {
    m_window.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

QWidget* DesktopWindowTest::topLevel() const {
    const auto windows = QApplication::topLevelWidgets();
    for (QWidget* window : windows)
        if (window->windowTitle() == QStringLiteral("mobile") && window->isVisible()) return window;
    return nullptr;
}

void DesktopWindowTest::typeToWindow(const QString& text) {
    QWindow* window = topLevel()->windowHandle();
    for (const QChar c : text) QTest::keyClick(window, char(c.unicode()));
}

void DesktopWindowTest::typingRightAfterTheWindowShowsFillsThePhoneField() {
    auto* phone = shown<QLineEdit>(QStringLiteral("phoneField"));
    QVERIFY(phone);
    typeToWindow(QStringLiteral("5550000001"));
    QCOMPARE(phone->text().remove(QLatin1Char(' ')), QStringLiteral("5550000001"));
    QVERIFY(phone->hasFocus());
}

void DesktopWindowTest::aScreenShownInTheBackgroundTakesTheKeysOnReturn_data() {
    QTest::addColumn<QString>("location");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QString>("expected");
    QTest::newRow("one-time code") << QStringLiteral("/otp") << QStringLiteral("otpBox0")
                                   << QStringLiteral("1") << QStringLiteral("1");
    QTest::newRow("sign-up") << QStringLiteral("/register") << QStringLiteral("restaurantNameField")
                             << QStringLiteral("Lokanta") << QStringLiteral("Lokanta");
}

void DesktopWindowTest::aScreenShownInTheBackgroundTakesTheKeysOnReturn() {
    QFETCH(QString, location);
    QFETCH(QString, field);
    QFETCH(QString, keys);
    QFETCH(QString, expected);

    // Another window comes to the front; meanwhile the application changes its screen.
    QWidget other;
    other.setWindowTitle(QStringLiteral("other"));
    other.resize(300, 200);
    other.show();
    QVERIFY(QTest::qWaitForWindowActive(&other, 10000));
    AppRouter::router()->go(
        location, QVariantMap{{QStringLiteral("phone"), QStringLiteral("+905550000001")}});
    QTRY_VERIFY(shown<QLineEdit>(field));

    // The other window goes; the window manager gives the front back to the host's window.
    other.close();
    QVERIFY(QTest::qWaitForWindowActive(topLevel(), 10000));
    typeToWindow(keys);
    QCOMPARE(shown<QLineEdit>(field)->text(), expected);
}

void DesktopWindowTest::theWindowShowsTheProgramsIcon() {
    // What the window manager reads for the title bar: the icon group's images at the sizes a
    // window is shown with, ARGB; the group's 256-pixel image is for file views only.
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    QVERIFY(x11);
    xcb_connection_t* connection = x11->connection();
    const char* name = "_NET_WM_ICON";
    auto* atom = xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 0, uint16_t(std::strlen(name)), name), nullptr);
    QVERIFY(atom);
    auto* reply =
        xcb_get_property_reply(connection,
                               xcb_get_property(connection, 0, xcb_window_t(topLevel()->winId()),
                                                atom->atom, XCB_ATOM_CARDINAL, 0, 1 << 20),
                               nullptr);
    std::free(atom);
    QVERIFY(reply);
    QList<int> sides;
    const auto* data = static_cast<const uint32_t*>(xcb_get_property_value(reply));
    const int words = xcb_get_property_value_length(reply) / 4;
    for (int at = 0; at + 2 <= words; at += 2 + int(data[at] * data[at + 1])) {
        QCOMPARE(data[at], data[at + 1]);
        sides << int(data[at]);
    }
    std::free(reply);
    std::sort(sides.begin(), sides.end());
    QCOMPARE(sides, (QList<int>{16, 32, 48}));

    // The title bar as the window manager draws it, for a person to look at.
    const QString folder = qEnvironmentVariable("DAVAVI_SCREENSHOT_DIR");
    if (!folder.isEmpty()) {
        QTest::qWait(200);  // the frame is the window manager's own drawing, not ours to await
        const QRect frame = topLevel()->frameGeometry();
        QGuiApplication::primaryScreen()
            ->grabWindow(0, frame.x(), frame.y(), frame.width(), 80)
            .save(folder + QStringLiteral("/desktop_title_bar.png"));
    }
}

void DesktopWindowTest::aMessageShowsAboveAnOpenSheet() {
    QWidget* window = topLevel();
    QVERIFY(window);
    QVERIFY(QTest::qWaitForWindowActive(window, 10000));
    QWidget* page = AppRouter::router()->currentPage();
    QVERIFY(page);
    // A form in a sheet, as the screens open them, with its button at the bottom.
    auto* form = new QWidget;
    auto* column = new QVBoxLayout(form);
    auto* name = new QLineEdit(form);
    name->setObjectName(QStringLiteral("sheetField"));
    column->addWidget(name);
    column->addStretch(1);
    auto* save = new QPushButton(QStringLiteral("Kaydet"), form);
    column->addWidget(save);
    BottomSheetOptions options;
    options.initialSize = 0.6;
    const QPointer<BottomSheet> sheet = BottomSheet::show(page, form, options);
    QTRY_VERIFY(name->hasFocus());

    const QColor red(0xF4, 0x43, 0x36);
    showErrorSnackBar(name, QStringLiteral("Hata: kaydedilemedi"));
    QFrame* bar = ScaffoldMessenger::rootMessenger()->currentBar();
    QVERIFY(bar && bar->isVisible());
    QCOMPARE(bar->window(), window);
    const QRect barRect(bar->mapTo(window, QPoint(0, 0)), bar->size());
    const QRect saveRect(save->mapTo(window, QPoint(0, 0)), save->size());
    QVERIFY(!barRect.intersects(saveRect));

    // What the X server shows: the bar's own red beside its text, not the scrim's dimmed one.
    QTest::qWait(300);
    const QImage screen = window->screen()
                              ->grabWindow(window->winId())
                              .toImage()
                              .convertToFormat(QImage::Format_RGB32);
    const qreal scale = screen.width() / qreal(window->width());
    const QColor shown =
        screen.pixelColor(int((barRect.left() + 6) * scale), int(barRect.center().y() * scale));
    QVERIFY2(qAbs(shown.red() - red.red()) < 10 && qAbs(shown.green() - red.green()) < 10 &&
                 qAbs(shown.blue() - red.blue()) < 10,
             qPrintable(shown.name()));
    const QString dir = qEnvironmentVariable("DAVAVI_SCREENSHOT_DIR");
    if (!dir.isEmpty()) screen.save(dir + QStringLiteral("/desktop-message-over-sheet.png"));

    // The sheet's button takes its click with the message up; Escape closes the sheet.
    int saves = 0;
    connect(save, &QPushButton::clicked, save, [&saves] { ++saves; });
    QTest::mouseClick(window->windowHandle(), Qt::LeftButton, {}, saveRect.center());
    QTRY_COMPARE(saves, 1);
    name->setFocus();
    QTest::keyClick(window->windowHandle(), Qt::Key_Escape);
    QTRY_VERIFY(!sheet || sheet->isClosed());
    ScaffoldMessenger::rootMessenger()->hideCurrentSnackBar();
}

int main(int argc, char** argv) {
    // The desktop first: Qt connects to the display it names.
    DesktopSession desktop;
    qputenv("QT_QPA_PLATFORM", "xcb");
    qputenv("DAVAVI_COLOR_SCHEME", "light");
    // Nothing on these screens calls the backend; should one, it reaches nobody.
    qputenv("DAVAVI_API_BASE_URL", "http://127.0.0.1:9/api");
    QApplication application(argc, argv);
    QGuiApplication::setQuitOnLastWindowClosed(false);
    DesktopWindowTest test(desktop.failure());
    return QTest::qExec(&test, argc, argv);
}

#include "tst_desktop_window.moc"
