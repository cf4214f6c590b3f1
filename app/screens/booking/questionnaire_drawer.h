#pragma once

#include "services/booking/step_rules.h"

#include <QCoroTask>
#include <QMap>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class FlowFooter;
class FlowPanelShell;
class QLabel;
class QPlainTextEdit;
class QScrollArea;
class QStackedWidget;
class QToolButton;
class QVBoxLayout;
class RovingFocus;
class StepChip;
class StepField;

// The questionnaire the service defines for the engagement type: loaded when the step
// opens (with "Retry" after a failure), answered by text, chips or yes/no, checked for
// the required questions and handed back as question id to answer text.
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
        bool quickFill = false;
        std::function<void(const QMap<QString, QString> &)> onSubmit;
        std::function<void()> onBack;
        std::function<void(const QMap<QString, QString> &)> onChange;
        QScrollArea *scroll = nullptr;
    };
    explicit QuestionnaireDrawer(Inputs inputs, QWidget *parent = nullptr);
    ~QuestionnaireDrawer() override;

    bool loading() const { return m_loading; }
    std::optional<QString> error() const { return m_error; }
    bool submitting() const { return m_submitting; }
    const QList<StepRules::Question> &questionList() const { return m_questions; }
    StepRules::StepAnswers answerScores() const;
    QMap<QString, QString> partialAnswers() const;
    FlowFooter *footer() const { return m_footer; }
    QToolButton *quickFillButton() const { return m_bolt; }
    // The answer widgets of one question: its text field or its chips in option order.
    QPlainTextEdit *textInput(const QString &id) const;
    QList<StepChip *> chips(const QString &id) const;

    void retry();
    void _submit();
    void _fillMockData();

private:
    QCoro::Task<void> _loadQuestionnaire();
    void showState();
    void buildQuestions();
    QWidget *_buildInputForType(const StepRules::Question &p);
    void refreshChips(const QString &id);
    void setSubmitting(bool on);

    Inputs m_inputs;
    bool m_loading = true;
    std::optional<QString> m_error;
    bool m_submitting = false;
    QList<StepRules::Question> m_questions;
    StepRules::StepAnswers m_answers;   // choices and yes/no; texts live in the fields
    // The fields of the current build; a rebuild deletes them, so none is held raw.
    QMap<QString, QPointer<QPlainTextEdit>> m_texts;
    QMap<QString, QPointer<QPlainTextEdit>> m_others;  // types outside the four: never sent
    QMap<QString, QString> m_othersTexts;             // what those held, kept over a rebuild
    QMap<QString, QList<QPointer<StepChip>>> m_chips;
    // The arrow keys of each question answered by one choice (a group met as one Tab stop).
    QMap<QString, QPointer<RovingFocus>> m_groups;
    QMap<QString, QPointer<StepField>> m_fields;

    QStackedWidget *m_stack = nullptr;
    QLabel *m_errorText = nullptr;
    QWidget *m_form = nullptr;
    QVBoxLayout *m_formLayout = nullptr;
    FlowFooter *m_footer = nullptr;
    QToolButton *m_bolt = nullptr;
};
