#include <QtTest>

#include <QAccessible>

#include <QCoroSignal>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QStackedWidget>
#include <QStyleHints>
#include <QTextDocument>
#include <QToolButton>
#include <QVBoxLayout>

#include <stdexcept>

#include "ui/dialog.h"
#include "ui/emoji_label.h"
#include "ui/plain_label.h"
#include "ui/pull_to_refresh.h"
#include "ui/reorderable_list.h"
#include "ui/snack_bar.h"
#include "ui/state_pages.h"

namespace {

// A reload the test holds open until it lets it go, counting how often it was started.
class HeldReload : public QObject {
    Q_OBJECT
public:
    int started = 0;
    int finished = 0;
    bool hold = true;
    bool fail = false;
    std::function<void()> whileRunning;

    QCoro::Task<void> run() {
        ++started;
        if (whileRunning) whileRunning();
        if (hold) co_await qCoro(this, &HeldReload::released);
        ++finished;
        if (fail) throw std::runtime_error("the backend is away");
    }
    void release() { Q_EMIT released(); }

Q_SIGNALS:
    void released();
};

// One change to a label, as a row of a table of cases.
using LabelChange = std::function<void(QLabel*)>;

}  // namespace

Q_DECLARE_METATYPE(LabelChange)

// The plain-text label for outside text and the pull-to-refresh area, as a person uses them:
// names with tags read as typed; a list reloads by a drag or the wheel past its top and by
// F5, once at a time, with the badge turning while the reload runs.
class TestUiShared : public QObject {
    Q_OBJECT

    struct List {
        QWidget window;
        PullToRefreshArea* area = nullptr;
        QPushButton* button = nullptr;
        QLabel* text = nullptr;
        int clicks = 0;
    };

    // A list of `rows` labels under a button, in a 400 x 500 window.
    static std::unique_ptr<List> makeList(HeldReload& reload, int rows = 3) {
        auto list = std::make_unique<List>();
        auto* column = new QVBoxLayout(&list->window);
        column->setContentsMargins(0, 0, 0, 0);
        list->area = new PullToRefreshArea([&reload] { return reload.run(); }, &list->window);
        list->area->setObjectName(QStringLiteral("ordersList"));
        column->addWidget(list->area);
        auto* content = new QWidget;
        auto* rowsLayout = new QVBoxLayout(content);
        list->button = new QPushButton(QStringLiteral("Masa 1"), content);
        list->button->setMinimumHeight(200);
        rowsLayout->addWidget(list->button);
        connect(list->button, &QPushButton::clicked, &list->window,
                [l = list.get()] { ++l->clicks; });
        for (int i = 0; i < rows; ++i) {
            auto* label = new QLabel(QStringLiteral("row %1").arg(i), content);
            label->setMinimumHeight(60);
            rowsLayout->addWidget(label);
            if (!list->text) list->text = label;
        }
        list->area->setWidget(content);
        list->window.resize(400, 500);
        list->window.show();
        if (!QTest::qWaitForWindowExposed(&list->window)) return nullptr;
        return list;
    }

    // A drag with the left button from `from` down by `distance` pixels, in small steps.
    static void drag(QWidget* on, QPoint from, int distance) {
        QTest::mousePress(on, Qt::LeftButton, {}, from);
        for (int y = 10; y <= distance; y += 10) QTest::mouseMove(on, from + QPoint(0, y));
        QTest::mouseMove(on, from + QPoint(0, distance));
        QTest::mouseRelease(on, Qt::LeftButton, {}, from + QPoint(0, distance));
    }

    static void wheel(QWidget* on, int notches) {
        const QPoint at = on->rect().center();
        for (int i = 0; i < qAbs(notches); ++i) {
            QWheelEvent event(at, on->mapToGlobal(at), QPoint(),
                              QPoint(0, notches > 0 ? 120 : -120), Qt::NoButton, Qt::NoModifier,
                              Qt::NoScrollPhase, false);
            QApplication::sendEvent(on, &event);
        }
    }

private Q_SLOTS:
    // A message placed off the buttons moves off a button that comes under it afterwards, as
    // when a page scrolls its next step into view.
    void messageMovesOffAButtonThatCameUnderIt() {
        QWidget window;
        window.resize(800, 600);
        auto* button = new QPushButton(QStringLiteral("Hesabı Sil"), &window);
        button->setGeometry(100, 100, 600, 48);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        ScaffoldMessenger messenger(&window);
        SnackBar bar;
        bar.text = QStringLiteral("Doğrulama kodu gönderildi");
        messenger.showSnackBar(bar);
        QFrame* shown = messenger.currentBar();
        QVERIFY(shown);
        QVERIFY(!shown->geometry().intersects(button->geometry()));
        // The button moves down to where the message lies.
        button->move(100, shown->y());
        QTRY_VERIFY2(
            !shown->geometry().intersects(button->geometry()),
            qPrintable(
                QStringLiteral("message at %1, button at %2").arg(shown->y()).arg(button->y())));
        messenger.hideCurrentSnackBar();
    }

