#include "services/tickets/attachment_download.h"

#include "utils/download_file.h"
#include "utils/url_encoding.h"

#include <QCoroNetworkReply>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <QTimer>

#include <memory>

namespace {
QNetworkAccessManager &client()
{
    static auto *manager = [] {
        auto *m = new QNetworkAccessManager;
        m->setRedirectPolicy(QNetworkRequest::NoLessSafeRedirectPolicy);
        return m;
    }();
    return *manager;
}
} // namespace

QCoro::Task<QString> downloadAttachment(QString url, QString fileName)
{
    const QUrl address = UrlEncoding::toUrl(url);
    if (!address.isValid() || (address.scheme() != QLatin1String("http") && address.scheme() != QLatin1String("https")))
        throw DownloadError("The file's address is not valid");
    QNetworkRequest request(address);
    request.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
    std::unique_ptr<QNetworkReply, void (*)(QNetworkReply *)> reply(client().get(request),
                                                                     [](QNetworkReply *r) { r->deleteLater(); });
    QTimer limit;
    limit.setSingleShot(true);
    QObject::connect(&limit, &QTimer::timeout, reply.get(), &QNetworkReply::abort);
    limit.start(kAttachmentDownloadLimitMs);
    co_await qCoro(reply.get()).waitForFinished(std::chrono::milliseconds(kAttachmentDownloadLimitMs + 1000));
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (reply->error() == QNetworkReply::OperationCanceledError)
        throw DownloadError("The download took too long");
    if (status != 200 && reply->error() != QNetworkReply::NoError && status == 0)
        throw DownloadError(reply->errorString().toStdString());
    if (status != 200)
        throw DownloadError(QStringLiteral("The server answered %1").arg(status).toStdString());
    const QByteArray body = reply->readAll();
    co_return co_await downloadFile(fileName, body);
}
