// The yardstick for the start-up benchmark: a bare Qt Widgets window with one label.
#include <QApplication>
#include <QLabel>

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    QLabel label(QStringLiteral("mobile"));
    label.setWindowTitle(QStringLiteral("mobile"));
    label.resize(1280, 720);
    label.show();
    return application.exec();
}
