#pragma once

#include <QByteArray>
#include <QCoroTask>
#include <QString>

#include <memory>

// Hands things to the user outside the app. This desktop has no share sheet: a PDF is
// saved into the downloads folder and a text goes to the clipboard.
class Share
{
public:
    virtual ~Share() = default;
    // Answers where the file went. Throws on failure (FileSystemError when the file
    // cannot be written).
    virtual QCoro::Task<QString> sharePdf(QByteArray bytes, QString fileName) = 0;
    // Throws when the clipboard cannot take the text.
    virtual void shareText(const QString &text, const QString &subject) = 0;
    virtual void copyText(const QString &text) = 0;

    static std::shared_ptr<Share> instance();
    // Null restores the system layer.
    static void setInstance(std::shared_ptr<Share> layer);
};

class DesktopShare : public Share
{
public:
    QCoro::Task<QString> sharePdf(QByteArray bytes, QString fileName) override;
    void shareText(const QString &text, const QString &subject) override;
    void copyText(const QString &text) override;
};
