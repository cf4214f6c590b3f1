#pragma once

#include <QPointer>
#include <QWidget>

#include <functional>

class QVariantAnimation;

namespace detail {
class RecordingPill;
}

// The hold-to-talk microphone of the ticket chat. A long press (or holding Space or
// Enter) starts a recording, releasing sends it, sliding more than 150 px to the left
// (or Escape) before releasing throws it away. While the chat reports a recording, a
// pill left of the button shows a pulsing dot and the elapsed time.
class AudioRecordingButton : public QWidget
{
    Q_OBJECT
public:
    static inline constexpr int kDiameter = 48;
    static inline constexpr double kCancelDistance = 150;
    static inline constexpr int kStartDelayMs = 100;

    explicit AudioRecordingButton(QWidget *parent = nullptr);
    ~AudioRecordingButton() override;

    // What the chat hands the button at every redraw.
    void setActions(std::function<void()> start, std::function<void()> finish, std::function<void()> cancel);
    void setElapsed(qint64 ms);
    void setRecording(bool recording);
    void setRecordingDisabled(bool disabled);
    void setDark(bool dark);

    bool held() const { return m_held; }
    double slideDistance() const { return m_slide; }
    bool cancelling() const { return m_cancelling; }
    bool recording() const { return m_recording; }
    bool recordingDisabled() const { return m_disabled; }
    qint64 elapsed() const { return m_elapsed; }
    // "MM:SS" of the elapsed time within the hour.
    QString elapsedText() const;
    bool pillVisible() const;
    bool arrowShown() const { return m_slide > 50; }
    bool dotShown() const { return !m_cancelling; }
    QColor buttonColour() const;
    // Black on the dark theme's white (or disabled grey) button while not recording,
    // white in every other case.
    QColor iconColour() const;
    QString iconName() const;
    // The icon's scale while a change of icon scales the new one in (1 at rest).
    double iconScale() const { return m_iconScale; }
    // The slide arrow's opacity as drawn now (it fades to its target over 150 ms).
    double arrowOpacity() const;
    QWidget *pill() const;

    // The gesture, from the mouse or the keyboard; public so a host can forward touch.
    void _onLongPressStart();
    void _onLongPressMoveUpdate(QPointF local);
    void _onLongPressEnd();

    QSize sizeHint() const override { return {kDiameter, kDiameter}; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;
    void changeEvent(QEvent *event) override;
    void moveEvent(QMoveEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void beginPress();
    void placePill();
    void refresh();
    void retranslate();

    std::function<void()> m_start, m_finish, m_cancel;
    qint64 m_elapsed = 0;
    bool m_recording = false;
    bool m_disabled = false;
    bool m_dark = false;
    bool m_pressed = false;    // pointer or key down, long press not yet recognised
    int m_pressSerial = 0;
    bool m_held = false;
    double m_slide = 0;
    bool m_cancelling = false;
    bool m_startCalled = false;
    // Released after the start action but before the recording ran: end it once it runs.
    bool m_endWhenRunning = false;
    double m_iconScale = 1.0;
    QPointer<detail::RecordingPill> m_pill;
    QVariantAnimation *m_iconAnimation = nullptr;
};
