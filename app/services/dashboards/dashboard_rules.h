#pragma once

// Rules of the dashboards that need no window: the period and kind filters and the
// parameters they become, the card grid's rows, the number formats (money, short
// durations, months, numbers as the service wrote them) and the readers of the
// statistics, fit and ticket replies.

#include "models/json_tape.h"

#include <QByteArray>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>
#include <optional>

namespace Painel {

// ---- Filters

enum class PeriodoPainel { semana, mes, tresMeses, seisMeses, ano, tudo };
enum class TipoPainel { tudo, engajamento, evento };

inline constexpr PeriodoPainel kPeriodoPadrao = PeriodoPainel::seisMeses;
inline constexpr TipoPainel kTipoPadrao = TipoPainel::tudo;

const QList<PeriodoPainel> &periodos();
const QList<TipoPainel> &tipos();

// "7d", "30d", "3M", "6M", "1Y" as written; "All" translated.
QString chipDoPeriodo(PeriodoPainel p);
QString wireDoPeriodo(PeriodoPainel p);
int diasDoPeriodo(PeriodoPainel p);

// The translated label ("Everything", "Engagements", "Events").
QString rotulo(TipoPainel t);
QString wireDoTipo(TipoPainel t);
QString iconeDoTipo(TipoPainel t);

// How many filters differ from their defaults (0 to 2).
int ativos(PeriodoPainel p, TipoPainel t);

// ---- Card grid

struct Celula
{
    int indice = 0;
    int flex = 1;
    bool operator==(const Celula &) const = default;
};
using Linhas = QList<QList<Celula>>;

// Cards per row for a width: floor(width / minimum) kept within 1 and `maxPorLinha`.
int porLinha(double largura, double larguraMinima, int maxPorLinha);
// Whether the cards form one sideways strip instead of rows.
bool emFaixa(bool rolarQuandoEstreito, int porLinha, int cartoes);
// Width of a card in the sideways strip: 0.46 of the width, within 130 and 220.
double larguraNaFaixa(double largura);
// The rows of `n` cards with `p` per row; spans when `colunas` holds one above 1.
Linhas linhas(int n, int p, const QList<int> &colunas = {});

// ---- Numbers

// Half away from zero, whatever the platform's printf does with halves.
std::int64_t arredondar(double x);
// `x` with exactly `casas` decimals, rounded half away from zero, with a point.
QString comDecimais(double x, int casas);
// part × 100 / whole rounded; 0 when whole is 0.
int percentual(std::int64_t parte, std::int64_t todo);
// A number as the service wrote it: an integer without a fraction, a real number with
// its fraction ("4.0" stays "4.0").
QString comoEnviado(double valor, bool escritoComoDecimal);
// "R$ 123", "R$ 2.5k", "R$ 15k" from cents; the point and the real whatever the language.
QString dinheiro(std::int64_t centavos);
// "15m", "5.0h", "2.0d"; "—" without a number.
QString duracaoCurta(std::optional<double> horas);
// The month's short name in the current locale for "yyyy-MM"; anything else as sent.
QString mes(const QString &texto);
// The simple chart's month label: texts longer than 7 characters lose their first 5.
QString rotuloCurtoDoMes(const QString &texto);

// ---- Simple dashboard

// The vertical axis of the requests chart, from the largest count (at least 1).
int passoDoEixo(int maior);
double tetoDoEixo(int maior);
int maiorContagem(const QList<int> &contagens);
// Horizontal label spacing: every ceil(n / 5) points, within 1 and 12.
int intervaloDoEixoX(int pontos);

// A donut section: label, value, colour (ARGB) and share text ("33%").
struct Fatia
{
    QString rotulo;
    int valor = 0;
    std::uint32_t cor = 0;
    QString parcela;
};
// Entries with a value above 0, coloured blue, orange, green by their position.
QList<Fatia> fatias(const QList<QPair<QString, int>> &entradas);

// ---- Reply readers

// The value under `chave` truncated to an integer when it is a number, else 0.
int n(const QJsonObject &mapa, const QString &chave);
// The value when it is a number.
std::optional<double> real(const QJsonObject &mapa, const QString &chave);
QJsonObject mapa(const QJsonObject &m, const QString &chave);
QList<QJsonObject> lista(const QJsonObject &m, const QString &chave);

struct Entrada
{
    QString chave;
    int contagem = 0;
    bool operator==(const Entrada &) const = default;
};
// Entries with a count above 0, largest first (equal counts keep the reply's order),
// the first `quantos` of them (all when negative).
QList<Entrada> distribuicao(const QJsonObject &m, const QJsonArray &ordemDasChaves, int quantos = -1);
QList<Entrada> distribuicao(const QJsonObject &m, int quantos = -1);

// A reply as the dashboards read it: the map, and the text it came from, so a number
// can be shown in the form the service wrote it (4.0 and 4 read alike in Qt's JSON).
class RespostaPainel
{
public:
    // Throws ApiException "Server returned an invalid response." for text that is not
    // JSON; a JSON value that is not an object arrives as {"data": value}.
    static RespostaPainel ler(const QByteArray &texto);
    static RespostaPainel deMapa(const QJsonObject &mapa);

