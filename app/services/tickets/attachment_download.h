#pragma once

#include <QCoroTask>
#include <QString>

#include <stdexcept>

// A download that ended without a file; its text says why (a status, a transport
// error) and is shown to the user.
class DownloadError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// Fetches an attachment with a plain GET (no session cookie: attachment addresses are
// public to whoever holds them) and saves it in the downloads folder under the safe
// form of `fileName`, never replacing a file. Answers the path written. Anything but a
// 200 reply throws DownloadError; a file that cannot be written throws FileSystemError.
QCoro::Task<QString> downloadAttachment(QString url, QString fileName);

// Limit of one download, over the whole exchange.
inline constexpr int kAttachmentDownloadLimitMs = 300000;
