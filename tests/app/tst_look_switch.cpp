// A switch of the system's look while a place is open: every place of the table, started in
// one look and switched to the other where it stands, shows what the same place started in
// that look shows — each text, placeholder and icon in the same ink on the same back, and
// the window the same picture, in both directions.

#include <QtTest>

#include "app_fixture.h"
#include "core/theme/app_theme.h"
#include "look_contrast.h"
#include "main.h"
#include "places.h"
#include "ui/localization_scope.h"
#include "ui/overlay.h"
#include "ui/styling.h"

namespace {

// What a place shows in a look: the ink and back of each text and icon, and the picture.
struct Shown {
    QList<testing::InkSample> samples;
    QImage picture;
    qreal scale = 1;
    // The visible widgets in the window's coordinates, each after those that hold it.
    QList<QPair<QRect, QString>> parts;
};

Shown shown(DAVaviApp* root) {
    QWidget* within = Overlay::top(root);
    Shown s;
    // Measuring takes the focus away first, so the picture has no caret or focus ring.
    s.samples = testing::inkSamples(root, within ? within : root);
    s.picture = root->grab().toImage().convertToFormat(QImage::Format_RGB32);
    s.scale = s.picture.width() / qreal(root->width());
    for (QWidget* w : root->findChildren<QWidget*>())
        if (w->isVisibleTo(root))
            s.parts.append({QRect(w->mapTo(root, QPoint(0, 0)), w->size()),
                            QString::fromLatin1(w->metaObject()->className()) + QLatin1Char('#') +
                                w->objectName()});
    return s;
}

// Channels further apart than this are another colour, not the anti-aliasing of a glyph
// that one pixel moved.
constexpr int kColourTolerance = 24;
// How far apart the same part may lie in the two pictures.
constexpr int kShift = 4;
// As many differing pixels as a small icon's strokes.
constexpr int kPartPixels = 24;

bool sameColour(const QColor& a, const QColor& b) {
    return qAbs(a.red() - b.red()) <= kColourTolerance &&
           qAbs(a.green() - b.green()) <= kColourTolerance &&
           qAbs(a.blue() - b.blue()) <= kColourTolerance;
}

QString key(const testing::InkSample& s) {
    return s.widget + QLatin1Char('\t') + s.text.left(32).simplified() + QLatin1Char('\t') + s.kind;
}

// What the switched place shows otherwise than the fresh one: the samples whose ink or back
// differ, those only one of them has, and the widgets under the pixels that differ.
QStringList differences(const Shown& switched, const Shown& fresh) {
    QStringList out;
    QMultiHash<QString, const testing::InkSample*> wanted;
    for (const testing::InkSample& s : fresh.samples) wanted.insert(key(s), &s);
    for (const testing::InkSample& s : switched.samples) {
        const QString k = key(s);
        const testing::InkSample* match = nullptr;
        for (auto it = wanted.find(k); it != wanted.end() && it.key() == k; ++it)
            if (sameColour((*it)->ink, s.ink) && sameColour((*it)->back, s.back)) {
                match = *it;
                wanted.erase(it);
                break;
            }
        if (match) continue;
        const testing::InkSample* other = wanted.value(k);
        out << QStringLiteral("switched %1, fresh %2")
                   .arg(s.line(),
                        other ? other->ink.name() + QStringLiteral(" on ") + other->back.name()
                              : QStringLiteral("nothing"));
        if (other) wanted.remove(k, other);
    }
    for (const testing::InkSample* s : std::as_const(wanted))
        out << QStringLiteral("only fresh: %1").arg(s->line());

    if (switched.picture.size() != fresh.picture.size()) {
        out << QStringLiteral("pictures of other sizes");
        return out;
    }
    // The pixels that differ, counted by the innermost widget they belong to.
    const auto partAt = [&fresh](const QPoint& at) {
        for (auto it = fresh.parts.crbegin(); it != fresh.parts.crend(); ++it)
            if (it->first.contains(at)) return it->second;
        return QStringLiteral("the window");
    };
    QMap<QString, int> where;
    const int width = fresh.picture.width();
    const int height = fresh.picture.height();
    // A pixel the other picture has within a few pixels of it: a part laid out a few pixels
    // apart (a field's frame a pixel thinner in one look, a sheet sized to its fields), not
    // another colour.
    const auto nearby = [&](const QImage& in, int x, int y, QRgb colour) {
        for (int dy = -kShift; dy <= kShift; ++dy)
            for (int dx = -kShift; dx <= kShift; ++dx) {
                const int nx = x + dx;
                const int ny = y + dy;
                if (nx >= 0 && ny >= 0 && nx < width && ny < height &&
                    sameColour(QColor(in.pixel(nx, ny)), QColor(colour)))
                    return true;
            }
        return false;
    };
    for (int y = 0; y < height; ++y) {
        const auto* a = reinterpret_cast<const QRgb*>(switched.picture.constScanLine(y));
        const auto* b = reinterpret_cast<const QRgb*>(fresh.picture.constScanLine(y));
        for (int x = 0; x < width; ++x) {
            if (sameColour(QColor(a[x]), QColor(b[x]))) continue;
            if (nearby(fresh.picture, x, y, a[x]) && nearby(switched.picture, x, y, b[x])) continue;
            ++where[partAt(QPoint(qFloor(x / fresh.scale), qFloor(y / fresh.scale)))];
        }
    }
    // A few pixels are a glyph's edge drawn a hair apart; a colour left behind covers a
    // part (an icon's strokes, a card).
    for (auto it = where.cbegin(); it != where.cend(); ++it)
        if (it.value() >= kPartPixels)
            out << QStringLiteral("%1 pixels differ in %2").arg(it.value()).arg(it.key());
    return out;
}

}  // namespace

