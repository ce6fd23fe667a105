// The root view's localization scope: the tables every widget reads, the toolkit's own texts
// in the same language, right-to-left layout, and the LanguageChange that makes open screens
// set their texts again.

#include <QApplication>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>
#include <QtTest>

#include <memory>

#include "core/services/locale_service.h"
#include "l10n/app_localizations.h"
#include "ui/localization_scope.h"

namespace {

// A screen as the application writes them: texts set in retranslate(), at construction and
// on every LanguageChange.
class Screen : public QWidget {
public:
    explicit Screen(QWidget* parent = nullptr) : QWidget(parent) {
        auto* layout = new QVBoxLayout(this);
        title = new QLabel(this);
        layout->addWidget(title);
        retranslate();
    }

    void retranslate() {
        ++retranslations;
        if (const AppLocalizations* l10n = AppLocalizations::of(this))
            title->setText(l10n->cancel());
    }

    QLabel* title = nullptr;
    int retranslations = 0;

protected:
    void changeEvent(QEvent* event) override {
        if (event->type() == QEvent::LanguageChange) retranslate();
        QWidget::changeEvent(event);
    }
};

// A label inside a screen that counts the LanguageChange events reaching it.
class CountingLabel : public QLabel {
public:
    using QLabel::QLabel;
    int changes = 0;

protected:
    void changeEvent(QEvent* event) override {
        if (event->type() == QEvent::LanguageChange) ++changes;
        QLabel::changeEvent(event);
    }
};

QString cancelButtonText() {
    QDialogButtonBox box(QDialogButtonBox::Cancel);
    return box.button(QDialogButtonBox::Cancel)->text();
}

QString undoActionText() {
    QLineEdit field;
    std::unique_ptr<QMenu> menu(field.createStandardContextMenu());
    return menu->actions().first()->text().section(u'\t', 0, 0);
}

}  // namespace

class LocalizationScopeTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void widgetsReadTheCurrentTables();
    void toolkitTexts_data();
    void toolkitTexts();
    void openDialogButtonsFollowTheLanguage();
    void layoutDirection_data();
    void layoutDirection();
    void languageChangeReachesEveryWidget();
    void unsupportedLanguageShowsTurkish();
    void tablesHandedOutStayValid();
};

void LocalizationScopeTest::initTestCase() {
    // Nothing has set a language yet: a widget outside the root view's scope gets none.
    QVERIFY(!LocalizationScope::current());
    QVERIFY(!AppLocalizations::of(nullptr));
    QVERIFY(LocalizationScope::languageCode().isEmpty());
}

void LocalizationScopeTest::widgetsReadTheCurrentTables() {
    QWidget widget;
    LocalizationScope::setLocale(QStringLiteral("de_CH"));
    QCOMPARE(LocalizationScope::languageCode(), "de");
    QVERIFY(AppLocalizations::of(&widget));
    QCOMPARE(AppLocalizations::of(&widget), LocalizationScope::current());
    QCOMPARE(AppLocalizations::of(&widget)->cancel(), lookupAppLocalizations("de")->cancel());

    LocalizationScope::setLocale(AppLocale{"iw", "IL"});
    QCOMPARE(LocalizationScope::languageCode(), "he");
    QCOMPARE(AppLocalizations::of(&widget)->cancel(), lookupAppLocalizations("he")->cancel());
}

void LocalizationScopeTest::toolkitTexts_data() {
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("cancel");
    QTest::addColumn<QString>("undo");
    QTest::newRow("de") << "de"
                        << "Abbrechen"
                        << "&Rückgängig";
    QTest::newRow("tr") << "tr"
                        << "İptal"
                        << "&Geri al";
    QTest::newRow("ar") << "ar"
                        << "ألغِ"
                        << "&تراجع";
    QTest::newRow("iw") << "iw"
                        << "ביטול"
                        << "&בטל";
    QTest::newRow("zh: Qt's zh_CN") << "zh_TW"
                                    << "取消"
                                    << "撤消(&U)";
    QTest::newRow("pt: Qt's pt_BR") << "pt"
                                    << "Cancelar"
                                    << "&Desfazer";
    QTest::newRow("sv: the older catalogue") << "sv"
                                             << "Cancel"
                                             << "&Ångra";
    QTest::newRow("ja") << "ja"
                        << "キャンセル"
                        << "元に戻す(&U)";
    // No Qt translation: the toolkit speaks English, not the previous language.
    QTest::newRow("sw") << "sw"
                        << "Cancel"
                        << "&Undo";
    QTest::newRow("no") << "no"
                        << "Cancel"
                        << "&Undo";
    QTest::newRow("en") << "en"
                        << "Cancel"
                        << "&Undo";
}

void LocalizationScopeTest::toolkitTexts() {
    QFETCH(QString, locale);
    QFETCH(QString, cancel);
    QFETCH(QString, undo);
    LocalizationScope::setLocale(QStringLiteral("de"));
    LocalizationScope::setLocale(locale);
    QCOMPARE(cancelButtonText(), cancel);
    QCOMPARE(undoActionText(), undo);
}

