#include "services/ui/router/root_navigator.h"

#include "app_start.h"

#include "widgets/common/overlay_dialogs.h"
#include "services/ui/router/fallback_pages.h"
#include "services/ui/router/retranslatable_page.h"
#include "services/ui/router/route_values_page.h"

#include "services/navigation_service.h"
#include "services/ui/router/focus_discipline.h"
#include "widgets/common/overlay_host.h"
#include "services/ui/router/shell_frame.h"
#include "services/ui/router/root_page_slide.h"
#include "services/ui/router/router_animations.h"
#include "services/ui/router/shell_page_area.h"
#include "widgets/common/adaptive_panel_modal.h"
#include "widgets/common/focus_keeper.h"
#include "widgets/common/form_state.h"
#include "widgets/common/keyboard_access.h"
#include "widgets/common/toast_notification.h"

#include <algorithm>
#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QPainter>
#include <QTimer>

namespace {

const QColor kRootBackground(0x0F, 0x11, 0x15);

// The root page an overlay was opened over (its place in the stack of root pages), and
// whether a root page pushed over that one covers it now.
const char *const kOverlayPage = "overlayRootPage";
const char *const kOverlayCovered = "overlayCoveredByPage";

// The look of the routed pages until the theme takes over: dark and quiet, one accent.
// It reaches the pages only; panels on the overlay layer are drawn in the app's theme.
// One rule reaches every button of the window, the panels' too: the keyboard's place is
// marked by the shared focus ring alone, never also by the style's own focus frame (a
// grey box inside the ring once Tab has been used).
// Only the placeholder pages' lines are greyed here: a rule on every label would win over
// the colours pages give their own labels through the palette.
const char *const kStyle = R"css(
*[routedPage="true"] QLabel#placeholderDetail { color: #8B93A1; }
*[routedPage="true"] QLabel#placeholderTitle { color: #EEF0F4; }
*[routedPage="true"] QWidget#shellHeader { background: #14171D; border-bottom: 1px solid #20252D; }
*[routedPage="true"] QLabel#shellAppName { color: #EEF0F4; font-weight: 600; }
*[routedPage="true"] QLabel#shellBrandMark { background: #F05E1B; border-radius: 5px; }
*[routedPage="true"] QPushButton {
    background: #F05E1B; color: #FFFFFF; border: none; border-radius: 8px;
    padding: 9px 30px; font-weight: 600;
}
*[routedPage="true"] QPushButton:hover { background: #FF6C28; }
*[routedPage="true"] QPushButton:pressed { background: #D9500F; }
*[routedPage="true"] QPushButton:focus { outline: none; }
QPushButton:focus { outline: none; }
*[routedPage="true"] QPushButton[flat="true"] { background: transparent; color: palette(window-text); padding: 0; }
*[routedPage="true"] QPushButton[flat="true"]:hover { background: rgba(128, 128, 128, 40); }
)css";

// The slide of the navigator's top root page still running, if any.
RootPageSlide *runningSlide(const QWidget *navigator)
{
    const auto slides = navigator->findChildren<RootPageSlide *>(Qt::FindDirectChildrenOnly);
    for (RootPageSlide *slide : slides)
        if (slide->running())
            return slide;
    return nullptr;
}

// One change of the top root page with its slide: a picture of the page on top is taken
// before the change (when the change slides at all), and the slide from it starts after.
class RootChangeSlide
{
public:
    RootChangeSlide(QWidget *navigator, QWidget *top, bool firstFrameDrawn, int ms)
        : m_ms(ms)
    {
        // A slide still running ends first: the picture is of the page, never of a slide.
        if (RootPageSlide *running = runningSlide(navigator))
            running->finish();
        // The first page shows at once, as does any change before the window is first drawn.
        if (ms > 0 && firstFrameDrawn && navigator->isVisible() && top && top->isVisible()
            && !navigator->size().isEmpty())
            m_before = top->grab();
    }

    // `top` is the page on top after the change; the slide goes under the overlay.
    void start(QWidget *navigator, QWidget *top, RootPageSlide::Direction direction, QWidget *overlay)
    {
        if (m_before.isNull() || !top || top == navigator)
            return;
        auto *slide = new RootPageSlide(navigator, m_before, top, direction, m_ms);
        slide->stackUnder(overlay);
    }

private:
    int m_ms;
    QPixmap m_before;
};

} // namespace

RootNavigator::RootNavigator(SessionSource *session, RouterConfig config, QWidget *parent)
    : QWidget(parent)
    , m_session(session)
    , m_config(std::move(config))
    , m_overlayHost(new OverlayHost(this))
    , m_focus(new FocusDiscipline(this))
{
    setObjectName(QStringLiteral("rootNavigator"));
    // A screen reader announces this container in every language: the product's name
    // stays the same in each of them, unlike a descriptive English word.
    setAccessibleName(QStringLiteral("Orvela Scheduler"));
    setStyleSheet(QString::fromLatin1(kStyle));
    QPalette pal = palette();
    pal.setColor(QPalette::Window, kRootBackground);
    pal.setColor(QPalette::WindowText, QColor(0xEE, 0xF0, 0xF4));
    setPalette(pal);

    connect(this, &RootNavigator::rootChanged, m_focus, [this](RootChange change) {
        switch (change) {
        case RootChange::Push: m_focus->didPush(); break;
        case RootChange::Pop: m_focus->didPop(); break;
        case RootChange::Replace: m_focus->didReplace(); break;
        }
    });
    if (m_session)
        connect(m_session, &SessionSource::changed, this, &RootNavigator::onSessionChanged);
    m_signedIn = redirectInput().user.has_value();

    const Target start = resolve(QStringLiteral("/"));
    _entries.append(buildEntry(start));
    stackTop();
}

RootNavigator::~RootNavigator()
{
    // Overlays still open die with our children; their destroyed() must not reach a
    // navigator that is already half torn down.
    for (const QPointer<QWidget> &overlay : std::as_const(m_overlays))
        if (overlay)
            disconnect(overlay, nullptr, this, nullptr);
}

RedirectInput RootNavigator::redirectInput() const
{
    if (!m_session)
        return {};
    return {m_session->isLoading(), m_session->user(), false};
}

QString RootNavigator::shellKeyFor(const std::optional<SessionUser> &user)
{
    return QStringLiteral("app-shell-") + (user ? user->role : QStringLiteral("none"));
}

RootNavigator::Target RootNavigator::matchOnly(const Location &location) const
{
    Target target{location, nullptr, std::nullopt, false};
    for (const RouteEntry &route : m_config.routes) {
        if (auto m = matchRoute(route.pattern, location)) {
            target.route = &route;
            target.match = std::move(m);
            break;
        }
    }
    return target;
}

RootNavigator::Target RootNavigator::resolve(const QString &requested) const
{
    const Resolution r = resolveLocation(redirectInput(), Location::parse(requested), m_config.mayOpen);
    if (r.tooManyRedirects)
        return {r.location, nullptr, std::nullopt, true};
    return matchOnly(r.location);
}

QWidget *RootNavigator::buildPage(const Target &target)
{
    QWidget *page = nullptr;
    if (target.tooManyRedirects)
        page = tooManyRedirectsPage(target.location, *this);
    else if (target.route && target.route->build)
        page = target.route->build(*target.match, *this);
    if (!page)
        page = notFoundPage(target.location, *this);
    page->setProperty("routeLocation", target.location.toString());
    return page;
}

KeyedShell *RootNavigator::buildShell()
{
    auto *area = new ShellPageArea;
    QWidget *layout = m_config.shellLayout ? m_config.shellLayout(area, *this) : area;
    QWidget *wrapped = m_config.shellWrapper ? m_config.shellWrapper(layout, *this) : layout;
    return new KeyedShell(shellKeyFor(redirectInput().user), wrapped, area);
}

RootNavigator::Entry RootNavigator::buildEntry(const Target &target)
{
    if (target.inShell()) {
        KeyedShell *shell = buildShell();
        adopt(shell);
        shell->pageArea()->setPage(target.location, buildPage(target));
        return {target.location, shell, shell};
    }
    QWidget *page = buildPage(target);
    adopt(page);
    return {target.location, page, nullptr};
}

KeyedShell *RootNavigator::topShellForCurrentKey() const
{
    if (_entries.isEmpty())
        return nullptr;
    KeyedShell *shell = _entries.last().shell;
    if (shell && shell->key() == shellKeyFor(redirectInput().user))
        return shell;
    return nullptr;
}

bool RootNavigator::retargetTop(KeyedShell *shell, const Target &target) const
{
    if (!shell || target.tooManyRedirects || !target.route || !target.match)
        return false;
    ShellPageArea *area = shell->pageArea();
    auto *page = dynamic_cast<RouteValuesPage *>(area->topPage());
    if (!page || matchOnly(area->topLocation()).route != target.route)
        return false;
    if (!page->takeRouteValues(*target.match))
        return false;
    area->retargetTop(target.location);
    return true;
}

void RootNavigator::adopt(QWidget *widget)
{
    widget->setProperty("routedPage", true);
    widget->setParent(this);
    if (!m_firstFrameDrawn)
        widget->installEventFilter(this);
    widget->setGeometry(rect());
    widget->show();
}

void RootNavigator::retire(QWidget *widget)
{
    if (!widget)
        return;
    widget->hide();
    // Later, never now: the page may be the one whose button asked to leave it.
    widget->deleteLater();
}

void RootNavigator::stackTop()
{
    for (qsizetype i = 0; i < _entries.size(); ++i) {
        if (QWidget *w = _entries[i].widget) {
            // Covered pages keep their state but are not drawn.
            w->setVisible(i + 1 == _entries.size());
        }
    }
    if (!_entries.isEmpty() && _entries.last().widget)
        _entries.last().widget->raise();
    // A running slide draws over the pages, never over panels, dialogs and toasts.
    if (RootPageSlide *slide = runningSlide(this))
        slide->raise();
    m_overlayHost->raise();
    coverOverlays();
}

void RootNavigator::coverOverlays()
{
    // Panels and drawers belong to the page they were opened over. A root page pushed
    // over that page to stand on its own (a guest's link opened from a drawer) comes to
    // the front as it does over a bare page: what it covers is hidden, holds no keyboard
    // and hears no Escape, and shows again as it was when that page is back on top.
    const int top = int(_entries.size()) - 1;
    for (const QPointer<QWidget> &overlay : std::as_const(m_overlays)) {
        if (!overlay)
            continue;
        int page = overlay->property(kOverlayPage).toInt();
        if (page > top) {
            // Its page went with a jump back down the stack: it stays with the page now on top.
            page = top;
            overlay->setProperty(kOverlayPage, top);
        }
        bool covered = false;
        for (int i = page + 1; i <= top && !covered; ++i)
            covered = _entries[i].coversOverlays;
        if (covered == overlay->property(kOverlayCovered).toBool())
            continue;
        overlay->setProperty(kOverlayCovered, covered);
        if (covered) {
            QWidget *focus = QApplication::focusWidget();
            overlay->setProperty("overlayFocusBeforeCover",
                                 QVariant::fromValue<QObject *>(focus && overlay->isAncestorOf(focus) ? focus : nullptr));
            overlay->hide();
            continue;
        }
        overlay->show();
        overlay->raise();
        // Back on top, the layer takes the keyboard where it had it (the focus discipline
        // drops the focus of the page that went at the end of this turn; this runs first).
        QPointer<QWidget> guard(overlay);
        QPointer<QObject> had(overlay->property("overlayFocusBeforeCover").value<QObject *>());
        QTimer::singleShot(0, this, [guard, had] {
            if (!guard || !guard->isVisible() || guard->isAncestorOf(QApplication::focusWidget()))
                return;
            auto *control = qobject_cast<QWidget *>(had.data());
            if (control && control->isVisible() && control->isEnabled() && guard->isAncestorOf(control))
                control->setFocus(Qt::OtherFocusReason);
            else if (QWidget *first = FocusKeeper::firstFocusIn(guard))
                first->setFocus(Qt::OtherFocusReason);
            else
                guard->setFocus(Qt::OtherFocusReason);
        });
    }
}

QWidget *RootNavigator::topOverlay() const
{
    for (qsizetype i = m_overlays.size() - 1; i >= 0; --i) {
        QWidget *overlay = m_overlays[i];
        if (overlay && !overlay->property(kOverlayCovered).toBool())
            return overlay;
    }
    return nullptr;
}

void RootNavigator::changedRoot(RootChange change)
{
    stackTop();
    emit rootChanged(change);
}

void RootNavigator::announce(const QString &before)
{
    const QString now = currentLocation();
    if (now != before)
        emit locationChanged(now);
}

void RootNavigator::go(const QString &location)
{
    const QString before = currentLocation();
    const Target target = resolve(location);
    if (!target.inShell())
        closeAllOverlays();
    if (KeyedShell *shell = target.inShell() ? topShellForCurrentKey() : nullptr) {
        if (_entries.size() > 1) {
            for (qsizetype i = 0; i + 1 < _entries.size(); ++i)
                retire(_entries[i].widget);
            _entries = {_entries.last()};
            changedRoot(RootChange::Replace);
        }
        // The same list page under a drawer's address stays the page it was.
        if (shell->pageArea()->pages().size() != 1 || !retargetTop(shell, target))
            shell->pageArea()->setPage(target.location, buildPage(target));
    } else {
        RootChangeSlide slide(this, _entries.isEmpty() ? nullptr : _entries.last().widget.data(), m_firstFrameDrawn,
                              RouterAnimations::rootForwardMs());
        const QList<Entry> old = std::exchange(_entries, {});
        for (const Entry &e : old)
            retire(e.widget);
        _entries.append(buildEntry(target));
        changedRoot(RootChange::Replace);
        slide.start(this, _entries.last().widget, RootPageSlide::Direction::Forward, m_overlayHost);
    }
    announce(before);
}

void RootNavigator::push(const QString &location)
{
    pushPage(location, false);
}

void RootNavigator::pushOverOverlays(const QString &location)
{
    pushPage(location, true);
}

void RootNavigator::pushPage(const QString &location, bool coversOverlays)
{
    const QString before = currentLocation();
    const Target target = resolve(location);
    if (KeyedShell *shell = target.inShell() ? topShellForCurrentKey() : nullptr) {
        shell->pageArea()->pushPage(target.location, buildPage(target));
    } else {
        RootChangeSlide slide(this, _entries.isEmpty() ? nullptr : _entries.last().widget.data(), m_firstFrameDrawn,
                              RouterAnimations::rootForwardMs());
        _entries.append(buildEntry(target));
        _entries.last().coversOverlays = coversOverlays;
        changedRoot(RootChange::Push);
        slide.start(this, _entries.last().widget, RootPageSlide::Direction::Forward, m_overlayHost);
    }
    announce(before);
}

void RootNavigator::pop()
{
    if (QWidget *overlay = topOverlay()) {
        popOverlay(overlay);
        return;
    }
    const QString before = currentLocation();
    KeyedShell *shell = _entries.isEmpty() ? nullptr : _entries.last().shell.data();
    if (shell && shell->pageArea()->popPage()) {
        announce(before);
        return;
    }
    if (_entries.size() < 2)
        return;
    RootChangeSlide slide(this, _entries.last().widget, m_firstFrameDrawn, RouterAnimations::rootReverseMs());
    retire(_entries.takeLast().widget);
    changedRoot(RootChange::Pop);
    slide.start(this, _entries.last().widget, RootPageSlide::Direction::Back, m_overlayHost);
    announce(before);
}

void RootNavigator::closePage(const QString &fallback)
{
    const KeyedShell *shell = currentShell();
    if (shell && shell->pageArea() && shell->pageArea()->pages().size() > 1)
        pop();
    else
        go(fallback);
}

void RootNavigator::replace(const QString &location)
{
    const QString before = currentLocation();
    const Target target = resolve(location);
    if (KeyedShell *shell = target.inShell() ? topShellForCurrentKey() : nullptr) {
        if (!retargetTop(shell, target))
            shell->pageArea()->replaceTop(target.location, buildPage(target));
    } else {
        RootChangeSlide slide(this, _entries.isEmpty() ? nullptr : _entries.last().widget.data(), m_firstFrameDrawn,
                              RouterAnimations::rootForwardMs());
        if (!_entries.isEmpty())
            retire(_entries.takeLast().widget);
        _entries.append(buildEntry(target));
        changedRoot(RootChange::Replace);
        slide.start(this, _entries.last().widget, RootPageSlide::Direction::Forward, m_overlayHost);
    }
    announce(before);
}

QString RootNavigator::currentLocation() const
{
    if (_entries.isEmpty())
        return QStringLiteral("/");
    const Entry &top = _entries.last();
    if (top.shell)
        return top.shell->pageArea()->topLocation().toString();
    return top.location.toString();
}

QWidget *RootNavigator::currentPage() const
{
    if (_entries.isEmpty())
        return nullptr;
    const Entry &top = _entries.last();
    if (top.shell)
        return top.shell->pageArea()->topPage();
    return top.widget;
}

KeyedShell *RootNavigator::currentShell() const
{
    return _entries.isEmpty() ? nullptr : _entries.last().shell.data();
}

void RootNavigator::onSessionChanged()
{
    // Signed out or the session ended: the last user's panels and messages go with
    // their shell (a reply that landed just before the sign-out may have left a toast).
    const bool signedIn = redirectInput().user.has_value();
    if (!signedIn) {
        closeAllOverlays();
        ToastNotification::dismissAll(window());
    } else if (!m_signedIn) {
        // Signed in: what a failed attempt said on the sign-in page ("Unauthorized", a
        // time-out) is over, and must not stand over the first page of the session.
        ToastNotification::dismissAll(window(), ToastType::error);
    }
    m_signedIn = signedIn;
    const QString current = currentLocation();
    const Target target = resolve(current);
    if (target.tooManyRedirects || target.location.toString() != current) {
        go(current);
        return;
    }
    rebuildStaleShells();
}

void RootNavigator::rebuildStaleShells()
{
    const QString key = shellKeyFor(redirectInput().user);
    for (Entry &entry : _entries) {
        if (!entry.shell || entry.shell->key() == key)
            continue;
        // A new role gets a new shell from the ground up; only its top page is kept
        // (built afresh), as the old role's page history may not apply to the new one.
        // The page is checked again for the new role, so going back never uncovers a
        // page the new role may not open.
        Target target = resolve(entry.shell->pageArea()->topLocation().toString());
        if (!target.inShell())
            target = matchOnly(entry.shell->pageArea()->topLocation());
        retire(entry.widget);
        KeyedShell *shell = buildShell();
        adopt(shell);
        shell->pageArea()->setPage(target.location, buildPage(target));
        entry = {target.location, shell, shell};
    }
    stackTop();
}

void RootNavigator::refresh()
{
    const QString current = currentLocation();
    const Target target = resolve(current);
    if (target.tooManyRedirects || target.location.toString() != current) {
        go(current);
        return;
    }
    rebuildStaleShells();
    // Every page shows the new language, also when uncovered later: a page that sets its
    // own texts again keeps its state, any other is built again.
    const auto retranslated = [](QWidget *page) {
        auto *self = dynamic_cast<RetranslatablePage *>(page);
        if (self)
            self->retranslate();
        return self != nullptr;
    };
    for (Entry &entry : _entries) {
        if (entry.shell) {
            ShellPageArea *area = entry.shell->pageArea();
            for (int i = 0; i < area->pages().size(); ++i) {
                if (!retranslated(area->pages()[i].widget))
                    rebuildShellPage(area, i);
            }
        } else if (!retranslated(entry.widget)) {
            // What the user put into the page goes over to the new one.
            const FormState state = FormState::capture(entry.widget);
            QWidget *page = buildPage(matchOnly(entry.location));
            state.passOnFollowers(page);
            state.restoreValues(page);
            retire(entry.widget);
            adopt(page);
            entry.widget = page;
            state.restoreView(page);
        }
    }
    stackTop();
}

void RootNavigator::rebuildShellPage(ShellPageArea *area, int index)
{
    const FormState state = FormState::capture(area->pages()[index].widget);
    QWidget *page = buildPage(matchOnly(area->pages()[index].location));
    state.passOnFollowers(page);
    state.restoreValues(page);
    area->rebuildPage(index, page);
    state.restoreView(page);
}

void RootNavigator::rebuildForTheme()
{
    const auto followsTheme = [](QWidget *page) {
        if (!page)
            return true;
        if (page->property("followsTheme").toBool())
            return true;
        const auto children = page->findChildren<QWidget *>(Qt::FindDirectChildrenOnly);
        return std::any_of(children.begin(), children.end(),
                           [](QWidget *w) { return w->property("followsTheme").toBool(); });
    };
    for (Entry &entry : _entries) {
        // Pages outside the shell (sign-in, kiosk) keep one look in both themes.
        if (!entry.shell)
            continue;
        ShellPageArea *area = entry.shell->pageArea();
        for (int i = 0; i < area->pages().size(); ++i) {
            if (!followsTheme(area->pages()[i].widget))
                rebuildShellPage(area, i);
        }
    }
    stackTop();
}

QWidget *RootNavigator::overlayHost() const
{
    return m_overlayHost;
}

bool RootNavigator::focusNextPrevChild(bool next)
{
    KeyboardAccess::cycleFocus(this, next);
    return true;
}

bool RootNavigator::event(QEvent *event)
{
    if (event->type() == QEvent::ParentChange || event->type() == QEvent::Show)
        watchWindow();
    return QWidget::event(event);
}

void RootNavigator::watchWindow()
{
    QWidget *top = window();
    if (top == m_window)
        return;
    if (m_window && m_window != this)
        m_window->removeEventFilter(this);
    m_window = top;
    if (m_window && m_window != this)
        m_window->installEventFilter(this);
}

// When nothing in the window holds the focus (right after sign-in, after the focused
// control went away) Tab reaches the window itself, whose own order is the order the
// widgets were made in: the side bar's toggle, then the page, then the top bar. The
// navigator takes that Tab so it starts the screen's reading order instead, unless
// something over the navigator (the intro film) covers it.
bool RootNavigator::takesWindowTab(QKeyEvent *key) const
{
    const int k = key->key();
    if ((k != Qt::Key_Tab && k != Qt::Key_Backtab) || (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier)))
        return false;
    if (!m_window || !isVisible() || (m_window->focusWidget() && m_window->focusWidget() != m_window))
        return false;
    QWidget *atCentre = m_window->childAt(mapTo(m_window, rect().center()));
    return atCentre && (atCentre == this || isAncestorOf(atCentre));
}

