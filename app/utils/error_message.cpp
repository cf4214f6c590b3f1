#include "utils/error_message.h"
#include "utils/session_end.h"

#include "services/api_exceptions.h"

#include "l10n/l10n.h"
#include "models/decode_error.h"
#include "utils/service_text.h"
#include "utils/streamed_download.h"

#include <QNetworkReply>

#include <array>

namespace {

constexpr const char *kNoInternet = ORV_TR_NOOP("No internet connection. Check your Wi-Fi or mobile data.");
constexpr const char *kUnreachable = ORV_TR_NOOP("Couldn't reach the server. Try again in a moment.");
constexpr const char *kTimeout = ORV_TR_NOOP("The server took too long to answer. Try again.");
constexpr const char *kInsecure = ORV_TR_NOOP(
    "Couldn't establish a secure connection. Check the date and time on your device, or try another network.");
constexpr const char *kSession = ORV_TR_NOOP("Your session expired. Please sign in again.");
constexpr const char *kGeneric = ORV_TR_NOOP("Something went wrong. Try again.");

struct Row
{
    std::array<const char *, 4> fragments; // lower case; unused slots are null
    const char *message;
};

// Tried in order on a message's lower-cased text: a text naming both a time-out and a
// status is a time-out.
constexpr Row kRows[] = {
    {{"failed host lookup", "no address associated", "nodename nor servname", nullptr}, kNoInternet},
    {{"connection refused", "network is unreachable", "connection closed", "connection reset"}, kUnreachable},
    {{"timeout", "timed out", nullptr, nullptr}, kTimeout},
    {{"handshake", "certificate", nullptr, nullptr}, kInsecure},
    {{"401", "unauthorized", nullptr, nullptr}, kSession},
    {{"403", "forbidden", nullptr, nullptr}, ORV_TR_NOOP("You don't have permission for this.")},
    {{"404", "not found", nullptr, nullptr}, ORV_TR_NOOP("We couldn't find what you were looking for.")},
    {{"429", "too many requests", nullptr, nullptr}, ORV_TR_NOOP("Too many attempts. Wait a moment and try again.")},
    {{"500", "502", "503", "internal server error"},
     ORV_TR_NOOP("Something went wrong on our side. Try again shortly.")},
};

// Connection failures by the network error that ended them; any other is "couldn't
// reach".
struct ConnectionRow
{
    QNetworkReply::NetworkError error;
    const char *message;
};
constexpr ConnectionRow kConnectionRows[] = {
    {QNetworkReply::HostNotFoundError, kNoInternet},
    {QNetworkReply::TimeoutError, kTimeout},
    {QNetworkReply::SslHandshakeFailedError, kInsecure},
};

constexpr qsizetype kMaxPassThroughLength = 160;
constexpr const char *kOwnWordsPrefix = "Exception: ";

QString tr(const char *message)
{
    return L10n::tr(QString::fromUtf8(message));
}

const char *knownMessage(const QString &text)
{
    const QString lower = text.toLower();
    for (const Row &row : kRows) {
        for (const char *fragment : row.fragments) {
            if (fragment && lower.contains(QLatin1String(fragment)))
                return row.message;
        }
    }
    return nullptr;
}

const char *transportMessage(const TransportException &failure)
{
    if (dynamic_cast<const RequestTimeoutException *>(&failure))
        return kTimeout;
    if (const auto *connection = dynamic_cast<const ConnectionFailedException *>(&failure)) {
        for (const ConnectionRow &row : kConnectionRows) {
            if (row.error == connection->networkError())
                return row.message;
        }
        return kUnreachable;
    }
    // An unreadable reply (MalformedTextException) or any other broken exchange.
    return kGeneric;
}

} // namespace

QString mensagemDeErro(const QString &serviceMessage)
{
    if (const char *known = knownMessage(serviceMessage))
        return tr(known);

    QString text = serviceMessage;
    const QLatin1String ownWords(kOwnWordsPrefix);
    const qsizetype prefix = text.indexOf(ownWords);
    if (prefix >= 0)
        text.remove(prefix, ownWords.size());
    text = text.trimmed();
    // Stack traces, type errors and raw exception dumps are no use to a user.
    const bool clean = !text.isEmpty() && text.size() <= kMaxPassThroughLength
                       && !text.contains(QLatin1String("Exception"))
                       && !text.contains(QLatin1String("OS Error"))
                       && !text.contains(QLatin1String("#0"))
                       && !text.startsWith(QLatin1String("type "));
    return clean ? text : tr(kGeneric);
}

QString mensagemDeErro(const std::exception &failure, ServiceMessage service)
{
    // The session failure's text is translated, so in another language it would no
    // longer hold "unauthorized".
    if (dynamic_cast<const UnauthorizedException *>(&failure))
        return tr(kSession);
    if (const auto *transport = dynamic_cast<const TransportException *>(&failure))
        return tr(transportMessage(*transport));
    if (const auto *api = dynamic_cast<const ApiException *>(&failure)) {
        if (service == ServiceMessage::asItStands && !api->message().trimmed().isEmpty())
            return ServiceText::cut(api->message().trimmed(), ServiceText::kMaxErrorMessage);
        return mensagemDeErro(api->message());
    }
    // The cap is said in whole megabytes, as the places that set it think of it.
    if (const auto *large = dynamic_cast<const DownloadTooLargeError *>(&failure)) {
        return L10n::trArgs(QStringLiteral("The file is larger than %s MB, so it was not downloaded."),
                            {QString::number(large->capBytes() / (1024 * 1024))});
    }
    // A reply of the wrong shape says where it went wrong, in words for a log.
    if (dynamic_cast<const DecodeError *>(&failure))
        return tr(kGeneric);
    // Anything else is raised by the app itself. A failure that carries its own words
    // for the user marks them with a leading "Exception: " and takes the service
    // message rule; any other text is English for a log: a status it names still gives
    // the fixed message, its words never reach the user.
    const QString text = QString::fromUtf8(failure.what());
    if (text.startsWith(QLatin1String(kOwnWordsPrefix)))
        return mensagemDeErro(text);
    const char *known = knownMessage(text);
    return tr(known ? known : kGeneric);
}

QString mensagemDeErro(const std::exception_ptr &failure, ServiceMessage service)
{
    try {
        if (failure)
            std::rethrow_exception(failure);
    } catch (const std::exception &e) {
        return mensagemDeErro(e, service);
    } catch (...) {
    }
    return tr(kGeneric);
}

bool sessionEnd(const std::exception &failure)
{
    return dynamic_cast<const UnauthorizedException *>(&failure) != nullptr;
}

bool sessionEnd(const std::exception_ptr &failure)
{
    if (!failure)
        return false;
    try {
        std::rethrow_exception(failure);
    } catch (const std::exception &e) {
        return sessionEnd(e);
    } catch (...) {
    }
    return false;
}
