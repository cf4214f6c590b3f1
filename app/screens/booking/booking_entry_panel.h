#pragma once

#include <QCoroTask>
#include <QVariant>
#include <QWidget>

class CappedLabel;
class QLabel;
class QToolButton;

// The header of an entry panel: title over subtitle, the step pill and a close button.
class EntryPanelHeader : public QWidget
{
    Q_OBJECT
public:
    EntryPanelHeader(const QString &title, const QString &subtitle, const QString &badge,
                     QWidget *parent = nullptr);
    QToolButton *closeButton() const { return m_close; }
    QLabel *badge() const { return m_badge; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    CappedLabel *m_title;
    CappedLabel *m_subtitle;
    QLabel *m_badge;
    QToolButton *m_close;
};

// A way into a flow from the booking entry page: the header over a body.
class EntryPanel : public QWidget
{
    Q_OBJECT
public:
    EntryPanel(const QString &title, const QString &subtitle, const QString &badge, QWidget *body,
               QWidget *parent = nullptr);
    EntryPanelHeader *header() const { return m_header; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    EntryPanelHeader *m_header;
};

// Start an engagement or an event run of the booking flow; they return at once.
void showEngagementCalendarPanel(QWidget *context);
void showEventCalendarPanel(QWidget *context);
// The rooms entry panel; completes when it closes.
QCoro::Task<QVariant> showRoomsPanel(QWidget *context, bool replace = false);