    // A message that carries what must be copied (a receipt number, a new password) stays
    // past its time until it is dismissed, its text can be selected, a screen reader meets it
    // as an alert, and an ordinary message that comes meanwhile shows beside it at once.
    void messageToCopyStaysUntilDismissed() {
        QWidget window;
        window.resize(800, 600);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        ScaffoldMessenger messenger(&window);
        SnackBar bar;
        bar.text = QStringLiteral("Personel eklendi! Şifre: jb6s5gdm");
        bar.kind = MessageKind::success;
        bar.durationMs = 100;
        bar.toCopy = true;
        messenger.showSnackBar(bar);
        QFrame* shown = messenger.currentBar();
        QVERIFY(shown);
        QTest::qWait(300);
        QCOMPARE(messenger.currentBar(), shown);
        auto* text = shown->findChild<QLabel*>(QStringLiteral("snackBarText"));
        QVERIFY(text);
        QVERIFY(text->textInteractionFlags() & Qt::TextSelectableByMouse);
        QVERIFY(text->textInteractionFlags() & Qt::TextSelectableByKeyboard);
        QVERIFY(!shown->testAttribute(Qt::WA_TransparentForMouseEvents));
        QAccessibleInterface* read = QAccessible::queryAccessibleInterface(shown);
        QVERIFY(read);
        QCOMPARE(read->role(), QAccessible::AlertMessage);
        QCOMPARE(read->text(QAccessible::Name), bar.text);
        SnackBar next;
        next.text = QStringLiteral("Kaydedildi");
        messenger.showSnackBar(next);
        QFrame* nextBar = messenger.currentBar();
        QVERIFY(nextBar && nextBar != shown && nextBar->isVisible());
        QVERIFY(shown->isVisible());
        auto* close = shown->findChild<QToolButton*>(QStringLiteral("snackBarCloseButton"));
        QVERIFY(close);
        close->click();
        QVERIFY(!messenger.bars().contains(shown));
        QCOMPARE(messenger.currentBar(), nextBar);
        messenger.clearSnackBars();
    }

    void plainLabelShowsTextAsTyped_data() {
        QTest::addColumn<QString>("text");
        QTest::newRow("tags") << QStringLiteral("<b>Bahçe</b> <i>1</i>");
        QTest::newRow("image tag") << QStringLiteral("<img src=\"http://127.0.0.1/x.png\">Bar");
        QTest::newRow("entity") << QStringLiteral("Fish &amp; chips");
        QTest::newRow("plain") << QStringLiteral("Masa 5");
        QTest::newRow("arabic") << QStringLiteral("طاولة <u>٣</u>");
    }
    void plainLabelShowsTextAsTyped() {
        QFETCH(QString, text);
        PlainLabel label(text);
        QCOMPARE(label.textFormat(), Qt::PlainText);
        QCOMPARE(label.text(), text);
        // Set later, the text is just as plain.
        PlainLabel later;
        later.setText(text);
        QCOMPARE(later.textFormat(), Qt::PlainText);
        // What the label draws is every character: as wide as the text itself, wider than
        // the markup's rendering would be.
        QLabel plain;
        plain.setTextFormat(Qt::PlainText);
        plain.setText(text);
        QCOMPARE(label.sizeHint(), plain.sizeHint());
    }

