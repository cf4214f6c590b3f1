/*
 * Answers the small questions of the ticket form and builds the JSON it sends. The type checks and
 * the icon lookup rest on extensionOf, so they judge a file by its name and not by its content.
 * Enum values cross to and from text through the json wire names: body writes them and
 * detectedPlatform reads one back. An upload reply goes through attachmentFromUpload to get the
 * shape Draft::attachments expects, and body copies that array into the request. Apart from
 * constant tables the functions keep no state.
 */
#include "services/tickets/ticket_form.h"

#include "services/tickets/ticket_chat_rules.h"

#include "models/json_read.h"

#include <QJsonValue>

namespace TicketForm {

QString extensionOf(const QString &fileName)
{
    // Only the last dot counts: "backup.tar.GZ" gives "gz", ".png" gives "png", and a name ending
    // in a dot gives an empty text.
    const int dot = fileName.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? QString() : fileName.mid(dot + 1).toLower();
}

bool isImageFile(const QString &fileName)
{
    static const QStringList kinds = {QStringLiteral("jpg"), QStringLiteral("jpeg"), QStringLiteral("png"),
                                      QStringLiteral("gif"), QStringLiteral("webp")};
    return kinds.contains(extensionOf(fileName));
}

bool isVideoFile(const QString &fileName)
{
    static const QStringList kinds = {QStringLiteral("mp4"), QStringLiteral("webm"), QStringLiteral("mov"),
                                      QStringLiteral("avi")};
    return kinds.contains(extensionOf(fileName));
}

QString _getFileIcon(const QString &fileName)
{
    struct Entry
    {
        std::initializer_list<const char *> extensions;
        const char *icon;
    };
    // Extensions are written in lower case without the dot because extensionOf returns them that
    // way. The table is static, so the arrays behind its initializer lists live as long as it
    // does.
    static const Entry table[] = {
        {{"jpg", "jpeg", "png", "gif", "webp"}, "image"},
        {{"mp4", "webm", "mov", "avi"}, "videocam"},
        {{"mp3", "wav", "ogg", "m4a", "aac"}, "audio_file"},
        {{"pdf"}, "picture_as_pdf"},
        {{"doc", "docx"}, "description"},
        {{"xls", "xlsx", "csv"}, "table_chart"},
        {{"zip", "rar", "7z", "tar", "gz"}, "folder_zip"},
        {{"exe", "apk", "dmg"}, "apps"},
    };
    const QString ext = extensionOf(fileName);
    for (const Entry &e : table)
        for (const char *x : e.extensions)
            if (ext == QLatin1String(x))
                return QString::fromLatin1(e.icon);
    // A name without an extension matches no entry and gets this general icon too.
    return QStringLiteral("insert_drive_file");
}

QString _formatFileSize(qint64 n)
{
    // The chat's sizes, in the user's language ("Ko" in French).
    return ticketchat::formatFileSize(n);
}

Platform detectedPlatform(const QVariantMap &deviceInfo)
{
    const QString name = deviceInfo.value(QStringLiteral("platform")).toString();
    const auto &names = json::WireNames<Platform>::names;
    // The index is cast straight to the enum, so the names must stand in the order of the
    // enumerators, counted from zero. The comparison is case-sensitive.
    for (size_t i = 0; i < names.size(); ++i)
        if (name == names[i])
            return Platform(i);
    return Platform::WEB;
}

QJsonObject body(const Draft &draft)
{
    QJsonObject o{{QStringLiteral("title"), draft.title},
                  {QStringLiteral("description"), draft.description},
                  {QStringLiteral("category"), QString(json::toWire(draft.category))},
                  {QStringLiteral("priority"), QString(json::toWire(draft.priority))}};
    if (draft.platform)
        o.insert(QStringLiteral("platform"), QString(json::toWire(*draft.platform)));
    // This tests whether a map was set, not whether it holds anything: an empty map is still sent,
    // as an empty object.
    if (draft.deviceInfo)
        o.insert(QStringLiteral("deviceInfo"), QJsonObject::fromVariantMap(*draft.deviceInfo));
    if (!draft.attachments.isEmpty())
        o.insert(QStringLiteral("attachments"), draft.attachments);
    return o;
}

QJsonObject attachmentFromUpload(const QJsonObject &reply)
{
    // Values keep their JSON type, so a numeric size stays a number. A key the reply lacks reads
    // as undefined, which QJsonObject does not store, so the attachment lacks it as well.
    return QJsonObject{{QStringLiteral("fileName"), reply.value(QStringLiteral("filename"))},
                       {QStringLiteral("fileUrl"), reply.value(QStringLiteral("url"))},
                       {QStringLiteral("fileSize"), reply.value(QStringLiteral("size"))},
                       {QStringLiteral("mimeType"), reply.value(QStringLiteral("type"))}};
}

const std::array<Sample, 6> &samples()
{
    // Built on the first call and shared afterwards, so the returned reference stays valid. The
    // number of entries is part of the type: adding a sample means changing it here and in the
    // declaration.
    static const std::array<Sample, 6> list{{
        {"Calendar shows the wrong week", "After switching the language the calendar opens on the previous week.",
         TicketCategory::BUG, TicketPriority::HIGH},
        {"Export bookings to a spreadsheet", "It would help to export the month's bookings for the finance team.",
         TicketCategory::FEATURE_REQUEST, TicketPriority::MEDIUM},
        {"How do guests get their badge?", "A visitor asks whether the badge comes by e-mail or at the desk.",
         TicketCategory::QUESTION, TicketPriority::LOW},
        {"Faster room search", "Filtering rooms by capacity would save a few clicks every day.",
         TicketCategory::IMPROVEMENT, TicketPriority::MEDIUM},
        {"Projector in the briefing room", "The projector does not switch on from the wall panel.",
         TicketCategory::OTHER, TicketPriority::URGENT},
        {"Notifications arrive twice", "Each approval notification shows up two times on the desktop.",
         TicketCategory::BUG, TicketPriority::MEDIUM},
    }};
    return list;
}

} // namespace TicketForm
