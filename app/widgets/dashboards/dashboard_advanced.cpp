/*
 * Loads the statistics, the fit metrics and the support metrics one after the other and shows them
 * on one scrolling page. A load takes a new generation number and, after each await, goes on only
 * while that number is still the latest. Replies and errors are held in members; redraw hands the
 * filter state to the bar and lets showState choose between waiting, error and content. The
 * content is built once, after which revision counters per source tell buildContent which blocks
 * to build again.
 */
#include "widgets/dashboards/dashboard_advanced.h"

#include "app_start.h"
#include "l10n/l10n.h"
#include "services/api_service.h"
#include "utils/error_message.h"
#include "widgets/common/icon.h"
#include "widgets/common/pull_to_refresh.h"
#include "widgets/common/spinner.h"
#include "widgets/dashboards/advanced_sections.h"
#include "widgets/dashboards/area_metrics_panel.h"
#include "widgets/dashboards/chart_kit.h"
#include "widgets/dashboards/horizontal_bar.h"
#include "widgets/dashboards/chart_card.h"
#include "widgets/dashboards/dashboard_blocks.h"
#include "widgets/dashboards/dashboard_filter_bar.h"

#include <QGraphicsOpacityEffect>
#include <QHash>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QVariantAnimation>
#include <QVBoxLayout>

#include <algorithm>

