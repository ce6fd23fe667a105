#pragma once

#include <QString>
#include <QTest>

#include <initializer_list>

namespace testing {

// One data row for each pair of a first and a second, named "first, second", filling the two
// QString columns the caller added.
inline void addPairRows(std::initializer_list<const char*> firsts,
                        std::initializer_list<const char*> seconds) {
    for (const char* first : firsts)
        for (const char* second : seconds)
            QTest::newRow(qPrintable(QStringLiteral("%1, %2").arg(QString::fromLatin1(first),
                                                                  QString::fromLatin1(second))))
                << QString::fromLatin1(first) << QString::fromLatin1(second);
}

// The languages a screen is drawn in, one row each in the QString column "language":
// Turkish, English, and Arabic from right to left.
inline void addLanguageRows() {
    QTest::addColumn<QString>("language");
    QTest::newRow("tr") << QStringLiteral("tr");
    QTest::newRow("en") << QStringLiteral("en");
    QTest::newRow("ar") << QStringLiteral("ar");
}

}  // namespace testing
