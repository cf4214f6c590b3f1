#pragma once

#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <optional>

// The full-screen edit form of a booking, apart from its widgets: what it starts from,
// its field rules and the update request it sends.

// One attendee row of the form.
struct AttendeeFormData
{
    QString name;
    QString email;
    QString role;
    QString position;

    // From a booking's attendee map: name and e-mail as stored, role and position as
    // stored or empty.
    static AttendeeFormData fromAttendee(const QJsonObject &attendee);
    // Trimmed texts; an empty role or position goes as null. The four keys are always
    // there.
    QJsonObject toJson() const;
};

struct EscolhaDoFormulario
{
    const char *wire;
    const char *label;
};

namespace FormularioDeReserva {

inline constexpr int kMaxParticipantes = 3;
inline constexpr int kPassoDados = 3;
inline constexpr int kPassoQuestionario = 4;

const QList<EscolhaDoFormulario> &verticais();
const QList<EscolhaDoFormulario> &tiposDeOrganizacao();
const QStringList &publicosAlvo();
// The five fixed questions, by key "q1" … "q5".
const QList<EscolhaDoFormulario> &perguntas();
QStringList chavesDasPerguntas();

// "MIDDLE_MANAGEMENT" reads Middle Management.
QString rotuloDoPublico(const QString &wire);

struct Estado
{
    QString engagementType;
    QString requesterName;
    QString employeeId;
    QString organizationName;
    QString organizationTypeOther;
    QString organizationDescription;
    QString objectiveInterest;
    std::optional<QString> vertical;
    std::optional<QString> organizationType;
    QStringList targetAudience;
    QList<AttendeeFormData> attendees;
    // "q1" … "q5", empty at first.
    QMap<QString, QString> answers;
};

// The form's state from the booking's JSON.
Estado preencher(const QJsonObject &booking);

// An Innovation Exchange or a Hackathon asks the questionnaire.
bool requerQuestionario(const QString &engagementType);

// The body of the update: never a date, start time or duration; the status goes back to
// review, as a requester's correction does everywhere.
QJsonObject corpoDaAtualizacao(const Estado &e);

// The messages of the field rules (source texts); empty when the value passes.
QString erroDoNome(const QString &name);          // requester name
QString erroDoNumeroDeFuncionario(const QString &id);
QString erroDaOrganizacao(const QString &name);
QString erroDoParticipanteNome(const QString &name);
QString erroDoEmail(const QString &email);
bool respostasCompletas(const QMap<QString, QString> &answers);

} // namespace FormularioDeReserva