    // Labels that show the same text share one measurement: whatever changes afterwards, a
    // label still measures exactly as a QLabel set up the same way.
    void plainLabelMeasuresAsAQLabelAfterAChange_data() {
        QTest::addColumn<LabelChange>("change");
        const auto font = [](auto edit) {
            return LabelChange([edit](QLabel* l) {
                QFont font = l->font();
                edit(font);
                l->setFont(font);
            });
        };
        QTest::newRow("text") << LabelChange(
            [](QLabel* l) { l->setText(QStringLiteral("12x Mercimek çorbası")); });
        QTest::newRow("font size") << font([](QFont& f) { f.setPixelSize(31); });
        QTest::newRow("bold") << font([](QFont& f) { f.setBold(true); });
        QTest::newRow("margin") << LabelChange([](QLabel* l) { l->setMargin(9); });
        QTest::newRow("frame, no indent") << LabelChange([](QLabel* l) {
            l->setFrameStyle(QFrame::Box | QFrame::Plain);
            l->setLineWidth(3);
        });
        QTest::newRow("indent, right aligned") << LabelChange([](QLabel* l) {
            l->setIndent(14);
            l->setAlignment(Qt::AlignRight | Qt::AlignTop);
        });
        QTest::newRow("contents margins")
            << LabelChange([](QLabel* l) { l->setContentsMargins(3, 5, 7, 11); });
        QTest::newRow("minimum width") << LabelChange([](QLabel* l) { l->setMinimumWidth(260); });
        QTest::newRow("word wrap") << LabelChange([](QLabel* l) {
            l->setText(QStringLiteral("Acısız, soğansız, yanında ayran ve bol limon"));
            l->setWordWrap(true);
        });
        QTest::newRow("right-to-left text")
            << LabelChange([](QLabel* l) { l->setText(QStringLiteral("طاولة ٣")); });
        QTest::newRow("style sheet font") << LabelChange([](QLabel* l) {
            l->parentWidget()->setStyleSheet(QStringLiteral("QLabel { font-size: 27px; }"));
        });
        QTest::newRow("picture") << LabelChange([](QLabel* l) {
            QPixmap picture(40, 52);
            picture.fill(Qt::red);
            l->setPixmap(picture);
        });
        QTest::newRow("lines and a tab")
            << LabelChange([](QLabel* l) { l->setText(QStringLiteral("Masa\t4\nBahçe katı")); });
        QTest::newRow("centred, bottom")
            << LabelChange([](QLabel* l) { l->setAlignment(Qt::AlignHCenter | Qt::AlignBottom); });
        QTest::newRow("emptied") << LabelChange([](QLabel* l) { l->clear(); });
        QTest::newRow("frame and margins") << LabelChange([](QLabel* l) {
            l->setFrameStyle(QFrame::Panel | QFrame::Sunken);
            l->setMargin(2);
            l->setContentsMargins(4, 0, 4, 0);
            l->setMinimumHeight(40);
        });
    }
    void plainLabelMeasuresAsAQLabelAfterAChange() {
        QFETCH(LabelChange, change);
        // Each label stands in its own parent, so a style sheet reaches only that one.
        QWidget parent;
        QWidget twinParent;
        QWidget referenceParent;
        auto* label = new PlainLabel(QStringLiteral("2x Ayran"), &parent);
        auto* twin = new PlainLabel(QStringLiteral("2x Ayran"), &twinParent);
        const QSize before = QLabel(QStringLiteral("2x Ayran")).sizeHint();
        QCOMPARE(label->sizeHint(), before);
        QCOMPARE(twin->sizeHint(), before);

        change(label);
        // Measured afresh, a QLabel set up the same way.
        auto* reference = new QLabel(&referenceParent);
        reference->setTextFormat(Qt::PlainText);
        reference->setText(QStringLiteral("2x Ayran"));
        change(reference);
        QCOMPARE(label->sizeHint(), reference->sizeHint());
        QCOMPARE(label->minimumSizeHint(), reference->minimumSizeHint());
        // The twin, left as it was, keeps its own size.
        QCOMPARE(twin->sizeHint(), before);
    }

