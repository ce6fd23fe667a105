// The open-file dialog of the image picker: answers given in advance, and the real dialog
// driven as a person would.
#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

#include <file_selector/dialog_answers.h>
#include <file_selector/file_selector_plugin.h>

#include "channel_calls.h"

namespace {

const QString kChannel = QStringLiteral("davavi/file_selector");

// Builds the arguments of openFile with a single type group. The extensions are passed on as
// given, so a test can hand over badly formed ones.
QVariantMap imageRequest(const QString& directory, const QVariantList& extensions) {
    QVariantMap group;
    group.insert(QStringLiteral("label"), QStringLiteral("Images"));
    group.insert(QStringLiteral("extensions"), extensions);
    QVariantMap args;
    args.insert(QStringLiteral("acceptedTypeGroups"), QVariantList{group});
    args.insert(QStringLiteral("initialDirectory"), directory);
    args.insert(QStringLiteral("confirmButtonText"), QStringLiteral("Choose"));
    return args;
}

// Gives the first visible file dialog, or nullptr. The tests poll it with QTRY_VERIFY, because the
// dialog appears some time after the call; a hidden dialog that still exists does not count.
QFileDialog* openDialog() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* d = qobject_cast<QFileDialog*>(w); d && d->isVisible()) return d;
    return nullptr;
}

}  // namespace

// Drives the plug-in through its channel in two ways: with answers queued beforehand, where no
// dialog may appear, and with a real dialog that is typed into, cancelled or destroyed. The
// temporary directory and its one file serve all the tests.
class TestFileSelector : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() {
        QVERIFY(dir.isValid());
        photo = dir.filePath(QStringLiteral("dish.png"));
        QFile file(photo);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("png");
        EnginePluginRegistrar registrar(QStringLiteral("file_selector"));
        FileSelectorPluginRegisterWithRegistrar(&registrar);
    }

    // Runs before each test, so that an answer left over from a failed test is not used up by the
    // next one, which may be waiting for a real dialog.
    void init() { file_selector::clearOpenFileAnswers(); }

    void answersGivenInAdvanceAreUsedInOrder() {
        file_selector::answerNextOpenFile(photo);
        // An empty optional stands for a cancelled dialog; the second call below therefore gives
        // an invalid QVariant.
        file_selector::answerNextOpenFile(std::nullopt);
        const QVariantMap args = imageRequest(dir.path(), {QStringLiteral("png")});
        QCOMPARE(callChannel(kChannel, QStringLiteral("openFile"), args), QVariant(photo));
        QVERIFY(!callChannel(kChannel, QStringLiteral("openFile"), args).isValid());
        QCOMPARE(file_selector::lastOpenFileArguments(), args);
        QVERIFY(!openDialog());
    }

    void dialogOffersTheImageTypesAndGivesThePickedFile() {
        // The spellings "jpg", ".png" and "*.webp" must all end up as "*.ext". The last one would
        // close the parenthesis of the name filter and open a new one that matches every file, so
        // it must be dropped, which leaves "Images (*.jpg *.png *.webp)".
        QVariantList extensions{QStringLiteral("jpg"), QStringLiteral(".png"),
                                QStringLiteral("*.webp"), QStringLiteral("gif) (*")};
        // The call is started but not awaited: it is answered only when the dialog closes, and the
        // steps below have to close it first.
        auto picking = engine::Messenger::instance().invokeMethod(
            kChannel, QStringLiteral("openFile"), imageRequest(dir.path(), extensions));
        QTRY_VERIFY(openDialog());
        QFileDialog* dialog = openDialog();
        QVERIFY(dialog);
        QCOMPARE(dialog->nameFilters(), QStringList{QStringLiteral("Images (*.jpg *.png *.webp)")});
        // Both sides are made canonical because the temporary path may lead through a symbolic
        // link.
        QCOMPARE(QDir(dialog->directory()).canonicalPath(), QDir(dir.path()).canonicalPath());
        QCOMPARE(dialog->labelText(QFileDialog::Accept), QStringLiteral("Choose"));
        QCOMPARE(dialog->fileMode(), QFileDialog::ExistingFile);
        // This is the object name inside Qt's own widget dialog; a native platform dialog has no
        // such child to type into.
        auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        QVERIFY(name);
        QTest::keyClicks(name, QFileInfo(photo).fileName());
        QPushButton* choose = nullptr;
        // The button is found by its label, which is the confirmButtonText of the request.
        for (QPushButton* button : dialog->findChildren<QPushButton*>())
            if (button->text() == QLatin1String("Choose")) choose = button;
        QVERIFY(choose);
        QTRY_VERIFY(choose->isEnabled());
        QTest::mouseClick(choose, Qt::LeftButton);
        QCOMPARE(QFileInfo(testing::await(std::move(picking)).toString()).canonicalFilePath(),
                 QFileInfo(photo).canonicalFilePath());
    }

    void cancelledDialogGivesNothing() {
        auto picking = engine::Messenger::instance().invokeMethod(
            kChannel, QStringLiteral("openFile"),
            imageRequest(dir.path(), {QStringLiteral("png")}));
        QTRY_VERIFY(openDialog());
        QTest::keyClick(openDialog(), Qt::Key_Escape);
        QVERIFY(!testing::await(std::move(picking)).isValid());
    }

    void dialogClosedUnderneathGivesNothing() {
        auto picking = engine::Messenger::instance().invokeMethod(
            kChannel, QStringLiteral("openFile"),
            imageRequest(dir.path(), {QStringLiteral("png")}));
        QTRY_VERIFY(openDialog());
        // The dialog goes away without being accepted or rejected. The pending call must still be
        // answered, or await would have nothing to return.
        delete openDialog();
        QVERIFY(!testing::await(std::move(picking)).isValid());
    }

    void unknownMethodIsRefused() {
        QCOMPARE(failureOf(kChannel, QStringLiteral("getDirectoryPath")),
                 QStringLiteral("unimplemented"));
    }

private:
    QTemporaryDir dir;
    QString photo;
};

QTEST_MAIN(TestFileSelector)
#include "tst_plugins_file_selector.moc"
