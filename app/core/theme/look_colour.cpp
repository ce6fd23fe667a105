/*
 * Builds colours from a role, a maker or a fixed value, and current() resolves them at each call:
 * a maker wins over a role, and a fixed colour comes last.
 */
#include "core/theme/look_colour.h"

#include "core/theme/app_theme.h"

LookColour LookColour::of(ColourRole role, int alpha) {
    LookColour c(role);
    c.m_alpha = alpha;
    return c;
}

LookColour LookColour::from(std::function<QColor()> make) {
    LookColour c;
    c.m_make = std::move(make);
    return c;
}

LookColour LookColour::fixed(const QColor& colour) {
    LookColour c;
    c.m_fixed = colour;
    return c;
}

QColor LookColour::current() const {
    if (m_make) return m_make();
    if (!m_role) return m_fixed;
    QColor colour = AppTheme::colours().*m_role;
    if (m_alpha != 255) colour.setAlpha(m_alpha);
    return colour;
}
