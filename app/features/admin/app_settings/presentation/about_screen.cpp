/*
 * Builds a page of fixed contents in one scrolling column: a badge, the name and version, three
 * detail rows and a rights line. The constructor creates the translated labels empty and keeps
 * pointers to them, and retranslate() fills them in. Each label must therefore exist before
 * retranslate() runs, and the row captions are matched to their texts by position alone.
 */
#include "features/admin/app_settings/presentation/about_screen.h"

#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

#include "core/theme/app_theme.h"
#include "l10n/app_localizations.h"
#include "ui/buttons.h"
#include "ui/icons.h"
#include "ui/labels.h"
#include "ui/plain_label.h"
#include "ui/scroll_column.h"
#include "ui/settings_page.h"
#include "ui/styling.h"
#include "ui/widgets.h"
using namespace ui;

const QString AboutScreen::developerName = QStringLiteral("RO Zedo");
const QString AboutScreen::contactEmail = QStringLiteral("info@rozedo.example");
const QString AboutScreen::websiteAddress = QStringLiteral("www.rozedo.example");
const QString AboutScreen::rightsHolder = QStringLiteral("RO Zedo");
const QString AboutScreen::rightsYear = QStringLiteral("2025");

AboutScreen::AboutScreen(QWidget* parent) : SettingsPage(parent) {
    setObjectName(QStringLiteral("aboutScreen"));
    const ui::ScrollColumn body =
        ui::paddedScrollColumn(QStringLiteral("aboutScroll"), kAppSettingsPageWidth);
    QVBoxLayout* column = body.column;
    QWidget* holder = body.holder;
    column->addSpacing(16);
    auto* badge = new QLabel(holder);
    badge->setObjectName(QStringLiteral("aboutBadge"));
    badge->setFixedSize(100, 100);
    badge->setAlignment(Qt::AlignCenter);
    badge->setPixmap(icons::pixmap(QStringLiteral("restaurant_menu"), 50, &ColourRoles::accent,
                                   devicePixelRatioF()));
    // The colour is read inside the function, so each call takes the theme's current accent. Alpha
    // 30 of 255 is a tint of about 12 %, and a radius of 50 on a side of 100 turns the square into
    // a circle.
    styling::setStyleSheet(badge, [] {
        QColor tint = AppTheme::colours().accent;
        tint.setAlpha(30);
        return QStringLiteral("background: rgba(%1, %2, %3, %4); border-radius: 50px;")
            .arg(tint.red())
            .arg(tint.green())
            .arg(tint.blue())
            .arg(tint.alpha());
    });
    column->addWidget(badge, 0, Qt::AlignHCenter);
    column->addSpacing(12);

    m_name = ui::label(QString(), holder, 28, 700, {}, QStringLiteral("appNameLabel"));
    m_name->setAlignment(Qt::AlignCenter);
    column->addWidget(m_name);
    m_version = ui::label(QString(), holder, 15, 400, &ColourRoles::mutedTextHint,
                          QStringLiteral("versionLabel"));
    m_version->setAlignment(Qt::AlignCenter);
    column->addWidget(m_version);
    column->addSpacing(24);

    // The order of these three calls decides the order of m_rowLabels: 0 developer, 1 email, 2
    // website. retranslate() writes by those indexes, so a row added or moved here needs the same
    // change there.
    column->addWidget(_buildInfoRow(QStringLiteral("developerRow"), developerName));
    column->addWidget(_buildInfoRow(QStringLiteral("emailRow"), contactEmail));
    column->addWidget(_buildInfoRow(QStringLiteral("websiteRow"), websiteAddress));
    column->addSpacing(16);

    auto* divider = new QFrame(holder);
    divider->setObjectName(QStringLiteral("aboutDivider"));
    divider->setFixedHeight(1);
    styling::setStyleSheet(divider, [=] {
        return QStringLiteral("background: %1;").arg(AppTheme::colours().outlineBorder.name());
    });
    column->addWidget(divider);
    column->addSpacing(8);
    m_rights = ui::label(QString(), holder, 12, 400, &ColourRoles::mutedTextHint,
                         QStringLiteral("rightsLabel"));
    m_rights->setAlignment(Qt::AlignCenter);
    m_rights->setWordWrap(true);
    column->addWidget(m_rights);
    column->addStretch(1);
    // These calls come last because the label pointers have no initial value in the class: a
    // retranslate() before this point would write through pointers that are not set.
    showContent(addContent(body.area));
    start();
}

// Leaves the caption empty and appends it to m_rowLabels for retranslate(), while the value is set
// once here because it is not translated. The card has no parent until the caller adds it to a
// layout.
QWidget* AboutScreen::_buildInfoRow(const QString& objectName, const QString& value) {
    auto* card = new Card(nullptr, 1);
    card->setObjectName(objectName);
    auto* row = new QHBoxLayout(card);
    row->setContentsMargins(16, 14, 16, 14);
    auto* label = ui::label(QString(), card, 14, 400, &ColourRoles::mutedTextHint,
                            QStringLiteral("infoLabel"));
    m_rowLabels << label;
    row->addWidget(label);
    row->addStretch(1);
    auto* text = new PlainLabel(value, card);
    text->setObjectName(QStringLiteral("infoValue"));
    text->setFont(AppTheme::font(14, 500));
    // Addresses read left to right in every language.
    text->setLayoutDirection(Qt::LeftToRight);
    row->addWidget(text);
    return card;
}

// Replaces whole texts, so it can run again after each change of language. Without localizations
// it leaves the labels as they are.
void AboutScreen::retranslate() {
    const AppLocalizations* l10n = AppLocalizations::of(this);
    if (!l10n) return;
    setTitle(l10n->about());
    m_name->setText(l10n->daVaviLabel());
    m_version->setText(l10n->version() + QStringLiteral(" 1.0.4"));
    m_rowLabels[0]->setText(l10n->developer());
    m_rowLabels[1]->setText(l10n->email());
    m_rowLabels[2]->setText(l10n->website());
    m_rights->setText(QStringLiteral("© ") + rightsYear + QLatin1Char(' ') + rightsHolder +
                      QStringLiteral(". ") + l10n->allRightsReserved());
}
