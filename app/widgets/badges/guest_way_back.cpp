/*
 * Joins a click on the button, Escape and Alt+Left into one guarded step back. goBack and refresh
 * both ask m_available at the moment they run, so what the button shows and what the keys do
 * follow the same answer. The page drives the button through an event filter: showing the page
 * calls refresh, and so does resizing it when the button floats. A change in the answer between
 * those events reaches the screen through a call to refresh.
 */
#include "widgets/badges/guest_way_back.h"

#include "l10n/l10n.h"
#include "widgets/common/icon.h"

#include <QBoxLayout>
#include <QEvent>
#include <QIcon>
#include <QKeySequence>
#include <QShortcut>

GuestWayBack::GuestWayBack(QWidget *page, QBoxLayout *bar, std::function<bool()> available, std::function<void()> back)
    : QToolButton(page)
    , m_page(page)
    , m_floating(bar == nullptr)
    , m_available(std::move(available))
    , m_back(std::move(back))
{
    setObjectName(QStringLiteral("guestWayBack"));
    setCursor(Qt::PointingHandCursor);
    setAutoRaise(true);
    setFocusPolicy(Qt::StrongFocus);
    setIcon(QIcon(Icon::pixmap(QStringLiteral("arrow_back"), 22, Qt::white, 2.0)));
    setIconSize(QSize(22, 22));
    setFixedSize(36, 36);
    setStyleSheet(QStringLiteral("QToolButton{background:transparent;border:none;border-radius:18px;}"
                                 "QToolButton:hover,QToolButton:focus{background:rgba(255,255,255,31);}"));
    if (bar) {
        // The spacing goes in at index 1, so it lands between the button and what was first in the
        // bar.
        bar->insertWidget(0, this);
        bar->insertSpacing(1, 8);
    }
    connect(this, &QToolButton::clicked, this, [this] { goBack(); });
    // Only while the keyboard is on the page itself: a badge's full-screen view or a
    // dialog above it takes Escape first.
    for (const QKeySequence &keys : {QKeySequence(Qt::Key_Escape), QKeySequence(Qt::ALT | Qt::Key_Left)}) {
        auto *shortcut = new QShortcut(keys, page);
        shortcut->setContext(Qt::WidgetWithChildrenShortcut);
        connect(shortcut, &QShortcut::activated, this, [this] { goBack(); });
    }
    page->installEventFilter(this);
    // A null event fills in the texts without passing anything to the base class.
    changeEvent(nullptr);
    setVisible(false);
}

void GuestWayBack::refresh()
{
    const bool shown = m_available && m_available();
    setVisible(shown);
    if (shown && m_floating) {
        place();
        raise();
    }
}

bool GuestWayBack::goBack()
{
    if (!m_available || !m_available())
        return false;
    // The page goes with the step back: nothing of it may run after this call.
    const auto back = m_back;
    // Runs from the local copy, because m_back may be destroyed while the call is still going on.
    back();
    return true;
}

void GuestWayBack::place()
{
    move(12, 10);
}

bool GuestWayBack::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_page && (event->type() == QEvent::Show || (m_floating && event->type() == QEvent::Resize)))
        refresh();
    return QToolButton::eventFilter(watched, event);
}

void GuestWayBack::changeEvent(QEvent *event)
{
    if (!event || event->type() == QEvent::LanguageChange) {
        setToolTip(L10n::tr("Back"));
        setAccessibleName(L10n::tr("Back"));
    }
    if (event)
        QToolButton::changeEvent(event);
}
