#include "services/notifications/diagnostico_de_avisos.h"

#include "l10n/l10n.h"
#include "services/api_exceptions.h"

#include <stdexcept>

DiagnosticoDeAvisos &DiagnosticoDeAvisos::instancia()
{
    static DiagnosticoDeAvisos diagnostico;
    return diagnostico;
}

void DiagnosticoDeAvisos::registrar(const QString &onde, const QString &erro) noexcept
{
    try {
        _falhas.prepend(FalhaDeAviso{onde, erro});
        if (_falhas.size() > kMaximo)
            _falhas.resize(kMaximo);
    } catch (...) {
        // Recording must never become a failure of its own.
    }
}

void DiagnosticoDeAvisos::registrar(const QString &onde, std::exception_ptr falha) noexcept
{
    try {
        registrar(onde, textoDe(falha));
    } catch (...) {
    }
}

void DiagnosticoDeAvisos::registrarDesistencia() noexcept
{
    registrar(QStringLiteral("aviso do desktop"),
              QStringLiteral(ORV_TR_NOOP("the desktop notification facility was not initialised")));
}

QString DiagnosticoDeAvisos::textoDe(std::exception_ptr falha)
{
    if (!falha)
        return QStringLiteral("unknown failure");
    try {
        std::rethrow_exception(falha);
    } catch (const ApiException &e) {
        return e.message();
    } catch (const std::exception &e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("unknown failure");
    }
}