    // An emoji label draws from a picture it shares: after any change it still draws what a
    // plain label set up the same way draws, never the picture of what it showed before.
    void emojiLabelDrawsAsAPlainLabel_data() { plainLabelMeasuresAsAQLabelAfterAChange_data(); }
    void emojiLabelDrawsAsAPlainLabel() {
        QFETCH(LabelChange, change);
        const auto drawing = [](QLabel* label) {
            label->resize(label->sizeHint().expandedTo(QSize(120, 40)));
            return label->grab().toImage().convertToFormat(QImage::Format_ARGB32);
        };
        // Pictures drawn apart may differ by a rounding step where they are blended.
        const auto alike = [](const QImage& a, const QImage& b) {
            if (a.size() != b.size()) return false;
            for (int y = 0; y < a.height(); ++y) {
                for (int x = 0; x < a.width(); ++x) {
                    const QRgb p = a.pixel(x, y);
                    const QRgb q = b.pixel(x, y);
                    if (qAbs(qRed(p) - qRed(q)) > 2 || qAbs(qGreen(p) - qGreen(q)) > 2 ||
                        qAbs(qBlue(p) - qBlue(q)) > 2 || qAbs(qAlpha(p) - qAlpha(q)) > 2)
                        return false;
                }
            }
            return true;
        };
        QWidget parent;
        QWidget referenceParent;
        QWidget twinParent;
        auto* emoji = new EmojiLabel(QStringLiteral("🥣 2x Ayran"), &parent);
        auto* plain = new PlainLabel(QStringLiteral("🥣 2x Ayran"), &referenceParent);
        const QImage before = drawing(emoji);
        QVERIFY(alike(before, drawing(plain)));
        // A second label with the same emoji draws from the same picture.
        auto* twin = new EmojiLabel(QStringLiteral("🥣 2x Ayran"), &twinParent);
        QVERIFY(alike(drawing(twin), before));

        change(emoji);
        change(plain);
        QVERIFY(alike(drawing(emoji), drawing(plain)));
        QVERIFY(alike(drawing(twin), before));
    }

    void emojiLabelFollowsItsColourAndState() {
        QWidget parent;
        auto* emoji = new EmojiLabel(QStringLiteral("Çorba"), &parent);
        auto* plain = new PlainLabel(QStringLiteral("Çorba"), &parent);
        for (QLabel* label : {static_cast<QLabel*>(emoji), static_cast<QLabel*>(plain)})
            label->resize(120, 40);
        const QImage black = emoji->grab().toImage();
        emoji->setStyleSheet(QStringLiteral("color: #F44336;"));
        plain->setStyleSheet(QStringLiteral("color: #F44336;"));
        const QImage red = emoji->grab().toImage();
        QVERIFY(red != black);
        QCOMPARE(red, plain->grab().toImage());
        emoji->setEnabled(false);
        plain->setEnabled(false);
        QCOMPARE(emoji->grab().toImage(), plain->grab().toImage());
        // A frame at the same size.
        emoji->setFrameStyle(QFrame::Box | QFrame::Plain);
        plain->setFrameStyle(QFrame::Box | QFrame::Plain);
        QCOMPARE(emoji->grab().toImage(), plain->grab().toImage());
    }

    void loadErrorShowsTheFailureAsItReads() {
        // The shared error page shows what the backend or the connection said.
        QStackedWidget body;
        const LoadStatePages pages = LoadStatePages::addTo(&body);
        const QString failure = QStringLiteral("<b>500</b> Sunucu hatası");
        pages.showError(failure);
        QCOMPARE(body.currentWidget(), pages.errorPage);
        QCOMPARE(pages.errorText->textFormat(), Qt::PlainText);
        QCOMPARE(pages.errorText->text(), failure);
    }

    void plainToolTipKeepsTheCharacters_data() {
        QTest::addColumn<QString>("text");
        QTest::newRow("tags") << QStringLiteral("<i>soğansız</i>");
        QTest::newRow("entity") << QStringLiteral("a &lt; b");
        QTest::newRow("plain") << QStringLiteral("acısız");
        QTest::newRow("line break") << QStringLiteral("acısız\n<b>çift</b>");
    }
    void plainToolTipKeepsTheCharacters() {
        QFETCH(QString, text);
        const QString tip = plainToolTip(text);
        // A tool tip guesses the format as a label does: what it draws is the text as typed.
        if (Qt::mightBeRichText(tip)) {
            QTextDocument document;
            document.setHtml(tip);
            QCOMPARE(document.toPlainText(), text);
        } else {
            QCOMPARE(tip, text);
        }
        QCOMPARE(Qt::mightBeRichText(tip), Qt::mightBeRichText(text));
        QCOMPARE(plainToolTip(QString()), QString());
    }

