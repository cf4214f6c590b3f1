#include "widgets/watch/acoes_do_pulso.h"

#include "l10n/l10n.h"
#include "platform/haptics.h"
#include "providers/auth_provider.h"
#include "services/api_exceptions.h"
#include "services/api_service.h"
#include "services/ui/router/root_navigator.h"
#include "services/watch/hora.h"
#include "utils/error_message.h"

#include <QJsonArray>

#include <algorithm>

using namespace PulsoTempo;

namespace {

QString tr(const char *text)
{
    return L10n::tr(QString::fromUtf8(text));
}

QString textoDe(const QJsonValue &v)
{
    if (v.isString())
        return v.toString();
    if (v.isDouble()) {
        const double d = v.toDouble();
        return d == std::floor(d) && std::abs(d) < 1e15 ? QString::number(qint64(d)) : QString::number(d);
    }
    if (v.isBool())
        return v.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    if (v.isNull() || v.isUndefined())
        return QString();
    return v.toVariant().toString();
}

} // namespace

AcoesDoPulso::AcoesDoPulso(QWidget *contexto, std::function<QDateTime()> agora)
    : m_ctx(contexto), m_agora(std::move(agora))
{
}

// ---------------------------------------------------------------- rules

int AcoesDoPulso::_minutoDe(const QDateTime &t)
{
    const QTime time = t.toLocalTime().time();
    return time.hour() * 60 + time.minute();
}

QList<int> AcoesDoPulso::_dasJanelas(const QList<JanelaDoPulso> &janelas, std::optional<int> agoraMin)
{
    QList<int> out;
    for (const JanelaDoPulso &j : janelas) {
        const int s = minutosDe(j.inicio);
        const int e = minutosDe(j.fim);
        for (int t = s; t + kGrade <= e; t += kGrade)
            if ((!agoraMin || t >= *agoraMin) && t >= kPrimeiroInicio && t <= kUltimoInicio)
                out << t;
    }
    std::sort(out.begin(), out.end());
    return out;
}

int AcoesDoPulso::_tetoDaJanela(const SalaDoPulso &sala, int inicio)
{
    int teto = kUltimoFim - inicio;
    for (const JanelaDoPulso &j : sala.abertas)
        if (minutosDe(j.inicio) <= inicio && inicio < minutosDe(j.fim)) {
            teto = minutosDe(j.fim) - inicio;
            break;
        }
    return std::clamp(teto, 0, kDuracaoMaxima);
}

QList<int> AcoesDoPulso::extensoes(const ItemDoPulso &item, const std::optional<SalaDoPulso> &sala,
                                   const QDateTime &agora)
{
    if (!emCurso(item, agora) || !item.fim || !sala)
        return {};
    const int e = minutosDe(*item.fim);
    std::optional<int> livre;
    for (const JanelaDoPulso &j : sala->abertas)
        if (minutosDe(j.inicio) <= e && e < minutosDe(j.fim))
            livre = minutosDe(j.fim) - e; // the last matching window decides
    QList<int> out;
    if (livre)
        for (int m : kExtensoes)
            if (m <= *livre)
                out << m;
    return out;
}

