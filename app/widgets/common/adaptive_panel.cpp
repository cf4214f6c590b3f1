#include "widgets/common/adaptive_panel.h"
#include "widgets/common/keyboard_access.h"
#include "widgets/common/overlay_end.h"

#include "l10n/l10n.h"
#include "providers/theme_provider.h"
#include "widgets/common/overlay_host.h"
#include "widgets/common/focus_keeper.h"
#include "widgets/common/form_state.h"
#include "widgets/common/palette_colors.h"

#include <QApplication>
#include <QCoro/QCoroSignal>
#include <QGraphicsOpacityEffect>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include <cmath>

// ---- geometry rules ---------------------------------------------------------------

QRect AdaptivePanel::dialogRect(const QSize &area, int contentHeight, int maxWidth,
                                double maxHeightFactor)
{
    const int w = std::max(0, std::min(maxWidth, area.width() - 2 * kDialogInset));
    const int cap = std::min(int(std::floor(area.height() * maxHeightFactor)),
                             area.height() - 2 * kDialogInset);
    const int h = std::max(0, std::min(contentHeight, cap));
    return QRect((area.width() - w) / 2, (area.height() - h) / 2, w, h);
}

QRect AdaptivePanel::sideSheetRect(const QSize &area, int requestedWidth)
{
    const int w = std::min(requestedWidth, int(std::floor(area.width() * kSideSheetMaxFactor)));
    return QRect(area.width() - w, 0, w, area.height());
}

QRect AdaptivePanel::bottomSheetRect(const QSize &area, int contentHeight, int maxHeight)
{
    const int h = std::max(0, std::min(contentHeight, maxHeight));
    return QRect(0, area.height() - h, area.width(), h);
}

// ---- the stack of step hosts -------------------------------------------------------

namespace {

QList<QPointer<FlowStepHost>> &stack()
{
    static QList<QPointer<FlowStepHost>> s;
    return s;
}

QList<LocaleAware *> &localeAware()
{
    static QList<LocaleAware *> l;
    return l;
}

// The frame of one step: fades and slides 4 % of its width into place.
class StepShell : public QWidget
{
public:
    StepShell(PanelBuilder builder, QWidget *parent)
        : QWidget(parent)
    {
        setObjectName(QStringLiteral("flowStep"));
        auto *l = new QVBoxLayout(this);
        l->setContentsMargins(0, 0, 0, 0);
        m_content = new LocaleAware(std::move(builder), this);
        l->addWidget(m_content);
    }

    LocaleAware *content() const { return m_content; }
    int offset() const { return m_offset; }

    void enter(bool returning, std::function<void()> relayout)
    {
        if (m_animation)
            m_animation->stop();
        const double dir = returning ? -1.0 : 1.0;
        m_animation = Motion::run(
            this, FlowStepHost::kEntryMs, 0.0, 1.0, Motion::easeOutCubic(),
            [this, dir, relayout](double t) {
                m_offset = int(std::lround(dir * 0.04 * width() * (1.0 - t)));
                if (t >= 1.0) {
                    setGraphicsEffect(nullptr);
                } else {
                    auto *e = qobject_cast<QGraphicsOpacityEffect *>(graphicsEffect());
                    if (!e) {
                        e = new QGraphicsOpacityEffect(this);
                        setGraphicsEffect(e);
                    }
                    e->setOpacity(t);
                }
                relayout();
            });
    }

    void stopAnimation()
    {
        if (m_animation)
            m_animation->stop();
        m_offset = 0;
        setGraphicsEffect(nullptr);
    }

private:
    LocaleAware *m_content;
    QPointer<QVariantAnimation> m_animation;
    int m_offset = 0;
};

StepShell *shellAt(const QList<QWidget *> &steps, int i)
{
    return i >= 0 && i < steps.size() ? static_cast<StepShell *>(steps[i]) : nullptr;
}

void takeFocusAway()
{
    if (QWidget *f = QApplication::focusWidget())
        f->clearFocus();
}

} // namespace

// ---- locale-aware content ----------------------------------------------------------

LocaleAware::LocaleAware(PanelBuilder builder, QWidget *parent)
    : QWidget(parent)
    , m_builder(std::move(builder))
{
    setObjectName(QStringLiteral("localeAware"));
    auto *l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    localeAware().append(this);
    rebuild();
}

