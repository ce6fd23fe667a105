// The keyboard in every sheet and dialog: Enter gives the form's default action once, from a
// one-line field, a spin box or the layer itself; a focused button takes Enter for itself; a
// text box of several lines keeps it; and Tab reaches every control, each drawn with a ring
// that stands out from what lies around it, in both looks.

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QSignalSpy>
#include <QSpinBox>
#include <QToolButton>
#include <QtTest>

#include "app_fixture.h"
#include "contrast.h"
#include "features/editor/presentation/widgets/editor_card_parts.h"
#include "form_openers.h"
#include "ui/dialog.h"
#include "ui/focus_ring.h"
#include "ui/overlay.h"

namespace {

using testing::contrast;

// The controls of `layer` that Tab should stop at.
QList<QWidget*> tabStops(Overlay* layer) {
    // Holds the controls in the order of the widget tree, not of Tab; the caller crosses them off
    // as a set. The layer itself is not among them.
    QList<QWidget*> stops;
    const auto widgets = layer->findChildren<QWidget*>();
    for (QWidget* w : widgets) {
        // A widget with a focus proxy passes the keyboard on, as the line edit inside a spin box
        // does, and would never be seen with the focus. Scroll areas are left out here because
        // they are mere holders of a form; text boxes, which are scroll areas too, are taken back
        // by the second branch.
        if ((w->focusPolicy() & Qt::TabFocus) && !w->focusProxy() && w->isEnabled() &&
            w->isVisibleTo(layer) && !qobject_cast<QAbstractScrollArea*>(w) &&
            w->objectName() != QLatin1String("qt_scrollarea_viewport"))
            stops.append(w);
        // A text box is a scroll area that takes the keyboard itself.
        else if ((qobject_cast<QPlainTextEdit*>(w) || qobject_cast<QTextEdit*>(w)) &&
                 w->isVisibleTo(layer) && w->isEnabled())
            stops.append(w);
    }
    return stops;
}

// The ring's contrast against the background it lies on: its stroke against the gap between
// it and its control, at the middle of each of its four sides, the weakest of them.
double ringContrast(QWidget* window) {
    auto* ring = window->findChild<FocusRing*>(QStringLiteral("focusRing"));
    // No ring counts as no contrast, so a caller that asks for a least value needs no separate
    // check that a ring is there.
    if (!ring || !ring->isVisible()) return 0;
    const QImage shown = window->grab().toImage();
    // The picture is in device pixels while the widgets measure in logical ones. At a ratio of 2
    // the point 100, 40 is read from pixel 200, 80.
    const qreal scale = shown.devicePixelRatio();
    const QRect at(ring->mapTo(window, QPoint(0, 0)), ring->size());
    const auto pixel = [&](int x, int y) {
        return shown.pixelColor(int(x * scale), int(y * scale));
    };
    // Both distances go inwards from the ring's outer edge: half the stroke lands in the middle of
    // the line, the whole stroke and half the gap land between line and control. With a stroke of
    // 2 and a gap of 2, for instance, they are 1 and 3.
    const int stroke = FocusRing::kWidth / 2;
    const int gap = FocusRing::kWidth + FocusRing::kGap / 2;
    // The middle of a side is used because it keeps clear of the corners, where a rounded line
    // would put the samples beside the stroke.
    const int midX = at.center().x();
    const int midY = at.center().y();
    // Starts above what a contrast ratio can reach, so the first side measured replaces it.
    double weakest = 1e9;
    weakest = qMin(weakest, contrast(pixel(midX, at.top() + stroke), pixel(midX, at.top() + gap)));
    // For the lower and the right side the distances are subtracted, since inwards is the other
    // way there. QRect's bottom and right are the last pixels inside the rectangle, so no further
    // correction by one is needed.
    weakest =
        qMin(weakest, contrast(pixel(midX, at.bottom() - stroke), pixel(midX, at.bottom() - gap)));
    weakest =
        qMin(weakest, contrast(pixel(at.left() + stroke, midY), pixel(at.left() + gap, midY)));
    weakest =
        qMin(weakest, contrast(pixel(at.right() - stroke, midY), pixel(at.right() - gap, midY)));
    // The least of the four: a ring that blends into its surroundings on one side fails even if
    // the other three stand out.
    return weakest;
}

}  // namespace

