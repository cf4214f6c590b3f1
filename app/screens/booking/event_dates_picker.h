#pragma once

#include "services/booking/time_window.h"

#include <QCoroTask>
#include <QDate>
#include <QList>
#include <QWidget>

#include <functional>
#include <optional>

class AnimatedHeight;
class QLabel;
class QVariantAnimation;
class QPushButton;
class QVBoxLayout;
class RovingFocus;
class StepChip;
class StepFlowLayout;

// The "when" of the base-information step: the picked days as chips (one day in
// one-day mode), one window of hours for all of them (three presets or free hours),
// and a preview of the days the booking blocks with its set-up and tear-down days.
// Every change goes to `aoMudar`; the step checks days and hours itself.
class EventDatesPicker : public QWidget
{
    Q_OBJECT
public:
    // The blocking preview opens and closes over this, free hours over the next, and an
    // hour card's mark blends in over the last.
    static inline constexpr int kPreviewMs = 220;
    static inline constexpr int kFreeSlotMs = 200;
    static inline constexpr int kMarkMs = 140;

    struct Args
    {
        QList<QDate> dias;
        QString kind;   // "EVENT" or "ENGAGEMENT"
        std::optional<QString> engagementType;
        bool umDiaSo = false;
        std::optional<JanelaDeHorario> janela;
        std::function<void(const QList<QDate> &, const std::optional<JanelaDeHorario> &)> aoMudar;
    };

    // How a day and a time are asked for: by default the availability calendar in a
    // sheet and a time panel; tests answer at once.
    using DayAsker = std::function<QCoro::Task<std::optional<QDate>>(QWidget *context, bool first)>;
    using TimeAsker = std::function<QCoro::Task<std::optional<QTime>>(QWidget *context, QTime initial, const QString &help)>;
    static void setDayAsker(DayAsker asker);
    static void setTimeAsker(TimeAsker asker);

    explicit EventDatesPicker(Args args, QWidget *parent = nullptr);

    // The owner's new arguments: a new list or window that differs from both the last
    // arguments and the picker's own state replaces it.
    void setArgs(Args args);

    QList<QDate> dias() const { return _dias; }
    std::optional<JanelaDeHorario> janela() const { return _janela; }
    bool freeSlot() const { return _horarioLivre; }
    // The hour card marked now: 0..2 a preset, 3 "Other hours", -1 none.
    int markedCard() const;
    bool canAdd() const { return !(m_args.umDiaSo && !_dias.isEmpty()); }
    // The boxes that grow and shrink: the blocking preview and the free hours.
    AnimatedHeight *previewBox() const { return m_previewBox; }
    AnimatedHeight *freeSlotBox() const { return m_freeBox; }
    // How far hour card `i` (0..3) shows as marked, and its change in progress, if any.
    double cardMark(int i) const;
    QVariantAnimation *cardAnimation(int i) const;

    // The picker's actions, as its buttons run them.
    QCoro::Task<void> _adicionar();
    void addDay(const QDate &day);
    void _remover(const QDate &day);
    void _escolherPronto(int index);
    void _abrirHorarioLivre();
    QCoro::Task<void> _editarHora(bool start);

protected:
    void changeEvent(QEvent *event) override;

private:
    void _avisar();
    void rebuild();
    // After the days changed, the keyboard goes on to what is left to choose.
    void keepKeyboard();
    JanelaDeHorario defaults() const;

    Args m_args;
    QList<QDate> _dias;
    std::optional<JanelaDeHorario> _janela;
    bool _horarioLivre = false;

    QLabel *m_title = nullptr;
    QLabel *m_note = nullptr;
    QWidget *m_chips = nullptr;
    StepFlowLayout *m_chipGrid = nullptr;
    QWidget *m_hours = nullptr;
    QList<QPushButton *> m_cards;
    RovingFocus *m_keys = nullptr;
    QWidget *m_free = nullptr;
    AnimatedHeight *m_freeBox = nullptr;
    QPushButton *m_start = nullptr;
    QPushButton *m_end = nullptr;
    QWidget *m_outsideLine = nullptr;
    QLabel *m_outside = nullptr;
    QWidget *m_preview = nullptr;
    AnimatedHeight *m_previewBox = nullptr;
    QVBoxLayout *m_previewRows = nullptr;
};
