#pragma once

#include <QByteArray>
#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QPair>
#include <QString>
#include <QUrl>

#include <chrono>
#include <functional>
#include <optional>

#include "core/network/form_data.h"

// What speaks to the network (the REST client's requests, the picture downloads, the cash
// register's connection) lives in a library of its own, app_network.so beside the
// application library, loaded on the first call: a start that only shows the sign-in never
// loads Qt's network stack and the libraries under it. The types here are all the two sides
// share; nothing crosses but them.
namespace network_module {

// One request, sent as it is: redirects are the caller's.
struct HttpRequest {
    enum class Body { None, Bytes, Form };

    QByteArray method;
    QUrl url;
    QList<QPair<QByteArray, QByteArray>> headers;
    Body body = Body::None;
    QByteArray bytes;
    FormData form;
    std::chrono::milliseconds connectTimeout{30000};
    std::chrono::milliseconds receiveTimeout{30000};
    // The whole request, from its start to the answer's last byte; the time its body takes
    // to leave is not counted (the receive time-out watches it move).
    std::chrono::milliseconds deadline{120000};
    // An answer's body longer than this ends the request (TooLarge) without reading on.
    qint64 maxAnswerBytes = 16 * 1024 * 1024;
};

struct HttpAnswer {
    enum class Outcome {
        Answered,
        ConnectTimeout,
        ReceiveTimeout,
        Cancelled,
        ConnectionError,
        UnreadableFile,  // a form's file could not be opened; `error` names it
        TooLarge,        // the answer's body is longer than maxAnswerBytes
        DeadlinePassed,  // the whole request took longer than its deadline
    };
    // Why a TLS handshake was refused: the server's certificate is not one we trust, or it
    // names another host.
    enum class Certificate { Accepted, Untrusted, OtherHost };

    Outcome outcome = Outcome::Answered;
    // The network layer's own words for a failure.
    QString error;
    // The answer's status; also on a connection that broke after the answer's head.
    int status = 0;
    // The request was written to a connection (or a piece of its body was): the backend may
    // have acted on it, whatever became of its answer. False when it never left (the host
    // was not found, refused the connection, the connection or its TLS could not be made).
    bool requestWentOut = false;
    // Some of the request's body was written: what the server answered came after it had
    // (part of) the body. False for a request without a body.
    bool bodyWentOut = false;
    Certificate certificate = Certificate::Accepted;
    QByteArray contentType;
    std::optional<QByteArray> location;
    QByteArray body;
};

// One client's connections: a host that answered keeps its connection alive for the next
// request.
class HttpSession : public QObject {
public:
    using QObject::QObject;
    virtual QCoro::Task<HttpAnswer> send(HttpRequest request) = 0;
};

// Downloads through a disk cache.
class ImageFetcher : public QObject {
public:
    using QObject::QObject;
    // Calls `done` with the bytes and the address they finally came from (after redirects);
    // ok is false for a failed download, an error answer, or one over maxBytes.
    using Done = std::function<void(bool ok, const QByteArray& bytes, const QUrl& finalUrl)>;
    virtual void fetch(const QUrl& url, qint64 maxBytes, Done done) = 0;
    // Keeps a downloaded copy fresh for the given days unless its answer gave an expiry.
    virtual void keepFresh(const QUrl& url, int days) = 0;
    virtual bool isOnDisk(const QUrl& url) = 0;
};

// One exchange with the cash register: the reply as read until a frame's end or the
// device's close, or the failure's message.
struct RegisterReply {
    // What went wrong with the connection, for the message in the UI language; Other keeps
    // the platform's own words in `failure`.
    enum class Socket { None, Refused, Reset, HostNotFound, TimedOut, Other };

    QByteArray bytes;
    std::optional<QString> failure;
    Socket socket = Socket::None;
};

struct Functions {
    HttpSession* (*createHttpSession)(QObject* parent);
    ImageFetcher* (*createImageFetcher)(QObject* parent, const QString& diskFolder,
                                        qint64 diskBytes);
    // Connects, then builds the request (a throw is reported as the failure), writes it
    // whole and reads the reply; a reply ends at `endByte` followed by one check byte.
    QCoro::Task<RegisterReply> (*talkToRegister)(QString host, quint16 port,
                                                 std::chrono::milliseconds timeout,
                                                 std::function<QByteArray()> buildRequest,
                                                 qsizetype maxReplyBytes, quint8 endByte);
    bool (*isLoopbackAddress)(const QString& host);
};

// The library's one entry point, a plain C function returning the table.
using Entry = const Functions* (*)();
inline constexpr char kFileName[] = "app_network.so";
inline constexpr char kEntry[] = "app_network_functions";

// The table, from the library loaded on the first call (or already loaded with the
// program); nullptr when the library cannot be had (the reason is logged).
const Functions* functions();
// The table of the library in the file given; nullptr (logged) when it cannot be loaded.
const Functions* load(const QString& file);

}  // namespace network_module
