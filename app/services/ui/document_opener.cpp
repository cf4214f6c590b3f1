#include "services/ui/document_opener.h"

#include "l10n/l10n.h"
#include "utils/error_message.h"
#include "platform/standard_folders.h"
#include "platform/ui/file_opener.h"
#include "utils/download_file.h"
#include "utils/file_utils.h"
#include "widgets/common/overlay_dialogs.h"

#include <QCoroNetworkReply>
#include <QFile>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <QScopeGuard>
#include <QTimer>
#include <QWidget>

#include <array>
#include <memory>
#include <stdexcept>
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

// A document over the cap: it is neither read whole into memory nor written anywhere.
class DocumentTooLarge : public std::runtime_error
{
public:
    DocumentTooLarge() : std::runtime_error("The document is larger than the download cap") {}
};

QCoro::Task<QByteArray> fetch(QString url, std::chrono::milliseconds timeout)
{
    QNetworkAccessManager nam;
    QNetworkRequest request{QUrl(url)};
    std::unique_ptr<QNetworkReply> reply(nam.get(request));

    // One timer over the whole exchange: the reply's transfer time-out only measures
    // silence, and a server that trickles bytes would never trip it.
    bool timedOut = false;
    QTimer deadline;
    deadline.setSingleShot(true);
    QObject::connect(&deadline, &QTimer::timeout, reply.get(), [&timedOut, r = reply.get()] {
        timedOut = true;
        r->abort();
    });
    deadline.start(timeout);

    // The announced length stops it before the first byte; a reply that announces
    // nothing (or less than it sends) is stopped once it passes the cap.
    bool tooLarge = false;
    QObject::connect(reply.get(), &QNetworkReply::downloadProgress, reply.get(),
                     [&tooLarge, r = reply.get()](qint64 received, qint64 total) {
                         if (received > DocumentOpener::kMaxDownloadBytes
                             || total > DocumentOpener::kMaxDownloadBytes) {
                             tooLarge = true;
                             r->abort();
                         }
                     });

    co_await qCoro(reply.get()).waitForFinished();
    deadline.stop();

    if (tooLarge)
        throw DocumentTooLarge();

    if (timedOut) {
        throw std::runtime_error(
            QStringLiteral("The download timed out after %1 s")
                .arg(double(timeout.count()) / 1000.0)
                .toStdString());
    }
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (!status.isValid())
        throw std::runtime_error(reply->errorString().toStdString());
    if (status.toInt() != 200)
        throw std::runtime_error("Failed to download file: " + std::to_string(status.toInt()));
    co_return reply->readAll();
}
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
        const QByteArray bytes = co_await fetch(url, downloadTimeout());
        const QString name = FileUtils::getFileName(url);
        QString path;
        if (isAllowedToOpen(name))
            path = writeNewFile(StandardFolders::instance()->temporary(), name, bytes);
        // The type is judged again on the name written, the one the opener sees: a
        // collision suffix must never turn a document into something runnable.
        if (!path.isEmpty() && isAllowedToOpen(QFileInfo(path).fileName())) {
            closeWaiting();
            const OpenResult answer = FileOpener::instance()->openFile(path);
            if (!answer.ok && mounted())
                MessageOverlay::showError(context, answer.message);
        } else {
            if (!path.isEmpty())
                QFile::remove(path);
            const QString path = co_await downloadFile(name, bytes);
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
    } catch (const DocumentTooLarge &) {
        failure = L10n::trArgs(QStringLiteral("The document is larger than %s MB, so it was not downloaded."),
                               {int(kMaxDownloadBytes / (1024 * 1024))});
    } catch (...) {
        failure = mensagemDeErro(std::current_exception(), ServiceMessage::asItStands);
    }

    closeWaiting();
    if (!failure.isEmpty() && mounted()) {
        MessageOverlay::showError(
            context, L10n::trArgs(QStringLiteral("Failed to open document: %s"), {failure}));
    }
}
