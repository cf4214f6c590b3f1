#pragma once

#include "services/booking/fit_rules.h"

#include <QCoroTask>
#include <QJsonObject>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class QAbstractButton;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;
class QVBoxLayout;
class FitRevealOverlay;
class RovingFocus;
class ValueTransition;
class QVariantAnimation;

// The result of a scored assessment: verdict, recommended path, the score of each
// dimension, next moves, coaching, and the way on ("Continue" when the client may be
// booked, else a notice) with a restart.
class FitResultPanel : public QWidget
{
    Q_OBJECT
public:
    FitResultPanel(const QJsonObject &reply, std::function<void()> onContinue, std::function<void()> onRestart,
                   QWidget *parent = nullptr);
    const FitRules::FitPanel &flowData() const { return m_sceneData; }
    void setSaving(bool saving);
    // "Continue" when the client may proceed, else none.
    QPushButton *onContinue() const { return m_continue; }
    QAbstractButton *onRestart() const { return m_restart; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    FitRules::FitPanel m_sceneData;
    QPushButton *m_continue = nullptr;
    QAbstractButton *m_restart = nullptr;
};

// The first step of an engagement: five scored questions about the client, the
// client's name and industry, a scored verdict revealed by a short scene, then the
// result panel. "Continue" saves the assessment and hands it to the flow.
class FitAssessmentDrawer : public QWidget
{
    Q_OBJECT
public:
    static inline constexpr int kPauseMs = 260;
    // Moving to another question, or to the result, cross-fades over this.
    static inline constexpr int kSwapMs = 260;
    // A vertical chip taken or let go blends its colours over this.
    static inline constexpr int kChipMs = 140;

    struct Inputs
    {
        QString stepLabel;
        int total = 5;
        std::optional<QJsonObject> partial;
        std::function<void(const QJsonObject &)> onComplete;
        std::function<void()> onClose;
        std::function<void(const QJsonObject &)> onPartial;
        QScrollArea *scroll = nullptr;
    };
    explicit FitAssessmentDrawer(Inputs inputs, QWidget *parent = nullptr);
    ~FitAssessmentDrawer() override;

    // What the user does, reachable for tests and keyboard users alike.
    void _responder(const QString &key, int score);
    void _voltarPergunta();
    void _reiniciar();
    void _continuar();

    int itemIndex() const { return m_index; }
    const QMap<QString, int> &answerScores() const { return m_answers; }
    std::optional<QJsonObject> fitResult() const { return m_result; }
    bool scoring() const { return m_scoring; }
    bool saving() const { return m_saving; }
    bool advancing() const { return m_advancing; }
    std::optional<QString> vertical() const { return m_vertical; }
    QLineEdit *company() const { return m_company; }
    FitResultPanel *fitPanel() const { return m_panel; }
    // The question card on screen (none while the result shows).
    QWidget *blockWidget() const { return m_block; }
    QAbstractButton *backButton() const { return m_back; }
    QLabel *tip() const { return m_hint; }
    QList<QAbstractButton *> verticalChips() const { return m_chips; }
    // How far option `score` of the question on screen shows as picked (0 none, 1 all),
    // and its change in progress, if any.
    double optionMark(int score) const;
    QVariantAnimation *optionAnimation(int score) const;
    // How far each vertical chip's taken look has come in (0 none, 1 all).
    QList<ValueTransition *> chipsMarks() const { return m_chipsMark; }

protected:
    void changeEvent(QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    // Follows the window across the narrow boundary, as the panel around the step does.
    void applyInset();
    // `redoQuestion` draws the question anew even when it is the same one (a new language).
    void refreshNow(bool redoQuestion = false);
    void updateChips(bool animate = false);
    void paintChip(int i, double t);
    void updateFooter();
    void retranslate();
    QWidget *buildBlock();
    void _submeter();
    QCoro::Task<void> scoreAnswers();
    QCoro::Task<void> save();
    void _rolarAteOResultado();
    // Hands what the user has answered so far to the flow, which keeps it in the draft.
    void deliverPartial();

    Inputs m_inputs;
    QMap<QString, int> m_answers;
    std::optional<QString> m_vertical;
    int m_index = 0;
    bool m_advancing = false;
    std::optional<QJsonObject> m_result;
    bool m_scoring = false;
    bool m_saving = false;
    bool m_done = false;
    // The id of the step's save: a "Continue" pressed again after a save whose answer
    // never came is the same request, so the service keeps one assessment. The body is
    // part of the id on the wire, so a changed answer or name still goes out as new.
    QString m_saveRequestId;

    QLabel *m_intro = nullptr;
    QLabel *m_clientLabel = nullptr;
    QLineEdit *m_company = nullptr;
    QList<QAbstractButton *> m_chips;
    RovingFocus *m_chipsKeys = nullptr;
    QList<ValueTransition *> m_chipsMark;
    class FitProgress *m_progress = nullptr;
    QVBoxLayout *m_area = nullptr;
    QVBoxLayout *m_bodyColumn = nullptr;
    QPointer<QWidget> m_block;
    QPointer<FitResultPanel> m_panel;
    QWidget *m_footer = nullptr;
    QAbstractButton *m_back = nullptr;
    QLabel *m_hint = nullptr;
    QWidget *m_spinner = nullptr;
};
