#pragma once

#include "models/ticket.h"

#include <QAbstractButton>
#include <QDateTime>
#include <QWidget>

// The rows of the ticket lists: one ticket (avatar with its status badge, title, time,
// preview and unread pill), the archived separator of the requester's list and the
// folding archived header of the staff inbox. Rows are painted; they take focus and
// open with Space or Enter like buttons.

// The status badge's icon and colour for a ticket status.
struct TicketStatusBadge
{
    const char *icon;
    QRgb colour;
};
TicketStatusBadge ticketStatusBadge(TicketStatus status);

class TicketRow : public QAbstractButton
{
    Q_OBJECT
public:
    struct Look
    {
        bool dark = true;
        bool selected = false;
        int avatarSize = 56;
        qreal selectedAlpha = 0.05; // of white (dark) or black (light) behind the selected row
    };
    // `person` is whose avatar the row shows; `viewerId` decides what counts as unread.
    TicketRow(const Ticket &ticket, const User &person, const QString &viewerId, Look look,
              QWidget *parent = nullptr);
    // Shows the ticket (the same one: its id stays) as it stands now, in the current
    // language and look. The row stays the same widget, so its focus and place in the
    // list survive a redraw.
    void setTicket(const Ticket &ticket, const User &person, const QString &viewerId, Look look);

    const QString &ticketId() const { return m_ticketId; }
    QString titleText() const { return m_title; }
    QString timeText() const { return m_time; }
    QString previewText() const { return m_preview; }
    int unread() const { return m_unread; }
    QString badgeText() const;
    bool isSelectedRow() const { return m_look.selected; }
    QSize sizeHint() const override;
    // A row may be as narrow as its list: the title and preview are cut, the time and
    // the unread count keep their place at the right.
    QSize minimumSizeHint() const override;

    // The clock the time labels read; tests fix it.
    static void setClockForTesting(std::function<QDateTime()> clock);
    static QDateTime now();

protected:
    void paintEvent(QPaintEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    QString m_ticketId;
    QString m_title;
    QString m_time;
    QString m_preview;
    QString m_initial;
    TicketStatus m_status;
    int m_unread = 0;
    Look m_look;
    QWidget *m_avatar = nullptr;
    // Whose picture the avatar shows (address and name); empty without a picture.
    QString m_avatarKey;
    QWidget *m_dot = nullptr;
};

// The narrowest row in which the archived heading keeps every word whole, its lines
// breaking between words only: the staff's folding header when `staff`, else the
// requester's separator, in the font of `context`. A list pane is never made narrower.
int archivedHeadingMinWidth(const QWidget *context, bool staff);

// "Archived Conversations" beside an archive icon; not interactive. A list too narrow
// for the text on one line wraps it, and the row grows to hold it.
class ArchivedSeparator : public QWidget
{
    Q_OBJECT
public:
    ArchivedSeparator(bool dark, QWidget *parent = nullptr);
    // The theme or the language changed: drawn again in place.
    void restyle(bool dark);
    QSize sizeHint() const override { return {200, 40}; }
    int heightForWidth(int width) const override;
    // The text as painted at the row's width, line by line, and where it is painted.
    QStringList textLines() const;
    QRectF textRect() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    bool m_dark;
};

// The staff inbox's header of the archived group: icon, text, the count and an arrow
// up while expanded, down while folded. Clicking it toggles the group. A narrow list
// wraps the text, and the row grows to hold it.
class ArchivedHeaderRow : public QAbstractButton
{
    Q_OBJECT
public:
    ArchivedHeaderRow(int count, bool expanded, bool dark, QWidget *parent = nullptr);
    // Drawn again in place with a new count, fold, theme or language.
    void setState(int count, bool expanded, bool dark);
    int count() const { return m_count; }
    bool expanded() const { return m_expanded; }
    QSize sizeHint() const override { return {200, 48}; }
    int heightForWidth(int width) const override;
    // The text as painted at the row's width, line by line, and where it is painted.
    QStringList textLines() const;
    QRectF textRect() const;
    // Where the count is painted.
    QRectF countRect() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    // The width left to the text between the archive icon and the arrow.
    qreal textRoom(int width) const;
    int m_count;
    bool m_expanded;
    bool m_dark;
};
