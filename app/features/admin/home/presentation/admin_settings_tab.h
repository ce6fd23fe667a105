#pragma once

#include <QList>
#include <QRgb>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>

#include "core/theme/colour_roles.h"

class AppLocalizations;

// The home's settings destination: a header card, then the sections of the menu with their
// entries. A tap on an entry opens its screen as a page above the home (back returns here,
// the home does not reload) or runs its action; an entry without either says it is coming.
class AdminSettingsTab : public QWidget {
    Q_OBJECT
public:
    using Text = QString (AppLocalizations::*)() const;
    // What a tap runs, with the tab as the context of what it shows.
    using Open = std::function<void(QWidget* context)>;

    struct Section {
        QString key;
        Text title;
    };
    struct Entry {
        QString section;  // key of its section
        QString key;      // the entry's own name: what a tap dispatches on
        Text title;
        Text description;  // the title's key followed by "Desc"
        QString icon;
        // Its colour among the menu's tints, in whichever look is shown.
        QColor ColourRoles::MenuTints::*tint;
        Open open;
    };

    // The menu of this build; `entries` replaces the entries (tests).
    explicit AdminSettingsTab(QWidget* parent = nullptr);
    AdminSettingsTab(QList<Entry> entries, QWidget* parent);

    // The sections, top to bottom.
    static const QList<Section>& sections();
    // The entries, in their order within their sections.
    static QList<Entry> entries();
    // Opens what the entry with this key opens; `title` is what the person tapped.
    void _handleSettingsTap(const QString& key, const QString& title);

private:
    void _buildSettings();
    QWidget* _buildSettingsSection(const Section& section, const QList<const Entry*>& items);
    QWidget* _buildSettingsItem(const Entry& item);

    QList<Entry> _entries;
};
