#include "screens/areas/area_queue_screen.h"
#include "utils/error_message.h"

#include "l10n/l10n.h"
#include "providers/auth_provider.h"
#include "providers/theme_provider.h"
#include "screens/areas/area_approval_panel.h"
#include "services/api_service.h"
#include "services/areas/approval_areas.h"
#include "services/areas/area_checklist.h"
#include "services/router/session_source.h"
#include "widgets/common/roving_focus.h"
#include "widgets/areas/area_style.h"
#include "widgets/areas/process_explainer.h"
#include "widgets/common/fitted_text.h"
#include "widgets/common/focus_keeper.h"
#include "widgets/common/icon.h"
#include "widgets/common/keyboard_access.h"
#include "utils/venue_clock.h"

#include <QApplication>
#include <QMetaObject>
#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <algorithm>

using namespace AreaStyle;

namespace {

QString labelStyle(int px, const QColor &colour, bool bold = false)
{
    return QStringLiteral("font-size: %1px; color: %2; %3 background: transparent; border: none;")
        .arg(px)
        .arg(css(colour), bold ? QStringLiteral("font-weight: 700;") : QString());
}

// The booking of the queue card that holds `w`, if any.
QString bookingOfCard(const QWidget *w)
{
    for (; w; w = w->parentWidget())
        if (w->objectName() == u"areaQueueCard")
            return w->property("bookingId").toString();
    return {};
}

QLabel *queueLabel(QWidget *parent, int px, const QColor &colour, bool bold = false)
{
    auto *l = new QLabel(parent);
    l->setWordWrap(true);
    l->setAttribute(Qt::WA_TransparentForMouseEvents);
    l->setStyleSheet(labelStyle(px, colour, bold));
    return l;
}

} // namespace

AreaQueueScreen::AreaQueueScreen(Config config, QWidget *parent)
    : QWidget(parent)
    , m_config(std::move(config))
{
    setObjectName(QStringLiteral("areaQueueScreen"));
    setAccessibleName(L10n::tr(QStringLiteral("My area")));
    // A click on the page lets F5 reload it; Tab passes the page itself by (its
    // controls hand F5 up to it).
    setFocusPolicy(Qt::ClickFocus);
    const Theme t = theme(AreaStyle::isDark(this));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    m_stack = new QStackedWidget(this);
    column->addWidget(m_stack);

    m_loading = queueLabel(this, 14, t.muted);
    m_loading->setObjectName(QStringLiteral("areaQueueLoading"));
    m_loading->setAlignment(Qt::AlignCenter);
    m_stack->addWidget(m_loading);

    m_centre = new QWidget(this);
    m_centre->setObjectName(QStringLiteral("areaQueueCentre"));
    auto *cl = new QVBoxLayout(m_centre);
    cl->addStretch(1);
    m_centreTitle = queueLabel(m_centre, 16, t.text, true);
    m_centreTitle->setObjectName(QStringLiteral("areaQueueCentreTitle"));
    m_centreTitle->setAlignment(Qt::AlignCenter);
    m_centreText = queueLabel(m_centre, 13, t.muted);
    m_centreText->setAlignment(Qt::AlignCenter);
    cl->addWidget(m_centreTitle);
    cl->addWidget(m_centreText);
    cl->addStretch(1);
    m_stack->addWidget(m_centre);

    m_scroll = new QScrollArea(this);
    m_scroll->setObjectName(QStringLiteral("areaQueueList"));
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // A sign-off takes the booking out of the queue with the row that opened its panel:
    // the keyboard then stays in the queue (and goes on to a row) instead of being lost.
    FocusKeeper::markHolder(m_scroll);
    m_scroll->installEventFilter(this);
    m_stack->addWidget(m_scroll);

    if (m_config.session)
        connect(m_config.session.data(), &SessionSource::changed, this, [this] {
            if (!_carregando)
                render();
        });
    // A theme switch draws the page again from the reply it holds: nothing is asked of
    // the service again.
    setProperty("followsTheme", true);
    connect(&ThemeProvider::instance(), &ThemeProvider::themeModeChanged, this, &AreaQueueScreen::applyTheme);
    render();
    _carregar();
}

