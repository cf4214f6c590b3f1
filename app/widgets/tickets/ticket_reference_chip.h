#pragma once

#include <QAbstractButton>

// A ticket's reference code as a small pill (long codes shortened to "ABCD…WXYZ") with
// a copy icon; activating it copies the whole code.
class TicketReferenceChip : public QAbstractButton
{
    Q_OBJECT
public:
    TicketReferenceChip(QString code, bool dark, QWidget *parent = nullptr);
    QString code() const { return m_code; }
    QString shownText() const;
    void setDark(bool dark);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void _copy();
    void retranslate();
    QFont chipFont() const;
    QString m_code;
    bool m_dark;
};
