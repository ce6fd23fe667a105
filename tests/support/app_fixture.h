#pragma once

#include <QPointer>
#include <QString>

#include <memory>

#include "cash_register/cash_register.h"
#include "devserver/server.h"
#include "secure_storage/memory_store.h"

class DAVaviApp;

// One application against the in-process devserver: a fresh service locator, preferences,
// route table and secure store, the UI language set, and the backend address pointed at
// the devserver. Build one per test function (init/cleanup) so no state leaks between cases.
class AppFixture {
public:
    explicit AppFixture(const QString& language = QStringLiteral("tr"));
    ~AppFixture();

    devserver::DevServer server;

private:
    std::shared_ptr<secure_storage::MemoryStore> m_secureStore;

public:
    // The secure store the application sees, served from memory.
    secure_storage::MemoryStore& secureStore;
    // The stand-in cash register on loopback; the stored "fiscal_config" points the fiscal
    // driver at it (automatic printing on, 2-second time-out), so no test dials a device.
    devserver::CashRegister cashRegister;

    // Signs a seeded account in as the backend would: its token goes into the secure store.
    // role: "admin", "editor", "waiter" or "kitchen". Returns the token.
    QString signIn(const QString& role);

    // The root view, shown at 1280 x 720 (created on first call).
    DAVaviApp* root();
    // Navigates the root view's router and gives the page it shows.
    QWidget* go(const QString& location);
    QString location() const;

    // Sends the answers a held fault (devserver::Fault::heldAnswer) keeps back, and comes
    // back once the application has read them: a request sent after them is answered
    // after them. A test of what happens to an answer that arrives late holds it, does what
    // comes first, and then releases it, so no busy machine makes it arrive early.
    void releaseHeldAnswers();

    // Draws the window of `widget` to a PNG under $DAVAVI_SCREENSHOT_DIR (nothing when unset).
    static void screenshot(QWidget* widget, const QString& name);

private:
    QPointer<DAVaviApp> m_root;
};