void AreaQueueScreen::applyTheme()
{
    const Theme t = theme(AreaStyle::isDark(this));
    m_loading->setStyleSheet(labelStyle(14, t.muted));
    m_centreText->setStyleSheet(labelStyle(13, t.muted));
    if (!_carregando)
        render();
}

QDate AreaQueueScreen::today() const
{
    return m_config.today ? m_config.today() : VenueClock::today();
}

QString AreaQueueScreen::userId() const
{
    if (auto *auth = qobject_cast<AuthProvider *>(m_config.session.data()))
        if (auth->currentUser())
            return auth->currentUser()->id();
    return {};
}

QCoro::Task<void> AreaQueueScreen::_carregar()
{
    const QPointer<AreaQueueScreen> self(this);
    ++m_pending;
    // Asked for by the refresh button or a key on one of the page's controls, which
    // the drawing deletes: it waits for their handler to return.
    renderSoon();
    try {
        auto task = ApiService::instance().getMyAreaQueue();
        const QJsonObject reply = co_await std::move(task);
        if (!self)
            co_return;
        --m_pending;
        apply(reply);
    } catch (const std::exception &e) {
        if (!self)
            co_return;
        --m_pending;
        _erro = mensagemDeErro(e);
        _carregando = false;
    }
    render();
    Q_EMIT loaded();
}

void AreaQueueScreen::apply(const QJsonObject &reply)
{
    _areas.clear();
    for (const QJsonValue &a : reply.value(QStringLiteral("areas")).toArray())
        _areas << (a.isString() ? a.toString() : QString::number(a.toDouble()));
    _bookings = reply.value(QStringLiteral("bookings")).toArray();
    _resumo = reply.value(QStringLiteral("resumo")).toObject();
    _areaSelecionada = AreaQueue::pickTab(_areas, _bookings, _areaSelecionada);
    _carregando = false;
    _erro.reset();
    m_everLoaded = true;
}

void AreaQueueScreen::setFilter(AreaQueue::QueueFilter filter)
{
    m_filter = filter;
    render();
}

void AreaQueueScreen::selectArea(const QString &area)
{
    _areaSelecionada = area;
    render();
}

void AreaQueueScreen::renderSoon()
{
    if (m_renderQueued)
        return;
    m_renderQueued = true;
    const QPointer<AreaQueueScreen> self(this);
    QMetaObject::invokeMethod(
        this,
        [self] {
            // A drawing that came in between already showed everything.
            if (self && self->m_renderQueued)
                self->render();
        },
        Qt::QueuedConnection);
}

