#include "widgets/dashboards/chart_kit.h"

#include "platform/reduced_motion.h"
#include "widgets/common/adaptive_panel_modal.h"
#include "widgets/common/icon.h"
#include "widgets/common/keyboard_access.h"

#include <QCache>
#include <QEasingCurve>
#include <QFontMetrics>
#include <QGlyphRun>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QRawFont>
#include <QTextLayout>
#include <QMouseEvent>
#include <QToolTip>
#include <QPainter>
#include <QPainterPath>
#include <QVariantAnimation>

#include <algorithm>
#include <cmath>

namespace ChartKit {

int duracao(int ms)
{
    const auto motion = ReducedMotion::instance();
    return motion && motion->enabled() ? 0 : Motion::duration(ms);
}

namespace {

// ---- Texts laid out once

struct ChaveDeTexto
{
    QString texto;
    QFont fonte;
    bool operator==(const ChaveDeTexto &o) const { return texto == o.texto && fonte == o.fonte; }
};

size_t qHash(const ChaveDeTexto &c, size_t seed = 0)
{
    return qHashMulti(seed, c.texto, c.fonte);
}

struct ChaveDeCorte
{
    QString texto;
    QFont fonte;
    int largura;
    bool operator==(const ChaveDeCorte &o) const
    {
        return largura == o.largura && texto == o.texto && fonte == o.fonte;
    }
};

size_t qHash(const ChaveDeCorte &c, size_t seed = 0)
{
    return qHashMulti(seed, c.texto, c.fonte, c.largura);
}

// A line laid out: its glyphs placed from the line's top left, its natural width and
// height (the tallest font the line falls back to included).
struct LinhaPronta
{
    QList<QGlyphRun> trechos;
    double largura = 0;
    double altura = 0;
    // Where its glyphs put ink, from the line's top left, and the same a pixel wider all
    // round for their smoothed edges.
    QRectF tinta;
    QRectF tintaComMargem;
};

struct ChaveDeImagem
{
    QString texto;
    QFont fonte;
    QRgb cor;
    QRgb fundo;
    QPointF fracao;
    qreal escala;
    bool operator==(const ChaveDeImagem &o) const
    {
        return cor == o.cor && fundo == o.fundo && fracao == o.fracao && escala == o.escala && texto == o.texto
               && fonte == o.fonte;
    }
};

size_t qHash(const ChaveDeImagem &c, size_t seed = 0)
{
    return qHashMulti(seed, c.texto, c.fonte, c.cor, c.fundo, c.fracao.x(), c.fracao.y(), c.escala);
}

// A few dashboards' worth of texts; the least recently used go first.
constexpr int kTextosGuardados = 3000;

LinhaPronta linhaPronta(const QFont &fonte, const QString &texto)
{
    static QCache<ChaveDeTexto, LinhaPronta> guardadas(kTextosGuardados);
    ChaveDeTexto chave{texto, fonte};
    if (const LinhaPronta *l = guardadas.object(chave))
        return *l;
    auto *l = new LinhaPronta;
    QTextLayout layout(texto, fonte);
    QTextOption opcao;
    opcao.setWrapMode(QTextOption::NoWrap);
    layout.setTextOption(opcao);
    layout.beginLayout();
    QTextLine linha = layout.createLine();
    if (linha.isValid()) {
        linha.setLineWidth(1e6);
        linha.setPosition(QPointF(0, 0));
    }
    layout.endLayout();
    if (linha.isValid()) {
        l->trechos = layout.glyphRuns();
        l->largura = linha.naturalTextWidth();
        l->altura = linha.ascent() + linha.descent();
        // A run's own box is its line's; each glyph's box is its ink.
        for (const QGlyphRun &t : std::as_const(l->trechos)) {
            const QRawFont fonteBruta = t.rawFont();
            const QList<quint32> glifos = t.glyphIndexes();
            const QList<QPointF> posicoes = t.positions();
            for (qsizetype i = 0; i < glifos.size() && i < posicoes.size(); ++i)
                l->tinta |= fonteBruta.boundingRect(glifos[i]).translated(posicoes[i]);
        }
        if (!l->tinta.isEmpty())
            l->tintaComMargem = l->tinta.adjusted(-1, -1, 1, 1);
    }
    const LinhaPronta copia = *l;
    guardadas.insert(std::move(chave), l);
    return copia;
}

QString cortado(const QFont &fonte, const QString &texto, int largura)
{
    static QCache<ChaveDeCorte, QString> guardados(kTextosGuardados);
    ChaveDeCorte chave{texto, fonte, largura};
    if (const QString *c = guardados.object(chave))
        return *c;
    const QString c = QFontMetrics(fonte).elidedText(texto, Qt::ElideRight, largura);
    guardados.insert(std::move(chave), new QString(c));
    return c;
}

// The line blended onto `fundo` at the painter's place for `origem`, copied from a
// picture kept per text, font, colours and position between device pixels. False when
// the painter's transform is one a copy cannot follow.
bool desenharSobreFundo(QPainter &p, const LinhaPronta &l, const QString &texto, const QFont &fonte,
                        const QPointF &origem, const QColor &fundo)
{
    const QTransform &m = p.deviceTransform();
    const qreal escala = m.m11();
    if (m.type() > QTransform::TxScale || escala <= 0 || !qFuzzyCompare(escala, m.m22()))
        return false;
    if (l.tintaComMargem.isEmpty())
        return true;
    // The text's origin on the device, its whole pixel and the fraction the glyphs are
    // placed by.
    const QPointF o = m.map(origem);
    const QPointF inteiro(std::floor(o.x()), std::floor(o.y()));
    const QPointF fracao = o - inteiro;
    const QRectF tinta(fracao + l.tintaComMargem.topLeft() * escala, l.tintaComMargem.size() * escala);
    const QPoint canto(int(std::floor(tinta.left())), int(std::floor(tinta.top())));
    static QCache<ChaveDeImagem, QImage> guardadas(16 * 1024);
    ChaveDeImagem chave{texto, fonte, p.pen().color().rgba(), fundo.rgba(), fracao, escala};
    const QImage *imagem = guardadas.object(chave);
    if (!imagem) {
        const QSize tamanho(int(std::ceil(tinta.right())) - canto.x(), int(std::ceil(tinta.bottom())) - canto.y());
        auto *nova = new QImage(tamanho, QImage::Format_ARGB32_Premultiplied);
        nova->fill(fundo);
        QPainter q(nova);
        q.setPen(p.pen());
        q.setTransform(QTransform(escala, 0, 0, escala, fracao.x() - canto.x(), fracao.y() - canto.y()));
        for (const QGlyphRun &trecho : std::as_const(l.trechos))
            q.drawGlyphRun(QPointF(0, 0), trecho);
        q.end();
        nova->setDevicePixelRatio(escala);
        guardadas.insert(std::move(chave), nova, std::max<qsizetype>(1, nova->sizeInBytes() / 1024));
        imagem = nova;
        // A picture larger than the whole store was not kept; draw this once from it.
        if (!guardadas.contains(ChaveDeImagem{texto, fonte, p.pen().color().rgba(), fundo.rgba(), fracao, escala}))
            return false;
    }
    // Where the picture's corner falls on the device, back in the painter's terms.
    const QPointF alvo = m.inverted().map(QPointF(inteiro + QPointF(canto)));
    p.drawImage(alvo, *imagem);
    return true;
}

} // namespace

QColor superficieDoCartao(bool escuro)
{
    return escuro ? QColor::fromRgba(0xFF121214) : QColor(Qt::white);
}

double larguraDoTexto(const QFont &fonte, const QString &texto)
{
    return texto.isEmpty() ? 0.0 : linhaPronta(fonte, texto).largura;
}

void desenharTexto(QPainter &p, const QFont &fonte, const QRectF &caixa, int alinhamento, const QString &texto,
                   double corte, const QColor &fundo)
{
    if (texto.isEmpty())
        return;
    // Lines of their own, and painters that cannot take glyph runs, go the long way.
    if (texto.contains(u'\n') || texto.contains(QChar::LineSeparator) || !p.transform().isAffine()) {
        p.save();
        p.setFont(fonte);
        p.drawText(caixa, alinhamento,
                   corte >= 0 ? QFontMetrics(fonte).elidedText(texto, Qt::ElideRight, int(corte)) : texto);
        p.restore();
        return;
    }
    LinhaPronta l = linhaPronta(fonte, texto);
    QString mostrado = texto;
    if (corte >= 0 && l.largura > corte) {
        mostrado = cortado(fonte, texto, int(corte));
        if (mostrado.isEmpty())
            return;
        l = linhaPronta(fonte, mostrado);
    }
    double x = caixa.left(), y = caixa.top();
    if (alinhamento & Qt::AlignRight)
        x = caixa.right() - l.largura;
    else if (alinhamento & Qt::AlignHCenter)
        x = caixa.left() + (caixa.width() - l.largura) / 2;
    if (alinhamento & Qt::AlignBottom)
        y = caixa.bottom() - l.altura;
    else if (alinhamento & Qt::AlignVCenter)
        y = caixa.top() + (caixa.height() - l.altura) / 2;
    // As drawText does: cut to the box only what does not fit in it.
    const bool cortar = !caixa.contains(QRectF(x, y, l.largura, l.altura));
    // A line taller than its box is cut to it; when its ink lies inside all the same, the
    // cut takes nothing and the kept picture serves.
    if (fundo.isValid() && fundo.alpha() == 255 && (!cortar || caixa.contains(l.tinta.translated(x, y)))
        && desenharSobreFundo(p, l, mostrado, fonte, QPointF(x, y), fundo))
        return;
    if (cortar) {
        p.save();
        p.setClipRect(caixa, Qt::IntersectClip);
    }
    for (const QGlyphRun &trecho : std::as_const(l.trechos))
        p.drawGlyphRun(QPointF(x, y), trecho);
    if (cortar)
        p.restore();
}

namespace {

struct ChaveDeDesenho
{
    QString nome;
    QSizeF tamanho;
    QPointF fracao;
    qreal escala;
    bool operator==(const ChaveDeDesenho &o) const
    {
        return tamanho == o.tamanho && fracao == o.fracao && escala == o.escala && nome == o.nome;
    }
};

size_t qHash(const ChaveDeDesenho &c, size_t seed = 0)
{
    return qHashMulti(seed, c.nome, c.tamanho.width(), c.tamanho.height(), c.fracao.x(), c.fracao.y(), c.escala);
}

// Room around a shape in its picture, for the smoothing of its edges.
constexpr int kFolgaDoDesenho = 2;

} // namespace

void desenharGuardado(QPainter &p, const QRectF &caixa, const QString &nome,
                      const std::function<void(QPainter &, const QRectF &)> &desenhar, const QColor &fundo)
{
    const bool opaco = fundo.isValid() && fundo.alpha() == 255;
    const QTransform &m = p.deviceTransform();
    const qreal escala = m.m11();
    // Only a shift, with the screen's even scale, can be copied pixel for pixel.
    if (m.type() > QTransform::TxScale || escala <= 0 || !qFuzzyCompare(escala, m.m22()) || caixa.isEmpty()) {
        p.save();
        desenhar(p, caixa);
        p.restore();
        return;
    }
    // Where the shape falls between device pixels is part of its look.
    const QPointF origem = m.map(caixa.topLeft());
    const QPointF fracao(origem.x() - std::floor(origem.x()), origem.y() - std::floor(origem.y()));
    // Kilobytes of pictures kept: a few hundred small shapes.
    static QCache<ChaveDeDesenho, QImage> guardados(4096);
    ChaveDeDesenho chave{opaco ? nome + u'|' + QString::number(fundo.rgba(), 16) : nome, caixa.size(), fracao, escala};
    const QImage *imagem = guardados.object(chave);
    if (!imagem) {
        const QSize tamanho(int(std::ceil(caixa.width() * escala + fracao.x())) + 2 * kFolgaDoDesenho,
                            int(std::ceil(caixa.height() * escala + fracao.y())) + 2 * kFolgaDoDesenho);
        auto *nova = new QImage(tamanho, QImage::Format_ARGB32_Premultiplied);
        nova->fill(opaco ? fundo : QColor(Qt::transparent));
        QPainter q(nova);
        q.setRenderHint(QPainter::Antialiasing);
        q.translate(kFolgaDoDesenho + fracao.x(), kFolgaDoDesenho + fracao.y());
        q.scale(escala, escala);
        desenhar(q, QRectF(QPointF(0, 0), caixa.size()));
        q.end();
        nova->setDevicePixelRatio(escala);
        const int custo = std::max<qsizetype>(1, nova->sizeInBytes() / 1024);
        if (custo > guardados.maxCost()) {
            delete nova;
            p.save();
            desenhar(p, caixa);
            p.restore();
            return;
        }
        guardados.insert(chave, nova, custo);
        imagem = guardados.object(chave);
    }
    p.drawImage(caixa.topLeft() - (fracao + QPointF(kFolgaDoDesenho, kFolgaDoDesenho)) / escala, *imagem);
}

void caixaArredondada(QPainter &p, const QRectF &caixa, double raioX, double raioY, const QColor &cor)
{
    // Whole numbers only: formatting a real number costs more than the copy saves.
    const QString nome = QStringLiteral("box|") + QString::number(qRound(raioX * 64)) + u'|'
                         + QString::number(qRound(raioY * 64)) + u'|' + QString::number(cor.rgba64().toArgb32());
    desenharGuardado(p, caixa, nome, [&](QPainter &q, const QRectF &r) {
        q.setPen(Qt::NoPen);
        q.setBrush(cor);
        q.drawRoundedRect(r, raioX, raioY);
    });
}

void desenharIcone(QPainter &p, const QRectF &caixa, const QString &nome, int tamanho, const QColor &cor)
{
    const QPen antes = p.pen();
    p.setPen(cor);
    desenharTexto(p, Icon::font(tamanho), caixa, Qt::AlignCenter, Icon::glyph(nome));
    p.setPen(antes);
}

namespace {

QVariantAnimation *novaAnimacao(QWidget *dono, double *progresso, int ms, QEasingCurve curva)
{
    auto *a = new QVariantAnimation(dono);
    a->setStartValue(0.0);
    a->setEndValue(1.0);
    a->setDuration(ms);
    a->setEasingCurve(curva);
    QObject::connect(a, &QVariantAnimation::valueChanged, dono, [dono, progresso](const QVariant &v) {
        *progresso = v.toDouble();
        dono->update();
    });
    return a;
}

// What a chart's builder sets on the widget besides its data: a kept chart takes it from
// its rebuild.
void copiarMedidas(QWidget &para, const QWidget &de)
{
    para.setMinimumSize(de.minimumSize());
    para.setMaximumSize(de.maximumSize());
    para.setSizePolicy(de.sizePolicy());
    para.setAccessibleName(de.accessibleName());
    para.setAccessibleDescription(de.accessibleDescription());
    if (de.testAttribute(Qt::WA_SetFont))
        para.setFont(de.font());
    if (de.testAttribute(Qt::WA_SetPalette))
        para.setPalette(de.palette());
}

// The animation is made on the first change that needs one: a chart that is built, shown
// and replaced by the next reply never owns one.
void iniciar(QVariantAnimation *&a, QWidget *dono, double *progresso, int ms)
{
    if (a)
        a->stop();
    const int d = duracao(ms);
    if (d <= 0) {
        *progresso = 1.0;
        return;
    }
    if (!a)
        a = novaAnimacao(dono, progresso, d, QEasingCurve::Linear);
    *progresso = 0.0;
    a->setDuration(d);
    a->start();
}

// The plot box inside the axis bands.
QRectF caixa(const QRect &r, const EixoY &y, const EixoX &x)
{
    return QRectF(r).adjusted(y.faixa, 6, -6, -x.faixa);
}

// The room kept between two labels of the horizontal axis.
constexpr double kFolgaEntreRotulos = 6;
// Room on either side of a label's text inside its box: a glyph's ink may reach past
// its advance (the hook of a "J", a Tamil vowel sign), and the box must hold all of it.
constexpr double kMargemDoRotulo = 2;

// Where every `passo`-th of `candidatos` lands, each label centred under its point as
// far as the widget allows: the first and last are pushed in from the edges rather than
// cut, and one wider than the whole widget is cut with an ellipsis.
QList<RotuloDoEixoX> colocarRotulos(const QList<RotuloDoEixoX> &candidatos, const QList<double> &centros,
                                    const QList<double> &larguras, qsizetype passo, const QRectF &area)
{
    QList<RotuloDoEixoX> out;
    const auto colocar = [&](qsizetype k) {
        RotuloDoEixoX r = candidatos[k];
        double w = larguras[k];
        if (w > area.width()) {
            w = area.width();
            r.cortado = true;
        }
        const double esquerda = std::clamp(centros[k] - w / 2, area.left(), area.right() - w);
        r.caixa = QRectF(esquerda, r.caixa.top(), w, r.caixa.height());
        return r;
    };
    const auto cabe = [&](const RotuloDoEixoX &r) {
        return out.isEmpty() || out.last().caixa.right() + kFolgaEntreRotulos <= r.caixa.left();
    };
    for (qsizetype k = 0; k < candidatos.size(); k += passo)
        out.append(colocar(k));
    // The latest point matters most on a time axis: it is added when thinning left it
    // out and it has room.
    if (const qsizetype ultimo = candidatos.size() - 1; ultimo > 0 && ultimo % passo != 0) {
        const RotuloDoEixoX r = colocar(ultimo);
        if (cabe(r))
            out.append(r);
    }
    return out;
}

bool seSobrepoem(const QList<RotuloDoEixoX> &rotulos)
{
    for (qsizetype i = 1; i < rotulos.size(); ++i) {
        if (rotulos[i - 1].caixa.right() + kFolgaEntreRotulos > rotulos[i].caixa.left())
            return true;
    }
    return false;
}

QFont fonteDoEixoX(const QFont &base, const EixoX &x)
{
    QFont f = base;
    f.setPixelSize(int(x.tamanhoDoTexto));
    return f;
}

} // namespace

QList<RotuloDoEixoX> disporRotulosDoEixoX(const QRectF &area, const QRectF &box, const EixoX &x, int pontos,
                                         const std::function<double(int)> &centroDe, const QFont &fonte)
{
    if (!x.rotulo || pontos <= 0 || area.width() <= 0)
        return {};
    QList<RotuloDoEixoX> candidatos;
    QList<double> centros, larguras;
    const int intervalo = std::max(1, x.intervalo);
    for (int i = 0; i < pontos; i += intervalo) {
        const QString t = x.rotulo(i);
        if (t.isEmpty())
            continue;
        candidatos.append({i, t, QRectF(0, box.bottom() + 4, 0, std::max(0.0, x.faixa - 4.0)), false});
        centros.append(centroDe(i));
        larguras.append(std::ceil(larguraDoTexto(fonte, t)) + 2 * kMargemDoRotulo);
    }
    // Labels that would touch are thinned out (every second one, every third, ...), so
    // long month names in a narrow chart never run into each other.
    for (qsizetype passo = 1;; ++passo) {
        QList<RotuloDoEixoX> rotulos = colocarRotulos(candidatos, centros, larguras, passo, area);
        if (rotulos.size() <= 1 || !seSobrepoem(rotulos))
            return rotulos;
    }
}

namespace {

void desenharEixos(QPainter &p, const QRectF &box, double minimo, double maximo, const EixoY &y,
                   const QList<RotuloDoEixoX> &rotulosX, const EixoX &x, QColor grade, QColor texto,
                   double alturaDaArea)
{
    QFont f = p.font();
    f.setPixelSize(10);
    p.setFont(f);
    const double span = maximo - minimo;
    if (span > 0 && y.passo > 0) {
        const double first = std::ceil(minimo / y.passo - 1e-9) * y.passo;
        for (double v = first; v <= maximo + 1e-9; v += y.passo) {
            const double py = box.bottom() - (v - minimo) / span * box.height();
            p.setPen(QPen(grade, 1));
            p.drawLine(QPointF(box.left(), std::round(py) + 0.5), QPointF(box.right(), std::round(py) + 0.5));
            if (y.rotulo) {
                const QString t = y.rotulo(v);
                if (!t.isEmpty()) {
                    p.setPen(texto);
                    // The top label stays inside the widget instead of losing its upper half.
                    const double topo = std::clamp(py - 8, 0.0, std::max(0.0, alturaDaArea - 16));
                    desenharTexto(p, f, QRectF(0, topo, y.faixa - 6, 16), Qt::AlignRight | Qt::AlignVCenter, t);
                }
            }
        }
    }
    if (!rotulosX.isEmpty()) {
        const QFont fx = fonteDoEixoX(p.font(), x);
        p.setFont(fx);
        p.setPen(texto);
        for (const RotuloDoEixoX &r : rotulosX) {
            desenharTexto(p, fx, r.caixa, Qt::AlignHCenter | Qt::AlignTop, r.texto,
                          r.cortado ? r.caixa.width() : -1.0);
        }
    }
}

double xDaLinha(const QRectF &box, int i, int n)
{
    return n <= 1 ? box.center().x() : box.left() + box.width() * i / (n - 1);
}

double xDoGrupo(const QRectF &box, int i, int n)
{
    return box.left() + box.width() * (i + 0.5) / std::max(1, n);
}

// The keyboard's way through a chart's hints; a child of the chart. The hint shows in a
// bubble inside the chart, not as a tool tip: Qt takes a tool tip away at the next key.
class LeitorDeDicas : public QObject
{
public:
    explicit LeitorDeDicas(QWidget *grafico) : QObject(grafico), m_grafico(grafico)
    {
        setObjectName(QStringLiteral("chartKeyboardHints"));
        m_bolha = new QLabel(grafico);
        m_bolha->setObjectName(QStringLiteral("chartKeyboardHint"));
        m_bolha->setTextFormat(Qt::PlainText);
        m_bolha->setAttribute(Qt::WA_TransparentForMouseEvents);
        // Dark with white text on either theme, so it reads over any line or bar; its
        // own rule, not the card's colour for labels.
        m_bolha->setStyleSheet(QStringLiteral("QLabel#chartKeyboardHint { background: rgba(17,24,39,235); color: white;"
                                              " border: 1px solid rgba(255,255,255,40); border-radius: 6px;"
                                              " padding: 4px 8px; font-size: 12px; }"));
        m_bolha->hide();
        grafico->installEventFilter(this);
    }
    std::function<QStringList()> dicas;
    std::function<QPoint(int)> onde;
    int atual = -1;