LocaleAware::~LocaleAware()
{
    localeAware().removeAll(this);
}

const QList<LocaleAware *> &LocaleAware::alive()
{
    return localeAware();
}

void LocaleAware::rebuild()
{
    // What the user typed, chose, focused and scrolled goes over to the new build.
    FormState state;
    if (m_content) {
        state = FormState::capture(m_content);
        delete m_content.data();
    }
    m_key = QStringLiteral("panel-") + L10n::language();
    setProperty("panelKey", m_key);
    m_content = m_builder ? m_builder() : new QWidget;
    if (!m_content)
        m_content = new QWidget;
    state.passOnFollowers(m_content);
    state.restoreValues(m_content);
    layout()->addWidget(m_content);
    updateGeometry();
    if (!state.isEmpty()) {
        if (isVisible())
            m_content->show();
        state.restoreView(m_content);
    }
}

// ---- step host ---------------------------------------------------------------------

FlowStepHost::FlowStepHost(PanelBuilder first, bool desktop, const QString &firstId,
                           QWidget *parent)
    : QWidget(parent)
    , m_desktop(desktop)
{
    setObjectName(QStringLiteral("flowStepHost"));
    KeyboardAccess::setFrameName(this, L10n::tr("Panel content"));
    m_steps << new StepShell(std::move(first), this);
    m_ids << firstId;
    stack().append(this);
    rebuild(-1);
}

FlowStepHost::~FlowStepHost()
{
    retire();
}

void FlowStepHost::retire()
{
    if (m_retired)
        return;
    m_retired = true;
    stack().removeAll(QPointer<FlowStepHost>(this));
    stack().removeAll(QPointer<FlowStepHost>());
}

FlowStepHost *FlowStepHost::top()
{
    auto &s = stack();
    s.removeAll(QPointer<FlowStepHost>());
    return s.isEmpty() ? nullptr : s.last().data();
}

bool FlowStepHost::mounted() const
{
    return !m_retired;
}

AdaptivePanel *FlowStepHost::panel() const
{
    return AdaptivePanel::of(const_cast<FlowStepHost *>(this));
}

QWidget *FlowStepHost::stepContent(int i) const
{
    StepShell *s = shellAt(m_steps, i);
    return s ? s->content()->content() : nullptr;
}

void FlowStepHost::swap(PanelBuilder builder, const QString &id)
{
    if (!mounted())
        return;
    const int previousTop = stepCount() - 1;
    const int i = id.isEmpty() ? -1 : int(m_ids.indexOf(id));
    // The same step again keeps its fields, and the focus where it is.
    if (i >= 0 && i == previousTop)
        return;
    takeFocusAway();
    if (i < 0) {
        m_returning = false;
        m_steps << new StepShell(std::move(builder), this);
        m_ids << id;
    } else {
        m_returning = true;
        while (m_steps.size() > i + 1) {
            delete m_steps.takeLast();
            m_ids.removeLast();
        }
    }
    rebuild(previousTop);
    // The step that took the focus away hands it to the new one: its first field for
    // the keyboard, else the panel, never the page behind.
    FocusKeeper::startIn(this);
}

bool FlowStepHost::rebobinar(const QString &id)
{
    if (!mounted())
        return false;
    const int pos = id.isEmpty() ? 0 : int(m_ids.indexOf(id));
    if (pos < 0 || pos == stepCount() - 1)
        return false;
    takeFocusAway();
    const int previousTop = stepCount() - 1;
    m_returning = true;
    while (m_steps.size() > pos + 1) {
        delete m_steps.takeLast();
        m_ids.removeLast();
    }
    rebuild(previousTop);
    FocusKeeper::startIn(this);
    return true;
}

void FlowStepHost::rebuild(int previousTop)
{
    const int topIndex = stepCount() - 1;
    for (int i = 0; i < m_steps.size(); ++i) {
        auto *shell = shellAt(m_steps, i);
        shell->setProperty("stepKey", QStringLiteral("flow-step-%1").arg(i));
        // Steps under the top stay alive (their fields keep what was typed) but are
        // neither painted nor reachable.
        shell->setVisible(i == topIndex);
        if (i != topIndex)
            shell->stopAnimation();
    }
    layoutSteps();
    StepShell *topShell = shellAt(m_steps, topIndex);
    // Every step but the first slides in; a step that becomes the top again after
    // going back (the first one included) plays its entrance again.
    if (previousTop >= 0 && topIndex != previousTop)
        topShell->enter(m_returning, [this] { layoutSteps(); });
    updateGeometry();
    if (AdaptivePanel *p = panel())
        p->relayout();
    Q_EMIT stepsChanged();
}