void AreaQueueScreen::render()
{
    m_renderQueued = false;
    const Theme t = theme(AreaStyle::isDark(this));
    setAccessibleName(L10n::tr(QStringLiteral("My area")));
    if (_carregando) {
        m_loading->setText(L10n::tr(QStringLiteral("Loading…")));
        m_stack->setCurrentWidget(m_loading);
        return;
    }
    if (_areas.isEmpty()) {
        if (_erro) {
            m_centreTitle->setText(*_erro);
            m_centreTitle->setStyleSheet(
                QStringLiteral("font-size: 14px; color: %1;").arg(errorColour(AreaStyle::isDark(this)).name()));
            m_centreText->clear();
        } else {
            m_centreTitle->setStyleSheet(QStringLiteral("font-size: 16px; font-weight: 700; color: %1;").arg(css(t.text)));
            m_centreTitle->setText(L10n::tr(QStringLiteral("You are not assigned to an area yet.")));
            m_centreText->setText(L10n::tr(QStringLiteral("An admin can add you to Tech & Design, Marketing or Business.")));
        }
        m_centreTitle->setAccessibleName(m_centreTitle->text());
        m_stack->setCurrentWidget(m_centre);
        return;
    }

    const int scrollY = m_scroll->widget() ? m_scroll->verticalScrollBar()->value() : 0;
    auto *content = new QWidget;
    content->setObjectName(QStringLiteral("areaQueueContent"));
    auto *outer = new QHBoxLayout(content);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *column = new QVBoxLayout;
    column->setContentsMargins(20, 20, 20, 24);
    column->setSpacing(14);
    auto *holder = new QWidget(content);
    holder->setLayout(column);
    holder->setMaximumWidth(820);
    outer->addWidget(holder);

    // Title and refresh.
    auto *titleRow = new QHBoxLayout;
    auto *titles = new QVBoxLayout;
    titles->setSpacing(4);
    auto *title = queueLabel(holder, 24, t.text, true);
    title->setObjectName(QStringLiteral("areaQueueTitle"));
    title->setText(L10n::tr(QStringLiteral("My area")));
    auto *subtitle = queueLabel(holder, 13, t.muted);
    subtitle->setText(L10n::tr(QStringLiteral("Your pole in the approval journey. Sign off, or ask the requester for what is missing.")));
    titles->addWidget(title);
    titles->addWidget(subtitle);
    titleRow->addLayout(titles, 1);
    m_refresh = new QPushButton(holder);
    m_refresh->setObjectName(QStringLiteral("areaQueueRefresh"));
    m_refresh->setIcon(QIcon(Icon::pixmap(QStringLiteral("refresh"), 20, t.muted, devicePixelRatioF())));
    m_refresh->setFlat(true);
    m_refresh->setFixedSize(36, 36);
    m_refresh->setCursor(Qt::PointingHandCursor);
    m_refresh->setToolTip(L10n::tr(QStringLiteral("Refresh")));
    m_refresh->setAccessibleName(L10n::tr(QStringLiteral("Refresh")));
    m_refresh->setEnabled(m_pending == 0);
    connect(m_refresh, &QPushButton::clicked, this, [this] { _carregar(); });
    titleRow->addWidget(m_refresh, 0, Qt::AlignTop);
    column->addLayout(titleRow);

    // Explainer: one instance, so its folded state stays as the user left it.
    const QStringList visible = AreaQueue::visibleAreas(_areas, _areaSelecionada);
    std::optional<AreaAprovacao> mine;
    if (visible.size() == 1)
        mine = AreaAprovacaoX::doApi(visible.first());
    if (!m_explainer)
        m_explainer = new ProcessExplainer(mine, _bookings.isEmpty(), holder);
    m_explainer->setHighlight(mine);
    // Moved into the new list, so the old list's deletion spares it and its folded
    // state stays as the user left it.
    m_explainer->setParent(holder);
    column->addWidget(m_explainer);
    m_explainer->show();

    column->addWidget(buildCounters());
    if (_areas.size() > 1)
        column->addWidget(buildTabs());

    const QList<QJsonObject> shown = AreaQueue::visibleSet(_bookings, m_filter, visible);
    if (_erro) {
        auto *error = queueLabel(holder, 14, errorColour(AreaStyle::isDark(this)));
        error->setObjectName(QStringLiteral("areaQueueError"));
        error->setText(*_erro);
        error->setAccessibleName(*_erro);
        column->addWidget(error);
    } else if (shown.isEmpty()) {
        auto *empty = new QWidget(holder);
        empty->setObjectName(QStringLiteral("areaQueueEmpty"));
        auto *el = new QVBoxLayout(empty);
        el->setContentsMargins(0, 24, 0, 24);
        el->setSpacing(6);
        el->addWidget(Icon::label(QStringLiteral("check_circle"), 40, Palette::colour(kGreen), empty), 0, Qt::AlignHCenter);
        auto *line = queueLabel(empty, 15, t.text, true);
        line->setObjectName(QStringLiteral("areaQueueEmptyText"));
        line->setAlignment(Qt::AlignCenter);
        line->setText(m_filter == AreaQueue::QueueFilter::waitingMe ? L10n::tr(QStringLiteral("Nothing waiting on you."))
                                                                  : L10n::tr(QStringLiteral("Nothing here yet.")));
        el->addWidget(line);
        if (m_filter == AreaQueue::QueueFilter::waitingMe && !_bookings.isEmpty()) {
            auto *more = queueLabel(empty, 13, t.muted);
            more->setAlignment(Qt::AlignCenter);
            more->setText(L10n::tr(QStringLiteral("Everything in your queue is signed off.")));
            el->addWidget(more);
        }
        column->addWidget(empty);
    } else {
        for (const QJsonObject &b : shown)
            if (AreaQueue::drawsCard(b, m_filter, visible))
                column->addWidget(buildCard(b, visible));
    }
    column->addStretch(1);
    // The cards' area rows are one Tab stop walked by Up and Down: a long queue is not
    // a Tab press per area of every booking.
    QList<QWidget *> rows;
    for (QPushButton *b : holder->findChildren<QPushButton *>())
        if (b->objectName().startsWith(QLatin1String("areaQueueRow_")))
            rows << b;
    (new RovingFocus(holder))->setItems(rows);
    // Everything is drawn anew: the keyboard goes on to the control rebuilt in place of
    // the one it was on (a counter, a tab, a row of the same booking's card), not to
    // whatever Qt picks after the old one is deleted. A row is looked for on its own
    // booking's card, as every card holds a row of the same area.
    const QString focused = KeyboardAccess::focusedNameWithin(m_scroll->widget());
    const QString focusedBooking = focused.isEmpty() ? QString() : bookingOfCard(QApplication::focusWidget());
    const bool onRow = focused.startsWith(QLatin1String("areaQueueRow_"));
    if (onRow)
        m_rowIndex = std::max<qsizetype>(0, this->rows().indexOf(QApplication::focusWidget()));
    bool rowGone = onRow;
    QWidget *old = m_scroll->takeWidget();
    m_scroll->setWidget(content);
    // A choice made by the arrows arrives as a queued click on the control the keyboard
    // moved to; when a drawing asked for earlier runs first, that control belongs to the
    // old page. Deleted later, it still takes its click, so the choice is not lost.
    if (old)
        old->deleteLater();
    QWidget *twinRoot = content;
    if (!focusedBooking.isEmpty())
        for (QFrame *card : content->findChildren<QFrame *>(QStringLiteral("areaQueueCard")))
            if (card->property("bookingId").toString() == focusedBooking) {
                twinRoot = card;
                rowGone = false;
            }
    if (rowGone)
        focusRowInPlace();
    else
        KeyboardAccess::focusTwin(twinRoot, focused);
    m_scroll->verticalScrollBar()->setValue(scrollY);
    m_stack->setCurrentWidget(m_scroll);
}