QList<OpcaoDoPulso> AcoesDoPulso::opcoesDoItem(const ItemDoPulso &item, const std::optional<SalaDoPulso> &sala,
                                               const QDateTime &agora)
{
    const bool emAndamento = emCurso(item, agora);
    const auto ate = minutosAte(item, agora);
    const bool logo = ate && *ate >= 1 && *ate <= kAntesDoInicio;
    const QList<int> ext = extensoes(item, sala, agora);
    QList<OpcaoDoPulso> out;
    if (emAndamento || logo)
        out << OpcaoDoPulso{QStringLiteral("presenca"), tr("I'm here"), std::nullopt, QStringLiteral("how_to_reg")};
    if (!ext.isEmpty())
        out << OpcaoDoPulso{QStringLiteral("esticar"), tr("Extend"),
                            QStringLiteral("+%1 min").arg(ext.first()), QStringLiteral("more_time"), false, true};
    // A booking that starts at 21:00 or later could not end a minute after its start
    // and by 21:00 both: it is not offered the early end.
    if (emAndamento && minutosDe(item.inicio) < kUltimoFim)
        out << OpcaoDoPulso{QStringLiteral("liberar"), tr("Free the room"), tr("Now"),
                            QStringLiteral("logout")};
    out << OpcaoDoPulso{QStringLiteral("remarcar"), tr("Reschedule"), std::nullopt, QStringLiteral("edit_calendar"),
                        false, true};
    out << OpcaoDoPulso{QStringLiteral("cancelar"), tr("Cancel"),
                        std::nullopt, QStringLiteral("close"), false, true};
    return out;
}

QString AcoesDoPulso::rotuloDeDuracao(int minutos)
{
    if (minutos < 60)
        return QStringLiteral("%1 min").arg(minutos);
    const int h = minutos / 60;
    const int r = minutos % 60;
    return r == 0 ? QStringLiteral("%1 h").arg(h) : QStringLiteral("%1 h %2").arg(h).arg(r);
}

QString AcoesDoPulso::_rotuloDePapel(const QString &papel)
{
    if (papel == u"MANAGER")
        return tr("Manager");
    if (papel == u"ADMIN")
        return QStringLiteral("Admin");
    if (papel == u"KIOSK")
        return QStringLiteral("Kiosk");
    // Each further role by its own name: an account that is support staff and a user
    // must tell its two options apart.
    if (papel == u"SUPPORT")
        return tr("Support");
    return tr("User");
}

QString AcoesDoPulso::_rotuloDeDia(const QString &dia, const QDateTime &agora)
{
    if (dia == diaISO(agora))
        return tr("Today");
    if (dia == diaMais(agora, 1))
        return tr("Tomorrow");
    const QDate d = QDate::fromString(dia, QStringLiteral("yyyy-MM-dd"));
    if (!d.isValid())
        return dia;
    return QStringLiteral("%1 · %2/%3")
        .arg(Hora::diaDaSemanaCurto(d))
        .arg(d.day(), 2, 10, QLatin1Char('0'))
        .arg(d.month(), 2, 10, QLatin1Char('0'));
}

QString AcoesDoPulso::mensagemDaFalha(const std::exception_ptr &falha, const QString &reserva)
{
    try {
        if (falha)
            std::rethrow_exception(falha);
    } catch (const ApiException &e) {
        // The service may end its refusal with a short form for small screens, after "|".
        const QString texto = e.message();
        const qsizetype bar = texto.lastIndexOf(u'|');
        if (bar < 0)
            return reserva;
        const QString curta = texto.mid(bar + 1).trimmed();
        return curta.isEmpty() || curta.size() > kMaiorErro ? reserva : curta;
    } catch (...) {
        // A lost session or a failed exchange says so, when it fits the watch.
        const QString texto = mensagemDeErro(std::current_exception());
        return texto.size() > kMaiorErro ? reserva : texto;
    }
    return reserva;
}

// ---------------------------------------------------------------- feedback

QCoro::Task<void> AcoesDoPulso::aviso(QString texto, bool ok) const
{
    if (!m_ctx)
        co_return;
    co_await avisoRapido(m_ctx, texto, ok);
}

QCoro::Task<bool> AcoesDoPulso::_chamar(QCoro::Task<QJsonObject> pedido, QString reserva, QString sucesso) const
{
    const AcoesDoPulso eu = *this;
    std::exception_ptr falha;
    try {
        if (eu.m_ctx)
            co_await comEspera(eu.m_ctx.data(), std::move(pedido));
        else
            co_await std::move(pedido);
    } catch (...) {
        falha = std::current_exception();
    }
    if (!falha) {
        if (auto h = Haptics::instance())
            h->mediumImpact();
        if (eu.vivo())
            co_await eu.aviso(sucesso, true);
        co_return true;
    }
    // The device's strongest buzz stands for a vibration.
    if (auto h = Haptics::instance())
        h->heavyImpact();
    if (eu.vivo())
        co_await eu.aviso(mensagemDaFalha(falha, reserva), false);
    co_return false;
}

