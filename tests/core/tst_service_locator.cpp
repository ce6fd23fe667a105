/*
 * Checks the ways a type can be registered with the global getIt: as a ready instance, as a
 * builder run once on the first lookup, or as a builder run at every lookup, and the exception for
 * a type nobody registered. Counter adds up its constructions in a static, which tells a test when
 * a builder ran. init() empties the locator and zeroes that count before each test, so no
 * registration carries over.
 */
#include <QtTest>

#include "core/di/injection.h"

namespace {
struct Counter {
    static inline int built = 0;
    Counter() { ++built; }
};
struct Shared {};
struct Plain {};
}  // namespace

class TestServiceLocator : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init() {
        getIt.reset();
        Counter::built = 0;
    }

    void singletonIsTheRegisteredInstance() {
        auto instance = std::make_shared<Plain>();
        getIt.registerSingleton<Plain>(instance);
        QCOMPARE(getIt.get<Plain>(), instance);
        QCOMPARE(getIt.get<Plain>(), instance);
    }

    void lazySingletonIsBuiltOnceOnFirstLookup() {
        getIt.registerLazySingleton<Counter>([] { return std::make_shared<Counter>(); });
        QCOMPARE(Counter::built, 0);
        auto first = getIt.get<Counter>();
        auto second = getIt.get<Counter>();
        QCOMPARE(Counter::built, 1);
        QCOMPARE(first, second);
    }

    void factoryBuildsOnEveryLookup() {
        getIt.registerFactory<Counter>([] { return std::make_shared<Counter>(); });
        auto first = getIt.get<Counter>();
        auto second = getIt.get<Counter>();
        QCOMPARE(Counter::built, 2);
        QVERIFY(first != second);
    }

    void lazyBuilderMayLookUpAnotherLazySingleton() {
        // The repositories' builders look up the shared client: that creates it first.
        getIt.registerLazySingleton<Counter>([] { return std::make_shared<Counter>(); });
        getIt.registerLazySingleton<Shared>([] {
            getIt.get<Counter>();
            return std::make_shared<Shared>();
        });
        // This builder calls get() itself, so the locator must allow a lookup inside a lookup.
        // Counter goes from 0 to 1 here and stays 1 after the next one.
        getIt.get<Shared>();
        QCOMPARE(Counter::built, 1);
        getIt.get<Counter>();
        QCOMPARE(Counter::built, 1);
    }

    void unregisteredLookupThrows() {
        QVERIFY_THROWS_EXCEPTION(std::logic_error, getIt.get<Plain>());
    }
};

QTEST_GUILESS_MAIN(TestServiceLocator)
#include "tst_service_locator.moc"
