#pragma once

#include <QCoroTask>
#include <QJsonObject>
#include <QString>

// Uploads the file at `path` as a ticket attachment named `fileName` ("/api/upload/
// attachment", one multipart part "file"), read from the disk as it goes out so a large
// file never sits whole in memory. Same headers, cookie, 300 s limit and failures as
// ApiService's uploads; FileSystemError when the file cannot be opened.
QCoro::Task<QJsonObject> uploadAttachmentFile(QString path, QString fileName);
