// Texts drawn whole and in order: a field holding Latin, Arabic and an emoji shows every
// letter's top; a left-to-right address inside an Arabic sentence reads as it is written; a
// hex code in a message keeps its "x".

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QRawFont>
#include <QTextLayout>
#include <QtTest>

#include "app_fixture.h"
#include "await.h"
#include "contrast.h"
#include "core/di/injection.h"
#include "core/services/locale_service.h"
#include "features/admin/custom_domain/presentation/domain_settings_screen.h"
#include "form_openers.h"
#include "ui/overlay.h"
#include "ui/snack_bar.h"

namespace {

using testing::contrast;

// The first and last row of `image` inside `area` with a pixel that stands out from `paper`.
std::pair<int, int> inkRows(const QImage& image, const QRect& area, const QColor& paper) {
    int top = -1;
    int bottom = -1;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (contrast(image.pixelColor(x, y), paper) > 1.6) {
                if (top < 0) top = y;
                bottom = y;
                break;
            }
    return {top, bottom};
}

// How tall the letters of `text` are when nothing cuts them.
int freeInkHeight(const QString& text, const QFont& font, qreal scale) {
    QTextLayout layout(text, font);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    line.setLineWidth(4000);
    layout.endLayout();
    const QSize size(int(line.naturalTextWidth()) + 20, int(line.height()) * 3);
    QImage image(size * scale, QImage::Format_ARGB32);
    image.setDevicePixelRatio(scale);
    image.fill(Qt::white);
    {
        QPainter p(&image);
        p.setPen(Qt::black);
        layout.draw(&p, QPointF(10, line.height()));
    }
    const auto [top, bottom] = inkRows(image, QRect(QPoint(0, 0), image.size()), QColor(Qt::white));
    return top < 0 ? 0 : bottom - top + 1;
}

// Where the character at `index` of `text` is drawn in `label`, from the left.
qreal visualX(const QLabel* label, const QString& text, int index) {
    QTextLayout layout(text, label->font());
    QTextOption option;
    option.setTextDirection(label->layoutDirection());
    layout.setTextOption(option);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    line.setLineWidth(10000);
    layout.endLayout();
    // Where the glyph of that character is drawn.
    for (const QGlyphRun& run : layout.glyphRuns(index, 1))
        if (!run.positions().isEmpty()) return run.positions().first().x();
    return -1;
}

}  // namespace

using testing::openers;

class TextRenderTest : public QObject {
    Q_OBJECT
    std::unique_ptr<AppFixture> f;

private Q_SLOTS:
    void init() { f = std::make_unique<AppFixture>(QStringLiteral("tr")); }
    void cleanup() { f.reset(); }

    // A field shows the whole height of a text that mixes scripts: no top is cut.
    void mixedScriptsKeepTheirTops_data() {
        QTest::addColumn<QString>("form");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("language");
        QTest::newRow("QR name, Turkish") << "QR form"
                                          << "nameField" << QStringLiteral("Teras طاولة") << "tr";
        QTest::newRow("QR name, Arabic") << "QR form"
                                         << "nameField" << QStringLiteral("Teras طاولة") << "ar";
        QTest::newRow("editor product name")
            << "editor product dialog"
            << "productNameField" << QStringLiteral("Editör Test 🍕 …عربي") << "tr";
        QTest::newRow("menu product name")
            << "menu product sheet"
            << "nameField" << QStringLiteral("Editör Test 🍕 …عربي") << "ar";
    }
    void mixedScriptsKeepTheirTops() {
        QFETCH(QString, form);
        QFETCH(QString, field);
        QFETCH(QString, text);
        QFETCH(QString, language);
        testing::await(getIt.get<LocaleService>()->setLocaleByCode(language));
        QCoreApplication::processEvents();
        QVERIFY(openers().value(form)(*f));
        QLineEdit* edit = nullptr;
        QTRY_VERIFY((edit = f->root()->findChild<QLineEdit*>(field)) && edit->isVisible());
        edit->setText(text);
        // Drawn without the cursor, whose line would stand for the text's height.
        edit->window()->setFocus();
        edit->clearFocus();
        QCoreApplication::processEvents();
        const QImage shown = edit->grab().toImage();
        const qreal scale = shown.devicePixelRatio();
        // Inside the field's border.
        // Inside the field's border and its rounded corners.
        const QRect inner(QPoint(12, 3) * scale, (edit->size() - QSize(24, 6)) * scale);
        const QColor paper = shown.pixelColor(inner.left() + 2, inner.center().y());
        const auto [top, bottom] = inkRows(shown, inner, paper);
        QVERIFY(top >= 0);
        const int free = freeInkHeight(text, edit->font(), scale);
        AppFixture::screenshot(f->root(), QStringLiteral("mixed-scripts-") + QString(field) +
                                              QLatin1Char('-') + language);
        QVERIFY2(
            bottom - top + 1 >= free - 1,
            qPrintable(QStringLiteral("letters %1 px tall of %2").arg(bottom - top + 1).arg(free)));
        // With room above and below them: the text sits in the middle, not at the top edge.
        QVERIFY2(top > inner.top() + 2 * scale && bottom < inner.bottom() - 2 * scale,
                 qPrintable(
                     QStringLiteral("rows %1..%2 of %3").arg(top).arg(bottom).arg(inner.height())));
    }

