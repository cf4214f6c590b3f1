#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QString>

#include <functional>
#include <optional>

// Unfinished work kept on the machine between runs, one draft per identifier under
// "rascunho:" + identifier in the key/value store. A draft carries its local save time
// and is valid for 14 days; the store knows nothing of what a draft holds. The store is
// synchronous, so callers that "start a write without waiting" simply call it.
class DraftStore
{
public:
    static inline constexpr qint64 kValidityMs = 14LL * 24 * 60 * 60 * 1000;
    static inline constexpr auto kPrefix = "rascunho:";

    static QString keyName(const QString &id) { return QLatin1String(kPrefix) + id; }

    // Writes `flowData` with "salvoEm" = now, replacing any earlier draft of `id`.
    static void salvar(const QString &id, const QJsonObject &flowData);
    // The stored "dados", or none; an expired or unreadable record is removed.
    static std::optional<QJsonObject> ler(const QString &id);
    static void limpar(const QString &id);

    // The validity rule on its own: the "dados" of `stored` when it is a JSON map whose
    // "salvoEm" parses and is at most 14 days before `now` (a later one counts as valid)
    // and whose "dados" is a map.
    static std::optional<QJsonObject> dadosValidos(const QString &stored, const QDateTime &now);

    // The local clock; tests set another one. An empty function restores the real one.
    static void setClock(std::function<QDateTime()> clock);
    static QDateTime currentTime();
};