using testing::describe;
using testing::openers;

// The slots share the fixture f, new for each row, and open their forms by name through open(),
// which returns with the keyboard normally inside the layer. From there they send keys to the
// focused widget, as the window system would.
class FormKeysTest : public QObject {
    Q_OBJECT
    std::unique_ptr<AppFixture> f;

    // Opens the row's form and waits for its layer and for the keyboard in it.
    QPointer<Overlay> open(const QString& form) {
        // The name is one that the shared form openers know. A null result means that no layer
        // came up, and the callers check for it.
        const QPointer<Overlay> opened = testing::openLayer(*f, form);
        if (!opened) return nullptr;
        (void)QTest::qWaitFor([&] {
            // The layer is held weakly because it may close while events run. The comparison with
            // the layer itself is needed since isAncestorOf is false for the widget it is called
            // on. The result of the wait is dropped: if the keyboard does not arrive, the checks
            // of the calling test show it.
            QWidget* focused = QApplication::focusWidget();
            return opened && focused && (focused == opened || opened->isAncestorOf(focused));
        });
        return opened;
    }

    static void fill(Overlay* layer, const QString& field, const QString& text) {
        // Rows without a text leave the field as the form filled it. A field that is not a line
        // edit is passed over in silence; the caller looks the field up again and reports a
        // missing one.
        if (text.isEmpty()) return;
        if (auto* edit = layer->findChild<QLineEdit*>(field)) edit->setText(text);
    }

private Q_SLOTS:
    void init() { f = std::make_unique<AppFixture>(QStringLiteral("tr")); }
    void cleanup() { f.reset(); }

