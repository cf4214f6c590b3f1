#pragma once

#include "models/ticket_enums.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QString>
#include <QVariantMap>

#include <array>
#include <optional>

// Rules of the create-ticket form: what a picked file is by its extension, its icon,
// the size text, the platform taken from the device information and the body sent.
namespace TicketForm {

inline constexpr int kMaxFiles = 6;

// The text after the last "." of the name, lower-cased ("" without a dot).
QString extensionOf(const QString &fileName);
bool isImageFile(const QString &fileName);   // jpg, jpeg, png, gif, webp
bool isVideoFile(const QString &fileName);   // mp4, webm, mov, avi
// The icon name of a file by its extension.
QString _getFileIcon(const QString &fileName);
// "%s B", "%s KB", "%s MB" or "%s GB" with one decimal above bytes.
QString _formatFileSize(qint64 bytes);

// The platform named by the device information's "platform", else WEB.
Platform detectedPlatform(const QVariantMap &deviceInfo);

struct Draft
{
    QString title;
    QString description;
    TicketCategory category = TicketCategory::QUESTION;
    TicketPriority priority = TicketPriority::MEDIUM;
    std::optional<Platform> platform;
    std::optional<QVariantMap> deviceInfo;
    QJsonArray attachments; // {fileName, fileUrl, fileSize, mimeType}
};
// The body of the new ticket: title and description exactly as typed, the names of the
// category and priority, and the platform, device information and attachments only
// when there are any.
QJsonObject body(const Draft &draft);
// The attachment description made from an upload reply ("filename", "url", "size",
// "type").
QJsonObject attachmentFromUpload(const QJsonObject &reply);

struct Sample
{
    const char *title;
    const char *description;
    TicketCategory category;
    TicketPriority priority;
};
// The sample tickets of the developer quick-fill.
const std::array<Sample, 6> &samples();

} // namespace TicketForm
