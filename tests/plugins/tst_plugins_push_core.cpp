// The push service's core plug-in on the desktop: every start is refused at once.
#include <QtTest>

#include <push_core/push_core_plugin.h>

#include "channel_calls.h"

// Sends the three start methods over the plug-in's channel and checks that each fails with the
// code "unsupported". The plug-in is registered once, before the data rows run. A call that got an
// answer would come back from failureOf as "no failure" and fail its row.
class TestPushCore : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() {
        EnginePluginRegistrar registrar(QStringLiteral("push_core"));
        PushCorePluginCApiRegisterWithRegistrar(&registrar);
    }

    void startIsUnsupported_data() {
        QTest::addColumn<QString>("method");
        QTest::newRow("initializeCore") << QStringLiteral("initializeCore");
        QTest::newRow("initializeApp") << QStringLiteral("initializeApp");
        QTest::newRow("getToken") << QStringLiteral("getToken");
    }

    void startIsUnsupported() {
        QFETCH(QString, method);
        QVariantMap options;
        options.insert(QStringLiteral("projectId"), QStringLiteral("demo"));
        QCOMPARE(failureOf(QStringLiteral("davavi/push_core"), method, options),
                 QStringLiteral("unsupported"));
    }
};

QTEST_GUILESS_MAIN(TestPushCore)
#include "tst_plugins_push_core.moc"