    void mostrar()
    {
        const QStringList d = dicas ? dicas() : QStringList();
        if (d.isEmpty())
            return;
        atual = std::clamp(atual, 0, int(d.size()) - 1);
        m_bolha->setText(d[atual]);
        m_bolha->setMaximumWidth(std::max(80, m_grafico->width() - 8));
        m_bolha->setWordWrap(true);
        m_bolha->adjustSize();
        const QPoint at = onde ? onde(atual) : m_grafico->rect().center();
        const QRect area = m_grafico->rect().adjusted(4, 4, -4, -4);
        QRect r(QPoint(at.x() - m_bolha->width() / 2, at.y() - m_bolha->height() - 8), m_bolha->size());
        r.moveLeft(std::clamp(r.left(), area.left(), std::max(area.left(), area.right() - r.width())));
        r.moveTop(std::clamp(r.top(), area.top(), std::max(area.top(), area.bottom() - r.height())));
        m_bolha->setGeometry(r);
        m_bolha->show();
        m_bolha->raise();
        // A screen reader hears the point through the chart's description.
        m_grafico->setAccessibleDescription(d[atual]);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched != m_grafico)
            return false;
        switch (event->type()) {
        case QEvent::FocusIn:
            mostrar();
            return false;
        case QEvent::FocusOut:
            m_bolha->hide();
            return false;
        case QEvent::KeyPress: {
            auto *k = static_cast<QKeyEvent *>(event);
            const int n = dicas ? int(dicas().size()) : 0;
            if (n == 0 || (k->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier)
                return false;
            int para = atual;
            switch (k->key()) {
            case Qt::Key_Left:
            case Qt::Key_Up: para = std::max(0, atual - 1); break;
            case Qt::Key_Right:
            case Qt::Key_Down: para = std::min(n - 1, atual + 1); break;
            case Qt::Key_Home: para = 0; break;
            case Qt::Key_End: para = n - 1; break;
            default: return false;
            }
            atual = para;
            mostrar();
            k->accept();
            return true;
        }
        default:
            return false;
        }
    }

private:
    QWidget *m_grafico;
    QLabel *m_bolha;
};

LeitorDeDicas *leitorDe(const QWidget *grafico)
{
    return grafico ? grafico->findChild<LeitorDeDicas *>(QStringLiteral("chartKeyboardHints"), Qt::FindDirectChildrenOnly)
                   : nullptr;
}

} // namespace

void lerPorTeclado(QWidget *grafico, std::function<QStringList()> dicas, std::function<QPoint(int)> onde)
{
    if (!grafico)
        return;
    LeitorDeDicas *leitor = leitorDe(grafico);
    if (!leitor)
        leitor = new LeitorDeDicas(grafico);
    leitor->dicas = std::move(dicas);
    leitor->onde = std::move(onde);
    leitor->atual = -1;
    const bool tem = leitor->dicas && !leitor->dicas().isEmpty();
    if (tem) {
        QPointer<LeitorDeDicas> guard(leitor);
        KeyboardAccess::makeActivatable(grafico, [guard] {
            if (guard)
                guard->mostrar();
        }, QAccessible::Chart);
    } else {
        grafico->setFocusPolicy(Qt::NoFocus);
    }
}

int dicaDoTeclado(const QWidget *grafico)
{
    const LeitorDeDicas *leitor = leitorDe(grafico);
    return leitor ? leitor->atual : -1;
}

// ---- Lines

void GraficoDeLinhas::setDicas(const QStringList &dicas)
{
    m_dicas = dicas;
    lerPorTeclado(this, [this] { return m_dicas; }, [this](int i) {
        int pontos = 0;
        for (const Serie &s : std::as_const(m_series))
            pontos = std::max<int>(pontos, s.valores.size());
        const QRectF box = caixa(rect(), m_y, m_x);
        return QPointF(xDaLinha(box, i, pontos), box.center().y()).toPoint();
    });
}

void Rosca::setDicas(const QStringList &dicas)
{
    m_dicas = dicas;
    lerPorTeclado(this, [this] { return m_dicas; }, [this](int) { return rect().center(); });
}

void GraficoDeBarras::setDicas(const QStringList &dicas)
{
    m_dicas = dicas;
    lerPorTeclado(this, [this] { return m_dicas; }, [this](int i) {
        const QRectF box = caixa(rect(), m_y, m_x);
        return QPointF(xDoGrupo(box, i, int(m_grupos.size())), box.center().y()).toPoint();
    });
}

namespace {
void dica(QWidget *w, QMouseEvent *e, const QStringList &dicas, int i)
{
    if (i >= 0 && i < dicas.size())
        QToolTip::showText(e->globalPosition().toPoint(), dicas[i], w);
    else
        QToolTip::hideText();
}
} // namespace

GraficoDeLinhas::GraficoDeLinhas(QWidget *parent) : QWidget(parent)
{
    setMouseTracking(true);
}

void GraficoDeLinhas::definir(QList<Serie> series, EixoY y, EixoX x, double suavidade, QColor grade,
                              QColor textoDosEixos)
{
    m_anteriores = m_series;
    m_series = std::move(series);
    m_y = std::move(y);
    m_x = std::move(x);
    m_suavidade = suavidade;
    m_grade = grade;
    m_texto = textoDosEixos;
    if (!m_anteriores.isEmpty())
        iniciar(m_animacao, this, &m_progresso, 150);
    update();
}

double GraficoDeLinhas::valorMostrado(int serie, int i) const
{
    if (serie < 0 || serie >= m_series.size() || i < 0 || i >= m_series[serie].valores.size())
        return 0;
    const double v = m_series[serie].valores[i];
    if (m_progresso < 1.0 && serie < m_anteriores.size() && i < m_anteriores[serie].valores.size()) {
        const double a = m_anteriores[serie].valores[i];
        return a + (v - a) * m_progresso;
    }
    return v;
}

void GraficoDeLinhas::assumir(const GraficoDeLinhas &outro)
{
    // From what is drawn now, even mid-change.
    QList<Serie> agora = m_series;
    for (int si = 0; si < agora.size(); ++si)
        for (int i = 0; i < agora[si].valores.size(); ++i)
            agora[si].valores[i] = valorMostrado(si, i);
    copiarMedidas(*this, outro);
    definir(outro.m_series, outro.m_y, outro.m_x, outro.m_suavidade, outro.m_grade, outro.m_texto);
    if (!agora.isEmpty())
        m_anteriores = agora;
    setDicas(outro.m_dicas);
}

QList<RotuloDoEixoX> GraficoDeLinhas::rotulosDoEixoX() const
{
    int pontos = 0;
    for (const Serie &s : std::as_const(m_series))
        pontos = std::max<int>(pontos, s.valores.size());
    const QRectF box = caixa(rect(), m_y, m_x);
    return disporRotulosDoEixoX(QRectF(rect()), box, m_x, pontos,
                                [&box, pontos](int i) { return xDaLinha(box, i, pontos); },
                                fonteDoEixoX(font(), m_x));
}

void GraficoDeLinhas::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setClipRect(rect());
    int pontos = 0;
    double lo = std::numeric_limits<double>::max(), hi = std::numeric_limits<double>::lowest();
    for (const Serie &s : std::as_const(m_series)) {
        pontos = std::max<int>(pontos, s.valores.size());
        for (double v : s.valores) {
            lo = std::min(lo, v);
            hi = std::max(hi, v);
        }
    }
    if (pontos == 0)
        return;
    const double minimo = m_y.minimo.value_or(lo);
    double maximo = m_y.maximo.value_or(hi);
    if (maximo <= minimo)
        maximo = minimo + 1;
    const QRectF box = caixa(rect(), m_y, m_x);
    desenharEixos(p, box, minimo, maximo, m_y, rotulosDoEixoX(), m_x, m_grade, m_texto, height());

