/*
 * Runs a booking from its first drawer to the service call. Starting a run resumes a stored draft
 * or opens the first step; a step's submit puts its answer in `m_data`, saves the draft and opens
 * the next panel in place of its own, and the last step closes its panel and sends a creation or
 * an edit. Edit runs share the later drawers but never touch drafts. The kind of flow and the
 * chosen format are static, hence shared by every run, and the kind must be set before
 * `iniciarFluxo`. Callbacks and coroutines hold the run by shared pointer, and after a wait they
 * check that the same user is still signed in.
 */
#include "services/booking/ui/booking_flow_service.h"

#include "widgets/common/overlay_end.h"

#include "app_start.h"
#include "l10n/l10n.h"
#include "models/user.h"
#include "providers/auth_provider.h"
#include "screens/booking/engagement_type_drawer.h"
#include "screens/booking/fit_assessment_drawer.h"
#include "screens/booking/attendees_drawer.h"
#include "screens/booking/base_info_drawer.h"
#include "screens/booking/fit_assessment_drawer.h"
#include "screens/booking/questionnaire_drawer.h"
#include "services/api_service.h"
#include "services/create_check.h"
#include "services/booking/draft_store.h"
#include "services/navigation_service.h"
#include "services/shell/ui/drawer_service.h"
#include "services/ui/router/root_navigator.h"
#include "utils/error_message.h"
#include "utils/session_end.h"
#include "utils/quick_fill.h"
#include "utils/url_encoding.h"
#include "widgets/booking/booking_created_celebration.h"
#include "widgets/booking/flow_dialogs.h"
#include "widgets/common/adaptive_panel.h"
#include "widgets/common/toast_notification.h"

#include <QCoroSignal>
#include <QScrollArea>
#include <QTimer>

using namespace std::chrono_literals;

TipoAgendamento BookingFlowService::tipoDoProximoFluxo = TipoAgendamento::engagement;
std::optional<QString> BookingFlowService::formatoEscolhido;

namespace {

BookingFlowService::UserSource &flowUserSource()
{
    // Built on first use and empty until `setUserSource` fills it; while it is empty,
    // `signedInUser` looks the user up in the session.
    static BookingFlowService::UserSource source;
    return source;
}

std::optional<User> signedInUser(QWidget *context)
{
    // An installed source settles the answer alone, even when it returns none; the navigator is
    // not asked after it.
    if (flowUserSource())
        return flowUserSource()(context);
    // The navigator around the widget comes first, then the one the navigation service holds, so a
    // run whose widget is gone can still find its session.
    RootNavigator *nav = context ? rootNavigatorOf(context) : nullptr;
    if (!nav)
        nav = dynamic_cast<RootNavigator *>(NavigationService::instance().context());
    if (!nav)
        return std::nullopt;
    if (auto *auth = qobject_cast<AuthProvider *>(nav->session()))
        return auth->currentUser();
    return std::nullopt;
}

// Shows a panel without waiting for it to close.
QCoro::Task<void> showPanel(QPointer<QWidget> context, PanelBuilder builder, AdaptivePanelOptions options)
{
    // The task may start after the widget was destroyed; the QPointer is null by then and no panel
    // opens.
    if (!context)
        co_return;
    // Callers start this task detached, so the wait for the panel is held here and the step that
    // asked for it goes on at once.
    auto shown = showAdaptivePanel(context, std::move(builder), std::move(options));
    co_await std::move(shown);
}

// Closes the spinner, trying once more should the first attempt not take.
void closeSpinner(QPointer<BlockingSpinner> &spinner)
{
    // The pointer is tested before each attempt because the first may already have destroyed the
    // spinner; a null spinner or one that is closing gets no call.
    for (int attempt = 0; attempt < 2 && spinner && !spinner->isClosing(); ++attempt)
        spinner->closeNow();
}

} // namespace

std::shared_ptr<BookingFlowService> BookingFlowService::createFlow()
{
    // A run needs a shared owner from the start: the steps and the sends call `shared_from_this`,
    // which throws when there is none.
    return std::shared_ptr<BookingFlowService>(new BookingFlowService());
}

void BookingFlowService::setUserSource(UserSource source)
{
    flowUserSource() = std::move(source);
}

int BookingFlowService::totalDePassos()
{
    // Counts from the static kind and format alone, for labels drawn without a run at hand;
    // `_totalSteps` also takes the run's data into account.
    return FlowRules::totalDePassos(tipoDoProximoFluxo, formatoEscolhido);
}

