#pragma once

#include <QAbstractButton>
#include <QColor>

class QVariantAnimation;

namespace Dashboards {

// A filter chip: filled with the main text colour when selected, outlined otherwise.
// `pill` is the area panel's pill form (fully rounded, secondary label when off).
class DashboardChip : public QAbstractButton
{
    Q_OBJECT
public:
    DashboardChip(bool dark, const QString &text, const QString &icon, QWidget *parent = nullptr,
                  bool pill = false);
    void setButtonText(const QString &text);
    void setSelected(bool selectedKey);
    bool selectedKey() const { return m_selected; }
    void setDark(bool dark);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QFont labelFont() const;

    bool m_dark;
    QString m_icon;
    bool m_pill;
    bool m_selected = false;
    double m_mix = 0; // 0 off, 1 selected; animated between
    QVariantAnimation *m_animation;
};

// A compact text button with an icon in the secondary tone ("Reset", "Retry").
class DashboardTextButton : public QAbstractButton
{
    Q_OBJECT
public:
    DashboardTextButton(bool dark, const QString &icon, QWidget *parent = nullptr,
                        QColor colour = QColor(), bool bold = false);
    void setButtonText(const QString &text);
    void setDark(bool dark);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QFont labelFont() const;
    bool m_dark;
    QString m_icon;
    QColor m_colour;
    bool m_bold;
};

} // namespace Dashboards
