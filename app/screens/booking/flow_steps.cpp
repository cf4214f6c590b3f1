/*
 * Builds three steps of the booking flow as widgets that share one construction pattern. Each
 * constructor starts from `initial` or falls back to sample values, lays the data out in a body
 * column, and puts that body with a footer button into a `FlowPanelShell` filling the widget.
 * Pressing the button sends the current data to `onSubmit`, and destroying the widget sends a
 * snapshot to `onChange`. Either callback may be unset. Only the base information step has an
 * editable field, so its result is rebuilt on demand, while the other two hand back the data held
 * since construction.
 */
#include "screens/booking/flow_steps.h"

#include "l10n/l10n.h"
#include "services/booking/booking_flow_rules.h"
#include "widgets/booking/flow_panel_shell.h"
#include "widgets/common/palette_colors.h"
#include "widgets/common/toast_notification.h"

#include <QDate>
#include <QGridLayout>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

// The layout installed on `owner` reparents `shell` to it, so the shell is deleted with the step
// and follows its size without margins.
QWidget *fill(QWidget *owner, QWidget *shell)
{
    auto *l = new QVBoxLayout(owner);
    l->setContentsMargins(0, 0, 0, 0);
    l->addWidget(shell);
    return shell;
}

QLabel *note(const QString &text, QWidget *parent)
{
    auto *l = new QLabel(text, parent);
    l->setObjectName(QStringLiteral("flowStepNote"));
    l->setWordWrap(true);
    // `font()` gives a copy, so the changed size takes effect only once it is set back on the
    // label.
    QFont f = l->font();
    f.setPixelSize(13);
    l->setFont(f);
    l->setStyleSheet(QStringLiteral("color: #9CA3AF;"));
    return l;
}

// A card of "label: value" rows.
QWidget *summary(const QList<QPair<QString, QString>> &rows, QWidget *parent)
{
    // Created without a parent because it is handed to the `FlowCard` below; the labels and the
    // grid already belong to it.
    auto *inner = new QWidget;
    auto *grid = new QGridLayout(inner);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(16);
    grid->setVerticalSpacing(8);
    int r = 0;
    for (const auto &[label, value] : rows) {
        auto *k = new QLabel(label, inner);
        k->setObjectName(QStringLiteral("flowSummaryKey"));
        k->setStyleSheet(QStringLiteral("color: #9CA3AF;"));
        auto *v = new QLabel(value, inner);
        v->setObjectName(QStringLiteral("flowSummaryValue"));
        v->setWordWrap(true);
        v->setTextInteractionFlags(Qt::TextSelectableByMouse);
        // Top alignment keeps the key level with the first line of a value that wraps over several
        // lines.
        grid->addWidget(k, r, 0, Qt::AlignTop);
        grid->addWidget(v, r, 1);
        ++r;
    }
    // The value column takes the spare width, so keys stay as narrow as their text and long values
    // get room before wrapping.
    grid->setColumnStretch(1, 1);
    return new FlowCard(inner, 16, parent);
}

// Gives back two things: the body widget as the result and its layout through `column`, which is
// overwritten whatever it held. The body has no parent yet; callers pass it to the shell through
// `Options::body`.
QWidget *bodyColumn(QVBoxLayout *&column)
{
    auto *body = new QWidget;
    column = new QVBoxLayout(body);
    column->setContentsMargins(20, 16, 20, 20);
    column->setSpacing(14);
    return body;
}

// An event takes the whole day whatever its `type`. Otherwise only the exchange and hackathon
// formats do, and a missing `type` counts as not whole-day.
bool wholeDay(TipoAgendamento tipo, const std::optional<QString> &type)
{
    return tipo == TipoAgendamento::event
        || (type && (*type == QLatin1String(formatos::kExchange) || *type == QLatin1String(formatos::kHackathon)));
}

} // namespace

// ---- base information ----------------------------------------------------------------

