/*
 * Lets the user choose a file through a shared picker, created on first use. The desktop picker
 * opens a chooser without blocking, suspends until dialogResult() has its answer, then reads the
 * selection and disposes of the dialog.
 */
#include "platform/ui/file_picker.h"

#include "platform/ui/dialog_result.h"

#include <QFileDialog>
#include <QStandardPaths>

namespace {
std::shared_ptr<FilePicker> &filePickerSlot()
{
    static std::shared_ptr<FilePicker> layer;
    return layer;
}
} // namespace

std::shared_ptr<FilePicker> FilePicker::instance()
{
    if (!filePickerSlot())
        filePickerSlot() = std::make_shared<DesktopFilePicker>();
    return filePickerSlot();
}

void FilePicker::setInstance(std::shared_ptr<FilePicker> layer)
{
    filePickerSlot() = std::move(layer);
}

QCoro::Task<std::optional<QString>> DesktopFilePicker::pickFile(QPointer<QWidget> parent, QString title,
                                                                QString filterName, QStringList patterns)
{
    // Guarded because the chooser is a child of the parent's window and can be deleted with it
    // during the wait.
    QPointer<QFileDialog> dialog = new QFileDialog(parent ? parent->window() : nullptr, title,
                                                   QStandardPaths::writableLocation(QStandardPaths::HomeLocation));
    dialog->setFileMode(QFileDialog::ExistingFile);
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    // For example, "Documents" with "*.pdf" and "*.txt" gives "Documents (*.pdf *.txt)".
    if (!patterns.isEmpty())
        dialog->setNameFilter(filterName + QStringLiteral(" (") + patterns.join(QLatin1Char(' ')) + QLatin1Char(')'));
    // The dialog must outlive its closing, since the selection is read from it afterwards.
    dialog->setAttribute(Qt::WA_DeleteOnClose, false);
    dialog->open();
    const int result = co_await dialogResult(dialog.data());
    if (!dialog)
        co_return std::nullopt;
    const QStringList files = dialog->selectedFiles();
    dialog->deleteLater();
    // A cancelled chooser can still have a file selected, so the result code decides first.
    if (result != QDialog::Accepted || files.isEmpty() || files.first().isEmpty())
        co_return std::nullopt;
    co_return files.first();
}
