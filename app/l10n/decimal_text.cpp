#include "l10n/decimal_text.h"

DecimalText::DecimalText(qint64 value) {
    // Work on the magnitude as unsigned, so the smallest qint64 has one too.
    quint64 magnitude = value < 0 ? 0 - quint64(value) : quint64(value);
    do {
        m_digits[--m_start] = char16_t(u'0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude != 0);
    if (value < 0) m_digits[--m_start] = u'-';
}