class LookSwitchTest : public QObject {
    Q_OBJECT

    static void addPlaces(const QString& group) {
        QTest::addColumn<QString>("place");
        QTest::addColumn<QString>("language");
        for (const testing::Place& place : testing::places())
            if (place.group == group)
                QTest::newRow(qPrintable(place.name)) << place.name << QStringLiteral("tr");
    }

    // Opens the place fresh in one look and switches it to the other: what it showed, and
    // what it shows after the switch.
    static std::pair<Shown, Shown> startedThenSwitched(const testing::Place& place,
                                                       const QString& language, bool dark,
                                                       QString& failure) {
        SystemThemeSource::instance().setDark(dark);
        AppFixture f(language);
        LocalizationScope::setLocale(language);
        DAVaviApp* root = f.root();
        if (!place.open(f)) {
            failure = QStringLiteral("the place did not open");
            return {};
        }
        testing::awaitStill(f);
        if (styling::theme().dark != dark) failure = QStringLiteral("not started in its look");
        Shown fresh = shown(root);
        QString file = place.name + QLatin1Char('-') + language;
        file.replace(QLatin1Char(' '), QLatin1Char('-'));
        AppFixture::screenshot(
            root, QStringLiteral("look-fresh-%1-%2")
                      .arg(file, dark ? QLatin1String("dark") : QLatin1String("light")));
        SystemThemeSource::instance().setDark(!dark);
        testing::awaitStill(f);
        if (styling::theme().dark == dark) failure = QStringLiteral("the look did not switch");
        Shown switched = shown(root);
        AppFixture::screenshot(root, QStringLiteral("look-switched-%1-%2")
                                         .arg(file, dark ? QLatin1String("dark-to-light")
                                                         : QLatin1String("light-to-dark")));
        return {std::move(fresh), std::move(switched)};
    }

    static void switchedAsStartedFresh() {
        QFETCH(QString, place);
        QFETCH(QString, language);
        const testing::Place* found = testing::placeNamed(place);
        QVERIFY(found);
        QString failure;
        const auto [light, toDark] = startedThenSwitched(*found, language, false, failure);
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
        const auto [dark, toLight] = startedThenSwitched(*found, language, true, failure);
        QVERIFY2(failure.isEmpty(), qPrintable(failure));

        QStringList failing;
        // Read in the new look, by the project's rule...
        for (const testing::InkSample& s : toDark.samples)
            if (!s.passes())
                failing << QStringLiteral("unreadable after light to dark: ") + s.line();
        // ...and the same as the place started in it.
        for (const QString& d : differences(toDark, dark))
            failing << QStringLiteral("light to dark: ") + d;
        for (const QString& d : differences(toLight, light))
            failing << QStringLiteral("dark to light: ") + d;
        // Each on a line of its own: a failure's message is cut short.
        for (const QString& line : std::as_const(failing)) qInfo("%s", qPrintable(line));
        QVERIFY2(failing.isEmpty(),
                 qPrintable(QStringLiteral("%1 differences, listed above").arg(failing.size())));
    }

private Q_SLOTS:
    void cleanup() {
        SystemThemeSource::instance().setDark(false);
        LocalizationScope::setLocale(QStringLiteral("tr"));
    }

    void groupsAreWalked() {
        QCOMPARE(testing::placeGroups(),
                 QStringList({"routes", "homes", "settings", "pages", "layers"}));
    }
    void routes_data() { addPlaces(QStringLiteral("routes")); }
    void routes() { switchedAsStartedFresh(); }
    void homes_data() { addPlaces(QStringLiteral("homes")); }
    void homes() { switchedAsStartedFresh(); }
    void settings_data() { addPlaces(QStringLiteral("settings")); }
    void settings() { switchedAsStartedFresh(); }
    void pages_data() { addPlaces(QStringLiteral("pages")); }
    void pages() { switchedAsStartedFresh(); }
    void layers_data() { addPlaces(QStringLiteral("layers")); }
    void layers() { switchedAsStartedFresh(); }
    // Right to left, the places where a switch left most behind.
    void inArabic_data() {
        QTest::addColumn<QString>("place");
        QTest::addColumn<QString>("language");
        for (const char* place : {"waiter", "kitchen", "reports", "workingHours",
                                  "menuTranslationsAI", "QR detail", "admin table categories"})
            QTest::newRow(place) << QString::fromLatin1(place) << QStringLiteral("ar");
    }
    void inArabic() { switchedAsStartedFresh(); }
};

QTEST_MAIN(LookSwitchTest)
#include "tst_look_switch.moc"
