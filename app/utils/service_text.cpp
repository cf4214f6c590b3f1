#include "utils/service_text.h"

namespace ServiceText {

QString cut(const QString &text, qsizetype limit)
{
    if (text.size() <= limit || limit <= 0)
        return text;
    qsizetype end = limit - 1; // room for the ellipsis
    if (end > 0 && text.at(end - 1).isHighSurrogate())
        --end;
    return text.left(end).trimmed() + QChar(0x2026);
}

QString asButtonText(const QString &text)
{
    return QString(text).replace(u'&', QStringLiteral("&&"));
}

} // namespace ServiceText
