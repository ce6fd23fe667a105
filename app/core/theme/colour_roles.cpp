#include "core/theme/colour_roles.h"

#include <type_traits>

// The roles are nothing but colours, one after another, so they can be gone through as a row.
static_assert(std::is_standard_layout_v<ColourRoles> && sizeof(ColourRoles) % sizeof(QColor) == 0);

std::span<const QColor> ColourRoles::all() const {
    return {reinterpret_cast<const QColor*>(this), sizeof(ColourRoles) / sizeof(QColor)};
}

ColourRoles ColourRoles::standard() {
    ColourRoles c;
    c.text = QColor::fromRgba(0xFF1E293B);
    c.textSecondary = QColor::fromRgba(0xFF64748B);
    c.placeholderText = QColor::fromRgba(0xFF9E9E9E);
    c.mutedText = QColor::fromRgba(0xFF9E9E9E);
    c.secondaryText = QColor::fromRgba(0xFF64748B);
    c.hintText = QColor::fromRgba(0xFF6B7280);
    c.subtleText = QColor::fromRgba(0xFF757575);
    c.strongGreyText = QColor::fromRgba(0xFF616161);
    c.darkText = QColor::fromRgba(0xFF1F2937);
    c.softIcon = QColor::fromRgba(0xFF94A3B8);
    c.emptyIcon = QColor::fromRgba(0xFFCBD5E1);
    c.disabled = QColor::fromRgba(0xFFBDBDBD);
    c.neutralText = QColor::fromRgba(0xFF4B5563);
    c.inkText = QColor::fromRgba(0xFF111827);
    c.inkSlate = QColor::fromRgba(0xFF0F172A);
    c.outlineText = QColor::fromRgba(0xFF334155);
    c.chipText = QColor::fromRgba(0xFF212121);
    c.disabledNight = QColor::fromRgba(0xFF475569);
    c.fieldLabel = QColor::fromRgba(0xFF475569);

    c.success = QColor::fromRgba(0xFF10B981);
    c.successMaterial = QColor::fromRgba(0xFF4CAF50);
    c.cashGreen = QColor::fromRgba(0xFF4CAF50);
    c.successSnack = QColor::fromRgba(0xFF388E3C);
    c.danger = QColor::fromRgba(0xFFF44336);
    c.dangerStrong = QColor::fromRgba(0xFFEF4444);
    c.dangerDark = QColor::fromRgba(0xFFB91C1C);
    c.dangerTint = QColor::fromRgba(0xFFFEE2E2);
    c.dangerWash = QColor::fromRgba(0xFFFEF2F2);
    c.dangerText = QColor::fromRgba(0xFF991B1B);
    c.errorBoxBorder = QColor::fromRgba(0xFFFECACA);
    c.dangerSoft = QColor::fromRgba(0xFFEF9A9A);
    c.errorIcon = QColor::fromRgba(0xFFDC2626);
    c.closedRed = QColor::fromRgba(0xFFE53935);
    c.receiptFailure = QColor::fromRgba(0xFFD32F2F);
    c.warning = QColor::fromRgba(0xFFFF9800);
    c.amber = QColor::fromRgba(0xFFF59E0B);
    c.amberTint = QColor::fromRgba(0xFFFFF8E1);
    c.amberBadge = QColor::fromRgba(0xFFFFC107);
    c.amberText = QColor::fromRgba(0xFFB45309);
    c.orange = QColor::fromRgba(0xFFF97316);
    c.callTint = QColor::fromRgba(0xFFFFF3E0);
    c.callText = QColor::fromRgba(0xFFE65100);
    c.callBorder = QColor::fromRgba(0xFFFFB74D);
    c.info = QColor::fromRgba(0xFF2196F3);
    c.infoDark = QColor::fromRgba(0xFF1976D2);
    c.infoTint = QColor::fromRgba(0xFFE3F2FD);
    c.infoBorder = QColor::fromRgba(0xFFBBDEFB);
    c.infoText = QColor::fromRgba(0xFF0D47A1);
    c.dangerFill = QColor::fromRgba(0xFFFFEBEE);

    c.accent = QColor::fromRgba(0xFF6366F1);
    c.accentPale = QColor::fromRgba(0xFFEEF2FF);
    c.accentTint = QColor::fromRgba(0xFFE0E7FF);
    c.accentStrong = QColor::fromRgba(0xFF4F46E5);
    c.accentDark = QColor::fromRgba(0xFF3730A3);
    c.deepIndigo = QColor::fromRgba(0xFF3F51B5);
    c.violet = QColor::fromRgba(0xFF8B5CF6);
    c.purple = QColor::fromRgba(0xFF9C27B0);
    c.currencyPurple = QColor::fromRgba(0xFF7E57C2);
    c.currencyPurpleTint = QColor::fromRgba(0xFFEDE7F6);
    c.teal = QColor::fromRgba(0xFF009688);
    c.billTeal = QColor::fromRgba(0xFF009688);
    c.blueGrey = QColor::fromRgba(0xFF607D8B);

    c.menu.indigo = QColor::fromRgba(0xFF6366F1);
    c.menu.purple = QColor::fromRgba(0xFF8B5CF6);
    c.menu.blue = QColor::fromRgba(0xFF3B82F6);
    c.menu.green = QColor::fromRgba(0xFF10B981);
    c.menu.amber = QColor::fromRgba(0xFFF59E0B);
    c.menu.teal = QColor::fromRgba(0xFF14B8A6);
    c.menu.pink = QColor::fromRgba(0xFFEC4899);
    c.menu.slate = QColor::fromRgba(0xFF64748B);
    c.menu.red = QColor::fromRgba(0xFFEF4444);

    c.divider = QColor::fromRgba(0xFFEEEEEE);
    c.border = QColor::fromRgba(0xFFE5E7EB);
    c.borderSlate = QColor::fromRgba(0xFFE2E8F0);
    c.chipOutline = QColor::fromRgba(0xFFD0D0D0);
    c.rowLine = QColor::fromRgba(0xFFE0E0E0);
    c.borderNight = QColor::fromRgba(0xFF334155);
    c.lightFill = QColor::fromRgba(0xFFF5F5F5);
    c.neutralFill = QColor::fromRgba(0xFFF3F4F6);
    c.fillSlate = QColor::fromRgba(0xFFF1F5F9);
    c.fillSlatePale = QColor::fromRgba(0xFFF8FAFC);
    c.outline = QColor::fromRgba(0xFFCBD5E1);
    c.pictureFill = QColor::fromRgba(0xFFE0E0E0);
    c.savedFill = QColor::fromRgba(0xFFE8F5E9);
    c.pageGrey = QColor::fromRgba(0xFFF5F6FA);

    c.onColour = Qt::white;
    c.card = Qt::white;
    c.sheet = Qt::white;

    c.snackBackground = QColor::fromRgba(0xFF323232);
    c.snackAction = QColor::fromRgba(0xFFC0C1FF);
    c.cropperBackground = QColor::fromRgba(0xFF121212);
    return c;
}

