#pragma once

#include "models/room_booking.h"

#include <QAbstractButton>
#include <QColor>
#include <QDateTime>
#include <QPointer>
#include <QString>
#include <QVariantAnimation>
#include <QWidget>

#include <exception>
#include <functional>

class QLabel;
class QPushButton;

// Pieces the rooms screen, its day panel and its form share.
namespace RoomsUi {

QColor roomColour(RoomType room);
QColor panelBackground(bool dark);
QColor textColour(bool dark);
QColor mutedColour(bool dark);
QColor borderColour(bool dark);
QString hex(const QColor &c);
// The "Today" pill of the week and month headers, enabled unless today is already
// shown; disabled it reads so (faint text, icon and border, no pointing hand).
void styleTodayButton(QPushButton *button, bool enabled, bool dark);

// The present moment of the room screens, the venue's clock; tests fix it with
// VenueClock::setClock.
QDateTime now();

// The user message of a failure: the service's message as it stands, or the app's one
// text for any other failure (mensagemDeErro).
QString errorMessage(const std::exception_ptr &failure);

// The header row of the day panel and the form: back arrow when `back` is given, title
// over subtitle, step chip, extra buttons and a close button that closes the panel.
class FlowHeader : public QWidget
{
    Q_OBJECT
public:
    FlowHeader(bool dark, std::function<void()> back, const QString &stepLabel, const QString &title,
               const QString &subtitle, QList<QWidget *> extras = {}, QWidget *parent = nullptr);
    QLabel *titleLabel() const { return m_title; }
    QLabel *subtitleLabel() const { return m_subtitle; }
    QPushButton *closeButton() const { return m_close; }
    QPushButton *backButton() const { return m_back; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void applyTheme(bool dark);

    bool m_dark;
    QLabel *m_step = nullptr;
    QLabel *m_title = nullptr;
    QLabel *m_subtitle = nullptr;
    QPushButton *m_close = nullptr;
    QPushButton *m_back = nullptr;
};

QPushButton *iconButton(const QString &icon, const QString &tooltip, const QColor &colour, QWidget *parent);
// Sets `button`'s icon (as iconButton draws it) in `colour`.
void setButtonIcon(QPushButton *button, const QString &icon, const QColor &colour);

// Runs `apply` for the theme given now and again, for the theme then in force, each time
// the theme is switched while `owner` stands: open panels restyle in place, keeping what
// was typed, chosen and focused in them.
void followTheme(QWidget *owner, bool dark, std::function<void(bool dark)> apply);

// One day of the week strip: the weekday's short name over the day of the month in a
// rounded cell. Its look (fill, text, outline, opacity) moves to a new one over
// kAnimationMs, at once under reduced motion.
class WeekDayCell : public QAbstractButton
{
    Q_OBJECT
public:
    struct Look
    {
        QColor fill = Qt::transparent;
        QColor text;
        QColor outline = Qt::transparent;
        double opacity = 1.0;
        bool operator==(const Look &) const = default;
    };
    static constexpr int kAnimationMs = 200;

    explicit WeekDayCell(QWidget *parent = nullptr);

    // The first look is taken at once; later ones animate from what is shown.
    void setLook(const Look &look);
    Look shownLook() const { return m_shown; }
    Look targetLook() const { return m_target; }
    // The running change, if any (tests set it to chosen instants).
    QVariantAnimation *animation() const { return m_animation; }
    // `from` mixed `t` (0 to 1) of the way towards `to`; a transparent colour takes the
    // hue of the other end, so a fill fades in rather than passing through grey.
    static Look mix(const Look &from, const Look &to, double t);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    Look m_from;
    Look m_shown;
    Look m_target;
    bool m_hasLook = false;
    QPointer<QVariantAnimation> m_animation;
};

} // namespace RoomsUi
