// What the kit's pieces show under the theme's style sheet: ticked boxes with their tick,
// the drop-down's arrow, and a dragged row drawn raised under the pointer.

#include <QtTest>

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QStyleOptionButton>
#include <QVBoxLayout>

#include "core/theme/app_theme.h"
#include "ink_columns.h"
#include "ui/dialog.h"
#include "ui/reorderable_list.h"
#include "ui/styling.h"
#include "ui/widgets.h"

namespace {

// The distinct colours of an area, each channel rounded to steps of 32.
QSet<QRgb> coloursIn(const QImage& image, const QRect& area) {
    QSet<QRgb> colours;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) {
            const QColor c = image.pixelColor(x, y);
            colours.insert(qRgb(c.red() / 32 * 32, c.green() / 32 * 32, c.blue() / 32 * 32));
        }
    return colours;
}

int lightPixels(const QImage& image, const QRect& area) {
    int count = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (image.pixelColor(x, y).lightness() > 220) ++count;
    return count;
}

}  // namespace

class UiLookTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The sign-in's first frame shows a box that can be ticked: the theme's pictures (the tick,
    // the drop-down's arrow) are drawn without loading Qt SVG or any image plug-in, each a
    // library more to load and relocate at start. First of the cases: saving a screenshot
    // (DAVAVI_SCREENSHOT_DIR) has Qt's picture writer load every image plug-in.
    void themePicturesLoadNoLibraries_data() {
        QTest::addColumn<bool>("dark");
        QTest::newRow("light") << false;
        QTest::newRow("dark") << true;
    }
    void themePicturesLoadNoLibraries() {
        QFETCH(bool, dark);
        styling::setTheme(dark ? AppTheme::darkTheme() : AppTheme::lightTheme());
        QWidget page;
        styling::apply(&page);
        auto* column = new QVBoxLayout(&page);
        auto* ticked = new QCheckBox(QStringLiteral("Beni hatırla"), &page);
        ticked->setChecked(true);
        column->addWidget(ticked);
        auto* dropDown = new QComboBox(&page);
        dropDown->addItem(QStringLiteral("Garson"));
        column->addWidget(dropDown);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        const QImage drawn = page.grab().toImage();
        QVERIFY(!drawn.isNull());
        QFile maps(QStringLiteral("/proc/self/maps"));
        QVERIFY(maps.open(QIODevice::ReadOnly));
        const QString loaded = QString::fromLocal8Bit(maps.readAll());
        QVERIFY(!loaded.contains(QLatin1String("libQt6Svg")));
        QVERIFY(!loaded.contains(QLatin1String("/imageformats/")));
        QVERIFY(!loaded.contains(QLatin1String("/iconengines/")));
        styling::setTheme(AppTheme::lightTheme());
    }

    void tickedBoxShowsItsTick_data() {
        QTest::addColumn<bool>("dark");
        QTest::addColumn<QString>("ownRule");
        QTest::newRow("light") << false << QString();
        QTest::newRow("dark") << true << QString();
        // The working hours' "closed" box fills itself red.
        const QString red = QStringLiteral(
            "QCheckBox::indicator:checked { background: #EF4444; border-color: #EF4444;"
            " image: url(:/app/check.shape); }");
        QTest::newRow("light, red fill") << false << red;
        QTest::newRow("dark, red fill") << true << red;
    }
    void tickedBoxShowsItsTick() {
        QFETCH(bool, dark);
        QFETCH(QString, ownRule);
        styling::setTheme(dark ? AppTheme::darkTheme() : AppTheme::lightTheme());
        QWidget page;
        styling::apply(&page);
        page.setObjectName(QStringLiteral("page"));
        page.setAttribute(Qt::WA_StyledBackground);
        auto* column = new QVBoxLayout(&page);
        auto* ticked = new QCheckBox(&page);
        auto* empty = new QCheckBox(&page);
        ticked->setChecked(true);
        ticked->setStyleSheet(ownRule);
        column->addWidget(ticked);
        column->addWidget(empty);
        page.resize(120, 100);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        const auto indicator = [](QCheckBox* box) {
            QStyleOptionButton option;
            option.initFrom(box);
            return box->style()->subElementRect(QStyle::SE_CheckBoxIndicator, &option, box);
        };
        const QImage tickedImage = ticked->grab().toImage();
        const QImage emptyImage = empty->grab().toImage();
        const QRect tickedArea = indicator(ticked).adjusted(3, 3, -3, -3);
        const QRect emptyArea = indicator(empty).adjusted(3, 3, -3, -3);
        // Inside the ticked box: the fill and the tick on it; inside the empty one, one colour.
        QVERIFY2(lightPixels(tickedImage, tickedArea) >= 6,
                 qPrintable(QString::number(lightPixels(tickedImage, tickedArea))));
        QVERIFY(coloursIn(tickedImage, tickedArea).size() >= 2);
        QCOMPARE(coloursIn(emptyImage, emptyArea).size(), 1);
        QVERIFY(coloursIn(tickedImage, tickedArea) != coloursIn(emptyImage, emptyArea));
        const QString dir = qEnvironmentVariable("DAVAVI_SCREENSHOT_DIR");
        if (!dir.isEmpty())
            page.grab().save(dir +
                             QStringLiteral("/checkbox-%1%2.png")
                                 .arg(dark ? QStringLiteral("dark") : QStringLiteral("light"),
                                      ownRule.isEmpty() ? QString() : QStringLiteral("-red")));
        styling::setTheme(AppTheme::lightTheme());
    }

    // While dragged, the row is drawn as a raised card under the pointer, not as a blank.
    void draggedRowIsDrawnRaised() {
        QWidget page;
        styling::apply(&page);
        auto* column = new QVBoxLayout(&page);
        auto* list = new ReorderableList(&page);
        column->addWidget(list);
        for (const char* name : {"Başlangıçlar", "Salatalar", "Tatlılar"}) {
            auto* row = new QLabel(QString::fromUtf8(name));
            row->setStyleSheet(QStringLiteral("QLabel { color: #1E293B; padding: 12px; }"));
            list->addRow(row);
        }
        page.resize(400, 300);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        QWidget* handle = list->handle(0);
        const QPoint start = handle->rect().center();
        QTest::mousePress(handle, Qt::LeftButton, {}, start);
        for (int dy = 4; dy <= 60; dy += 8) {
            QMouseEvent move(QEvent::MouseMove, QPointF(start + QPoint(0, dy)),
                             handle->mapToGlobal(QPointF(start + QPoint(0, dy))), Qt::NoButton,
                             Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(handle, &move);
        }
        auto* ghost = list->findChild<QWidget*>(QStringLiteral("dragGhost"));
        QVERIFY(ghost && ghost->isVisible());
        QVERIFY(ghost->graphicsEffect());  // its shadow
        // Under the pointer: moved down with it.
        QVERIFY(list->row(0));
        QVERIFY(ghost->y() > list->row(0)->parentWidget()->y() + 40);
        // It shows the row: the text's dark pixels on the card.
        const QImage shown = list->viewport()->grab().toImage();
        const QRect at(ghost->mapTo(list->viewport(), QPoint(0, 0)), ghost->size());
        QVERIFY(coloursIn(shown, at.intersected(shown.rect())).size() >= 3);
        // Beside the text the card itself shows, not the page's background behind the row.
        Card probe(&page, 0);
        probe.resize(40, 40);
        probe.show();
        const QColor card = probe.grab().toImage().pixelColor(20, 20);
        const QColor pageColour = page.grab().toImage().pixelColor(1, 1);
        QVERIFY(card != pageColour);
        const QPoint beside = at.topLeft() + QPoint(at.width() - 12, at.height() / 2);
        QCOMPARE(shown.pixelColor(beside * shown.devicePixelRatio()), card);
        const QString dir = qEnvironmentVariable("DAVAVI_SCREENSHOT_DIR");
        if (!dir.isEmpty()) page.grab().save(dir + QStringLiteral("/reorder-drag.png"));
        QTest::mouseRelease(handle, Qt::LeftButton, {}, start + QPoint(0, 60));
        QTRY_VERIFY(!list->findChild<QWidget*>(QStringLiteral("dragGhost")));
    }

    // A dialog's title starts at the leading edge of the window's direction, even when its
    // own letters are Latin.
    void dialogTitleStartsAtTheLeadingEdge_data() {
        QTest::addColumn<bool>("rightToLeft");
        QTest::newRow("left to right") << false;
        QTest::newRow("right to left") << true;
    }
    void dialogTitleStartsAtTheLeadingEdge() {
        QFETCH(bool, rightToLeft);
        QWidget window;
        window.setLayoutDirection(rightToLeft ? Qt::RightToLeft : Qt::LeftToRight);
        window.resize(800, 600);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        auto* dialog = new AppDialog(&window, QStringLiteral("Yeni Kategori"));
        dialog->setMessage(QStringLiteral("—"));
        QCoreApplication::processEvents();
        auto* title = dialog->findChild<QLabel*>(QStringLiteral("dialogTitle"));
        QVERIFY(title);
        const QImage shown = title->grab().toImage();
        const auto [left, right] = testing::inkColumns(
            shown,
            [](const QColor& pixel, const QColor& background) { return pixel != background; });
        QVERIFY(right > left);
        if (rightToLeft)
            QVERIFY2(
                right > shown.width() * 3 / 4 && left > shown.width() / 4,
                qPrintable(QStringLiteral("%1..%2 of %3").arg(left).arg(right).arg(shown.width())));
        else
            QVERIFY2(left < shown.width() / 4,
                     qPrintable(QStringLiteral("%1 of %2").arg(left).arg(shown.width())));
        dialog->close();
    }
};

QTEST_MAIN(UiLookTest)
#include "tst_ui_look.moc"
