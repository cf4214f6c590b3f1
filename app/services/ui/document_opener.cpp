#include "services/ui/document_opener.h"

#include "l10n/l10n.h"
#include "utils/error_message.h"
#include "platform/ui/file_opener.h"
#include "utils/download_file.h"
#include "utils/streamed_download.h"
#include "utils/file_utils.h"
#include "widgets/common/overlay_dialogs.h"
#include "services/session_files.h"

#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QScopeGuard>
#include <QWidget>

#include <array>
#include <string_view>

namespace {
std::chrono::milliseconds &timeoutSlot()
{
    static std::chrono::milliseconds timeout = DocumentOpener::kDefaultDownloadTimeout;
    return timeout;
}

// Types whose default applications only show content.
constexpr std::array<std::string_view, 26> kOpenable = {
    "pdf", "doc", "docx", "xls", "xlsx", "csv", "txt",                 // documents
    "jpg", "jpeg", "png", "gif", "webp", "bmp",                        // images
    "mp3", "wav", "ogg", "oga", "m4a", "aac", "flac",                  // audio
    "mp4", "m4v", "mov", "webm", "mkv", "avi",                         // video
};

} // namespace

void DocumentOpener::setDownloadTimeout(std::chrono::milliseconds timeout)
{
    timeoutSlot() = timeout;
}

std::chrono::milliseconds DocumentOpener::downloadTimeout()
{
    return timeoutSlot();
}

bool DocumentOpener::isAllowedToOpen(const QString &fileName)
{
    const QString name = safeFileName(fileName);
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    if (dot <= 0)
        return false;
    const QByteArray ext = name.mid(dot + 1).toLower().toUtf8();
    const std::string_view e(ext.constData(), size_t(ext.size()));
    return std::find(kOpenable.begin(), kOpenable.end(), e) != kOpenable.end();
}

QCoro::Task<void> DocumentOpener::openDocument(QWidget *contextWidget, QString url)
{
    const QPointer<QWidget> context(contextWidget);
    const auto mounted = [&context] { return context && context->isVisible(); };

    QPointer<WaitingOverlay> waiting;
    if (mounted()) {
        waiting = new WaitingOverlay(context, L10n::tr(QStringLiteral("Downloading document...")));
        waiting->setObjectName(QStringLiteral("documentWaitingDialog"));
        waiting->open();
    }
    // The dialog lives on the window, so it is closed here whatever happened to the view.
    const auto closeWaiting = [&waiting] {
        if (waiting)
            waiting->dismiss();
    };
    const auto guard = qScopeGuard(closeWaiting);

    QString failure;
    try {
        const QString name = FileUtils::getFileName(url);
        StreamedDownload::Request request;
        request.url = QUrl(url);
        request.maxBytes = kMaxDownloadBytes;
        request.wholeLimit = downloadTimeout();
        // Closing the asking view stops the download and leaves no file.
        request.owner = contextWidget;
        if (isAllowedToOpen(name)) {
            // A document of the session goes to the user's own cache, readable by the user
            // alone, and leaves with the session.
            const QString folder = SessionFiles::folder();
            if (folder.isEmpty())
                throw FileSystemError("The session folder cannot be made");
            const QString path = co_await StreamedDownload::saveTo(std::move(request), folder, name);
            SessionFiles::restrict(path);
            // The type is judged again on the name written, the one the opener sees: a
            // collision suffix must never turn a document into something runnable.
            if (!isAllowedToOpen(QFileInfo(path).fileName())) {
                QFile::remove(path);
                throw FileSystemError("The saved name is not of an openable type");
            }
            closeWaiting();
            const OpenResult answer = FileOpener::instance()->openFile(path);
            if (!answer.ok && mounted())
                MessageOverlay::showError(context, answer.message);
        } else {
            const QString path = co_await StreamedDownload::saveTo(std::move(request), downloadsFolder(), name);
            closeWaiting();
            if (mounted()) {
                auto *saved = new MessageOverlay(
                    context, L10n::tr(QStringLiteral("File saved")),
                    L10n::trArgs(QStringLiteral("This type of file is not opened automatically. It was saved to %s"),
                                 {path}));
                saved->setObjectName(QStringLiteral("documentSavedDialog"));
                saved->open();
            }
        }
    } catch (const DownloadTooLargeError &) {
        failure = L10n::trArgs(QStringLiteral("The document is larger than %s MB, so it was not downloaded."),
                               {int(kMaxDownloadBytes / (1024 * 1024))});
    } catch (const DownloadCancelled &) {
        // The view is gone: nobody is left to tell.
    } catch (...) {
        failure = mensagemDeErro(std::current_exception(), ServiceMessage::asItStands);
    }

    closeWaiting();
    if (!failure.isEmpty() && mounted()) {
        MessageOverlay::showError(
            context, L10n::trArgs(QStringLiteral("Failed to open document: %s"), {failure}));
    }
}