    // Enter (or the keypad's Enter) where the keyboard is gives the form's Save once.
    void enterGivesTheDefaultActionOnce_data() {
        QTest::addColumn<QString>("form");
        QTest::addColumn<QString>("field");  // empty: the layer itself
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("action");
        // Chooses between the two Enter keys, which Qt reports as different key codes; a form that
        // handles one of them would pass half of these rows.
        QTest::addColumn<bool>("keypad");
        // The row gives the form a value to save, since a form that refuses an empty name could
        // otherwise keep its action from being pressed.
        QTest::newRow("menu category sheet") << "menu category sheet"
                                             << "categoryNameField"
                                             << "Tatlılar"
                                             << "saveButton" << false;
        QTest::newRow("menu product sheet, name") << "menu product sheet"
                                                  << "nameField"
                                                  << "Künefe"
                                                  << "saveButton" << false;
        QTest::newRow("menu product sheet, price, keypad") << "menu product sheet"
                                                           << "priceField"
                                                           << "120"
                                                           << "saveButton" << true;
        QTest::newRow("staff form, name") << "staff form"
                                          << "fullNameField"
                                          << "Ayşe Yılmaz"
                                          << "saveButton" << false;
        QTest::newRow("staff form, phone, keypad") << "staff form"
                                                   << "phoneField"
                                                   << "5321234567"
                                                   << "saveButton" << true;
        QTest::newRow("QR form") << "QR form"
                                 << "nameField"
                                 << "Teras"
                                 << "saveButton" << false;
        QTest::newRow("editor category dialog") << "editor category dialog"
                                                << "categoryNameField"
                                                << "Çorbalar"
                                                << "saveButton" << false;
        QTest::newRow("editor product dialog") << "editor product dialog"
                                               << "productNameField"
                                               << "Mercimek"
                                               << "saveButton" << false;
        // No text for the spin boxes: they hold a number from the start, and Enter has to work on
        // it unchanged.
        QTest::newRow("time picker, hours") << "time picker"
                                            << "hourSpinBox" << QString() << "okButton" << false;
        QTest::newRow("time picker, minutes, keypad")
            << "time picker"
            << "minuteSpinBox" << QString() << "okButton" << true;
        QTest::newRow("bulk price dialog") << "bulk price dialog"
                                           << "percentageField"
                                           << "15"
                                           << "applyButton" << false;
        // The key goes to the percentage field, and the action is named "applyButton" here, so the
        // row also fixes which button is the default.
        QTest::newRow("bulk price confirmation")
            << "bulk price confirmation" << QString() << QString() << "confirmButton" << false;
        QTest::newRow("bulk price confirmation, keypad")
            << "bulk price confirmation" << QString() << QString() << "confirmButton" << true;
        // A deletion's safe answer is its default: Enter steps back.
        QTest::newRow("delete all confirmation")
            << "delete all confirmation" << QString() << QString() << "cancelButton" << false;
    }
    void enterGivesTheDefaultActionOnce() {
        QFETCH(QString, form);
        QFETCH(QString, field);
        QFETCH(QString, text);
        QFETCH(QString, action);
        QFETCH(bool, keypad);
        const QPointer<Overlay> layer = open(form);
        QVERIFY(layer);
        fill(layer, field, text);
        // Without a field name the layer receives the key itself, as in the confirmations, which
        // have no input.
        QWidget* target = layer;
        if (!field.isEmpty()) {
            target = layer->findChild<QWidget*>(field);
            QVERIFY2(target, qPrintable(field));
            target->setFocus(Qt::TabFocusReason);
        }
        QAbstractButton* save = layer->defaultAction();
        QVERIFY(save);
        // The name is compared before the key is sent, so a count of one below cannot come from
        // the wrong button, such as a deletion's confirming one.
        QCOMPARE(save->objectName(), action);
        // The spy is connected before the key, as it counts only the clicks made after it exists.
        QSignalSpy pressed(save, &QAbstractButton::clicked);
        // The main key is Key_Return without a modifier; the keypad's is Key_Enter with the keypad
        // modifier. Sending the pair together matches what a real keyboard delivers.
        QTest::keyClick(target, keypad ? Qt::Key_Enter : Qt::Key_Return,
                        keypad ? Qt::KeypadModifier : Qt::NoModifier);
        // Lets queued events run before the count, so that a second click posted for later would
        // be seen.
        QCoreApplication::processEvents();
        // Once and not at least once: if both the field and the layer acted on the same key the
        // count would be 2, and the form would be saved twice.
        QCOMPARE(pressed.count(), 1);
    }

    // A text box of several lines takes Enter as a new line; nothing is saved.
    void enterInATextBoxStartsANewLine() {
        const QPointer<Overlay> layer = open(QStringLiteral("menu product sheet"));
        QVERIFY(layer);
        auto* box = layer->findChild<QPlainTextEdit*>(QStringLiteral("descriptionField"));
        QVERIFY(box);
        box->setFocus(Qt::TabFocusReason);
        // Watches the form's default button from before the typing, so a click caused by any of
        // the keys is counted.
        QSignalSpy pressed(layer->defaultAction(), &QAbstractButton::clicked);
        QTest::keyClicks(box, QStringLiteral("Sicak"));
        QTest::keyClick(box, Qt::Key_Return);
        QTest::keyClicks(box, QStringLiteral("servis"));
        // The line break between the two words shows that Enter went into the text, and the second
        // word that the box kept the keyboard afterwards.
        QCOMPARE(box->toPlainText(), QStringLiteral("Sicak\nservis"));
        QCOMPARE(pressed.count(), 0);
        // Checked besides the clicks, because a layer closed by some other way than its default
        // button would leave the count at 0.
        QVERIFY(!layer->isClosed());
    }

