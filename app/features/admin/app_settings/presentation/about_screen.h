#pragma once

#include <QList>
#include <QString>

#include "ui/settings_page.h"

class QLabel;

// The app's name, version and its maker's contact details; nothing on it reacts to taps.
class AboutScreen : public SettingsPage {
    Q_OBJECT
public:
    explicit AboutScreen(QWidget* parent = nullptr);

    // The maker's details: fixed texts of the build, the same in every language.
    static const QString developerName;
    static const QString contactEmail;
    static const QString websiteAddress;
    static const QString rightsHolder;
    static const QString rightsYear;

protected:
    void retranslate() override;

private:
    QWidget* _buildInfoRow(const QString& objectName, const QString& value);

    QLabel* m_name;
    QLabel* m_version;
    QList<QLabel*> m_rowLabels;
    QLabel* m_rights;
};
