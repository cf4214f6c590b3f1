/*
 * Wraps a page in a layout without margins and, when first shown, starts the request for the app's
 * initial permissions, emitting permissionsAsked once it ends.
 */
#include "widgets/shell/permissions_wrapper.h"

#include "l10n/l10n.h"

#include "app_start.h"
#include "services/permissions_service.h"

#include <QCoroTask>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>

PermissionsWrapper::PermissionsWrapper(QWidget *child, QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("permissionsWrapper"));
    setAccessibleName(L10n::tr("Page"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    if (child)
        layout->addWidget(child);
}

void PermissionsWrapper::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // After the first frame, so the shell is on screen before any system prompt.
    if (!m_requested)
        QTimer::singleShot(0, this, [this] { requestOnce(); });
}

void PermissionsWrapper::requestOnce()
{
    // Showing, hiding and showing again can queue two timers before either fires, and the second
    // one stops here.
    if (m_requested)
        return;
    m_requested = true;
    // Takes the wrapper as a parameter, which is copied into the coroutine's frame. A capture
    // would be lost with the local lambda.
    auto ask = [](QPointer<PermissionsWrapper> self) -> QCoro::Task<void> {
        auto asked = PermissionsService::instance().requestInitialPermissions();
        co_await std::move(asked);
        if (self)
            Q_EMIT self->permissionsAsked();
    };
    AppStart::runDetached(ask(QPointer<PermissionsWrapper>(this)));
}
