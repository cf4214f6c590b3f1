#include "widgets/common/plain_text.h"

#include <QApplication>
#include <QChildEvent>
#include <QLabel>
#include <QPointer>

namespace PlainText {
namespace {

void guard(QObject *object)
{
    auto *label = qobject_cast<QLabel *>(object);
    if (!label || label->textFormat() == Qt::PlainText || allowsMarkup(label))
        return;
    label->setTextFormat(Qt::PlainText);
}

// Watches every widget event of the application. A label is made plain at the first of
// these moments: it is polished (always before it is first shown, tooltips too, whose
// label is polished before it gets its text), styled, given a font, moved to another
// parent, or put into a parent after it was fully built. A label created with its
// parent is not a QLabel yet when the parent hears of it; it is looked at again as soon
// as the event loop runs.
class Guard : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        switch (event->type()) {
        case QEvent::Polish:
        case QEvent::ParentChange:
        case QEvent::StyleChange:
        case QEvent::FontChange:
        case QEvent::Show:
            guard(watched);
            break;
        case QEvent::ChildAdded: {
            QObject *child = static_cast<QChildEvent *>(event)->child();
            if (!child || !child->isWidgetType())
                break;
            if (qobject_cast<QLabel *>(child)) {
                guard(child);
            } else {
                QPointer<QObject> later(child);
                QMetaObject::invokeMethod(
                    this, [later] { guard(later.data()); }, Qt::QueuedConnection);
            }
            break;
        }
        default:
            break;
        }
        return false;
    }
};

QPointer<Guard> &installed()
{
    static QPointer<Guard> g;
    return g;
}

} // namespace

void install()
{
    QCoreApplication *app = QCoreApplication::instance();
    if (!app || installed())
        return;
    auto *g = new Guard(app);
    g->setObjectName(QStringLiteral("plainTextGuard"));
    app->installEventFilter(g);
    installed() = g;
}

void allowMarkup(QLabel *label, const QString &markup)
{
    label->setProperty(kMarkupProperty, true);
    label->setTextFormat(Qt::RichText);
    label->setText(markup);
}

bool allowsMarkup(const QLabel *label)
{
    return label->property(kMarkupProperty).toBool();
}

} // namespace PlainText

// Every program that links the app (the host and each test) gets the guard with its
// application object, so no screen depends on remembering it.
static void orvelaPlainTextAtStart()
{
    if (qobject_cast<QApplication *>(QCoreApplication::instance()))
        PlainText::install();
}
Q_COREAPP_STARTUP_FUNCTION(orvelaPlainTextAtStart)
