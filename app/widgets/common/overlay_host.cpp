#include "widgets/common/overlay_host.h"

#include "l10n/l10n.h"
#include "providers/locale_provider.h"
#include "widgets/common/icon.h"

#include <QApplication>
#include <QChildEvent>
#include <QEvent>
#include <QTimer>

QWidget *OverlayHost::of(QWidget *context)
{
    if (!context)
        return nullptr;
    QWidget *window = context->window();
    // The root navigator keeps its own overlay above its pages; use it when the window
    // has one, so panels and toasts share the layer that the navigator counts.
    if (auto *existing = window->findChild<QWidget *>(QLatin1String(kObjectName)))
        return existing;
    return new OverlayHost(window);
}

OverlayHost::OverlayHost(QWidget *window)
    : QWidget(window)
{
    setObjectName(QLatin1String(kObjectName));
    setAccessibleName(L10n::tr("Pop-up layer"));
    // The layer outlives a change of language made in place; a screen reader then
    // announces it in the new one.
    connect(&LocaleProvider::instance(), &LocaleProvider::localeChanged, this,
            [this] { setAccessibleName(L10n::tr("Pop-up layer")); });
    // Every window with panels gets readable icons from its first widgets on.
    Icon::installAccessibility();
    setAttribute(Qt::WA_NoSystemBackground);
    setAttribute(Qt::WA_TranslucentBackground);
    // Panels are drawn in the app's theme, whatever palette the window under them
    // keeps for its own pages (the router's is dark for the welcome pages).
    setPalette(QApplication::palette());
    window->installEventFilter(this);
    follow();
    updateHitRegion();
    show();
}

void OverlayHost::follow()
{
    if (QWidget *w = parentWidget())
        setGeometry(w->rect());
    raise();
}

void OverlayHost::updateHitRegion()
{
    m_pending = false;
    QRegion region;
    for (QObject *o : children()) {
        auto *w = qobject_cast<QWidget *>(o);
        if (!w || w->isHidden())
            continue;
        const QVariant hit = w->property("overlayHitRect");
        if (hit.isValid())
            region += hit.toRect().translated(w->pos());
        else
            region += w->geometry();
    }
    // An empty mask means "no mask" to Qt, so an empty overlay keeps one pixel
    // outside itself instead.
    if (region.isEmpty())
        region = QRegion(-1, -1, 1, 1);
    setMask(region);
}

bool OverlayHost::event(QEvent *event)
{
    if (event->type() == QEvent::ChildAdded) {
        if (auto *w = qobject_cast<QWidget *>(static_cast<QChildEvent *>(event)->child()))
            w->installEventFilter(this);
        updateHitRegion();
    } else if (event->type() == QEvent::ChildRemoved) {
        updateHitRegion();
    } else if (event->type() == QEvent::ApplicationPaletteChange) {
        setPalette(QApplication::palette());
    }
    return QWidget::event(event);
}

bool OverlayHost::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == parentWidget()) {
        switch (event->type()) {
        case QEvent::Resize:
        case QEvent::Show:
            follow();
            break;
        case QEvent::ChildAdded:
            // A child added to the window after us would cover us; raise once the
            // child is in place.
            if (static_cast<QChildEvent *>(event)->child() != this)
                QTimer::singleShot(0, this, [this] { raise(); });
            break;
        default:
            break;
        }
    } else if (watched->parent() == this) {
        switch (event->type()) {
        case QEvent::Move:
        case QEvent::Resize:
        case QEvent::Show:
        case QEvent::Hide:
        case QEvent::DynamicPropertyChange:
            updateHitRegion();
            break;
        default:
            break;
        }
    }
    return QWidget::eventFilter(watched, event);
}
