/*
 * Classifies files by name or MIME type, formats sizes and statuses for display, decides which
 * attachment addresses may be used, and does the matching and paging arithmetic of a conversation.
 * The functions keep no state; the results rest on the arguments, the two configured base
 * addresses and the translations. File rows take their label, icon and type line from the
 * extension alone, while the coarser kind tests the ending of the whole name. The chat state calls
 * the matching and paging rules whenever a load or an incoming message changes its lists.
 */
#include "services/tickets/ticket_chat_rules.h"

#include "config/api_config.h"
#include "config/gif_config.h"
#include "l10n/l10n.h"

#include <QStringList>
#include <QUrl>

#include <algorithm>
#include <array>

namespace ticketchat {

namespace {

// Expects a name already in lower case. The dot is part of the match, so "a.jpg" matches "jpg" but
// a file named just "jpg" does not.
bool endsWithAny(const QString &lower, std::initializer_list<const char *> extensions)
{
    return std::any_of(extensions.begin(), extensions.end(), [&](const char *ext) {
        return lower.endsWith(u'.' + QLatin1String(ext));
    });
}

// Compares the whole extension, so "xlsx" does not match "xls".
bool oneOf(const QString &ext, std::initializer_list<const char *> list)
{
    return std::any_of(list.begin(), list.end(), [&](const char *e) { return ext == QLatin1String(e); });
}

struct StatusRow
{
    TicketStatus status;
    const char *label;
    unsigned int colour;
};
constexpr std::array<StatusRow, 6> kStatuses{{{TicketStatus::OPEN, "Open", 0xFF3B82F6},
                                              {TicketStatus::IN_PROGRESS, "In Progress", 0xFFF59E0B},
                                              {TicketStatus::WAITING_USER, "Waiting User", 0xFF8B5CF6},
                                              {TicketStatus::WAITING_ADMIN, "Waiting Admin", 0xFFEC4899},
                                              {TicketStatus::RESOLVED, "Resolved", 0xFF10B981},
                                              {TicketStatus::CLOSED, "Closed", 0xFF6B7280}}};

// The reference points into the constant table, so it stays valid for the whole run.
const StatusRow &rowOf(TicketStatus status)
{
    for (const StatusRow &r : kStatuses)
        if (r.status == status)
            return r;
    // A value with no row reads as Open, so callers need no null check.
    return kStatuses[0];
}

} // namespace

// Knows fewer endings than attachmentLabel: "clip.mkv" is other here, though its label is
// "[video]".
FileKind fileKind(const QString &fileName)
{
    const QString lower = fileName.toLower();
    if (endsWithAny(lower, {"jpg", "jpeg", "png", "gif", "webp"}))
        return FileKind::image;
    if (endsWithAny(lower, {"mp4", "webm", "ogg", "mov", "avi"}))
        return FileKind::video;
    if (endsWithAny(lower, {"mp3", "m4a", "wav", "ogg", "aac"}))
        return FileKind::audio;
    return FileKind::other;
}

// A name without a dot comes back whole, so a file called "pdf" is treated as a PDF by the label
// and icon functions. "a." gives an empty extension, which falls through to their generic results.
QString extensionOf(const QString &fileName)
{
    const QString lower = fileName.toLower();
    const qsizetype dot = lower.lastIndexOf(u'.');
    return dot < 0 ? lower : lower.mid(dot + 1);
}

QString attachmentLabel(const QString &fileName)
{
    const QString ext = extensionOf(fileName);
    if (oneOf(ext, {"jpg", "jpeg", "png", "gif", "webp", "bmp", "svg"}))
        return QStringLiteral("[image]");
    if (oneOf(ext, {"mp4", "webm", "ogg", "mov", "avi", "mkv"}))
        return QStringLiteral("[video]");
    if (oneOf(ext, {"mp3", "m4a", "wav", "ogg", "aac", "flac"}))
        return QStringLiteral("[audio]");
    if (oneOf(ext, {"pdf", "doc", "docx", "xls", "xlsx", "ppt", "pptx", "txt"}))
        return QStringLiteral("[document]");
    return QStringLiteral("[attachment]");
}

QString fileIcon(const QString &fileName)
{
    const QString ext = extensionOf(fileName);
    if (ext == u"pdf")
        return QStringLiteral("picture_as_pdf");
    if (oneOf(ext, {"doc", "docx"}))
        return QStringLiteral("description");
    if (oneOf(ext, {"xls", "xlsx"}))
        return QStringLiteral("table_chart");
    if (oneOf(ext, {"ppt", "pptx"}))
        return QStringLiteral("slideshow");
    if (ext == u"txt")
        return QStringLiteral("text_snippet");
    if (oneOf(ext, {"zip", "rar", "7z"}))
        return QStringLiteral("folder_zip");
    return QStringLiteral("insert_drive_file");
}

QString fileTypeLabel(const QString &fileName)
{
    const QString ext = extensionOf(fileName);
    if (ext == u"pdf")
        return L10n::tr(QStringLiteral("PDF Document"));
    if (oneOf(ext, {"doc", "docx"}))
        return L10n::tr(QStringLiteral("Word Document"));
    if (oneOf(ext, {"xls", "xlsx"}))
        return L10n::tr(QStringLiteral("Excel Spreadsheet"));
    if (oneOf(ext, {"ppt", "pptx"}))
        return L10n::tr(QStringLiteral("PowerPoint"));
    if (ext == u"txt")
        return L10n::tr(QStringLiteral("Text File"));
    if (oneOf(ext, {"zip", "rar", "7z"}))
        return L10n::tr(QStringLiteral("Compressed File"));
    return L10n::tr(QStringLiteral("File"));
}

// Units are powers of 1024, and the unit is chosen before rounding: 1536 gives "1.5 KB", while
// 1048575 is still below the MB bound and gives "1024.0 KB".
QString formatFileSize(qint64 bytes)
{
    auto oneDecimal = [](double v) { return QString::number(v, 'f', 1); };
    if (bytes < 1024)
        return L10n::trArgs(QStringLiteral("%s B"), {QString::number(bytes)});
    if (bytes < 1048576)
        return L10n::trArgs(QStringLiteral("%s KB"), {oneDecimal(double(bytes) / 1024.0)});
    if (bytes >= 1073741824)
        return L10n::trArgs(QStringLiteral("%s GB"), {oneDecimal(double(bytes) / 1073741824.0)});
    return L10n::trArgs(QStringLiteral("%s MB"), {oneDecimal(double(bytes) / 1048576.0)});
}

// The comparison is case-sensitive. Images have no icon of their own here and get the generic one.
QString attachmentIconForMime(const QString &mimeType)
{
    if (mimeType.startsWith(u"video/"))
        return QStringLiteral("videocam");
    if (mimeType.startsWith(u"audio/"))
        return QStringLiteral("audio_file");
    if (mimeType.contains(u"pdf"))
        return QStringLiteral("picture_as_pdf");
    return QStringLiteral("attach_file");
}

namespace {

bool sameOrigin(const QUrl &a, const QUrl &b)
{
    return a.scheme() == b.scheme() && a.host().compare(b.host(), Qt::CaseInsensitive) == 0
        && a.port(a.scheme() == u"https" ? 443 : 80) == b.port(b.scheme() == u"https" ? 443 : 80);
}

} // namespace

QString attachmentUrl(const QString &fileUrl)
{
    // Attachments are the service's own files, and GIFs those of the configured GIF
    // service; a message naming any other address is never fetched, so a requester
    // cannot make a staff desktop ask a host of their choosing.
    if (!fileUrl.startsWith(u"http")) {
        // The base is joined as plain text, so the path must bring its own leading slash; without
        // it "x.png" would run on from the end of the base.
        if (!fileUrl.startsWith(u'/') || fileUrl.startsWith(u"//") || fileUrl.contains(u'\\'))
            return {};
        return ApiConfig::baseUrl() + fileUrl;
    }
    const QUrl url(fileUrl, QUrl::StrictMode);
    if (!url.isValid() || (url.scheme() != u"https" && url.scheme() != u"http") || !url.userInfo().isEmpty())
        return {};
    if (sameOrigin(url, QUrl(ApiConfig::baseUrl())))
        return fileUrl;
    // GIFs only at the GIF service's own scheme, host and port: neither a sibling host
    // of its domain nor another port of its host.
    const QUrl gif(GifConfig::baseUrl());
    // Only the path is tested for the ending: "/x.gif?s=1" passes and "/x?f=.gif" does not. With
    // no GIF host configured, this branch accepts nothing.
    if (url.path().toLower().endsWith(u".gif") && !gif.host().isEmpty() && sameOrigin(url, gif))
        return fileUrl;
    return {};
}

QString statusLabel(TicketStatus status)
{
    return L10n::trIn(QStringLiteral("ticket chat"), QString::fromLatin1(rowOf(status).label));
}

unsigned int statusColour(TicketStatus status)
{
    return rowOf(status).colour;
}

bool PendingMessage::carriesFile() const
{
    const QString trimmed = fileName.trimmed();
    return !trimmed.isEmpty() && fileName != u"null";
}

bool isTwin(const PendingMessage &pending, const TicketMessage &incoming)
{
    // A pending message created with no signed-in user has an empty author id and must not match a
    // message whose author id is empty too.
    if (pending.authorId.isEmpty() || pending.authorId != incoming.author().id())
        return false;
    const bool incomingFile = !incoming.attachments().isEmpty();
    const bool pendingFile = pending.carriesFile();
    if (incomingFile && pendingFile) {
        const TicketAttachment &first = incoming.attachments().first();
        // Once the upload's address is known it decides alone: two files of the same name at
        // different addresses are not twins.
        if (!pending.uploadedUrl.isEmpty())
            return pending.uploadedUrl == first.fileUrl();
        return (pending.uploadedName.isEmpty() ? pending.fileName : pending.uploadedName) == first.fileName();
    }
    if (incomingFile != pendingFile)
        return false;
    return pending.content == incoming.content();
}

// 120 messages give 70, so 70 to 119 are kept; 50 or fewer give 0 and the whole conversation is
// kept.
int firstKeptIndex(int total)
{
    return total > kPageSize ? total - kPageSize : 0;
}

// loadedCount must count only messages taken from the end of the same list, not ones the channel
// added since, or the pages would shift. With 120 messages and 50 loaded, 70 remain and the page
// is [20, 70) with older ones left; with 100 loaded it is [0, 20) and the last.
std::optional<Page> olderPage(int total, int loadedCount)
{
    const int remaining = total - loadedCount;
    if (remaining <= 0)
        return std::nullopt;
    const int start = std::max(0, remaining - kPageSize);
    return Page{start, remaining, start > 0};
}

} // namespace ticketchat

namespace ticketchat {

// With no active role both comparisons are false, so the answer is no.
bool mayChangeStatus(const std::optional<UserRole> &activeRole)
{
    return activeRole == UserRole::ADMIN || activeRole == UserRole::SUPPORT;
}

} // namespace ticketchat
