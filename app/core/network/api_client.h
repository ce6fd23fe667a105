#pragma once

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QString>
#include <QUrl>

#include <chrono>
#include <exception>
#include <optional>

#include "core/json/json.h"
#include "core/network/form_data.h"
#include "core/storage/secure_storage.h"

namespace network_module {
class HttpSession;
}

class ChangeOutcome;

// One answer of the backend: its status and its body, decoded from JSON when the answer
// says it is JSON (a non-JSON body is handed over as a JSON text).
struct ApiResponse {
    int statusCode = 0;
    Json data;
};

// Why a call failed. Screens show description() behind their localized error word; the
// debug log gets debugText().
class ApiException : public std::exception {
public:
    // UncertainOutcome: a change (not a GET) went out and its answer was not read (none in
    // time, the connection closed or reset before it, a 2xx cut off or no JSON): whether and
    // what the backend saved is not known. The caller re-reads the truth before it reports.
    enum class Type {
        BadResponse,
        ConnectionError,
        ConnectionTimeout,
        ReceiveTimeout,
        Cancel,
        Unknown,
        UncertainOutcome
    };

    // `detail` is for the debug log (the request, the network's own error); for Unknown it
    // is also what users read, so it is written in plain words there. `sentSignIn`: the
    // request carried the sign-in that is still stored, so a 401 says that it has ended.
    ApiException(Type type, QString detail, std::optional<ApiResponse> response = std::nullopt,
                 bool sentSignIn = false);
    // A failure of the kind `type` that users read as `words` (in the UI language), when the
    // kind's own words say too little (a refused certificate, an answer too large).
    static ApiException saying(Type type, QString words, QString detail);

    Type type() const { return m_type; }
    bool isUncertain() const { return m_type == Type::UncertainOutcome; }
    // The refused request carried the stored sign-in.
    bool sentSignIn() const { return m_sentSignIn; }
    // Present for a bad answer (a status outside 200 to 299) and a 2xx uncertain outcome.
    const std::optional<ApiResponse>& response() const { return m_response; }
    // What users read, in short plain words of the UI language. A bad answer gives its
    // status code with the backend's "message" and the first text of its "errors" when the
    // body has them ("The name field is required. (status 422)"), else "the server answered
    // with status 500"; a 401 to a signed-in request says that the sign-in has ended and the
    // user must sign in again; the others say what went wrong ("connection failed", "the
    // server did not answer in time").
    QString description() const;
    // The same words; kept for the screens that show the failure's words alone.
    QString message() const { return m_description; }
    // The class, the kind and the detail, without any part of the answer's body.
    QString debugText() const;
    const char* what() const noexcept override { return m_what.constData(); }

private:
    Type m_type;
    QString m_detail;
    std::optional<ApiResponse> m_response;
    bool m_sentSignIn = false;
    QString m_description;
    QByteArray m_what;
};

// What a failure reads as on a screen, in the UI language: an ApiException's description(),
// "the answer could not be read" for an answer that is not shaped as its reader reads it
// (the details go to the debug log), any other exception's what().
QString describeFailure(const std::exception& failure);
// The same for a failure caught as it flew; one that is no std::exception is "unknown error".
QString describeFailure(const std::exception_ptr& failure);

// For a failure caught around a change and the reading of its answer: true when the change
// may have been made all the same, as the backend accepted it (2xx) but its answer could not
// be read, by the client (an uncertain outcome) or by the answer's reader. The screen then
// keeps what the user typed, reloads what it shows from the backend, and says so.
bool isUncertainOutcome(const std::exception& failure);
bool isUncertainOutcome(const std::exception_ptr& failure);

