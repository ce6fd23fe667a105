// The compiler rule of docs/architecture.md ("A temporary in a co_await expression"), shown
// on the compiler that builds this: which temporaries of a co_await expression are destroyed
// as often as they are made. Each row awaits a coroutine that takes a Tracked value (or a
// function holding one), once finishing and once throwing; every Tracked records where it
// was made and where it was destroyed. The rows GCC 12 gets wrong are expected to fail there:
// a compiler that gets them right fails this test with XPASS, the sign that the rule can go.

#include <QCoroTask>
#include <QTimer>
#include <QtTest>

#include <coroutine>
#include <functional>
#include <set>
#include <stdexcept>

namespace {

// Counts every object made and destroyed, by address.
struct Ledger {
    std::multiset<const void*> live;
    int made = 0;
    int destroyed = 0;
    int destroyedUnmade = 0;  // destroyed where no object had been made
};
Ledger ledger;

struct Tracked {
    QString text = QStringLiteral("a text long enough to lie on the heap");

    Tracked() { made(); }
    Tracked(const Tracked& other) : text(other.text) { made(); }
    Tracked(Tracked&& other) noexcept : text(std::move(other.text)) { made(); }
    ~Tracked() {
        ++ledger.destroyed;
        const auto at = ledger.live.find(this);
        if (at == ledger.live.end())
            ++ledger.destroyedUnmade;
        else
            ledger.live.erase(at);
    }

private:
    void made() {
        ++ledger.made;
        ledger.live.insert(this);
    }
};

Tracked makeTracked() {
    return Tracked();
}

// Resumes from the event loop, as an answer from the network would.
struct Later {
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> handle) {
        QTimer::singleShot(0, [handle] { handle.resume(); });
    }
    void await_resume() const noexcept {}
};

QCoro::Task<int> byValue(Tracked value, bool fail) {
    co_await Later{};
    if (fail) throw std::runtime_error("refused");
    co_return int(value.text.size());
}

QCoro::Task<int> byReference(const Tracked& value, bool fail) {
    co_await Later{};
    if (fail) throw std::runtime_error("refused");
    co_return int(value.text.size());
}

QCoro::Task<int> byFunction(std::function<int()> function, bool fail) {
    co_await Later{};
    if (fail) throw std::runtime_error("refused");
    co_return function();
}

enum class Shape {
    temporary,
    functionResult,
    temporaryByReference,
    namedLocals,
    conditional,
    conditionalByReference,
    lambdaCopy,
    lambdaInitCapture,
};

QCoro::Task<int> await(Shape shape, bool fail, bool either) {
    switch (shape) {
        case Shape::temporary:
            co_return co_await byValue(Tracked(), fail);
        case Shape::functionResult:
            co_return co_await byValue(makeTracked(), fail);
        case Shape::temporaryByReference:
            co_return co_await byReference(Tracked(), fail);
        case Shape::namedLocals: {
            // The rule's way: the value and the function are made before the co_await.
            Tracked value = either ? Tracked() : makeTracked();
            std::function<int()> function = [value] { return int(value.text.size()); };
            QCoro::Task<int> call = byFunction(std::move(function), fail);
            co_return co_await std::move(call);
        }
        case Shape::conditional:
            co_return co_await byValue(either ? Tracked() : makeTracked(), fail);
        case Shape::conditionalByReference:
            co_return co_await byReference(either ? Tracked() : makeTracked(), fail);
        case Shape::lambdaCopy: {
            Tracked value;
            co_return co_await byFunction([value] { return int(value.text.size()); }, fail);
        }
        case Shape::lambdaInitCapture:
            co_return co_await byFunction([value = Tracked()] { return int(value.text.size()); },
                                          fail);
    }
    co_return 0;
}

QCoro::Task<void> awaitCaught(Shape shape, bool fail) {
    try {
        co_await await(shape, fail, !fail);
    } catch (const std::runtime_error&) {
    }
}

}  // namespace

Q_DECLARE_METATYPE(Shape)

class TestCoroutineTemporaries : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void eachTemporaryIsDestroyedOnce_data() {
        QTest::addColumn<Shape>("shape");
        QTest::addColumn<bool>("fail");
        // Whether GCC 12 destroys a temporary of this shape twice.
        QTest::addColumn<bool>("twiceOnGcc12");
        const auto row = [](const char* name, Shape shape, bool twice) {
            QTest::addRow("%s, finishing", name) << shape << false << twice;
            QTest::addRow("%s, throwing", name) << shape << true << twice;
        };
        row("a temporary argument", Shape::temporary, false);
        row("a function's result", Shape::functionResult, false);
        row("a temporary by reference", Shape::temporaryByReference, false);
        row("named locals", Shape::namedLocals, false);
        row("a conditional", Shape::conditional, true);
        row("a conditional by reference", Shape::conditionalByReference, true);
        row("a lambda holding a copy", Shape::lambdaCopy, true);
        row("a lambda with an init-capture", Shape::lambdaInitCapture, true);
    }
    void eachTemporaryIsDestroyedOnce() {
        QFETCH(Shape, shape);
        QFETCH(bool, fail);
        QFETCH(bool, twiceOnGcc12);
        ledger = Ledger();
        {
            QCoro::Task<void> task = awaitCaught(shape, fail);
            QCoro::waitFor(task);
        }
        QVERIFY(ledger.made > 0);
#if defined(__GNUC__) && !defined(__clang__) && __GNUC__ == 12
        if (twiceOnGcc12)
            QEXPECT_FAIL("", "GCC 12 destroys this temporary twice (docs/architecture.md)",
                         Continue);
#else
        Q_UNUSED(twiceOnGcc12);
#endif
        QVERIFY2(ledger.destroyedUnmade == 0 && ledger.destroyed == ledger.made,
                 qPrintable(QStringLiteral("made %1, destroyed %2, %3 of them where none was made")
                                .arg(ledger.made)
                                .arg(ledger.destroyed)
                                .arg(ledger.destroyedUnmade)));
    }
};

QTEST_GUILESS_MAIN(TestCoroutineTemporaries)
#include "tst_coroutine_temporaries.moc"
