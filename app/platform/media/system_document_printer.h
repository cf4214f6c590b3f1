#pragma once

#include "platform/ui/document_printer.h"

// QtPrintSupport: a non-modal print dialog, then the pages painted onto the printer.
class SystemDocumentPrinter : public DocumentPrinter
{
public:
    QCoro::Task<bool> print(QWidget *context, QString jobName,
                            std::function<void(QPagedPaintDevice &)> paint) override;
};