    void dragPastTheTopReloadsOnce() {
        HeldReload reload;
        auto list = makeList(reload);
        QVERIFY(list);
        QSignalSpy started(list->area, &PullToRefreshArea::refreshStarted);
        QSignalSpy finished(list->area, &PullToRefreshArea::refreshFinished);
        RefreshIndicator* badge = list->area->findChild<RefreshIndicator*>("refreshIndicator");
        QVERIFY(badge);
        QVERIFY(!badge->isVisible());

        // The drag starts on the button and pulls well past the distance.
        drag(list->button, QPoint(50, 20), PullToRefreshArea::kPullDistance + 40);
        QCOMPARE(reload.started, 1);
        QCOMPARE(started.size(), 1);
        QVERIFY(list->area->isRefreshing());
        QVERIFY(badge->isVisible());
        QVERIFY(badge->isSpinning());
        if (const QByteArray dir = qgetenv("DAVAVI_SCREENSHOT_DIR"); !dir.isEmpty())
            list->window.grab().save(QString::fromLocal8Bit(dir) + QStringLiteral("/pull.png"));
        // The drag became a pull, not a click on the button it started on.
        QCOMPARE(list->clicks, 0);
        QVERIFY(!list->button->isDown());

        // Pulling, the wheel and F5 while it runs start nothing more.
        drag(list->text, QPoint(20, 10), PullToRefreshArea::kPullDistance + 40);
        wheel(list->area->viewport(), 3);
        QTest::keyClick(list->button, Qt::Key_F5);
        QCOMPARE(reload.started, 1);
        QVERIFY(badge->isVisible());

        reload.release();
        QTRY_COMPARE(finished.size(), 1);
        QVERIFY(!list->area->isRefreshing());
        QVERIFY(!badge->isVisible());
        QCOMPARE(reload.finished, 1);

        // Once done, the next pull reloads again; a click is still a click.
        reload.hold = false;
        drag(list->text, QPoint(20, 10), PullToRefreshArea::kPullDistance + 10);
        QTRY_COMPARE(reload.started, 2);
        QTest::mouseClick(list->button, Qt::LeftButton);
        QCOMPARE(list->clicks, 1);
        QCOMPARE(reload.started, 2);
    }

    void shortOrSidewaysDragsDoNotReload_data() {
        QTest::addColumn<QPoint>("move");
        QTest::addColumn<bool>("clicks");
        QTest::newRow("short pull") << QPoint(0, PullToRefreshArea::kPullDistance / 2) << false;
        // A drag that is no pull stays with the button: let go on it, it clicks.
        QTest::newRow("sideways") << QPoint(120, 30) << true;
        QTest::newRow("upwards") << QPoint(0, -120) << true;
        QTest::newRow("jitter") << QPoint(2, 3) << true;
    }
    void shortOrSidewaysDragsDoNotReload() {
        QFETCH(QPoint, move);
        QFETCH(bool, clicks);
        HeldReload reload;
        reload.hold = false;
        auto list = makeList(reload);
        QVERIFY(list);
        const QPoint from(200, 150);
        QTest::mousePress(list->button, Qt::LeftButton, {}, from);
        QTest::mouseMove(list->button, from + move / 2);
        QTest::mouseMove(list->button, from + move);
        QTest::mouseRelease(list->button, Qt::LeftButton, {}, from + move);
        QCOMPARE(reload.started, 0);
        QVERIFY(!list->area->indicator()->isVisible());
        QCOMPARE(list->clicks, clicks ? 1 : 0);
    }

    void scrolledListDoesNotPull() {
        HeldReload reload;
        reload.hold = false;
        auto list = makeList(reload, 30);
        QVERIFY(list);
        QScrollBar* bar = list->area->verticalScrollBar();
        QVERIFY(bar->maximum() > 0);
        bar->setValue(bar->maximum() / 2);
        drag(list->text->parentWidget(),
             list->text->parentWidget()->mapFrom(list->area->viewport(), QPoint(20, 20)),
             PullToRefreshArea::kPullDistance + 40);
        QCOMPARE(reload.started, 0);

        // The wheel scrolls the list up first; only turning on past the top reloads.
        const int before = bar->value();
        wheel(list->area->viewport(), 1);
        QVERIFY(bar->value() < before);
        QCOMPARE(reload.started, 0);
        bar->setValue(bar->minimum());
        wheel(list->area->viewport(), -1);
        QCOMPARE(reload.started, 0);
        QVERIFY(bar->value() > bar->minimum());
        bar->setValue(bar->minimum());
        wheel(list->area->viewport(), 1);
        QCOMPARE(reload.started, 0);
        QVERIFY(list->area->indicator()->isVisible());
        wheel(list->area->viewport(), 1);
        QTRY_COMPARE(reload.started, 1);
        QTRY_VERIFY(!list->area->indicator()->isVisible());
    }

