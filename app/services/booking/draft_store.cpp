/*
 * Saves a draft as one JSON record and hands it back while it is still valid. salvar and ler both
 * take the time from currentTime, so a clock set through setClock governs stamping and expiry
 * alike. ler leaves the judgement to dadosValidos, which touches no store, and removes what that
 * rejects.
 */
#include "services/booking/draft_store.h"

#include "platform/key_value_store.h"

#include <QJsonDocument>
#include <QJsonParseError>

namespace {

// A static inside the function exists from the first call on, whatever the order of static
// initialisation; it stays empty until setClock fills it.
std::function<QDateTime()> &clockSlot()
{
    static std::function<QDateTime()> clock;
    return clock;
}

// The save time is the local clock's reading without a zone, as the drafts were always
// written; it is read back as local time.
QDateTime parseLenient(const QString &text)
{
    QDateTime t = QDateTime::fromString(text, Qt::ISODateWithMs);
    if (!t.isValid())
        t = QDateTime::fromString(text, Qt::ISODate);
    if (!t.isValid()) {
        const QDate d = QDate::fromString(text, Qt::ISODate);
        if (d.isValid())
            t = d.startOfDay();
    }
    return t;
}

} // namespace

void DraftStore::setClock(std::function<QDateTime()> clock)
{
    clockSlot() = std::move(clock);
}

QDateTime DraftStore::currentTime()
{
    return clockSlot() ? clockSlot()() : QDateTime::currentDateTime();
}

void DraftStore::salvar(const QString &id, const QJsonObject &flowData)
{
    // A clock in another zone is converted first; its own reading, written without a zone, would
    // come back as a different moment.
    const QDateTime now = currentTime().toLocalTime();
    const QJsonObject record{{QStringLiteral("salvoEm"), now.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"))},
                             {QStringLiteral("dados"), flowData}};
    KeyValueStore::instance()->setString(keyName(id),
                                         QString::fromUtf8(QJsonDocument(record).toJson(QJsonDocument::Compact)));
}

std::optional<QJsonObject> DraftStore::ler(const QString &id)
{
    auto store = KeyValueStore::instance();
    const auto stored = store->getString(keyName(id));
    if (!stored)
        return std::nullopt;
    auto flowData = dadosValidos(*stored, currentTime());
    if (!flowData)
        store->remove(keyName(id));
    return flowData;
}

void DraftStore::limpar(const QString &id)
{
    KeyValueStore::instance()->remove(keyName(id));
}

std::optional<QJsonObject> DraftStore::dadosValidos(const QString &stored, const QDateTime &now)
{
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(stored.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        return std::nullopt;
    const QJsonObject record = doc.object();
    const QJsonValue savedAt = record.value(QStringLiteral("salvoEm"));
    if (!savedAt.isString())
        return std::nullopt;
    const QDateTime saved = parseLenient(savedAt.toString());
    if (!saved.isValid())
        return std::nullopt;
    // The limit itself still passes: 1,209,600,000 ms is kept, one more is not. A save time after
    // now gives a negative difference.
    if (saved.msecsTo(now) > kValidityMs)
        return std::nullopt;
    const QJsonValue flowData = record.value(QStringLiteral("dados"));
    if (!flowData.isObject())
        return std::nullopt;
    return flowData.toObject();
}
