#pragma once

#include <QList>
#include <QMap>
#include <QPointer>
#include <QPushButton>
#include <QWidget>

#include <functional>

class CappedLabel;
class QLabel;
class QVariantAnimation;
class QScrollArea;
class QToolButton;
class QVBoxLayout;
class FlowFooter;

// The primary button of a flow footer: filled green; while busy a small spinner takes
// the place of the label and presses are ignored.
class FlowPrimaryButton : public QPushButton
{
    Q_OBJECT
public:
    explicit FlowPrimaryButton(QWidget *parent = nullptr);
    void setBusy(bool busy);
    bool isBusy() const { return m_busy; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    bool m_busy = false;
    double m_angle = 0;
    QPointer<class QVariantAnimation> m_spin;
};

// The footer of a flow step: an optional note at the left and the step's button. The
// button works only with an action and while not busy.
class FlowFooter : public QWidget
{
    Q_OBJECT
public:
    FlowFooter(const QString &label, std::function<void()> action, const QString &hint = {},
               QWidget *parent = nullptr);

    void setAction(std::function<void()> action);
    void setBusy(bool busy);
    void setHint(const QString &hint);
    bool busy() const { return m_busy; }
    FlowPrimaryButton *button() const { return m_button; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void refresh();

    QLabel *m_hint;
    FlowPrimaryButton *m_button;
    std::function<void()> m_action;
    bool m_busy = false;
};

// The bordered card that groups fields inside a step.
class FlowCard : public QWidget
{
    Q_OBJECT
public:
    explicit FlowCard(QWidget *body, int spacing = 16, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
};

// The progress of a run: one segment per step, the first `step` green, then
// "step / total".
class FlowStepDots : public QWidget
{
    Q_OBJECT
public:
    static inline constexpr int kColourMs = 240;

    FlowStepDots(int step, int total, QWidget *parent = nullptr);
    int step() const { return m_step; }
    int total() const { return m_total; }
    QSize sizeHint() const override;
    QString progressText() const;
    // Moves to `step`; each segment whose colour changes blends over 240 ms.
    void setStep(int step);
    // The colour segment `i` is painted in now.
    QColor segmentColour(int i) const;
    QVariantAnimation *anim(int i) const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    int m_step;
    int m_total;
    QList<double> m_colours; // per segment: 0 faint, 1 green
    QMap<int, QPointer<QVariantAnimation>> m_animations;
    bool m_shown = false;
};

// The frame of every step of the guided booking flow: back arrow, step label, an
// optional trailing button and the close button; title, subtitle and the step dots;
// the body in the panel's scroll area; an optional footer.
class FlowPanelShell : public QWidget
{
    Q_OBJECT
public:
    struct Options
    {
        QString title;
        QString stepLabel;
        int step = 1;
        int total = 1;
        QString subtitle;
        std::function<void()> onBack;
        QWidget *trailing = nullptr;
        QWidget *body = nullptr;
        FlowFooter *footer = nullptr;
        QScrollArea *scroll = nullptr;   // the panel's; a new one when none
        // On a narrow window the sheet starts at this share of the window height.
        double mobileHeightFactor = 0.85;
    };

    explicit FlowPanelShell(Options options, QWidget *parent = nullptr);

    QScrollArea *scrollArea() const { return m_scroll; }
    FlowFooter *footer() const { return m_footer; }
    QSize sizeHint() const override;
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void applyTheme();
    int mobileFloor() const;
    bool mobile() const;

    QScrollArea *m_scroll;
    FlowFooter *m_footer;
    QLabel *m_label;
    CappedLabel *m_title;
    CappedLabel *m_subtitle;
    QToolButton *m_back;
    QToolButton *m_close;
    double m_mobileFactor;
    int m_themed = -1;
};

// The label style of the flow's text fields (grey 14 px label over an outlined field).
QString flowFieldStyle(bool dark);
