#pragma once

#include <QCoroTask>
#include <QPointer>
#include <QString>

#include <memory>
#include <optional>

class QWidget;

// Lets the user choose one image file. The answer is the file's path, or nothing when
// the user backed out. The file is handed over as it is: no scaling, no re-encoding.
class ImagePicker
{
public:
    virtual ~ImagePicker() = default;
    // `parent` places the chooser over its window; it may be gone by the time the
    // user answers.
    virtual QCoro::Task<std::optional<QString>> pickImage(QPointer<QWidget> parent) = 0;

    static std::shared_ptr<ImagePicker> instance();
    // Null restores the desktop layer.
    static void setInstance(std::shared_ptr<ImagePicker> layer);
};

// The desktop's file chooser, limited to the image types the service takes. Shown
// without a nested event loop: the chooser opens and its answer is awaited.
class DesktopImagePicker : public ImagePicker
{
public:
    QCoro::Task<std::optional<QString>> pickImage(QPointer<QWidget> parent) override;
};
