#pragma once

#include <QAbstractButton>
#include <QWidget>

namespace profile {

// A tappable full-width card: icon, title, grey subtitle and a chevron.
class EntryCard : public QAbstractButton
{
    Q_OBJECT
public:
    EntryCard(const QString &objectName, const QString &icon, const QString &title,
              const QString &subtitle, QWidget *parent = nullptr);
    QSize sizeHint() const override;
    QString subtitle() const { return m_subtitle; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    QString m_icon;
    QString m_subtitle;
    bool m_hover = false;
};

} // namespace profile
