// A form shown in the bottom sheet keeps the field it focused while it was built, so a
// person can type into it at once.

#include <QApplication>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>
#include <QtTest>

#include "ui/bottom_sheet.h"
#include "ui/dialog.h"

namespace {

// A form of two fields and a button, the way the sheets and dialogs hold them.
QWidget* form(const QString& name) {
    auto* form = new QWidget;
    auto* column = new QVBoxLayout(form);
    for (const char* part : {"First", "Second"}) {
        auto* field = new QLineEdit(form);
        field->setObjectName(name + QLatin1String(part));
        column->addWidget(field);
    }
    auto* button = new QPushButton(QStringLiteral("Kaydet"), form);
    button->setObjectName(name + QStringLiteral("Save"));
    column->addWidget(button);
    return form;
}

QString focused() {
    return QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString();
}

// Where `count` presses of Tab (or Shift+Tab) take the keyboard, one name per press.
QStringList tabbing(int count, bool back) {
    QStringList visited;
    for (int press = 0; press < count; ++press) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab,
                        back ? Qt::ShiftModifier : Qt::NoModifier);
        visited << focused();
    }
    return visited;
}

}  // namespace

class SheetFocusTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void keepsTheFieldTheFormFocused_data() {
        QTest::addColumn<bool>("fitContent");
        QTest::newRow("fixed size") << false;
        QTest::newRow("fit to content") << true;
    }

    void keepsTheFieldTheFormFocused() {
        QFETCH(bool, fitContent);
        QWidget window;
        window.resize(800, 600);
        auto* outside = new QLineEdit(&window);
        outside->setObjectName(QStringLiteral("outsideField"));
        window.show();
        QApplication::setActiveWindow(&window);
        QVERIFY(QTest::qWaitForWindowActive(&window));
        outside->setFocus();
        QTRY_VERIFY(outside->hasFocus());

        // Built the way the forms are: the first field asks for focus before the form has
        // a parent.
        auto* form = new QWidget;
        auto* column = new QVBoxLayout(form);
        auto* name = new QLineEdit(form);
        name->setObjectName(QStringLiteral("nameField"));
        auto* phone = new QLineEdit(form);
        phone->setObjectName(QStringLiteral("phoneField"));
        column->addWidget(name);
        column->addWidget(phone);
        name->setFocus();

        BottomSheetOptions options;
        options.fitContent = fitContent;
        QPointer<BottomSheet> sheet = BottomSheet::show(&window, form, options);
        QTRY_VERIFY(name->hasFocus());
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("Ayla"));
        QCOMPARE(name->text(), QStringLiteral("Ayla"));
        QVERIFY(outside->text().isEmpty());
        sheet->close();
    }

    // Tab and Shift+Tab go round the top layer's controls, never into the page or a layer
    // beneath; as each layer closes, the keyboard is back where it was before it opened.
    void tabStaysInTheTopLayer() {
        QWidget window;
        window.resize(800, 600);
        auto* column = new QVBoxLayout(&window);
        for (const char* name : {"pageField", "pageOther"}) {
            auto* field = new QLineEdit(&window);
            field->setObjectName(QString::fromLatin1(name));
            column->addWidget(field);
        }
        window.show();
        QApplication::setActiveWindow(&window);
        QVERIFY(QTest::qWaitForWindowActive(&window));
        auto* pageField = window.findChild<QLineEdit*>(QStringLiteral("pageField"));
        QVERIFY(pageField);
        pageField->setFocus();
        QTRY_VERIFY(pageField->hasFocus());

        BottomSheetOptions options;
        options.fitContent = true;
        QPointer<BottomSheet> sheet =
            BottomSheet::show(&window, form(QStringLiteral("sheet")), options);
        QTRY_COMPARE(focused(), QStringLiteral("sheetFirst"));
        QCOMPARE(tabbing(4, false),
                 (QStringList{QStringLiteral("sheetSecond"), QStringLiteral("sheetSave"),
                              QStringLiteral("sheetFirst"), QStringLiteral("sheetSecond")}));
        QCOMPARE(tabbing(3, true),
                 (QStringList{QStringLiteral("sheetFirst"), QStringLiteral("sheetSave"),
                              QStringLiteral("sheetSecond")}));

        // A dialog over the sheet takes the keyboard for itself.
        QPointer<AppDialog> dialog = new AppDialog(&window, QStringLiteral("Emin misiniz?"));
        dialog->setContent(form(QStringLiteral("dialog")));
        QTRY_COMPARE(focused(), QStringLiteral("dialogFirst"));
        const QStringList forward = tabbing(6, false);
        const QStringList backward = tabbing(6, true);
        for (const QString& name : forward + backward)
            QVERIFY2(name.startsWith(QLatin1String("dialog")), qPrintable(name));
        QVERIFY(forward.contains(QStringLiteral("dialogSave")));
        QCOMPARE(forward.count(QStringLiteral("dialogFirst")),
                 backward.count(QStringLiteral("dialogFirst")));

        // Enter on the button reached with Tab presses it.
        auto* dialogSave = dialog->findChild<QPushButton*>(QStringLiteral("dialogSave"));
        QVERIFY(dialogSave);
        dialogSave->setFocus(Qt::TabFocusReason);
        QSignalSpy pressed(dialogSave, &QPushButton::clicked);
        QTest::keyClick(dialogSave, Qt::Key_Return);
        QCOMPARE(pressed.size(), 1);

        dialog->close();
        QTRY_COMPARE(focused(), QStringLiteral("sheetSecond"));
        QCOMPARE(tabbing(1, false), QStringList{QStringLiteral("sheetSave")});
        sheet->close();
        QTRY_COMPARE(focused(), QStringLiteral("pageField"));
        QCOMPARE(tabbing(1, false), QStringList{QStringLiteral("pageOther")});
    }
};

QTEST_MAIN(SheetFocusTest)
#include "tst_sheet_focus.moc"
