#include "utils/commands.h"

#include "l10n/l10n.h"

#include <algorithm>

namespace {

const QStringList kGestao = {QStringLiteral("ADMIN"), QStringLiteral("MANAGER")};

// The "?" key: Shift with the slash key. Layouts report the shifted key as "?" or
// keep the slash, so both count.
const Atalho kAjuda{Qt::Key_Slash, false, true, false, false};

} // namespace

bool Atalho::corresponde(int key, Qt::KeyboardModifiers modifiers) const
{
    const Qt::KeyboardModifiers m = modifiers & ~Qt::KeypadModifier;
    if (ctrl != bool(m & Qt::ControlModifier) || shift != bool(m & Qt::ShiftModifier)
        || alt != bool(m & Qt::AltModifier) || meta != bool(m & Qt::MetaModifier))
        return false;
    if (key == tecla)
        return true;
    if (tecla == Qt::Key_Slash && shift && key == Qt::Key_Question)
        return true;
    if (tecla == Qt::Key_Enter || tecla == Qt::Key_Return)
        return key == Qt::Key_Enter || key == Qt::Key_Return;
    return false;
}

Atalho ctrlMais(int tecla)
{
    return Atalho{tecla, true, false, false, false};
}

namespace {

QString nomeDaTecla(int tecla)
{
    switch (tecla) {
    case Qt::Key_Escape:
        return QStringLiteral("Esc");
    case Qt::Key_Enter:
    case Qt::Key_Return:
        return QStringLiteral("Enter");
    case Qt::Key_Slash:
        return QStringLiteral("/");
    case Qt::Key_Space:
        return QStringLiteral("Space");
    case Qt::Key_Tab:
        return QStringLiteral("Tab");
    case Qt::Key_Backspace:
        return QStringLiteral("Backspace");
    case Qt::Key_Delete:
        return QStringLiteral("Del");
    case Qt::Key_Up:
        return QStringLiteral("↑");
    case Qt::Key_Down:
        return QStringLiteral("↓");
    case Qt::Key_Left:
        return QStringLiteral("←");
    case Qt::Key_Right:
        return QStringLiteral("→");
    default:
        break;
    }
    if (tecla >= Qt::Key_F1 && tecla <= Qt::Key_F35)
        return QStringLiteral("F%1").arg(tecla - Qt::Key_F1 + 1);
    if (tecla > 0x20 && tecla < 0x7f)
        return QString(QChar(tecla)).toUpper();
    return {};
}

} // namespace

QString textoDaTecla(const Atalho &atalho)
{
    QStringList partes;
    if (atalho.ctrl)
        partes << QStringLiteral("Ctrl");
    if (atalho.meta)
        partes << QStringLiteral("⌘");
    if (atalho.shift)
        partes << QStringLiteral("Shift");
    if (atalho.alt)
        partes << QStringLiteral("Alt");
    partes << nomeDaTecla(atalho.tecla);
    return partes.join(QLatin1Char('+'));
}

bool Comando::visivelPara(const QString &papel) const
{
    return papeis.isEmpty() || papeis.contains(papel);
}

QString Comando::rotuloTraduzido() const
{
    // The palette's pages read as the menu names them.
    return L10n::trIn(QStringLiteral("menu"), rotulo);
}

