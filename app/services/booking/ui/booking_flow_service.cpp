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

BookingFlowService::UserSource &userSource()
{
    static BookingFlowService::UserSource source;
    return source;
}

std::optional<User> signedInUser(QWidget *context)
{
    if (userSource())
        return userSource()(context);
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
QCoro::Task<void> mostrarPainel(QPointer<QWidget> context, PanelBuilder builder, AdaptivePanelOptions options)
{
    if (!context)
        co_return;
    auto shown = showAdaptivePanel(context, std::move(builder), std::move(options));
    co_await std::move(shown);
}

// Closes the spinner, trying once more should the first attempt not take.
void fecharSpinner(QPointer<BlockingSpinner> &spinner)
{
    for (int attempt = 0; attempt < 2 && spinner && !spinner->isClosing(); ++attempt)
        spinner->fechar();
}

} // namespace

std::shared_ptr<BookingFlowService> BookingFlowService::criar()
{
    return std::shared_ptr<BookingFlowService>(new BookingFlowService());
}

void BookingFlowService::setUserSource(UserSource source)
{
    userSource() = std::move(source);
}

int BookingFlowService::totalDePassos()
{
    return RegrasDoFluxo::totalDePassos(tipoDoProximoFluxo, formatoEscolhido);
}

QString BookingFlowService::rotuloEstaticoDePasso(int n)
{
    return L10n::trArgs("Step %s of %s", {n, totalDePassos()});
}

std::optional<QString> BookingFlowService::formatoSugeridoPara(const std::optional<QJsonObject> &fit)
{
    return RegrasDoFluxo::formatoSugeridoPara(fit);
}

// ---- numbering -----------------------------------------------------------------------

int BookingFlowService::_totalSteps() const
{
    return RegrasDoFluxo::totalDoFluxo(tipoDoProximoFluxo, _dados, formatoEscolhido);
}

QString BookingFlowService::_stepLabel(int n) const
{
    return L10n::trArgs("Step %s of %s", {n, _totalSteps()});
}

int BookingFlowService::_numeroDoPassoDosDados() const
{
    return RegrasDoFluxo::numeroDosDados(tipoDoProximoFluxo, _dados.edicao());
}

int BookingFlowService::_numeroDoPassoDeQuemVem() const
{
    return RegrasDoFluxo::numeroDeQuemVem(tipoDoProximoFluxo, _dados.edicao());
}

int BookingFlowService::_numeroDoPassoDoQuestionario() const
{
    return RegrasDoFluxo::numeroDoQuestionario(_dados.edicao());
}

bool BookingFlowService::_requiresQuestionnaire() const
{
    return RegrasDoFluxo::requerQuestionario(tipoDoProximoFluxo, _dados.engagementType);
}

// ---- starting ------------------------------------------------------------------------

void BookingFlowService::iniciarFluxo(QWidget *context)
{
    formatoEscolhido.reset();
    _contexto = context;
    _resetData();
    const auto user = signedInUser(context);
    _usuario = user ? std::optional<QString>(user->id()) : std::nullopt;
    _chave = QStringLiteral("fluxo:") + (user ? user->id() : QStringLiteral("anon"));
    AppStart::runDetached(correrInicio(QPointer<QWidget>(context)));
}

QCoro::Task<void> BookingFlowService::correrInicio(QPointer<QWidget>)
{
    auto self = shared_from_this();
    const auto rascunho = DraftStore::ler(_chave);
    QWidget *live = _liveContext();
    if (!live)
        co_return;
    if (rascunho && rascunho->value(QStringLiteral("tipo")).toString() == nomeDe(tipoDoProximoFluxo)) {
        QPointer<ResumeDraftDialog> dialog =
            ResumeDraftDialog::open(live, RegrasDoFluxo::organizacaoDoRascunho(*rascunho));
        bool sim = false;
        if (dialog) {
            // Ends as dismissed when the dialog goes with its window unanswered.
            auto answered = OverlayEnd(static_cast<ModalOverlay *>(dialog.data()));
            const QVariant answer = co_await std::move(answered);
            sim = answer.typeId() == QMetaType::Bool && answer.toBool();
        }
        // A question closed by the end of the session is no answer: the draft stays for
        // its owner and nothing opens over whatever screen came next.
        live = _liveContext();
        if (!live)
            co_return;
        if (sim) {
            _retomarDoRascunho(live, *rascunho);
            co_return;
        }
        _limparRascunho();
    }
    _abrirPrimeiroPasso(live);
}

