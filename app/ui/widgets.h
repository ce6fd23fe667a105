#pragma once

#include <QFrame>
#include <QLabel>
#include <QString>
#include <QToolButton>

#include "core/theme/colour_roles.h"
#include "core/theme/look_colour.h"

class QHBoxLayout;
class QVBoxLayout;

// A rounded card of the current theme with a soft shadow. One the keyboard reaches reads to a
// screen reader as a button named by the texts shown on it (its title and state), unless it
// has an accessible name of its own.
class Card : public QFrame {
    Q_OBJECT
public:
    explicit Card(QWidget* parent = nullptr, int elevation = 2);
};

// A red-tinted box with an error icon and a message; hidden while the message is empty.
class ErrorBox : public QFrame {
    Q_OBJECT
public:
    explicit ErrorBox(QWidget* parent = nullptr);
    void setMessage(const QString& message);
    QString message() const;
    QLabel* textLabel() const { return m_text; }

private:
    QLabel* m_text;
};

// The top bar of a page: an optional back button, the title and room for actions.
class AppBar : public QFrame {
    Q_OBJECT
public:
    explicit AppBar(const QString& title = {}, QWidget* parent = nullptr);
    void setTitle(const QString& title);
    QLabel* titleLabel() const { return m_title; }
    QToolButton* addBackButton();
    QToolButton* addAction(const QString& icon, const QString& toolTip, const QString& objectName);
    QHBoxLayout* actionsLayout() const { return m_actions; }

Q_SIGNALS:
    void backClicked();

private:
    QHBoxLayout* m_row;
    QHBoxLayout* m_actions;
    QLabel* m_title;
};

// A round progress indicator that turns while shown. Without a colour it is drawn in the
// text colour of where it lies (a bar's busy state, seen on the bar in either look).
class ProgressCircle : public QWidget {
    Q_OBJECT
public:
    // Without a colour it turns in the accent of the look shown.
    explicit ProgressCircle(QWidget* parent = nullptr, int diameter = 36, QColor color = {});
    QColor color() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    int m_angle = 0;
    int m_timer = 0;
    LookColour m_color;
    void timerEvent(QTimerEvent*) override;
};

// A page: the themed background a screen draws on.
QWidget* makePage(QWidget* parent = nullptr);

// Gives a label its text colour through its palette. A style sheet of its own would do the
// same at the cost of a style of its own for every label, which a long list of cards feels.
// In a role, the colour is the role's in each look, and follows a change of the look.
void setTextColor(QWidget* widget, ColourRole role);
// A colour that is no role's (a person's choice, a picture's): kept in every look.
void setTextColor(QWidget* widget, const QColor& color);
