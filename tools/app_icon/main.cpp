// Writes the program's icon group from its artwork:
//   app_icon_gen <artwork.svg> <icon.ico>
#include <QFile>
#include <QGuiApplication>

#include <cstdio>

#include "icon_file.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: app_icon_gen <artwork.svg> <icon.ico>\n");
        return 2;
    }
    // Drawing needs no screen.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // The platform is chosen while this object is built, so the variable has to be set before it.
    QGuiApplication application(argc, argv);
    const QByteArray icon =
        app_icon::iconFile(QString::fromLocal8Bit(argv[1]), app_icon::programIconImages());
    // iconFile returns no bytes when the artwork could not be loaded.
    if (icon.isEmpty()) {
        std::fprintf(stderr, "app_icon_gen: %s is no readable SVG\n", argv[1]);
        return 1;
    }
    QFile out(QString::fromLocal8Bit(argv[2]));
    // Comparing the written length makes a short write fail as well as an outright error.
    if (!out.open(QIODevice::WriteOnly) || out.write(icon) != icon.size()) {
        std::fprintf(stderr, "app_icon_gen: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