QDate BaseInfoDrawer::diaDeAmostra(const QDate &today)
{
    // Adding 14 days lands on the same weekday, so the loop moves only weekend dates: from a
    // Saturday it steps over Sunday to Monday, 16 days ahead, and from a Sunday 15. Public
    // holidays are not considered. An invalid date has weekday 0, which ends the loop at once.
    QDate d = today.addDays(14);
    while (d.dayOfWeek() > 5)
        d = d.addDays(1);
    return d;
}

BaseInfoDrawer::BaseInfoDrawer(Inputs inputs, QWidget *parent)
    : QWidget(parent)
    , m_inputs(std::move(inputs))
{
    setObjectName(QStringLiteral("baseInfoDrawer"));
    const bool event = m_inputs.tipo == TipoAgendamento::event;
    const bool inteiro = wholeDay(m_inputs.tipo, m_inputs.engagementType);
    // Computed once so that `date` and `eventDates` hold the same day, even if midnight passes
    // during construction.
    const QString day = diaDeAmostra(QDate::currentDate()).toString(QStringLiteral("yyyy-MM-dd"));

    // Sample values under whatever the step was given.
    m_base = event ? QJsonObject{{QStringLiteral("vertical"), QStringLiteral("OTHERS")},
                                 {QStringLiteral("organizationType"), QStringLiteral("OTHER")},
                                 {QStringLiteral("organizationTypeOther"), QStringLiteral("Orvela event")}}
                   : QJsonObject{{QStringLiteral("vertical"), QStringLiteral("MANUFACTURING")},
                                 {QStringLiteral("organizationType"), QStringLiteral("EXISTING_CUSTOMER")}};
    m_base.insert(QStringLiteral("requesterName"), QStringLiteral("Sample Requester"));
    m_base.insert(QStringLiteral("employeeId"), QStringLiteral("100234"));
    m_base.insert(QStringLiteral("targetAudience"), QJsonArray{QStringLiteral("EXECUTIVES"), QStringLiteral("TECHNICAL_TEAM")});
    m_base.insert(QStringLiteral("date"), day);
    m_base.insert(QStringLiteral("eventDates"), QJsonArray{day});
    // Whole-day bookings are seeded with 08:00 to 19:00, the others with 09:00 to 13:00.
    m_base.insert(QStringLiteral("startTime"), inteiro ? QStringLiteral("08:00") : QStringLiteral("09:00"));
    m_base.insert(QStringLiteral("endTime"), inteiro ? QStringLiteral("19:00") : QStringLiteral("13:00"));
    // Merges key by key after the samples, so given values win and missing ones keep their sample.
    // An `initial` holding just a `startTime` of 10:00 in a half-day booking shows 10:00 – 13:00.
    if (m_inputs.initial)
        for (auto it = m_inputs.initial->begin(); it != m_inputs.initial->end(); ++it)
            m_base.insert(it.key(), it.value());

    QVBoxLayout *column = nullptr;
    QWidget *body = bodyColumn(column);
    auto *label = new QLabel(event ? L10n::tr("Event name") : L10n::tr("Organization Name"), body);
    label->setProperty("flowFieldLabel", true);
    column->addWidget(label);
    m_name = new QLineEdit(body);
    m_name->setObjectName(QStringLiteral("baseInfoNameEdit"));
    m_name->setAccessibleName(label->text());
    m_name->setText(m_base.value(event ? QStringLiteral("eventName") : QStringLiteral("organizationName")).toString());
    // Covers a missing key as well as an empty name. A snapshot taken with the name cleared
    // therefore shows the sample name again when it comes back as `initial`.
    if (m_name->text().isEmpty())
        m_name->setText(event ? QStringLiteral("All Hands") : QStringLiteral("Acme Robotics"));
    column->addWidget(m_name);
    column->addWidget(note(L10n::tr("The full form arrives soon; the other details use sample values."), body));
    column->addWidget(summary({{L10n::tr("Requester"), m_base.value(QStringLiteral("requesterName")).toString()},
                               {L10n::tr("Day"), m_base.value(QStringLiteral("date")).toString()},
                               {L10n::tr("Hours"), m_base.value(QStringLiteral("startTime")).toString()
                                                       + QString::fromUtf8(" \u2013 ")
                                                       + m_base.value(QStringLiteral("endTime")).toString()}},
                              body));
    column->addStretch(1);

    FlowPanelShell::Options o;
    o.title = L10n::tr("Base Information");
    o.stepLabel = m_inputs.stepLabel;
    o.step = m_inputs.step;
    o.total = m_inputs.total;
    o.subtitle = L10n::tr("Who is requesting, and for which organization.");
    o.onBack = m_inputs.onBack;
    o.body = body;
    o.scroll = m_inputs.scroll;
    m_footer = new FlowFooter(L10n::tr("Next"), [this] { submit(); });
    o.footer = m_footer;
    o.mobileHeightFactor = 0.75;
    fill(this, new FlowPanelShell(std::move(o)));
}

