#pragma once

#include <QString>

#include <functional>

class QIODevice;
class QPdfDocument;
class QPdfView;
class QWidget;

// A PDF document and the view that shows it, made by the media module (Qt PDF): the
// viewer holds this pane and never touches Qt PDF itself. A plain interface with no
// code of its own, so the module needs nothing of the app to make one.
class PdfPane
{
public:
    enum class Status { loading, ready, failed };

    virtual ~PdfPane() = default;

    // The view, for layouts and focus; the pane lives as long as it does.
    virtual QWidget *widget() const = 0;
    virtual QPdfView *view() const = 0;
    virtual QPdfDocument *document() const = 0;
    // Starts reading the document from `device`, which the pane takes over.
    virtual void load(QIODevice *device) = 0;
    virtual Status status() const = 0;
    virtual int pageCount() const = 0;
    // The engine's reason for the last failure, in English (for the log).
    virtual QString errorText() const = 0;
    // Told whenever `status` changes.
    virtual void setStatusListener(std::function<void()> listener) = 0;
};