QString BookingFlowService::rotuloEstaticoDePasso(int n)
{
    return L10n::trArgs("Step %s of %s", {n, totalDePassos()});
}

std::optional<QString> BookingFlowService::formatoSugeridoPara(const std::optional<QJsonObject> &fit)
{
    return FlowRules::formatoSugeridoPara(fit);
}

// ---- numbering -----------------------------------------------------------------------

int BookingFlowService::_totalSteps() const
{
    return FlowRules::flowTotal(tipoDoProximoFluxo, m_data, formatoEscolhido);
}

QString BookingFlowService::_stepLabel(int n) const
{
    return L10n::trArgs("Step %s of %s", {n, _totalSteps()});
}

int BookingFlowService::_numeroDoPassoDosDados() const
{
    // The editing id takes part because an edit starts at the data step, so its steps are numbered
    // without the ones before it.
    return FlowRules::dataNumber(tipoDoProximoFluxo, m_data.editingId());
}

int BookingFlowService::_numeroDoPassoDeQuemVem() const
{
    return FlowRules::whoComesNumber(tipoDoProximoFluxo, m_data.editingId());
}

int BookingFlowService::_numeroDoPassoDoQuestionario() const
{
    return FlowRules::questionnaireNumber(m_data.editingId());
}

bool BookingFlowService::_requiresQuestionnaire() const
{
    return FlowRules::requiresQuestionnaire(tipoDoProximoFluxo, m_data.engagementType);
}

// ---- starting ------------------------------------------------------------------------

void BookingFlowService::iniciarFluxo(QWidget *context)
{
    // The format is static and would otherwise carry over from an earlier run into this run's step
    // totals.
    formatoEscolhido.reset();
    m_context = context;
    _resetData();
    const auto user = signedInUser(context);
    // Remembers who started the run; `liveSession` compares against this id after each wait.
    m_user = user ? std::optional<QString>(user->id()) : std::nullopt;
    // Keeps drafts apart by user: id "42" gives "fluxo:42", and a run with nobody signed in uses
    // "fluxo:anon".
    m_key = QStringLiteral("fluxo:") + (user ? user->id() : QStringLiteral("anon"));
    AppStart::runDetached(runStart(QPointer<QWidget>(context)));
}

QCoro::Task<void> BookingFlowService::runStart(QPointer<QWidget>)
{
    // Holds the run while the question is open, since the caller may drop its own pointer as soon
    // as `iniciarFluxo` returns.
    auto self = shared_from_this();
    const auto draft = DraftStore::ler(m_key);
    QWidget *live = _liveContext();
    if (!live)
        co_return;
    // A draft of the other kind is neither offered nor cleared here. The key does not include the
    // kind, though, so this run's own saves go under the same key.
    if (draft && draft->value(QStringLiteral("tipo")).toString() == nameOf(tipoDoProximoFluxo)) {
        QPointer<ResumeDraftDialog> dialog =
            ResumeDraftDialog::open(live, FlowRules::draftOrganization(*draft));
        bool yes = false;
        if (dialog) {
            // Ends as dismissed when the dialog goes with its window unanswered.
            auto answered = OverlayEnd(static_cast<ModalOverlay *>(dialog.data()));
            const QVariant answer = co_await std::move(answered);
            // Only an explicit true resumes. A dismissal, or a dialog that could not be opened,
            // counts as no and leads to the draft being cleared below.
            yes = answer.typeId() == QMetaType::Bool && answer.toBool();
        }
        // A question closed by the end of the session is no answer: the draft stays for
        // its owner and nothing opens over whatever screen came next.
        live = _liveContext();
        if (!live)
            co_return;
        if (yes) {
            _retomarDoRascunho(live, *draft);
            co_return;
        }
        _limparRascunho();
    }
    _abrirPrimeiroPasso(live);
}

bool BookingFlowService::liveSession() const
{
    const auto user = signedInUser(m_context ? m_context.data() : nullptr);
    const std::optional<QString> id = user ? std::optional<QString>(user->id()) : std::nullopt;
    // Two absent ids are equal as well, so a run started with nobody signed in stays live until
    // somebody signs in.
    return id == m_user;
}

QWidget *BookingFlowService::_liveContext() const
{
    // Null here means either that the session changed or that no widget is left to show things on;
    // callers that must tell these apart ask `liveSession` too.
    if (!liveSession())
        return nullptr;
    // A hidden widget is passed over in favour of the navigation service's context, so panels and
    // toasts appear on the screen now in view.
    if (m_context && m_context->isVisible())
        return m_context;
    return dynamic_cast<QWidget *>(NavigationService::instance().context());
}

