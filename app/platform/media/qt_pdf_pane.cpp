/*
 * Shows a PDF by tying a Qt document, its view and a small adapter object together. The factory
 * builds the pane; load then hands a device to the document, whose status changes reach the one
 * listener, and the listener asks the pane for status, page count or error text. Two lifetimes
 * meet here: the document, the pane and the loaded device go with the owner, while the view goes
 * with its parent widget.
 */
#include "platform/media/qt_pdf_pane.h"

#include <QIODevice>
#include <QPdfDocument>
#include <QPdfView>
#include <QPointer>

namespace {

// There is no default case, so the compiler can warn when Qt gains an enumerator; the return after
// the switch answers for a value outside the listed ones.
QString describe(QPdfDocument::Error error)
{
    switch (error) {
    case QPdfDocument::Error::None: return QStringLiteral("Load");
    case QPdfDocument::Error::Unknown: return QStringLiteral("Unknown error");
    case QPdfDocument::Error::DataNotYetAvailable: return QStringLiteral("The document is not complete");
    case QPdfDocument::Error::FileNotFound: return QStringLiteral("The document was not found");
    case QPdfDocument::Error::InvalidFileFormat: return QStringLiteral("The file is not a valid PDF document");
    case QPdfDocument::Error::IncorrectPassword: return QStringLiteral("The document is protected by a password");
    case QPdfDocument::Error::UnsupportedSecurityScheme:
        return QStringLiteral("The document's protection is not supported");
    }
    return QStringLiteral("Unknown error");
}

// The document belongs to the page that asked (as the view belongs to its host), and
// this pane to the document: all of it goes with the page.
class QtPdfPane : public QObject, public PdfPane
{
public:
    QtPdfPane(QWidget *parent, QObject *owner)
        : m_document(new QPdfDocument(owner)), m_view(new QPdfView(parent))
    {
        // As a child of the document, the pane is deleted with it, so m_document stays valid for
        // the pane's whole life.
        setParent(m_document);
        m_view->setDocument(m_document);
        m_view->setPageMode(QPdfView::PageMode::MultiPage);
        m_view->setZoomMode(QPdfView::ZoomMode::FitToWidth);
        m_view->setPageSpacing(12);
        // The listener gets no arguments and has to call status() itself. With the pane as
        // context, the connection ends when the pane does.
        connect(m_document, &QPdfDocument::statusChanged, this, [this] {
            if (m_listener)
                m_listener();
        });
    }

    QWidget *widget() const override { return m_view; }
    QPdfView *view() const override { return m_view; }
    QPdfDocument *document() const override { return m_document; }
    void load(QIODevice *device) override
    {
        // The document reads from the device after this call returns, so the device must live as
        // long as the document; the caller gives up ownership.
        device->setParent(m_document);
        m_document->load(device);
    }
    Status status() const override
    {
        switch (m_document->status()) {
        case QPdfDocument::Status::Ready: return Status::ready;
        case QPdfDocument::Status::Loading: return Status::loading;
        // A document that has not been given a device is Null and therefore reads as failed, so
        // status() tells something useful only after load().
        case QPdfDocument::Status::Null:
        case QPdfDocument::Status::Unloading:
        case QPdfDocument::Status::Error: break;
        }
        return Status::failed;
    }
    int pageCount() const override { return m_document->pageCount(); }
    QString errorText() const override { return describe(m_document->error()); }
    void setStatusListener(std::function<void()> listener) override { m_listener = std::move(listener); }

private:
    QPdfDocument *m_document;
    // The parent widget may delete the view before the document goes; widget() and view() then
    // answer null.
    QPointer<QPdfView> m_view;
    std::function<void()> m_listener;
};

} // namespace

// The caller must not delete the result: it is freed through the owner.
PdfPane *newQtPdfPane(QWidget *parent, QObject *owner)
{
    return new QtPdfPane(parent, owner);
}
