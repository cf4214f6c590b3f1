#pragma once

#include <QString>

#include <memory>

// The answer of the operating system to "open this".
struct OpenResult
{
    bool ok = false;
    QString message;
};

// Hands a file or an address to the operating system's default application.
class FileOpener
{
public:
    virtual ~FileOpener() = default;
    virtual OpenResult openFile(const QString &path) = 0;
    virtual OpenResult openUrl(const QString &url) = 0;
    // Whether an address of this kind has a handler here: web and file addresses do on
    // a desktop; anything else is refused before it is handed over.
    virtual bool canOpenUrl(const QString &url);

    static std::shared_ptr<FileOpener> instance();
    // Null restores the system layer.
    static void setInstance(std::shared_ptr<FileOpener> layer);
};

class DesktopFileOpener : public FileOpener
{
public:
    OpenResult openFile(const QString &path) override;
    OpenResult openUrl(const QString &url) override;
};