// ---------------------------------------------------------------- own booking

QCoro::Task<bool> AcoesDoPulso::acoesDoItem(ItemPtr item, std::optional<SalaDoPulso> sala) const
{
    const AcoesDoPulso eu = *this;
    if (!item || !item->id)
        co_return false;
    const QString id = *item->id;
    const QDateTime agora = eu.m_agora();
    const QList<int> ext = extensoes(*item, sala, agora);
    QString contexto = Hora::mostrar(item->inicio);
    if (item->fim)
        contexto += QStringLiteral(" – ") + Hora::mostrar(*item->fim);
    if (!eu.vivo())
        co_return false;
    const QVariant escolha = co_await abrirSeletor(eu.m_ctx, opcoesDoItem(*item, sala, agora),
                                                   item->sala.value_or(item->titulo), contexto);
    if (!escolha.isValid() || !eu.vivo())
        co_return false;
    const QString v = escolha.toString();
    const QString naoReservado = tr("Not booked");
    ApiService &api = ApiService::instance();
    if (v == u"presenca")
        co_return co_await eu._chamar(api.watchPresenca(id), naoReservado, tr("You're in"));
    if (v == u"esticar") {
        QList<OpcaoDoPulso> opcoes;
        for (int m : ext)
            opcoes << OpcaoDoPulso{m, QStringLiteral("+%1 min").arg(m),
                                   Hora::mostrar(item->inicio) + QStringLiteral(" – ")
                                       + Hora::mostrar(hhmmDe(minutosDe(*item->fim) + m))};
        const QVariant m = co_await abrirSeletor(eu.m_ctx, opcoes, tr("Extend"));
        if (!m.isValid() || !eu.vivo())
            co_return false;
        co_return co_await eu._chamar(
            api.watchRemarcar(id, item->dia, item->inicio, hhmmDe(minutosDe(*item->fim) + m.toInt())), naoReservado,
            tr("Extended"));
    }
    if (v == u"liberar") {
        // Ends now, but at least a minute after the start and never after 21:00 (the
        // option is only offered to bookings that start before 21:00).
        const int fim = std::min(std::max(_minutoDe(agora), minutosDe(item->inicio) + 1), kUltimoFim);
        co_return co_await eu._chamar(api.watchRemarcar(id, item->dia, item->inicio, hhmmDe(fim)), naoReservado,
                                      tr("Room freed"));
    }
    if (v == u"remarcar") {
        if (!sala)
            co_return false;
        co_return co_await eu._remarcar(id, *sala, agora);
    }
    if (v == u"cancelar") {
        QList<OpcaoDoPulso> opcoes;
        for (const char *motivo : {"Change of plans", "No longer needed", "Schedule conflict", "Other"})
            opcoes << OpcaoDoPulso{tr(motivo), tr(motivo)};
        const QVariant motivo = co_await abrirSeletor(eu.m_ctx, opcoes, tr("Why?"));
        if (!motivo.isValid() || !eu.vivo())
            co_return false;
        co_return co_await eu._chamar(api.watchCancelar(id, motivo.toString()), naoReservado, tr("Cancelled"));
    }
    co_return false;
}

QList<OpcaoDoPulso> AcoesDoPulso::opcoesDeDuracao(const SalaDoPulso &sala, int inicio) const
{
    const int teto = _tetoDaJanela(sala, inicio);
    QList<OpcaoDoPulso> out;
    for (int d : kDuracoes)
        if (d <= teto)
            out << OpcaoDoPulso{d, rotuloDeDuracao(d),
                                Hora::mostrar(hhmmDe(inicio)) + QStringLiteral(" – ") + Hora::mostrar(hhmmDe(inicio + d))};
    return out;
}

