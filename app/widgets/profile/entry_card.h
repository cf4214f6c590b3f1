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
    bool hasHeightForWidth() const override { return true; }
    // 68 high, taller when the subtitle needs more than one line at this width: it
    // wraps rather than losing its end (long in some languages).
    int heightForWidth(int width) const override;
    QString subtitle() const { return m_subtitle; }
    // Where the subtitle is drawn in a card of this width.
    QRect subtitleRect(int width) const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    int titleHeight() const;

    QString m_icon;
    QString m_subtitle;
    bool m_hover = false;
};

} // namespace profile
