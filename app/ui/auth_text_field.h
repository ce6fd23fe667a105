#pragma once

#include <QComboBox>
#include <QLineEdit>
#include <QString>
#include <QValidator>
#include <QWidget>

class QLabel;
class QToolButton;

// A text field of the theme with decorations inside its frame: an icon at its start, a fixed
// text before the input ("+90 ") and a button at its end. The decorations follow the layout
// direction.
class DecoratedLineEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit DecoratedLineEdit(QWidget* parent = nullptr);

    void setLeadingIcon(const QString& iconName);
    void setPrefixText(const QString& prefix);
    QString prefixText() const;
    // The field takes the button and shows it at its end.
    void setTrailingButton(QToolButton* button);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void layoutDecorations();

    QLabel* m_icon = nullptr;
    QLabel* m_prefix = nullptr;
    QString m_prefixText;
    QToolButton* m_trailing = nullptr;
};

// Accepts decimal digits only, at most `maxDigits` of them; a pasted text keeps its digits.
class DigitsValidator : public QValidator {
    Q_OBJECT
public:
    explicit DigitsValidator(int maxDigits, QObject* parent = nullptr);
    State validate(QString& input, int& pos) const override;

private:
    int m_maxDigits;
};

// A labelled form field: the label above, the field, and the validation message under it.
class AuthTextField : public QWidget {
    Q_OBJECT
public:
    explicit AuthTextField(const QString& objectName, QWidget* parent = nullptr);

    DecoratedLineEdit* lineEdit() const { return m_edit; }
    QString text() const;
    void setLabel(const QString& label);
    // An empty message clears the error look.
    void setErrorText(const QString& message);
    QString errorText() const;

private:
    QLabel* m_label;
    DecoratedLineEdit* m_edit;
    QLabel* m_error;
};

// A drop-down of the form's look: the field frame of the theme with an expand arrow at its end.
class FormDropDown : public QComboBox {
    Q_OBJECT
public:
    explicit FormDropDown(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

// The eye button of a password field: flips the field between dots and plain text.
QToolButton* makePasswordVisibilityButton(QLineEdit* field, QWidget* parent);

// Makes `password` a password input: the lock icon, dots, no predictions, and the eye button
// at its end, which is returned for the tab order.
QToolButton* setUpPasswordInput(DecoratedLineEdit* password);
