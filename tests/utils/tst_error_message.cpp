/*
 * Checks mensagemDeErro, which turns a failure into the one text a user sees, whether it arrives
 * as a plain text, an exception or an exception_ptr. Plain texts and service messages are matched
 * against known words and numbers, then either passed through or replaced by a generic sentence.
 * Failures with a type of their own are judged by that type, in every supported language. The
 * English sentences below double as keys for L10n. The language is a global setting, so cleanup
 * returns it to English after each test and each data row.
 */
#include "services/api_exceptions.h"
#include "l10n/l10n.h"
#include "models/decode_error.h"
#include "utils/error_message.h"
#include "utils/service_text.h"
#include "utils/streamed_download.h"

#include <QNetworkReply>
#include <QtTest>

#include <stdexcept>

namespace {
// These constants are both the expected English text and the key given to L10n::tr, so a change of
// wording has to be made in the translations as well.
const QString kNoInternet = QStringLiteral("No internet connection. Check your Wi-Fi or mobile data.");
const QString kUnreachable = QStringLiteral("Couldn't reach the server. Try again in a moment.");
const QString kTimeout = QStringLiteral("The server took too long to answer. Try again.");
const QString kSecure = QStringLiteral("Couldn't establish a secure connection. Check the date and time on your device, or try another network.");
const QString kSession = QStringLiteral("Your session expired. Please sign in again.");
const QString kForbidden = QStringLiteral("You don't have permission for this.");
const QString kNotFound = QStringLiteral("We couldn't find what you were looking for.");
const QString kTooMany = QStringLiteral("Too many attempts. Wait a moment and try again.");
const QString kServer = QStringLiteral("Something went wrong on our side. Try again shortly.");
const QString kGeneric = QStringLiteral("Something went wrong. Try again.");
} // namespace

class TestErrorMessage : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void cleanup() { L10n::setLanguage(QStringLiteral("en")); }
    void message_data();
    void message();
    void failureKinds_data();
    void failureKinds();
    void serviceWordsAsTheyStand();
    void exceptionTextIsUtf8();
    void nonStandardFailureIsGeneric();
    void messagesAreTranslated();
    void sessionFailureInAnyLanguage();
};

// The rows fall into three groups: texts recognised by a word or number, texts that match two
// rules and show which one wins, and texts that match none and are either shown or hidden.
void TestErrorMessage::message_data()
{
    QTest::addColumn<QString>("failure");
    QTest::addColumn<QString>("expected");

    // This text also holds "not found", which alone would give the message for a missing item; the
    // host rule has to come first.
    QTest::newRow("host lookup") << "Host not found: failed host lookup 'svc'" << kNoInternet;
    QTest::newRow("no address") << "No address associated with hostname" << kNoInternet;
    QTest::newRow("nodename") << "nodename nor servname provided" << kNoInternet;
    QTest::newRow("refused") << "Connection refused" << kUnreachable;
    QTest::newRow("unreachable") << "Network is unreachable" << kUnreachable;
    QTest::newRow("closed") << "Connection closed before full header was received" << kUnreachable;
    QTest::newRow("reset") << "Connection reset by peer" << kUnreachable;
    QTest::newRow("timed out") << "Operation timed out" << kTimeout;
    // The word "Exception" in it would make the text generic, but the time-out is recognised
    // before that is looked at.
    QTest::newRow("timeout") << "TimeoutException after 0:00:30" << kTimeout;
    QTest::newRow("handshake") << "Handshake error in client" << kSecure;
    QTest::newRow("certificate") << "CERTIFICATE_VERIFY_FAILED" << kSecure;
    QTest::newRow("401") << "HTTP 401" << kSession;
    QTest::newRow("unauthorized") << "Unauthorized" << kSession;
    QTest::newRow("403") << "Status 403" << kForbidden;
    QTest::newRow("forbidden") << "Forbidden" << kForbidden;
    QTest::newRow("server's not found") << "Booking not found" << kNotFound;
    QTest::newRow("429") << "429" << kTooMany;
    QTest::newRow("too many") << "Too Many Requests" << kTooMany;
    QTest::newRow("500") << "500" << kServer;
    // The number counts wherever it stands in the text, not only at its start.
    QTest::newRow("502") << "Bad gateway 502" << kServer;
    QTest::newRow("internal") << "Internal Server Error" << kServer;

    // Earlier rows win.
    QTest::newRow("timeout before 404") << "timeout while fetching 404 page" << kTimeout;
    // The number comes first in the text, yet the refused connection wins: the order of the rules
    // decides, not the position in the text.
    QTest::newRow("refused before 500") << "500: connection refused" << kUnreachable;

    // Pass-through of clean texts, and what is kept from the user.
    QTest::newRow("server message") << "Room already booked for that day" << "Room already booked for that day";
    // "Exception:" is taken off and the blanks on both sides go with it, leaving "Room is closed".
    QTest::newRow("prefix removed and trimmed") << "Exception:  Room is closed  " << "Room is closed";
    // Taking off one prefix leaves "Exception: nested", which still names an exception and is
    // therefore kept from the user.
    QTest::newRow("only first prefix removed")
        << "Exception: Exception: nested" << kGeneric;
    QTest::newRow("160 characters") << QString(160, QLatin1Char('a')) << QString(160, QLatin1Char('a'));
    // 160 characters still pass as they are. One more is not cut but replaced by the generic text.
    QTest::newRow("161 characters") << QString(161, QLatin1Char('a')) << kGeneric;
    QTest::newRow("empty") << "" << kGeneric;
    // Nothing is left after the prefix, so this ends like the empty text.
    QTest::newRow("only prefix") << "Exception: " << kGeneric;
    QTest::newRow("names an exception") << "DecodeException in booking" << kGeneric;
    QTest::newRow("os error") << "OS Error: permission denied, errno = 13" << kGeneric;
    QTest::newRow("stack trace") << "oops #0 main.dart" << kGeneric;
    QTest::newRow("type error") << "type 'Null' is not a subtype of 'String'" << kGeneric;
    // The word "type" alone does not make a text technical, unlike the quoted type names in the
    // row above.
    QTest::newRow("type inside is fine") << "Wrong type of room" << "Wrong type of room";
}