void RootNavigator::pushOverlay(QWidget *overlay)
{
    if (!overlay || m_overlays.contains(overlay))
        return;
    overlay->setParent(m_overlayHost);
    overlay->setProperty(kOverlayPage, int(_entries.size()) - 1);
    overlay->setProperty(kOverlayCovered, false);
    m_overlays.append(overlay);
    connect(overlay, &QObject::destroyed, this, &RootNavigator::forgetOverlay);
    if (auto *modal = qobject_cast<ModalOverlay *>(overlay))
        connect(modal, &ModalOverlay::closeStarted, this, [this, modal] { forgetOverlay(modal); });
    overlay->show();
    overlay->raise();
    changedRoot(RootChange::Push);
    // The focus discipline drops the focus at the end of this event; the new layer
    // takes it after that, so Escape and Tab reach it. A control inside the layer that
    // already has it (clicked into meanwhile) keeps it; while the window is not active
    // (a pop-up that has just closed may still hold the activation) Qt reports no focus,
    // and the window's own focus says where the click went.
    QPointer<QWidget> guard(overlay);
    QTimer::singleShot(0, this, [guard] {
        if (!guard || !guard->isVisible() || guard->isAncestorOf(QApplication::focusWidget())
            || guard->isAncestorOf(guard->window()->focusWidget()))
            return;
        // A layer that names the control its keyboard starts on (a picker's field)
        // gives the focus there.
        if (QWidget *first = FocusKeeper::firstFocusIn(guard))
            first->setFocus(Qt::OtherFocusReason);
        else
            guard->setFocus(Qt::OtherFocusReason);
    });
}

