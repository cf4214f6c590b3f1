/*
 * Runs a two-tab dashboard page: the Simple tab draws statistics that the screen fetches itself,
 * and the Advanced tab hands its area to a DashboardAdvanced widget. A fetch ends by storing
 * either figures or an error text, and the render methods choose from those two what to show:
 * spinner, panel, full-page error, or panel with a banner above it. render() rebuilds the open tab
 * and resets the pointers into the old one, while renderBanner() and renderPrincipal() swap only
 * the content of their own slots. Figures and error belong to the screen, not to a tab, so they
 * survive tab switches, theme changes and new languages. Fetches are detached coroutines, so after
 * a co_await the code must check that the screen still exists and read its widget pointers afresh.
 */
#include "screens/dashboards/dashboard_screen.h"

#include "app_start.h"
#include "l10n/l10n.h"
#include "providers/theme_provider.h"
#include "services/api_service.h"
#include "services/ui/universal_update_service.h"
#include "widgets/common/overlay_dialogs.h"
#include "widgets/common/icon.h"
#include "widgets/common/keyboard_access.h"
#include "widgets/common/roving_focus.h"
#include "widgets/common/pull_to_refresh.h"
#include "widgets/common/spinner.h"
#include "widgets/dashboards/dashboard_advanced.h"
#include "widgets/dashboards/chart_kit.h"
#include "widgets/dashboards/dashboard_blocks.h"
#include "widgets/dashboards/dashboard_chip.h"
#include "widgets/dashboards/painel_simples.h"

#include <QAbstractButton>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QShortcut>
#include <QTimer>
#include <QVBoxLayout>

using namespace Dashboards;

namespace {

// A tab button: inverted when selected, at least 48 high.
class TabButton : public QAbstractButton
{
public:
    TabButton(bool dark, const QString &icon, bool selectedKey, QWidget *parent)
        : QAbstractButton(parent), m_dark(dark), m_icon(icon), m_sel(selectedKey)
    {
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::StrongFocus);
        setMinimumHeight(48);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        // Read as a tab of the page, selected when it is the one shown.
        KeyboardAccess::setChoiceRole(this, QAccessible::PageTab);
        KeyboardAccess::setChoiceState(this, selectedKey);
    }
    QSize sizeHint() const override { return {160, 48}; }
    void setDark(bool dark)
    {
        // Colours are worked out in paintEvent() from this flag, so storing it and asking for a
        // repaint is enough to change theme in place.
        m_dark = dark;
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QColor textColour = m_dark ? QColor(Qt::white) : QColor(Qt::black);
        const QColor grey(0x9C, 0xA3, 0xAF);
        QColor fill, borderColour, label;
        double bw;
        if (m_sel) {
            fill = textColour;
            borderColour = textColour;
            label = m_dark ? QColor(Qt::black) : QColor(Qt::white);
            bw = 2;
        } else {
            fill = m_dark ? QColor(0x18, 0x18, 0x1B) : QColor(Qt::white);
            borderColour = m_dark ? QColor(0x3F, 0x3F, 0x46) : QColor(0xD1, 0xD5, 0xDB);
            label = grey;
            bw = 1;
        }
        p.setPen(QPen(borderColour, bw));
        p.setBrush(fill);
        // The stroke is centred on its path, so the rectangle shrinks by half the pen width to
        // keep the border inside the widget: 1 px per side when selected (bw 2), 0.5 px otherwise.
        p.drawRoundedRect(QRectF(rect()).adjusted(bw / 2, bw / 2, -bw / 2, -bw / 2), 12, 12);
        QFont f = font();
        f.setPixelSize(14);
        f.setBold(m_sel);
        p.setFont(f);
        // Measured with the font just set up, because the bold label of the selected tab is wider
        // than the regular one.
        const int tw = QFontMetrics(f).horizontalAdvance(text());
        // Icon (18), gap (8) and text are centred as one group. In a button 160 wide with text 60
        // wide, total is 86, the icon starts at x = 37 and the text at 37 + 26 = 63.
        const int total = 18 + 8 + tw;
        const int x = (width() - total) / 2;
        Icon::paint(p, QRectF(x, 0, 18, height()), m_icon, 18, label);
        p.setPen(label);
        p.drawText(QRect(x + 26, 0, tw + 2, height()), Qt::AlignVCenter | Qt::AlignLeft, text());
    }

private:
    bool m_dark;
    QString m_icon;
    // Fixed at construction: selecting another tab goes through render(), which builds new
    // buttons, so there is no setter to keep in step with the accessible state.
    bool m_sel;
};

} // namespace