QCoro::Task<bool> AcoesDoPulso::_remarcar(QString id, SalaDoPulso sala, QDateTime agora) const
{
    const AcoesDoPulso eu = *this;
    const std::optional<QString> dia = co_await eu._escolherDia(sala, agora);
    if (!dia || !eu.vivo())
        co_return false;
    const bool hoje = *dia == diaISO(agora);
    // Arguments of an awaited call are built beforehand: a conditional inside the
    // awaited expression is not safe with this compiler's coroutines.
    std::optional<QDateTime> agoraSeHoje;
    std::optional<QString> linhaDoDia;
    if (hoje)
        agoraSeHoje = agora;
    else
        linhaDoDia = _rotuloDeDia(*dia, agora);
    const QList<int> inicios = co_await eu._iniciosPossiveis(sala, *dia, agoraSeHoje);
    if (!eu.vivo())
        co_return false;
    if (inicios.isEmpty()) {
        co_await eu.aviso(tr("No slot left today"), false);
        co_return false;
    }
    QList<OpcaoDoPulso> opcoes;
    for (int s : inicios)
        opcoes << OpcaoDoPulso{s, Hora::mostrar(hhmmDe(s))};
    const QVariant s = co_await abrirSeletor(eu.m_ctx, opcoes, sala.rotulo,
                                             linhaDoDia);
    if (!s.isValid() || !eu.vivo())
        co_return false;
    const int inicio = s.toInt();
    // The picker opens even with no duration that fits; it then says so.
    const QVariant d = co_await abrirSeletor(eu.m_ctx, eu.opcoesDeDuracao(sala, inicio), sala.rotulo,
                                             Hora::mostrar(hhmmDe(inicio)), tr("Nothing fits"));
    if (!d.isValid() || !eu.vivo())
        co_return false;
    co_return co_await eu._chamar(
        ApiService::instance().watchRemarcar(id, *dia, hhmmDe(inicio), hhmmDe(inicio + d.toInt())), tr("Not booked"),
        tr("Moved"));
}

QCoro::Task<std::optional<QString>> AcoesDoPulso::_escolherDia(SalaDoPulso sala, QDateTime agora) const
{
    const AcoesDoPulso eu = *this;
    QList<OpcaoDoPulso> opcoes;
    const int m = _minutoDe(agora);
    for (int i = 0; i < kDias; ++i) {
        const QString dia = diaMais(agora, i);
        OpcaoDoPulso o{dia, _rotuloDeDia(dia, agora)};
        if (i == 0) {
            if (m < kPrimeiroInicio || m > kUltimoInicio)
                o.detalhe = tr("Closed now");
            else if (_dasJanelas(sala.abertas, m).isEmpty())
                o.detalhe = tr("No slot left today");
        }
        opcoes << o;
    }
    if (!eu.vivo())
        co_return std::nullopt;
    const QVariant escolha = co_await abrirSeletor(eu.m_ctx, opcoes, sala.rotulo);
    if (!escolha.isValid())
        co_return std::nullopt;
    co_return escolha.toString();
}

QCoro::Task<QList<int>> AcoesDoPulso::_iniciosPossiveis(SalaDoPulso sala, QString dia,
                                                        std::optional<QDateTime> agora) const
{
    const AcoesDoPulso eu = *this;
    if (agora)
        co_return _dasJanelas(sala.abertas, _minutoDe(*agora));
    try {
        QJsonObject reply;
        if (eu.m_ctx)
            reply = co_await comEspera(eu.m_ctx.data(), ApiService::instance().getWatchRooms(dia));
        else
            reply = co_await ApiService::instance().getWatchRooms(dia);
        for (const SalaDoPulso &s : SalaDoPulso::doPayload(reply))
            if (s.sala == sala.sala)
                co_return _dasJanelas(s.abertas, std::nullopt);
    } catch (...) {
        // An unreadable day offers no start; the caller says so.
    }
    co_return QList<int>();
}

