#include "utils/error_message.h"

#include "services/api_exceptions.h"

#include "l10n/l10n.h"

#include <array>
#include <initializer_list>

namespace {
struct Row
{
    std::array<const char *, 4> fragments; // lower case; unused slots are null
    const char *message;
};

// Tried in order: a text naming both a time-out and a status is a time-out.
constexpr Row kRows[] = {
    {{"failed host lookup", "no address associated", "nodename nor servname", nullptr},
     ORV_TR_NOOP("No internet connection. Check your Wi-Fi or mobile data.")},
    {{"connection refused", "network is unreachable", "connection closed", "connection reset"},
     ORV_TR_NOOP("Couldn't reach the server. Try again in a moment.")},
    {{"timeout", "timed out", nullptr, nullptr},
     ORV_TR_NOOP("The server took too long to answer. Try again.")},
    {{"handshake", "certificate", nullptr, nullptr},
     ORV_TR_NOOP("Couldn't establish a secure connection. Check the date and time on your device, or try another network.")},
    {{"401", "unauthorized", nullptr, nullptr},
     ORV_TR_NOOP("Your session expired. Please sign in again.")},
    {{"403", "forbidden", nullptr, nullptr}, ORV_TR_NOOP("You don't have permission for this.")},
    {{"404", "not found", nullptr, nullptr},
     ORV_TR_NOOP("We couldn't find what you were looking for.")},
    {{"429", "too many requests", nullptr, nullptr},
     ORV_TR_NOOP("Too many attempts. Wait a moment and try again.")},
    {{"500", "502", "503", "internal server error"},
     ORV_TR_NOOP("Something went wrong on our side. Try again shortly.")},
};

constexpr const char *kGeneric = ORV_TR_NOOP("Something went wrong. Try again.");
constexpr qsizetype kMaxPassThroughLength = 160;


const char *knownMessage(const QString &failureText)
{
    const QString lower = failureText.toLower();
    for (const Row &row : kRows) {
        for (const char *fragment : row.fragments) {
            if (fragment && lower.contains(QLatin1String(fragment)))
                return row.message;
        }
    }
    return nullptr;
}
} // namespace

QString mensagemFixaDeErro(const QString &failureText)
{
    const char *known = knownMessage(failureText);
    return L10n::tr(QString::fromUtf8(known ? known : kGeneric));
}

QString mensagemDeErro(const QString &failureText)
{
    if (const char *known = knownMessage(failureText))
        return L10n::tr(QString::fromUtf8(known));

    QString text = failureText;
    const qsizetype prefix = text.indexOf(QLatin1String("Exception: "));
    if (prefix >= 0)
        text.remove(prefix, qsizetype(sizeof("Exception: ") - 1));
    text = text.trimmed();
    // Stack traces, type errors and raw exception dumps are no use to a user.
    const bool clean = !text.isEmpty() && text.size() <= kMaxPassThroughLength
                       && !text.contains(QLatin1String("Exception"))
                       && !text.contains(QLatin1String("OS Error"))
                       && !text.contains(QLatin1String("#0"))
                       && !text.startsWith(QLatin1String("type "));
    return clean ? text : L10n::tr(QString::fromUtf8(kGeneric));
}

QString mensagemDeErro(const std::exception &failure)
{
    // The session failure's text is translated, so in another language it would no
    // longer hold "unauthorized"; judge it by its kind instead.
    if (dynamic_cast<const UnauthorizedException *>(&failure))
        return mensagemDeErro(QStringLiteral("unauthorized"));
    // A transport failure's text is the app's own English: it never passes through.
    if (const auto *transport = dynamic_cast<const TransportException *>(&failure))
        return mensagemFixaDeErro(transport->text());
    return mensagemDeErro(QString::fromUtf8(failure.what()));
}

QString mensagemDeErro(const std::exception_ptr &failure)
{
    try {
        if (failure)
            std::rethrow_exception(failure);
    } catch (const std::exception &e) {
        return mensagemDeErro(e);
    } catch (...) {
    }
    return L10n::tr(QString::fromUtf8(kGeneric));
}
