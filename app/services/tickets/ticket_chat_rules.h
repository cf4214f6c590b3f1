#pragma once

#include "models/ticket_enums.h"
#include "models/ticket_message.h"
#include "models/user.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

// Rules of the ticket chat that need no window: what kind a file is, the labels and
// icons of file rows, sizes, status labels and colours, the pages of a long
// conversation and how a message sent from here is matched with the service's copy.
namespace ticketchat {

inline constexpr int kPageSize = 50;
inline constexpr int kMaxNoteLength = 4000;

enum class FileKind { image, video, audio, other };

// Kind by the lower-cased name's ending; image, then video, then audio ("ogg" is video).
FileKind fileKind(const QString &fileName);
// Extension after the last "." of the lower-cased name, the whole name without one.
QString extensionOf(const QString &fileName);
// "[image]", "[video]", "[audio]", "[document]" or "[attachment]" (not translated).
QString attachmentLabel(const QString &fileName);
// Material icon name of a file row.
QString fileIcon(const QString &fileName);
// Translated type line of a pending file.
QString fileTypeLabel(const QString &fileName);
// "1023 B", "1.0 KB", "1.0 MB", "1.0 GB", translated.
QString formatFileSize(qint64 bytes);
// Icon of a file row of the opening card, by MIME type.
QString attachmentIconForMime(const QString &mimeType);
// Attachment address: a path after the API base; a full address only on the service's
// own host, or for a GIF on the configured GIF service; empty for anything else (never
// fetched).
QString attachmentUrl(const QString &fileUrl);

// The chat's own status labels (translated) and colours.
QString statusLabel(TicketStatus status);
// ARGB
unsigned int statusColour(TicketStatus status);
// Who may change a ticket's status, wherever the conversation is shown: the support
// staff, acting as SUPPORT or ADMIN. The service enforces the same rule.
bool mayChangeStatus(const std::optional<UserRole> &activeRole);
inline constexpr TicketStatus kStatusOrder[] = {TicketStatus::OPEN,          TicketStatus::IN_PROGRESS,
                                                TicketStatus::WAITING_USER,  TicketStatus::WAITING_ADMIN,
                                                TicketStatus::RESOLVED,      TicketStatus::CLOSED};

// A message of the signed-in user that the service has not echoed yet.
struct PendingMessage
{
    enum class Kind { text, file, voice };
    QString id;          // "temp_<ms>"
    Kind kind = Kind::text;
    QString content;
    QString fileName;    // files and voice messages
    QString filePath;    // where the file waits on the disk
    qint64 fileSize = 0;
    bool isUploading = true;
    bool hasFailed = false;
    QString error;       // the failure's text once failed
    QString requestId;   // of the post; its retry sends the same
    QString uploadedName;  // the file's name and address as the upload returned them
    QString uploadedUrl;
    QDateTime timestamp;
    QString authorId;
    QString authorName;
    QString authorAvatar;

    // A file rides along when its name is present, not blank and not the text "null".
    bool carriesFile() const;
};

// Whether `incoming` is the service's copy of `pending`. Both must be by the same
// author. A failed message matches too: its echo shows the service stored it (a reply
// lost on the way back). With files: the first attachment's address equals the one
// the upload returned, or else its name equals the uploaded name (the picked name
// before the upload answered); without: the contents are equal; a file on one side
// only never matches.
bool isTwin(const PendingMessage &pending, const TicketMessage &incoming);

// The window of a conversation of `total` messages after the first load: the newest
// page. Returns the index of the first message kept.
int firstKeptIndex(int total);
// The next older page in front of the kept ones: [start, end) of the ticket's list.
struct Page
{
    int start = 0;
    int end = 0;
    bool hasOlder = false;
};
std::optional<Page> olderPage(int total, int loadedCount);

} // namespace ticketchat