DashboardScreen::DashboardScreen(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("dashboardScreen"));
    // Screen readers announce the page by this name when the shell shows it.
    setAccessibleName(L10n::tr(QStringLiteral("Dashboard")));
    setProperty("followsTheme", true);
    // Needed for the Window colour that paintBackground() puts in the palette to be filled in
    // behind the tabs.
    setAutoFillBackground(true);
    m_root = new QVBoxLayout(this);
    m_root->setContentsMargins(0, 0, 0, 0);
    m_root->setSpacing(0);
    connect(&ThemeProvider::instance(), &ThemeProvider::themeModeChanged, this, &DashboardScreen::changeTheme);
    auto *f5 = new QShortcut(QKeySequence(Qt::Key_F5), this);
    // F5 works while the focus is on this screen or one of its descendants, so it does not fire
    // for other pages of the same window.
    f5->setContext(Qt::WidgetWithChildrenShortcut);
    connect(f5, &QShortcut::activated, this, &DashboardScreen::refreshNow);
    // Drawn before the request starts: with neither figures nor an error held yet,
    // renderPrincipal() shows the loading spinner while the reply is awaited.
    render();
    AppStart::runDetached(_loadData());
}

bool DashboardScreen::isDark() const
{
    return ThemeProvider::instance().isDark();
}

void DashboardScreen::showEvent(QShowEvent *e)
{
    QWidget::showEvent(e);
    if (m_firstFrame)
        return;
    // Set before the timer is queued, so later shows of the same screen, such as coming back to
    // the page, do not queue another update check.
    m_firstFrame = true;
    // After the first frame: the update check may lay its dialog over the dashboard.
    QPointer<DashboardScreen> self(this);
    QTimer::singleShot(0, this, [self] {
        if (self && self->isVisible())
            AppStart::runDetached(UniversalUpdateService::instance().checkForUpdate(self));
    });
}

// Fetches the figures and redraws what depends on them. Nothing is cleared up front, so the panel
// or error already on the page stays until the reply is in. finishedLoading is emitted after
// success and failure alike, but not if the screen was destroyed meanwhile.
QCoro::Task<void> DashboardScreen::_loadData()
{
    // The coroutine can resume after the screen has been deleted, so the members are touched only
    // once this guard has been checked.
    QPointer<DashboardScreen> self(this);
    std::optional<DashboardStats> stats;
    try {
        const QJsonObject reply = co_await ApiService::instance().getDashboardStats();
        stats = DashboardStats::fromJson(reply);
    } catch (...) {
        // An exception from the request or from parsing the reply ends up here, and an empty value
        // then stands for failure below.
        stats.reset();
    }
    if (!self)
        co_return;
    if (stats) {
        // Success replaces the figures and drops an earlier error. A failure sets only the error
        // and leaves the old figures in m_stats, which is what lets the panel stay on the page
        // under a banner.
        m_stats = stats;
        m_error.reset();
    } else {
        m_error = QString::fromLatin1(kFixedError);
    }
    renderBanner();
    // The user may have switched tabs during the request. The Advanced tab has no slot for the
    // panel, and returning to Simple draws it from m_stats.
    if (m_tabIndex == 0)
        renderPrincipal();
    Q_EMIT finishedLoading();
}

QCoro::Task<void> DashboardScreen::pull()
{
    QPointer<DashboardScreen> self(this);
    // A counter rather than a flag, because pulls can overlap: with two running, the first to
    // finish brings it from 2 to 1 and the spinner stays, and the second brings it to 0 and hides
    // it.
    ++m_pulling;
    if (m_pullIndicator)
        m_pullIndicator->show();
    co_await _loadData();
    if (!self)
        co_return;
    // m_pullIndicator is read again after the wait, since render() may have replaced it with a new
    // spinner or, on the Advanced tab, left it null.
    if (--m_pulling == 0 && m_pullIndicator)
        m_pullIndicator->hide();
}

// Refreshes only the open tab: Simple repeats the screen's own request with the pull spinner
// showing, Advanced reloads through its widget.
void DashboardScreen::refreshNow()
{
    if (m_tabIndex == 0)
        AppStart::runDetached(pull());
    else if (m_advanced)
        m_advanced->reload();
}

void DashboardScreen::selectTab(int tab)
{
    // Selecting the open tab again must do nothing, because render() would throw its widgets away
    // and, on Advanced, build a new DashboardAdvanced.
    if (tab == m_tabIndex)
        return;
    m_tabIndex = tab;
    render();
}