void BookingFlowService::_abrirPrimeiroPasso(QWidget *context)
{
    if (tipoDoProximoFluxo == TipoAgendamento::event) {
        // An event never passes the format step, which would set this, so it takes the visit
        // format before the data step reads it.
        m_data.engagementType = QLatin1String(formats::kVisit);
        _showBaseInfoDrawer(context, false);
    } else {
        _showFitAssessmentDrawer(context);
    }
}

void BookingFlowService::_retomarDoRascunho(QWidget *context, const QJsonObject &draft)
{
    const FlowRules::Resumed r = FlowRules::resumeFrom(draft);
    // The static format and the run's data must both be restored before a drawer opens, because
    // the step labels and totals are computed from them when the panel is built.
    formatoEscolhido = r.formatoEscolhido;
    m_data = r.flowData;
    // Gives a resumed event the same format a fresh one gets in `_abrirPrimeiroPasso`, should its
    // draft hold none.
    if (tipoDoProximoFluxo == TipoAgendamento::event && !m_data.engagementType)
        m_data.engagementType = QLatin1String(formats::kVisit);
    const QString stepKey = FlowRules::stepOnResume(tipoDoProximoFluxo, m_data);
    // Each step opens as a new panel, with nothing beneath it to go back to. A key that matches
    // none of the four named here opens the fit step.
    if (stepKey == QLatin1String(stepKeys::kFormat))
        _showEngagementTypeDrawer(context, false);
    else if (stepKey == QLatin1String(stepKeys::kData))
        _showBaseInfoDrawer(context, false);
    else if (stepKey == QLatin1String(stepKeys::kParticipants))
        _showAttendeesDrawer(context, false);
    else if (stepKey == QLatin1String(stepKeys::kQuestionnaire))
        _showQuestionnaireDrawer(context, false);
    else
        _showFitAssessmentDrawer(context);
}

void BookingFlowService::startEditFlow(QWidget *context, const QList<QJsonObject> &attendees,
                                       const QJsonObject &baseInfo, const QString &bookingId,
                                       const std::optional<QString> &engagementType, const QString &kind,
                                       std::function<void()> onSaved,
                                       const std::optional<QMap<QString, QString>> &answers)
{
    // Has to come first: it empties `m_data` and `m_onSaved`, which the lines below fill.
    _resetData();
    // Any text other than "EVENT" is handled as an engagement.
    tipoDoProximoFluxo = kind == u"EVENT" ? TipoAgendamento::event : TipoAgendamento::engagement;
    m_context = context;
    const auto user = signedInUser(context);
    m_user = user ? std::optional<QString>(user->id()) : std::nullopt;
    // An empty key switches drafts off: `_salvarRascunho` and `_limparRascunho` both return
    // without reaching the store.
    m_key.clear();
    m_data.bookingId = bookingId;
    m_data.engagementType = engagementType.value_or(QLatin1String(formats::kVisit));
    // The booking's stored values go into the edited fields, apart from what the user submits in
    // this run. The drawers prefer the submitted values and fall back to these, so going back a
    // step shows the latest input.
    m_data.editedBaseInfo = baseInfo;
    m_data.editedAttendees = attendees;
    m_data.editedAnswers = answers;
    m_onSaved = std::move(onSaved);
    _showBaseInfoDrawer(context, false);
}

// ---- steps ---------------------------------------------------------------------------

bool BookingFlowService::quickFill(QWidget *context) const
{
    // Asks with the given widget when there is one, else with the live context; without a user the
    // check gets no e-mail address.
    const std::optional<User> user = signedInUser(context ? context : _liveContext());
    return quickFillEnabled(user ? std::optional<QString>(user->email()) : std::nullopt);
}

void BookingFlowService::openStep(QWidget *context, const QString &id, bool replace, double,
                                    std::function<QWidget *(QScrollArea *, QPointer<QWidget> *)> build)
{
    if (!context)
        return;
    // The callbacks made in `build` need the drawer that `build` has yet to return. They get this
    // slot instead, which is filled right after and turns null by itself when the drawer is
    // destroyed.
    auto opened = std::make_shared<QPointer<QWidget>>();
    PanelBuilder builder = [build, opened]() -> QWidget * {
        return new DialogScrollBody([build, opened](QScrollArea *scroll) -> QWidget * {
            QWidget *w = build(scroll, opened.get());
            *opened = w;
            return w;
        });
    };
    AdaptivePanelOptions o;
    o.backgroundColor = Qt::transparent;
    o.isDismissible = true;
    o.enableDrag = true;
    o.stepId = id;
    o.replace = replace;
    AppStart::runDetached(showPanel(QPointer<QWidget>(context), std::move(builder), std::move(o)));
}

