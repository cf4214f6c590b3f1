/*
 * Lets the user choose a picture through a shared picker, created on first use. The desktop picker
 * opens a chooser in the pictures folder, suspends until dialogResult() reports how it ended, and
 * returns the chosen path or nothing.
 */
#include "platform/ui/image_picker.h"

#include "l10n/l10n.h"
#include "platform/ui/dialog_result.h"

#include <QFileDialog>
#include <QStandardPaths>

namespace {
std::shared_ptr<ImagePicker> &imagePickerSlot()
{
    static std::shared_ptr<ImagePicker> layer;
    return layer;
}
} // namespace

std::shared_ptr<ImagePicker> ImagePicker::instance()
{
    if (!imagePickerSlot())
        imagePickerSlot() = std::make_shared<DesktopImagePicker>();
    return imagePickerSlot();
}

void ImagePicker::setInstance(std::shared_ptr<ImagePicker> layer)
{
    imagePickerSlot() = std::move(layer);
}

QCoro::Task<std::optional<QString>> DesktopImagePicker::pickImage(QPointer<QWidget> parent)
{
    // The parent is checked now, while the dialog is guarded for later: it belongs to the parent's
    // window and can be deleted with it during the wait.
    QPointer<QFileDialog> dialog =
        new QFileDialog(parent ? parent->window() : nullptr, L10n::tr("Choose a picture"),
                        QStandardPaths::writableLocation(QStandardPaths::PicturesLocation));
    dialog->setFileMode(QFileDialog::ExistingFile);
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    dialog->setNameFilter(L10n::tr("Images") + QString::fromLatin1(" (*.png *.jpg *.jpeg *.gif *.webp)"));
    // Closing must not delete the dialog, because selectedFiles() is read after it has closed.
    dialog->setAttribute(Qt::WA_DeleteOnClose, false);
    // open() shows the chooser window-modal and returns at once; the answer comes
    // with finished().
    dialog->open();
    const int result = co_await dialogResult(dialog.data());
    // A dialog deleted while open also ends the wait, as Rejected, and there is nothing left to
    // read or delete.
    if (!dialog)
        co_return std::nullopt;
    const QStringList files = dialog->selectedFiles();
    dialog->deleteLater();
    // The result code counts as well as the list, since a cancelled chooser may still have a file
    // selected.
    if (result != QDialog::Accepted || files.isEmpty() || files.first().isEmpty())
        co_return std::nullopt;
    co_return files.first();
}
