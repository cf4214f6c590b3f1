#include "platform/media/system_document_printer.h"

#include "platform/ui/dialog_result.h"

#include <QPageLayout>
#include <QPageSize>
#include <QPointer>
#include <QPrintDialog>
#include <QPrinter>

#include <memory>
#include <stdexcept>

QCoro::Task<bool> SystemDocumentPrinter::print(QWidget *context, QString jobName,
                                               std::function<void(QPagedPaintDevice &)> paint)
{
    auto printer = std::make_shared<QPrinter>(QPrinter::HighResolution);
    printer->setDocName(jobName);
    printer->setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(0, 0, 0, 0),
                                       QPageLayout::Point));
    printer->setFullPage(true);
    QPointer<QWidget> asker(context);
    QPointer<QPrintDialog> dialog = new QPrintDialog(printer.get(), context ? context->window() : nullptr);
    dialog->setObjectName(QStringLiteral("documentPrintDialog"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowTitle(jobName);
    // The dialog lives on the window, but it belongs to the screen that asked: when
    // that screen goes (sign-out, user switch) the dialog goes with it, so nobody can
    // print the previous user's document.
    if (context) {
        QObject::connect(context, &QObject::destroyed, dialog.data(), [dialog] {
            if (dialog)
                dialog->reject();
        });
    }
    dialog->open();
    const int result = co_await dialogResult(dialog.data());
    if (result != QDialog::Accepted || (context && !asker))
        co_return false;
    if (!printer->isValid())
        throw std::runtime_error("the chosen printer is not available");
    paint(*printer);
    if (printer->printerState() == QPrinter::Error)
        throw std::runtime_error("the printer reported an error");
    co_return true;
}
