/*
 * Fills in a streamed download request for an attachment, with its size cap, time limit and owner,
 * and lets StreamedDownload save it to the downloads folder.
 */
#include "services/tickets/attachment_download.h"

#include "services/media_cache.h"
#include "utils/download_file.h"
#include "utils/url_encoding.h"

QCoro::Task<QString> downloadAttachment(QString url, QString fileName, QObject *owner)
{
    StreamedDownload::Request request;
    request.url = UrlEncoding::toUrl(url);
    request.maxBytes = MediaCache::kPlaybackCap;
    request.wholeLimit = std::chrono::milliseconds(kAttachmentDownloadLimitMs);
    request.owner = owner;
    co_return co_await StreamedDownload::saveTo(std::move(request), downloadsFolder(), fileName);
}
