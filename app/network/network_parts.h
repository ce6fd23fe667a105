#pragma once

#include "core/network/network_module.h"

// The network library's parts, each in its own file; entry.cpp hands them out.
namespace network_parts {

network_module::HttpSession* createHttpSession(QObject* parent);
network_module::ImageFetcher* createImageFetcher(QObject* parent, const QString& diskFolder,
                                                 qint64 diskBytes);
QCoro::Task<network_module::RegisterReply> talkToRegister(QString host, quint16 port,
                                                          std::chrono::milliseconds timeout,
                                                          std::function<QByteArray()> buildRequest,
                                                          qsizetype maxReplyBytes, quint8 endByte);

}  // namespace network_parts
