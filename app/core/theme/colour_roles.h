#pragma once

#include <QColor>

// The colours with a meaning that the screens share, one member per meaning: a colour
// changes here and every screen that shows that meaning follows. Each look (`ThemeData`)
// carries its own set: the light look's values are standard(), the dark look's night().
struct ColourRoles {
    // Text.
    QColor text;            // the look's body text, and icons beside it (a top bar's actions)
    QColor textStrong;      // grey 700: a price field's currency sign, table headers
    QColor textDark;        // grey 900 of a card drawn by hand (the look previews)
    QColor textNeutral;     // grey 600 of the app's own pages: a tag's text, a note's text
    QColor textInk;         // grey 900 of the app's own pages: a list row's name
    QColor textSlate;       // slate 900: the name under a QR menu's capture
    QColor textOutlined;    // slate 700: the text of an outlined choice chip
    QColor textChip;        // grey 900: a currency chip's name
    QColor textFieldLabel;  // slate 600: the label over a form's field

    // Muted text and the icons drawn with it.
    QColor mutedTextBody;         // the look's body text of lesser weight
    QColor mutedTextPlaceholder;  // a field's hint, an empty basket
    QColor mutedText;             // grey 500: placeholders, unavailable items, hints on cards
    QColor mutedTextSecondary;    // slate 500: secondary lines, counts, a row's category
    QColor mutedTextHint;         // grey 500 of the app's own pages (About, notifications)
    QColor mutedTextSubtle;       // grey 600: a note's category, the menu's "more" icon
    QColor mutedIcon;             // slate 400: search and empty-logo icons
    QColor mutedIconEmpty;        // slate 300: the large icon of an empty state
    QColor mutedDisabled;         // grey 400: an empty field's outline, a switch that is off
    QColor mutedDisabledNight;    // slate 600: a switch that is off in the dark look

    // Surfaces: pages, sheets, fills.
    QColor surfaceFill;         // grey 100: a tool area behind a list
    QColor surfaceFillNeutral;  // grey 100 of the app's own pages: a search box, a note, a tag
    QColor surfaceFillSlate;    // slate 100: an empty logo, a field's back
    QColor surfaceFillPale;     // slate 50: a card's footer
    QColor surfacePicture;      // grey 300: a picture that has not loaded
    QColor surfacePage;         // the translations page's back
    QColor surfaceSheet;        // a sheet's or dialog's own panel
    QColor surfaceMessage;
    QColor surfaceCropper;

    // Cards.
    QColor card;  // a card or panel of a screen's own

    // Outlines and lines.
    QColor outlineDivider;  // grey 200: list separators, table headers
    QColor outlineBorder;   // grey 200 of the app's own pages: card outlines
    QColor outlineSlate;    // slate 200: field and card outlines of the forms
    QColor outlineChip;     // the outline of a currency chip
    QColor outlineRow;      // grey 300: the line under a price row
    QColor outlineNight;    // slate 700: card outlines of the guest menu in the dark look
    QColor outline;         // slate 300: the outline of a choice chip

    // Accents.
    QColor accent;          // indigo, the application's own
    QColor accentPale;      // indigo 50: the waiter's current order, a quantity's back
    QColor accentTint;      // indigo 100: a chosen filter chip
    QColor accentStrong;    // indigo 600: a quantity on the pale accent
    QColor accentDark;      // indigo 700: the text of a chosen filter chip
    QColor accentDeep;      // the reports' third figure
    QColor accentViolet;    // the QR menus, the collapsing header's end
    QColor accentPurple;    // staff roles, the reports' figures, the editor's extras
    QColor accentCurrency;  // the currency pages' exchange rates
    QColor accentCurrencyTint;
    QColor accentTeal;      // staff roles and the reports' figures
    QColor accentBill;      // the order sheet's bill and its actions
    QColor accentBlueGrey;  // the order sheet's neutral actions
    QColor accentMessageAction;

    // Success.
    QColor success;          // saved, ready, open
    QColor successMaterial;  // the settings pages' saved marks and messages
    QColor successCash;      // the payment sheet's cash choice
    QColor successBanner;    // the background of a success message
    QColor successFill;      // the green tint of a row just saved

    // Warning.
    QColor warning;            // pending, notes, waiting
    QColor warningAmber;       // preparing, attention
    QColor warningTint;        // the fill of a notice in amber
    QColor warningBadge;       // the badge of the base currency
    QColor warningText;        // amber 700: the text of a table category's chip
    QColor warningOrange;      // the notification page's header end
    QColor warningCallTint;    // the guest menu's call-the-waiter notice: its fill,
    QColor warningCallText;    // its text
    QColor warningCallBorder;  // and its outline

    // Danger.
    QColor danger;         // failures, delete, cancelled
    QColor dangerStrong;   // a remove control, the red settings entry
    QColor dangerDark;     // text on a red tint (account deletion)
    QColor dangerTint;     // the fill behind dark red text
    QColor dangerWash;     // the faint fill of a warning card (account deletion)
    QColor dangerText;     // the text of a one-time code's error on its red tint
    QColor dangerBorder;   // the outline of an inline error box
    QColor dangerSoft;     // the faded icon of a load failure
    QColor dangerIcon;     // the icon of an inline error box
    QColor dangerClosed;   // a day the restaurant is closed
    QColor dangerReceipt;  // a receipt that did not print
    QColor dangerFill;     // the fill of a field whose value cannot be read

    // Information.
    QColor info;        // confirmed, information
    QColor infoDark;    // the icon of an information box
    QColor infoTint;    // the fill of an information box
    QColor infoBorder;  // the outline of an information box
    QColor infoText;    // the text of an information box

    // What is drawn on a filled state or accent colour (a badge, a button).
    QColor onColour;  // text and icons on a filled state or accent colour (a badge, a button)

    // The tints of the settings menu's entries.
    struct MenuTints {
        QColor indigo, purple, blue, green, amber, teal, pink, slate, red;
    } menu;

    // The roles of the light look, and of the dark one.
    static ColourRoles standard();
    static ColourRoles night();
};

// One role, as a member of the roles: what is drawn in a role takes that member's colour in
// whichever look is shown (`styling::theme().colours.*role`), and again after a change of
// the look.
using ColourRole = QColor ColourRoles::*;