void DashboardScreen::closeBanner()
{
    // Only the error is forgotten. The figures stay, so renderPrincipal() draws the same panel
    // again from m_stats.
    m_error.reset();
    renderBanner();
    if (m_tabIndex == 0)
        renderPrincipal();
}

// Builds the open tab from scratch out of m_tabIndex, m_stats, m_error and the theme. It serves
// the first drawing and tab switches on either tab, and theme and language changes on Simple.
void DashboardScreen::render()
{
    paintBackground();
    if (m_tab) {
        // Hidden at once so that it takes no room in the layout beside its successor, but deleted
        // only from the event loop, as code of the old tab may still be running.
        m_tab->hide();
        m_tab->deleteLater();
    }
    // These pointers lead into the tab just given up. They are cleared before the new one is
    // built, so that renderBanner(), renderPrincipal() and adjustHeight() see null for parts the
    // new tab lacks, and no old panel is taken for one to carry charts over from.
    m_banner = nullptr;
    m_principal = nullptr;
    m_scroll = nullptr;
    m_page = nullptr;
    m_pullIndicator = nullptr;
    m_slotBanner = nullptr;
    m_slotPrincipal = nullptr;
    m_simple = nullptr;
    m_advanced = nullptr;
    m_tab = new QWidget(this);
    m_tab->setObjectName(m_tabIndex == 0 ? QStringLiteral("dashboardSimpleTab") : QStringLiteral("dashboardAdvancedTab"));
    auto *col = new QVBoxLayout(m_tab);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    if (m_tabIndex == 0) {
        m_scroll = new QScrollArea(m_tab);
        m_scroll->setObjectName(QStringLiteral("dashboardSimpleScroll"));
        m_scroll->setFrameShape(QFrame::NoFrame);
        m_scroll->setWidgetResizable(true);
        m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        m_scroll->viewport()->setAutoFillBackground(false);
        m_page = new QWidget;
        m_page->setObjectName(QStringLiteral("dashboardSimplePage"));
        m_page->setAutoFillBackground(false);
        auto *pc = new QVBoxLayout(m_page);
        pc->setContentsMargins(20, 20, 20, 20);
        pc->setSpacing(0);
        m_pullIndicator = new Spinner(isDark() ? QColor(Qt::white) : QColor(Qt::black), m_page, 20);
        m_pullIndicator->setObjectName(QStringLiteral("dashboardPullSpinner"));
        // A rebuild can happen in the middle of a pull, so the new spinner takes its visibility
        // from the counter instead of starting hidden.
        m_pullIndicator->setVisible(m_pulling > 0);
        pc->addWidget(m_pullIndicator, 0, Qt::AlignHCenter);
        // The slots are empty layouts that hold a place on the page: the banner can come and go
        // above the tab row, and the panel below it, without rebuilding the rest.
        m_slotBanner = new QVBoxLayout;
        m_slotBanner->setContentsMargins(0, 0, 0, 0);
        pc->addLayout(m_slotBanner);
        pc->addWidget(_buildDashboardTabs());
        pc->addSpacing(20);
        m_slotPrincipal = new QVBoxLayout;
        m_slotPrincipal->setContentsMargins(0, 0, 0, 0);
        pc->addLayout(m_slotPrincipal, 1);
        pc->addSpacing(12);
        m_scroll->setWidget(m_page);
        col->addWidget(m_scroll);
        // A pull may start a refresh only when the page is scrolled to its top, which the first
        // callback below tests on this bar.
        QScrollBar *bar = m_scroll->verticalScrollBar();
        new PullToRefresh(m_scroll, [bar] { return bar->value() <= bar->minimum(); },
                          [this] { AppStart::runDetached(pull()); });
        // Both need the slots made above, and adjustHeight() at the end needs the panel that
        // renderPrincipal() creates.
        renderBanner();
        renderPrincipal();
    } else {
        auto *head = new QWidget(m_tab);
        auto *hc = new QVBoxLayout(head);
        hc->setContentsMargins(16, 16, 16, 0);
        hc->setSpacing(0);
        m_slotBanner = new QVBoxLayout;
        m_slotBanner->setContentsMargins(0, 0, 0, 0);
        hc->addLayout(m_slotBanner);
        hc->addWidget(_buildDashboardTabs());
        col->addWidget(head);
        col->addSpacing(12);
        // A new widget on each build, so filters and replies held by a previous one are gone. That
        // is why theme and language changes avoid render() while this tab is open.
        m_advanced = new DashboardAdvanced(isDark(), m_tab);
        col->addWidget(m_advanced, 1);
        renderBanner();
    }
    m_root->addWidget(m_tab);
    adjustHeight();
}

