// The lazy column: a long list builds what is in view and a screen beyond, more as it
// scrolls, in order, and the keyboard walks it in that order.

#include <QApplication>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QtTest>

#include "ui/lazy_column.h"

class LazyColumnTest : public QObject {
    Q_OBJECT

    struct Column {
        QWidget window;
        QScrollArea* scroll = nullptr;
        QVBoxLayout* layout = nullptr;
        // Goes before the window it watches (members go in reverse order).
        std::unique_ptr<LazyColumn> lazy;
        QList<int> built;

        explicit Column(int count) {
            auto* outer = new QVBoxLayout(&window);
            outer->setContentsMargins(0, 0, 0, 0);
            // Focus outside the list, made before it: the tab chain must not reach it
            // between two of the list's cards.
            auto* before = new QPushButton(QStringLiteral("before"), &window);
            before->setObjectName(QStringLiteral("beforeButton"));
            outer->addWidget(before);
            scroll = new QScrollArea(&window);
            scroll->setWidgetResizable(true);
            outer->addWidget(scroll);
            auto* content = new QWidget;
            scroll->setWidget(content);
            layout = new QVBoxLayout(content);
            layout->addSpacing(20);
            layout->addStretch(1);
            window.resize(400, 600);
            lazy =
                std::make_unique<LazyColumn>(scroll, layout, 1, count, [this, content](int index) {
                    built << index;
                    auto* button = new QPushButton(QStringLiteral("item %1").arg(index), content);
                    button->setObjectName(QStringLiteral("item%1").arg(index));
                    button->setFixedHeight(50);
                    return button;
                });
            auto* after = new QPushButton(QStringLiteral("after"), &window);
            after->setObjectName(QStringLiteral("afterButton"));
            outer->addWidget(after);
            window.show();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        }
    };

private Q_SLOTS:
    void buildsWhatIsInViewAndAScreenAhead() {
        Column column(1000);
        // 600 pixels of window: about twelve cards in view, as many again ahead.
        QVERIFY(column.lazy->builtCount() >= 12);
        QVERIFY2(column.lazy->builtCount() <= 40,
                 qPrintable(QString::number(column.lazy->builtCount())));
        QCOMPARE(column.built.first(), 0);
        for (int i = 0; i < column.built.size(); ++i) QCOMPARE(column.built[i], i);
    }

    void scrollingBuildsMoreInOrder() {
        Column column(1000);
        const int before = column.lazy->builtCount();
        QScrollBar* bar = column.scroll->verticalScrollBar();
        for (int step = 0; step < 5; ++step) {
            bar->setValue(bar->maximum());
            QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        }
        QVERIFY(column.lazy->builtCount() > before);
        QVERIFY(column.lazy->builtCount() < 1000);
        for (int i = 0; i < column.built.size(); ++i) QCOMPARE(column.built[i], i);
        // Laid out in order too, below the column's own spacing.
        auto* first = column.window.findChild<QWidget*>(QStringLiteral("item0"));
        auto* second = column.window.findChild<QWidget*>(QStringLiteral("item1"));
        QVERIFY(first && second && first->y() >= 20 && second->y() > first->y());
    }

    void aScrollAreaTornDownFirstIsLeftAlone() {
        // The column is meant to go first; a scroll area destroyed under it (its viewport's
        // events arrive while it is no longer a scroll area) must not be reached through it.
        Column column(1000);
        delete column.scroll;
        column.scroll = nullptr;
        QCoreApplication::sendPostedEvents();
        column.lazy->ensureBuilt(5);
        QVERIFY(column.lazy->builtCount() > 0);
    }

    void aShortListIsBuiltWhole() {
        Column column(3);
        QCOMPARE(column.lazy->builtCount(), 3);
        column.lazy->ensureBuilt(10);
        QCOMPARE(column.lazy->builtCount(), 3);
    }

    void tabWalksTheListInOrder() {
        Column column(1000);
        column.window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&column.window));
        const int built = column.lazy->builtCount();
        auto* last = column.window.findChild<QWidget*>(QStringLiteral("item%1").arg(built - 1));
        QVERIFY(last);
        last->setFocus(Qt::TabFocusReason);
        // Reaching the last built card builds the next ones; Tab goes on to the next card,
        // not to what was made before or after the list.
        QVERIFY(column.lazy->builtCount() > built);
        QVERIFY(last->nextInFocusChain());
        QCOMPARE(last->nextInFocusChain()->objectName(), QStringLiteral("item%1").arg(built));
        column.lazy->ensureBuilt(999);
        QCOMPARE(column.lazy->builtCount(), 1000);
        auto* end = column.window.findChild<QWidget*>(QStringLiteral("item999"));
        QVERIFY(end);
        QCOMPARE(end->previousInFocusChain()->objectName(), QStringLiteral("item998"));
    }
};

QTEST_MAIN(LazyColumnTest)
#include "tst_lazy_column.moc"