    const QJsonObject &mapa() const { return m_mapa; }
    // Whether the number at `caminho` (keys and list positions) was written with a
    // fraction or an exponent. Without the text, a whole number reads as an integer.
    bool escritoComoDecimal(const QStringList &caminho) const;
    // The number at `caminho` as the service wrote it, or none when it is not a number.
    std::optional<QString> comoEnviado(const QStringList &caminho) const;
    // The keys of the map under `caminho` in the order the service wrote them.
    QStringList chavesEmOrdem(const QStringList &caminho) const;

private:
    // The reply's text read once into a tape on first need: the sections ask for key
    // orders and number forms dozens of times per build. The tape views the text it
    // is kept with.
    struct Leitura
    {
        QByteArray texto;
        std::optional<json::Tape> tape;
    };
    const json::Tape *tape() const;

    QJsonObject m_mapa;
    QByteArray m_texto;
    mutable std::shared_ptr<const Leitura> m_leitura;
};

// ---- Labels

// "Since %s · %s", "All time · %s", or the kind's label when "periodStart" is no date.
QString legenda(const QJsonObject *estatisticas, TipoPainel tipo);
QString rotuloDeCategoria(const QString &codigo);
QString rotuloDePrioridade(const QString &codigo);
// "CONFERENCE_ROOM" → "Conference Room": each part keeps its first character.
QString rotuloPorPartes(const QString &chave);
QString rotuloDeFormato(const QString &chave);
QString rotuloDeVertical(const QString &chave);
QString rotuloDeExperiencia(const QString &chave);
QString rotuloDeDominio(const QString &chave);

// Colours with a meaning on the dashboards (ARGB).
inline constexpr std::uint32_t kVerde = 0xFF10B981;
inline constexpr std::uint32_t kLaranja = 0xFFF05E1B;
inline constexpr std::uint32_t kVermelho = 0xFFEF4444;
inline constexpr std::uint32_t kAzul = 0xFF3B82F6;
inline constexpr std::uint32_t kCinza = 0xFF9CA3AF;
inline constexpr std::uint32_t kRoxo = 0xFFA855F7;
inline constexpr std::uint32_t kAmarelo = 0xFFFACC15;
inline constexpr std::uint32_t kOuro = 0xFFD4AF37;
inline constexpr std::uint32_t kPrata = 0xFFA8A9AD;
inline constexpr std::uint32_t kBronze = 0xFFB08D57;

std::uint32_t corDaPrioridade(const QString &codigo);
std::uint32_t corDoVeredicto(const QString &codigo);
// Green from 4, orange from 3, red below.
std::uint32_t corDaMedia(double media);
// Colour of an NPS score by its band; 0 means the main text colour.
std::uint32_t corDaFaixaNps(const QString &faixa);

} // namespace Painel
