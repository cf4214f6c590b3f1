#include "widgets/dashboards/chart_legends.h"

#include "widgets/dashboards/chart_kit.h"

#include <QPainter>

namespace Painel {

LegendaDePontos::LegendaDePontos(const QList<QPair<QString, QColor>> &entradas, QColor corDoTexto, int ponto,
                                 double tamanhoDoTexto, int espacoX, int espacoY, QWidget *parent)
    : QWidget(parent), m_entradas(entradas), m_texto(corDoTexto), m_ponto(ponto), m_espacoX(espacoX),
      m_espacoY(espacoY)
{
    QFont f = font();
    f.setPixelSize(int(tamanhoDoTexto + 0.5));
    setFont(f);
    QSizePolicy sp(QSizePolicy::Preferred, QSizePolicy::Preferred);
    sp.setHeightForWidth(true);
    setSizePolicy(sp);
    QStringList nomes;
    for (const auto &e : entradas)
        nomes << e.first;
    setAccessibleName(nomes.join(QStringLiteral(", ")));
}

int LegendaDePontos::dispor(int largura, QList<QRect> *caixas) const
{
    const QFontMetrics fm(font());
    const int h = std::max(fm.height(), m_ponto);
    int x = 0, y = 0;
    for (const auto &e : m_entradas) {
        const int w = m_ponto + 4 + qRound(ChartKit::larguraDoTexto(font(), e.first));
        if (x > 0 && x + w > largura) {
            x = 0;
            y += h + m_espacoY;
        }
        if (caixas)
            caixas->append(QRect(x, y, w, h));
        x += w + m_espacoX;
    }
    return m_entradas.isEmpty() ? 0 : y + h;
}

int LegendaDePontos::heightForWidth(int largura) const
{
    return dispor(largura, nullptr);
}

QSize LegendaDePontos::sizeHint() const
{
    const QFontMetrics fm(font());
    int w = 0;
    for (const auto &e : m_entradas)
        w += m_ponto + 4 + qRound(ChartKit::larguraDoTexto(font(), e.first)) + m_espacoX;
    return {std::max(0, w - m_espacoX), dispor(1 << 20, nullptr)};
}

void LegendaDePontos::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QList<QRect> caixas;
    dispor(width(), &caixas);
    for (int i = 0; i < caixas.size(); ++i) {
        const QRect &c = caixas[i];
        const QColor cor = m_entradas[i].second;
        ChartKit::desenharGuardado(p, QRectF(c.left(), c.center().y() - m_ponto / 2.0 + 0.5, m_ponto, m_ponto),
                                   QStringLiteral("dot|%1").arg(cor.rgba(), 0, 16), [&](QPainter &q, const QRectF &r) {
                                       q.setPen(Qt::NoPen);
                                       q.setBrush(cor);
                                       q.drawEllipse(r);
                                   });
        p.setPen(m_texto);
        ChartKit::desenharTexto(p, font(), QRectF(c.left() + m_ponto + 4, c.top(), c.width() - m_ponto - 4 + 2, c.height()),
                                Qt::AlignVCenter | Qt::AlignLeft, m_entradas[i].first, -1, m_fundo);
    }
}

} // namespace Painel
