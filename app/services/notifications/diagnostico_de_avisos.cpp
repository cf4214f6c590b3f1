/*
 * Keeps a short list of recent notification failures in memory. Each form of registrar ends in the
 * one that takes text, with textOf turning a caught exception into that text first. They are
 * noexcept, so they can be called from a catch block without a second failure escaping.
 */
#include "services/notifications/diagnostico_de_avisos.h"

#include "l10n/l10n.h"
#include "services/api_exceptions.h"

#include <stdexcept>

DiagnosticoDeAvisos &DiagnosticoDeAvisos::instancia()
{
    static DiagnosticoDeAvisos diagnostics;
    return diagnostics;
}

void DiagnosticoDeAvisos::registrar(const QString &onde, const QString &erro) noexcept
{
    try {
        // Newest first, so cutting the list to kMax drops the oldest entry.
        m_failures.prepend(FalhaDeAviso{onde, erro});
        if (m_failures.size() > kMax)
            m_failures.resize(kMax);
    } catch (...) {
        // Recording must never become a failure of its own.
    }
}

void DiagnosticoDeAvisos::registrar(const QString &onde, std::exception_ptr failure) noexcept
{
    try {
        registrar(onde, textOf(failure));
    } catch (...) {
    }
}

void DiagnosticoDeAvisos::registrarDesistencia() noexcept
{
    registrar(QStringLiteral("aviso do desktop"),
              QStringLiteral(ORV_TR_NOOP("the desktop notification facility was not initialised")));
}

QString DiagnosticoDeAvisos::textOf(std::exception_ptr failure)
{
    if (!failure)
        return QStringLiteral("unknown failure");
    try {
        // Rethrowing is the way to reach the exception's type; ApiException is tried first so that
        // its message() is used rather than what().
        std::rethrow_exception(failure);
    } catch (const ApiException &e) {
        return e.message();
    } catch (const std::exception &e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("unknown failure");
    }
}