// The one REST client. Every request reads the stored sign-in token afresh and sends it as
// a bearer token to the backend's own origin; a 401 answer to the sign-in that is still
// stored forgets it and ends the session (a late 401 to an earlier sign-in's request is that
// request's failure only). It asks for answers in the UI language the program shows
// (Accept-Language).
//
// Redirects, at most maxRedirects of them, each to an address a base address could be
// (https, or http on a loopback host): a GET follows 301, 302, 303, 307 and 308. A change
// (POST, PUT, DELETE, an upload) answered 303 was taken and follows it as a GET without its
// body; when that read fails, the outcome is uncertain. A change answered 307 or 308 was not
// processed there: the client sends the same method and body again to the new address, once
// per redirect (the network layer itself never sends a body twice), but only within the
// origin it was sent to; one sent elsewhere ends there, uncertain once its body (or, without
// one, the request) had left, refused before. A 301 or 302 of a change is not followed and
// is uncertain: the classic answer to a stored form (post, redirect, get) says nothing of
// what was stored. The token and a body never leave their origin.
//
// A path whose segments hold "." or ".." (as they stand or percent-encoded) is refused before
// anything is sent: the network layer would take them as steps to another path of the
// backend. Build a segment from data with ApiConstants::segment().
//
// Time-outs: connecting (the lookup, TCP and TLS, for every new connection) has the connect
// time-out; once connected, the receive time-out bounds every wait, for the body to move on
// and for the answer and each of its pieces; the deadline bounds the whole request, the time
// its body is on the way aside. An answer longer than maxAnswerBytes ends the request
// unread. A change whose connection never came up is refused; one that may have gone out and
// got no answer is uncertain.
class ApiClient : public QObject {
    Q_OBJECT
public:
    ApiClient();
    ~ApiClient() override;

    // A read: its answer, or an ApiException.
    QCoro::Task<ApiResponse> get(QString path);

    // A change: how it ended (core/network/change_outcome.h); never throws.
    QCoro::Task<ChangeOutcome> post(QString path);
    QCoro::Task<ChangeOutcome> post(QString path, Json data);
    QCoro::Task<ChangeOutcome> post(QString path, FormData data);
    QCoro::Task<ChangeOutcome> put(QString path, Json data);
    QCoro::Task<ChangeOutcome> delete_(QString path);

    QCoro::Task<void> setToken(QString token);
    QCoro::Task<void> clearToken();

    // The full address a path is sent to.
    static QUrl resolve(const QString& path);
    // The code of the UI language sent as Accept-Language ("tr" before the UI-language
    // service is set up, as Turkish is the default).
    static QString uiLanguage();

    // Tests use shorter time-outs than the 30 seconds of a real client.
    static void setTimeouts(std::chrono::milliseconds connect, std::chrono::milliseconds receive);
    // The same for the deadline of a whole request (two minutes in a real client).
    static void setDeadline(std::chrono::milliseconds deadline);
    static constexpr int maxRedirects = 5;
    // The longest answer read: far above the largest the backend gives (2,000 products with
    // names of 60 and descriptions of 300 characters: 1.4 MB as the product list, 0.96 MB as
    // the public menu), far below what would strain a device.
    static constexpr qint64 maxAnswerBytes = 16 * 1024 * 1024;

private:
    // The changes as they come off the wire: the answer, or the ApiException that outcomeOf()
    // turns into an end. Not for the screens, which take the outcome; the client's own tests
    // read the failures' kinds through ApiClientProbe.
    friend class ApiClientProbe;
    QCoro::Task<ApiResponse> rawPost(QString path);
    QCoro::Task<ApiResponse> rawPost(QString path, Json data);
    QCoro::Task<ApiResponse> rawPost(QString path, FormData data);
    QCoro::Task<ApiResponse> rawPut(QString path, Json data);
    QCoro::Task<ApiResponse> rawDelete(QString path);

    struct Body;
    QCoro::Task<ApiResponse> send(QByteArray method, QString path, std::shared_ptr<Body> body);

    // The connections, made on the first request.
    network_module::HttpSession* session();

    network_module::HttpSession* m_session = nullptr;
    SecureStorage m_storage;
};

#include "core/network/change_outcome.h"  // IWYU pragma: export