QWidget *AreaQueueScreen::buildCounters()
{
    const Theme t = theme(AreaStyle::isDark(this));
    auto *box = new QWidget;
    box->setObjectName(QStringLiteral("areaQueueCounters"));
    auto *row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);
    struct Def
    {
        const char *label;
        QColor accent;
        std::optional<AreaQueue::QueueFilter> filter;
        const char *name;
        const char *key;
    };
    const Def defs[] = {
        {ORV_TR_NOOP("Waiting on you"), Palette::colour(kOrange), AreaQueue::QueueFilter::waitingMe, "areaCounterWaiting",
         "esperandoMim"},
        {ORV_TR_NOOP("You asked, waiting reply"), t.muted, std::nullopt, "areaCounterAsked", "esperandoSolicitante"},
        {ORV_TR_NOOP("Signed off"), Palette::colour(kGreen), AreaQueue::QueueFilter::signedOff, "areaCounterSigned",
         "assinados"},
    };
    QList<QWidget *> filters;
    QWidget *stop = nullptr;
    for (const Def &d : defs) {
        // The service's own counts, as it gave them: it knows the whole queue, and
        // the list may hold less (or be filtered by a tab).
        const int n = AreaQueue::summaryCount(_resumo, QLatin1String(d.key));
        const bool selected = d.filter && *d.filter == m_filter;
        auto *b = new QPushButton(box);
        b->setObjectName(QLatin1String(d.name));
        // Room for a number over three lines of label, in every language.
        b->setMinimumHeight(36 + 3 * QFontMetrics(b->font()).lineSpacing() + 26);
        b->setCursor(d.filter ? Qt::PointingHandCursor : Qt::ArrowCursor);
        b->setCheckable(bool(d.filter));
        b->setChecked(selected);
        QColor fill = d.accent;
        fill.setAlphaF(0.10);
        b->setStyleSheet(QStringLiteral("QPushButton#%1 { border: %2px solid %3; border-radius: 12px; background: %4; }")
                             .arg(b->objectName())
                             .arg(selected ? 2 : 1)
                             .arg(selected ? css(d.accent) : css(t.borderColour), selected ? css(fill) : QStringLiteral("transparent")));
        auto *bl = new QVBoxLayout(b);
        bl->setContentsMargins(10, 8, 10, 8);
        bl->setSpacing(2);
        auto *num = queueLabel(b, 24, n < 1 ? t.muted : d.accent, true);
        num->setText(QString::number(n));
        num->setAlignment(Qt::AlignCenter);
        // A long Tamil or Malayalam label takes a third line before it shrinks, and a
        // word too wide for the column shrinks instead of running off its edges.
        auto *label = new FittedLabel(12, 8, 3, QFont::Normal, b);
        label->setObjectName(QStringLiteral("areaCounterLabel"));
        label->setColour(t.muted);
        const QString text = L10n::tr(QString::fromUtf8(d.label));
        label->setText(text);
        bl->addWidget(num);
        bl->addWidget(label);
        bl->addStretch(1);
        b->setAccessibleName(QStringLiteral("%1: %2").arg(text).arg(n));
        // The counters that filter are one choice among them: read as radio buttons.
        if (d.filter)
            KeyboardAccess::setChoiceRole(b, QAccessible::RadioButton);
        if (d.filter) {
            const AreaQueue::QueueFilter f = *d.filter;
            // The page is drawn anew after the click is done with this button.
            connect(b, &QPushButton::clicked, this, [this, f] {
                m_filter = f;
                renderSoon();
            });
        } else {
            b->setFocusPolicy(Qt::NoFocus);
        }
        row->addWidget(b, 1);
        if (d.filter) {
            filters << b;
            if (selected)
                stop = b;
        }
    }
    // The filters are one Tab stop, on the chosen filter. A filter only narrows the
    // list on screen, so the arrows choose as they move; the choice waits for the key
    // to be done with, as it draws this row anew.
    auto *roving = new RovingFocus(box);
    roving->setItems(filters);
    roving->setStop(stop);
    roving->setChoosesAfterMove(true);
    return box;
}