void FlowStepHost::layoutSteps()
{
    for (int i = 0; i < m_steps.size(); ++i) {
        auto *shell = shellAt(m_steps, i);
        shell->setGeometry(rect().translated(shell->offset(), 0));
    }
}

void FlowStepHost::resizeEvent(QResizeEvent *)
{
    layoutSteps();
}

bool FlowStepHost::event(QEvent *event)
{
    // The steps are placed by hand, so a step whose content changed its size hint
    // asks here; passing it up lets the panel grow or shrink with it.
    if (event->type() == QEvent::LayoutRequest)
        updateGeometry();
    return QWidget::event(event);
}

QSize FlowStepHost::sizeHint() const
{
    StepShell *s = shellAt(m_steps, stepCount() - 1);
    return s ? s->sizeHint() : QSize();
}

bool FlowStepHost::hasHeightForWidth() const
{
    StepShell *s = shellAt(m_steps, stepCount() - 1);
    return s && s->hasHeightForWidth();
}

int FlowStepHost::heightForWidth(int width) const
{
    StepShell *s = shellAt(m_steps, stepCount() - 1);
    return s ? s->heightForWidth(width) : -1;
}

bool rebobinarPainel(const QString &id)
{
    FlowStepHost *top = FlowStepHost::top();
    if (!top || !top->mounted())
        return false;
    return top->rebobinar(id);
}

// ---- the panel ---------------------------------------------------------------------

AdaptivePanel::AdaptivePanel(QWidget *host, PanelForm form, const AdaptivePanelOptions &options,
                             int sideWidth)
    : ModalOverlay(host, 0.54, form == PanelForm::SideSheet ? true : options.isDismissible)
    , m_form(form)
    , m_options(options)
    , m_sideWidth(sideWidth)
{
    setObjectName(QStringLiteral("adaptivePanel"));
    KeyboardAccess::setFrameName(this, L10n::tr("Panel"));
    // The surface follows the theme while the panel is open, as the rest of the window
    // does; the shell marks the window before this runs.
    connect(&ThemeProvider::instance(), &ThemeProvider::themeModeChanged, this,
            [this] { update(); }, Qt::QueuedConnection);
}

PanelForm AdaptivePanel::formForWidth(int windowWidth) const
{
    if (isMobile(windowWidth))
        return PanelForm::BottomSheet;
    if (m_sideWidth > 0)
        return PanelForm::SideSheet;
    return m_options.replace ? PanelForm::StepDialog : PanelForm::Dialog;
}

void AdaptivePanel::resizeEvent(QResizeEvent *event)
{
    // A panel follows the window across the narrow boundary: opened as a bottom sheet
    // it becomes a dialog or side sheet when the window widens, and the other way
    // round. Its content stays as it is, so nothing typed or chosen is lost.
    const PanelForm wanted = formForWidth(window()->width());
    if (wanted != m_form && !m_dragging) {
        // A sheet that widens into a dialog keeps the share of the height it had, and
        // gets it back when it narrows again.
        if (m_form == PanelForm::BottomSheet) {
            const SheetExtent extent = sheetExtent();
            m_keptSheetFactor = m_sheetFactor > 0 ? m_sheetFactor : extent.valid() ? extent.initial : 0.0;
        }
        m_form = wanted;
        m_dragOffset = 0;
        m_sheetFactor = m_form == PanelForm::BottomSheet ? m_keptSheetFactor : 0.0;
    }
    ModalOverlay::resizeEvent(event);
}

QColor AdaptivePanel::surfaceColour() const
{
    const QColor themeSurface = Palette::isDarkTheme(this) ? Palette::colour(Palette::kBackground) : QColor(Qt::white);
    const QColor &given = m_options.backgroundColor;
    switch (m_form) {
    case PanelForm::Dialog:
    case PanelForm::StepDialog:
        // A see-through colour would leave the dialog without a surface.
        return given.isValid() && given.alpha() > 0 ? given : themeSurface;
    case PanelForm::SideSheet:
        return themeSurface;
    case PanelForm::BottomSheet:
        return given.isValid() ? given : QColor(Qt::transparent);
    }
    return themeSurface;
}