    for (int si = 0; si < m_series.size(); ++si) {
        const Serie &s = m_series[si];
        const QList<double> *antes = si < m_anteriores.size() ? &m_anteriores[si].valores : nullptr;
        QList<QPointF> pts;
        for (int i = 0; i < s.valores.size(); ++i) {
            double v = s.valores[i];
            if (m_progresso < 1.0 && antes && i < antes->size())
                v = (*antes)[i] + (v - (*antes)[i]) * m_progresso;
            pts.append({xDaLinha(box, i, pontos), box.bottom() - (v - minimo) / (maximo - minimo) * box.height()});
        }
        QPainterPath linha(pts.first());
        for (int i = 1; i < pts.size(); ++i) {
            // Cubic segments whose handles follow the neighbours: a smooth curve through
            // every point, `suavidade` setting how far the handles reach.
            const QPointF p0 = pts[std::max(0, i - 2)], p1 = pts[i - 1], p2 = pts[i],
                          p3 = pts[std::min<int>(pts.size() - 1, i + 1)];
            const QPointF c1 = p1 + (p2 - p0) * m_suavidade;
            const QPointF c2 = p2 - (p3 - p1) * m_suavidade;
            linha.cubicTo(c1, c2, p2);
        }
        if (s.opacidadeArea > 0 && pts.size() > 1) {
            QPainterPath area = linha;
            area.lineTo(pts.last().x(), box.bottom());
            area.lineTo(pts.first().x(), box.bottom());
            area.closeSubpath();
            QColor topo = s.cor;
            topo.setAlphaF(s.opacidadeArea);
            if (s.gradiente) {
                QLinearGradient g(0, box.top(), 0, box.bottom());
                QColor fundo = s.cor;
                fundo.setAlphaF(0);
                g.setColorAt(0, topo);
                g.setColorAt(1, fundo);
                p.fillPath(area, g);
            } else {
                p.fillPath(area, topo);
            }
        }
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(s.cor, s.largura, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        if (pts.size() == 1)
            p.drawPoint(pts.first());
        else
            p.drawPath(linha);
    }
}

// ---- Donut

void GraficoDeLinhas::mouseMoveEvent(QMouseEvent *e)
{
    int pontos = 0;
    for (const Serie &s : std::as_const(m_series))
        pontos = std::max<int>(pontos, s.valores.size());
    const QRectF box = caixa(rect(), m_y, m_x);
    int melhor = -1;
    double distancia = 1e9;
    for (int i = 0; i < pontos; ++i) {
        const double d = std::fabs(xDaLinha(box, i, pontos) - e->position().x());
        if (d < distancia) {
            distancia = d;
            melhor = i;
        }
    }
    dica(this, e, m_dicas, melhor);
}

Rosca::Rosca(QWidget *parent) : QWidget(parent)
{
    setMouseTracking(true);
    setMinimumSize(48, 48);
}

void Rosca::definir(QList<Secao> secoes, double buraco, double minRaio, double maxRaio, double margem)
{
    const bool mudou = !m_secoes.isEmpty();
    // The same sections move from the shares drawn now; others sweep the ring again.
    const QList<double> agora = valoresMostrados();
    m_anteriores.clear();
    if (mudou && secoes.size() == m_secoes.size()) {
        m_anteriores = m_secoes;
        for (int i = 0; i < m_anteriores.size(); ++i)
            m_anteriores[i].valor = agora[i];
    }
    m_secoes = std::move(secoes);
    m_buraco = buraco;
    m_min = minRaio;
    m_max = maxRaio;
    m_margem = margem;
    if (mudou)
        iniciar(m_animacao, this, &m_progresso, 150);
    update();
}

double Rosca::raio() const
{
    return std::clamp(std::min(width(), height()) / 2.0 - m_margem, m_min, m_max);
}

QList<double> Rosca::valoresMostrados() const
{
    QList<double> out;
    const bool movendo = m_progresso < 1.0 && m_anteriores.size() == m_secoes.size();
    for (int i = 0; i < m_secoes.size(); ++i) {
        const double v = m_secoes[i].valor;
        out << (movendo ? m_anteriores[i].valor + (v - m_anteriores[i].valor) * m_progresso : v);
    }
    return out;
}

void Rosca::assumir(const Rosca &outro)
{
    copiarMedidas(*this, outro);
    definir(outro.m_secoes, outro.m_buraco, outro.m_min, outro.m_max, outro.m_margem);
    setDicas(outro.m_dicas);
}

void Rosca::paintEvent(QPaintEvent *)
{
    const bool movendo = m_progresso < 1.0 && m_anteriores.size() == m_secoes.size();
    QList<Secao> secoes = m_secoes;
    if (movendo) {
        const QList<double> agora = valoresMostrados();
        for (int i = 0; i < secoes.size(); ++i)
            secoes[i].valor = agora[i];
    }
    double total = 0;
    for (const Secao &s : std::as_const(secoes))
        total += std::max(0.0, s.valor);
    if (total <= 0)
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const double r = raio();
    const double furo = r * m_buraco;
    const QPointF c = QRectF(rect()).center();
    const QRectF fora(c.x() - r, c.y() - r, 2 * r, 2 * r);
    const QRectF dentro(c.x() - furo, c.y() - furo, 2 * furo, 2 * furo);
    int visiveis = 0;
    for (const Secao &s : std::as_const(secoes))
        visiveis += s.valor > 0;
    // The gap is measured along the middle of the ring, in degrees there.
    const double meio = (r + furo) / 2;
    const double gap = visiveis > 1 ? 3.0 / meio * 180.0 / M_PI : 0.0;
    const double varredura = movendo ? 360.0 : 360.0 * m_progresso;
    double inicio = 90.0; // from the top, clockwise
    for (const Secao &s : std::as_const(secoes)) {
        if (s.valor <= 0)
            continue;
        const double ang = s.valor / total * varredura;
        const double a = std::max(0.0, ang - gap);
        if (visiveis == 1 && (m_progresso >= 1.0 || movendo)) {
            QPainterPath anel;
            anel.addEllipse(fora);
            anel.addEllipse(dentro);
            p.fillPath(anel, s.cor);
        } else if (a > 0) {
            QPainterPath path;
            path.arcMoveTo(fora, inicio - gap / 2);
            path.arcTo(fora, inicio - gap / 2, -a);
            path.arcTo(dentro, inicio - gap / 2 - a, a);
            path.closeSubpath();
            p.fillPath(path, s.cor);
        }
        inicio -= ang;
    }
}

// ---- Bars

void Rosca::mouseMoveEvent(QMouseEvent *e)
{
    const QPointF c = QRectF(rect()).center();
    const QPointF d = e->position() - c;
    const double r = std::hypot(d.x(), d.y());
    if (r > raio() || r < raio() * m_buraco) {
        QToolTip::hideText();
        return;
    }
    // Clockwise from the top, as the sections are drawn.
    double ang = std::atan2(d.x(), -d.y()) * 180.0 / M_PI;
    if (ang < 0)
        ang += 360.0;
    double total = 0;
    for (const Secao &s : std::as_const(m_secoes))
        total += std::max(0.0, s.valor);
    double acc = 0;
    int indice = -1;
    for (int i = 0; i < m_secoes.size() && total > 0; ++i) {
        acc += std::max(0.0, m_secoes[i].valor) / total * 360.0;
        if (ang <= acc) {
            indice = i;
            break;
        }
    }
    dica(this, e, m_dicas, indice);
}

GraficoDeBarras::GraficoDeBarras(QWidget *parent) : QWidget(parent)
{
    setMouseTracking(true);
}

void GraficoDeBarras::definir(QList<Grupo> grupos, QList<QColor> cores, double maximo, EixoY y, EixoX x,
                              QColor grade, QColor textoDosEixos)
{
    const bool mudou = !m_grupos.isEmpty();
    // Each bar moves from the height drawn now (a new bar grows from the axis).
    m_gruposAnteriores.clear();
    for (int g = 0; g < m_grupos.size(); ++g) {
        Grupo agora;
        for (int i = 0; i < m_grupos[g].valores.size(); ++i)
            agora.valores << alturaMostrada(g, i);
        m_gruposAnteriores << agora;
    }
    m_grupos = std::move(grupos);
    m_cores = std::move(cores);
    m_maximo = maximo > 0 ? maximo : 1;
    m_y = std::move(y);
    m_x = std::move(x);
    m_grade = grade;
    m_texto = textoDosEixos;
    if (mudou)
        iniciar(m_animacao, this, &m_progresso, 150);
    update();
}

double GraficoDeBarras::alturaMostrada(int g, int i) const
{
    if (g < 0 || g >= m_grupos.size() || i < 0 || i >= m_grupos[g].valores.size())
        return 0;
    const double alvo = std::max(0.0, m_grupos[g].valores[i]) / m_maximo;
    if (m_progresso >= 1.0)
        return alvo;
    double antes = 0;
    if (g < m_gruposAnteriores.size() && i < m_gruposAnteriores[g].valores.size())
        antes = m_gruposAnteriores[g].valores[i];
    return antes + (alvo - antes) * m_progresso;
}

void GraficoDeBarras::assumir(const GraficoDeBarras &outro)
{
    copiarMedidas(*this, outro);
    definir(outro.m_grupos, outro.m_cores, outro.m_maximo, outro.m_y, outro.m_x, outro.m_grade, outro.m_texto);
    setDicas(outro.m_dicas);
}

QList<RotuloDoEixoX> GraficoDeBarras::rotulosDoEixoX() const
{
    const int grupos = int(m_grupos.size());
    const QRectF box = caixa(rect(), m_y, m_x);
    return disporRotulosDoEixoX(QRectF(rect()), box, m_x, grupos,
                                [&box, grupos](int i) { return xDoGrupo(box, i, grupos); },
                                fonteDoEixoX(font(), m_x));
}

void GraficoDeBarras::paintEvent(QPaintEvent *)
{
    if (m_grupos.isEmpty())
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setClipRect(rect());
    const QRectF box = caixa(rect(), m_y, m_x);
    desenharEixos(p, box, 0, m_maximo, m_y, rotulosDoEixoX(), m_x, m_grade, m_texto, height());
    constexpr double kLargura = 8, kIntervalo = 3, kRaio = 3;
    for (int g = 0; g < m_grupos.size(); ++g) {
        const QList<double> &vs = m_grupos[g].valores;
        const double total = vs.size() * kLargura + std::max<qsizetype>(0, vs.size() - 1) * kIntervalo;
        double x = xDoGrupo(box, g, m_grupos.size()) - total / 2;
        for (int i = 0; i < vs.size(); ++i, x += kLargura + kIntervalo) {
            const double h = alturaMostrada(g, i) * box.height();
            if (h <= 0)
                continue;
            const QRectF bar(x, box.bottom() - h, kLargura, h);
            // Rounded at the top only: a rounded rectangle with its lower half squared off.
            const double rr = std::min(kRaio, h);
            QPainterPath path;
            path.moveTo(bar.left(), bar.bottom());
            path.lineTo(bar.left(), bar.top() + rr);
            path.quadTo(bar.left(), bar.top(), bar.left() + rr, bar.top());
            path.lineTo(bar.right() - rr, bar.top());
            path.quadTo(bar.right(), bar.top(), bar.right(), bar.top() + rr);
            path.lineTo(bar.right(), bar.bottom());
            path.closeSubpath();
            p.fillPath(path, i < m_cores.size() ? m_cores[i] : QColor(Qt::gray));
        }
    }
}

void GraficoDeBarras::mouseMoveEvent(QMouseEvent *e)
{
    const QRectF box = caixa(rect(), m_y, m_x);
    const int n = int(m_grupos.size());
    const int i = n > 0 && box.width() > 0 ? int((e->position().x() - box.left()) / box.width() * n) : -1;
    dica(this, e, m_dicas, i >= 0 && i < n ? i : -1);
}

// ---- Horizontal bar row

namespace {

template<typename Grafico>
int manterDoTipo(QWidget *velho, QWidget *novo)
{
    int mantidos = 0;
    const QList<Grafico *> novos = novo->findChildren<Grafico *>();
    for (Grafico *fresco : novos) {
        if (fresco->objectName().isEmpty())
            continue;
        Grafico *antigo = velho->findChild<Grafico *>(fresco->objectName());
        QWidget *lugar = fresco->parentWidget();
        if (!antigo || !lugar)
            continue;
        // Out of the old block's layout first; the new one then takes it in the rebuild's place.
        if (QWidget *antes = antigo->parentWidget(); antes && antes->layout())
            antes->layout()->removeWidget(antigo);
        bool trocado = false;
        if (lugar->layout()) {
            if (QLayoutItem *item = lugar->layout()->replaceWidget(fresco, antigo)) {
                delete item;
                trocado = true;
            }
        } else if (lugar->metaObject()->indexOfMethod("trocarCorpo(QWidget*,QWidget*)") >= 0) {
            // A card that places its body itself.
            QMetaObject::invokeMethod(lugar, "trocarCorpo", Qt::DirectConnection, Q_RETURN_ARG(bool, trocado),
                                      Q_ARG(QWidget *, fresco), Q_ARG(QWidget *, antigo));
        }
        if (!trocado)
            continue;
        antigo->assumir(*fresco);
        antigo->show();
        fresco->hide();
        fresco->deleteLater();
        ++mantidos;
    }
    return mantidos;
}

} // namespace

int manterGraficos(QWidget *velho, QWidget *novo)
{
    if (!velho || !novo || velho == novo)
        return 0;
    return manterDoTipo<GraficoDeLinhas>(velho, novo) + manterDoTipo<Rosca>(velho, novo)
           + manterDoTipo<GraficoDeBarras>(velho, novo);
}

double parcelaDaBarra(int valor, int maximo, double proporcao)
{
    if (proporcao >= 0)
        return proporcao;
    return maximo == 0 ? 0.0 : double(valor) / double(maximo);
}

BarraHorizontal::BarraHorizontal(const QString &rotulo, double parcela, const QString &valorTexto,
                                 const QColor &cor, bool escuro, QWidget *parent)
    : QWidget(parent), m_rotulo(rotulo), m_parcela(parcela), m_valor(valorTexto), m_cor(cor), m_escuro(escuro)
{
    setMinimumHeight(16);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFixedHeight(20);
    setAccessibleName(rotulo + QStringLiteral(": ") + valorTexto);
}

QFont BarraHorizontal::fonteDoRotulo() const
{
    QFont f = font();
    f.setPixelSize(11);
    return f;
}

int BarraHorizontal::larguraDoRotulo(int largura)
{
    return std::clamp(int(std::lround(largura * 0.38)), 104, 190);
}

bool BarraHorizontal::rotuloCortado() const
{
    return qRound(larguraDoTexto(fonteDoRotulo(), m_rotulo)) > larguraDoRotulo(width()) - 6;
}

QString BarraHorizontal::dicaDoRotulo() const
{
    // The label column keeps one width so the bars of a card line up; a label cut to it
    // reads whole on hover. Names come from the service, so the tooltip is plain text
    // (a plain tooltip is never wrapped, so it needs no markup to stay on one line).
    return rotuloCortado() ? m_rotulo : QString();
}

bool BarraHorizontal::event(QEvent *e)
{
    if (e->type() == QEvent::ToolTip) {
        const QString dica = dicaDoRotulo();
        if (dica.isEmpty())
            QToolTip::hideText();
        else
            QToolTip::showText(static_cast<QHelpEvent *>(e)->globalPos(), dica, this);
        return true;
    }
    return QWidget::event(e);
}

void BarraHorizontal::definir(const QString &rotulo, double parcela, const QString &valorTexto, const QColor &cor)
{
    m_rotulo = rotulo;
    m_valor = valorTexto;
    m_cor = cor;
    setAccessibleName(rotulo + QStringLiteral(": ") + valorTexto);
    if (parcela != m_parcela) {
        m_parcela = parcela;
        if (m_mostrouUmaVez)
            animarPara(parcela);
    }
    update();
}

double BarraHorizontal::larguraDoPreenchimento(double parcela, double largura)
{
    if (!std::isfinite(parcela))
        parcela = 0;
    return std::clamp(parcela * largura, std::min(3.0, largura), largura);
}

void BarraHorizontal::animarPara(double alvo)
{
    if (m_animacao)
        m_animacao->stop();
    const int ms = duracao(420);
    if (ms <= 0) {
        m_mostrada = alvo;
        update();
        return;
    }
    if (!m_animacao) {
        m_animacao = new QVariantAnimation(this);
        m_animacao->setEasingCurve(QEasingCurve::OutCubic);
        connect(m_animacao, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
            m_mostrada = v.toDouble();
            update();
        });
    }
    m_animacao->setStartValue(m_mostrada);
    m_animacao->setEndValue(alvo);
    m_animacao->setDuration(ms);
    m_animacao->start();
}

