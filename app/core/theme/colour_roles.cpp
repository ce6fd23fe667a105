#include "core/theme/colour_roles.h"

ColourRoles ColourRoles::standard() {
    ColourRoles c;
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

    c.snackBackground = QColor::fromRgba(0xFF323232);
    c.snackAction = QColor::fromRgba(0xFFC0C1FF);
    c.cropperBackground = QColor::fromRgba(0xFF121212);
    return c;
}
