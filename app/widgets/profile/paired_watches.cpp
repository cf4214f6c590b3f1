#include "widgets/profile/paired_watches.h"

#include "app_start.h"
#include "l10n/date_format.h"
#include "l10n/l10n.h"
#include "providers/auth_provider.h"
#include "services/api_service.h"
#include "widgets/common/toast_notification.h"
#include "widgets/common/overlay_host.h"
#include "utils/error_message.h"
#include "utils/session_end.h"

#include <QDateTime>
#include <QHBoxLayout>
#include <QJsonArray>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

PairedWatchesList::PairedWatchesList(AuthProvider *session, QWidget *parent) : QWidget(parent), m_session(session)
{
    setObjectName(QStringLiteral("pairedWatches"));
    setAccessibleName(L10n::tr(QStringLiteral("Paired watches")));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(4, 0, 4, 0);
    column->setSpacing(6);
    auto *title = new QLabel(L10n::tr(QStringLiteral("Paired watches")), this);
    title->setObjectName(QStringLiteral("pairedWatchesTitle"));
    title->setTextFormat(Qt::PlainText);
    QFont f = title->font();
    f.setWeight(QFont::DemiBold);
    title->setFont(f);
    column->addWidget(title);
    m_rows = new QVBoxLayout;
    m_rows->setSpacing(4);
    column->addLayout(m_rows);
    hide();
    if (m_session) {
        if (m_session->currentUser())
            m_userId = m_session->currentUser()->id();
        connect(m_session, &AuthProvider::changed, this, &PairedWatchesList::sessionChanged);
        connect(m_session, &AuthProvider::signOutStarted, this, &PairedWatchesList::sessionChanged);
    }
    if (sessionStands())
        AppStart::runDetached(loadAll());
}

bool PairedWatchesList::sessionStands() const
{
    return m_session && m_session->isSignedIn() && !m_session->isSigningOut()
           && m_session->currentUser()->id() == m_userId;
}

void PairedWatchesList::sessionChanged()
{
    if (sessionStands())
        return;
    // Nothing of an ended session stays listed.
    m_watches.clear();
    render();
}

PairedWatchesList::~PairedWatchesList()
{
    *m_alive = false;
}

QCoro::Task<void> PairedWatchesList::loadAll()
{
    QPointer<PairedWatchesList> self(this);
    std::shared_ptr<bool> alive = m_alive;
    QList<QJsonObject> watches;
    if (!sessionStands()) {
        Q_EMIT loaded();
        co_return;
    }
    try {
        const QJsonObject reply = co_await ApiService::instance().get(QStringLiteral("/api/watch/sessions"));
        for (const QJsonValue &v : reply.value(QStringLiteral("relogios")).toArray())
            if (v.isObject() && v.toObject().value(QStringLiteral("id")).isString())
                watches << v.toObject();
    } catch (...) {
        // Nothing to show: the list stays as it was.
        if (!self || !*alive)
            co_return;
        Q_EMIT loaded();
        co_return;
    }
    if (!self || !*alive)
        co_return;
    // A reply that comes back after the session ended shows nothing.
    m_watches = sessionStands() ? watches : QList<QJsonObject>();
    render();
    Q_EMIT loaded();
}

QCoro::Task<void> PairedWatchesList::closeSession(QString id)
{
    if (m_busy || !sessionStands())
        co_return;
    QPointer<PairedWatchesList> self(this);
    std::shared_ptr<bool> alive = m_alive;
    m_busy = true;
    render();
    std::exception_ptr failure;
    // One press of "Disconnect" is one request id, kept until the watch is let go or
    // another watch is disconnected: pressing it again after a lost answer is the same
    // request, which the service answers as done instead of "No such watch".
    if (m_disconnecting.watchId != id || m_disconnecting.requestId.isEmpty())
        m_disconnecting = {id, ApiService::newRequestId()};
    const QString requestId = m_disconnecting.requestId;
    try {
        co_await ApiService::instance().endWatchSession(id, requestId);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self || !*alive)
        co_return;
    m_busy = false;
    if (!failure && m_disconnecting.watchId == id)
        m_disconnecting = {};
    if (failure) {
        // A failure that ended the session shows nothing: the sign-in page says it all.
        if (QWidget *host = OverlayHost::of(this); host && !sessionEnd(failure))
            ToastNotification::show(host, mensagemDeErro(failure), ToastType::error);
        render();
        co_return;
    }
    co_await loadAll();
}

void PairedWatchesList::render()
{
    while (QLayoutItem *item = m_rows->takeAt(0)) {
        if (QWidget *w = item->widget()) {
            w->hide();
            w->deleteLater();
        }
        delete item;
    }
    for (const QJsonObject &w : std::as_const(m_watches)) {
        const QDateTime at = QDateTime::fromString(w.value(QStringLiteral("pairedAt")).toString(), Qt::ISODateWithMs);
        const QString when = at.isValid() ? DateFormat::format(at.toLocalTime(), QStringLiteral("d MMM, HH:mm")) : QString();
        auto *row = new QWidget(this);
        auto *line = new QHBoxLayout(row);
        line->setContentsMargins(0, 0, 0, 0);
        auto *label = new QLabel(L10n::trArgs(QStringLiteral("Watch paired %s"), {when}), row);
        label->setTextFormat(Qt::PlainText);
        label->setObjectName(QStringLiteral("pairedWatchLabel"));
        line->addWidget(label, 1);
        auto *end = new QPushButton(L10n::tr(QStringLiteral("Disconnect")), row);
        end->setObjectName(QStringLiteral("pairedWatchEnd"));
        end->setAccessibleName(L10n::trArgs(QStringLiteral("Disconnect the watch paired %s"), {when}));
        end->setEnabled(!m_busy);
        end->setCursor(Qt::PointingHandCursor);
        const QString id = w.value(QStringLiteral("id")).toString();
        connect(end, &QPushButton::clicked, this, [this, id] { AppStart::runDetached(closeSession(id)); });
        line->addWidget(end);
        m_rows->addWidget(row);
    }
    setVisible(!m_watches.isEmpty());
}