void BarraHorizontal::showEvent(QShowEvent *)
{
    if (!m_mostrouUmaVez) {
        m_mostrouUmaVez = true;
        m_mostrada = m_inicio;
        animarPara(m_parcela);
    }
}

void BarraHorizontal::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const int kRotulo = larguraDoRotulo(width());
    constexpr int kValor = 30, kGap = 10, kTrilho = 16;
    const QFont f = fonteDoRotulo();
    p.setFont(f);
    p.setPen(m_escuro ? QColor(0x9C, 0xA3, 0xAF) : QColor(0x6B, 0x72, 0x80));
    const QRect rotulo(0, 0, kRotulo - 6, height());
    const QColor superficie = superficieDoCartao(m_escuro);
    desenharTexto(p, f, QRectF(rotulo), Qt::AlignVCenter | Qt::AlignLeft, m_rotulo, rotulo.width(), superficie);
    QFont b = f;
    b.setPixelSize(12);
    b.setBold(true);
    // The value column is 30 wide; a longer value (money with its count) widens it
    // rather than running over the bar.
    const int valorW = std::max(kValor, qRound(larguraDoTexto(b, m_valor)) + 2);
    const double trilhoW = std::max(0, width() - kRotulo - kGap - valorW);
    const QRectF trilho(kRotulo, (height() - kTrilho) / 2.0, trilhoW, kTrilho);
    QColor fundo = m_escuro ? QColor(Qt::white) : QColor(Qt::black);
    fundo.setAlphaF(0.05);
    caixaArredondada(p, trilho, kTrilho / 2.0, kTrilho / 2.0, fundo);
    const double w = larguraDoPreenchimento(m_mostrada, trilhoW);
    const QRectF preenchimento(trilho.left(), trilho.top(), w, kTrilho);
    if (m_animacao && m_animacao->state() == QAbstractAnimation::Running) {
        // Every frame has its own width: drawn, not kept.
        p.setPen(Qt::NoPen);
        p.setBrush(m_cor);
        p.drawRoundedRect(preenchimento, std::min(w, double(kTrilho)) / 2.0, kTrilho / 2.0);
    } else {
        caixaArredondada(p, preenchimento, std::min(w, double(kTrilho)) / 2.0, kTrilho / 2.0, m_cor);
    }
    p.setFont(b);
    p.setPen(m_escuro ? QColor(Qt::white) : QColor(Qt::black));
    desenharTexto(p, b, QRectF(width() - valorW, 0, valorW, height()), Qt::AlignVCenter | Qt::AlignRight, m_valor, -1,
                  superficie);
}

} // namespace ChartKit