void BookingFlowService::closePanel(QWidget *inside)
{
    // When the drawer is already gone, the topmost step host stands in for it, so a late close
    // request still closes a panel.
    if (inside)
        AdaptivePanel::close(inside);
    else if (FlowStepHost *top = FlowStepHost::top(); top && top->panel())
        top->panel()->closeWith();
}

void BookingFlowService::_showFitAssessmentDrawer(QWidget *context)
{
    auto self = shared_from_this();
    QPointer<QWidget> ctx(context);
    openStep(context, QLatin1String(stepKeys::kFit), false, 0, [self, ctx](QScrollArea *scroll, QPointer<QWidget> *opened) {
        FitAssessmentDrawer::Inputs in;
        in.scroll = scroll;
        in.stepLabel = rotuloDoPassoDoFit();
        in.total = totalDePassos();
        in.partial = self->m_data.partialFit;
        in.onPartial = [self](const QJsonObject &map) {
            // Once a send is under way, a late change must neither alter the run's data nor write
            // the draft again.
            if (self->m_submitting)
                return;
            self->m_data.partialFit = map;
            self->_salvarRascunho();
        };
        in.onClose = [self, opened] { self->closePanel(*opened); };
        in.onComplete = [self, ctx, opened](const QJsonObject &fit) {
            self->m_data.fit = fit;
            // The finished answers replace the partial ones, so a reopened drawer is not filled
            // from a half-done assessment.
            self->m_data.partialFit.reset();
            self->m_data.lastStep = QLatin1String(stepKeys::kFit);
            self->_salvarRascunho();
            QWidget *live = self->_liveContext();
            // Tries the live context first, then the widget this step was opened from, then the
            // drawer itself, to have a parent for the next panel.
            self->_showEngagementTypeDrawer(live ? live : (ctx ? ctx.data() : opened->data()), true);
        };
        return new FitAssessmentDrawer(std::move(in));
    });
}

void BookingFlowService::_showEngagementTypeDrawer(QWidget *context, bool replace)
{
    auto self = shared_from_this();
    QPointer<QWidget> ctx(context);
    openStep(context, QLatin1String(stepKeys::kFormat), replace, 0.85,
               [self, ctx](QScrollArea *scroll, QPointer<QWidget> *opened) {
                   EngagementTypeDrawer::Inputs in;
                   in.stepLabel = rotuloDoPassoDoFormato();
                   in.total = totalDePassos();
                   // Worked out when the panel is built, which is why the fit step stores its
                   // result before opening this one.
                   in.suggested = formatoSugeridoPara(self->m_data.fit);
                   in.scroll = scroll;
                   in.onSelected = [self, ctx, opened](const QString &type) {
                       // Stored twice on purpose of use: `m_data` feeds the booking and the later
                       // steps, while the static copy feeds the step counts that have no run to
                       // ask.
                       self->m_data.engagementType = type;
                       formatoEscolhido = type;
                       self->m_data.lastStep = QLatin1String(stepKeys::kFormat);
                       self->_salvarRascunho();
                       QWidget *live = self->_liveContext();
                       self->_showBaseInfoDrawer(live ? live : (ctx ? ctx.data() : opened->data()), true);
                   };
                   in.onBack = [self, opened] {
                       // Going back prefers rewinding to the fit panel; when that reports false,
                       // as after a resume straight into this step, the drawer just closes.
                       if (!rebobinarPainel(QLatin1String(stepKeys::kFit)))
                           self->closePanel(*opened);
                   };
                   return new EngagementTypeDrawer(std::move(in));
               });
}

