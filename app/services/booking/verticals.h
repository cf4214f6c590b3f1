#pragma once

#include <QList>
#include <QString>

// One industry vertical of the client firm. `key` is the ZorvikVertical wire name; label
// and description are English source texts, translated where they are shown.
struct Vertical
{
    const char *key;
    const char *label;
    const char *description;

    QString keyText() const { return QString::fromLatin1(key); }
};

// The eleven verticals in display order.
const QList<Vertical> &verticals();

// The entry whose key equals `key` exactly (case-sensitive); nothing otherwise.
const Vertical *verticalDe(const QString &key);
