#pragma once

#include <QCoroTask>
#include <QString>

#include <chrono>

class QWidget;

// Downloads a booking's attachment and opens it with the desktop's default application,
// with a waiting dialog while it downloads and an error dialog when anything fails.
//
// Only documents, images, audio and video are opened: anything else (programs, scripts,
// launchers) is saved to the downloads folder and never run, and the user is told where
// it went.
class DocumentOpener
{
public:
    static constexpr std::chrono::milliseconds kDefaultDownloadTimeout{60000};
    // The same cap as the attachment previews: a larger document is refused, with a
    // message, before it fills the memory or the disk.
    static constexpr qint64 kMaxDownloadBytes = 20 * 1024 * 1024;

    // Never fails outward. `context` is the asking view: dialogs are shown only while
    // it is alive and visible; the waiting dialog closes in every outcome.
    static QCoro::Task<void> openDocument(QWidget *context, QString url);

    // The whole download, from request to last byte, must finish within this time.
    static void setDownloadTimeout(std::chrono::milliseconds timeout);
    static std::chrono::milliseconds downloadTimeout();

    // Whether a file of this name may be handed to its default application.
    static bool isAllowedToOpen(const QString &fileName);
};
