#pragma once

#include <QColor>

#include <functional>

#include "core/theme/colour_roles.h"

// A colour given to a widget that draws itself: worked out from the look shown each time it
// is drawn, so that a change of the look re-colours the widget where it stands. It is a role
// (`&ColourRoles::success`), a role at an opacity (a status tint), any colour made from the
// look's roles (`LookColour::from`), or, for what does not follow the look (a printed card's
// ink), a fixed colour.
class LookColour {
public:
    // No colour: nothing is drawn with it.
    LookColour() = default;
    // The role's colour in the look shown (implicit: a role is what is meant).
    LookColour(ColourRole role) : m_role(role) {}  // NOLINT(google-explicit-constructor)
    // The role's colour at `alpha` (0 to 255).
    static LookColour of(ColourRole role, int alpha);
    // The colour `make` gives, asked again for every drawing.
    static LookColour from(std::function<QColor()> make);
    // The same colour in every look.
    static LookColour fixed(const QColor& colour);

    bool isValid() const { return m_role || m_make || m_fixed.isValid(); }
    // The colour in the look shown now; invalid for no colour.
    QColor current() const;

private:
    ColourRole m_role = nullptr;
    int m_alpha = 255;
    std::function<QColor()> m_make;
    QColor m_fixed;
};
