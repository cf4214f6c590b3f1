#pragma once

#include "utils/streamed_download.h"

#include <QCoroTask>
#include <QString>

class QObject;

// Fetches an attachment with a plain GET (no session cookie: attachment addresses are
// public to whoever holds them) and streams it into the downloads folder under the safe
// form of `fileName`, never replacing a file. Answers the path written. The download
// stops, leaving no file, when `owner` is destroyed (a null owner runs it to the end).
// Throws what StreamedDownload::saveTo throws: DownloadError for a reply other than
// 200, DownloadTooLargeError over the largest file a chat carries, FileSystemError for
// a file that cannot be written, the transport failures for the exchange itself.
QCoro::Task<QString> downloadAttachment(QString url, QString fileName, QObject *owner = nullptr);

// Limit of one download, over the whole exchange.
inline constexpr int kAttachmentDownloadLimitMs = 300000;