    // The big percentage of the bulk price dialog, squeezed in a crowded card, keeps the
    // bottom of its figures.
    void theBulkPercentageIsDrawnWhole_data() {
        QTest::addColumn<QString>("language");
        for (const char* language : {"tr", "en", "ar"})
            QTest::newRow(language) << QString::fromLatin1(language);
    }
    void theBulkPercentageIsDrawnWhole() {
        QFETCH(QString, language);
        testing::await(getIt.get<LocaleService>()->setLocaleByCode(language));
        QCoreApplication::processEvents();
        QVERIFY(openers().value(QStringLiteral("bulk price dialog"))(*f));
        QLineEdit* edit = nullptr;
        QTRY_VERIFY((edit = f->root()->findChild<QLineEdit*>(QStringLiteral("percentageField"))) &&
                    edit->isVisible());
        QCOMPARE(edit->text(), QStringLiteral("10.0"));
        // The dialog keeps the focus in the field; one that cannot be typed in draws no cursor,
        // whose line would stand for the figures' height.
        edit->setReadOnly(true);
        QCoreApplication::processEvents();
        AppFixture::screenshot(f->root(), QStringLiteral("bulk-percentage-") + language);
        const QImage shown = edit->grab().toImage();
        const qreal scale = shown.devicePixelRatio();
        // Above the line under the field and inside its rounded ends.
        const QRect inner(QPoint(12, 0) * scale, (edit->size() - QSize(24, 4)) * scale);
        const QColor paper = shown.pixelColor(inner.left() + 2, inner.center().y());
        const auto [top, bottom] = inkRows(shown, inner, paper);
        QVERIFY(top >= 0);
        const int free = freeInkHeight(edit->text(), edit->font(), scale);
        QVERIFY2(
            bottom - top + 1 >= free - 1,
            qPrintable(QStringLiteral("figures %1 px tall of %2").arg(bottom - top + 1).arg(free)));
    }

    // "(بدون http://)": the address reads left to right inside its brackets.
    void theDomainHintKeepsTheAddressInOrder() {
        testing::await(getIt.get<LocaleService>()->setLocaleByCode(QStringLiteral("ar")));
        QCoreApplication::processEvents();
        f->signIn(QStringLiteral("admin"));
        f->go(QStringLiteral("/admin"));
        auto* screen = new DomainSettingsScreen;
        AppRouter::router()->push(screen);
        QTRY_VERIFY(!screen->isLoading());
        auto* hint = screen->findChild<QLabel*>(QStringLiteral("domainHelperText"));
        QVERIFY(hint);
        QCOMPARE(hint->layoutDirection(), Qt::RightToLeft);
        AppFixture::screenshot(f->root(), QStringLiteral("domain-hint-ar"));
        const QString text = hint->text();
        const int h = int(text.indexOf(QStringLiteral("http")));
        QVERIFY(h > 0);
        const int slash = int(text.indexOf(QStringLiteral("//"), h)) + 1;
        const int open = int(text.lastIndexOf(QLatin1Char('('), h));
        const int close = int(text.indexOf(QLatin1Char(')'), slash));
        QVERIFY(open >= 0 && close > slash);
        // "http" then ":" then "//", from left to right, between the brackets.
        const qreal xh = visualX(hint, text, h);
        const qreal xColon = visualX(hint, text, h + 4);
        const qreal xSlash = visualX(hint, text, slash);
        QVERIFY2(xh < xColon && xColon < xSlash,
                 qPrintable(QStringLiteral("%1 %2 %3 in %4")
                                .arg(xh)
                                .arg(xColon)
                                .arg(xSlash)
                                .arg(QString::fromLatin1(text.toUtf8().toHex(' ')))));
        QVERIFY(visualX(hint, text, close) < xh);
        QVERIFY(visualX(hint, text, open) > xSlash);
        AppFixture::screenshot(f->root(), QStringLiteral("domain-hint-ar"));
    }

    // A message naming a byte ("0x06") draws the letter x, not a times sign.
    void aHexCodeKeepsItsX() {
        f->root();
        showErrorSnackBar(f->root(), QStringLiteral("Hata: yazarkasa 0x06 yanıtını verdi"));
        QLabel* text = nullptr;
        QTRY_VERIFY((text = f->root()->findChild<QLabel*>(QStringLiteral("snackBarText"))));
        const QString shown = text->text();
        const int x = int(shown.indexOf(QStringLiteral("0x06"))) + 1;
        QVERIFY(x > 0);
        QTextLayout layout(shown, text->font());
        layout.beginLayout();
        layout.createLine().setLineWidth(10000);
        layout.endLayout();
        // The glyph drawn for the x, against the font's own glyph for the letter.
        QRawFont used;
        quint32 drawn = 0;
        for (const QGlyphRun& run : layout.glyphRuns(x, 1)) {
            if (run.glyphIndexes().isEmpty()) continue;
            used = run.rawFont();
            drawn = run.glyphIndexes().first();
        }
        QVERIFY(used.isValid());
        const QList<quint32> letter = used.glyphIndexesForString(QStringLiteral("x"));
        QCOMPARE(drawn, letter.value(0));
        AppFixture::screenshot(f->root(), QStringLiteral("hex-code-message"));
    }
};

QTEST_MAIN(TextRenderTest)
#include "tst_text_render.moc"
