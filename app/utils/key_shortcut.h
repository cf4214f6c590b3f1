#pragma once

#include <Qt>

// A keyboard shortcut: one trigger key (a Qt::Key value) and four modifier flags.
struct Shortcut
{
    int keyCode = 0;
    bool ctrl = false;
    bool shift = false;
    bool alt = false;
    bool meta = false;

    bool operator==(const Shortcut &) const = default;

    // True for a key press of `key` with exactly these modifiers (keypad ignored).
    bool matches(int key, Qt::KeyboardModifiers modifiers) const;
};

// Ctrl plus `keyCode`.
Shortcut ctrlPlus(int keyCode);