void TestErrorMessage::message()
{
    QFETCH(QString, failure);
    QFETCH(QString, expected);
    QCOMPARE(mensagemDeErro(failure), expected);
    // The service's message is judged by the same rows.
    QCOMPARE(mensagemDeErro(ApiException(failure)), expected);
}

namespace {
// Names the failures failureOf can build. The data table carries a Kind as an int, and
// failureKinds casts it back.
enum Kind {
    Unauthorized, Timeout, Refused, Closed, Cancelled, HostNotFound, Handshake, NetworkTimeout, OtherNetwork,
    Malformed, ServiceWords, ServiceStatusWords, AppEnglish, AppStatus, AppOwnWords, AppOwnWordsUnclean, Decode,
    NotStd, TooLarge
};

// The text of a download over a 20 MB cap, before its number is put in.
const QString kTooLarge = QStringLiteral("The file is larger than %s MB, so it was not downloaded.");

// Builds a new exception on each call, so one row can test the failure both as a pointer and as a
// caught exception. Each Kind needs its own case: one without it would fall through to the null
// pointer at the end, which std::rethrow_exception must not be given.
std::exception_ptr failureOf(Kind kind)
{
    switch (kind) {
    case Unauthorized: return std::make_exception_ptr(UnauthorizedException());
    case Timeout: return std::make_exception_ptr(RequestTimeoutException());
    // Connection failures carry a Qt error code, and the code picks the message: an unknown host
    // means no internet, a failed handshake no secure connection, a time-out the slow server. The
    // others here give the unreachable server.
    case Refused: return std::make_exception_ptr(ConnectionFailedException(QNetworkReply::ConnectionRefusedError));
    case Closed: return std::make_exception_ptr(ConnectionFailedException(QNetworkReply::RemoteHostClosedError));
    case Cancelled: return std::make_exception_ptr(ConnectionFailedException(QNetworkReply::OperationCanceledError));
    case HostNotFound: return std::make_exception_ptr(ConnectionFailedException(QNetworkReply::HostNotFoundError));
    case Handshake: return std::make_exception_ptr(ConnectionFailedException(QNetworkReply::SslHandshakeFailedError));
    case NetworkTimeout: return std::make_exception_ptr(ConnectionFailedException(QNetworkReply::TimeoutError));
    // Stands for the codes without a message of their own, which fall back to the unreachable
    // server and not to the generic text.
    case OtherNetwork: return std::make_exception_ptr(ConnectionFailedException(QNetworkReply::ProxyNotFoundError));
    case Malformed: return std::make_exception_ptr(MalformedTextException(QStringLiteral("UTF-8")));
    case ServiceWords: return std::make_exception_ptr(ApiException(QStringLiteral("Room already booked for that day")));
    case ServiceStatusWords: return std::make_exception_ptr(ApiException(QStringLiteral("Booking not found")));
    // Without the "Exception: " prefix, the text of a plain runtime_error is not meant for the
    // user and gives the generic message.
    case AppEnglish: return std::make_exception_ptr(std::runtime_error("the printer reported an error"));
    // Such a text is still searched for known numbers, so the 404 gives the message for something
    // not found.
    case AppStatus: return std::make_exception_ptr(std::runtime_error("Failed to download file: 404"));
    // A failure raised with words meant for the user says so by its prefix.
    case AppOwnWords: return std::make_exception_ptr(std::runtime_error("Exception: Room is full"));
    // The prefix alone is not enough: what follows it must also pass as a clean text, and "OS
    // Error" does not.
    case AppOwnWordsUnclean: return std::make_exception_ptr(std::runtime_error("Exception: OS Error: disk"));
    case Decode: return std::make_exception_ptr(DecodeError(QStringLiteral("attendees[2].email"), QStringLiteral("not a text")));
    case NotStd: return std::make_exception_ptr(42);
    // The error takes bytes and the message shows megabytes: 20 * 1024 * 1024 has to appear as 20.
    case TooLarge: return std::make_exception_ptr(DownloadTooLargeError(20 * 1024 * 1024));
    }
    return {};
}
} // namespace

