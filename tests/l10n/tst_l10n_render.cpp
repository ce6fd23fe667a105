// Every script of the UI languages is drawn with real glyphs by the application's font
// (Inter, with the Noto fonts as fallback): a label per script is laid out, each glyph it uses
// is checked to be a real one (no missing-glyph box), each character to be covered by a font
// of the fallback chain, and the label is drawn offscreen to a PNG for a person to look at.

#include <QApplication>
#include <QDir>
#include <QFontDatabase>
#include <QGlyphRun>
#include <QLabel>
#include <QRawFont>
#include <QTextLayout>
#include <QtTest>

#include "core/theme/app_theme.h"
#include "l10n/app_localizations.h"

namespace {

struct Script {
    const char* name;
    QFontDatabase::WritingSystem writingSystem;
    QStringList codes;
};

// Texts of the languages written in each script, as the tables of those languages give
// them: the template of tablesWillBeAdded filled with 5, 11 and 15.
const QHash<QString, QString> kSamples = {
    {"az", "5 masa əlavə ediləcək (Masa 11 - Masa 15)"},
    {"cs", "5 stolů bude přidáno (Stůl 11 - Stůl 15)"},
    {"de", "5 Tische werden hinzugefügt (Tisch 11 - Tisch 15)"},
    {"ro", "5 mese vor fi adăugate (Masa 11 - Masa 15)"},
    {"tr", "5 masa eklenecek (Masa 11 - Masa 15)"},
    {"vi", "5 bàn sẽ được thêm (Bàn 11 - Bàn 15)"},
    {"bg", "5 маси ще бъдат добавени (Маса 11 - Маса 15)"},
    {"kk", "5 үстел қосылады (Үстел 11 - Үстел 15)"},
    {"ru", "Будет добавлено 5 столиков (Столик 11 - Столик 15)"},
    {"sr", "5 столова биће додато (Сто 11 - Сто 15)"},
    {"uk", "5 столів буде додано (Стіл 11 - Стіл 15)"},
    {"el", "5 τραπέζια θα προστεθούν (Τραπέζι 11 - Τραπέζι 15)"},
    {"ar", "سيتم إضافة 5 طاولات (طاولة 11 - طاولة 15)"},
    {"fa", "5 میز اضافه خواهد شد (میز 11 - میز 15)"},
    {"ur", "5 میزیں شامل ہوں گی (میز 11 - میز 15)"},
    {"he", "5 שולחנות יתווספו (שולחן 11 - שולחן 15)"},
    {"hi", "5 टेबल जोड़ी जाएंगी (टेबल 11 - टेबल 15)"},
    {"bn", "5 টেবিল যোগ হবে (টেবিল 11 - টেবিল 15)"},
    {"ta", "5 மேசைகள் சேர்க்கப்படும் (மேசை 11 - மேசை 15)"},
    {"th", "จะเพิ่ม 5 โต๊ะ (โต๊ะ 11 - โต๊ะ 15)"},
    {"ka", "5 მაგიდა დაემატება (მაგიდა 11 - მაგიდა 15)"},
    {"ja", "5 テーブルが追加されます（テーブル 11 - テーブル 15）"},
    {"ko", "5개 테이블이 추가됩니다 (테이블 11 - 테이블 15)"},
    {"zh", "将添加 5 个桌位（桌位 11 - 桌位 15）"},
};

const QList<Script> kScripts = {
    {"latin", QFontDatabase::Latin, {"az", "cs", "de", "ro", "tr", "vi"}},
    {"cyrillic", QFontDatabase::Cyrillic, {"bg", "kk", "ru", "sr", "uk"}},
    {"greek", QFontDatabase::Greek, {"el"}},
    {"arabic", QFontDatabase::Arabic, {"ar", "fa", "ur"}},
    {"hebrew", QFontDatabase::Hebrew, {"he"}},
    {"devanagari", QFontDatabase::Devanagari, {"hi"}},
    {"bengali", QFontDatabase::Bengali, {"bn"}},
    {"tamil", QFontDatabase::Tamil, {"ta"}},
    {"thai", QFontDatabase::Thai, {"th"}},
    {"georgian", QFontDatabase::Georgian, {"ka"}},
    {"japanese", QFontDatabase::Japanese, {"ja"}},
    {"korean", QFontDatabase::Korean, {"ko"}},
    {"chinese", QFontDatabase::SimplifiedChinese, {"zh"}},
};

// The lines a script's label shows: the sample, then two texts of the language's own table.
QStringList linesOf(const Script& script) {
    QStringList lines;
    for (const QString& code : script.codes) {
        const auto table = lookupAppLocalizations(code);
        lines << kSamples.value(code) << table->settingsTitle() + " · " + table->cancel();
    }
    return lines;
}

// Glyph runs of the text as the font lays it out; a run whose font lacks a character shows
// glyph 0, the missing-glyph box.
QList<QGlyphRun> layOut(const QString& text, const QFont& font) {
    QTextLayout layout(text, font);
    layout.beginLayout();
    while (layout.createLine().isValid()) {
    }
    layout.endLayout();
    return layout.glyphRuns();
}

}  // namespace