// ---------------------------------------------------------------- rooms

QCoro::Task<bool> AcoesDoPulso::salaAgora(QList<SalaDoPulso> salas, QDateTime agora) const
{
    const AcoesDoPulso eu = *this;
    const QString hora = horaISO(agora);
    QList<SalaDoPulso> livres;
    for (const SalaDoPulso &s : salas)
        if (!s.ocupadaAte(hora))
            livres << s;
    if (livres.isEmpty()) {
        co_await eu.aviso(tr("No slot left today"), false);
        co_return false;
    }
    const int m = _minutoDe(agora);
    if (m < kPrimeiroInicio || m > kUltimoInicio) {
        co_await eu.aviso(tr("Closed now"), false);
        co_return false;
    }
    const SalaDoPulso sala = livres.first();
    int fim = m + kGrade;
    if (const auto ate = sala.livreAte(hora); ate && minutosDe(*ate) < fim)
        fim = minutosDe(*ate);
    fim = std::min(fim, kUltimoFim);
    if (fim - m < kMenorSalaAgora) {
        co_await eu.aviso(tr("No slot left today"), false);
        co_return false;
    }
    const QJsonObject pedido{{QStringLiteral("room"), sala.sala},
                             {QStringLiteral("date"), diaISO(agora)},
                             {QStringLiteral("startTime"), hhmmDe(m)},
                             {QStringLiteral("endTime"), hhmmDe(fim)},
                             {QStringLiteral("purpose"), tr("Meeting")},
                             {QStringLiteral("attendees"), 1}};
    co_return co_await eu._chamar(reservarUmaVez(pedido), tr("Not booked"),
                                  sala.rotulo + QStringLiteral(" · ") + Hora::mostrar(hhmmDe(m)));
}

QCoro::Task<bool> AcoesDoPulso::reservar(SalaDoPulso sala) const
{
    const AcoesDoPulso eu = *this;
    const QDateTime agora = eu.m_agora();
    const std::optional<QString> dia = co_await eu._escolherDia(sala, agora);
    if (!dia || !eu.vivo())
        co_return false;
    const bool hoje = *dia == diaISO(agora);
    // Arguments of an awaited call are built beforehand: a conditional inside the
    // awaited expression is not safe with this compiler's coroutines.
    std::optional<QDateTime> agoraSeHoje;
    std::optional<QString> linhaDoDia;
    if (hoje)
        agoraSeHoje = agora;
    else
        linhaDoDia = _rotuloDeDia(*dia, agora);
    const QList<int> inicios = co_await eu._iniciosPossiveis(sala, *dia, agoraSeHoje);
    if (!eu.vivo())
        co_return false;
    if (inicios.isEmpty()) {
        co_await eu.aviso(tr("No slot left today"), false);
        co_return false;
    }
    const int m = _minutoDe(agora);
    QList<OpcaoDoPulso> opcoes;
    for (int t : inicios) {
        if (hoje && t <= m)
            opcoes << OpcaoDoPulso{t, tr("Now"), Hora::mostrar(hhmmDe(t))};
        else
            opcoes << OpcaoDoPulso{t, Hora::mostrar(hhmmDe(t))};
    }
    const QVariant s = co_await abrirSeletor(eu.m_ctx, opcoes, sala.rotulo,
                                             linhaDoDia);
    if (!s.isValid() || !eu.vivo())
        co_return false;
    const int inicio = s.toInt();
    const QList<OpcaoDoPulso> duracoes = eu.opcoesDeDuracao(sala, inicio);
    if (duracoes.isEmpty())
        co_return false;
    const QVariant d = co_await abrirSeletor(eu.m_ctx, duracoes, sala.rotulo, Hora::mostrar(hhmmDe(inicio)));
    if (!d.isValid() || !eu.vivo())
        co_return false;
    QList<OpcaoDoPulso> propositos;
    for (const char *p : {"Meeting", "Client visit", "Focus time", "Call"})
        propositos << OpcaoDoPulso{tr(p), tr(p)};
    const QVariant proposito = co_await abrirSeletor(eu.m_ctx, propositos, tr("Booking purpose"));
    if (!proposito.isValid() || !eu.vivo())
        co_return false;
    const QJsonObject pedido{{QStringLiteral("room"), sala.sala},
                             {QStringLiteral("date"), *dia},
                             {QStringLiteral("startTime"), hhmmDe(inicio)},
                             {QStringLiteral("endTime"), hhmmDe(inicio + d.toInt())},
                             {QStringLiteral("purpose"), proposito.toString()},
                             {QStringLiteral("attendees"), 1}};
    co_return co_await eu._chamar(reservarUmaVez(pedido), tr("Not booked"), tr("Booked"));
}