bool BookingFlowService::_sessaoViva() const
{
    const auto user = signedInUser(_contexto ? _contexto.data() : nullptr);
    const std::optional<QString> id = user ? std::optional<QString>(user->id()) : std::nullopt;
    return id == _usuario;
}

QWidget *BookingFlowService::_liveContext() const
{
    if (!_sessaoViva())
        return nullptr;
    if (_contexto && _contexto->isVisible())
        return _contexto;
    return dynamic_cast<QWidget *>(NavigationService::instance().context());
}

void BookingFlowService::_abrirPrimeiroPasso(QWidget *context)
{
    if (tipoDoProximoFluxo == TipoAgendamento::event) {
        _dados.engagementType = QLatin1String(formatos::kVisita);
        _showBaseInfoDrawer(context, false);
    } else {
        _showFitAssessmentDrawer(context);
    }
}

void BookingFlowService::_retomarDoRascunho(QWidget *context, const QJsonObject &rascunho)
{
    const RegrasDoFluxo::Retomada r = RegrasDoFluxo::retomar(rascunho);
    formatoEscolhido = r.formatoEscolhido;
    _dados = r.dados;
    if (tipoDoProximoFluxo == TipoAgendamento::event && !_dados.engagementType)
        _dados.engagementType = QLatin1String(formatos::kVisita);
    const QString passo = RegrasDoFluxo::passoAoRetomar(tipoDoProximoFluxo, _dados);
    if (passo == QLatin1String(passos::kFormato))
        _showEngagementTypeDrawer(context, false);
    else if (passo == QLatin1String(passos::kDados))
        _showBaseInfoDrawer(context, false);
    else if (passo == QLatin1String(passos::kParticipantes))
        _showAttendeesDrawer(context, false);
    else if (passo == QLatin1String(passos::kQuestionario))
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
    _resetData();
    tipoDoProximoFluxo = kind == u"EVENT" ? TipoAgendamento::event : TipoAgendamento::engagement;
    _contexto = context;
    const auto user = signedInUser(context);
    _usuario = user ? std::optional<QString>(user->id()) : std::nullopt;
    _chave.clear();
    _dados.bookingId = bookingId;
    _dados.engagementType = engagementType.value_or(QLatin1String(formatos::kVisita));
    _dados.baseInfoEditada = baseInfo;
    _dados.attendeesEditados = attendees;
    _dados.answersEditadas = answers;
    _onSaved = std::move(onSaved);
    _showBaseInfoDrawer(context, false);
}

// ---- steps ---------------------------------------------------------------------------

bool BookingFlowService::quickFill(QWidget *context) const
{
    const std::optional<User> user = signedInUser(context ? context : _liveContext());
    return quickFillEnabled(user ? std::optional<QString>(user->email()) : std::nullopt);
}

void BookingFlowService::abrirPasso(QWidget *context, const QString &id, bool replace, double,
                                    std::function<QWidget *(QScrollArea *, QPointer<QWidget> *)> build)
{
    if (!context)
        return;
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
    AppStart::runDetached(mostrarPainel(QPointer<QWidget>(context), std::move(builder), std::move(o)));
}

void BookingFlowService::fecharPainel(QWidget *inside)
{
    if (inside)
        AdaptivePanel::close(inside);
    else if (FlowStepHost *top = FlowStepHost::top(); top && top->panel())
        top->panel()->closeWith();
}

