#pragma once

#include <QColor>
#include <QCoroTask>
#include <QString>

#include <optional>

#include "core/theme/colour_roles.h"

class QPushButton;
class QWidget;

// The dialog in which the administrator says how the guest paid: cash, card or other. It
// has no cancel button; a tap beside it or Escape dismisses it.
namespace paymentdialog {

// Opens the dialog over the window of `context`; the method word chosen, or nothing when
// the dialog was dismissed.
QCoro::Task<std::optional<QString>> askPaymentMethod(QWidget* context);

// One choice of the dialog: a round icon in its colour, the label and a chevron.
QPushButton* _buildPaymentOption(const QString& method, const QString& label, const QString& icon,
                                 ColourRole colour, QWidget* parent);

}  // namespace paymentdialog
