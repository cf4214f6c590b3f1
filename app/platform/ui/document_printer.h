#pragma once

#include <QCoroTask>
#include <QString>

#include <functional>
#include <memory>

class QPagedPaintDevice;
class QWidget;

// Sends a document to the platform's print dialog. Qt has no renderer for PDF bytes,
// so the document comes as the routine that paints its pages onto the printer (the same
// routine that writes the PDF). The dialog offers A4 and shows `jobName`.
class DocumentPrinter
{
public:
    virtual ~DocumentPrinter() = default;
    // True when the document went to the printer, false when the user cancelled.
    // Throws std::runtime_error when the printer cannot take the job; `paint` may throw.
    virtual QCoro::Task<bool> print(QWidget *context, QString jobName,
                                    std::function<void(QPagedPaintDevice &)> paint) = 0;

    static std::shared_ptr<DocumentPrinter> instance();
    // Null restores the system layer (Qt PrintSupport, in the media module).
    static void setInstance(std::shared_ptr<DocumentPrinter> layer);
};
