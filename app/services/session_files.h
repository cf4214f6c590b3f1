#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// Files the app writes for the signed-in user's session (documents opened from a
// booking, calendar files, voice recordings): they live in one folder of the user's own
// cache that only the user can read, and leave with the session.
namespace SessionFiles {

// The folder, made when missing, with owner-only rights (an empty text when it cannot be
// made).
QString folder();

// Writes `bytes` to a new file in the folder, named `name` or, when that is taken,
// "name (1).ext" and so on; readable and writable by the user only. Answers its path.
// Throws FileSystemError when it cannot be written.
QString write(const QString &name, const QByteArray &bytes);

// Makes an existing file of the folder the user's only.
void restrict(const QString &path);

// Removes the folder and everything in it (sign-out).
void clear();

// Puts the folder under `folder` instead of the user's cache; none restores it.
void setCacheFolderForTesting(std::optional<QString> folder);

} // namespace SessionFiles