    // Enter on the button Tab reached presses that button, not the default one.
    void enterOnAFocusedButtonPressesIt() {
        const QPointer<Overlay> layer = open(QStringLiteral("bulk price confirmation"));
        QVERIFY(layer);
        auto* dialog = qobject_cast<AppDialog*>(layer.data());
        QVERIFY(dialog);
        auto* cancel = layer->findChild<QAbstractButton*>(QStringLiteral("cancelButton"));
        QVERIFY(cancel);
        // The keyboard starts on another widget of the dialog, and a single Tab has to bring it to
        // the cancel button. Going there by Tab, and not by setFocus, tests the path a person
        // takes.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QTRY_COMPARE(QApplication::focusWidget(), cancel);
        QSignalSpy closed(dialog, &Overlay::closed);
        QTest::keyClick(cancel, Qt::Key_Return);
        QTRY_COMPARE(closed.count(), 1);
        // The signal's first argument is the dialog's answer, and false is the answer of the
        // cancel button. Had Enter gone to the default button, the dialog would have closed too,
        // so the closing alone proves nothing.
        QCOMPARE(closed.first().first().toBool(), false);
        // The second proof of the same: no price update was sent to the server.
        QVERIFY(f->server.requests("POST", QStringLiteral("/bulk-price-update")).empty());
    }