void BookingFlowService::_showBaseInfoDrawer(QWidget *context, bool replace)
{
    auto self = shared_from_this();
    QPointer<QWidget> ctx(context);
    openStep(context, QLatin1String(stepKeys::kData), replace, 0.75,
               [self, ctx](QScrollArea *scroll, QPointer<QWidget> *opened) {
                   BaseInfoDrawer::Inputs in;
                   in.stepLabel = self->_stepLabel(self->_numeroDoPassoDosDados());
                   in.step = self->_numeroDoPassoDosDados();
                   in.total = self->_totalSteps();
                   // Order of preference: what this run already holds, then the booking under
                   // edit, then a seed made from the user's name and the fit answers. A form
                   // reopened after a failed send therefore shows what was typed.
                   in.initial = self->m_data.baseInfo ? self->m_data.baseInfo
                       : self->m_data.editedBaseInfo  ? self->m_data.editedBaseInfo
                                                       : self->_sementeInteligente(ctx);
                   in.engagementType = self->m_data.engagementType;
                   in.kind = tipoDoProximoFluxo;
                   in.quickFill = self->quickFill(ctx);
                   in.scroll = scroll;
                   // Edit runs get no change callback, so unsent edits reach neither `m_data` nor
                   // the draft store.
                   if (!self->m_data.editingId())
                       in.onChange = [self](const QJsonObject &map) {
                           // An empty snapshot is ignored, so a form that closes with nothing
                           // filled in does not wipe answers held from before.
                           if (map.isEmpty() || self->m_submitting)
                               return;
                           self->m_data.baseInfo = map;
                           self->_salvarRascunho();
                       };
                   in.onSubmit = [self, ctx, opened](const QJsonObject &map) {
                       self->m_data.baseInfo = map;
                       // A submit stores its map even in an edit; only the step marker and the
                       // draft belong to new bookings.
                       if (!self->m_data.editingId()) {
                           self->m_data.lastStep = QLatin1String(stepKeys::kData);
                           self->_salvarRascunho();
                       }
                       self->_showAttendeesDrawer(ctx ? ctx.data() : self->_liveContext(), true);
                       Q_UNUSED(opened);
                   };
                   in.onBack = [self, opened] {
                       // Only a new engagement has a format step behind this one. Events and edits
                       // begin here, so for them going back closes the panel.
                       if (!self->m_data.editingId() && tipoDoProximoFluxo == TipoAgendamento::engagement
                           && rebobinarPainel(QLatin1String(stepKeys::kFormat)))
                           return;
                       self->closePanel(*opened);
                   };
                   return new BaseInfoDrawer(std::move(in));
               });
}

void BookingFlowService::_showAttendeesDrawer(QWidget *context, bool replace)
{
    auto self = shared_from_this();
    QPointer<QWidget> ctx(context);
    openStep(context, QLatin1String(stepKeys::kParticipants), replace, 0.85,
               [self, ctx](QScrollArea *scroll, QPointer<QWidget> *opened) {
                   AttendeesDrawer::Inputs in;
                   in.stepLabel = self->_stepLabel(self->_numeroDoPassoDeQuemVem());
                   in.step = self->_numeroDoPassoDeQuemVem();
                   in.total = self->_totalSteps();
                   // Attendees submitted or changed in this run win over those of the booking
                   // under edit.
                   in.initial = self->m_data.attendees ? self->m_data.attendees : self->m_data.editedAttendees;
                   in.quickFill = self->quickFill(ctx);
                   in.scroll = scroll;
                   if (!self->m_data.editingId())
                       in.onChange = [self](const QList<QJsonObject> &list) {
                           if (list.isEmpty() || self->m_submitting)
                               return;
                           self->m_data.attendees = list;
                           self->_salvarRascunho();
                       };
                   in.onSubmit = [self, ctx, opened](const QList<QJsonObject> &list) {
                       // Blocks a second submit while a request is under way, which would change
                       // the list behind it and end the step twice.
                       if (self->m_submitting)
                           return;
                       self->m_data.attendees = list;
                       if (!self->m_data.editingId()) {
                           self->m_data.lastStep = QLatin1String(stepKeys::kParticipants);
                           self->_salvarRascunho();
                       }
                       QWidget *target = ctx ? ctx.data() : self->_liveContext();
                       // Decides which step is the last: with a questionnaire the flow moves on to
                       // it, otherwise the attendees step itself ends the run.
                       if (self->_requiresQuestionnaire()) {
                           self->_showQuestionnaireDrawer(target, true);
                           return;
                       }
                       self->finishLastStep(opened->data());
                       Q_UNUSED(target);
                   };
                   in.onBack = [self, ctx] {
                       // If there is no data panel to rewind to, as after a resume at this step, a
                       // new one takes this panel's place and is filled from `m_data`.
                       if (!rebobinarPainel(QLatin1String(stepKeys::kData)))
                           self->_showBaseInfoDrawer(ctx ? ctx.data() : self->_liveContext(), true);
                   };
                   return new AttendeesDrawer(std::move(in));
               });
}