void DashboardScreen::adjustHeight()
{
    if (m_tabIndex != 0 || !m_page || !m_scroll)
        return;
    // A fixed content height: what the window gives less the margins, never under 520;
    // shorter windows scroll instead of squeezing the charts.
    const int available = m_scroll->viewport()->height() > 0 ? m_scroll->viewport()->height() : height();
    // The 40 is the page's top and bottom margins of 20 each. A viewport 800 high gives max(520,
    // 760) + 40 = 800 and fits exactly; one 400 high gives 520 + 40 = 560, and the page scrolls.
    int h = std::max(520, available - 40) + 40;
    // A narrow window stacks the charts, and they keep their least height: the page grows by
    // what the simple tab asks for beyond the height it has now.
    if (m_simple && m_simple->width() > 0)
        h = std::max(h, m_page->height() - m_simple->height() + m_simple->minHeight(m_simple->width()));
    // Equal minimum and maximum pin the height. For a page 800 high whose panel has 600 but asks
    // for 900, the step above gives 800 - 600 + 900 = 1100.
    m_page->setMinimumHeight(h);
    m_page->setMaximumHeight(h);
}

void DashboardScreen::resizeEvent(QResizeEvent *e)
{
    QWidget::resizeEvent(e);
    // The content height is derived from the viewport, so it has to be worked out again for each
    // new window size.
    adjustHeight();
}

void DashboardScreen::renderBanner()
{
    if (!m_slotBanner)
        return;
    if (m_banner) {
        m_banner->hide();
        m_banner->deleteLater();
        m_banner = nullptr;
    }
    // The banner is for a failed reload over figures still on show. With an error and no figures,
    // renderPrincipal() fills the Simple tab with the full-page error instead, so the message does
    // not appear twice.
    if (m_error && m_stats) {
        m_banner = _buildErrorBanner();
        m_slotBanner->addWidget(m_banner);
        // At once, so that no layout pass sees the head without it and moves the page.
        m_banner->show();
    }
}

void DashboardScreen::renderPrincipal()
{
    if (!m_slotPrincipal)
        return;
    // A reload keeps the charts on the page: they move from the figures they show.
    QPointer<PainelSimples> previousPanel = m_simple;
    if (m_principal) {
        // deleteLater() keeps the old panel alive until control returns to the event loop, so
        // keepCharts() below can still read from it.
        m_principal->hide();
        m_principal->deleteLater();
        m_principal = nullptr;
    }
    m_simple = nullptr;
    const bool dark = isDark();
    if (m_stats) {
        // The panel is created without a parent; adding it to the slot at the end of this method
        // gives it to the page.
        m_simple = new PainelSimples(*m_stats, dark);
        // Charts are carried over only between panels of the same theme. After render() there is
        // no previous panel, because m_simple was cleared, so the new one starts on its own.
        if (previousPanel && previousPanel->isDark() == dark)
            ChartKit::keepCharts(previousPanel, m_simple);
        // Queued, so the page is not resized from inside the panel code that emits the signal.
        connect(m_simple, &PainelSimples::minHeightChanged, this, &DashboardScreen::adjustHeight,
                Qt::QueuedConnection);
        m_principal = m_simple;
    } else if (m_error) {
        m_principal = _buildFullErrorState();
    } else {
        auto *box = new QWidget;
        box->setObjectName(QStringLiteral("dashboardLoading"));
        auto *bl = new QVBoxLayout(box);
        bl->setContentsMargins(0, 0, 0, 0);
        auto *spinnerBox = new QWidget(box);
        spinnerBox->setFixedHeight(260);
        auto *l = new QVBoxLayout(spinnerBox);
        auto *sp = new Spinner(dark ? QColor(Qt::white) : QColor(Qt::black), spinnerBox, 28);
        sp->setAccessibleName(L10n::tr(QStringLiteral("Loading")));
        l->addWidget(sp, 0, Qt::AlignCenter);
        bl->addWidget(spinnerBox);
        bl->addStretch(1);
        m_principal = box;
    }
    m_slotPrincipal->addWidget(m_principal);
}

