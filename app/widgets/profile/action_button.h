#pragma once

#include <QPushButton>
#include <QWidget>

class Spinner;

namespace profile {

// A full-width button with an icon that a small spinner replaces while busy.
class ActionButton : public QPushButton
{
    Q_OBJECT
public:
    ActionButton(const QString &objectName, const QString &text, const QString &icon,
                 QWidget *parent = nullptr);
    void setBusy(bool busy);
    bool busy() const { return m_busy; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QFont labelFont() const;
    QRect iconRect() const;

    QString m_icon;
    bool m_busy = false;
    Spinner *m_spinner;
};

} // namespace profile