// Every kind of failure a screen can meet, by its type, in the user's language. A
// transport failure's English words play no part: a connection that failed for a
// reason with no words of the rows still gets its own message.
void TestErrorMessage::failureKinds_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("expected");

    const struct { const char *name; Kind kind; QString message; } rows[] = {
        {"session ended", Unauthorized, kSession},
        {"exchange timed out", Timeout, kTimeout},
        {"connection refused", Refused, kUnreachable},
        {"connection closed", Closed, kUnreachable},
        {"connection cancelled", Cancelled, kUnreachable},
        {"host not found", HostNotFound, kNoInternet},
        {"handshake", Handshake, kSecure},
        {"network time-out", NetworkTimeout, kTimeout},
        {"other network error", OtherNetwork, kUnreachable},
        {"unreadable reply", Malformed, kGeneric},
        {"service's own words", ServiceWords, QStringLiteral("Room already booked for that day")},
        {"service's not found", ServiceStatusWords, kNotFound},
        {"app's English never shown", AppEnglish, kGeneric},
        {"app's text naming a status", AppStatus, kNotFound},
        {"app's own words after the prefix", AppOwnWords, QStringLiteral("Room is full")},
        {"app's own words, not clean", AppOwnWordsUnclean, kGeneric},
        {"reply of the wrong shape", Decode, kGeneric},
        {"not a std::exception", NotStd, kGeneric},
        {"download over its cap", TooLarge, kTooLarge},
    };
    // Each row is repeated for each supported language, with the language code in its name so that
    // a failure tells which translation is concerned.
    for (const L10n::Language &language : L10n::supportedLanguages()) {
        for (const auto &row : rows) {
            QTest::addRow("%s, %s", row.name, qPrintable(language.code))
                << language.code << int(row.kind) << row.message;
        }
    }
}

