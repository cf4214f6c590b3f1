/*
 * Holds the shared layer that hands files and texts to the user, creating the desktop one on first
 * use or after a null was set. PDFs go through downloadFile, while both text calls end at the
 * clipboard.
 */
#include "platform/ui/share.h"

#include "utils/download_file.h"

#include <QClipboard>
#include <QGuiApplication>

#include <stdexcept>

namespace {
std::shared_ptr<Share> &shareSlot()
{
    static std::shared_ptr<Share> layer;
    return layer;
}
} // namespace

std::shared_ptr<Share> Share::instance()
{
    if (!shareSlot())
        shareSlot() = std::make_shared<DesktopShare>();
    return shareSlot();
}

void Share::setInstance(std::shared_ptr<Share> layer)
{
    shareSlot() = std::move(layer);
}

QCoro::Task<QString> DesktopShare::sharePdf(QByteArray bytes, QString fileName)
{
    // Both arguments are by-value parameters kept in the coroutine's frame, so they outlive the
    // await below.
    auto task = downloadFile(fileName, bytes);
    const QString path = co_await std::move(task);
    co_return path;
}

// The subject is dropped, as only the text goes to the clipboard.
void DesktopShare::shareText(const QString &text, const QString &)
{
    copyText(text);
}

void DesktopShare::copyText(const QString &text)
{
    QClipboard *clipboard = QGuiApplication::clipboard();
    if (!clipboard)
        throw std::runtime_error("no clipboard is available");
    clipboard->setText(text);
}