QWidget *DashboardScreen::_buildErrorBanner()
{
    const QColor red(0xEF, 0x44, 0x44);
    auto *b = new QWidget;
    b->setObjectName(QStringLiteral("dashboardErrorBanner"));
    auto *outer = new QVBoxLayout(b);
    // The 24 px gap to the tab row is part of the banner, so it disappears together with it.
    outer->setContentsMargins(0, 0, 0, 24);
    auto *box = new QWidget(b);
    box->setObjectName(QStringLiteral("dashboardErrorBannerBox"));
    box->setAttribute(Qt::WA_StyledBackground);
    // The id selector keeps the fill and border on this box; a rule without it would also reach
    // the labels inside.
    box->setStyleSheet(QStringLiteral("#dashboardErrorBannerBox { background: rgba(239,68,68,0.10); border: 1px solid #EF4444;"
                                      " border-radius: 12px; }"));
    auto *row = new QHBoxLayout(box);
    row->setContentsMargins(12, 8, 8, 8);
    row->setSpacing(10);
    row->addWidget(Icon::label(QStringLiteral("error_outline"), 20, red, box));
    auto *msg = new QLabel(m_error.value_or(QString()), box);
    msg->setObjectName(QStringLiteral("dashboardErrorBannerText"));
    // The message is shown literally, so characters that look like markup are not interpreted.
    msg->setTextFormat(Qt::PlainText);
    msg->setWordWrap(true);
    msg->setAccessibleDescription(QStringLiteral("alert"));
    Dashboards::textColour(msg, red);
    row->addWidget(msg, 1);
    auto *retry = new DashboardTextButton(isDark(), {}, box, red, true);
    retry->setObjectName(QStringLiteral("dashboardBannerRetry"));
    retry->setButtonText(L10n::tr(QStringLiteral("Retry")));
    connect(retry, &QAbstractButton::clicked, this, [this] { AppStart::runDetached(_loadData()); });
    row->addWidget(retry);
    auto *close = new QPushButton(Icon::pixmap(QStringLiteral("close"), 18, red), QString(), box);
    close->setObjectName(QStringLiteral("dashboardBannerClose"));
    close->setAccessibleName(L10n::tr(QStringLiteral("Close")));
    close->setFlat(true);
    close->setCursor(Qt::PointingHandCursor);
    close->setStyleSheet(QStringLiteral("QPushButton { border: none; background: transparent; padding: 6px; }"
                                        "QPushButton:focus { border: 1px solid #EF4444; border-radius: 6px; }"));
    // Queued because closeBanner() takes down the banner that holds this very button, which should
    // wait until its click has been handled.
    connect(close, &QPushButton::clicked, this, [this] {
        QMetaObject::invokeMethod(this, &DashboardScreen::closeBanner, Qt::QueuedConnection);
    });
    row->addWidget(close);
    outer->addWidget(box);
    return b;
}

QWidget *DashboardScreen::_buildDashboardTabs()
{
    auto *w = new QWidget;
    w->setObjectName(QStringLiteral("dashboardTabs"));
    auto *row = new QHBoxLayout(w);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    QWidget *simple = _buildTabButton(0);
    QWidget *advanced = _buildTabButton(1);
    row->addWidget(simple, 1);
    row->addWidget(advanced, 1);
    // The two tabs are one Tab stop, on the open one. Opening the other asks the service
    // for its figures, so the arrows only move and Space or Enter opens it.
    auto *keys = new RovingFocus(w);
    keys->setItems({simple, advanced});
    // Must follow setItems(), which makes the two buttons known, and matches the tab that render()
    // is building.
    keys->setStop(m_tabIndex == 0 ? simple : advanced);
    return w;
}

QWidget *DashboardScreen::_buildTabButton(int tab)
{
    auto *b = new TabButton(isDark(), tab == 0 ? QStringLiteral("dashboard") : QStringLiteral("analytics"), tab == m_tabIndex,
                             nullptr);
    // redoTabs() finds the buttons by these names, so the two places have to change together.
    b->setObjectName(tab == 0 ? QStringLiteral("dashboardTabSimple") : QStringLiteral("dashboardTabAdvanced"));
    const QString text = L10n::tr(tab == 0 ? QStringLiteral("Simple") : QStringLiteral("Advanced"));
    b->setText(text);
    b->setAccessibleName(text);
    connect(b, &QAbstractButton::clicked, this, [this, tab] {
        // Deferred: the button belongs to the tab that the switch deletes.
        QMetaObject::invokeMethod(this, [this, tab] { selectTab(tab); }, Qt::QueuedConnection);
    });
    return b;
}