namespace Dashboards {

DashboardAdvanced::DashboardAdvanced(bool dark, QWidget *parent) : QWidget(parent), m_dark(dark)
{
    setObjectName(QStringLiteral("dashboardAdvanced"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    m_scroll = new QScrollArea(this);
    m_scroll->setObjectName(QStringLiteral("dashboardAdvancedScroll"));
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Always scrollable, so a short page can still be pulled down to refresh.
    m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_scroll->viewport()->setAutoFillBackground(false);
    auto *pageIndex = new QWidget;
    pageIndex->setObjectName(QStringLiteral("dashboardAdvancedPage"));
    pageIndex->setAutoFillBackground(false);
    m_column = new QVBoxLayout(pageIndex);
    m_column->setContentsMargins(16, 4, 16, 24);
    m_column->setSpacing(0);
    m_pullIndicator = new Spinner(Tones::de(dark).text, pageIndex, 20);
    m_pullIndicator->setObjectName(QStringLiteral("dashboardPullSpinner"));
    m_pullIndicator->hide();
    m_column->addWidget(m_pullIndicator, 0, Qt::AlignHCenter);
    m_bar = new DashboardFilterBar(dark, pageIndex);
    // The bar only reports a choice; the handlers here store it, and redraw sends it back to the
    // bar through assign.
    m_bar->aoMudarPeriodo = [this](PeriodoPainel p) { aoMudarPeriodo(p); };
    m_bar->aoMudarTipo = [this](TipoPainel t) { aoMudarTipo(t); };
    m_column->addWidget(m_bar);
    m_column->addSpacing(18);
    // Takes up the spare height, so the filter bar stays at the top when the page is short.
    m_column->addStretch(1);
    m_scroll->setWidget(pageIndex);
    outer->addWidget(m_scroll);

    QScrollBar *bar = m_scroll->verticalScrollBar();
    new PullToRefresh(m_scroll, [bar] { return bar->value() <= bar->minimum(); },
                      [this] { AppStart::runDetached(pull()); });

    // With no reply and no error held yet, this first draw shows the waiting state before the
    // request starts.
    redraw();
    AppStart::runDetached(_carregar());
}

// Statistics already held win over a later error, so a failed reload leaves the earlier figures on
// the page. The error state appears only when there is nothing to show.
DashboardAdvanced::Situation DashboardAdvanced::currentState() const
{
    if (_estatisticas)
        return Situation::content;
    return _erroEstatisticas ? Situation::error : Situation::waiting;
}

QString DashboardAdvanced::caption() const
{
    return Dashboards::captionOf(_estatisticas ? &_estatisticas->map() : nullptr, _tipo);
}

double DashboardAdvanced::opacityValue() const
{
    // The effect is created with the content; until then the page counts as fully opaque.
    return m_opacity ? m_opacity->opacity() : 1.0;
}

void DashboardAdvanced::retranslate()
{
    // This alone renews the error card and the glance's caption; the full rebuild that follows is
    // what brings the other headings and the blocks into the new language.
    redraw();
    if (m_content)
        buildContent(true);
    if (m_areas)
        m_areas->retranslate();
}

void DashboardAdvanced::setTheme(bool dark)
{
    if (dark == m_dark)
        return;
    m_dark = dark;
    // The filters, the replies held and the area panel's period stay: only the look is
    // drawn again, and nothing is asked of the service.
    m_bar->setTheme(dark);
    m_pullIndicator->setColour(Tones::de(dark).text);
    // showState keeps an existing waiting widget as it is, so it must go for redraw to make one in
    // the new colours. The error card needs no such step, being made anew on each redraw.
    delete m_waiting;
    m_waiting = nullptr;
    if (m_content)
        buildContent(true);
    if (m_areas)
        m_areas->setTheme(dark);
    redraw();
}

void DashboardAdvanced::reload()
{
    AppStart::runDetached(pull());
}

// Pulls can overlap, so they are counted: with two running, the first to end takes m_pulling from
// 2 to 1 and the indicator stays until the second brings it to 0. An abandoned load still
// completes and so still lowers the count.
QCoro::Task<void> DashboardAdvanced::pull()
{
    QPointer<DashboardAdvanced> self(this);
    ++m_pulling;
    m_pullIndicator->show();
    co_await _carregar();
    // The widget may be destroyed during the await; no member may be touched before this test.
    if (!self)
        co_return;
    if (--m_pulling == 0)
        m_pullIndicator->hide();
}

void DashboardAdvanced::aoMudarPeriodo(PeriodoPainel p)
{
    // Choosing the current period again must not start a new load, which would abandon the one
    // under way.
    if (p == _periodo)
        return;
    _periodo = p;
    redraw();
    AppStart::runDetached(_carregar());
}

void DashboardAdvanced::aoMudarTipo(TipoPainel t)
{
    if (t == _tipo)
        return;
    _tipo = t;
    redraw();
    AppStart::runDetached(_carregar());
}

QCoro::Task<void> DashboardAdvanced::_carregar()
{
    QPointer<DashboardAdvanced> self(this);
    // Makes every earlier load stale. If this load holds 2 and a filter change raises the counter
    // to 3, the reply to this one is dropped at the next check.
    const int my = ++_geracao;
    _carregando = true;
    // Without statistics held, clearing the error takes the page from the error card back to
    // waiting; with them, the content stays and is dimmed.
    _erroEstatisticas.reset();
    redraw();
    const QString periodo = periodWire(_periodo);
    const QString tipo = typeWire(_tipo);
    const int days = periodDays(_periodo);
    // self is tested first, because reading the generation of a destroyed widget would be invalid.
    auto isCurrent = [&] { return self && _geracao == my; };

    std::optional<PanelAnswer> answer;
    QString error;
    // A failure of the request or of the reading becomes text here, so one source failing does not
    // stop the ones after it.
    try {
        answer = PanelAnswer::read(co_await ApiService::instance().getDashboardStatsText(periodo, tipo));
    } catch (...) {
        error = mensagemDeErro(std::current_exception());
    }
    // Checked after success and failure alike. A stale load must leave without clearing
    // _carregando, which now belongs to the newer load.
    if (!isCurrent())
        co_return;
    if (answer) {
        _estatisticas = answer;
        ++m_review[kStatistics];
    } else {
        // The earlier reply and its revision stay untouched, so the blocks built from it are not
        // built again.
        _erroEstatisticas = error;
    }
    // The dimming ends once the statistics are settled; the fit and support blocks follow as their
    // own replies arrive.
    _carregando = false;
    redraw();

    // Without this reset a failed fit request would leave the statistics reply in answer, and it
    // would be stored as fit metrics.
    answer.reset();
    try {
        answer = PanelAnswer::read(co_await ApiService::instance().getFitMetricsText(days));
    } catch (...) {
        error = mensagemDeErro(std::current_exception());
    }
    if (!isCurrent())
        co_return;
    if (answer) {
        _metricasFit = answer;
        _erroFit.reset();
    } else {
        // Unlike the statistics, a failed fit request drops the older reply, so figures from
        // another period cannot remain under the new filter. The revision rises on either outcome,
        // since the block has to show the error as well.
        _metricasFit.reset();
        _erroFit = error;
    }
    ++m_review[kFit];
    redraw();

    answer.reset();
    try {
        answer = PanelAnswer::read(co_await ApiService::instance().getTicketMetricsText(days));
    } catch (...) {
        error = mensagemDeErro(std::current_exception());
    }
    if (!isCurrent())
        co_return;
    if (answer) {
        _metricasSuporte = answer;
        _erroSuporte.reset();
    } else {
        _metricasSuporte.reset();
        _erroSuporte = error;
    }
    ++m_review[kSupport];
    redraw();
    // Emitted only by a load that stayed current to the end, whether or not its requests
    // succeeded; an abandoned one ends without it.
    Q_EMIT loadFinished();
}

void DashboardAdvanced::redraw()
{
    // The bar is told of loading only when there is content to reload; a first load has the
    // waiting widget for that.
    m_bar->assign(_periodo, _tipo, caption(), _carregando && _estatisticas.has_value());
    showState();
}

// Brings the page in line with currentState and can be called at any time: widgets of a state that
// has ended are removed, while an existing waiting or content widget is reused, so the spinner
// does not start over at each redraw.
void DashboardAdvanced::showState()
{
    const Tones t = Tones::de(m_dark);
    const Situation e = currentState();
    if (e != Situation::waiting && m_waiting) {
        delete m_waiting;
        m_waiting = nullptr;
    }
    if (e != Situation::error && m_error) {
        delete m_error;
        m_error = nullptr;
    }
    const int position = m_column->count() - 1; // before the closing stretch
    if (e == Situation::waiting && !m_waiting) {
        m_waiting = new QWidget;
        m_waiting->setObjectName(QStringLiteral("dashboardAdvancedWaiting"));
        m_waiting->setFixedHeight(280);
        auto *l = new QVBoxLayout(m_waiting);
        auto *sp = new Spinner(t.text, m_waiting, 28);
        sp->setAccessibleName(L10n::tr(QStringLiteral("Loading")));
        l->addWidget(sp, 0, Qt::AlignCenter);
        m_column->insertWidget(position, m_waiting);
    }
    if (e == Situation::error) {
        // Made again each time, so that it carries the current message, language and theme.
        delete m_error;
        m_error = new QWidget;
        m_error->setObjectName(QStringLiteral("dashboardAdvancedError"));
        auto *l = new QVBoxLayout(m_error);
        l->setContentsMargins(24, 40, 24, 40);
        l->setSpacing(10);
        l->addWidget(Icon::label(QStringLiteral("cloud_off"), 48, t.secondary, m_error), 0, Qt::AlignHCenter);
        auto *title = new QLabel(L10n::tr(QStringLiteral("Could not load the dashboard.")), m_error);
        title->setObjectName(QStringLiteral("dashboardAdvancedErrorTitle"));
        title->setAlignment(Qt::AlignCenter);
        QFont tf = title->font();
        tf.setPixelSize(18);
        tf.setBold(true);
        title->setFont(tf);
        l->addWidget(title);
        auto *msg = new QLabel(_erroEstatisticas.value_or(QString()), m_error);
        msg->setObjectName(QStringLiteral("dashboardAdvancedErrorMessage"));
        // The message is shown literally, so any markup in it is not interpreted.
        msg->setTextFormat(Qt::PlainText);
        msg->setAlignment(Qt::AlignCenter);
        msg->setWordWrap(true);
        msg->setAccessibleDescription(QStringLiteral("alert"));
        textColour(msg, t.secondary);
        l->addWidget(msg);
        auto *retry = new QPushButton(Icon::pixmap(QStringLiteral("refresh"), 18, Qt::white),
                                      L10n::tr(QStringLiteral("Retry")), m_error);
        retry->setObjectName(QStringLiteral("dashboardAdvancedRetry"));
        retry->setAccessibleName(L10n::tr(QStringLiteral("Retry")));
        retry->setCursor(Qt::PointingHandCursor);
        retry->setStyleSheet(QStringLiteral("QPushButton { background: #10B981; color: white; border: none; border-radius: 10px;"
                                            " padding: 10px 20px; font-weight: bold; }"
                                            "QPushButton:focus { border: 2px solid white; }"));
        // Deferred: the load takes the error state, and this button, away at once.
        connect(retry, &QPushButton::clicked, this, [this] {
            QMetaObject::invokeMethod(this, [this] { AppStart::runDetached(_carregar()); }, Qt::QueuedConnection);
        });
        l->addWidget(retry, 0, Qt::AlignHCenter);
        m_column->insertWidget(position, m_error);
    }
    if (e == Situation::content) {
        if (!m_content) {
            m_content = new QWidget;
            m_content->setObjectName(QStringLiteral("dashboardAdvancedContent"));
            auto *col = new QVBoxLayout(m_content);
            col->setContentsMargins(0, 0, 0, 0);
            col->setSpacing(0);
            m_sections = new QVBoxLayout;
            m_sections->setContentsMargins(0, 0, 0, 0);
            col->addLayout(m_sections);
            col->addSpacing(26);
            const Heading areas{nullptr, ORV_TR_NOOP("NPS and effort per team"),
                                ORV_TR_NOOP("Tech & Design, Marketing and Business, side by side."), "groups"};
            m_areasTitle = sectionTitle(L10n::tr(QString::fromLatin1(areas.title)),
                                         L10n::tr(QString::fromLatin1(areas.subtitle)),
                                         QString::fromLatin1(areas.icon), m_dark, m_content);
            // The untranslated literals are kept, not the shown text, so that buildContent can
            // translate them again after a language change.
            m_headings.append({m_areasTitle, areas.title, areas.subtitle, areas.icon});
            col->addWidget(m_areasTitle);
            // The panel keeps its own period and loads by itself; the filters never reach it.
            m_areas = new AreaMetricsPanel(m_dark, m_content);
            col->addWidget(m_areas);
            // Set on the whole content, so the area panel dims together with the sections. The
            // widget takes ownership of the effect.
            m_opacity = new QGraphicsOpacityEffect(m_content);
            m_opacity->setOpacity(1.0);
            m_content->setGraphicsEffect(m_opacity);
            m_fade = new QVariantAnimation(this);
            connect(m_fade, &QVariantAnimation::valueChanged, this,
                    [this](const QVariant &v) { m_opacity->setOpacity(v.toDouble()); });
            // Fully opaque needs no off-screen pass at all.
            connect(m_fade, &QVariantAnimation::finished, this,
                    [this] { m_opacity->setEnabled(m_opacity->opacity() < 1.0); });
            m_column->insertWidget(position, m_content);
        }
        // Runs on every redraw, but rebuilds no block while the revisions match.
        buildContent(false);
        const double targetValue = _carregando ? 0.45 : 1.0;
        // A reply can come back before the dimming has moved a frame: the page is still
        // at full opacity, but the fade would carry it down and leave it there.
        if (m_fade->state() == QAbstractAnimation::Running && m_fade->endValue().toDouble() != targetValue)
            m_fade->stop();
        if (m_fade->state() != QAbstractAnimation::Running && m_opacity->opacity() != targetValue) {
            const int ms = ChartKit::durationText(180);
            // With no time to animate, the target is set directly, as no animation will run to
            // reach it.
            if (ms <= 0) {
                m_opacity->setOpacity(targetValue);
            } else {
                m_fade->setStartValue(m_opacity->opacity());
                m_fade->setEndValue(targetValue);
                m_fade->setDuration(ms);
                m_fade->start();
            }
        }
        // Stopping a fade early does not emit finished, so the effect's state is also settled
        // here. A fade back to 1.0 keeps it enabled while running, and the finished handler then
        // turns it off.
        m_opacity->setEnabled(_carregando || m_fade->state() == QAbstractAnimation::Running);
    }
}

namespace {

// A bar row by the card it sits in and its label.
QString barKey(const ChartKit::HorizontalBar *barChart)
{
    // The same label can occur in two cards, so the name of the nearest enclosing card is put
    // before it. A bar outside any card gets an empty first part.
    QString cardItem;
    for (QWidget *w = barChart->parentWidget(); w; w = w->parentWidget())
        if (qobject_cast<ChartCard *>(w)) {
            cardItem = w->objectName();
            break;
        }
    return cardItem + u'\n' + barChart->label();
}

} // namespace

void DashboardAdvanced::buildContent(bool all)
{
    // These pointers borrow the replies held in the members and are null where none is held; a
    // later load may replace or reset what they point to.
    Fonts f;
    f.statistics = _estatisticas ? &*_estatisticas : nullptr;
    f.fit = _metricasFit ? &*_metricasFit : nullptr;
    f.support = _metricasSuporte ? &*_metricasSuporte : nullptr;
    f.fitError = _erroFit.has_value();
    f.supportError = _erroSuporte.has_value();
    f.dark = m_dark;
    f.windowWidth = window() ? window()->width() : width();

    // The first build makes every block from the current replies, so there is nothing to compare
    // yet.
    if (!m_generatedSections) {
        buildSections(f);
        return;
    }
    // The kind and the statistics set the glance's caption; the headings take a new
    // language or theme where they stand.
    for (const Heading &h : std::as_const(m_headings)) {
        if (!all && h.widget != m_glanceTitle)
            continue;
        // A null subtitle marks the glance heading, whose text comes from the filters and the
        // statistics.
        const QString subtitle = h.subtitle ? L10n::tr(QString::fromLatin1(h.subtitle)) : caption();
        updateSectionTitle(h.widget, L10n::tr(QString::fromLatin1(h.title)), subtitle, QString::fromLatin1(h.icon),
                           m_dark);
    }
    // After a first fit reply the revisions are {1, 1, 0} against {1, 0, 0} built, so only blocks
    // read from kFit are replaced.
    for (AdvancedBlock &b : m_blocks)
        if (all || m_built[b.baseFont] != m_review[b.baseFont])
            replaceBlock(b, f);
    // Recorded only on a full rebuild, because only then has every block been built for this
    // width.
    if (all)
        m_builtWidth = f.windowWidth;
    std::copy(std::begin(m_review), std::end(m_review), std::begin(m_built));
}

// The order matters: the old bars are read first, the new block is built, charts and tiles are
// carried over while both blocks exist, and only then does the new one take the old one's place in
// the layout.
void DashboardAdvanced::replaceBlock(AdvancedBlock &b, const Fonts &f)
{
    // A bar row of the same card and label as one on the page moves from the old share
    // to the new one rather than growing from zero again.
    QHash<QString, double> shownValues;
    for (auto *barChart : b.widget->findChildren<ChartKit::HorizontalBar *>())
        shownValues.insert(barKey(barChart), barChart->shownValue());
    QWidget *newOne = b.build(f, m_generatedSections);
    for (auto *barChart : newOne->findChildren<ChartKit::HorizontalBar *>()) {
        const auto dayBefore = shownValues.constFind(barKey(barChart));
        // A bar with no counterpart on the page is left as its builder made it.
        if (dayBefore != shownValues.cend())
            barChart->continueOf(*dayBefore);
    }
    // The charts on the page stay and move to the new figures; the tiles stay and show
    // them.
    ChartKit::keepCharts(b.widget, newOne);
    keepTiles(b.widget, newOne);
    replaceShown(m_generatedSections->layout(), b.widget, newOne);
    // The old block lives on until the event loop deletes it; b refers to the entry in m_blocks,
    // so the next rebuild starts from the new widget.
    b.widget->deleteLater();
    b.widget = newOne;
}

// Runs once for the widget's lifetime. The order of the calls below is the order on the page, and
// the recorded headings and blocks let later updates work in place.
void DashboardAdvanced::buildSections(const Fonts &f)
{
    m_generatedSections = new QWidget(m_content);
    m_generatedSections->setObjectName(QStringLiteral("dashboardAdvancedSections"));
    auto *col = new QVBoxLayout(m_generatedSections);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    m_builtWidth = f.windowWidth;
    auto makeSection = [&](const char *title, const char *subtitle, const char *icon, const char *nameText) {
        const QString sub = subtitle ? L10n::tr(QString::fromLatin1(subtitle)) : caption();
        QWidget *s = sectionTitle(L10n::tr(QString::fromLatin1(title)), sub, QString::fromLatin1(icon), m_dark,
                                  m_generatedSections);
        s->setObjectName(QString::fromLatin1(nameText));
        col->addWidget(s);
        m_headings.append({s, title, subtitle, icon});
        return s;
    };
    // The builder is stored beside its widget, so replaceBlock can call it again with newer
    // replies.
    auto blockWidget = [&](Font baseFont, QWidget *(*build)(const Fonts &, QWidget *)) {
        QWidget *w = build(f, m_generatedSections);
        col->addWidget(w);
        m_blocks.append({baseFont, build, w});
    };
    m_glanceTitle = makeSection(ORV_TR_NOOP("The period at a glance"), nullptr, "speed", "sectionGlance");
    blockWidget(kStatistics, &numbers);
    col->addSpacing(26);
    makeSection(ORV_TR_NOOP("How the space is used"), ORV_TR_NOOP("Engagements, events and room bookings on one axis."),
                "stacked_bar_chart", "sectionSpace");
    blockWidget(kStatistics, &charts);
    col->addSpacing(26);
    makeSection(ORV_TR_NOOP("Cost and space"), ORV_TR_NOOP("What a format costs, and which room is saturated."), "payments",
                "sectionCost");
    blockWidget(kStatistics, &costAndSpace);
    col->addSpacing(26);
    makeSection(ORV_TR_NOOP("Orvela Fit Assessment"), ORV_TR_NOOP("How ready the clients being assessed are."),
                "sports_score", "sectionFit");
    blockWidget(kFit, &fitBlock);
    col->addSpacing(14);
    // Stands under the fit heading but is read from the statistics, so a new fit reply alone does
    // not rebuild it.
    blockWidget(kStatistics, &fitConversion);
    col->addSpacing(26);
    makeSection(ORV_TR_NOOP("Support"), ORV_TR_NOOP("The queue, and how fast it moves."), "support_agent", "sectionSupport");
    blockWidget(kSupport, &supportBlock);
    m_sections->addWidget(m_generatedSections);
    // Marks every source as built at its present revision; otherwise the next redraw would replace
    // all these blocks at once.
    std::copy(std::begin(m_review), std::end(m_review), std::begin(m_built));
}

void DashboardAdvanced::resizeEvent(QResizeEvent *e)
{
    QWidget::resizeEvent(e);
    // The colour legends come and go at a window width of 520.
    const int widthPx = window() ? window()->width() : width();
    // Only crossing the limit rebuilds: going from 600 to 530 does nothing, from 600 to 519 does.
    // The width is -1 until the sections exist, which keeps early resizes out.
    if (m_content && m_builtWidth >= 0 && (widthPx < 520) != (m_builtWidth < 520))
        buildContent(true);
}

} // namespace Dashboards