// One booking is one request id. When its answer is lost on the way (time-out, broken
// connection), the room's day tells whether the service saved it; if it shows the
// booked stretch, the request goes again under the same id and the service answers
// with the booking it already made (or says the room is someone else's).
QCoro::Task<QJsonObject> AcoesDoPulso::reservarUmaVez(QJsonObject pedido)
{
    ApiService &api = ApiService::instance();
    const QString id = ApiService::newRequestId();
    std::exception_ptr perdida;
    try {
        const QJsonObject feito = co_await api.watchReservar(pedido, id);
        co_return QJsonObject(feito);
    } catch (const TransportException &) {
        perdida = std::current_exception();
    }
    bool aparece = false;
    try {
        const QJsonObject dia = co_await api.getWatchRooms(pedido.value(QStringLiteral("date")).toString());
        for (const SalaDoPulso &s : SalaDoPulso::doPayload(dia))
            if (s.sala == pedido.value(QStringLiteral("room")).toString())
                for (const JanelaDoPulso &j : s.ocupadas)
                    aparece = aparece
                        || (j.inicio == pedido.value(QStringLiteral("startTime")).toString()
                            && j.fim == pedido.value(QStringLiteral("endTime")).toString());
    } catch (...) {
    }
    if (!aparece)
        std::rethrow_exception(perdida);
    const QJsonObject confirmado = co_await api.watchReservar(pedido, id);
    co_return QJsonObject(confirmado);
}

// ---------------------------------------------------------------- approvals, sign-off, role

QCoro::Task<bool> AcoesDoPulso::aprovar() const
{
    const AcoesDoPulso eu = *this;
    QJsonArray fila;
    try {
        QCoro::Task<QJsonObject> pedido = ApiService::instance().getWatchFila();
        QJsonObject reply;
        if (eu.m_ctx)
            reply = co_await comEspera(eu.m_ctx.data(), std::move(pedido));
        else
            reply = co_await std::move(pedido);
        if (reply.value(QStringLiteral("fila")).isArray())
            fila = reply.value(QStringLiteral("fila")).toArray();
        else if (reply.value(QStringLiteral("queue")).isArray())
            fila = reply.value(QStringLiteral("queue")).toArray();
    } catch (...) {
        fila = QJsonArray();
    }
    if (!eu.vivo())
        co_return false;
    if (fila.isEmpty()) {
        co_await eu.aviso(tr("Nothing to approve"), false);
        co_return false;
    }
    QList<OpcaoDoPulso> opcoes;
    for (const QJsonValue &v : fila) {
        if (!v.isObject())
            continue;
        const QJsonObject o = v.toObject();
        const QJsonValue por = o.value(QStringLiteral("bookedBy"));
        const QJsonValue nome = por.toObject().value(QStringLiteral("name"));
        const QString rotulo = por.isObject() && !nome.isUndefined() && !nome.isNull()
            ? textoDe(nome)
            : rotuloDeSala(textoDe(o.value(QStringLiteral("room"))));
        opcoes << OpcaoDoPulso{textoDe(o.value(QStringLiteral("id"))), rotulo,
                               Hora::mostrar(textoDe(o.value(QStringLiteral("startTime"))))};
    }
    const QString linha = QStringLiteral("%1 · %2").arg(fila.size()).arg(
        L10n::trIn(QStringLiteral("watch"), QStringLiteral("Pending")));
    const QVariant id = co_await abrirSeletor(eu.m_ctx, opcoes, tr("Approvals"), linha);
    if (!id.isValid() || !eu.vivo())
        co_return false;
    co_return co_await eu._chamar(ApiService::instance().watchAprovar(id.toString()), tr("Not booked"),
                                  tr("Approved"));
}