void BookingFlowService::_showFitAssessmentDrawer(QWidget *context)
{
    auto self = shared_from_this();
    QPointer<QWidget> ctx(context);
    abrirPasso(context, QLatin1String(passos::kFit), false, 0, [self, ctx](QScrollArea *scroll, QPointer<QWidget> *opened) {
        FitAssessmentDrawer::Inputs in;
        in.scroll = scroll;
        in.stepLabel = rotuloDoPassoDoFit();
        in.total = totalDePassos();
        in.partial = self->_dados.fitParcial;
        in.onPartial = [self](const QJsonObject &map) {
            if (self->_submetendo)
                return;
            self->_dados.fitParcial = map;
            self->_salvarRascunho();
        };
        in.onClose = [self, opened] { self->fecharPainel(*opened); };
        in.onComplete = [self, ctx, opened](const QJsonObject &fit) {
            self->_dados.fit = fit;
            self->_dados.fitParcial.reset();
            self->_dados.ultimoPasso = QLatin1String(passos::kFit);
            self->_salvarRascunho();
            QWidget *live = self->_liveContext();
            self->_showEngagementTypeDrawer(live ? live : (ctx ? ctx.data() : opened->data()), true);
        };
        return new FitAssessmentDrawer(std::move(in));
    });
}

void BookingFlowService::_showEngagementTypeDrawer(QWidget *context, bool replace)
{
    auto self = shared_from_this();
    QPointer<QWidget> ctx(context);
    abrirPasso(context, QLatin1String(passos::kFormato), replace, 0.85,
               [self, ctx](QScrollArea *scroll, QPointer<QWidget> *opened) {
                   EngagementTypeDrawer::Inputs in;
                   in.stepLabel = rotuloDoPassoDoFormato();
                   in.total = totalDePassos();
                   in.suggested = formatoSugeridoPara(self->_dados.fit);
                   in.scroll = scroll;
                   in.onSelected = [self, ctx, opened](const QString &type) {
                       self->_dados.engagementType = type;
                       formatoEscolhido = type;
                       self->_dados.ultimoPasso = QLatin1String(passos::kFormato);
                       self->_salvarRascunho();
                       QWidget *live = self->_liveContext();
                       self->_showBaseInfoDrawer(live ? live : (ctx ? ctx.data() : opened->data()), true);
                   };
                   in.onBack = [self, opened] {
                       if (!rebobinarPainel(QLatin1String(passos::kFit)))
                           self->fecharPainel(*opened);
                   };
                   return new EngagementTypeDrawer(std::move(in));
               });
}

void BookingFlowService::_showBaseInfoDrawer(QWidget *context, bool replace)
{
    auto self = shared_from_this();
    QPointer<QWidget> ctx(context);
    abrirPasso(context, QLatin1String(passos::kDados), replace, 0.75,
               [self, ctx](QScrollArea *scroll, QPointer<QWidget> *opened) {
                   BaseInfoDrawer::Inputs in;
                   in.stepLabel = self->_stepLabel(self->_numeroDoPassoDosDados());
                   in.step = self->_numeroDoPassoDosDados();
                   in.total = self->_totalSteps();
                   in.initial = self->_dados.baseInfo ? self->_dados.baseInfo
                       : self->_dados.baseInfoEditada  ? self->_dados.baseInfoEditada
                                                       : self->_sementeInteligente(ctx);
                   in.engagementType = self->_dados.engagementType;
                   in.tipo = tipoDoProximoFluxo;
                   in.quickFill = self->quickFill(ctx);
                   in.scroll = scroll;
                   if (!self->_dados.edicao())
                       in.onChange = [self](const QJsonObject &map) {
                           if (map.isEmpty() || self->_submetendo)
                               return;
                           self->_dados.baseInfo = map;
                           self->_salvarRascunho();
                       };
                   in.onSubmit = [self, ctx, opened](const QJsonObject &map) {
                       self->_dados.baseInfo = map;
                       if (!self->_dados.edicao()) {
                           self->_dados.ultimoPasso = QLatin1String(passos::kDados);
                           self->_salvarRascunho();
                       }
                       self->_showAttendeesDrawer(ctx ? ctx.data() : self->_liveContext(), true);
                       Q_UNUSED(opened);
                   };
                   in.onBack = [self, opened] {
                       if (!self->_dados.edicao() && tipoDoProximoFluxo == TipoAgendamento::engagement
                           && rebobinarPainel(QLatin1String(passos::kFormato)))
                           return;
                       self->fecharPainel(*opened);
                   };
                   return new BaseInfoDrawer(std::move(in));
               });
}