    // Tab goes to every control of the form, and each shows the ring while it has the
    // keyboard, in the light look and in the dark one.
    void tabReachesEveryControlWithAVisibleRing_data() {
        QTest::addColumn<QString>("form");
        QTest::addColumn<bool>("dark");
        // Nine forms in two looks give eighteen rows, named like "QR form, dark".
        for (const char* form : {"menu category sheet", "menu product sheet", "staff form",
                                 "QR form", "editor category dialog", "editor product dialog",
                                 "time picker", "bulk price dialog", "bulk price confirmation"}) {
            for (const bool dark : {false, true})
                QTest::addRow("%s, %s", form, dark ? "dark" : "light")
                    << QString::fromLatin1(form) << dark;
        }
    }
    void tabReachesEveryControlWithAVisibleRing() {
        QFETCH(QString, form);
        QFETCH(bool, dark);
        // The look is set before the form is opened, so the form is built in it and not repainted
        // afterwards.
        f->root()->applyTheme(dark);
        const QPointer<Overlay> layer = open(form);
        QVERIFY(layer);
        // Starts as the full list and loses a control each time Tab arrives at one; what is left
        // at the end was not reached.
        QList<QWidget*> missing = tabStops(layer);
        QVERIFY(!missing.isEmpty());
        // Kept apart, because the list shrinks inside the loop and its size could not serve as the
        // limit.
        const int stops = int(missing.size());
        // The control that has the keyboard at the start is crossed off only when Tab comes round
        // to it. With five controls and a start on the third, the presses reach 4, 5, 1, 2 and 3:
        // five presses, with two to spare. The loop ends early once nothing is missing.
        for (int press = 0; press < stops + 2 && !missing.isEmpty(); ++press) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QWidget* now = QApplication::focusWidget();
            // Tab has to go round within the layer; a step to the page beneath fails here at once.
            // The layer is tested first, as it may have closed on the key.
            QVERIFY2(layer && now && layer->isAncestorOf(now), qPrintable(describe(now)));
            // Removing a widget that is not in the list does nothing, so a stop that tabStops left
            // out is still held to the checks of the ring below.
            missing.removeAll(now);
            // The ring follows the keyboard at each step: one left behind on the previous control
            // would be visible as well, and its contrast alone would not give it away.
            QCOMPARE(FocusRing::shownAround(), now);
            const double seen = ringContrast(f->root());
            QVERIFY2(seen >= 3.0,
                     qPrintable(QStringLiteral("%1: %2").arg(describe(now)).arg(seen)));
        }
        // Names the controls that were not reached, so a failure tells which ones to look at.
        QStringList names;
        for (QWidget* w : std::as_const(missing)) names << describe(w);
        QVERIFY2(missing.isEmpty(), qPrintable(names.join(QStringLiteral(", "))));
        // Spaces become hyphens for the file name: "QR form" in the dark look gives
        // "focus-ring-QR-form-dark".
        AppFixture::screenshot(f->root(),
                               QStringLiteral("focus-ring-") +
                                   QString(form).replace(QLatin1Char(' '), QLatin1Char('-')) +
                                   (dark ? QStringLiteral("-dark") : QStringLiteral("-light")));
        f->root()->applyTheme(false);
    }

    // The card menu of a product at the window's right edge opens inside the window.
    void aCardMenuStaysInsideTheWindow() {
        // The opener is used for the way it takes, which leads to the products; its dialog is then
        // closed so that the card beneath can be used.
        QVERIFY(openers().value(QStringLiteral("editor product dialog"))(*f));
        Overlay* layer = nullptr;
        // The assignment sits inside the polled condition, so the lookup is repeated until a layer
        // is there and the pointer keeps the last result. The extra brackets mark it as intended.
        QTRY_VERIFY((layer = Overlay::top(f->root())));
        layer->close();
        CardMenuButton* button = nullptr;
        QTRY_VERIFY(
            (button = f->root()->findChild<CardMenuButton*>(QStringLiteral("productMenuButton"))) &&
            button->isVisible());
        QMenu* menu = button->cardMenu();
        // The menu is asked for at the lower right corner of the button. From there a menu that
        // grew to the right and down without regard to the window could pass its edge.
        menu->popup(button->mapToGlobal(QPoint(button->width(), button->height())));
        QTRY_VERIFY(menu->isVisible());
        // The window's rectangle is moved to global coordinates because the menu is a window of
        // its own, whose geometry is global as well.
        const QRect window(f->root()->mapToGlobal(QPoint(0, 0)), f->root()->size());
        QVERIFY2(window.contains(menu->geometry()), qPrintable(QStringLiteral("%1,%2 %3x%4")
                                                                   .arg(menu->x())
                                                                   .arg(menu->y())
                                                                   .arg(menu->width())
                                                                   .arg(menu->height())));
        menu->close();
    }

    // A drop-down's list shows every row the window has room for, inside the window.
    void aDropDownUsesTheRoomItHas() {
        // The dialog is given its own list, so the number of rows is known: fourteen categories
        // and the one entry the box has besides them.
        Json categories = Json::array();
        for (int i = 1; i <= 14; ++i)
            categories.push_back(
                Json{{"id", i}, {"name", json::toStd(QStringLiteral("Kategori %1").arg(i))}});
        showBulkPriceDialog(f->root(), categories);
        QComboBox* box = nullptr;
        QTRY_VERIFY((box = f->root()->findChild<QComboBox*>(QStringLiteral("bulkCategoryCombo"))) &&
                    box->isVisible());
        box->showPopup();
        QVERIFY(box->view());
        // The list is shown in a separate popup window, so its outer frame is reached through the
        // view's window and not through the box.
        QWidget* popup = box->view()->window();
        QTRY_VERIFY(popup->isVisible());
        // Gives the popup time to lay out its rows; before that the scroll bar's range may not yet
        // match them.
        QCoreApplication::processEvents();
        const QRect window(f->root()->mapToGlobal(QPoint(0, 0)), f->root()->size());
        QVERIFY(window.contains(popup->geometry()));
        // Fifteen rows fit in 720 pixels: none scrolls out of sight.
        QVERIFY(box->view());
        // A maximum of 0 means the list has nowhere to scroll to, so all its rows are in sight at
        // once.
        QCOMPARE(box->view()->verticalScrollBar()->maximum(), 0);
        box->hidePopup();
    }

    // A click leaves no ring: the pointer shows where it is.
    void aClickShowsNoRing() {
        const QPointer<Overlay> layer = open(QStringLiteral("staff form"));
        QVERIFY(layer);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        // The ring has to be there first; without this the check at the end would pass even if no
        // ring were ever drawn.
        QVERIFY(FocusRing::shownAround());
        auto* name = layer->findChild<QLineEdit*>(QStringLiteral("fullNameField"));
        QVERIFY(name);
        QTest::mouseClick(name, Qt::LeftButton);
        // The focus is awaited before the ring is looked at, so the missing ring belongs to the
        // clicked field and not to a moment between two controls.
        QTRY_COMPARE(QApplication::focusWidget(), name);
        QCOMPARE(FocusRing::shownAround(), nullptr);
    }
};

QTEST_MAIN(FormKeysTest)
#include "tst_form_keys.moc"
