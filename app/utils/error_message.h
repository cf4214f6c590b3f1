#pragma once

#include <QString>

#include <exception>

// How a refused request's own message (the service's words in an ApiException) is
// treated. Every other failure gets the same text either way.
enum class ServiceMessage {
    // Known words ("not found", "403", ...) give the fixed message; a short, clean text
    // passes through; anything else becomes the generic message.
    matched,
    // The message as the service wrote it (already cut to a readable length when the
    // reply was read), for the places that show the service's own words.
    asItStands,
};

// The one text a user is shown for a failure, in the current language. The session's
// end and the failures of the exchange itself (time-out, connection, unreadable reply)
// are told apart by their type, never by the words they carry; a refused request by
// its message (see ServiceMessage); any other failure is the app's own: one whose text
// begins "Exception: " carries words for the user and takes the service message rule,
// any other never shows its English text (a known status in it gives the fixed
// message, else the generic one).
QString mensagemDeErro(const std::exception &failure,
                       ServiceMessage service = ServiceMessage::matched);
// For `catch (...)`: a failure that is not a std::exception has no readable text.
QString mensagemDeErro(const std::exception_ptr &failure,
                       ServiceMessage service = ServiceMessage::matched);
// The rule for a message written by the service: known words give the fixed message;
// a short, clean text passes through; anything else becomes the generic message.
QString mensagemDeErro(const QString &serviceMessage);