QWidget *AreaQueueScreen::buildTabs()
{
    const Theme t = theme(AreaStyle::isDark(this));
    auto *box = new QFrame;
    box->setObjectName(QStringLiteral("areaQueueTabs"));
    box->setStyleSheet(QStringLiteral("#areaQueueTabs { border: 1px solid %1; border-radius: 12px; }").arg(css(t.borderColour)));
    auto *row = new QHBoxLayout(box);
    row->setContentsMargins(4, 4, 4, 4);
    row->setSpacing(4);
    QList<QWidget *> tabs;
    QWidget *stop = nullptr;
    for (const QString &code : std::as_const(_areas)) {
        const auto area = AreaAprovacaoX::doApi(code);
        const QString label = area ? labelOf(*area) : code;
        const int pending = AreaQueue::areaPending(_bookings, code);
        const bool selected = _areaSelecionada && *_areaSelecionada == code;
        auto *tab = new QPushButton(box);
        tab->setObjectName(QStringLiteral("areaTab_") + code);
        tab->setCheckable(true);
        tab->setChecked(selected);
        tab->setCursor(Qt::PointingHandCursor);
        tab->setMinimumHeight(38);
        tab->setAccessibleName(pending > 0 ? QStringLiteral("%1 (%2)").arg(label).arg(pending) : label);
        KeyboardAccess::setChoiceRole(tab, QAccessible::PageTab);
        const QColor fg = selected ? (AreaStyle::isDark(this) ? QColor(0x11, 0x18, 0x27) : QColor(Qt::white)) : t.text;
        tab->setStyleSheet(QStringLiteral("QPushButton#%1 { border: none; border-radius: 9px; background: %2; }")
                               .arg(tab->objectName(), selected ? css(t.text) : QStringLiteral("transparent")));
        auto *tl = new QHBoxLayout(tab);
        tl->setContentsMargins(8, 4, 8, 4);
        tl->setSpacing(6);
        // One line; a long translation shrinks to the tab's width.
        auto *name = new FittedLabel(13, 8, 1, QFont::Bold, tab);
        name->setObjectName(QStringLiteral("areaTabLabel"));
        name->setColour(fg);
        name->setText(label);
        tl->addWidget(name, 1);
        if (pending > 0) {
            auto *pill = new QLabel(QString::number(pending), tab);
            pill->setAttribute(Qt::WA_TransparentForMouseEvents);
            pill->setStyleSheet(QStringLiteral("background: %1; color: white; border-radius: 8px; padding: 0 6px; font-size: 11px; font-weight: 700;")
                                    .arg(css(kOrange)));
            tl->addWidget(pill);
        }
        connect(tab, &QPushButton::clicked, this, [this, code] {
            _areaSelecionada = code;
            renderSoon();
        });
        row->addWidget(tab, 1);
        tabs << tab;
        if (selected)
            stop = tab;
    }
    // The areas are one Tab stop, on the chosen area. An area only changes which of the
    // loaded requests show, so the arrows choose as they move; the choice waits for the
    // key to be done with, as it draws this row anew.
    auto *roving = new RovingFocus(box);
    roving->setItems(tabs);
    roving->setStop(stop);
    roving->setChoosesAfterMove(true);
    return box;
}