// The snapshot reads `m_name`, which still exists here because child widgets are deleted by the
// base destructor, after this body. It also runs after a submit, so `onChange` can follow
// `onSubmit` with the same map.
BaseInfoDrawer::~BaseInfoDrawer()
{
    if (m_inputs.onChange) {
        const QJsonObject snapshot = mapa();
        if (!snapshot.isEmpty())
            m_inputs.onChange(snapshot);
    }
}

// Starts from a copy of `m_base`, which stays as the constructor left it, and takes the name from
// the field, so edits show up only in the returned map.
QJsonObject BaseInfoDrawer::mapa() const
{
    QJsonObject map = m_base;
    const QString name = m_name->text().trimmed();
    if (m_inputs.tipo == TipoAgendamento::event) {
        // For an event the one field fills both name keys. When it is blank, `organizationName`
        // stays as an empty string while `eventName` is left out.
        map.insert(QStringLiteral("organizationName"), name);
        if (name.isEmpty())
            map.remove(QStringLiteral("eventName"));
        else
            map.insert(QStringLiteral("eventName"), name);
        // The samples never set these two keys, so they can only have come in through `initial`.
        map.remove(QStringLiteral("organizationDescription"));
        map.remove(QStringLiteral("objectiveInterest"));
    } else {
        map.insert(QStringLiteral("organizationName"), name);
        map.remove(QStringLiteral("eventName"));
    }
    return map;
}

void BaseInfoDrawer::submit()
{
    // Ignores a second press that arrives while `onSubmit` is still running, for instance from a
    // nested event loop.
    if (m_busy)
        return;
    // Checked on the trimmed text, as in `mapa()`, so a name of spaces is refused before the busy
    // flag is set.
    if (m_name->text().trimmed().isEmpty()) {
        ToastNotification::show(this, L10n::tr("Please fill in all required fields"), ToastType::error);
        return;
    }
    m_busy = true;
    // `onSubmit` may delete this step, for example by moving on to the next one. The guarded
    // pointer then turns null, and the reset below is skipped instead of writing to freed memory.
    QPointer<BaseInfoDrawer> self(this);
    if (m_inputs.onSubmit)
        m_inputs.onSubmit(mapa());
    if (self)
        m_busy = false;
}

// ---- attendees -----------------------------------------------------------------------

