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

namespace Dashboards {

// ---- Filters

enum class PeriodoPainel { semana, mes, tresMeses, seisMeses, ano, tudo };
enum class TipoPainel { tudo, engajamento, evento };

inline constexpr PeriodoPainel kDefaultPeriod = PeriodoPainel::seisMeses;
inline constexpr TipoPainel kDefaultType = TipoPainel::tudo;

const QList<PeriodoPainel> &periods();
const QList<TipoPainel> &panelTypes();

// "7d", "30d", "3M", "6M", "1Y" as written; "All" translated.
QString periodChip(PeriodoPainel p);
QString periodWire(PeriodoPainel p);
int periodDays(PeriodoPainel p);

// The translated label ("Everything", "Engagements", "Events").
QString rotulo(TipoPainel t);
QString typeWire(TipoPainel t);
QString typeIcon(TipoPainel t);

// How many filters differ from their defaults (0 to 2).
int activeCount(PeriodoPainel p, TipoPainel t);

// ---- Card grid

struct DashboardCell
{
    int itemIndex = 0;
    int flex = 1;
    bool operator==(const DashboardCell &) const = default;
};
using Lines = QList<QList<DashboardCell>>;

// Cards per row for a width: floor(width / minimum) kept within 1 and `maxPorLinha`.
int perLine(double widthPx, double larguraMinima, int maxPorLinha);
// Whether the cards form one sideways strip instead of rows.
bool inBand(bool rolarQuandoEstreito, int perLine, int cards);
// Width of a card in the sideways strip: 0.46 of the width, within 130 and 220.
double widthInBand(double widthPx);
// The rows of `n` cards with `p` per row; spans when `columns` holds one above 1.
Lines lines(int n, int p, const QList<int> &columns = {});

// ---- Numbers

// Half away from zero, whatever the platform's printf does with halves.
std::int64_t roundHalfAway(double x);
// `x` with exactly `places` decimals, rounded half away from zero, with a point.
QString withDecimals(double x, int places);
// part × 100 / whole rounded; 0 when whole is 0.
int percentage(std::int64_t part, std::int64_t whole);
// A number as the service wrote it: an integer without a fraction, a real number with
// its fraction ("4.0" stays "4.0").
QString asSentText(double valor, bool writtenAsDecimal);
// "R$ 123", "R$ 2.5k", "R$ 15k" from cents; the point and the real whatever the language.
QString moneyText(std::int64_t cents);
// "15m", "5.0h", "2.0d"; "—" without a number.
QString shortDurationText(std::optional<double> hours);
// The month's short name in the current locale for "yyyy-MM"; anything else as sent.
QString mes(const QString &text);
// The simple chart's month label: texts longer than 7 characters lose their first 5.
QString monthShortLabel(const QString &text);

// A month of a chart as a screen reader hears it, each count in its plural form:
// "Mar: 1 request, 2 approvals" and "Mar: 2 engagements, 1 event, 0 room bookings".
QString requestsLine(const QString &month, qint64 requests, qint64 approved);
QString usageLine(const QString &month, qint64 engagements, qint64 events, qint64 roomBookings);

// ---- Simple dashboard

// The vertical axis of the requests chart, from the largest count (at least 1).
int axisStep(int larger);
double axisCap(int larger);
int largerCount(const QList<int> &counts);
// Horizontal label spacing: every ceil(n / 5) points, within 1 and 12.
int axisXInterval(int points);

// A donut section: label, value, colour (ARGB) and share text ("33%").
struct Slice
{
    QString rotulo;
    int valor = 0;
    std::uint32_t colour = 0;
    QString share;
};
// Entries with a value above 0, coloured blue, orange, green by their position.
QList<Slice> slices(const QList<QPair<QString, int>> &entries);

// ---- Reply readers

// The value under `keyName` truncated to an integer when it is a number, else 0.
int n(const QJsonObject &map, const QString &keyName);
// The value when it is a number.
std::optional<double> real(const QJsonObject &map, const QString &keyName);
QJsonObject map(const QJsonObject &m, const QString &keyName);
QList<QJsonObject> itemList(const QJsonObject &m, const QString &keyName);

struct EntryItem
{
    QString keyName;
    int count = 0;
    bool operator==(const EntryItem &) const = default;
};
// Entries with a count above 0, largest first (equal counts keep the reply's order),
// the first `quantos` of them (all when negative).
QList<EntryItem> distribuicao(const QJsonObject &m, const QJsonArray &keysOrder, int quantos = -1);
QList<EntryItem> distribuicao(const QJsonObject &m, int quantos = -1);

// A reply as the dashboards read it: the map, and the text it came from, so a number
// can be shown in the form the service wrote it (4.0 and 4 read alike in Qt's JSON).
class PanelAnswer
{
public:
    // Throws ApiException "Server returned an invalid response." for text that is not
    // JSON; a JSON value that is not an object arrives as {"data": value}.
    static PanelAnswer read(const QByteArray &text);
    static PanelAnswer ofMap(const QJsonObject &map);

    const QJsonObject &map() const { return m_map; }
    // Whether the number at `path` (keys and list positions) was written with a
    // fraction or an exponent. Without the text, a whole number reads as an integer.
    bool writtenAsDecimal(const QStringList &path) const;
    // The number at `path` as the service wrote it, or none when it is not a number.
    std::optional<QString> asSentText(const QStringList &path) const;
    // The keys of the map under `path` in the order the service wrote them.
    QStringList keysInOrder(const QStringList &path) const;

private:
    // The reply's text read once into a tape on first need: the sections ask for key
    // orders and number forms dozens of times per build. The tape views the text it
    // is kept with.
    struct Reading
    {
        QByteArray text;
        std::optional<json::Tape> tape;
    };
    const json::Tape *tape() const;

    QJsonObject m_map;
    QByteArray m_text;
    mutable std::shared_ptr<const Reading> m_reading;
};

// ---- Labels

// "Since %s · %s", "All time · %s", or the kind's label when "periodStart" is no date.
QString captionOf(const QJsonObject *statistics, TipoPainel kind);
QString categoryLabel(const QString &code);
QString priorityLabel(const QString &code);
// "CONFERENCE_ROOM" → "Conference Room": each part keeps its first character.
QString labelPerParts(const QString &keyName);
QString formatLabel(const QString &keyName);
QString verticalLabel(const QString &keyName);
QString experienceLabel(const QString &keyName);
QString domainLabel(const QString &keyName);

// Colours with a meaning on the dashboards (ARGB).
inline constexpr std::uint32_t kGreen = 0xFF10B981;
inline constexpr std::uint32_t kOrange = 0xFFF05E1B;
inline constexpr std::uint32_t kRed = 0xFFEF4444;
inline constexpr std::uint32_t kBlue = 0xFF3B82F6;
inline constexpr std::uint32_t kGrey = 0xFF9CA3AF;
inline constexpr std::uint32_t kPurple = 0xFFA855F7;
inline constexpr std::uint32_t kYellow = 0xFFFACC15;
inline constexpr std::uint32_t kGold = 0xFFD4AF37;
inline constexpr std::uint32_t kSilver = 0xFFA8A9AD;
inline constexpr std::uint32_t kBronze = 0xFFB08D57;

std::uint32_t priorityColour(const QString &code);
std::uint32_t verdictColour(const QString &code);
// Green from 4, orange from 3, red below.
std::uint32_t averageColour(double media);
// Colour of an NPS score by its band; 0 means the main text colour.
std::uint32_t npsBandColour(const QString &band);

} // namespace Dashboards
