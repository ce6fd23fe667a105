/*
 * Fills a complete set of colours for the light look and another for the dark one, and lets either
 * be walked as a plain row of QColor values. Both builders start from an empty ColourRoles, assign
 * each role and return the set by value, so a caller owns its copy and no state is shared between
 * looks. The row view relies on the struct holding nothing but QColor members, which also makes
 * their declaration order the order of the walk. A new role therefore needs a QColor member and a
 * value in both builders.
 */
#include "core/theme/colour_roles.h"

#include <type_traits>

// The roles are nothing but colours, one after another, so they can be gone through as a row.
static_assert(std::is_standard_layout_v<ColourRoles> && sizeof(ColourRoles) % sizeof(QColor) == 0);

// The span points into this object and copies nothing, so it must not outlive the set it came
// from. Calling it on the temporary returned by standard() and keeping the result would leave it
// dangling.
std::span<const QColor> ColourRoles::all() const {
    // The length comes from the size of the struct, so a new role is counted without a change
    // here. With the present 91 colours, the nine menu tints included, the division gives 91, and
    // the menu tints come last because menu is the last member.
    return {reinterpret_cast<const QColor*>(this), sizeof(ColourRoles) / sizeof(QColor)};
}

// A default QColor is invalid rather than a colour of the look, so a role left out here would
// compile and show up only where it is drawn. Several roles hold equal values on purpose and are
// still set one by one, since the dark look may separate them.
ColourRoles ColourRoles::standard() {
    ColourRoles c;
    // fromRgba reads the top byte as alpha, so each value must begin with FF to be opaque:
    // 0xFF1E293B gives alpha 255, red 30, green 41, blue 59. Without the FF the colour would be
    // fully transparent.
    c.text = QColor::fromRgba(0xFF1E293B);
    c.textStrong = QColor::fromRgba(0xFF616161);
    c.textDark = QColor::fromRgba(0xFF1F2937);
    c.textNeutral = QColor::fromRgba(0xFF4B5563);
    c.textInk = QColor::fromRgba(0xFF111827);
    c.textSlate = QColor::fromRgba(0xFF0F172A);
    c.textOutlined = QColor::fromRgba(0xFF334155);
    c.textChip = QColor::fromRgba(0xFF212121);
    c.textFieldLabel = QColor::fromRgba(0xFF475569);
    c.mutedTextBody = QColor::fromRgba(0xFF64748B);
    // Equal to mutedText here but not in night(), where the two are 0xFFCBD5E1 and 0xFFC9C9C9.
    // Picking a role by its light value can therefore give the wrong colour in the dark look.
    c.mutedTextPlaceholder = QColor::fromRgba(0xFF9E9E9E);
    c.mutedText = QColor::fromRgba(0xFF9E9E9E);
    c.mutedTextSecondary = QColor::fromRgba(0xFF64748B);
    c.mutedTextHint = QColor::fromRgba(0xFF6B7280);
    c.mutedTextSubtle = QColor::fromRgba(0xFF757575);
    c.mutedIcon = QColor::fromRgba(0xFF94A3B8);
    c.mutedIconEmpty = QColor::fromRgba(0xFFCBD5E1);
    c.mutedDisabled = QColor::fromRgba(0xFFBDBDBD);
    // Set in this look too, with the same value as in night(), so that the role is valid whichever
    // set is read.
    c.mutedDisabledNight = QColor::fromRgba(0xFF475569);
    c.surfaceFill = QColor::fromRgba(0xFFF5F5F5);
    c.surfaceFillNeutral = QColor::fromRgba(0xFFF3F4F6);
    c.surfaceFillSlate = QColor::fromRgba(0xFFF1F5F9);
    c.surfaceFillPale = QColor::fromRgba(0xFFF8FAFC);
    c.surfacePicture = QColor::fromRgba(0xFFE0E0E0);
    c.surfacePage = QColor::fromRgba(0xFFF5F6FA);
    c.surfaceSheet = Qt::white;
    c.surfaceMessage = QColor::fromRgba(0xFF323232);
    c.surfaceCropper = QColor::fromRgba(0xFF121212);
    c.card = Qt::white;
    c.outlineDivider = QColor::fromRgba(0xFFEEEEEE);
    c.outlineBorder = QColor::fromRgba(0xFFE5E7EB);
    c.outlineSlate = QColor::fromRgba(0xFFE2E8F0);
    c.outlineChip = QColor::fromRgba(0xFFD0D0D0);
    c.outlineRow = QColor::fromRgba(0xFFE0E0E0);
    c.outlineNight = QColor::fromRgba(0xFF334155);
    c.outline = QColor::fromRgba(0xFFCBD5E1);
    // AppTheme::accentIndigo repeats this value as a constant, so the two have to change together.
    // The constant does not follow the look, while this role does.
    c.accent = QColor::fromRgba(0xFF6366F1);
    c.accentPale = QColor::fromRgba(0xFFEEF2FF);
    c.accentTint = QColor::fromRgba(0xFFE0E7FF);
    c.accentStrong = QColor::fromRgba(0xFF4F46E5);
    c.accentDark = QColor::fromRgba(0xFF3730A3);
    c.accentDeep = QColor::fromRgba(0xFF3F51B5);
    c.accentViolet = QColor::fromRgba(0xFF8B5CF6);
    c.accentPurple = QColor::fromRgba(0xFF9C27B0);
    c.accentCurrency = QColor::fromRgba(0xFF7E57C2);
    c.accentCurrencyTint = QColor::fromRgba(0xFFEDE7F6);
    c.accentTeal = QColor::fromRgba(0xFF009688);
    c.accentBill = QColor::fromRgba(0xFF009688);
    c.accentBlueGrey = QColor::fromRgba(0xFF607D8B);
    c.accentMessageAction = QColor::fromRgba(0xFFC0C1FF);
    // AppTheme::successGreen holds the same value and must be kept equal to it.
    c.success = QColor::fromRgba(0xFF10B981);
    c.successMaterial = QColor::fromRgba(0xFF4CAF50);
    c.successCash = QColor::fromRgba(0xFF4CAF50);
    c.successBanner = QColor::fromRgba(0xFF388E3C);
    c.successFill = QColor::fromRgba(0xFFE8F5E9);
    c.warning = QColor::fromRgba(0xFFFF9800);
    c.warningAmber = QColor::fromRgba(0xFFF59E0B);
    c.warningTint = QColor::fromRgba(0xFFFFF8E1);
    c.warningBadge = QColor::fromRgba(0xFFFFC107);
    c.warningText = QColor::fromRgba(0xFFB45309);
    c.warningOrange = QColor::fromRgba(0xFFF97316);
    c.warningCallTint = QColor::fromRgba(0xFFFFF3E0);
    c.warningCallText = QColor::fromRgba(0xFFE65100);
    c.warningCallBorder = QColor::fromRgba(0xFFFFB74D);
    c.danger = QColor::fromRgba(0xFFF44336);
    c.dangerStrong = QColor::fromRgba(0xFFEF4444);
    c.dangerDark = QColor::fromRgba(0xFFB91C1C);
    c.dangerTint = QColor::fromRgba(0xFFFEE2E2);
    c.dangerWash = QColor::fromRgba(0xFFFEF2F2);
    c.dangerText = QColor::fromRgba(0xFF991B1B);
    c.dangerBorder = QColor::fromRgba(0xFFFECACA);
    c.dangerSoft = QColor::fromRgba(0xFFEF9A9A);
    c.dangerIcon = QColor::fromRgba(0xFFDC2626);
    c.dangerClosed = QColor::fromRgba(0xFFE53935);
    c.dangerReceipt = QColor::fromRgba(0xFFD32F2F);
    c.dangerFill = QColor::fromRgba(0xFFFFEBEE);
    c.info = QColor::fromRgba(0xFF2196F3);
    c.infoDark = QColor::fromRgba(0xFF1976D2);
    c.infoTint = QColor::fromRgba(0xFFE3F2FD);
    c.infoBorder = QColor::fromRgba(0xFFBBDEFB);
    c.infoText = QColor::fromRgba(0xFF0D47A1);
    // White works here because the state and accent colours of this look are mostly strong ones;
    // night() turns this role dark.
    c.onColour = Qt::white;

    // Six of these repeat a role above in both looks: indigo is accent, purple accentViolet, green
    // success, amber warningAmber, slate mutedTextSecondary and red dangerStrong. They are written
    // out separately, so a change to one of those roles does not reach the menu by itself.
    c.menu.indigo = QColor::fromRgba(0xFF6366F1);
    c.menu.purple = QColor::fromRgba(0xFF8B5CF6);
    c.menu.blue = QColor::fromRgba(0xFF3B82F6);
    c.menu.green = QColor::fromRgba(0xFF10B981);
    c.menu.amber = QColor::fromRgba(0xFFF59E0B);
    c.menu.teal = QColor::fromRgba(0xFF14B8A6);
    c.menu.pink = QColor::fromRgba(0xFFEC4899);
    c.menu.slate = QColor::fromRgba(0xFF64748B);
    c.menu.red = QColor::fromRgba(0xFFEF4444);
    return c;
}

