#pragma once

#include "models/booking_enums.h"
#include "services/bookings/booking_review_rules.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QWidget>

class QVariantAnimation;

// A row of three steps joined by lines; only the current step carries colour, a step
// that waits for someone pulses, and a change of status blends the circles from the old
// colours to the new ones. Serves bookings (BookingStatusStepper) and room bookings.
class StepRow : public QWidget
{
    Q_OBJECT
public:
    static inline constexpr double kCircle = 12.8;
    static inline constexpr int kLabelWidth = 70;
    static inline constexpr int kPulseMs = 2000;
    static inline constexpr int kTransitionMs = 800;
    static inline constexpr int kEntranceMs = 500;

    StepRow(const BookingReview::Steps &steps, bool dark, QWidget *parent = nullptr);
    ~StepRow() override;

    // Shows new steps; when they differ from the shown ones the circles blend over 800 ms.
    void setSteps(const BookingReview::Steps &steps);
    void setDark(bool dark);

    const BookingReview::Steps &steps() const { return _steps; }
    int currentStep() const { return _steps.current; }
    // The shown label of step i (0-based), in the current language.
    QString labelText(int i) const;
    bool labelBold(int i) const { return i + 1 == _steps.current; }
    // How label i is drawn at the widget's present width: its lines, broken at words
    // only, and the font, shrunk when a word or a third line would not fit.
    struct LabelLayout
    {
        QStringList lines;
        QFont font;
        int width = 0;
    };
    LabelLayout labelLayout(int i) const;
    // Colours as drawn now (mid-transition they are blended).
    QColor circleColour(int i) const;
    QColor lineColour(int i) const;   // 0: between steps 1 and 2, 1: between 2 and 3
    bool isPulsing() const;
    bool isTransitioning() const;
    // Whether the halo is producing frames now: while the row can be seen, not while
    // it is hidden, its window minimised, or motion reduced.
    bool isPulseRunning() const;
    // The area a frame of the halo repaints: around the current step's circle only, so
    // the labels are not laid out again for it.
    QRect haloRect() const;
    double transitionProgress() const { return m_transition; }
    // Moves the running transition to `t` (tests look at a blend without waiting).
    void setTransitionProgressForTesting(double t);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    QColor grey() const;
    QColor colourUnder(const BookingReview::Steps &s, int i) const;
    void syncPulse();
    void setPulseSeen(bool seen);
    void setPulse(double value);

    BookingReview::Steps _steps;
    BookingReview::Steps m_previous;
    bool m_dark;
    double m_transition = 1.0;
    double m_pulse = 0.0;
    double m_entrance = 1.0;
    // Whether the row is on the shared pulse clock (it pulses and can be seen).
    bool m_pulseSeen = false;
    QPointer<QObject> m_seenWatch;
    QPointer<QVariantAnimation> m_transitionAnim;
};

// The booking's progress: created, in review, decided.
class BookingStatusStepper : public StepRow
{
    Q_OBJECT
public:
    BookingStatusStepper(BookingStatus status, bool dark, QWidget *parent = nullptr);
    // A stepper for one booking that continues from the status this booking's stepper
    // showed last (in a list card or the details), so a list or a drawer that builds its
    // rows again still shows the change blend instead of jumping to the new status.
    static BookingStatusStepper *continuing(const QString &bookingId, BookingStatus status, bool dark,
                                            QWidget *parent = nullptr);
    void setStatus(BookingStatus status);
    BookingStatus status() const { return m_status; }

private:
    BookingStatus m_status;
};