AdaptivePanel *AdaptivePanel::open(QWidget *context, PanelBuilder builder,
                                   const AdaptivePanelOptions &options)
{
    QWidget *host = OverlayHost::of(context);
    if (!host)
        return nullptr;
    const bool narrow = isMobile(host->window()->width());
    const PanelForm form = narrow ? PanelForm::BottomSheet
                                  : (options.replace ? PanelForm::StepDialog : PanelForm::Dialog);
    auto *panel = new AdaptivePanel(host, form, options, 0);
    auto *surface = new QWidget;
    surface->setObjectName(QStringLiteral("adaptivePanelSurface"));
    KeyboardAccess::setFrameName(surface, L10n::tr("Panel content"));
    auto *l = new QVBoxLayout(surface);
    l->setContentsMargins(0, 0, 0, 0);
    PanelBuilder first = (!narrow && options.desktopBuilder) ? options.desktopBuilder : builder;
    panel->m_stepHost = new FlowStepHost(std::move(first), !narrow, options.stepId, surface);
    l->addWidget(panel->m_stepHost);
    panel->setCard(surface);
    panel->ModalOverlay::open();
    return panel;
}

AdaptivePanel *AdaptivePanel::openSideSheet(QWidget *context, PanelBuilder builder, int width,
                                            PanelBuilder desktopBuilder)
{
    QWidget *host = OverlayHost::of(context);
    if (!host)
        return nullptr;
    const bool narrow = isMobile(host->window()->width());
    AdaptivePanelOptions options;
    auto *panel = new AdaptivePanel(host, narrow ? PanelForm::BottomSheet : PanelForm::SideSheet,
                                    options, width);
    auto *surface = new QWidget;
    surface->setObjectName(QStringLiteral("adaptiveSideSheet"));
    KeyboardAccess::setFrameName(surface, L10n::tr("Side panel"));
    auto *l = new QVBoxLayout(surface);
    l->setContentsMargins(0, 0, 0, 0);
    l->addWidget(new LocaleAware((!narrow && desktopBuilder) ? desktopBuilder : builder, surface));
    panel->setCard(surface);
    panel->ModalOverlay::open();
    return panel;
}

AdaptivePanel *AdaptivePanel::of(QWidget *inside)
{
    for (QWidget *w = inside; w; w = w->parentWidget())
        if (auto *p = qobject_cast<AdaptivePanel *>(w))
            return p;
    return nullptr;
}

void AdaptivePanel::close(QWidget *inside, const QVariant &result)
{
    if (AdaptivePanel *p = of(inside))
        p->closeWith(result);
}

void AdaptivePanel::rebuildForLanguage()
{
    // A content may hold another locale-aware part, which its own rebuild deletes.
    QList<QPointer<LocaleAware>> all;
    for (LocaleAware *w : LocaleAware::alive())
        all << w;
    for (const QPointer<LocaleAware> &w : std::as_const(all))
        if (w)
            w->rebuild();
    for (const QPointer<LocaleAware> &w : std::as_const(all))
        if (AdaptivePanel *p = w ? of(w) : nullptr)
            p->relayout();
    // Layers that are not panels (a badge shown full screen, a confirmation of their
    // own) are not built again: they and everything in them hear the change and set
    // their texts again in place.
    QList<QPointer<QWidget>> heard;
    for (QWidget *w : QApplication::allWidgets()) {
        auto *layer = qobject_cast<ModalOverlay *>(w);
        if (!layer || qobject_cast<AdaptivePanel *>(layer) || layer->isClosing())
            continue;
        heard << layer;
        for (QWidget *child : layer->findChildren<QWidget *>())
            heard << child;
    }
    for (const QPointer<QWidget> &w : std::as_const(heard)) {
        if (!w)
            continue;
        QEvent change(QEvent::LanguageChange);
        QCoreApplication::sendEvent(w, &change);
    }
}

void AdaptivePanel::setSheetExtent(QWidget *content, const SheetExtent &extent)
{
    if (!content)
        return;
    content->setProperty("sheetInitial", extent.initial);
    content->setProperty("sheetMin", extent.min);
    content->setProperty("sheetMax", extent.max);
}