    void f5ReloadsTheListOnScreen() {
        HeldReload reload;
        reload.hold = false;
        auto list = makeList(reload);
        QVERIFY(list);
        // F5 wherever the focus is in the window.
        list->button->setFocus();
        QTest::keyClick(list->button, Qt::Key_F5);
        QTRY_COMPARE(reload.started, 1);
        QTest::keyClick(&list->window, Qt::Key_F5);
        QTRY_COMPARE(reload.started, 2);
        // A list that is not on screen does not reload.
        list->area->hide();
        QTest::keyClick(&list->window, Qt::Key_F5);
        QCOMPARE(reload.started, 2);
        // Other keys are left to the list.
        list->area->show();
        QTest::keyClick(list->button, Qt::Key_F6);
        QCOMPARE(reload.started, 2);
    }

    void failingReloadEndsTheSpinner() {
        HeldReload reload;
        reload.fail = true;
        auto list = makeList(reload);
        QVERIFY(list);
        list->area->refresh();
        QVERIFY(list->area->indicator()->isSpinning());
        reload.release();
        QTRY_VERIFY(!list->area->isRefreshing());
        QVERIFY(!list->area->indicator()->isVisible());
        // And the next one runs.
        reload.fail = false;
        reload.hold = false;
        list->area->refresh();
        QCOMPARE(reload.started, 2);
    }

    void reloadMayRemoveTheList() {
        HeldReload reload;
        auto list = makeList(reload);
        QVERIFY(list);
        QPointer<PullToRefreshArea> area = list->area;
        list->area->refresh();
        // The screen rebuilds its body while the reload runs.
        delete list->area;
        reload.release();
        QTRY_COMPARE(reload.finished, 1);
        QVERIFY(!area);
    }

    void pullDroppedWhenTheListLeavesTheScreen() {
        HeldReload reload;
        reload.hold = false;
        auto list = makeList(reload);
        QVERIFY(list);
        const QPoint from(20, 10);
        QTest::mousePress(list->text, Qt::LeftButton, {}, from);
        for (int y = 10; y <= 60; y += 10) QTest::mouseMove(list->text, from + QPoint(0, y));
        QVERIFY(list->area->indicator()->isVisible());
        list->area->hide();
        list->area->show();
        QVERIFY(!list->area->indicator()->isVisible());
        QTest::mouseRelease(list->text, Qt::LeftButton, {}, from + QPoint(0, 200));
        QCOMPARE(reload.started, 0);
    }

