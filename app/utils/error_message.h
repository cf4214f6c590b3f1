#pragma once

#include <QString>

#include <exception>

// Turns any failure into a message a user can act on, in the current language. Known
// transport and status failures get a fixed message; a short, clean text (such as the
// service's own message) passes through; anything else becomes a generic message.
QString mensagemDeErro(const std::exception &failure);
QString mensagemDeErro(const QString &failureText);
// For `catch (...)`: a failure that is not a std::exception has no readable text.
QString mensagemDeErro(const std::exception_ptr &failure);
// The fixed message of a known transport or status failure, else the generic one: for
// failures whose text is the app's own English (transport, decoding), never the
// service's words, so nothing passes through untranslated.
QString mensagemFixaDeErro(const QString &failureText);