SheetExtent AdaptivePanel::sheetExtentOf(const QWidget *content)
{
    if (!content || !content->property("sheetInitial").isValid())
        return {};
    SheetExtent e{content->property("sheetInitial").toDouble(),
                  content->property("sheetMin").toDouble(),
                  content->property("sheetMax").toDouble()};
    e.min = e.min > 0 ? std::min(e.min, e.initial) : e.initial;
    e.max = std::max(e.max, e.initial);
    return e;
}

SheetExtent AdaptivePanel::sheetExtent() const
{
    QWidget *c = card();
    if (!c || m_form != PanelForm::BottomSheet)
        return {};
    SheetExtent e = sheetExtentOf(c);
    if (e.valid())
        return e;
    const auto below = c->findChildren<QWidget *>();
    for (const QWidget *w : below) {
        e = sheetExtentOf(w);
        if (e.valid())
            return e;
    }
    return {};
}

void AdaptivePanel::setSheetFactor(double factor, int animateMs)
{
    const SheetExtent e = sheetExtent();
    if (!e.valid())
        return;
    const double to = std::clamp(factor, e.min, e.max);
    if (m_sheetAnimation)
        m_sheetAnimation->stop();
    const double from = m_sheetFactor > 0 ? m_sheetFactor : e.initial;
    QPointer<AdaptivePanel> self(this);
    m_sheetAnimation = Motion::run(this, animateMs, from, to, Motion::fastOutSlowIn(),
                                   [self](double v) {
                                       if (self) {
                                           self->m_sheetFactor = v;
                                           self->relayout();
                                       }
                                   });
}

int AdaptivePanel::contentHeight(int width) const
{
    QWidget *c = card();
    if (!c)
        return 0;
    const auto below = c->findChildren<QWidget *>();
    for (const QWidget *w : below)
        if (w->property("fillsPanel").toBool())
            return QWIDGETSIZE_MAX / 2;
    if (c->hasHeightForWidth()) {
        const int h = c->heightForWidth(width);
        if (h > 0)
            return std::max(h, c->minimumSizeHint().height());
    }
    return c->sizeHint().height();
}

QRect AdaptivePanel::cardGeometry(const QSize &area) const
{
    const double t = progress();
    switch (m_form) {
    case PanelForm::Dialog:
    case PanelForm::StepDialog: {
        const int w = std::min(m_options.desktopMaxWidth, area.width() - 2 * kDialogInset);
        int h = contentHeight(w);
        // A content built for a bottom sheet (the window was narrow when the panel
        // opened) takes its height from shares of the window, not from what it holds
        // (a list, a record still loading): as a dialog it keeps the share it had,
        // rather than shrinking to its first lines.
        if (m_keptSheetFactor > 0 && m_stepHost && !m_stepHost->desktop())
            h = std::max(h, int(std::lround(area.height() * m_keptSheetFactor)));
        return dialogRect(area, h, m_options.desktopMaxWidth, m_options.desktopMaxHeightFactor);
    }
    case PanelForm::SideSheet: {
        QRect r = sideSheetRect(area, m_sideWidth);
        const double e = Motion::easeOutCubic().valueForProgress(t);
        return r.translated(int(std::lround((1.0 - e) * r.width())), 0);
    }
    case PanelForm::BottomSheet: {
        const SheetExtent extent = sheetExtent();
        QRect r;
        if (extent.valid()) {
            // The content chose its heights; a drag moves between them.
            const double f = m_sheetFactor > 0 ? m_sheetFactor : extent.initial;
            const int wanted = int(std::lround(area.height() * f));
            r = bottomSheetRect(area, wanted, narrowMaxHeight(area.height()));
            const double e = Motion::easeOutCubic().valueForProgress(t);
            return r.translated(0, int(std::lround((1.0 - e) * r.height())) + m_dragOffset);
        }
        const int cap = m_sideWidth > 0 ? narrowSideSheetMaxHeight(area.height())
                                        : narrowMaxHeight(area.height());
        r = bottomSheetRect(area, contentHeight(area.width()), cap);
        const double e = Motion::easeOutCubic().valueForProgress(t);
        return r.translated(0, int(std::lround((1.0 - e) * r.height())) + m_dragOffset);
    }
    }
    return {};
}

int AdaptivePanel::enterMs() const
{
    switch (m_form) {
    case PanelForm::StepDialog:
        return 0;   // the first step of a flow shows at once
    case PanelForm::Dialog:
        return 150;
    default:
        return 250;
    }
}

