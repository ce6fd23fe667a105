// A small application library for the host's and the engine's tests. Its entry point writes
// what happens to it into the file named by HOST_TEST_APP_RECORD, one line per event:
//   args <n>, arg <hex of the UTF-8 bytes>   the entry point's arguments
//   paint                                    the content widget painted (first time only)
//   plugins <names>                          the registrars handed out, at the first paint
//   shown <title>                            a top-level window was shown
//   fonts <family>=<yes|no>                  the font database changed; whether
//                                            HOST_TEST_APP_FONT_FAMILY is installed now
//   content-destroyed                        the engine destroyed the view (and the content)
//   unloaded                                 the process ends
// HOST_TEST_APP_RESULT is what the entry point returns (0 when unset).

#include <QApplication>
#include <QEvent>
#include <QFile>
#include <QFontDatabase>
#include <QPainter>
#include <QVBoxLayout>
#include <QWidget>

#include <cstdlib>

#include <engine/app_view.h>
#include <engine/plugin_registry.h>

namespace {

void record(const QByteArray& line) {
    const QString path = qEnvironmentVariable("HOST_TEST_APP_RECORD");
    if (path.isEmpty()) return;
    QFile file(path);
    if (file.open(QIODevice::Append)) file.write(line + '\n');
}

class Content : public QWidget {
public:
    Content() {
        setObjectName(QStringLiteral("testContent"));
        setMinimumSize(100, 100);
    }
    ~Content() override { record("content-destroyed"); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.fillRect(rect(), QColor(0x1e, 0x88, 0xe5));
        painter.fillRect(rect().adjusted(40, 40, -40, -40), QColor(0xff, 0xb3, 0x00));
        painter.setPen(Qt::black);
        QFont font = painter.font();
        font.setPixelSize(48);
        painter.setFont(font);
        painter.drawText(rect(), Qt::AlignCenter, QStringLiteral("test application"));
        if (!m_painted) {
            m_painted = true;
            record("paint");
            record("plugins " + engine::registeredPluginNames().join(QLatin1Char(',')).toUtf8());
        }
    }

private:
    bool m_painted = false;
};

class ShowWatch : public QObject {
protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Show && watched->isWidgetType()) {
            auto* widget = static_cast<QWidget*>(watched);
            if (widget->isWindow()) record("shown " + widget->windowTitle().toUtf8());
        }
        return false;
    }
};

void recordFonts() {
    const QString family = qEnvironmentVariable("HOST_TEST_APP_FONT_FAMILY");
    if (family.isEmpty()) return;
    const bool present = QFontDatabase::families().contains(family);
    record("fonts " + family.toUtf8() + (present ? "=yes" : "=no"));
}

}  // namespace

extern "C" __attribute__((visibility("default"))) int app_main(int argc, char** argv) {
    record("args " + QByteArray::number(argc));
    for (int i = 0; i < argc; ++i) record("arg " + QByteArray(argv[i]).toHex());
    std::atexit([] { record("unloaded"); });

    qApp->installEventFilter(new ShowWatch);
    QObject::connect(qGuiApp, &QGuiApplication::fontDatabaseChanged, qApp, recordFonts);

    if (QWidget* view = engine::currentView()) {
        auto* layout = view->layout() ? view->layout() : new QVBoxLayout(view);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(new Content);
    }
    return qEnvironmentVariableIntValue("HOST_TEST_APP_RESULT");
}

// A second entry point, for starts that name one.
extern "C" __attribute__((visibility("default"))) int app_other_main(int argc, char** argv) {
    record("other " + QByteArray::number(argc));
    return 0;
}
