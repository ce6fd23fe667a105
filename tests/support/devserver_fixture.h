#pragma once

#include <QString>

#include <memory>

#include "devserver/server.h"
#include "devserver/test_client.h"

namespace testing {

// The stand-in backend on a loopback port of its own and a client of it, signed in as the
// seeded administrator: a fresh pair for each test function of a route test. A test class
// derives from it beside QObject, starts it in init() and stops it in cleanup().
struct DevServerFixture {
    // The seeded accounts, one of each role, by id.
    static constexpr qint64 administrator = 1;
    static constexpr qint64 editor = 2;
    static constexpr qint64 waiter = 3;
    static constexpr qint64 kitchen = 4;

    std::unique_ptr<devserver::DevServer> server;
    std::unique_ptr<devserver::TestClient> client;

    // False when no port could be had.
    bool startServer() {
        server = std::make_unique<devserver::DevServer>();
        if (server->start() == 0) return false;
        client = std::make_unique<devserver::TestClient>(*server);
        signInAs(administrator);
        return true;
    }
    void stopServer() {
        client.reset();
        server.reset();
    }
    void signInAs(qint64 userId) { client->setToken(server->store().issueToken(userId)); }
    void signOut() { client->setToken(QString()); }
};

}  // namespace testing