int AdaptivePanel::exitMs() const
{
    return m_form == PanelForm::Dialog || m_form == PanelForm::StepDialog ? 150 : 200;
}

void AdaptivePanel::animateCard(double t)
{
    if (m_form == PanelForm::Dialog || m_form == PanelForm::StepDialog)
        ModalOverlay::animateCard(t);
    else
        relayout();
}

void AdaptivePanel::paintBackdrop(QPainter &p, const QRect &r)
{
    const QColor m_surface = surfaceColour();
    if (m_surface.alpha() == 0)
        return;
    p.save();
    if (m_form == PanelForm::Dialog || m_form == PanelForm::StepDialog) {
        p.setOpacity(progress());
        CardShadow::paintShadow(p, r, kDialogRadius, QColor(0, 0, 0, 120), 12, 36);
        p.setPen(QPen(QColor(255, 255, 255, Palette::isDarkTheme(this) ? 18 : 0), 1));
        p.setBrush(m_surface);
        p.drawRoundedRect(QRectF(r).adjusted(0.5, 0.5, -0.5, -0.5), kDialogRadius, kDialogRadius);
    } else if (m_form == PanelForm::SideSheet) {
        CardShadow::paintShadow(p, r, 0, QColor(0, 0, 0, 130), 0, 24);
        p.fillRect(r, m_surface);
        p.setPen(Palette::isDarkTheme(this) ? Palette::colour(Palette::kBorder) : QColor(0xE4, 0xE4, 0xE7));
        p.drawLine(r.topLeft(), r.bottomLeft());
    } else {
        QPainterPath path;
        path.addRoundedRect(QRectF(r).adjusted(0, 0, 0, 40), 20, 20);
        p.setPen(Qt::NoPen);
        p.setBrush(m_surface);
        p.drawPath(path);
    }
    p.restore();
}

void AdaptivePanel::dismiss()
{
    ModalOverlay::dismiss();
}

void AdaptivePanel::closing()
{
    // A closing panel takes no more steps: the next flow step opens a panel of its own.
    if (m_stepHost)
        m_stepHost->retire();
}

void AdaptivePanel::mousePressEvent(QMouseEvent *event)
{
    if (m_form == PanelForm::BottomSheet && m_options.enableDrag && card()
        && card()->geometry().contains(event->position().toPoint())) {
        m_dragging = true;
        m_dragStartY = event->position().y();
        const SheetExtent extent = sheetExtent();
        if (extent.valid() && m_sheetFactor <= 0)
            m_sheetFactor = extent.initial;
        m_dragStartFactor = m_sheetFactor;
        if (m_sheetAnimation)
            m_sheetAnimation->stop();
        event->accept();
        return;
    }
    ModalOverlay::mousePressEvent(event);
}

void AdaptivePanel::mouseMoveEvent(QMouseEvent *event)
{
    if (!m_dragging)
        return;
    const double dy = event->position().y() - m_dragStartY;
    const SheetExtent extent = sheetExtent();
    if (extent.valid() && height() > 0) {
        // Between the content's heights the sheet grows and shrinks; below the least
        // it follows the finger down, as a sheet about to close does.
        const double wanted = m_dragStartFactor - dy / height();
        m_sheetFactor = std::clamp(wanted, extent.min, extent.max);
        m_dragOffset = wanted < extent.min ? int(std::lround((extent.min - wanted) * height())) : 0;
    } else {
        m_dragOffset = std::max(0, int(dy));
    }
    relayout();
}

void AdaptivePanel::mouseReleaseEvent(QMouseEvent *event)
{
    if (!m_dragging)
        return;
    m_dragging = false;
    event->accept();
    const SheetExtent extent = sheetExtent();
    const int h = card() ? card()->height() : 0;
    const bool gone = extent.valid()
                          ? height() > 0 && m_dragOffset > kSheetDismissSlack * height()
                          : m_dragOffset > h / 3;
    if (gone) {
        closeWith();
        return;
    }
    const int from = m_dragOffset;
    Motion::run(this, 200, from, 0.0, Motion::easeOutCubic(), [this](double v) {
        m_dragOffset = int(v);
        relayout();
    });
}

// ---- awaitable forms ----------------------------------------------------------------