void BookingFlowService::_showQuestionnaireDrawer(QWidget *context, bool replace)
{
    auto self = shared_from_this();
    QPointer<QWidget> ctx(context);
    openStep(context, QLatin1String(stepKeys::kQuestionnaire), replace, 0.75,
               [self, ctx](QScrollArea *scroll, QPointer<QWidget> *opened) {
                   QuestionnaireDrawer::Inputs in;
                   in.stepLabel = self->_stepLabel(self->_numeroDoPassoDoQuestionario());
                   in.step = self->_numeroDoPassoDoQuestionario();
                   in.total = self->_totalSteps();
                   in.engagementType = self->m_data.engagementType;
                   // As with the attendees, answers given in this run come before those of the
                   // booking under edit.
                   in.initial = self->m_data.answers ? self->m_data.answers : self->m_data.editedAnswers;
                   in.quickFill = self->quickFill(ctx);
                   in.scroll = scroll;
                   if (!self->m_data.editingId())
                       in.onChange = [self](const QMap<QString, QString> &map) {
                           // Same rule as in the earlier steps: an empty map keeps the answers
                           // already held, and nothing changes during a send.
                           if (map.isEmpty() || self->m_submitting)
                               return;
                           self->m_data.answers = map;
                           self->_salvarRascunho();
                       };
                   in.onSubmit = [self, opened](const QMap<QString, QString> &map) {
                       if (self->m_submitting)
                           return;
                       // Must be stored before `finishLastStep`, since both request bodies are
                       // built from `m_data`.
                       self->m_data.answers = map;
                       if (!self->m_data.editingId())
                           self->_salvarRascunho();
                       self->finishLastStep(opened->data());
                   };
                   in.onBack = [self, ctx] {
                       // After a resume at the questionnaire there may be no attendees panel to
                       // rewind to, so a new one replaces this panel.
                       if (!rebobinarPainel(QLatin1String(stepKeys::kParticipants)))
                           self->_showAttendeesDrawer(ctx ? ctx.data() : self->_liveContext(), true);
                   };
                   return new QuestionnaireDrawer(std::move(in));
               });
}

// The last step closes its panel and hands over to submission, on the run's live
// context: the step's own widget goes with its panel.
void BookingFlowService::finishLastStep(QWidget *step)
{
    // When another user signed in or the session ended while the step was open, the panel closes
    // and nothing is sent under the wrong account.
    if (!liveSession()) {
        closePanel(step);
        return;
    }
    QWidget *context = _liveContext();
    closePanel(step);
    if (m_data.editingId())
        _saveEdit(context);
    else
        _submitBooking(context);
}

// ---- drafts --------------------------------------------------------------------------

void BookingFlowService::_salvarRascunho()
{
    // Both tests are needed: an edit must not overwrite the user's draft of a new booking, and a
    // run without a key has nowhere to save.
    if (m_data.editingId() || m_key.isEmpty())
        return;
    DraftStore::salvar(m_key, FlowRules::draftOf(tipoDoProximoFluxo, m_data, formatoEscolhido));
}

void BookingFlowService::_limparRascunho()
{
    if (!m_key.isEmpty())
        DraftStore::limpar(m_key);
}

void BookingFlowService::_resetData()
{
    // The key, the user and the context are left alone, because the sends still call `liveSession`
    // and `_liveContext` after this reset.
    m_data = FlowData();
    m_onSaved = nullptr;
    // Forgetting the id makes the next booking a new request; a failed send does not come through
    // here and so keeps its id.
    m_requestId.clear();
}

std::optional<QJsonObject> BookingFlowService::_sementeInteligente(QWidget *context) const
{
    const auto user = signedInUser(context ? context : _liveContext());
    // Without a user the seed is made from an empty name and whatever fit answers the run holds.
    return FlowRules::smartSeedFor(user ? user->name() : QString(), m_data.fit);
}

// ---- submission ----------------------------------------------------------------------

namespace {

// What makes a listed booking the one a run sent: its day, start, kind, format and
// company.
const CreateCheck::Fields kReservationFields{
    {QStringLiteral("date"), QStringLiteral("date")},
    {QStringLiteral("startTime"), QStringLiteral("startTime")},
    {QStringLiteral("kind"), QStringLiteral("kind")},
    {QStringLiteral("engagementType"), QStringLiteral("engagementType")},
    {QStringLiteral("companyName"), QStringLiteral("companyName")},
};

} // namespace


