#include "services/dashboards/dashboard_rules.h"

#include "l10n/date_format.h"
#include "l10n/l10n.h"
#include "models/json_tape.h"
#include "services/api_exceptions.h"
#include "services/booking/engagement_options.h"
#include "services/booking/verticals.h"

#include <QDate>
#include <QHash>
#include <QJsonDocument>
#include <QLocale>

#include <algorithm>
#include <cmath>

namespace Painel {

namespace {

struct InfoDoPeriodo
{
    PeriodoPainel valor;
    const char *chip;
    const char *wire;
    int dias;
};

constexpr InfoDoPeriodo kPeriodos[] = {
    {PeriodoPainel::semana, "7d", "week", 7},
    {PeriodoPainel::mes, "30d", "month", 30},
    {PeriodoPainel::tresMeses, "3M", "3months", 90},
    {PeriodoPainel::seisMeses, "6M", "6months", 180},
    {PeriodoPainel::ano, "1Y", "year", 365},
    {PeriodoPainel::tudo, ORV_TR_NOOP("All"), "all", 3650},
};

struct InfoDoTipo
{
    TipoPainel valor;
    const char *rotulo;
    const char *icone;
    const char *wire;
};

constexpr InfoDoTipo kTipos[] = {
    {TipoPainel::tudo, ORV_TR_NOOP("Everything"), "all_inclusive", "all"},
    {TipoPainel::engajamento, ORV_TR_NOOP("Engagements"), "handshake", "ENGAGEMENT"},
    {TipoPainel::evento, ORV_TR_NOOP("Events"), "celebration", "EVENT"},
};

const InfoDoPeriodo &info(PeriodoPainel p)
{
    return kPeriodos[int(p)];
}

const InfoDoTipo &info(TipoPainel t)
{
    return kTipos[int(t)];
}

} // namespace

const QList<PeriodoPainel> &periodos()
{
    static const QList<PeriodoPainel> all = {PeriodoPainel::semana, PeriodoPainel::mes,
                                             PeriodoPainel::tresMeses, PeriodoPainel::seisMeses,
                                             PeriodoPainel::ano, PeriodoPainel::tudo};
    return all;
}

const QList<TipoPainel> &tipos()
{
    static const QList<TipoPainel> all = {TipoPainel::tudo, TipoPainel::engajamento, TipoPainel::evento};
    return all;
}

QString chipDoPeriodo(PeriodoPainel p)
{
    // The short chips read the same in every language; only "All" is a word.
    return p == PeriodoPainel::tudo ? L10n::tr(QString::fromLatin1(info(p).chip))
                                    : QString::fromLatin1(info(p).chip);
}

QString wireDoPeriodo(PeriodoPainel p)
{
    return QString::fromLatin1(info(p).wire);
}

int diasDoPeriodo(PeriodoPainel p)
{
    return info(p).dias;
}

QString rotulo(TipoPainel t)
{
    return L10n::tr(QString::fromLatin1(info(t).rotulo));
}

QString wireDoTipo(TipoPainel t)
{
    return QString::fromLatin1(info(t).wire);
}

QString iconeDoTipo(TipoPainel t)
{
    return QString::fromLatin1(info(t).icone);
}

int ativos(PeriodoPainel p, TipoPainel t)
{
    return (p != kPeriodoPadrao ? 1 : 0) + (t != kTipoPadrao ? 1 : 0);
}

// ---- Card grid

int porLinha(double largura, double larguraMinima, int maxPorLinha)
{
    const int p = larguraMinima > 0 ? int(std::floor(largura / larguraMinima)) : 1;
    return std::clamp(p, 1, std::max(1, maxPorLinha));
}

bool emFaixa(bool rolarQuandoEstreito, int p, int cartoes)
{
    return rolarQuandoEstreito && p < 3 && cartoes > 2;
}

double larguraNaFaixa(double largura)
{
    return std::clamp(0.46 * largura, 130.0, 220.0);
}

Linhas linhas(int n, int p, const QList<int> &colunas)
{
    Linhas out;
    if (n <= 0)
        return out;
    p = std::max(1, p);
    const bool spans = std::any_of(colunas.begin(), colunas.end(), [](int c) { return c > 1; });
    if (spans) {
        QList<Celula> row;
        int soma = 0;
        for (int i = 0; i < n; ++i) {
            const int span = std::clamp(i < colunas.size() ? colunas[i] : 1, 1, p);
            if (!row.isEmpty() && soma + span > p) {
                out.append(row);
                row.clear();
                soma = 0;
            }
            row.append({i, span});
            soma += span;
        }
        if (!row.isEmpty())
            out.append(row);
        return out;
    }
    int divisor = 0;
    for (int d = p; d >= 2; --d)
        if (n % d == 0) {
            divisor = d;
            break;
        }
    QList<int> tamanhos;
    if (divisor && 2 * divisor >= p) {
        for (int r = 0; r < n / divisor; ++r)
            tamanhos.append(divisor);
    } else {
        const int rows = (n + p - 1) / p;
        const int b = n / rows;
        const int e = n % rows;
        for (int r = 0; r < rows; ++r)
            tamanhos.append(r < e ? b + 1 : b);
    }
    int i = 0;
    for (int t : tamanhos) {
        QList<Celula> row;
        for (int k = 0; k < t; ++k)
            row.append({i++, 1});
        out.append(row);
    }
    return out;
}

// ---- Numbers

std::int64_t arredondar(double x)
{
    return std::int64_t(std::round(x));
}

QString comDecimais(double x, int casas)
{
    const double escala = std::pow(10.0, casas);
    // Scaled first so the half goes away from zero (printf would round it to even);
    // the tiny nudge keeps 0.15 (stored as 0.1499…) from rounding down.
    const double v = std::round(x * escala + std::copysign(1e-9, x)) / escala;
    QString s = QString::number(v, 'f', casas);
    if (s.startsWith(u'-') && s.mid(1).toDouble() == 0.0)
        s.remove(0, 1);
    return s;
}

int percentual(std::int64_t parte, std::int64_t todo)
{
    return todo == 0 ? 0 : int(arredondar(double(parte) * 100.0 / double(todo)));
}

QString comoEnviado(double valor, bool escritoComoDecimal)
{
    if (!escritoComoDecimal && std::isfinite(valor) && valor == std::trunc(valor) && std::fabs(valor) < 9e15)
        return QString::number(qint64(valor));
    QString s = QString::number(valor, 'g', 15);
    if (s.contains(u'e')) // 1e21 and the like: written out in full
        s = QString::number(valor, 'f', 0);
    if (!s.contains(u'.'))
        s += QStringLiteral(".0");
    return s;
}

QString dinheiro(std::int64_t centavos)
{
    const double x = double(centavos) / 100.0;
    const QString real = QStringLiteral("R$ ");
    // The cut-offs compare what is shown: 99999 cents round to 1000 and stay without "k".
    if (x < 1000.0)
        return real + QString::number(arredondar(x));
    if (x < 10000.0)
        return real + comDecimais(x / 1000.0, 1) + u'k';
    return real + QString::number(arredondar(x / 1000.0)) + u'k';
}

QString duracaoCurta(std::optional<double> horas)
{
    if (!horas || !std::isfinite(*horas))
        return QStringLiteral("—");
    const double h = *horas;
    if (h < 1.0)
        return QString::number(arredondar(h * 60.0)) + u'm';
    if (h <= 36.0)
        return comDecimais(h, 1) + u'h';
    return comDecimais(h / 24.0, 1) + u'd';
}

QString mes(const QString &texto)
{
    // Charts ask for the same dozen months at every build and every paint of their axis:
    // each name is read and formatted once per language.
    static QHash<QString, QString> nomes;
    static QString localDosNomes;
    const QString local = L10n::intlLocale();
    if (local != localDosNomes) {
        nomes.clear();
        localDosNomes = local;
    }
    if (const auto it = nomes.constFind(texto); it != nomes.cend())
        return *it;
    const QDate d = QDate::fromString(texto + QStringLiteral("-01"), QStringLiteral("yyyy-MM-dd"));
    const QString nome = d.isValid() ? DateFormat::format(d, QStringLiteral("MMM")) : texto;
    if (nomes.size() < 512)
        nomes.insert(texto, nome);
    return nome;
}

QString rotuloCurtoDoMes(const QString &texto)
{
    return texto.size() > 7 ? texto.mid(5) : texto;
}

// ---- Simple dashboard

int maiorContagem(const QList<int> &contagens)
{
    int m = 1;
    for (int c : contagens)
        m = std::max(m, c);
    return m;
}

int passoDoEixo(int maior)
{
    static constexpr int kPassos[] = {1, 2, 5, 10, 20, 25, 50, 100, 200, 500};
    const double alvo = double(std::max(1, maior)) / 4.0;
    for (int s : kPassos)
        if (s >= alvo)
            return s;
    return 1000;
}

double tetoDoEixo(int maior)
{
    const int m = std::max(1, maior);
    const int passo = passoDoEixo(m);
    return std::ceil(double(m) / passo) * passo + passo / 4.0;
}

int intervaloDoEixoX(int pontos)
{
    return std::clamp((pontos + 4) / 5, 1, 12);
}

QList<Fatia> fatias(const QList<QPair<QString, int>> &entradas)
{
    static constexpr std::uint32_t kCores[] = {kAzul, kLaranja, kVerde};
    QList<Fatia> out;
    std::int64_t total = 0;
    for (const auto &e : entradas)
        if (e.second > 0) {
            out.append({e.first, e.second, kCores[std::min<qsizetype>(out.size(), 2)], {}});
            total += e.second;
        }
    for (Fatia &f : out)
        f.parcela = QString::number(percentual(f.valor, total)) + u'%';
    return out;
}

// ---- Readers

int n(const QJsonObject &m, const QString &chave)
{
    const QJsonValue v = m.value(chave);
    if (!v.isDouble())
        return 0;
    const double d = std::trunc(v.toDouble());
    if (!std::isfinite(d))
        return 0;
    return int(std::clamp(d, double(std::numeric_limits<int>::min()), double(std::numeric_limits<int>::max())));
}

std::optional<double> real(const QJsonObject &m, const QString &chave)
{
    const QJsonValue v = m.value(chave);
    if (!v.isDouble())
        return std::nullopt;
    return v.toDouble();
}

QJsonObject mapa(const QJsonObject &m, const QString &chave)
{
    return m.value(chave).toObject();
}

QList<QJsonObject> lista(const QJsonObject &m, const QString &chave)
{
    QList<QJsonObject> out;
    const QJsonValue v = m.value(chave);
    if (!v.isArray())
        return out;
    for (const QJsonValue &e : v.toArray())
        out.append(e.toObject());
    return out;
}

QList<Entrada> distribuicao(const QJsonObject &m, const QJsonArray &ordem, int quantos)
{
    QList<Entrada> out;
    QStringList chaves;
    for (const QJsonValue &k : ordem)
        if (m.contains(k.toString()))
            chaves.append(k.toString());
    for (auto it = m.begin(); it != m.end(); ++it)
        if (!chaves.contains(it.key()))
            chaves.append(it.key());
    for (const QString &k : std::as_const(chaves)) {
        const int c = n(m, k);
        if (c > 0)
            out.append({k, c});
    }
    std::stable_sort(out.begin(), out.end(), [](const Entrada &a, const Entrada &b) { return a.contagem > b.contagem; });
    if (quantos >= 0 && out.size() > quantos)
        out.resize(quantos);
    return out;
}

QList<Entrada> distribuicao(const QJsonObject &m, int quantos)
{
    return distribuicao(m, QJsonArray(), quantos);
}

// ---- Replies

RespostaPainel RespostaPainel::ler(const QByteArray &texto)
{
    RespostaPainel r;
    r.m_texto = texto;
    if (texto.trimmed().isEmpty())
        return r;
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(texto, &error);
    if (error.error != QJsonParseError::NoError)
        throw ApiException(L10n::tr("Server returned an invalid response."));
    if (doc.isObject())
        r.m_mapa = doc.object();
    else
        r.m_mapa = QJsonObject{{QStringLiteral("data"), doc.isArray() ? QJsonValue(doc.array()) : doc.toVariant().toJsonValue()}};
    return r;
}

RespostaPainel RespostaPainel::deMapa(const QJsonObject &m)
{
    RespostaPainel r;
    r.m_mapa = m;
    return r;
}

namespace {

std::optional<json::TapeValue> seguir(const json::Tape &tape, const QStringList &caminho)
{
    json::TapeValue v = tape.root();
    for (const QString &passo : caminho) {
        if (v.isObject()) {
            const QByteArray chave = passo.toUtf8();
            v = v.toObject().value(QLatin1StringView(chave));
        } else if (v.isArray()) {
            bool ok = false;
            const int i = passo.toInt(&ok);
            if (!ok || i < 0 || i >= v.toArray().size())
                return std::nullopt;
            v = v.toArray().at(i);
        } else {
            return std::nullopt;
        }
        if (v.isUndefined())
            return std::nullopt;
    }
    return v;
}

QJsonValue valorEm(const QJsonObject &raiz, const QStringList &caminho)
{
    QJsonValue v = raiz;
    for (const QString &passo : caminho) {
        if (v.isObject())
            v = v.toObject().value(passo);
        else if (v.isArray())
            v = v.toArray().at(passo.toInt());
        else
            return QJsonValue(QJsonValue::Undefined);
    }
    return v;
}

} // namespace

const json::Tape *RespostaPainel::tape() const
{
    if (m_texto.isEmpty())
        return nullptr;
    if (!m_leitura) {
        auto leitura = std::make_shared<Leitura>();
        leitura->texto = m_texto;
        leitura->tape = json::Tape::parse(leitura->texto);
        m_leitura = std::move(leitura);
    }
    return m_leitura->tape ? &*m_leitura->tape : nullptr;
}

bool RespostaPainel::escritoComoDecimal(const QStringList &caminho) const
{
    if (const json::Tape *tape = this->tape()) {
        const auto v = seguir(*tape, caminho);
        if (v && v->isDouble())
            return !tape->token(v->index()).flag;
    }
    const QJsonValue v = valorEm(m_mapa, caminho);
    return v.isDouble() && v.toDouble() != std::trunc(v.toDouble());
}

std::optional<QString> RespostaPainel::comoEnviado(const QStringList &caminho) const
{
    const QJsonValue v = valorEm(m_mapa, caminho);
    if (!v.isDouble())
        return std::nullopt;
    return Painel::comoEnviado(v.toDouble(), escritoComoDecimal(caminho));
}

QStringList RespostaPainel::chavesEmOrdem(const QStringList &caminho) const
{
    // QJsonObject sorts its keys; the text keeps the service's order, which breaks ties.
    QStringList out;
    const QJsonValue alvo = valorEm(m_mapa, caminho);
    if (!alvo.isObject())
        return out;
    if (const json::Tape *tape = this->tape()) {
        const auto v = seguir(*tape, caminho);
        if (v && v->isObject()) {
            const json::Tape &t = *tape;
            std::uint32_t i = v->index() + 1;
            for (std::uint32_t k = 0; k < t.token(v->index()).length; ++k) {
                out.append(json::TapeValue(&t, i).toString());
                i = t.token(i + 1).end;
            }
            return out;
        }
    }
    return alvo.toObject().keys();
}

// ---- Labels

QString legenda(const QJsonObject *estatisticas, TipoPainel tipo)
{
    const QString r = rotulo(tipo);
    if (!estatisticas || !estatisticas->contains(QStringLiteral("periodStart")))
        return L10n::trArgs(QStringLiteral("All time · %s"), {r.toLower()});
    const QString texto = estatisticas->value(QStringLiteral("periodStart")).toString();
    QDate d = QDate::fromString(texto.left(10), QStringLiteral("yyyy-MM-dd"));
    if (!d.isValid())
        return r;
    return L10n::trArgs(QStringLiteral("Since %s · %s"), {DateFormat::format(d, QStringLiteral("MMM d, yyyy")), r.toLower()});
}

QString rotuloDeCategoria(const QString &codigo)
{
    static const QHash<QString, const char *> k = {
        {QStringLiteral("BUG"), ORV_TR_NOOP("Bug")},
        {QStringLiteral("FEATURE_REQUEST"), ORV_TR_NOOP("Feature Request")},
        {QStringLiteral("QUESTION"), ORV_TR_NOOP("Question")},
        {QStringLiteral("IMPROVEMENT"), ORV_TR_NOOP("Improvement")},
        {QStringLiteral("OTHER"), ORV_TR_NOOP("Other")},
    };
    const auto it = k.constFind(codigo);
    return it == k.constEnd() ? codigo : L10n::tr(QString::fromLatin1(*it));
}

QString rotuloDePrioridade(const QString &codigo)
{
    static const QHash<QString, const char *> k = {
        {QStringLiteral("LOW"), ORV_TR_NOOP("Low")},
        {QStringLiteral("MEDIUM"), ORV_TR_NOOP("Medium")},
        {QStringLiteral("HIGH"), ORV_TR_NOOP("High")},
        {QStringLiteral("URGENT"), ORV_TR_NOOP("Urgent")},
    };
    const auto it = k.constFind(codigo);
    return it == k.constEnd() ? codigo : L10n::tr(QString::fromLatin1(*it));
}

QString rotuloPorPartes(const QString &chave)
{
    QStringList partes = chave.split(u'_');
    for (QString &p : partes)
        if (!p.isEmpty())
            p = p.left(1) + p.mid(1).toLower();
    return partes.join(u' ');
}

QString rotuloDeFormato(const QString &chave)
{
    if (chave == u"EVENT")
        return L10n::tr(QStringLiteral("Event at Orvela"));
    if (chave == u"ORVELA_VISIT")
        return QStringLiteral("Orvela Visit"); // the format's name, the same in every language
    if (chave == u"INNOVATION_EXCHANGE")
        return L10n::tr(QStringLiteral("Innovation Exchange"));
    if (chave == u"HACKATHON")
        return L10n::tr(QStringLiteral("Hackathon"));
    return chave;
}

QString rotuloDeVertical(const QString &chave)
{
    const Vertical *v = verticalDe(chave);
    return L10n::tr(v ? QString::fromUtf8(v->label) : chave);
}

namespace {
QString rotuloDoCatalogo(const QList<OpcaoCatalogo> &catalogo, const QString &chave)
{
    for (const OpcaoCatalogo &o : catalogo)
        if (o.key == chave)
            return L10n::tr(o.label);
    return chave;
}
} // namespace

QString rotuloDeExperiencia(const QString &chave)
{
    return rotuloDoCatalogo(catalogoDeExperiencias(), chave);
}

QString rotuloDeDominio(const QString &chave)
{
    return rotuloDoCatalogo(catalogoDeDominios(), chave);
}

std::uint32_t corDaPrioridade(const QString &codigo)
{
    if (codigo == u"URGENT")
        return kVermelho;
    if (codigo == u"HIGH")
        return kLaranja;
    if (codigo == u"MEDIUM")
        return kAzul;
    return kVerde;
}

std::uint32_t corDoVeredicto(const QString &codigo)
{
    if (codigo == u"NOT_READY")
        return kVermelho;
    if (codigo == u"QUALIFYING")
        return kLaranja;
    if (codigo == u"RACE")
        return kVerde;
    if (codigo == u"CHAMPIONSHIP")
        return kAmarelo;
    return kCinza;
}

std::uint32_t corDaMedia(double media)
{
    return media >= 4.0 ? kVerde : media >= 3.0 ? kLaranja : kVermelho;
}

std::uint32_t corDaFaixaNps(const QString &faixa)
{
    if (faixa == u"excelente" || faixa == u"bom")
        return kVerde;
    if (faixa == u"atencao")
        return kLaranja;
    if (faixa == u"critico")
        return kVermelho;
    return 0;
}

} // namespace Painel