QWidget *AreaQueueScreen::buildCard(const QJsonObject &booking, const QStringList &visible)
{
    const Theme t = theme(AreaStyle::isDark(this));
    const QString title = AreaQueue::cardTitle(booking);
    const auto day = AreaQueue::bookingDay(booking.value(QStringLiteral("date")).toString());
    const std::optional<int> days = day ? std::optional<int>(today().daysTo(*day)) : std::nullopt;
    const bool soon = days && AreaQueue::isSoon(*days);
    auto *card = new QFrame;
    card->setObjectName(QStringLiteral("areaQueueCard"));
    card->setProperty("title", title);
    card->setProperty("bookingId", booking.value(QStringLiteral("id")).toString());
    // Two bookings of one company are told apart by their day and time.
    const QString when = AreaQueue::subtitle(booking).replace(QStringLiteral(" · "), QStringLiteral(", "));
    const QString spoken = when.isEmpty() ? title : QStringLiteral("%1, %2").arg(title, when);
    card->setAccessibleName(spoken);
    card->setStyleSheet(QStringLiteral("#areaQueueCard { border: 1px solid %1; border-radius: 14px; background: %2; }")
                            .arg(soon ? css(kOrange, 0.5) : css(t.borderColour), css(t.surface)));
    auto *col = new QVBoxLayout(card);
    col->setContentsMargins(16, 14, 16, 10);
    col->setSpacing(6);
    auto *head = new QHBoxLayout;
    auto *name = queueLabel(card, 16, t.text, true);
    name->setObjectName(QStringLiteral("areaQueueCardTitle"));
    name->setText(title);
    head->addWidget(name, 1);
    if (days) {
        auto *chip = new QLabel(AreaQueue::dayChipText(*days), card);
        chip->setObjectName(QStringLiteral("areaQueueDayChip"));
        const QColor c = soon ? Palette::colour(kOrange) : t.muted;
        QColor fill = c;
        fill.setAlphaF(0.12);
        chip->setStyleSheet(QStringLiteral("QLabel { color: %1; background: %2; border-radius: 9px; padding: 2px 8px; font-size: 11px; font-weight: 700; }")
                                .arg(css(c), css(fill)));
        head->addWidget(chip, 0, Qt::AlignTop);
    }
    col->addLayout(head);
    auto *sub = queueLabel(card, 12, t.muted);
    sub->setObjectName(QStringLiteral("areaQueueCardSubtitle"));
    sub->setText(AreaQueue::subtitle(booking));
    col->addWidget(sub);
    const QString id = booking.value(QStringLiteral("id")).toString();
    for (const QJsonObject &r : AreaQueue::lines(booking, visible)) {
        const auto area = AreaAprovacaoX::doApi(r.value(QStringLiteral("area")).toString());
        if (!area)
            continue;
        const bool ready = r.value(QStringLiteral("status")).toString() == u"READY";
        // Counted as the booking's readiness card counts them (experiences included), so
        // the queue and the booking show the same figures for the same record.
        const int marked = markedInRecord(r);
        const int total = itemsTotal(*area);
        auto *row = new QPushButton(card);
        row->setObjectName(QStringLiteral("areaQueueRow_") + AreaAprovacaoX::code(*area));
        row->setCursor(Qt::PointingHandCursor);
        row->setMinimumHeight(44);
        row->setStyleSheet(QStringLiteral("QPushButton { border: none; border-top: 1px solid %1; background: transparent; text-align: left; }"
                                          "QPushButton:hover { background: %2; }")
                               .arg(css(t.borderColour), css(kGreen, 0.05)));
        auto *rl = new QHBoxLayout(row);
        rl->setContentsMargins(2, 6, 2, 6);
        rl->setSpacing(10);
        auto *mark = Icon::label(ready ? QStringLiteral("check_circle") : QString::fromLatin1(infoOf(*area).icon), 20,
                                 ready ? Palette::colour(kGreen) : t.muted, row);
        mark->setAttribute(Qt::WA_TransparentForMouseEvents);
        rl->addWidget(mark);
        auto *label = queueLabel(row, 14, t.text);
        label->setWordWrap(false);
        label->setText(labelOf(*area));
        rl->addWidget(label, 1);
        auto *count = queueLabel(row, 13, marked == total ? Palette::colour(kGreen) : t.muted, true);
        count->setWordWrap(false);
        count->setObjectName(QStringLiteral("areaQueueRowCount"));
        count->setText(QStringLiteral("%1 / %2").arg(marked).arg(total));
        rl->addWidget(count);
        auto *chevron = Icon::label(QStringLiteral("chevron_right"), 20, t.muted, row);
        chevron->setAttribute(Qt::WA_TransparentForMouseEvents);
        rl->addWidget(chevron);
        // Said in words, with the booking it belongs to: the same area repeats on every card.
        row->setAccessibleName(QStringLiteral("%1, %2 — %3")
                                   .arg(labelOf(*area), L10n::trArgs(QStringLiteral("%s of %s items"), {marked, total}),
                                        spoken));
        const AreaAprovacao a = *area;
        connect(row, &QPushButton::clicked, this, [this, a, id, title] { openRow(a, id, title); });
        col->addWidget(row);
    }
    return card;
}

