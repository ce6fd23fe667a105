#pragma once

#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

#include "core/json/json.h"

class BusyButton;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;

// The form of one staff account, shown in a bottom sheet: the name, the phone, the role
// and, when editing, whether to send a new password. It only collects; the screen sends.
class StaffFormSheet : public QWidget {
    Q_OBJECT
public:
    // record: the account being edited, or nothing for a new one. roleName gives the label
    // of a role word.
    StaffFormSheet(std::optional<Json> record, std::function<QString(const QString&)> roleName,
                   QWidget* parent = nullptr);

    bool sendsNewPassword() const;
    QString chosenRole() const;
    // The body of the save: "name", "phone", "role", and "reset_password": true only when
    // editing with a new password asked for.
    Json body() const;

    void setBusy(bool busy);
    bool isBusy() const { return m_busy; }

Q_SIGNALS:
    void saveRequested();

protected:
    void changeEvent(QEvent* event) override;

private:
    void retranslate();

    bool m_editing = false;
    bool m_busy = false;
    QString m_storedRole;
    std::function<QString(const QString&)> m_roleName;
    QLabel* m_title = nullptr;
    QLabel* m_nameLabel = nullptr;
    QLineEdit* m_name = nullptr;
    QLabel* m_phoneLabel = nullptr;
    QLineEdit* m_phone = nullptr;
    QLabel* m_roleLabel = nullptr;
    QComboBox* m_role = nullptr;
    QCheckBox* m_sendPassword = nullptr;
    QLabel* m_sendPasswordHint = nullptr;
    BusyButton* m_save = nullptr;
};