void LocalizationScopeTest::openDialogButtonsFollowTheLanguage() {
    LocalizationScope::setLocale(QStringLiteral("en"));
    QDialogButtonBox box(QDialogButtonBox::Cancel);
    box.show();
    QCOMPARE(box.button(QDialogButtonBox::Cancel)->text(), "Cancel");
    LocalizationScope::setLocale(QStringLiteral("de"));
    QTRY_COMPARE(box.button(QDialogButtonBox::Cancel)->text(), "Abbrechen");
}

void LocalizationScopeTest::layoutDirection_data() {
    QTest::addColumn<QString>("locale");
    QTest::addColumn<bool>("rightToLeft");
    QTest::newRow("ar") << "ar" << true;
    QTest::newRow("fa") << "fa_IR" << true;
    QTest::newRow("he") << "he" << true;
    QTest::newRow("iw") << "iw" << true;
    // Qt has no Urdu translation to say so; it is set all the same.
    QTest::newRow("ur") << "ur_PK" << true;
    QTest::newRow("en") << "en" << false;
    QTest::newRow("tr") << "tr" << false;
    QTest::newRow("de") << "de" << false;
    QTest::newRow("ja") << "ja" << false;
    QTest::newRow("kk") << "kk" << false;
}

void LocalizationScopeTest::layoutDirection() {
    QFETCH(QString, locale);
    QFETCH(bool, rightToLeft);
    const Qt::LayoutDirection expected = rightToLeft ? Qt::RightToLeft : Qt::LeftToRight;
    Screen screen;
    screen.show();
    // Start from the other direction, so the change is seen.
    LocalizationScope::setLocale(rightToLeft ? QStringLiteral("en") : QStringLiteral("ar"));
    QCoreApplication::processEvents();
    LocalizationScope::setLocale(locale);
    QCOMPARE(LocalizationScope::isRightToLeft(LocalizationScope::languageCode()), rightToLeft);
    QCOMPARE(QGuiApplication::layoutDirection(), expected);
    // Qt's own handling of the language change must not turn it back.
    QTest::qWait(20);
    QCOMPARE(QGuiApplication::layoutDirection(), expected);
    QCOMPARE(screen.layoutDirection(), expected);
    QCOMPARE(screen.title->layoutDirection(), expected);
    QCOMPARE(Screen().layoutDirection(), expected);
}

void LocalizationScopeTest::languageChangeReachesEveryWidget() {
    LocalizationScope::setLocale(QStringLiteral("en"));
    QCoreApplication::processEvents();

    Screen shown;
    auto* inner = new CountingLabel(&shown);
    shown.show();
    QVERIFY(QTest::qWaitForWindowExposed(&shown));
    Screen hidden;  // built but not shown yet, as a page further down the stack
    QCoreApplication::processEvents();
    QCOMPARE(shown.title->text(), "Cancel");
    const int shownBefore = shown.retranslations;
    const int hiddenBefore = hidden.retranslations;

    // Qt's translations for the toolkit change too: away (Swahili has none), in (French), and
    // from one to another (German).
    for (const QString& code : {QStringLiteral("sw"), QStringLiteral("fr"), QStringLiteral("de")}) {
        const int shownCount = shown.retranslations;
        const int hiddenCount = hidden.retranslations;
        const int innerCount = inner->changes;
        LocalizationScope::setLocale(code);
        QTRY_VERIFY(shown.retranslations > shownCount);
        QTRY_VERIFY(hidden.retranslations > hiddenCount);
        QTRY_VERIFY(inner->changes > innerCount);
        QTest::qWait(20);
        // Once per change, not once per source of the event.
        QCOMPARE(shown.retranslations, shownCount + 1);
        QCOMPARE(hidden.retranslations, hiddenCount + 1);
        QCOMPARE(inner->changes, innerCount + 1);
        QCOMPARE(shown.title->text(), lookupAppLocalizations(code)->cancel());
        QCOMPARE(hidden.title->text(), lookupAppLocalizations(code)->cancel());
    }
    QCOMPARE(shown.retranslations, shownBefore + 3);
    QCOMPARE(hidden.retranslations, hiddenBefore + 3);
}

void LocalizationScopeTest::unsupportedLanguageShowsTurkish() {
    LocalizationScope::setLocale(QStringLiteral("en"));
    QTest::ignoreMessage(QtWarningMsg,
                         "Language ca_ES has no texts; the interface is shown in Turkish");
    LocalizationScope::setLocale(QStringLiteral("ca_ES"));
    QCOMPARE(LocalizationScope::languageCode(), "tr");
    QCOMPARE(LocalizationScope::current()->cancel(), "İptal");
    QCOMPARE(cancelButtonText(), "İptal");
}

void LocalizationScopeTest::tablesHandedOutStayValid() {
    // The language sheet keeps its opener's tables while the language changes under it.
    LocalizationScope::setLocale(QStringLiteral("ja"));
    const AppLocalizations* opener = AppLocalizations::of(nullptr);
    const QString japanese = opener->cancel();
    LocalizationScope::setLocale(QStringLiteral("ko"));
    LocalizationScope::setLocale(QStringLiteral("uk"));
    QCOMPARE(opener->cancel(), japanese);
    QVERIFY(AppLocalizations::of(nullptr) != opener);
}

QTEST_MAIN(LocalizationScopeTest)
#include "tst_localization_scope.moc"