    // A reorderable list at the top of a pull area: dragging a row's handle down moves the
    // row; only a drag on the rest of the content pulls.
    void dragOnAReorderHandleMovesTheRowInsteadOfPulling() {
        HeldReload reload;
        reload.hold = false;
        QWidget window;
        auto* column = new QVBoxLayout(&window);
        auto* area = new PullToRefreshArea([&reload] { return reload.run(); }, &window);
        column->addWidget(area);
        auto* content = new QWidget;
        auto* rows = new QVBoxLayout(content);
        auto* list = new ReorderableList(content);
        list->setMinimumHeight(300);
        rows->addWidget(list);
        auto* below = new QLabel(QStringLiteral("below"), content);
        below->setMinimumHeight(60);
        rows->addWidget(below);
        for (int i = 0; i < 3; ++i) {
            auto* row = new QLabel(QStringLiteral("row %1").arg(i));
            row->setMinimumHeight(48);
            list->addRow(row);
        }
        QList<QPair<int, int>> moves;
        connect(list, &ReorderableList::moveRequested, &window, [&moves](int from, int to) {
            moves.append({from, to});
        });
        area->setWidget(content);
        window.resize(400, 500);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));

        QWidget* handle = list->handle(0);
        const QPoint start = handle->rect().center();
        QVERIFY(list->row(2));
        const QRect last = list->row(2)->parentWidget()->geometry();
        const QPoint end =
            handle->mapFrom(list->widget(), QPoint(last.center().x(), last.bottom() + 4));
        QTest::mousePress(handle, Qt::LeftButton, {}, start);
        for (int y = start.y() + 10; y < end.y(); y += 10)
            QTest::mouseMove(handle, QPoint(start.x(), y));
        QTest::mouseMove(handle, end);
        QTest::mouseRelease(handle, Qt::LeftButton, {}, end);

        QCOMPARE(moves.size(), 1);
        QCOMPARE(moves.first().first, 0);
        QVERIFY(!area->indicator()->isVisible());
        QCOMPARE(reload.started, 0);

        // The same drag on the label under the list is a pull.
        drag(below, QPoint(20, 10), PullToRefreshArea::kPullDistance + 40);
        QTRY_COMPARE(reload.started, 1);
    }

    // A double-click on a dialog's button that closes it at once: the second click must not
    // land on what lay under the dialog (a card, which it opened). A click after the
    // double-click time, or at another place, reaches the window as ever.
    void theSecondClickOfADoubleClickStaysWithAClosedDialog_data() {
        QTest::addColumn<bool>("wait");
        QTest::addColumn<bool>("elsewhere");
        QTest::addColumn<int>("cardClicks");
        QTest::newRow("at once, same place") << false << false << 0;
        QTest::newRow("after the double-click time") << true << false << 1;
        QTest::newRow("at once, elsewhere") << false << true << 1;
    }
    void theSecondClickOfADoubleClickStaysWithAClosedDialog() {
        QFETCH(bool, wait);
        QFETCH(bool, elsewhere);
        QFETCH(int, cardClicks);
        QWidget window;
        window.resize(800, 600);
        auto* card = new QPushButton(QStringLiteral("Mercimek Çorbası"), &window);
        card->setGeometry(window.rect());
        int clicks = 0;
        connect(card, &QPushButton::clicked, this, [&clicks] { ++clicks; });
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));

        auto* dialog = new AppDialog(&window, QStringLiteral("Ürünü Düzenle"));
        QPushButton* save =
            dialog->addButton(QStringLiteral("Kaydet"), true, QStringLiteral("saveButton"), true);
        QPointer<AppDialog> open(dialog);
        QTRY_VERIFY(save->isVisible());
        const QPoint at = save->mapTo(&window, save->rect().center());
        QTest::mouseClick(save, Qt::LeftButton);
        QVERIFY(!open || open->isClosed());
        QCOMPARE(window.childAt(at), card);

        if (wait) QTest::qWait(QGuiApplication::styleHints()->mouseDoubleClickInterval() + 50);
        const QPoint second = elsewhere ? QPoint(20, 20) : at;
        QTest::mousePress(card, Qt::LeftButton, {}, card->mapFrom(&window, second));
        QTest::mouseDClick(card, Qt::LeftButton, {}, card->mapFrom(&window, second));
        QTest::mouseRelease(card, Qt::LeftButton, {}, card->mapFrom(&window, second));
        QCOMPARE(clicks, cardClicks);

        // The next click, a moment later, is a click again.
        QTest::qWait(QGuiApplication::styleHints()->mouseDoubleClickInterval() + 50);
        QTest::mouseClick(card, Qt::LeftButton, {}, card->mapFrom(&window, at));
        QCOMPARE(clicks, cardClicks + 1);
    }

    // A layer built again in the place of the one that closed (a sheet that reopens with
    // the new quantity) takes the next click at once: only what lay under it is kept out.
    void aLayerOpenedInThePlaceOfTheClosedOneTakesTheClick() {
        QWidget window;
        window.resize(800, 600);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        int clicks = 0;
        QPointer<QPushButton> next;
        auto* first = new AppDialog(&window, QStringLiteral("Sepet"));
        QPushButton* minus =
            first->addButton(QStringLiteral("-"), true, QStringLiteral("minusButton"), true);
        connect(minus, &QPushButton::clicked, this, [&] {
            auto* again = new AppDialog(&window, QStringLiteral("Sepet"));
            next = again->addButton(QStringLiteral("-"), true, QStringLiteral("minusButton"), true);
            connect(next, &QPushButton::clicked, this, [&clicks] { ++clicks; });
        });
        QTRY_VERIFY(minus->isVisible());
        const QPoint at = minus->mapTo(&window, minus->rect().center());
        QTest::mouseClick(minus, Qt::LeftButton);
        QVERIFY(next);
        QTRY_VERIFY(next->isVisible());
        QCOMPARE(next->mapTo(&window, next->rect().center()), at);
        QTest::mouseClick(next, Qt::LeftButton);
        QCOMPARE(clicks, 1);
    }

    void areaWithoutReloadDoesNothing() {
        PullToRefreshArea area;
        area.refresh();
        QVERIFY(!area.isRefreshing());
    }
};

QTEST_MAIN(TestUiShared)
#include "tst_ui_shared.moc"
