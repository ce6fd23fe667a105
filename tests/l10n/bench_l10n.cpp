// How fast the tables answer, and proof that a plain key allocates nothing.
//
// Every heap allocation of the process is counted: this binary puts its own malloc family in
// front of the C library's (Qt takes string buffers straight from malloc, and operator new
// ends there too), so a count that stays the same across many calls means no allocation.
//
// Run the binary by hand for the figures; QBENCHMARK prints the time per call.

#include <QtTest>

#include <atomic>
#include <cstdlib>

#include "l10n/app_localizations.h"
#include "l10n/app_localizations_zh.h"

// AddressSanitizer puts its own malloc in front of the C library's and cannot share it: under
// it the counting is left out and the allocation cases skip; the timings still run.
#if defined(__SANITIZE_ADDRESS__)
#define L10N_BENCH_COUNTS_ALLOCATIONS 0
#else
#define L10N_BENCH_COUNTS_ALLOCATIONS 1
#endif

namespace {
std::atomic<long long> allocations{0};
}

#if L10N_BENCH_COUNTS_ALLOCATIONS
extern "C" {
void* __libc_malloc(size_t size);
void* __libc_calloc(size_t count, size_t size);
void* __libc_realloc(void* pointer, size_t size);
void __libc_free(void* pointer);
}

extern "C" {
void* malloc(size_t size) {
    allocations.fetch_add(1, std::memory_order_relaxed);
    return __libc_malloc(size);
}
void* calloc(size_t count, size_t size) {
    allocations.fetch_add(1, std::memory_order_relaxed);
    return __libc_calloc(count, size);
}
void* realloc(void* pointer, size_t size) {
    allocations.fetch_add(1, std::memory_order_relaxed);
    return __libc_realloc(pointer, size);
}
void free(void* pointer) {
    __libc_free(pointer);
}
}
#endif

#define REQUIRE_ALLOCATION_COUNT()                                       \
    do {                                                                 \
        if (!L10N_BENCH_COUNTS_ALLOCATIONS)                              \
            QSKIP("allocations are not counted under AddressSanitizer"); \
    } while (false)

class L10nBenchmark : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void countingSeesAllocations();
    void plainKeysDoNotAllocate();
    void argumentKeyAllocations();
    void plainKey();
    void keyWithThreeArguments();
    void createTable();
    void createTableOnly();

private:
    std::unique_ptr<AppLocalizations> m_table;
    qsizetype m_sink = 0;
};

void L10nBenchmark::initTestCase() {
    // The table is chosen at run time, as in the application, so every call is a virtual one.
    m_table = lookupAppLocalizations(qEnvironmentVariable("L10N_BENCH_LANGUAGE", "tr"));
}

void L10nBenchmark::countingSeesAllocations() {
    REQUIRE_ALLOCATION_COUNT();
    long long before = allocations.load();
    const QString upper = m_table->cancel().toUpper();
    QVERIFY(!upper.isEmpty());
    QCOMPARE(allocations.load() - before, 1);  // Qt's string buffer

    before = allocations.load();
    const std::string text(200, 'x');
    m_sink += qsizetype(text.size());
    QCOMPARE(allocations.load() - before, 1);  // operator new
}

void L10nBenchmark::plainKeysDoNotAllocate() {
    REQUIRE_ALLOCATION_COUNT();
    const AppLocalizations& t = *m_table;
    const long long before = allocations.load();
    for (int i = 0; i < 10000; ++i) {
        m_sink += t.cancel().size();
        m_sink += t.deleteAccountWarning().size();
        m_sink += t.welcome().size();
        m_sink += t.delete_().size();
    }
    QCOMPARE(allocations.load() - before, 0);
}

void L10nBenchmark::argumentKeyAllocations() {
    REQUIRE_ALLOCATION_COUNT();
    const AppLocalizations& t = *m_table;
    const long long before = allocations.load();
    const int calls = 1000;
    for (int i = 0; i < calls; ++i) m_sink += t.tablesWillBeAdded(5, 11, 15).size();
    const double perCall = double(allocations.load() - before) / calls;
    qInfo("tablesWillBeAdded(5, 11, 15): %.1f allocations per call", perCall);
    // Only the result: the numbers are written on the stack.
    QCOMPARE(perCall, 1.0);

    const long long beforeText = allocations.load();
    const QString failure = QStringLiteral("socket closed");
    for (int i = 0; i < calls; ++i) m_sink += t.errorWithMessage(failure).size();
    const double perTextCall = double(allocations.load() - beforeText) / calls;
    qInfo("errorWithMessage(text): %.1f allocations per call", perTextCall);
    QCOMPARE(perTextCall, 1.0);
}

void L10nBenchmark::plainKey() {
    const AppLocalizations& t = *m_table;
    QBENCHMARK {
        m_sink += t.cancel().size();
    }
}

void L10nBenchmark::keyWithThreeArguments() {
    const AppLocalizations& t = *m_table;
    QBENCHMARK {
        m_sink += t.tablesWillBeAdded(5, 11, 15).size();
    }
}

void L10nBenchmark::createTable() {
    // What a change of language costs: reading the locale, finding its table, building it.
    const QString locale = QStringLiteral("zh_TW");
    QBENCHMARK {
        m_sink += lookupAppLocalizations(locale) != nullptr;
    }
}

void L10nBenchmark::createTableOnly() {
    QBENCHMARK {
        m_sink += std::make_unique<AppLocalizationsZh>() != nullptr;
    }
}

QTEST_GUILESS_MAIN(L10nBenchmark)
#include "bench_l10n.moc"