QWidget *DashboardScreen::_buildFullErrorState()
{
    const bool dark = isDark();
    auto *w = new QWidget;
    w->setObjectName(QStringLiteral("dashboardFullError"));
    auto *col = new QVBoxLayout(w);
    col->setSpacing(14);
    // Spare height is shared 1 to 2 between this stretch and the one at the end, so the message
    // sits above the middle: 300 px to spare puts 100 above and 200 below.
    col->addStretch(1);
    const QColor grey(0x9C, 0xA3, 0xAF);
    col->addWidget(Icon::label(QStringLiteral("cloud_off"), 48, grey, w), 0, Qt::AlignHCenter);
    auto *msg = new QLabel(m_error.value_or(QString::fromLatin1(kFixedError)), w);
    msg->setObjectName(QStringLiteral("dashboardFullErrorText"));
    msg->setTextFormat(Qt::PlainText);
    msg->setAlignment(Qt::AlignCenter);
    msg->setWordWrap(true);
    msg->setAccessibleDescription(QStringLiteral("alert"));
    QFont f = msg->font();
    f.setPixelSize(14);
    msg->setFont(f);
    Dashboards::textColour(msg, grey);
    col->addWidget(msg);
    // Text and icon take the opposite of the button's fill: black on white in the dark theme,
    // white on black in the light one.
    const QColor fg = dark ? QColor(Qt::black) : QColor(Qt::white);
    auto *retry = new QPushButton(Icon::pixmap(QStringLiteral("refresh"), 18, fg), L10n::tr(QStringLiteral("Retry")), w);
    retry->setObjectName(QStringLiteral("dashboardFullErrorRetry"));
    retry->setAccessibleName(L10n::tr(QStringLiteral("Retry")));
    retry->setCursor(Qt::PointingHandCursor);
    retry->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: %2; border: none; border-radius: 10px;"
                                        " padding: 10px 22px; font-weight: bold; }"
                                        "QPushButton:focus { border: 2px solid #10B981; }")
                             .arg(dark ? QStringLiteral("white") : QStringLiteral("black"), fg.name()));
    connect(retry, &QPushButton::clicked, this, [this] { AppStart::runDetached(_loadData()); });
    col->addWidget(retry, 0, Qt::AlignHCenter);
    col->addStretch(2);
    return w;
}

void DashboardScreen::paintBackground()
{
    // Starts from the current palette and changes only the Window role, so the other colours are
    // left as they were.
    QPalette pal = palette();
    pal.setColor(QPalette::Window, isDark() ? QColor(Qt::black) : QColor(0xF9, 0xFA, 0xFB));
    setPalette(pal);
}

void DashboardScreen::redoTabs()
{
    // Redrawn where they stand: the tab row keeps its height over the Advanced page (whose
    // scroll place would move with it) and the keyboard stays on its tab.
    QWidget *tabs = m_tab ? m_tab->findChild<QWidget *>(QStringLiteral("dashboardTabs")) : nullptr;
    if (!tabs)
        return;
    // Only text, accessible name and theme are renewed. The selection needs no update, because the
    // callers use this method when the open tab has not changed.
    for (int tab : {0, 1}) {
        auto *button = tabs->findChild<TabButton *>(tab == 0 ? QStringLiteral("dashboardTabSimple")
                                                             : QStringLiteral("dashboardTabAdvanced"));
        if (!button)
            continue;
        const QString label = L10n::tr(tab == 0 ? QStringLiteral("Simple") : QStringLiteral("Advanced"));
        button->setText(label);
        button->setAccessibleName(label);
        button->setDark(isDark());
    }
}

void DashboardScreen::changeTheme()
{
    // The Simple tab holds only its statistics and is drawn again from them; the
    // Advanced tab is repainted in place, so its filters and replies stay and nothing
    // is asked of the service again.
    if (m_tabIndex == 0 || !m_advanced) {
        render();
        return;
    }
    // Order does not matter among the outer parts, but each needs its own call, since no render()
    // runs here: background, banner, tab row and then the Advanced content.
    paintBackground();
    renderBanner();
    redoTabs();
    m_advanced->setTheme(isDark());
}

void DashboardScreen::retranslate()
{
    setAccessibleName(L10n::tr(QStringLiteral("Dashboard")));
    // Rebuilt from what is held: the Simple tab has no request of its own to repeat, and
    // the Advanced tab keeps its replies and filters.
    if (m_tabIndex == 0) {
        render();
        return;
    }
    // The banner is built anew because its Retry and Close texts are looked up only when it is
    // made.
    renderBanner();
    redoTabs();
    if (m_advanced)
        m_advanced->retranslate();
}
