#pragma once

#include <QColor>
#include <QList>
#include <QPair>
#include <QWidget>

namespace Painel {

// A wrapping row of legend entries: a round dot in its colour and the label.
class LegendaDePontos : public QWidget
{
    Q_OBJECT
public:
    LegendaDePontos(const QList<QPair<QString, QColor>> &entradas, QColor corDoTexto, int ponto, double tamanhoDoTexto,
                    int espacoX, int espacoY, QWidget *parent = nullptr);
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int largura) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return {0, 0}; }
    const QList<QPair<QString, QColor>> &entradas() const { return m_entradas; }
    // The opaque surface the legend lies on, when known: its labels are then copied
    // from pictures after their first paint.
    void setFundo(const QColor &fundo) { m_fundo = fundo; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    int dispor(int largura, QList<QRect> *caixas) const;
    QList<QPair<QString, QColor>> m_entradas;
    QColor m_texto;
    QColor m_fundo;
    int m_ponto;
    int m_espacoX, m_espacoY;
};

} // namespace Painel
