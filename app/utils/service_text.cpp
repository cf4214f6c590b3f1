/*
 * Reworks service text for display one UTF-16 unit at a time, leaving the caller's string
 * unchanged.
 */
#include "utils/service_text.h"

#include <algorithm>

namespace ServiceText {

QString cut(const QString &text, qsizetype limit)
{
    // A limit of zero or less turns cutting off.
    if (text.size() <= limit || limit <= 0)
        return text;
    qsizetype end = limit - 1; // room for the ellipsis
    // With limit 5, end is 4: a high surrogate at index 3 would lose its partner, so it goes too.
    if (end > 0 && text.at(end - 1).isHighSurrogate())
        --end;
    return text.left(end).trimmed() + QChar(0x2026);
}

QString asButtonText(const QString &text)
{
    return QString(text).replace(u'&', QStringLiteral("&&"));
}

bool steersDirection(QChar c)
{
    const char16_t u = c.unicode();
    return u == 0x061C || u == 0x200E || u == 0x200F || (u >= 0x202A && u <= 0x202E) || (u >= 0x2066 && u <= 0x2069);
}

QString inStoredOrder(const QString &text)
{
    // Spares ordinary text the rebuild below.
    if (std::none_of(text.cbegin(), text.cend(), steersDirection))
        return text;
    QString shown;
    shown.reserve(text.size());
    for (const QChar c : text)
        if (!steersDirection(c))
            shown += c;
    return shown;
}

} // namespace ServiceText
