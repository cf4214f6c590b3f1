#pragma once

// The watch's five faces side by side, one per width, paged by dragging (mouse, touch
// or pen), by a horizontal wheel or by the arrow keys. A vertical drag scrolls the
// face under it instead. The page dots below the faces live here too.

#include <QList>
#include <QPointer>
#include <QWidget>

class QAbstractScrollArea;
class QVariantAnimation;

class PaginasDoRelogio : public QWidget
{
    Q_OBJECT
public:
    explicit PaginasDoRelogio(QWidget *parent = nullptr);
    ~PaginasDoRelogio() override;

    void addPagina(QWidget *page);
    int count() const { return int(m_paginas.size()); }
    QWidget *pagina(int i) const { return m_paginas.value(i); }

    // The fractional page shown (0 = first).
    double posicao() const { return m_pos; }
    // The page the position rounds to.
    int atual() const { return m_atual; }

    void animarPara(int page, int ms = 300);
    void irPara(int page);

Q_SIGNALS:
    void posicaoMudou(double posicao);
    void paginaMudou(int page);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *) override;
    void keyPressEvent(QKeyEvent *) override;
    void wheelEvent(QWheelEvent *) override;

private:
    void setPosicao(double pos);
    void posicionar();
    void soltar();
    QAbstractScrollArea *rolagemDe(QWidget *w) const;

    enum class Gesto { Nenhum, Pendente, Horizontal, Vertical };

    QList<QWidget *> m_paginas;
    double m_pos = 0;
    int m_atual = 0;
    QVariantAnimation *m_anim;
    Gesto m_gesto = Gesto::Nenhum;
    QPointF m_inicio;
    double m_posInicial = 0;
    QPointer<QAbstractScrollArea> m_rolagem;
    int m_rolagemInicial = 0;
    QPointer<QWidget> m_alvo;
    QPointF m_ultimo;
    qint64 m_ultimoMs = 0;
    double m_velocidade = 0; // px/s, horizontal
};

// Five dots: the shown face's larger and orange, Alerts orange also while unread.
class PontosDePagina : public QWidget
{
    Q_OBJECT
public:
    explicit PontosDePagina(int count, QWidget *parent = nullptr);
    void setEstado(int atual, bool alertasNaoLidos);
    QColor corDoPonto(int i) const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *) override;

private:
    int m_count;
    int m_atual = 0;
    bool m_naoLidos = false;
    QList<double> m_tamanho; // animated diameters
    QList<double> m_laranja; // animated 0 white .. 1 orange
    QVariantAnimation *m_anim;
    QList<double> m_deTamanho, m_deLaranja;
};