void TestErrorMessage::failureKinds()
{
    QFETCH(QString, language);
    QFETCH(int, kind);
    QFETCH(QString, expected);
    // Has to come before the message is made, because the text is looked up in the language set at
    // that moment.
    L10n::setLanguage(language);
    const QString shown = mensagemDeErro(failureOf(Kind(kind)));
    // The service's own words are never translated; every fixed message is.
    const bool ownWords = kind == ServiceWords || kind == AppOwnWords;
    // Three ways to the expected text: own words stay as they are, the size message gets its
    // number put in after translation, and the rest is simply translated.
    const QString wanted = ownWords ? expected
                           : kind == TooLarge   ? L10n::trArgs(expected, {QStringLiteral("20")})
                                                : L10n::tr(expected);
    if (kind == TooLarge && language == QLatin1String("en"))
        QCOMPARE(shown, QStringLiteral("The file is larger than 20 MB, so it was not downloaded."));
    QCOMPARE(shown, wanted);
    // Both sides of the comparison above come from L10n, so it could not notice a sentence left in
    // English on both. This check does.
    if (language == QLatin1String("pt") && !ownWords)
        QVERIFY2(shown != expected, "a fixed message in Portuguese");
    // The same text whichever way the failure is held.
    try {
        // Throws the failure again to reach the overload for a caught std::exception. The int of
        // NotStd is not one and ends in the empty handler, having been checked through the pointer
        // above.
        std::rethrow_exception(failureOf(Kind(kind)));
    } catch (const std::exception &e) {
        QCOMPARE(mensagemDeErro(e), wanted);
    } catch (...) {
    }
}

void TestErrorMessage::serviceWordsAsTheyStand()
{
    L10n::setLanguage(QStringLiteral("pt"));
    // Where the service's words are shown as they stand, they are not matched...
    QCOMPARE(mensagemDeErro(ApiException(QStringLiteral("Booking not found")), ServiceMessage::asItStands),
             QStringLiteral("Booking not found"));
    // ...still cut to a readable length...
    const QString longMessage(ServiceText::kMaxErrorMessage + 40, QLatin1Char('x'));
    // A text that is too long is shortened here, while the default reading replaces it by the
    // generic message.
    QCOMPARE(mensagemDeErro(ApiException(longMessage), ServiceMessage::asItStands).size(),
             ServiceText::kMaxErrorMessage);
    // ...and every other failure keeps its one text.
    QCOMPARE(mensagemDeErro(RequestTimeoutException(), ServiceMessage::asItStands), L10n::tr(kTimeout));
    // Asking for the service's words as they stand changes nothing for a failure that has none.
    QCOMPARE(mensagemDeErro(UnauthorizedException(), ServiceMessage::asItStands), L10n::tr(kSession));
    // A message of blanks has no words to show, so the generic text takes its place.
    QCOMPARE(mensagemDeErro(ApiException(QStringLiteral("  ")), ServiceMessage::asItStands), L10n::tr(kGeneric));
}

void TestErrorMessage::exceptionTextIsUtf8()
{
    // The accented letters take two bytes each in UTF-8 and would come out as wrong characters if
    // the text were read as Latin-1.
    QCOMPARE(mensagemDeErro(ApiException(QStringLiteral("Sala já reservada"))), QStringLiteral("Sala já reservada"));
}

void TestErrorMessage::sessionFailureInAnyLanguage()
{
    L10n::setLanguage(QStringLiteral("pt"));
    QCOMPARE(mensagemDeErro(UnauthorizedException()),
             L10n::tr(QStringLiteral("Your session expired. Please sign in again.")));
}

void TestErrorMessage::nonStandardFailureIsGeneric()
{
    QCOMPARE(mensagemDeErro(std::make_exception_ptr(42)), kGeneric);
    QCOMPARE(mensagemDeErro(std::make_exception_ptr(std::runtime_error("Connection refused"))),
             kUnreachable);
    // The same kind of words is shown when an ApiException brings them. From a plain runtime_error
    // without the prefix they stay hidden.
    QCOMPARE(mensagemDeErro(std::make_exception_ptr(std::runtime_error("Room already booked"))), kGeneric);
}

void TestErrorMessage::messagesAreTranslated()
{
    L10n::setLanguage(QStringLiteral("pt"));
    const QString pt = mensagemDeErro(QStringLiteral("Operation timed out"));
    QVERIFY(!pt.isEmpty());
    // Fails if the Portuguese text is missing and the English one is shown in its place.
    QVERIFY(pt != kTimeout);
    // Asks for the Portuguese text by its code, without relying on the current language, so the
    // two ways to a translation have to agree.
    QCOMPARE(pt, L10n::translation(QStringLiteral("pt"), kTimeout));
}

// No widgets are used here, so the test runs without a GUI application.
QTEST_GUILESS_MAIN(TestErrorMessage)
#include "tst_error_message.moc"