// A layer that plays its own exit leaves the list at once and deletes itself when done;
// anything else is hidden and deleted.
static void closeLayer(QWidget *overlay, bool atOnce)
{
    if (auto *modal = qobject_cast<ModalOverlay *>(overlay)) {
        if (atOnce)
            modal->closeAtOnce();
        else
            modal->closeWith();
        return;
    }
    overlay->hide();
    overlay->deleteLater();
}

void RootNavigator::popOverlay(QWidget *overlay)
{
    if (!overlay)
        overlay = topOverlay();
    if (!overlay)
        return;
    const qsizetype index = m_overlays.indexOf(overlay);
    if (index < 0) {
        // Not (or no longer) registered, but on our overlay: still close it.
        if (overlay && overlay->parentWidget() == m_overlayHost)
            closeLayer(overlay, false);
        return;
    }
    m_overlays.removeAt(index);
    disconnect(overlay, nullptr, this, nullptr);
    closeLayer(overlay, false);
    changedRoot(RootChange::Pop);
}

void RootNavigator::closeAllOverlays()
{
    // Message and update dialogs sit on the window, not on this navigator's stack; they
    // go with the signed-in shell too, so nothing of one user stays for the next.
    if (QWidget *top = window()) {
        const auto dialogs = top->findChildren<OverlayDialog *>();
        for (OverlayDialog *dialog : dialogs)
            dialog->dismiss();
        // The system's choosers (a file to attach, a picture, a printer) are windows of
        // their own, modal over this one: the signed-out pages behind would stay out of
        // reach, and the choice would be handed to a screen of the user who is gone.
        // The program makes no other dialog windows, so each one shown is such a chooser;
        // refusing it ends the wait of whoever opened it with nothing chosen.
        const auto found = top->findChildren<QDialog *>();
        const QList<QPointer<QDialog>> systemDialogs(found.cbegin(), found.cend());
        for (const QPointer<QDialog> &systemDialog : systemDialogs) {
            if (systemDialog && systemDialog->isVisible())
                systemDialog->reject();
        }
    }
    if (m_overlays.isEmpty())
        return;
    const QList<QPointer<QWidget>> open = std::exchange(m_overlays, {});
    for (qsizetype i = open.size() - 1; i >= 0; --i) {
        if (QWidget *overlay = open[i]) {
            disconnect(overlay, nullptr, this, nullptr);
            closeLayer(overlay, true);
        }
    }
    changedRoot(RootChange::Pop);
}

