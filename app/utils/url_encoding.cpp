/*
 * Joins percent-encoded parts into addresses and parses the result without decoding those parts
 * again.
 */
#include "utils/url_encoding.h"

namespace UrlEncoding {

QString component(const QString &value)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(value));
}

QString query(const QList<QPair<QString, QString>> &items)
{
    QString out;
    for (const auto &item : items) {
        // `out` is empty just before the first pair, so that pair gets "?" and the later ones "&".
        out += out.isEmpty() ? QLatin1Char('?') : QLatin1Char('&');
        out += component(item.first) + QLatin1Char('=') + component(item.second);
    }
    return out;
}

QUrl toUrl(const QString &address)
{
    QUrl url = QUrl::fromEncoded(address.toUtf8(), QUrl::StrictMode);
    if (!url.isValid())
        url = QUrl(address, QUrl::TolerantMode);
    return url;
}

} // namespace UrlEncoding
