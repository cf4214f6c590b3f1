#pragma once

#include <optional>

#include "models/booking.h"
#include "services/badges/badge_rules.h"
#include "services/bookings/booking_details_rules.h"

#include <QAbstractButton>
#include <QFrame>
#include <QImage>
#include <QPixmap>
#include <QPushButton>

#include <functional>

class QLabel;
class QVariantAnimation;
class QVBoxLayout;
class QStackedWidget;

// The building blocks of the booking details view: titled sections, label/value rows,
// notices and the composite panels drawn from a booking. Each is a function of what it
// is given and of the theme; none keeps state or asks the service anything.
namespace BookingPanels {

class Section : public QFrame
{
    Q_OBJECT
public:
    Section(const QString &title, bool dark, QWidget *parent = nullptr);
    void add(QWidget *widget);
    QLabel *titleLabel() const { return m_title; }

private:
    QLabel *m_title = nullptr;
    QVBoxLayout *m_rows = nullptr;
};

// An icon, the small grey label and the value under it; `strikethrough` draws the value
// grey and crossed out, tighter.
QWidget *infoRow(const QString &icon, const QString &label, const QString &value, bool dark,
                 bool strikethrough = false);

enum class Notice { red, orange };
QWidget *notice(Notice kind, const QString &title, const QString &text, const QString &when, bool dark);

// The avatar stack of the first five attendees and "n of m" (or "m people").
QWidget *attendeesRow(const QList<Attendee> &attendees, int expected, bool dark);
QWidget *attendeeCard(const Attendee &attendee, bool dark);
// Null when there is no audience to show.
QWidget *targetAudienceRow(const QList<TargetAudience> &audiences, bool dark);
QWidget *questionnaireAnswers(const QJsonValue &answers, bool dark);
QWidget *domainStrip(const QStringList &keys, bool dark);
QWidget *fitPanel(const ScoreDoFit &fit, bool dark);
QWidget *attachmentGrid(const QStringList &files, bool dark, std::function<void(const QString &)> open);

// A square tile of the attachment grid. A picture is fetched from its address and drawn
// cropped to the tile, with a ring while it arrives (the received part when the size is
// known); anything else, or a picture that cannot be fetched, shows its file icon.
class AttachmentTile : public QAbstractButton
{
    Q_OBJECT
public:
    enum class State { icon, loading, picture };
    AttachmentTile(const QString &address, bool dark, QWidget *parent = nullptr);
    State state() const { return m_state; }
    // The decoded picture's size (empty until one is shown).
    QSize pictureSize() const { return m_picture.size(); }
    QString address() const { return m_address; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int w) const override { return w; }
    QSize sizeHint() const override { return {96, 96}; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    // The largest side, in device pixels, a tile's picture is decoded to.
    static constexpr int kTilePixels = 400;

    void fetch();

    QString m_address;
    bool m_dark;
    State m_state = State::icon;
    QImage m_picture;
    QPixmap m_scaled;
    qint64 m_received = 0;
    qint64 m_total = -1;
    double m_angle = 0;
    class QVariantAnimation *m_spin = nullptr;
};

// One initials chip of the attendee stack (kept for tests to read).
class InitialsChip : public QWidget
{
    Q_OBJECT
public:
    InitialsChip(const QString &text, QColor colour, QColor ring, bool solid, QWidget *parent = nullptr);
    QString text() const { return m_text; }
    QColor colour() const { return m_colour; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_text;
    QColor m_colour;
    QColor m_ring;
    bool m_solid;
};

// A button of the action area: its emphasis decides fill, text and border; while the
// area is busy every button is inert at half opacity and the running one shows a ring.
class ActionButton : public QPushButton
{
    Q_OBJECT
public:
    ActionButton(const BookingDetails::DetailsButton &buttonSpec, const QString &label, bool dark, QWidget *parent = nullptr);
    void setBusy(bool busy, bool running);
    bool isRunning() const { return m_running; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    BookingDetails::DetailsButton _botao;
    bool m_dark;
    bool m_busy = false;
    bool m_running = false;
    double m_angle = 0;
    class QVariantAnimation *m_spin = nullptr;
};

// The access badges of an approved booking: a title, "Open badge(s)", arrows and dots
// around a one-badge-per-page carousel.
class BadgeCarousel : public QFrame
{
    Q_OBJECT
public:
    BadgeCarousel(const QList<BadgeInfo> &badges, bool dark, int page, QWidget *parent = nullptr);
    int page() const { return _page; }
    int count() const { return int(m_badges.size()); }
    void setPage(int page);
    // A horizontal drag longer than this turns the page.
    static inline constexpr int kSwipeDistance = 40;
    static inline constexpr int kSlideMs = 250;

Q_SIGNALS:
    void pageChanged(int page);
    void openAll();

protected:
    void resizeEvent(QResizeEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void sync();
    void slideIn(int direction);

    QList<BadgeInfo> m_badges;
    int _page = 0;
    std::optional<QPointF> m_dragStart;
    QStackedWidget *m_pages = nullptr;
    QPushButton *m_prev = nullptr;
    QPushButton *_next = nullptr;
    QWidget *m_dots = nullptr;
};

} // namespace BookingPanels