QCoro::Task<bool> AcoesDoPulso::assinar(QList<ItemPtr> itens) const
{
    const AcoesDoPulso eu = *this;
    if (itens.isEmpty()) {
        co_await eu.aviso(tr("Nothing to approve"), false);
        co_return false;
    }
    QList<OpcaoDoPulso> opcoes;
    for (int i = 0; i < itens.size(); ++i)
        opcoes << OpcaoDoPulso{i, itens[i]->titulo, Hora::mostrar(itens[i]->inicio)};
    if (!eu.vivo())
        co_return false;
    const QVariant escolha = co_await abrirSeletor(eu.m_ctx, opcoes, tr("Sign"));
    if (!escolha.isValid() || !eu.vivo())
        co_return false;
    const ItemPtr item = itens.value(escolha.toInt());
    if (!item || !item->id || !item->area)
        co_return false;
    co_return co_await eu._chamar(ApiService::instance().watchAssinar(*item->id, *item->area), tr("Not booked"),
                                  tr("Signed"));
}

QCoro::Task<bool> AcoesDoPulso::trocarPapel(std::optional<QString> ativo, QStringList papeis) const
{
    const AcoesDoPulso eu = *this;
    if (papeis.size() < 2 || !eu.vivo())
        co_return false;
    QList<OpcaoDoPulso> opcoes;
    for (const QString &p : papeis)
        opcoes << OpcaoDoPulso{p, _rotuloDePapel(p), std::nullopt, std::nullopt, ativo && *ativo == p};
    const QVariant escolha = co_await abrirSeletor(eu.m_ctx, opcoes, tr("Role"), tr("changes everywhere"));
    if (!escolha.isValid() || !eu.vivo())
        co_return false;
    const QString papel = escolha.toString();
    if (ativo && papel == *ativo)
        co_return false;
    co_return co_await eu._chamar(trocarPapelEmToda(eu.m_ctx, papel), tr("Not booked"), _rotuloDePapel(papel));
}

// The role is the session's, which the watch shares with the desktop when it runs
// inside it: the switch goes to the one session holder, so the desktop's pages follow
// at once instead of showing the old role's pages that the service now refuses.
QCoro::Task<QJsonObject> AcoesDoPulso::trocarPapelEmToda(QPointer<QWidget> ctx, QString papel)
{
    const QJsonObject reply = co_await ApiService::instance().watchTrocarPapel(papel);
    AuthProvider *auth = nullptr;
    for (QWidget *w = ctx.data(); w && !auth; w = w->parentWidget())
        if (auto *nav = qobject_cast<RootNavigator *>(w))
            auth = qobject_cast<AuthProvider *>(nav->session());
    if (auth && reply.value(QStringLiteral("user")).isObject()) {
        try {
            auth->updateUser(reply.value(QStringLiteral("user")).toObject());
        } catch (...) {
            // An unreadable record leaves the desktop as it was; the next check of the
            // session brings it in line.
        }
    }
    co_return QJsonObject(reply);
}