void BookingFlowService::_showAttendeesDrawer(QWidget *context, bool replace)
{
    auto self = shared_from_this();
    QPointer<QWidget> ctx(context);
    abrirPasso(context, QLatin1String(passos::kParticipantes), replace, 0.85,
               [self, ctx](QScrollArea *scroll, QPointer<QWidget> *opened) {
                   AttendeesDrawer::Inputs in;
                   in.stepLabel = self->_stepLabel(self->_numeroDoPassoDeQuemVem());
                   in.step = self->_numeroDoPassoDeQuemVem();
                   in.total = self->_totalSteps();
                   in.initial = self->_dados.attendees ? self->_dados.attendees : self->_dados.attendeesEditados;
                   in.quickFill = self->quickFill(ctx);
                   in.scroll = scroll;
                   if (!self->_dados.edicao())
                       in.onChange = [self](const QList<QJsonObject> &list) {
                           if (list.isEmpty() || self->_submetendo)
                               return;
                           self->_dados.attendees = list;
                           self->_salvarRascunho();
                       };
                   in.onSubmit = [self, ctx, opened](const QList<QJsonObject> &list) {
                       if (self->_submetendo)
                           return;
                       self->_dados.attendees = list;
                       if (!self->_dados.edicao()) {
                           self->_dados.ultimoPasso = QLatin1String(passos::kParticipantes);
                           self->_salvarRascunho();
                       }
                       QWidget *target = ctx ? ctx.data() : self->_liveContext();
                       if (self->_requiresQuestionnaire()) {
                           self->_showQuestionnaireDrawer(target, true);
                           return;
                       }
                       self->concluirUltimoPasso(opened->data());
                       Q_UNUSED(target);
                   };
                   in.onBack = [self, ctx] {
                       if (!rebobinarPainel(QLatin1String(passos::kDados)))
                           self->_showBaseInfoDrawer(ctx ? ctx.data() : self->_liveContext(), true);
                   };
                   return new AttendeesDrawer(std::move(in));
               });
}

void BookingFlowService::_showQuestionnaireDrawer(QWidget *context, bool replace)
{
    auto self = shared_from_this();
    QPointer<QWidget> ctx(context);
    abrirPasso(context, QLatin1String(passos::kQuestionario), replace, 0.75,
               [self, ctx](QScrollArea *scroll, QPointer<QWidget> *opened) {
                   QuestionnaireDrawer::Inputs in;
                   in.stepLabel = self->_stepLabel(self->_numeroDoPassoDoQuestionario());
                   in.step = self->_numeroDoPassoDoQuestionario();
                   in.total = self->_totalSteps();
                   in.engagementType = self->_dados.engagementType;
                   in.initial = self->_dados.answers ? self->_dados.answers : self->_dados.answersEditadas;
                   in.quickFill = self->quickFill(ctx);
                   in.scroll = scroll;
                   if (!self->_dados.edicao())
                       in.onChange = [self](const QMap<QString, QString> &map) {
                           if (map.isEmpty() || self->_submetendo)
                               return;
                           self->_dados.answers = map;
                           self->_salvarRascunho();
                       };
                   in.onSubmit = [self, opened](const QMap<QString, QString> &map) {
                       if (self->_submetendo)
                           return;
                       self->_dados.answers = map;
                       if (!self->_dados.edicao())
                           self->_salvarRascunho();
                       self->concluirUltimoPasso(opened->data());
                   };
                   in.onBack = [self, ctx] {
                       if (!rebobinarPainel(QLatin1String(passos::kParticipantes)))
                           self->_showAttendeesDrawer(ctx ? ctx.data() : self->_liveContext(), true);
                   };
                   return new QuestionnaireDrawer(std::move(in));
               });
}