AttendeesDrawer::AttendeesDrawer(Inputs inputs, QWidget *parent)
    : QWidget(parent)
    , m_inputs(std::move(inputs))
{
    setObjectName(QStringLiteral("attendeesDrawer"));
    m_list = m_inputs.initial.value_or(QList<QJsonObject>());
    // Also applies when `initial` is present but empty, so there is at least one guest to show and
    // submit.
    if (m_list.isEmpty())
        m_list << QJsonObject{{QStringLiteral("name"), QStringLiteral("Sample Guest")},
                              {QStringLiteral("email"), QStringLiteral("guest@example.com")},
                              {QStringLiteral("position"), QStringLiteral("CTO")},
                              {QStringLiteral("role"), QStringLiteral("CTO")}};
    QVBoxLayout *column = nullptr;
    QWidget *body = bodyColumn(column);
    column->addWidget(note(L10n::tr("The full list arrives soon; these guests come from the sample data."), body));
    for (const QJsonObject &a : std::as_const(m_list))
        column->addWidget(summary({{L10n::tr("Name"), a.value(QStringLiteral("name")).toString()},
                                   {L10n::tr("E-mail"), a.value(QStringLiteral("email")).toString()}},
                                  body));
    column->addStretch(1);

    FlowPanelShell::Options o;
    o.title = L10n::tr("Who is coming?");
    o.stepLabel = m_inputs.stepLabel;
    o.step = m_inputs.step;
    o.total = m_inputs.total;
    o.subtitle = L10n::tr("One access badge is generated per person.");
    o.onBack = m_inputs.onBack;
    o.body = body;
    o.scroll = m_inputs.scroll;
    // The singular has its own translatable text. The count is taken once, which suffices because
    // the list does not change after construction.
    const QString hint = m_list.size() == 1 ? L10n::tr("1 badge") : L10n::trArgs("%s badges", {int(m_list.size())});
    m_footer = new FlowFooter(L10n::tr("Next"), [this] {
        if (m_inputs.onSubmit)
            m_inputs.onSubmit(m_list);
    }, hint);
    o.footer = m_footer;
    o.mobileHeightFactor = 0.85;
    fill(this, new FlowPanelShell(std::move(o)));
}

// Reads only members, so it does not depend on any child widget.
AttendeesDrawer::~AttendeesDrawer()
{
    if (m_inputs.onChange && !m_list.isEmpty())
        m_inputs.onChange(m_list);
}

// ---- questionnaire -------------------------------------------------------------------

QuestionnaireDrawer::QuestionnaireDrawer(Inputs inputs, QWidget *parent)
    : QWidget(parent)
    , m_inputs(std::move(inputs))
{
    setObjectName(QStringLiteral("questionnaireDrawer"));
    m_answers = m_inputs.initial.value_or(QMap<QString, QString>());
    // The sample answers replace an empty map as a whole; a partly filled one is kept as given,
    // without samples for its gaps.
    if (m_answers.isEmpty())
        m_answers = {{QStringLiteral("q1"), QStringLiteral("Computer vision on the shop floor")},
                     {QStringLiteral("q2"), QStringLiteral("Fewer defects and faster audits")},
                     {QStringLiteral("q3"), QStringLiteral("Yes")}};
    QVBoxLayout *column = nullptr;
    QWidget *body = bodyColumn(column);
    column->addWidget(note(L10n::tr("The full questionnaire arrives soon; these answers come from the sample data."), body));
    QList<QPair<QString, QString>> rows;
    // `QMap` iterates in key order, so rows are sorted by key as text, and the key itself serves
    // as the label.
    for (auto it = m_answers.begin(); it != m_answers.end(); ++it)
        rows.append({it.key(), it.value()});
    column->addWidget(summary(rows, body));
    column->addStretch(1);

    FlowPanelShell::Options o;
    o.title = L10n::tr("Questionnaire");
    o.stepLabel = m_inputs.stepLabel;
    o.step = m_inputs.step;
    o.total = m_inputs.total;
    o.subtitle = L10n::tr("A few questions so we can tailor the experience.");
    o.onBack = m_inputs.onBack;
    o.body = body;
    o.scroll = m_inputs.scroll;
    m_footer = new FlowFooter(L10n::tr("Create Booking"), [this] {
        if (m_inputs.onSubmit)
            m_inputs.onSubmit(m_answers);
    });
    o.footer = m_footer;
    o.mobileHeightFactor = 0.75;
    fill(this, new FlowPanelShell(std::move(o)));
}

// Hands over the same map that the footer button submits, whether or not it was submitted.
QuestionnaireDrawer::~QuestionnaireDrawer()
{
    if (m_inputs.onChange && !m_answers.isEmpty())
        m_inputs.onChange(m_answers);
}
