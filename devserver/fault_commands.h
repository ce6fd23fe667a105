#pragma once

#include "devserver/server.h"

#include <QByteArray>
#include <QString>

#include <variant>

namespace devserver {

// A line typed on the devserver's console while someone tries the application by hand, read
// as a change to the faults it answers with (see faultCommandHelp for the words).
struct FaultCommand {
    enum class Kind { Inject, Clear, Help };
    Kind kind = Kind::Help;
    QByteArray method;  // "*": any
    QString pattern;    // below "/api"
    Fault fault;
};

// The command, or what is wrong with the line.
std::variant<FaultCommand, QString> parseFaultCommand(const QString& line);

QString faultCommandHelp();

}  // namespace devserver
