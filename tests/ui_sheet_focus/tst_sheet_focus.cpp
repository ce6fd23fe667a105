// A form shown in the bottom sheet keeps the field it focused while it was built, so a
// person can type into it at once.

#include <QApplication>
#include <QLineEdit>
#include <QPointer>
#include <QVBoxLayout>
#include <QtTest>

#include "ui/bottom_sheet.h"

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
};

QTEST_MAIN(SheetFocusTest)
#include "tst_sheet_focus.moc"
