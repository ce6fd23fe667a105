#pragma once

#include <QString>
#include <QStringList>

#include <array>
#include <vector>

#include "l10n/app_localizations.h"

// The arguments a key call passes: the argument at position i is integers[i] or texts[i],
// as the key's kinds say.
struct KeyCallArguments {
    std::array<qint64, 3> integers{};
    std::array<QString, 3> texts;
};

// One key of the interface, called by name; generated from keys.json with the tables, so the
// tests can walk every key of every table.
struct KeyCall {
    const char* name;
    QString (*call)(const AppLocalizations& table, const KeyCallArguments& arguments);
};

const std::vector<KeyCall>& keyCalls();
const KeyCall* findKeyCall(const QString& name);

// The text a key returns for a template written with {1}, {2}, {3}, given each argument's
// text form; an inserted value is never read again for places.
QString fillTemplate(const QString& text, const QStringList& values);
