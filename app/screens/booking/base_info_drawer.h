/*
 * Declares the form widget that gathers a booking's base information and passes it on as JSON
 * through callbacks. The caller fills an Inputs value once and gives it to the constructor, and
 * what the user enters lives partly in the child editors and partly in m_state. currentState()
 * offers the two as one StepRules::DataState. The accessors hand out the child widgets themselves,
 * looked up by name or by role.
 */
#pragma once

#include "services/booking/engagement_options.h"
#include "services/booking/step_rules.h"

#include <QCoroTask>
#include <QJsonObject>
#include <QMap>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class AreaBriefDrawer;
class EventDatesPicker;
class FlowFooter;
class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QScrollArea;
class StepChip;
class StepField;

// Who asks, for which organisation (or which event), for whom, on which days and hours,
// and what each area should know: the base information map of a booking.
class BaseInfoDrawer : public QWidget
{
    Q_OBJECT
public:
    // Everything the form needs from its caller in one movable value. An absent initial or
    // engagementType is distinct from an empty object or string, and the callbacks start out
    // empty, as std::function does.
    struct Inputs
    {
        QString stepLabel;
        int step = 1;
        int total = 2;
        std::optional<QJsonObject> initial;
        std::optional<QString> engagementType;
        TipoAgendamento kind = TipoAgendamento::engagement;
        bool quickFill = false;
        std::function<void(const QJsonObject &)> onSubmit;
        std::function<void()> onBack;
        std::function<void(const QJsonObject &)> onChange;   // only in a new run
        QScrollArea *scroll = nullptr;
    };
    explicit BaseInfoDrawer(Inputs inputs, QWidget *parent = nullptr);
    ~BaseInfoDrawer() override;

    // What the form holds now.
    StepRules::DataState currentState() const;
    bool picksPeriod() const { return _escolhePeriodo; }

    void _submitForm();
    void _fillMockData();
    // The audience as the dialog's "Done" leaves it.
    void setAudiences(const QStringList &labels);

    // A name that is not in the map gives a null pointer, not an error, and the same goes for
    // lineEdit().
    StepField *field(const QString &name) const { return m_fields.value(name); }
    QLineEdit *lineEdit(const QString &name) const { return m_edits.value(name); }
    QComboBox *verticalBox() const { return m_vertical; }
    QComboBox *organizationTypeBox() const { return m_orgType; }
    EventDatesPicker *datesPicker() const { return m_picker; }
    AreaBriefDrawer *areaBrief() const { return m_brief; }
    QWidget *audienceField() const { return m_audienceBox; }
    FlowFooter *footer() const { return m_footer; }
    bool busy() const { return m_busy; }

private:
    void build(QWidget *body);
    void refreshAudience();
    void refreshOrgType();
    void setBusy(bool busy);
    QCoro::Task<void> _showTargetAudienceDialog();

    Inputs m_inputs;
    bool _escolhePeriodo = true;
    StepRules::DataState m_state;   // audiences, domains, brief, days, window
    QMap<QString, QLineEdit *> m_edits;
    QMap<QString, StepField *> m_fields;
    // These child pointers start null, so the accessors above return null until they are assigned.
    QPlainTextEdit *m_description = nullptr;
    QPlainTextEdit *m_objective = nullptr;
    QComboBox *m_vertical = nullptr;
    QComboBox *m_orgType = nullptr;
    QWidget *m_audienceBox = nullptr;
    QWidget *m_audienceChips = nullptr;
    QMap<QString, StepChip *> m_domainChips;
    EventDatesPicker *m_picker = nullptr;
    AreaBriefDrawer *m_brief = nullptr;
    FlowFooter *m_footer = nullptr;
    bool m_busy = false;
};