namespace {

// The awaiter is a named local: GCC 12 destroys temporaries inside a co_await twice.
// A panel destroyed without finishing (its window closed) ends the wait as dismissed.
QCoro::Task<QVariant> resultOf(ModalOverlay *panel)
{
    auto ended = OverlayEnd(panel);
    const QVariant result = co_await std::move(ended);
    co_return result;
}

} // namespace

QCoro::Task<QVariant> showAdaptivePanel(QWidget *context, PanelBuilder builder,
                                        AdaptivePanelOptions options)
{
    FlowStepHost *top = FlowStepHost::top();
    if (options.replace && top && top->mounted()) {
        PanelBuilder b = (top->desktop() && options.desktopBuilder) ? options.desktopBuilder
                                                                    : builder;
        top->swap(std::move(b), options.stepId);
        AdaptivePanel *panel = top->panel();
        if (!panel)
            co_return QVariant();
        co_return co_await resultOf(panel);
    }
    AdaptivePanel *panel = AdaptivePanel::open(context, std::move(builder), options);
    if (!panel)
        co_return QVariant();
    co_return co_await resultOf(panel);
}

QCoro::Task<QVariant> showAdaptiveSideSheet(QWidget *context, PanelBuilder builder, int width,
                                            PanelBuilder desktopBuilder)
{
    AdaptivePanel *panel =
        AdaptivePanel::openSideSheet(context, std::move(builder), width, std::move(desktopBuilder));
    if (!panel)
        co_return QVariant();
    co_return co_await resultOf(panel);
}

// ---- scroll body and sheet ----------------------------------------------------------

DialogScrollBody::DialogScrollBody(Builder builder, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("dialogScrollBody"));
    m_scroll = new QScrollArea(this);
    m_scroll->setObjectName(QStringLiteral("dialogScrollController"));
    KeyboardAccess::setFrameName(m_scroll, L10n::tr("Scrollable content"));
    // The area scrolls with the wheel and the keys of its content; it is no Tab stop.
    m_scroll->setFocusPolicy(Qt::NoFocus);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->viewport()->setAutoFillBackground(false);
    m_scroll->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
    auto *l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    m_content = builder ? builder(m_scroll) : nullptr;
    if (m_content)
        l->addWidget(m_content);
    if (m_scroll->parentWidget() == this)
        m_scroll->hide();   // the content did not place it
    else if (QWidget *scrolled = m_scroll->widget())
        scrolled->installEventFilter(this);
}

bool DialogScrollBody::eventFilter(QObject *watched, QEvent *event)
{
    // The scroll area keeps its content's size changes to itself; the panel sizes
    // itself from this body, so a content that grew or shrank (a record that finished
    // loading) has to be passed on.
    if (event->type() == QEvent::LayoutRequest && watched == m_scroll->widget())
        updateGeometry();
    return QWidget::eventFilter(watched, event);
}

QSize DialogScrollBody::sizeHint() const
{
    QSize s = QWidget::sizeHint();
    // A scroll area asks for a capped height; the panel should instead fit what it
    // scrolls, up to its own cap.
    if (m_scroll->isVisibleTo(const_cast<DialogScrollBody *>(this)) && m_scroll->widget()) {
        const QWidget *w = m_scroll->widget();
        const int full = std::max({w->sizeHint().height(), w->minimumSizeHint().height(),
                                   w->minimumHeight()});
        s.setHeight(s.height() - m_scroll->sizeHint().height() + full);
    }
    return s;
}

PanelSheet::PanelSheet(QWidget *content, bool handle, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("panelSheet"));
    auto *l = new QVBoxLayout(this);
    l->setContentsMargins(0, handle ? 16 : 0, 0, 0);
    l->setSpacing(0);
    if (content)
        l->addWidget(content);
    setProperty("hasHandle", handle);
}

void PanelSheet::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const bool dark = Palette::isDarkTheme(this);
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()).adjusted(0, 0, 0, 30), 20, 20);
    p.setPen(Qt::NoPen);
    p.setBrush(dark ? Palette::colour(Palette::kSurface) : QColor(Qt::white));
    p.drawPath(path);
    if (property("hasHandle").toBool()) {
        p.setBrush(QColor(0x71, 0x71, 0x7A));
        p.drawRoundedRect(QRectF((width() - 40) / 2.0, 8, 40, 4), 2, 2);
    }
}
