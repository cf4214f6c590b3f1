#include "platform/media/system_document_printer.h"

#include "platform/ui/dialog_result.h"

#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QPageLayout>
#include <QPageSize>
#include <QPointer>
#include <QPrintDialog>
#include <QPrinter>

#include <memory>
#include <stdexcept>

namespace {

// "Print to file" proposes the job's name as the file's, but the toolkit first takes
// whatever follows the name's last full stop for an extension and drops it, so a job
// named after "Ribeirão Têxtil S.A." would be saved as "…Têxtil S.pdf". The whole job
// name is proposed instead, in the folder the dialog chose, without the characters no
// file name may hold.
void proposeFileName(QPrintDialog *dialog, const QString &jobName)
{
    auto *field = dialog->findChild<QLineEdit *>(QStringLiteral("filename"));
    if (!field || jobName.trimmed().isEmpty())
        return;
    QString name = jobName.trimmed();
    for (const QChar bad : {u'/', u'\\', u':', u'*', u'?', u'"', u'<', u'>', u'|'})
        name.replace(bad, u'-');
    if (!name.endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive))
        name += QStringLiteral(".pdf");
    const QString shown = field->text();
    const QDir folder = shown.isEmpty() ? QDir::home() : QFileInfo(shown).dir();
    field->setText(folder.filePath(name));
}

} // namespace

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
    proposeFileName(dialog, jobName);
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
