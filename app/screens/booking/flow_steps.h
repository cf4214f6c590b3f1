#pragma once

#include "services/booking/engagement_options.h"

#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class FlowFooter;
class QLineEdit;
class QScrollArea;

// The steps of the booking flow whose full forms come later (base information,
// attendees, questionnaire). Each keeps the contract of its full form: it
// receives the same inputs, hands back a result of the same shape through the same
// callbacks and, when it closes, gives its partial snapshot to `onChange`. Until then
// they carry sample values so a booking can be made end to end.

class BaseInfoDrawer : public QWidget
{
    Q_OBJECT
public:
    struct Inputs
    {
        QString stepLabel;
        int step = 1;
        int total = 2;
        std::optional<QJsonObject> initial;
        std::optional<QString> engagementType;
        TipoAgendamento tipo = TipoAgendamento::engagement;
        std::function<void(const QJsonObject &)> onSubmit;
        std::function<void()> onBack;
        std::function<void(const QJsonObject &)> onChange;   // only in a new run
        QScrollArea *scroll = nullptr;
    };
    explicit BaseInfoDrawer(Inputs inputs, QWidget *parent = nullptr);
    ~BaseInfoDrawer() override;

    // The base information map this step would hand back now.
    QJsonObject mapa() const;
    // The first working day two weeks from `today`.
    static QDate diaDeAmostra(const QDate &today);
    QLineEdit *nameField() const { return m_name; }
    FlowFooter *footer() const { return m_footer; }

private:
    void submit();

    Inputs m_inputs;
    QJsonObject m_base;
    QLineEdit *m_name = nullptr;
    FlowFooter *m_footer = nullptr;
    bool m_busy = false;
};

class AttendeesDrawer : public QWidget
{
    Q_OBJECT
public:
    struct Inputs
    {
        QString stepLabel;
        int step = 2;
        int total = 2;
        std::optional<QList<QJsonObject>> initial;
        std::function<void(const QList<QJsonObject> &)> onSubmit;
        std::function<void()> onBack;
        std::function<void(const QList<QJsonObject> &)> onChange;
        QScrollArea *scroll = nullptr;
    };
    explicit AttendeesDrawer(Inputs inputs, QWidget *parent = nullptr);
    ~AttendeesDrawer() override;
    QList<QJsonObject> lista() const { return m_list; }
    FlowFooter *footer() const { return m_footer; }

private:
    Inputs m_inputs;
    QList<QJsonObject> m_list;
    FlowFooter *m_footer = nullptr;
};

class QuestionnaireDrawer : public QWidget
{
    Q_OBJECT
public:
    struct Inputs
    {
        QString stepLabel;
        int step = 5;
        int total = 5;
        std::optional<QString> engagementType;
        std::optional<QMap<QString, QString>> initial;
        std::function<void(const QMap<QString, QString> &)> onSubmit;
        std::function<void()> onBack;
        std::function<void(const QMap<QString, QString> &)> onChange;
        QScrollArea *scroll = nullptr;
    };
    explicit QuestionnaireDrawer(Inputs inputs, QWidget *parent = nullptr);
    ~QuestionnaireDrawer() override;
    QMap<QString, QString> respostas() const { return m_answers; }
    FlowFooter *footer() const { return m_footer; }

private:
    Inputs m_inputs;
    QMap<QString, QString> m_answers;
    FlowFooter *m_footer = nullptr;
};