void RootNavigator::forgetOverlay(QObject *overlay)
{
    // A layer on its way out (its exit still playing) must not call back later.
    if (overlay)
        disconnect(overlay, nullptr, this, nullptr);
    for (qsizetype i = 0; i < m_overlays.size(); ++i) {
        if (!m_overlays[i] || m_overlays[i] == overlay) {
            m_overlays.removeAt(i);
            changedRoot(RootChange::Pop);
            return;
        }
    }
}

int RootNavigator::overlayCount() const
{
    return int(m_overlays.size());
}

void RootNavigator::paintEvent(QPaintEvent *)
{
    QPainter(this).fillRect(rect(), kRootBackground);
    noteFirstFrame();
}

bool RootNavigator::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_window && m_window != this && event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        if (takesWindowTab(key)) {
            key->accept();
            // An open modal layer keeps the keyboard to itself, as it does from inside.
            QWidget *layer = FocusKeeper::topLayer(m_window);
            KeyboardAccess::cycleFocus(layer && isAncestorOf(layer) ? layer : this,
                                       key->key() == Qt::Key_Tab && !(key->modifiers() & Qt::ShiftModifier));
            return true;
        }
    }
    // A page that paints all of itself hides this widget from the paint, so the first
    // frame is also seen where a routed page paints.
    if (event->type() == QEvent::Paint && !m_firstFrameDrawn && watched->property("routedPage").toBool())
        noteFirstFrame();
    return QWidget::eventFilter(watched, event);
}

void RootNavigator::noteFirstFrame()
{
    if (m_firstFrameDrawn)
        return;
    m_firstFrameDrawn = true;
    for (QWidget *page : findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
        page->removeEventFilter(this);
    // From here on, code without a view may navigate.
    QMetaObject::invokeMethod(
        this,
        [this] {
            NavigationService::instance().attach(this);
            emit firstFrameDrawn();
            AppStart::firstFrameDrawn();
        },
        Qt::QueuedConnection);
}

void RootNavigator::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The pictures of a running slide are of the old size.
    if (RootPageSlide *slide = runningSlide(this))
        slide->finish();
    for (const Entry &entry : std::as_const(_entries)) {
        if (entry.widget)
            entry.widget->setGeometry(rect());
    }
    m_overlayHost->setGeometry(rect());
}
