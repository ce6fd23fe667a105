#pragma once

#include <QMargins>
#include <QString>

class BusyButton;
class QHBoxLayout;
class QLabel;
class QPushButton;
class QVBoxLayout;
class QWidget;

// The building blocks the sign-in, one-time-code and sign-up screens share, so the three
// keep one look.

// The scrolling page under an app bar: a column at most 400 pixels wide, centred, held at
// the top at the height its content needs; the page fills the rest.
struct AuthColumn {
    QWidget* holder;
    QVBoxLayout* layout;
};
AuthColumn addAuthColumn(QVBoxLayout* outer, QWidget* screen, const QString& scrollName,
                         const QMargins& margins);

// A square of the accent tint with an accent icon of half its size in the middle.
QLabel* makeIconBadge(const QString& objectName, const QString& iconName, int size, int radius,
                      QWidget* parent);

// A flat button drawn as an accent link, underlined while it has the keyboard focus.
QPushButton* makeLinkButton(const QString& objectName, const QString& padding,
                            bool greyWhenDisabled, QWidget* parent);

// A centred line of a grey text and a link button after it ("No account? Register").
struct LinkRow {
    QHBoxLayout* layout;
    QLabel* label;
    QPushButton* button;
};
LinkRow makeLinkRow(const QString& labelName, const QString& buttonName, const QString& padding,
                    QWidget* parent);

// The form's main action, 50 pixels high.
BusyButton* makeSubmitButton(const QString& objectName, QWidget* parent);
// A busy button keeps its text aside while it turns: a new text goes to that kept text.
void setBusyButtonText(BusyButton* button, const QString& text);