QList<QWidget *> AreaQueueScreen::rows() const
{
    QList<QWidget *> out;
    if (QWidget *content = m_scroll->widget())
        for (QPushButton *b : content->findChildren<QPushButton *>())
            if (b->objectName().startsWith(QLatin1String("areaQueueRow_")))
                out << b;
    return out;
}

void AreaQueueScreen::focusRowInPlace()
{
    const QList<QWidget *> shown = rows();
    QWidget *target = shown.isEmpty() ? FocusKeeper::firstControlIn(m_scroll->widget())
                                      : shown.at(std::clamp<qsizetype>(m_rowIndex, 0, shown.size() - 1));
    if (target)
        target->setFocus(Qt::OtherFocusReason);
}

bool AreaQueueScreen::eventFilter(QObject *watched, QEvent *event)
{
    // The queue's list holds the keyboard only while the row it was on is gone; it
    // hands it on once the new rows are laid out.
    if (watched == m_scroll && event->type() == QEvent::FocusIn) {
        QPointer<AreaQueueScreen> self(this);
        QMetaObject::invokeMethod(this, [self] {
            if (self && QApplication::focusWidget() == self->m_scroll)
                self->focusRowInPlace();
        }, Qt::QueuedConnection);
    }
    return QWidget::eventFilter(watched, event);
}

void AreaQueueScreen::openRow(AreaAprovacao area, const QString &bookingId, const QString &title)
{
    if (const int at = rows().indexOf(QApplication::focusWidget()); at >= 0)
        m_rowIndex = at;
    if (m_config.openPanel) {
        m_config.openPanel(area, bookingId, title);
        return;
    }
    const QPointer<AreaQueueScreen> self(this);
    showAreaApprovalPanel(this, area, bookingId, [self] {
        if (self)
            self->_carregar();
    }, title, userId());
}

QStringList AreaQueueScreen::cardTitles() const
{
    QStringList out;
    if (!m_scroll->widget() || m_stack->currentWidget() != m_scroll)
        return out;
    for (QFrame *card : m_scroll->widget()->findChildren<QFrame *>(QStringLiteral("areaQueueCard")))
        out << card->property("title").toString();
    return out;
}

void AreaQueueScreen::retranslate()
{
    render();
}

void AreaQueueScreen::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange && !_carregando)
        render();
    QWidget::changeEvent(event);
}

void AreaQueueScreen::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_F5 || event->matches(QKeySequence::Refresh)) {
        _carregar();
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}
