#pragma once

#include <QCoroTask>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

class QWidget;

// Lets the user choose one existing file. The answer is its path (the file is not
// read), or nothing when the user backed out.
class FilePicker
{
public:
    virtual ~FilePicker() = default;
    // `patterns` ("*.pdf", ...) limit the choice under the filter name `filterName`;
    // empty: any file.
    virtual QCoro::Task<std::optional<QString>> pickFile(QPointer<QWidget> parent, QString title,
                                                         QString filterName, QStringList patterns) = 0;

    static std::shared_ptr<FilePicker> instance();
    // Null restores the desktop layer.
    static void setInstance(std::shared_ptr<FilePicker> layer);
};

// The desktop's file chooser, shown without a nested event loop.
class DesktopFilePicker : public FilePicker
{
public:
    QCoro::Task<std::optional<QString>> pickFile(QPointer<QWidget> parent, QString title, QString filterName,
                                                 QStringList patterns) override;
};