// The last step closes its panel and hands over to submission, on the run's live
// context: the step's own widget goes with its panel.
void BookingFlowService::concluirUltimoPasso(QWidget *step)
{
    if (!_sessaoViva()) {
        fecharPainel(step);
        return;
    }
    QWidget *context = _liveContext();
    fecharPainel(step);
    if (_dados.edicao())
        _saveEdit(context);
    else
        _submitBooking(context);
}

// ---- drafts --------------------------------------------------------------------------

void BookingFlowService::_salvarRascunho()
{
    if (_dados.edicao() || _chave.isEmpty())
        return;
    DraftStore::salvar(_chave, RegrasDoFluxo::rascunhoDe(tipoDoProximoFluxo, _dados, formatoEscolhido));
}

void BookingFlowService::_limparRascunho()
{
    if (!_chave.isEmpty())
        DraftStore::limpar(_chave);
}

void BookingFlowService::_resetData()
{
    _dados = DadosDoFluxo();
    _onSaved = nullptr;
    _idDoPedido.clear();
}

std::optional<QJsonObject> BookingFlowService::_sementeInteligente(QWidget *context) const
{
    const auto user = signedInUser(context ? context : _liveContext());
    return RegrasDoFluxo::sementeInteligente(user ? user->name() : QString(), _dados.fit);
}

// ---- submission ----------------------------------------------------------------------

