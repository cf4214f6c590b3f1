#pragma once

#include <QColor>
#include <QFont>

class QWidget;

// What the pieces of the profile panel (section.h, field.h, action_button.h,
// avatar_group.h, entry_card.h) share.

namespace profile {

// Milliseconds for an animation, or none at all when the user asked for less motion.
int motionMs(int ms);

// The look the parts share: they read the theme from their window when they paint, so
// one set of widgets serves both themes.

struct Ink
{
    QColor card, border, borderStrong, text, muted, tile, tileStrong, iconSoft, hover;
};

Ink inkFor(const QWidget *w);

QColor mix(const QColor &a, const QColor &b, double t);

QFont bodyFont(int px, QFont::Weight weight = QFont::Normal);

} // namespace profile
