/*
 * Checks the text AuthBloc makes of a failed request, the states it reports during a login, and
 * the comparison of its states and events. The failures are built by hand as exceptions, so no
 * server is needed. For the texts, parseError_data() supplies a case number with the expected
 * words, and parseError() builds the failure of that number and passes it to _parseError(). The
 * number is all that ties a row to its failure, so the two lists must change together.
 */
#include <QtTest>

#include "core/blocs/auth_bloc.h"
#include "core/network/api_client.h"

namespace {
// The status goes into both the description and the response. A null body becomes JSON null; a
// body that is given must be valid JSON, because the parse result is dereferenced at once.
std::exception_ptr badAnswer(int status, const char* body) {
    ApiResponse response{status, body ? *json::parse(body) : Json(nullptr)};
    return std::make_exception_ptr(ApiException(
        ApiException::Type::BadResponse,
        QStringLiteral("the request to /register failed with status code %1").arg(status),
        response));
}
// As the client builds it: the description holds the backend's message and the status code.
std::exception_ptr answeredWith(int status, const char* body) {
    ApiResponse response{status, *json::parse(body)};
    return std::make_exception_ptr(
        ApiException(ApiException::Type::BadResponse, QStringLiteral("POST /register"), response));
}
}  // namespace

class TestAuthBloc : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void parseError_data() {
        QTest::addColumn<int>("caseIndex");
        QTest::addColumn<QString>("expected");
        QTest::newRow("422 first message of the first field") << 0 << "Bu telefon zaten kayıtlı";
        // The first field is there but its list is empty, so the body's own message is used
        // instead.
        QTest::newRow("422 empty first list falls to message")
            << 1 << "The given data was invalid.";
        QTest::newRow("422 nothing usable") << 2 << "Girilen bilgiler hatalı";
        // Here and in the empty-object row the body does carry the message "m", yet the general
        // 422 text is expected: the message counts only when a field with an empty list was found.
        QTest::newRow("422 errors not an object") << 3 << "Girilen bilgiler hatalı";
        QTest::newRow("422 empty errors object") << 4 << "Girilen bilgiler hatalı";
        // The body names "z" before "a". A JSON object that sorted its keys would give "a second"
        // instead.
        QTest::newRow("422 first field in body order, not sorted") << 5 << "z first";
        // The backend's "Unauthenticated." is not shown; 401 has its own fixed text.
        QTest::newRow("401") << 6 << "Telefon veya şifre hatalı";
        QTest::newRow("500") << 7 << "Bir hata oluştu. Lütfen tekrar deneyin.";
        QTest::newRow("receive time-out") << 8 << "Bir hata oluştu. Lütfen tekrar deneyin.";
        QTest::newRow("connection error") << 9 << "Bir hata oluştu. Lütfen tekrar deneyin.";
        // This failure is a plain runtime_error without a response, so the 422 in its text is all
        // there is to go by.
        QTest::newRow("no answer but 422 in the text") << 10 << "Girilen bilgiler hatalı";
        QTest::newRow("type failure of the user")
            << 11 << "Bir hata oluştu. Lütfen tekrar deneyin.";
        QTest::newRow("422 non-text first message shown as received") << 12 << "42";
        // The number 4221 contains 422. With a response at hand its status, 500, must decide, and
        // not digits found in the words.
        QTest::newRow("500 whose message holds 422")
            << 13 << "Bir hata oluştu. Lütfen tekrar deneyin.";
        QTest::newRow("500 whose message holds 401")
            << 14 << "Bir hata oluştu. Lütfen tekrar deneyin.";
        QTest::newRow("403 whose errors hold 422")
            << 15 << "Bir hata oluştu. Lütfen tekrar deneyin.";
        // Two statuses compete: the response says 422 and the message says 401. The response wins,
        // so the text is the 422 one and not the one for a wrong password.
        QTest::newRow("422 unusable errors, message holds 401") << 16 << "Girilen bilgiler hatalı";
    }
    void parseError() {
        QFETCH(int, caseIndex);
        QFETCH(QString, expected);
        // Stays null for a number without a case below, so each new row needs its own case.
        std::exception_ptr failure;
        switch (caseIndex) {
            case 0:
                failure = badAnswer(
                    422,
                    R"({"message":"m","errors":{"phone":["Bu telefon zaten kayıtlı","ikinci"]}})");
                break;
            case 1:
                failure = badAnswer(
                    422, R"({"errors":{"phone":[]},"message":"The given data was invalid."})");
                break;
            case 2:
                failure = badAnswer(422, R"({"errors":null})");
                break;
            case 3:
                failure = badAnswer(422, R"({"errors":["x"],"message":"m"})");
                break;
            case 4:
                failure = badAnswer(422, R"({"errors":{},"message":"m"})");
                break;
            case 5:
                failure = badAnswer(422, R"({"errors":{"z":["z first"],"a":["a second"]}})");
                break;
            case 6:
                failure = badAnswer(401, R"({"message":"Unauthenticated."})");
                break;
            case 7:
                failure = badAnswer(500, R"({"message":"Server Error"})");
                break;
            case 8:
                failure = std::make_exception_ptr(
                    ApiException(ApiException::Type::ReceiveTimeout, QStringLiteral("no answer")));
                break;
            case 9:
                failure = std::make_exception_ptr(
                    ApiException(ApiException::Type::ConnectionError, QStringLiteral("refused")));
                break;
            case 10:
                failure = std::make_exception_ptr(std::runtime_error("status 422 seen"));
                break;
            case 11:
                // A JSON type failure is not an answer with a status, and its technical words must
                // not reach the user.
                failure =
                    std::make_exception_ptr(JsonTypeError("type error: \"email\" is missing"));
                break;
            case 12:
                failure = badAnswer(422, R"({"errors":{"phone":[42]}})");
                break;
            case 13:
                failure = answeredWith(500, R"({"message":"Sipariş 4221 bulunamadı"})");
                break;
            case 14:
                failure = answeredWith(500, R"({"message":"Şube 401 kapalı"})");
                break;
            case 15:
                failure = answeredWith(
                    403, R"({"message":"Yetki yok","errors":{"table":["Masa 422 dolu"]}})");
                break;
            case 16:
                failure = answeredWith(422, R"({"errors":[],"message":"Hata 401"})");
                break;
        }
        QCOMPARE(AuthBloc::_parseError(failure), expected);
    }

    void equalStatesAreReportedOnce() {
        // The bloc gets null for both dependencies, and each login is expected to end in
        // AuthError. The states are counted right after the second add() with no event loop run in
        // between, so all four must have been reported by the time add() returns.
        AuthBloc bloc(nullptr, nullptr);
        QList<AuthState> seen;
        bloc.listen([&](const AuthState& s) { seen.append(s); });
        bloc.add(AuthLoginRequested{});
        bloc.add(AuthLoginRequested{});
        // Loading, error, loading, error: the error text is the same but Loading comes between.
        QCOMPARE(seen.size(), 4);
        QVERIFY(std::holds_alternative<AuthError>(seen.last()));
    }

    void statesCompareByValue() {
        QVERIFY(AuthState(AuthLoading{}) == AuthState(AuthLoading{}));
        QVERIFY(AuthState(AuthError{QStringLiteral("a")}) !=
                AuthState(AuthError{QStringLiteral("b")}));
        QVERIFY(AuthEvent(AuthRegisterRequested{"n", "p", "w", "r"}) ==
                AuthEvent(AuthRegisterRequested{"n", "p", "w", "r"}));
        // Only the third field differs, "w" against "x", so comparing the kind of event alone
        // would not pass.
        QVERIFY(AuthEvent(AuthRegisterRequested{"n", "p", "w", "r"}) !=
                AuthEvent(AuthRegisterRequested{"n", "p", "x", "r"}));
    }
};

QTEST_GUILESS_MAIN(TestAuthBloc)
#include "tst_auth_bloc.moc"