void BookingFlowService::_submitBooking(QWidget *context)
{
    // One request per run: a second press while the first is under way does nothing.
    if (m_submitting)
        return;
    // The date is the one field tested by name, as a booking cannot be placed without it; a null
    // context only means that the refusal shows no message.
    if (!m_data.baseInfo || !m_data.baseInfo->contains(QStringLiteral("date"))) {
        if (context)
            ToastNotification::show(context, L10n::tr("Missing required booking information"), ToastType::error);
        return;
    }
    // Set before the task starts, so a second call is turned away even if the coroutine has not
    // run yet.
    m_submitting = true;
    AppStart::runDetached(sendCreation(QPointer<QWidget>(context)));
}

QCoro::Task<void> BookingFlowService::sendCreation(QPointer<QWidget> context)
{
    // Keeps the run alive across the waits below, when no drawer may be left that holds it.
    auto self = shared_from_this();
    QPointer<BlockingSpinner> spinner = BlockingSpinner::show(context ? context.data() : _liveContext());
    const QJsonObject body = FlowRules::buildBookingData(tipoDoProximoFluxo, m_data);
    // One id for this run's booking: sending it again after a failure is the same
    // request, which the service never carries out twice.
    if (m_requestId.isEmpty())
        m_requestId = ApiService::newRequestId();
    const QString requestId = m_requestId;
    // Taken before the request leaves, so that the later check can tell a booking made by this
    // send from older ones with the same fields.
    const QDateTime sentAt = QDateTime::currentDateTimeUtc();
    QJsonObject reply;
    std::exception_ptr failure;
    try {
        auto created = ApiService::instance().createBooking(body, requestId);
        reply = co_await std::move(created);
    } catch (...) {
        // A `co_await` is not allowed inside a catch handler, and the check below has to wait for
        // the list, so the exception is kept and dealt with afterwards.
        failure = std::current_exception();
    }

    // No answer is no proof of failure: the user's own list says whether the booking
    // was made before anything invites a second send.
    std::optional<CreateCheck::CheckFinding> finding;
    // Only failures that leave the outcome open cost a second request; for others `finding` stays
    // empty and the plain error is shown.
    if (CreateCheck::uncertain(failure)) {
        auto look = CreateCheck::check(
            []() -> QCoro::Task<QJsonArray> {
                // The user's own list, as my bookings reads it: the whole list is the
                // reviewers' and need not hold what a requester just sent.
                auto listed = ApiService::instance().get(QStringLiteral("/api/bookings?mine=true"));
                const QJsonObject mine = co_await std::move(listed);
                co_return mine.value(QStringLiteral("bookings")).toArray();
            },
            body, kReservationFields, sentAt);
        const CreateCheck::Result found = co_await std::move(look);
        // Whoever signs in meanwhile is told nothing of this user's booking.
        if (!liveSession()) {
            closeSpinner(spinner);
            m_submitting = false;
            co_return;
        }
        finding = found.finding;
        // The booking was found, so the failure is dropped and the listed record takes the place
        // of the lost reply; the success path below then reads its id.
        if (found.finding == CreateCheck::CheckFinding::wasCreated) {
            failure = nullptr;
            reply = found.record;
        }
    }

    if (failure) {
        closeSpinner(spinner);
        m_submitting = false;
        // A run whose session ended (a 401 signs out) stops here: nothing reopens for the
        // next person at this screen, and the draft stays for its owner.
        if (!liveSession())
            co_return;
        // The session is known to be live here, so null only means there is no visible screen; the
        // widget the send began with is then the last resort.
        QWidget *where = _liveContext();
        if (!where && context)
            where = context;
        // With no widget at all the failure passes silently, but the draft is still stored.
        if (where) {
            // After a check the text follows its finding; without one it names the error that was
            // caught.
            const QString text = finding ? CreateCheck::message(*finding, true)
                                        : L10n::trArgs("Error creating booking: %s", {mensagemDeErro(failure)});
            ToastNotification::show(where, text, ToastType::error, 7s);
            // The last step already closed its panel, so the form opens as a new one. `m_data` and
            // `m_requestId` are untouched, which means the next submit repeats this request under
            // the same id.
            _showBaseInfoDrawer(where, false);
        }
        co_return;
    }
    if (finding) {
        if (QWidget *where = _liveContext())
            ToastNotification::show(where, CreateCheck::message(*finding, true), ToastType::success, 7s);
    }

    // The booking exists from here on: whatever follows, the user is told so and the
    // draft goes, so nobody is invited to send it twice.
    const QString id = reply.value(QStringLiteral("id")).toString();
    // Comes before the session test, so the draft of a booking that exists is removed even if its
    // owner has signed out meanwhile.
    _limparRascunho();
    closeSpinner(spinner);
    _resetData();
    // The booking stands, but whoever is at the screen now gets no message, page change or
    // celebration for it.
    if (!liveSession())
        co_return;
    QWidget *live = _liveContext();
    // Without an id there is no booking to point at, so the user gets a toast and the plain list
    // in place of the celebration.
    if (id.isEmpty()) {
        if (live)
            ToastNotification::show(live, L10n::tr("Booking created successfully!"), ToastType::success);
        NavigationService::instance().navigateTo(QStringLiteral("/app/my-bookings"));
        co_return;
    }
    // The id is encoded because it goes into a query string, where a character such as "&" would
    // end the value early.
    const QString target = QStringLiteral("/app/my-bookings?bookingId=") + UrlEncoding::component(id);
    // With no widget to carry the celebration, the page change alone leads the user to the new
    // booking.
    if (!live) {
        NavigationService::instance().navigateTo(target);
        co_return;
    }
    // The celebration's callback has to close the very widget being constructed, so it reads this
    // slot, which is filled once the constructor returns.
    auto celebration = std::make_shared<QPointer<QWidget>>();
    PanelBuilder builder = [celebration, target]() -> QWidget * {
        auto *w = new BookingCreatedCelebration([celebration, target] {
            if (*celebration)
                AdaptivePanel::close(*celebration);
            // After the panel has gone, so the page change is not drawn under it.
            QTimer::singleShot(0, qApp, [target] { NavigationService::instance().navigateTo(target); });
        });
        *celebration = w;
        return w;
    };
    AdaptivePanelOptions o;
    // The celebration cannot be dismissed or dragged away, so its callback is what closes it and
    // leads on to the booking.
    o.replace = true;
    o.isDismissible = false;
    o.enableDrag = false;
    o.desktopMaxWidth = 460;
    AppStart::runDetached(showPanel(QPointer<QWidget>(live), std::move(builder), std::move(o)));
}