class L10nRenderTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void scripts_data();
    void scripts();
};

void L10nRenderTest::initTestCase() {
    QVERIFY(QDir().mkpath(L10N_RENDER_DIR));
    QVERIFY2(AppTheme::fontFamily() == "Inter", qPrintable(AppTheme::fontFamily()));
}

void L10nRenderTest::scripts_data() {
    QTest::addColumn<int>("index");
    for (int i = 0; i < kScripts.size(); ++i) QTest::newRow(kScripts[i].name) << i;
}

void L10nRenderTest::scripts() {
    QFETCH(int, index);
    const Script& script = kScripts[index];
    const QFont font = AppTheme::font(20);
    const QStringList lines = linesOf(script);

    // The fonts that can draw the script: the application's own families, then every
    // installed family declared for the writing system (fontconfig's fallback picks among
    // them). Raw fonts are opened on first need.
    QStringList families = font.families() + QFontDatabase::families(script.writingSystem);
    QHash<QString, QRawFont> opened;
    const auto covered = [&](uint c) {
        for (const QString& family : families) {
            auto it = opened.find(family);
            if (it == opened.end()) it = opened.insert(family, QRawFont::fromFont(QFont(family)));
            if (it->isValid() && it->supportsCharacter(c)) return true;
        }
        return false;
    };

    QStringList usedFamilies;
    for (const QString& line : lines) {
        for (const uint c : line.toUcs4()) {
            if (QChar::isSpace(c)) continue;
            QVERIFY2(
                covered(c),
                qPrintable(
                    QStringLiteral("U+%1 in \"%2\"").arg(c, 4, 16, QLatin1Char('0')).arg(line)));
        }
        const QList<QGlyphRun> runs = layOut(line, font);
        QVERIFY(!runs.isEmpty());
        for (const QGlyphRun& run : runs) {
            const QList<quint32> glyphs = run.glyphIndexes();
            QVERIFY2(!glyphs.contains(0), qPrintable("missing glyph in \"" + line + "\""));
            // Only a run whose glyphs are all real is asked for its family.
            usedFamilies << run.rawFont().familyName();
        }
    }
    usedFamilies.removeDuplicates();
    qInfo().noquote() << script.name << "drawn with" << usedFamilies.join(", ");

    QLabel label(lines.join('\n'));
    label.setFont(font);
    label.setMargin(16);
    label.setAutoFillBackground(true);
    label.setStyleSheet("QLabel { background: white; color: #1F2937; }");
    const bool rightToLeft = script.writingSystem == QFontDatabase::Arabic ||
                             script.writingSystem == QFontDatabase::Hebrew;
    label.setLayoutDirection(rightToLeft ? Qt::RightToLeft : Qt::LeftToRight);
    label.setAlignment(Qt::AlignLeading | Qt::AlignVCenter);
    label.resize(label.sizeHint().expandedTo(QSize(640, 0)));
    const QImage image = label.grab().toImage();
    const QString file = QStringLiteral(L10N_RENDER_DIR "/%1.png").arg(script.name);
    QVERIFY(image.save(file));

    // Ink on the page: text was drawn, not only the background.
    int dark = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qGray(image.pixel(x, y)) < 128) ++dark;
    QVERIFY2(dark > 200, qPrintable(file));
}

QTEST_MAIN(L10nRenderTest)
#include "tst_l10n_render.moc"