QList<Comando> todosOsComandos()
{
    auto kw = [](std::initializer_list<const char *> words) {
        QStringList l;
        for (const char *w : words)
            l << QString::fromUtf8(w);
        return l;
    };
    return {
        {QStringLiteral(ORV_TR_NOOP("Book")), QStringLiteral("/app/book"),
         QStringLiteral("add_circle_outline"), ctrlMais(Qt::Key_N), {},
         kw({"novo", "new", "criar", "create", "visita", "visit", "engajamento", "engagement",
             "evento", "event", "sala", "room"})},
        {QStringLiteral(ORV_TR_NOOP("My Bookings")), QStringLiteral("/app/my-bookings"),
         QStringLiteral("event_note"), ctrlMais(Qt::Key_B), {},
         kw({"agenda", "reservas", "bookings"})},
        {QStringLiteral(ORV_TR_NOOP("Notifications")), QStringLiteral("/app/notifications"),
         QStringLiteral("notifications_none"), ctrlMais(Qt::Key_I), {},
         kw({"alertas", "inbox", "caixa"})},
        {QStringLiteral(ORV_TR_NOOP("My Area")), QStringLiteral("/app/my-area"),
         QStringLiteral("group_work"), std::nullopt, {},
         kw({"frente", "time", "assinar", "sign", "prontidao"})},
        {QStringLiteral(ORV_TR_NOOP("Pending")), QStringLiteral("/app/pending"),
         QStringLiteral("pending_actions"), ctrlMais(Qt::Key_P), kGestao,
         kw({"aprovar", "approve", "fila"})},
        {QStringLiteral(ORV_TR_NOOP("Dashboard")), QStringLiteral("/app/dashboard"),
         QStringLiteral("dashboard"), ctrlMais(Qt::Key_D), kGestao,
         kw({"metricas", "numeros", "metrics"})},
        {QStringLiteral(ORV_TR_NOOP("Agenda")), QStringLiteral("/app/agenda"),
         QStringLiteral("view_timeline"), std::nullopt, kGestao,
         kw({"calendario", "calendar", "dia"})},
        {QStringLiteral(ORV_TR_NOOP("Users")), QStringLiteral("/app/users"),
         QStringLiteral("people_outline"), std::nullopt, kGestao,
         kw({"acesso", "aprovar usuario", "people"})},
        {QStringLiteral(ORV_TR_NOOP("Support")), QStringLiteral("/app/support"),
         QStringLiteral("support_agent"), ctrlMais(Qt::Key_J), {},
         kw({"chamado", "ticket", "ajuda", "help"})},
        {QStringLiteral(ORV_TR_NOOP("My watch")), QStringLiteral("/watch"),
         QStringLiteral("watch"), std::nullopt, {}, kw({"wear", "pulso", "watch"})},
        // Guest-booking invitations: reviewers hand them out, so only they see the entry.
        {QStringLiteral(ORV_TR_NOOP("Invitations")), QStringLiteral("/app/invitations"),
         QStringLiteral("mail_outline"), std::nullopt, kGestao,
         kw({"convite", "invite", "convidado", "guest", "token"})},
    };
}

QList<Comando> comandosVisiveisPara(const QString &papel)
{
    QList<Comando> out;
    for (const Comando &c : todosOsComandos())
        if (c.visivelPara(papel))
            out << c;
    return out;
}

int nota(const Comando &comando, const QString &consulta)
{
    const QString rotulo = comando.rotuloTraduzido().toLower();
    if (rotulo.startsWith(consulta))
        return 0;
    if (rotulo.contains(consulta))
        return 1;
    for (const QString &k : comando.palavrasChave)
        if (k.toLower().startsWith(consulta))
            return 2;
    for (const QString &k : comando.palavrasChave)
        if (k.toLower().contains(consulta))
            return 3;
    return 99;
}

QList<Comando> filtrarComandos(const QList<Comando> &comandos, const QString &consulta)
{
    const QString q = consulta.trimmed().toLower();
    if (q.isEmpty())
        return comandos;
    QList<std::pair<int, Comando>> notas;
    for (const Comando &c : comandos) {
        const int n = nota(c, q);
        if (n < 99)
            notas.append({n, c});
    }
    std::stable_sort(notas.begin(), notas.end(),
                     [](const auto &a, const auto &b) { return a.first < b.first; });
    QList<Comando> out;
    for (const auto &p : std::as_const(notas))
        out << p.second;
    return out;
}

QList<Vinculo> vinculosPara(const QString &papelAtivo)
{
    if (papelAtivo.isEmpty())
        return {};
    QList<Vinculo> out;
    out << Vinculo{ctrlMais(Qt::Key_K), AcaoDeAtalho::AbrirPaleta, {}};
    out << Vinculo{kAjuda, AcaoDeAtalho::AbrirAjuda, {}};
    for (const Comando &c : comandosVisiveisPara(papelAtivo))
        if (c.atalho)
            out << Vinculo{*c.atalho, AcaoDeAtalho::Navegar, c.rota};
    return out;
}

std::optional<Vinculo> resolverAtalho(const QList<Vinculo> &vinculos, int key,
                                      Qt::KeyboardModifiers modifiers)
{
    for (auto it = vinculos.crbegin(); it != vinculos.crend(); ++it)
        if (it->atalho.corresponde(key, modifiers))
            return *it;
    return std::nullopt;
}

QList<LinhaDaAjuda> linhasDaAjuda(const QList<Comando> &visiveis)
{
    QList<LinhaDaAjuda> out;
    out << LinhaDaAjuda{L10n::tr(QStringLiteral("Command palette")),
                        textoDaTecla(ctrlMais(Qt::Key_K))};
    for (const Comando &c : visiveis)
        if (c.atalho)
            out << LinhaDaAjuda{c.rotuloTraduzido(), textoDaTecla(*c.atalho)};
    out << LinhaDaAjuda{L10n::tr(QStringLiteral("Close panel")),
                        textoDaTecla(Atalho{Qt::Key_Escape})};
    out << LinhaDaAjuda{L10n::tr(QStringLiteral("This list")), QStringLiteral("?")};
    return out;
}
