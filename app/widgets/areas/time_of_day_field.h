#pragma once

#include <QTime>
#include <QWidget>

class QSpinBox;

// A time of day typed as a desktop time picker takes it: an hour field and a minute
// field side by side. Digits typed in the hours go on into the minutes once the hour is
// complete (two digits, a digit that no second one could follow, or a colon), so
// "1230" and "12:30" both give 12:30; the arrows still step each field. Each field is a
// number a screen reader speaks with its name ("Starts, Hour", 12).
class TimeOfDayField : public QWidget
{
    Q_OBJECT
public:
    TimeOfDayField(QTime initial, const QString &title, QWidget *parent = nullptr);

    QTime time() const;
    void setTime(QTime time);
    QSpinBox *hours() const { return m_hours; }
    QSpinBox *minutes() const { return m_minutes; }

Q_SIGNALS:
    void timeChanged(QTime time);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void retranslate();
    void toMinutes();

    QString m_title;
    QSpinBox *m_hours = nullptr;
    QSpinBox *m_minutes = nullptr;
};
