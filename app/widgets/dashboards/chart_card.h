#pragma once

#include "widgets/dashboards/panel_card.h"

#include <QWidget>

namespace Dashboards {

// Title row (icon box, title over subtitle, optional accessory), divider, and a body
// box exactly `altura` high. The title row and divider are painted: a dashboard holds
// a score of these cards.
class ChartCard : public PanelCard
{
    Q_OBJECT
public:
    ChartCard(bool dark, const QString &titulo, const QString &subtitulo, const QString &icone,
              int altura, QWidget *corpo, QWidget *acessorio = nullptr, QWidget *parent = nullptr);
    void setBodyHeight(int altura);
    int altura() const { return m_height; }
    QWidget *corpo() const { return m_body; }
    // Puts `forType` in the place of the body `de` (a chart kept from the card this one
    // replaces); false when `de` is not this card's body.
    Q_INVOKABLE bool swapBody(QWidget *de, QWidget *forType);
    QString titulo() const { return m_title; }
    // Everything but the body: 92 in the simple dashboard's sizing.
    static constexpr int kFrame = 92;

    bool hasHeightForWidth() const override { return false; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;
    void childEvent(QChildEvent *event) override;

private:
    int headerHeight() const;
    QFont titleFont() const;
    QFont subtitleFont() const;

    QString m_title, m_subtitle, m_icon;
    QWidget *m_body;
    QWidget *m_accessory;
    int m_height;
    // The title's and subtitle's line heights, measured once per font: layouts ask for
    // the card's size many times over.
    mutable int m_textsHeight = -1;
};

} // namespace Dashboards
