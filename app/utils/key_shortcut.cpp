/*
 * Compares a pressed key and its modifiers with a stored shortcut, accepting a few keys that Qt
 * reports under two codes.
 */
#include "utils/key_shortcut.h"

bool Shortcut::matches(int key, Qt::KeyboardModifiers modifiers) const
{
    const Qt::KeyboardModifiers m = modifiers & ~Qt::KeypadModifier;
    // All four flags must agree, so Ctrl+Shift+S does not trigger Ctrl+S.
    if (ctrl != bool(m & Qt::ControlModifier) || shift != bool(m & Qt::ShiftModifier)
        || alt != bool(m & Qt::AltModifier) || meta != bool(m & Qt::MetaModifier))
        return false;
    if (key == keyCode)
        return true;
    // Shift with the slash key arrives as a question mark on many layouts.
    if (keyCode == Qt::Key_Slash && shift && key == Qt::Key_Question)
        return true;
    if (keyCode == Qt::Key_Enter || keyCode == Qt::Key_Return)
        return key == Qt::Key_Enter || key == Qt::Key_Return;
    return false;
}

Shortcut ctrlPlus(int keyCode)
{
    return Shortcut{keyCode, true, false, false, false};
}
