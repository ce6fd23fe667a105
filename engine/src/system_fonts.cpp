#include "system_fonts.h"

#include <QApplication>
#include <QFontDatabase>
#include <QWidget>

#if defined(ENGINE_HAVE_FONTCONFIG)
#include <fontconfig/fontconfig.h>
#endif

namespace engine {

namespace {

#if defined(ENGINE_HAVE_FONTCONFIG)
// Any installed font file; used only to make Qt rebuild its database.
QString anyInstalledFontFile() {
    QString path;
    FcPattern* pattern = FcPatternCreate();
    FcObjectSet* objects = FcObjectSetBuild(FC_FILE, nullptr);
    if (FcFontSet* fonts = FcFontList(nullptr, pattern, objects)) {
        for (int i = 0; i < fonts->nfont && path.isEmpty(); ++i) {
            FcChar8* file = nullptr;
            if (FcPatternGetString(fonts->fonts[i], FC_FILE, 0, &file) == FcResultMatch)
                path = QString::fromUtf8(reinterpret_cast<const char*>(file));
        }
        FcFontSetDestroy(fonts);
    }
    FcObjectSetDestroy(objects);
    FcPatternDestroy(pattern);
    return path;
}
#endif

}  // namespace

void reloadSystemFonts() {
#if defined(ENGINE_HAVE_FONTCONFIG)
    // fontconfig keeps the font list it scanned at start; reinitialising rescans the font
    // folders, so added files appear and removed ones go.
    FcInitReinitialize();
    // Qt rebuilds its database from fontconfig only when an application font is removed: one
    // added and removed again asks for exactly that through the public API, and the
    // application's own fonts are registered anew with the rebuilt database.
    const QString probe = anyInstalledFontFile();
    const int id = probe.isEmpty() ? -1 : QFontDatabase::addApplicationFont(probe);
    if (id >= 0) QFontDatabase::removeApplicationFont(id);
#endif
    // Widgets resolve their fonts again and redraw with what is installed now.
    const auto widgets = QApplication::allWidgets();
    for (QWidget* widget : widgets) {
        QEvent change(QEvent::ApplicationFontChange);
        QCoreApplication::sendEvent(widget, &change);
        widget->update();
    }
}

}  // namespace engine
