#pragma once

#include <QByteArray>
#include <QCoroTask>
#include <QString>

#include <stdexcept>

class QFile;

// A file that could not be written; its text names the path and the cause.
class FileSystemError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// Reduces a name that came from an address or a server to a plain base name: path
// separators, "..", control characters, the characters Windows refuses in a name
// (< > : " | ? *), direction and zero-width marks, look-alike slashes and dots or blanks
// at either end are removed, while letters, marks and digits of every script stay; a Windows device name ("CON",
// "nul.txt") gets a "_" before it; a long name is cut (keeping its extension, never
// inside a surrogate pair) to fit the file system's limit in encoded bytes. An empty
// result becomes "download".
QString safeFileName(const QString &name);

// Creates an empty file in `folder` under the safe form of `name`, never replacing a
// file: when the name is taken, " (1)", " (2)", ... go before the extension. Answers
// the path and leaves `file` open for writing. Throws FileSystemError.
QString createNewFile(const QString &folder, const QString &name, QFile &file);

// Writes `bytes` into `folder` under the safe form of `name`, never replacing a file:
// when the name is taken, " (1)", " (2)", ... go before the extension. Answers the path
// written. Throws FileSystemError.
QString writeNewFile(const QString &folder, const QString &name, const QByteArray &bytes);

// Writes `bytes` into `folder` under the safe form of `name`, replacing a file of that
// name only once the new one is complete: the bytes go to a temporary file beside it,
// which is then renamed over it, so a failed write leaves the old file whole. For the
// app's own exports, which keep one name. Answers the path written. Throws
// FileSystemError.
QString replaceFile(const QString &folder, const QString &name, const QByteArray &bytes);

// The user's downloads folder, or the documents folder when the platform has none.
QString downloadsFolder();

// Saves bytes in the user's downloads folder (the documents folder when the platform
// has none) and answers the path written. The caller shows its own confirmation.
QCoro::Task<QString> downloadFile(const QString &fileName, const QByteArray &bytes);
// The same, replacing a file of that name (see replaceFile).
QCoro::Task<QString> replaceDownload(const QString &fileName, const QByteArray &bytes);
