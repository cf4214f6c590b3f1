/*
 * Builds the texts of the API client's failures. Each base class stores its message twice, as a
 * QString for the screens and as UTF-8 bytes that what() points into, so that pointer lasts only
 * as long as the exception. The derived transport failures just choose a fixed English text.
 */
#include "services/api_exceptions.h"

#include "l10n/l10n.h"

#include <QNetworkReply>

// m_utf8 is made from the member, since `message` has been moved from by then; this relies on
// m_message being declared first.
ApiException::ApiException(QString message, int status)
    : m_message(std::move(message)), m_utf8(m_message.toUtf8()), m_status(status)
{
}

UnauthorizedException::UnauthorizedException()
    : m_message(L10n::tr("Unauthorized")), m_utf8(m_message.toUtf8())
{
}

TransportException::TransportException(QString text)
    : m_text(std::move(text)), m_utf8(m_text.toUtf8())
{
}

RequestTimeoutException::RequestTimeoutException()
    : TransportException(QStringLiteral("Request timed out"))
{
}

namespace {
QString connectionText(int error)
{
    switch (error) {
    case QNetworkReply::ConnectionRefusedError:
        return QStringLiteral("Connection refused");
    case QNetworkReply::HostNotFoundError:
        return QStringLiteral("Failed host lookup");
    case QNetworkReply::RemoteHostClosedError:
        return QStringLiteral("Connection closed before the reply was complete");
    case QNetworkReply::TemporaryNetworkFailureError:
    case QNetworkReply::NetworkSessionFailedError:
        return QStringLiteral("Network is unreachable");
    case QNetworkReply::SslHandshakeFailedError:
        return QStringLiteral("Secure connection failed: handshake error");
    case QNetworkReply::OperationCanceledError:
        return QStringLiteral("Connection closed: the request was cancelled");
    default:
        // Errors without a text of their own keep their number, so 99 reads "Connection failed
        // (network error 99)".
        return QStringLiteral("Connection failed (network error %1)").arg(error);
    }
}
} // namespace

ConnectionFailedException::ConnectionFailedException(int networkError)
    : TransportException(connectionText(networkError)), m_networkError(networkError)
{
}

MalformedTextException::MalformedTextException(const QString &charset)
    : TransportException(QStringLiteral("Malformed %1 text in the reply").arg(charset))
{
}
