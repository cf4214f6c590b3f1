#include "platform/ui/document_printer.h"

#include <QCoroSignal>
#include <QPageLayout>
#include <QPageSize>
#include <QPointer>
#include <QPrintDialog>
#include <QPrinter>

#include <stdexcept>

namespace {
std::shared_ptr<DocumentPrinter> &slot()
{
    static std::shared_ptr<DocumentPrinter> layer;
    return layer;
}
} // namespace

std::shared_ptr<DocumentPrinter> DocumentPrinter::instance()
{
    if (!slot())
        slot() = std::make_shared<SystemDocumentPrinter>();
    return slot();
}

void DocumentPrinter::setInstance(std::shared_ptr<DocumentPrinter> layer)
{
    slot() = std::move(layer);
}

QCoro::Task<bool> SystemDocumentPrinter::print(QWidget *context, QString jobName,
                                               std::function<void(QPagedPaintDevice &)> paint)
{
    auto printer = std::make_shared<QPrinter>(QPrinter::HighResolution);
    printer->setDocName(jobName);
    printer->setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(0, 0, 0, 0),
                                       QPageLayout::Point));
    printer->setFullPage(true);
    QPointer<QPrintDialog> dialog = new QPrintDialog(printer.get(), context ? context->window() : nullptr);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowTitle(jobName);
    dialog->open();
    auto finished = qCoro(dialog.data(), &QDialog::finished);
    const int result = co_await std::move(finished);
    if (result != QDialog::Accepted)
        co_return false;
    if (!printer->isValid())
        throw std::runtime_error("the chosen printer is not available");
    paint(*printer);
    if (printer->printerState() == QPrinter::Error)
        throw std::runtime_error("the printer reported an error");
    co_return true;
}
