/*
 * Keeps the app's printer in one shared slot: a layer that was set, else the media module's, else
 * a fallback that refuses each job.
 */
#include "platform/ui/document_printer.h"

#include "platform/ui/media_module.h"

#include <memory>
#include <stdexcept>
#include <utility>

namespace {
std::shared_ptr<DocumentPrinter> &documentPrinterSlot()
{
    static std::shared_ptr<DocumentPrinter> layer;
    return layer;
}

// Where the media module is missing: the printer cannot take the job.
class UnavailablePrinter : public DocumentPrinter
{
public:
    QCoro::Task<bool> print(QWidget *, QString, std::function<void(QPagedPaintDevice &)>) override
    {
        // The co_return below is never reached but makes this a coroutine, so the exception
        // surfaces when the task is awaited, not at the call.
        throw std::runtime_error("printing is not available on this computer");
        co_return false;
    }
};
} // namespace

std::shared_ptr<DocumentPrinter> DocumentPrinter::instance()
{
    if (!documentPrinterSlot())
        documentPrinterSlot() = MediaModule::createDocumentPrinter();
    // The fallback stays in the slot as well, so the module is not asked again until
    // setInstance(nullptr) empties it.
    if (!documentPrinterSlot())
        documentPrinterSlot() = std::make_shared<UnavailablePrinter>();
    return documentPrinterSlot();
}

void DocumentPrinter::setInstance(std::shared_ptr<DocumentPrinter> layer)
{
    documentPrinterSlot() = std::move(layer);
}
