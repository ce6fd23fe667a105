#pragma once

// What the render tests do with every screen they draw: keep a picture of the window and
// check that no text is laid out off it.

#include <QCoreApplication>
#include <QLabel>
#include <QRect>
#include <QTest>
#include <QWidget>

#include "app_fixture.h"
#include "main.h"
#include "ui/network_image.h"

namespace testing {

// Draws the root view to "<name>-<language>.png" under $DAVAVI_SCREENSHOT_DIR (nothing
// when unset), once what was asked of it is laid out and the pictures it shows from the
// devserver's storage are in.
inline void shot(AppFixture& f, const QString& name, const QString& language) {
    const bool pictures = QTest::qWaitFor(
        [&] {
            for (NetworkImage* image : f.root()->findChildren<NetworkImage*>())
                if (image->isVisible() && !image->isLoaded() && !image->hasFailed()) return false;
            return true;
        },
        3000);
    if (!pictures) qWarning("%s: a picture was still loading", qPrintable(name));
    QCoreApplication::processEvents();
    AppFixture::screenshot(f.root(), name + QLatin1Char('-') + language);
}

// No visible label under `within` sticks out of the window at the left or the right (a
// sign of text cut off by the layout); labels scrolled out of view do not count.
inline void checkInside(AppFixture& f, QWidget* within) {
    QWidget* root = f.root();
    const QRect window = root->rect();
    for (QLabel* label : within->findChildren<QLabel*>()) {
        if (!label->isVisibleTo(root) || label->text().isEmpty()) continue;
        const QRect r(label->mapTo(root, QPoint(0, 0)), label->size());
        if (!window.intersects(r)) continue;
        QVERIFY2(r.left() >= 0 && r.right() <= window.right(),
                 qPrintable(label->objectName() + QStringLiteral(": ") + label->text()));
    }
}

}  // namespace testing
