#pragma once

#include <QByteArray>
#include <QSize>
#include <QString>

namespace devserver {

// A PNG tile in a colour taken from the label, with the label written across it: stands in
// for product photos and logos, so the repository carries no pictures.
QByteArray renderTile(const QString& label, const QSize& size);

}  // namespace devserver