void BookingFlowService::_saveEdit(QWidget *context)
{
    if (m_submitting)
        return;
    // Guards the two optionals that `sendEdit` relies on: it reads the id without a test of its
    // own.
    if (!m_data.bookingId || !m_data.baseInfo) {
        if (context)
            ToastNotification::show(context, L10n::tr("Missing required booking information"), ToastType::error);
        return;
    }
    // As in `_submitBooking`, set before the task starts, so that a repeated press sends nothing.
    m_submitting = true;
    AppStart::runDetached(sendEdit(QPointer<QWidget>(context)));
}

QCoro::Task<void> BookingFlowService::sendEdit(QPointer<QWidget> context)
{
    auto self = shared_from_this();
    // The callback, the id and the body are copied before the wait; `_resetData` clears
    // `m_onSaved` below, before the callback is due to run.
    const auto onSaved = m_onSaved;
    const QString id = *m_data.bookingId;
    const QJsonObject body = FlowRules::buildEditData(m_data);
    QPointer<BlockingSpinner> spinner = BlockingSpinner::show(context ? context.data() : _liveContext());
    try {
        auto updated = ApiService::instance().updateBooking(id, body);
        co_await std::move(updated);
    } catch (const std::exception &e) {
        closeSpinner(spinner);
        // Lets the user submit again from the form reopened below; the callbacks of the steps
        // would otherwise ignore every change.
        m_submitting = false;
        QWidget *where = _liveContext();
        if (!where && context)
            where = context;
        // An error that is itself the end of the session shows nothing and reopens nothing, the
        // same as when the user has changed.
        if (where && liveSession() && !sessionEnd(e)) {
            ToastNotification::show(where, L10n::trArgs("Error updating booking: %s", {mensagemDeErro(e, ServiceMessage::asItStands)}),
                                    ToastType::error, 5s);
            // The run's answers are still held: the form comes back with what the user
            // typed, ready to send again.
            _showBaseInfoDrawer(where, false);
        }
        co_return;
    }
    closeSpinner(spinner);
    // Drops the edited values now that the service has accepted them; the copied `onSaved` is not
    // affected.
    _resetData();
    if (!liveSession())
        co_return;
    // The toast needs the widget the send began with, but `onSaved` runs without it, so the caller
    // is told of the change even when that widget is gone.
    if (context)
        ToastNotification::show(context, L10n::tr("Booking updated successfully!"), ToastType::success, 2s);
    if (onSaved)
        onSaved();
}