// Has to assign the same members as standard(), because it starts from invalid colours and does
// not fall back on the light values.
ColourRoles ColourRoles::night() {
    // Each meaning keeps its hue, lifted until it reads on the dark cards (0xFF334155) and
    // on a tint of itself laid over them; the light fills become dark ones of the same hue.
    // Meanings may share a value: a new look is built from the roles, not read back from
    // the colours.
    ColourRoles c;
    c.text = Qt::white;
    c.textStrong = QColor::fromRgba(0xFFCFD5DD);
    c.textDark = QColor::fromRgba(0xFFF1F5F9);
    c.textNeutral = QColor::fromRgba(0xFFCBD5E1);
    c.textInk = QColor::fromRgba(0xFFF1F5F9);
    c.textSlate = QColor::fromRgba(0xFFF8FAFC);
    c.textOutlined = QColor::fromRgba(0xFFE2E8F0);
    c.textChip = QColor::fromRgba(0xFFF1F5F9);
    c.textFieldLabel = QColor::fromRgba(0xFFCBD5E1);
    c.mutedTextBody = QColor::fromRgba(0xFFCBD5E1);
    c.mutedTextPlaceholder = QColor::fromRgba(0xFFCBD5E1);
    c.mutedText = QColor::fromRgba(0xFFC9C9C9);
    c.mutedTextSecondary = QColor::fromRgba(0xFFC3CAD4);
    c.mutedTextHint = QColor::fromRgba(0xFFC8CBD1);
    c.mutedTextSubtle = QColor::fromRgba(0xFFC9C9C9);
    c.mutedIcon = QColor::fromRgba(0xFFC2CBD7);
    c.mutedIconEmpty = QColor::fromRgba(0xFF94A3B8);
    c.mutedDisabled = QColor::fromRgba(0xFFB4BFCD);
    c.mutedDisabledNight = QColor::fromRgba(0xFF475569);
    // The three light greys become one fill here. The backs grow lighter from page to sheet to
    // fill to card: their green parts are 23, 41, 52 and 65. A change to one of them should keep
    // that order, or a layer stops standing out from the one beneath it.
    c.surfaceFill = QColor::fromRgba(0xFF273449);
    c.surfaceFillNeutral = QColor::fromRgba(0xFF273449);
    c.surfaceFillSlate = QColor::fromRgba(0xFF273449);
    c.surfaceFillPale = QColor::fromRgba(0xFF0F172A);
    c.surfacePicture = QColor::fromRgba(0xFF475569);
    c.surfacePage = QColor::fromRgba(0xFF0F172A);
    c.surfaceSheet = QColor::fromRgba(0xFF1E293B);
    // This surface and the cropper's are already dark in the light look and keep their values, as
    // does accentMessageAction.
    c.surfaceMessage = QColor::fromRgba(0xFF323232);
    c.surfaceCropper = QColor::fromRgba(0xFF121212);
    c.card = QColor::fromRgba(0xFF334155);
    c.outlineDivider = QColor::fromRgba(0xFF475569);
    c.outlineBorder = QColor::fromRgba(0xFF475569);
    c.outlineSlate = QColor::fromRgba(0xFF475569);
    c.outlineChip = QColor::fromRgba(0xFF94A3BA);
    c.outlineRow = QColor::fromRgba(0xFF475569);
    c.outlineNight = QColor::fromRgba(0xFF334155);
    c.outline = QColor::fromRgba(0xFF94A3B8);
    c.accent = QColor::fromRgba(0xFFC5C6FA);
    // Pale and tint are dark fills here, while the accents drawn on them are light, the reverse of
    // the light look. Fill and text must be changed as a pair to keep them apart.
    c.accentPale = QColor::fromRgba(0xFF2D3663);
    c.accentTint = QColor::fromRgba(0xFF353E79);
    c.accentStrong = QColor::fromRgba(0xFFCAC8F7);
    c.accentDark = QColor::fromRgba(0xFFC8C5EE);
    c.accentDeep = QColor::fromRgba(0xFFC2C8EA);
    c.accentViolet = QColor::fromRgba(0xFFD3C1FC);
    c.accentPurple = QColor::fromRgba(0xFFE7B9EF);
    c.accentCurrency = QColor::fromRgba(0xFFD1C4E9);
    c.accentCurrencyTint = QColor::fromRgba(0xFF37355E);
    c.accentTeal = QColor::fromRgba(0xFF00E3CD);
    c.accentBill = QColor::fromRgba(0xFF00E3CD);
    c.accentBlueGrey = QColor::fromRgba(0xFFBDCBD1);
    c.accentMessageAction = QColor::fromRgba(0xFFC0C1FF);
    c.success = QColor::fromRgba(0xFF14E8A2);
    c.successMaterial = QColor::fromRgba(0xFFA0D6A2);
    c.successCash = QColor::fromRgba(0xFFA0D6A2);
    // An exception to the lifting: as a background this green gets darker, from 0xFF388E3C in the
    // light look to 0xFF2E7D32.
    c.successBanner = QColor::fromRgba(0xFF2E7D32);
    c.successFill = QColor::fromRgba(0xFF1B4649);
    c.warning = QColor::fromRgba(0xFFFFBD5C);
    c.warningAmber = QColor::fromRgba(0xFFF8BF5E);
    c.warningTint = QColor::fromRgba(0xFF494031);
    c.warningBadge = QColor::fromRgba(0xFFFFC107);
    c.warningText = QColor::fromRgba(0xFFFBCFAD);
    c.warningOrange = QColor::fromRgba(0xFFFCBB8D);
    c.warningCallTint = QColor::fromRgba(0xFF4A3834);
    c.warningCallText = QColor::fromRgba(0xFFFFBA94);
    c.warningCallBorder = QColor::fromRgba(0xFFFFBD5C);
    c.danger = QColor::fromRgba(0xFFFBB9B4);
    c.dangerStrong = QColor::fromRgba(0xFFF9B9B9);
    // Five reds that differ in the light look share 0xFFF5BCBC here: dangerDark, dangerText,
    // dangerSoft, dangerIcon and dangerClosed. Text that was darker than its tint, 0xFF991B1B on
    // 0xFFFEE2E2, is now lighter than it, 0xFFF5BCBC on 0xFF502F3D.
    c.dangerDark = QColor::fromRgba(0xFFF5BCBC);
    c.dangerTint = QColor::fromRgba(0xFF502F3D);
    c.dangerWash = QColor::fromRgba(0xFF3B2D3C);
    c.dangerText = QColor::fromRgba(0xFFF5BCBC);
    c.dangerBorder = QColor::fromRgba(0xFF913840);
    c.dangerSoft = QColor::fromRgba(0xFFF5BCBC);
    c.dangerIcon = QColor::fromRgba(0xFFF5BCBC);
    c.dangerClosed = QColor::fromRgba(0xFFF5BCBC);
    c.dangerReceipt = QColor::fromRgba(0xFFF1BEBE);
    c.dangerFill = QColor::fromRgba(0xFF482E3D);
    c.info = QColor::fromRgba(0xFF9ACFFA);
    c.infoDark = QColor::fromRgba(0xFFA9CFF5);
    c.infoTint = QColor::fromRgba(0xFF1F4163);
    c.infoBorder = QColor::fromRgba(0xFF2065A0);
    c.infoText = QColor::fromRgba(0xFFAFCCF9);
    // Dark instead of white, since the accents and states it is drawn on are pale in this look:
    // white on an accent of 0xFFC5C6FA would hardly show. It equals the page's colour.
    c.onColour = QColor::fromRgba(0xFF0F172A);

    // The same six entries match their roles as in standard(), now with the lifted values; blue,
    // teal and pink have no role of their own to follow.
    c.menu.indigo = QColor::fromRgba(0xFFC5C6FA);
    c.menu.purple = QColor::fromRgba(0xFFD3C1FC);
    c.menu.blue = QColor::fromRgba(0xFFB0CDFB);
    c.menu.green = QColor::fromRgba(0xFF14E8A2);
    c.menu.amber = QColor::fromRgba(0xFFF8BF5E);
    c.menu.teal = QColor::fromRgba(0xFF19E1CB);
    c.menu.pink = QColor::fromRgba(0xFFF8B7D7);
    c.menu.slate = QColor::fromRgba(0xFFC3CAD4);
    c.menu.red = QColor::fromRgba(0xFFF9B9B9);
    return c;
}