namespace {

// What makes a listed booking the one a run sent: its day, start, kind, format and
// company.
const CreateCheck::Campos kCamposDaReserva{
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
    if (_submetendo)
        return;
    if (!_dados.baseInfo || !_dados.baseInfo->contains(QStringLiteral("date"))) {
        if (context)
            ToastNotification::show(context, L10n::tr("Missing required booking information"), ToastType::error);
        return;
    }
    _submetendo = true;
    AppStart::runDetached(enviarCriacao(QPointer<QWidget>(context)));
}

QCoro::Task<void> BookingFlowService::enviarCriacao(QPointer<QWidget> context)
{
    auto self = shared_from_this();
    QPointer<BlockingSpinner> spinner = BlockingSpinner::show(context ? context.data() : _liveContext());
    const QJsonObject body = RegrasDoFluxo::buildBookingData(tipoDoProximoFluxo, _dados);
    // One id for this run's booking: sending it again after a failure is the same
    // request, which the service never carries out twice.
    if (_idDoPedido.isEmpty())
        _idDoPedido = ApiService::newRequestId();
    const QString requestId = _idDoPedido;
    const QDateTime sentAt = QDateTime::currentDateTimeUtc();
    QJsonObject reply;
    std::exception_ptr failure;
    try {
        auto created = ApiService::instance().createBooking(body, requestId);
        reply = co_await std::move(created);
    } catch (...) {
        failure = std::current_exception();
    }

    // No answer is no proof of failure: the user's own list says whether the booking
    // was made before anything invites a second send.
    std::optional<CreateCheck::Achado> achado;
    if (CreateCheck::incerto(failure)) {
        auto look = CreateCheck::verificar(
            []() -> QCoro::Task<QJsonArray> {
                // The user's own list, as my bookings reads it: the whole list is the
                // reviewers' and need not hold what a requester just sent.
                auto listed = ApiService::instance().get(QStringLiteral("/api/bookings?mine=true"));
                const QJsonObject mine = co_await std::move(listed);
                co_return mine.value(QStringLiteral("bookings")).toArray();
            },
            body, kCamposDaReserva, sentAt);
        const CreateCheck::Resultado found = co_await std::move(look);
        // Whoever signs in meanwhile is told nothing of this user's booking.
        if (!_sessaoViva()) {
            fecharSpinner(spinner);
            _submetendo = false;
            co_return;
        }
        achado = found.achado;
        if (found.achado == CreateCheck::Achado::criado) {
            failure = nullptr;
            reply = found.registro;
        }
    }

    if (failure) {
        fecharSpinner(spinner);
        _submetendo = false;
        // A run whose session ended (a 401 signs out) stops here: nothing reopens for the
        // next person at this screen, and the draft stays for its owner.
        if (!_sessaoViva())
            co_return;
        QWidget *where = _liveContext();
        if (!where && context)
            where = context;
        if (where) {
            const QString text = achado ? CreateCheck::mensagem(*achado, true)
                                        : L10n::trArgs("Error creating booking: %s", {mensagemDeErro(failure)});
            ToastNotification::show(where, text, ToastType::error, 7s);
            _showBaseInfoDrawer(where, false);
        }
        co_return;
    }
    if (achado) {
        if (QWidget *where = _liveContext())
            ToastNotification::show(where, CreateCheck::mensagem(*achado, true), ToastType::success, 7s);
    }

    // The booking exists from here on: whatever follows, the user is told so and the
    // draft goes, so nobody is invited to send it twice.
    const QString id = reply.value(QStringLiteral("id")).toString();
    _limparRascunho();
    fecharSpinner(spinner);
    _resetData();
    if (!_sessaoViva())
        co_return;
    QWidget *live = _liveContext();
    if (id.isEmpty()) {
        if (live)
            ToastNotification::show(live, L10n::tr("Booking created successfully!"), ToastType::success);
        NavigationService::instance().navigateTo(QStringLiteral("/app/my-bookings"));
        co_return;
    }
    const QString target = QStringLiteral("/app/my-bookings?bookingId=") + UrlEncoding::component(id);
    if (!live) {
        NavigationService::instance().navigateTo(target);
        co_return;
    }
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
    o.replace = true;
    o.isDismissible = false;
    o.enableDrag = false;
    o.desktopMaxWidth = 460;
    AppStart::runDetached(mostrarPainel(QPointer<QWidget>(live), std::move(builder), std::move(o)));
}

void BookingFlowService::_saveEdit(QWidget *context)
{
    if (_submetendo)
        return;
    if (!_dados.bookingId || !_dados.baseInfo) {
        if (context)
            ToastNotification::show(context, L10n::tr("Missing required booking information"), ToastType::error);
        return;
    }
    _submetendo = true;
    AppStart::runDetached(enviarEdicao(QPointer<QWidget>(context)));
}

QCoro::Task<void> BookingFlowService::enviarEdicao(QPointer<QWidget> context)
{
    auto self = shared_from_this();
    const auto onSaved = _onSaved;
    const QString id = *_dados.bookingId;
    const QJsonObject body = RegrasDoFluxo::buildEditData(_dados);
    QPointer<BlockingSpinner> spinner = BlockingSpinner::show(context ? context.data() : _liveContext());
    try {
        auto updated = ApiService::instance().updateBooking(id, body);
        co_await std::move(updated);
    } catch (const std::exception &e) {
        fecharSpinner(spinner);
        _submetendo = false;
        QWidget *where = _liveContext();
        if (!where && context)
            where = context;
        if (where && _sessaoViva() && !fimDaSessao(e)) {
            ToastNotification::show(where, L10n::trArgs("Error updating booking: %s", {mensagemDeErro(e, ServiceMessage::asItStands)}),
                                    ToastType::error, 5s);
            // The run's answers are still held: the form comes back with what the user
            // typed, ready to send again.
            _showBaseInfoDrawer(where, false);
        }
        co_return;
    }
    fecharSpinner(spinner);
    _resetData();
    if (!_sessaoViva())
        co_return;
    if (context)
        ToastNotification::show(context, L10n::tr("Booking updated successfully!"), ToastType::success, 2s);
    if (onSaved)
        onSaved();
}
