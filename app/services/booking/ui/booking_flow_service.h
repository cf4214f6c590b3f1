#pragma once

#include "services/booking/booking_flow_rules.h"

#include <QCoroTask>
#include <QJsonObject>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class QScrollArea;

class User;

// One pass of the guided booking flow: it chains the step panels of an engagement or
// an event, keeps what each step hands back, keeps a draft of a new request after every
// step, offers to resume a stored draft, and creates the booking at the end. The same
// service edits an existing booking through its base information, attendees and
// questionnaire. Every run makes its own instance (`createFlow`); the steps' callbacks hold
// it, so it lives as long as its panel or its submission.
class BookingFlowService : public std::enable_shared_from_this<BookingFlowService>
{
public:
    // Kind of the next flow; the entry page sets it, an edit sets it from the booking.
    static TipoAgendamento tipoDoProximoFluxo;
    // The format picked in the current run.
    static std::optional<QString> formatoEscolhido;

    static std::shared_ptr<BookingFlowService> createFlow();

    // Who is signed in, for the draft key and the first step's seed. By default the
    // session provider of the window's root navigator; tests set their own.
    using UserSource = std::function<std::optional<User>(QWidget *context)>;
    static void setUserSource(UserSource source);

    static int totalDePassos();
    static QString rotuloEstaticoDePasso(int n);
    static QString rotuloDoPassoDoFit() { return rotuloEstaticoDePasso(1); }
    static QString rotuloDoPassoDoFormato() { return rotuloEstaticoDePasso(2); }
    static std::optional<QString> formatoSugeridoPara(const std::optional<QJsonObject> &fit);

    // Starts a new run of the kind in `tipoDoProximoFluxo`; returns at once.
    void iniciarFluxo(QWidget *context);
    // Edits an existing booking; `kind` is "EVENT" or "ENGAGEMENT".
    void startEditFlow(QWidget *context, const QList<QJsonObject> &attendees, const QJsonObject &baseInfo,
                       const QString &bookingId, const std::optional<QString> &engagementType,
                       const QString &kind, std::function<void()> onSaved,
                       const std::optional<QMap<QString, QString>> &answers);

    // What the run holds (for tests and the steps' initial values).
    const FlowData &flowData() const { return m_data; }
    QString draftKey() const { return m_key; }
    bool submitting() const { return m_submitting; }

    // Per-run numbering.
    int _totalSteps() const;
    QString _stepLabel(int n) const;
    int _numeroDoPassoDosDados() const;
    int _numeroDoPassoDeQuemVem() const;
    int _numeroDoPassoDoQuestionario() const;
    bool _requiresQuestionnaire() const;

    // The last steps' callbacks, reachable for callers that drive a run without
    // panels; each does what the step's button does.
    void _submitBooking(QWidget *context);
    void _saveEdit(QWidget *context);

private:
    BookingFlowService() = default;

    QCoro::Task<void> runStart(QPointer<QWidget> context);
    QCoro::Task<void> sendCreation(QPointer<QWidget> context);
    QCoro::Task<void> sendEdit(QPointer<QWidget> context);

    // Where the run shows its next panel: its own context while shown, else the app's
    // navigator; nothing once the session the run began in has ended.
    QWidget *_liveContext() const;
    // Whether the user who started the run is still the one signed in.
    bool liveSession() const;
    void _abrirPrimeiroPasso(QWidget *context);
    void _retomarDoRascunho(QWidget *context, const QJsonObject &draft);
    void _showFitAssessmentDrawer(QWidget *context);
    void _showEngagementTypeDrawer(QWidget *context, bool replace);
    void _showBaseInfoDrawer(QWidget *context, bool replace = false);
    void _showAttendeesDrawer(QWidget *context, bool replace);
    void _showQuestionnaireDrawer(QWidget *context, bool replace);
    void openStep(QWidget *context, const QString &id, bool replace, double mobileInitial,
                    std::function<QWidget *(QScrollArea *, QPointer<QWidget> *opened)> build);
    void closePanel(QWidget *inside);
    void finishLastStep(QWidget *context);
    // Whether the steps offer their sample-data buttons to the signed-in user.
    bool quickFill(QWidget *context) const;
    void _salvarRascunho();
    void _limparRascunho();
    void _resetData();
    std::optional<QJsonObject> _sementeInteligente(QWidget *context) const;

    QPointer<QWidget> m_context;
    // Who started the run; a run ends with its session.
    std::optional<QString> m_user;
    QString m_key;
    FlowData m_data;
    std::function<void()> m_onSaved;
    bool m_submitting = false;
    // The request id of this run's booking, kept across a failed send and its retry.
    QString m_requestId;
};
