#pragma once

#include <QObject>

// Drops the keyboard focus whenever the root navigator changes its pages or overlays,
// so that no field of a page that has gone (or is now covered) keeps the keyboard; the
// top layer keeps it when it holds it. Page changes inside the shell do not reach it.
class FocusDiscipline : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    void didPush() { _derruba(); }
    void didPop() { _derruba(); }
    void didReplace() { _derruba(); }

private:
    // At the end of the current event, so that the change has settled first.
    void _derruba();
};
