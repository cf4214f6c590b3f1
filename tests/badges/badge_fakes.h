#pragma once

// Platform fakes for the badge screens: a printer and a share layer that record what
// they were given and fail on request, so no dialog or file ever appears in a test.

#include "platform/ui/document_printer.h"
#include "platform/ui/share.h"
#include "services/badges/ui/badge_document.h"

#include <QBuffer>
#include <QPdfWriter>
#include <QStringList>

#include <stdexcept>

class FakePrinter : public DocumentPrinter
{
public:
    QStringList jobs;
    QList<QByteArray> documents; // what the paint routine drew, as PDF bytes
    bool fail = false;
    bool cancel = false;

    QCoro::Task<bool> print(QWidget *, QString jobName, std::function<void(QPagedPaintDevice &)> paint) override
    {
        jobs << jobName;
        if (fail)
            throw std::runtime_error("printer on fire");
        if (cancel)
            co_return false;
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        {
            QPdfWriter writer(&buffer);
            writer.setResolution(72);
            paint(writer);
        }
        documents << bytes;
        co_return true;
    }
};

class FakeShare : public Share
{
public:
    QStringList fileNames;
    QList<QByteArray> files;
    QStringList texts;
    QStringList copied;
    bool fail = false;

    QCoro::Task<QString> sharePdf(QByteArray bytes, QString fileName) override
    {
        if (fail)
            throw std::runtime_error("disk full");
        fileNames << fileName;
        files << bytes;
        co_return QStringLiteral("/downloads/") + fileName;
    }
    void shareText(const QString &text, const QString &) override
    {
        if (fail)
            throw std::runtime_error("no share target");
        texts << text;
    }
    void copyText(const QString &text) override
    {
        if (fail)
            throw std::runtime_error("clipboard busy");
        copied << text;
    }
};