ColourRoles ColourRoles::night() {
    // Each meaning keeps its hue, lifted until it reads on the dark cards (0xFF334155) and
    // on a tint of itself laid over them; the light fills become dark ones of the same hue.
    // Meanings may share a value: a new look is built from the roles, not read back from
    // the colours.
    ColourRoles c = standard();
    c.text = Qt::white;
    c.textSecondary = QColor::fromRgba(0xFFCBD5E1);
    c.placeholderText = QColor::fromRgba(0xFFCBD5E1);
    c.mutedText = QColor::fromRgba(0xFFC9C9C9);
    c.secondaryText = QColor::fromRgba(0xFFC3CAD4);
    c.hintText = QColor::fromRgba(0xFFC8CBD1);
    c.subtleText = QColor::fromRgba(0xFFC9C9C9);
    c.strongGreyText = QColor::fromRgba(0xFFCFD5DD);
    c.darkText = QColor::fromRgba(0xFFF1F5F9);
    c.softIcon = QColor::fromRgba(0xFFC2CBD7);
    c.emptyIcon = QColor::fromRgba(0xFF94A3B8);
    c.disabled = QColor::fromRgba(0xFFB4BFCD);
    c.neutralText = QColor::fromRgba(0xFFCBD5E1);
    c.inkText = QColor::fromRgba(0xFFF1F5F9);
    c.inkSlate = QColor::fromRgba(0xFFF8FAFC);
    c.outlineText = QColor::fromRgba(0xFFE2E8F0);
    c.chipText = QColor::fromRgba(0xFFF1F5F9);
    c.disabledNight = QColor::fromRgba(0xFF475569);
    c.fieldLabel = QColor::fromRgba(0xFFCBD5E1);
    c.success = QColor::fromRgba(0xFF14E8A2);
    c.successMaterial = QColor::fromRgba(0xFFA0D6A2);
    c.cashGreen = QColor::fromRgba(0xFFA0D6A2);
    c.successSnack = QColor::fromRgba(0xFF2E7D32);
    c.danger = QColor::fromRgba(0xFFFBB9B4);
    c.dangerStrong = QColor::fromRgba(0xFFF9B9B9);
    c.dangerDark = QColor::fromRgba(0xFFF5BCBC);
    c.dangerTint = QColor::fromRgba(0xFF502F3D);
    c.dangerWash = QColor::fromRgba(0xFF3B2D3C);
    c.dangerText = QColor::fromRgba(0xFFF5BCBC);
    c.errorBoxBorder = QColor::fromRgba(0xFF913840);
    c.dangerSoft = QColor::fromRgba(0xFFF5BCBC);
    c.errorIcon = QColor::fromRgba(0xFFF5BCBC);
    c.closedRed = QColor::fromRgba(0xFFF5BCBC);
    c.receiptFailure = QColor::fromRgba(0xFFF1BEBE);
    c.warning = QColor::fromRgba(0xFFFFBD5C);
    c.amber = QColor::fromRgba(0xFFF8BF5E);
    c.amberTint = QColor::fromRgba(0xFF494031);
    c.amberBadge = QColor::fromRgba(0xFFFFC107);
    c.amberText = QColor::fromRgba(0xFFFBCFAD);
    c.orange = QColor::fromRgba(0xFFFCBB8D);
    c.callTint = QColor::fromRgba(0xFF4A3834);
    c.callText = QColor::fromRgba(0xFFFFBA94);
    c.callBorder = QColor::fromRgba(0xFFFFBD5C);
    c.info = QColor::fromRgba(0xFF9ACFFA);
    c.infoDark = QColor::fromRgba(0xFFA9CFF5);
    c.infoTint = QColor::fromRgba(0xFF1F4163);
    c.infoBorder = QColor::fromRgba(0xFF2065A0);
    c.infoText = QColor::fromRgba(0xFFAFCCF9);
    c.dangerFill = QColor::fromRgba(0xFF482E3D);
    c.accent = QColor::fromRgba(0xFFC5C6FA);
    c.accentPale = QColor::fromRgba(0xFF2D3663);
    c.accentTint = QColor::fromRgba(0xFF353E79);
    c.accentStrong = QColor::fromRgba(0xFFCAC8F7);
    c.accentDark = QColor::fromRgba(0xFFC8C5EE);
    c.deepIndigo = QColor::fromRgba(0xFFC2C8EA);
    c.violet = QColor::fromRgba(0xFFD3C1FC);
    c.purple = QColor::fromRgba(0xFFE7B9EF);
    c.currencyPurple = QColor::fromRgba(0xFFD1C4E9);
    c.currencyPurpleTint = QColor::fromRgba(0xFF37355E);
    c.teal = QColor::fromRgba(0xFF00E3CD);
    c.billTeal = QColor::fromRgba(0xFF00E3CD);
    c.blueGrey = QColor::fromRgba(0xFFBDCBD1);
    c.menu.indigo = QColor::fromRgba(0xFFC5C6FA);
    c.menu.purple = QColor::fromRgba(0xFFD3C1FC);
    c.menu.blue = QColor::fromRgba(0xFFB0CDFB);
    c.menu.green = QColor::fromRgba(0xFF14E8A2);
    c.menu.amber = QColor::fromRgba(0xFFF8BF5E);
    c.menu.teal = QColor::fromRgba(0xFF19E1CB);
    c.menu.pink = QColor::fromRgba(0xFFF8B7D7);
    c.menu.slate = QColor::fromRgba(0xFFC3CAD4);
    c.menu.red = QColor::fromRgba(0xFFF9B9B9);
    c.divider = QColor::fromRgba(0xFF475569);
    c.border = QColor::fromRgba(0xFF475569);
    c.borderSlate = QColor::fromRgba(0xFF475569);
    c.chipOutline = QColor::fromRgba(0xFF94A3BA);
    c.rowLine = QColor::fromRgba(0xFF475569);
    c.borderNight = QColor::fromRgba(0xFF334155);
    c.lightFill = QColor::fromRgba(0xFF273449);
    c.neutralFill = QColor::fromRgba(0xFF273449);
    c.fillSlate = QColor::fromRgba(0xFF273449);
    c.fillSlatePale = QColor::fromRgba(0xFF0F172A);
    c.outline = QColor::fromRgba(0xFF94A3B8);
    c.pictureFill = QColor::fromRgba(0xFF475569);
    c.savedFill = QColor::fromRgba(0xFF1B4649);
    c.pageGrey = QColor::fromRgba(0xFF0F172A);
    c.snackBackground = QColor::fromRgba(0xFF323232);
    c.snackAction = QColor::fromRgba(0xFFC0C1FF);
    c.cropperBackground = QColor::fromRgba(0xFF121212);

    c.onColour = QColor::fromRgba(0xFF0F172A);
    c.card = QColor::fromRgba(0xFF334155);
    c.sheet = QColor::fromRgba(0xFF1E293B);
    return c;
}
