#pragma once

// A stand-in for the engine's plain API, linked into the host's unit tests in place of the
// engine: it records what the host asks, in order, and does what the host relies on (a view
// to put into the window, a next-frame callback that runs once after a frame).

#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <list>
#include <set>
#include <string>
#include <vector>

#include <engine/embedding.h>

struct FakeEngine {
    // What the host asked, in order: "create 1280x720", "registrar FileSelectorPlugin",
    // "plugin FileSelectorPlugin", "callback", "redraw", "fonts", "destroy", ...
    QStringList calls;

    // 0: the DPI of the screen behind the monitor handle; otherwise this value.
    unsigned dpi = 0;
    QList<EngineMonitorHandle> monitorsAsked;

    bool failCreation = false;
    std::set<unsigned> handledMessages;
    EngineLResult handledResult = 42;
    QList<unsigned> offeredMessages;

    // The last start description, copied.
    std::u16string assetsPath, icuDataPath, appLibraryPath;
    std::string entryPoint;
    std::vector<std::string> arguments;
    int32_t graphicsPreference = -1, threadPolicy = -1;
    int width = 0, height = 0;

    QPointer<QWidget> view;
    int controllersAlive = 0;
    int framesDrawn = 0;
};

FakeEngine& fakeEngine();
void resetFakeEngine();

// Draws a frame now: runs the next-frame callback, if one is set, and drops it.
void fakeEngineDrawFrame();
