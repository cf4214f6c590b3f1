#include "widgets/dashboards/dashboard_blocks.h"


#include "l10n/l10n.h"
#include "widgets/common/adaptive_panel_modal.h"
#include "widgets/common/capped_label.h"
#include "widgets/common/icon.h"
#include "widgets/common/roving_focus.h"
#include "widgets/common/spinner.h"
#include "widgets/common/wrap_layout.h"
#include "widgets/dashboards/chart_kit.h"
#include "widgets/dashboards/dashboard_chip.h"

#include <QAbstractButton>
#include <QApplication>
#include <QChildEvent>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QCache>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QScrollBar>
#include <QVariantAnimation>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace Painel {

Tons Tons::de(bool escuro)
{
    Tons t;
    t.escuro = escuro;
    t.texto = escuro ? QColor(Qt::white) : QColor(Qt::black);
    t.secundario = escuro ? cor(0xFF9CA3AF) : cor(0xFF6B7280);
    t.linha = escuro ? cor(0xFF27272A) : cor(0xFFE5E7EB);
    t.superficie = ChartKit::superficieDoCartao(escuro);
    t.verde = cor(kVerde);
    return t;
}

QColor cor(std::uint32_t argb, double alfa)
{
    QColor c = QColor::fromRgba(argb);
    if (alfa < 1.0)
        c.setAlphaF(c.alphaF() * alfa);
    return c;
}

void desenharDecoracao(QPainter &p, const QRectF &caixa, bool escuro)
{
    p.setRenderHint(QPainter::Antialiasing);
    const Tons t = Tons::de(escuro);
    if (!escuro) {
        // A soft shadow 4 below: a few widening rings of faint black stand in for a blur.
        for (int i = 0; i < 4; ++i) {
            QColor s(0, 0, 0);
            s.setAlphaF(0.045 / 2.5);
            p.setPen(Qt::NoPen);
            p.setBrush(s);
            p.drawRoundedRect(caixa.adjusted(-i * 0.5, 1 + i, i * 0.5, std::min(double(kSombra), 1.0 + i)), 16 + i, 16 + i);
        }
    }
    p.setPen(QPen(t.linha, 1));
    p.setBrush(t.superficie);
    p.drawRoundedRect(caixa.adjusted(0.5, 0.5, -0.5, -0.5), 16, 16);
}

namespace {

// Room around the box in a cached picture: the shadow's rings and the edge's smoothing.
constexpr int kFolga = 2 + kSombra;

struct ChaveDaDecoracao
{
    QSizeF tamanho;
    QPointF fracao;
    qreal escala;
    bool escuro;
    bool operator==(const ChaveDaDecoracao &o) const
    {
        return tamanho == o.tamanho && fracao == o.fracao && escala == o.escala && escuro == o.escuro;
    }
};

size_t qHash(const ChaveDaDecoracao &c, size_t seed = 0)
{
    return qHashMulti(seed, c.tamanho.width(), c.tamanho.height(), c.fracao.x(), c.fracao.y(), c.escala, c.escuro);
}

} // namespace

void pintarDecoracao(QPainter &p, const QRectF &caixa, bool escuro)
{
    p.setRenderHint(QPainter::Antialiasing);
    const QTransform &m = p.deviceTransform();
    // A dashboard draws dozens of cards of a handful of sizes, and an antialiased round
    // box is among the dearest things it paints: each look is drawn once into a picture
    // and copied from then on. Only a shift, with the screen's even scale, can be copied
    // pixel for pixel; under any other transform the box is drawn as it is.
    const qreal escala = m.m11();
    if (m.type() > QTransform::TxScale || escala <= 0 || !qFuzzyCompare(escala, m.m22()) || caixa.isEmpty()) {
        desenharDecoracao(p, caixa, escuro);
        return;
    }
    // Where the box falls between device pixels is part of its look.
    const QPointF origem = m.map(caixa.topLeft());
    const QPointF fracao(origem.x() - std::floor(origem.x()), origem.y() - std::floor(origem.y()));
    const ChaveDaDecoracao chave{caixa.size(), fracao, escala, escuro};
    static QCache<ChaveDaDecoracao, QImage> cache(48);
    QImage *imagem = cache.object(chave);
    if (!imagem) {
        // In device pixels, so the copy is the drawing itself whatever the screen's scale.
        const QSize tamanho(int(std::ceil(caixa.width() * escala + fracao.x())) + 2 * kFolga,
                            int(std::ceil(caixa.height() * escala + fracao.y())) + 2 * kFolga);
        imagem = new QImage(tamanho, QImage::Format_ARGB32_Premultiplied);
        imagem->fill(Qt::transparent);
        QPainter q(imagem);
        q.translate(kFolga + fracao.x(), kFolga + fracao.y());
        q.scale(escala, escala);
        desenharDecoracao(q, QRectF(QPointF(0, 0), caixa.size()), escuro);
        q.end();
        imagem->setDevicePixelRatio(escala);
        cache.insert(chave, imagem);
    }
    // The picture's corner lands on the device pixel left of and above the box, less the
    // room around it.
    p.drawImage(caixa.topLeft() - (fracao + QPointF(kFolga, kFolga)) / escala, *imagem);
    // Callers go on with the pen and brush the box was drawn with.
    const Tons t = Tons::de(escuro);
    p.setPen(QPen(t.linha, 1));
    p.setBrush(t.superficie);
}

// ---- One-line label

RotuloCortado::RotuloCortado(const QString &texto, const QFont &fonte, const QColor &c, QWidget *parent,
                             Qt::Alignment alinhamento)
    : QWidget(parent), m_texto(texto), m_cor(c), m_alinhamento(alinhamento)
{
    setFont(fonte);
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    setFixedHeight(fontMetrics().height() + 1);
    setAccessibleName(texto);
}

void RotuloCortado::setTexto(const QString &texto)
{
    m_texto = texto;
    setAccessibleName(texto);
    updateGeometry();
    update();
}

QSize RotuloCortado::sizeHint() const
{
    return {qRound(ChartKit::larguraDoTexto(font(), m_texto)) + 2, fontMetrics().height() + 1};
}

QSize RotuloCortado::minimumSizeHint() const
{
    return {20, fontMetrics().height() + 1};
}

void RotuloCortado::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setPen(m_cor);
    ChartKit::desenharTexto(p, font(), QRectF(rect()), int(m_alinhamento), m_texto, width());
}

// ---- Cards

CartaoPainel::CartaoPainel(bool escuro, QWidget *parent) : QWidget(parent), m_escuro(escuro)
{
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
}

void CartaoPainel::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    pintarDecoracao(p, QRectF(rect()).adjusted(0, 0, 0, -kSombra), m_escuro);
}

namespace {

QFont fonte(const QWidget *w, double px, int peso = QFont::Normal, double espacamento = 0)
{
    QFont f = w ? w->font() : QFont();
    f.setPixelSize(int(std::lround(px)));
    f.setWeight(QFont::Weight(peso));
    if (espacamento != 0)
        f.setLetterSpacing(QFont::AbsoluteSpacing, espacamento);
    return f;
}

} // namespace

ChartCard::ChartCard(bool escuro, const QString &titulo, const QString &subtitulo, const QString &icone, int altura,
                     QWidget *corpo, QWidget *acessorio, QWidget *parent)
    : CartaoPainel(escuro, parent), m_titulo(titulo), m_subtitulo(subtitulo), m_icone(icone), m_corpo(corpo),
      m_acessorio(acessorio), m_altura(std::max(0, altura))
{
    setAccessibleName(titulo);
    setAccessibleDescription(subtitulo);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    if (m_corpo)
        m_corpo->setParent(this);
    if (m_acessorio)
        m_acessorio->setParent(this);
}

QFont ChartCard::fonteTitulo() const
{
    return fonte(this, 13.5, QFont::Bold, -0.1);
}

QFont ChartCard::fonteSubtitulo() const
{
    return fonte(this, 11.5);
}

int ChartCard::alturaDoCabecalho() const
{
    if (m_alturaDosTextos < 0)
        m_alturaDosTextos = QFontMetrics(fonteTitulo()).height() + 1 + QFontMetrics(fonteSubtitulo()).height();
    int h = std::max(26, m_alturaDosTextos);
    if (m_acessorio)
        h = std::max(h, m_acessorio->heightForWidth(std::min(260, std::max(0, width() / 2))));
    return h;
}

QSize ChartCard::sizeHint() const
{
    return {320, 14 + alturaDoCabecalho() + 25 + m_altura + 16 + kSombra};
}

QSize ChartCard::minimumSizeHint() const
{
    return {120, sizeHint().height()};
}

void ChartCard::setAltura(int altura)
{
    altura = std::max(0, altura);
    if (altura == m_altura)
        return;
    m_altura = altura;
    updateGeometry();
    resizeEvent(nullptr);
}

bool ChartCard::trocarCorpo(QWidget *de, QWidget *para)
{
    if (!de || !para || de != m_corpo)
        return false;
    const QRect lugar = de->geometry();
    para->setParent(this);
    m_corpo = para;
    para->setGeometry(lugar);
    return true;
}

void ChartCard::childEvent(QChildEvent *e)
{
    // A body taken by another card is no longer this one's.
    if (e->removed() && e->child() == m_corpo)
        m_corpo = nullptr;
    CartaoPainel::childEvent(e);
}

void ChartCard::resizeEvent(QResizeEvent *)
{
    const int cab = alturaDoCabecalho();
    const int larguraUtil = std::max(0, width() - 32);
    if (m_acessorio) {
        const int w = std::min(m_acessorio->sizeHint().width(), std::min(260, larguraUtil / 2));
        m_acessorio->setGeometry(16 + larguraUtil - w, 14 + 2, w, m_acessorio->heightForWidth(w) > 0
                                                                    ? m_acessorio->heightForWidth(w)
                                                                    : m_acessorio->sizeHint().height());
    }
    if (m_corpo)
        m_corpo->setGeometry(16, 14 + cab + 25, larguraUtil, m_altura);
}

void ChartCard::changeEvent(QEvent *e)
{
    if (e->type() == QEvent::FontChange) {
        m_alturaDosTextos = -1;
        updateGeometry();
    }
    CartaoPainel::changeEvent(e);
}

void ChartCard::paintEvent(QPaintEvent *e)
{
    CartaoPainel::paintEvent(e);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const Tons t = Tons::de(escuro());
    const QRectF box(16, 14, 26, 26);
    QColor caixa = t.texto;
    caixa.setAlphaF(0.055);
    // The icon in its box, on the card's surface: one picture per icon and look.
    ChartKit::desenharGuardado(
        p, box, QStringLiteral("cardIcon|%1|%2|%3").arg(m_icone).arg(caixa.rgba(), 0, 16).arg(t.secundario.rgba(), 0, 16),
        [&](QPainter &q, const QRectF &r) {
            q.setPen(Qt::NoPen);
            q.setBrush(caixa);
            q.drawRoundedRect(r, 8, 8);
            ChartKit::desenharIcone(q, r, m_icone, 14, t.secundario);
        },
        t.superficie);
    const int x = 16 + 26 + 9;
    int livre = width() - 16 - x;
    if (m_acessorio)
        livre -= m_acessorio->width() + 8;
    const QFont ft = fonteTitulo(), fs = fonteSubtitulo();
    const QFontMetrics mt(ft), ms(fs);
    p.setPen(t.texto);
    ChartKit::desenharTexto(p, ft, QRectF(x, 14, std::max(0, livre), mt.height()), Qt::AlignLeft | Qt::AlignVCenter,
                            m_titulo, std::max(0, livre), t.superficie);
    p.setPen(t.secundario);
    ChartKit::desenharTexto(p, fs, QRectF(x, 14 + mt.height() + 1, std::max(0, livre), ms.height()),
                            Qt::AlignLeft | Qt::AlignVCenter, m_subtitulo, std::max(0, livre), t.superficie);
    QColor div = t.linha;
    div.setAlphaF(0.7);
    const int y = 14 + alturaDoCabecalho() + 12;
    p.fillRect(QRect(16, y, std::max(0, width() - 32), 1), div);
}

QWidget *chartEmpty(const QString &mensagem, bool escuro, QWidget *parent)
{
    const Tons t = Tons::de(escuro);
    auto *w = new QWidget(parent);
    w->setObjectName(QStringLiteral("chartEmpty"));
    auto *col = new QVBoxLayout(w);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(8);
    col->addStretch(1);
    col->addWidget(Icon::label(QStringLiteral("insert_chart_outlined"), 26, t.secundario, w), 0, Qt::AlignHCenter);
    auto *m = new QLabel(mensagem, w);
    m->setObjectName(QStringLiteral("chartEmptyMessage"));
    m->setTextFormat(Qt::PlainText);
    m->setAlignment(Qt::AlignCenter);
    m->setWordWrap(true);
    m->setFont(fonte(w, 12.5));
    corDoTexto(m, t.secundario);
    col->addWidget(m);
    col->addStretch(1);
    return w;
}

// ---- Number tile

StatTile::StatTile(bool escuro, const QString &valor, const QString &rotulo, const QString &icone,
                   std::optional<QString> etiqueta, std::optional<QColor> c, QWidget *parent)
    : QWidget(parent), m_escuro(escuro), m_valor(valor), m_rotulo(rotulo), m_icone(icone),
      m_etiqueta(std::move(etiqueta)), m_cor(c.value_or(cor(kVerde)))
{
    setObjectName(QStringLiteral("statTile"));
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    nomear();
}

void StatTile::nomear()
{
    setAccessibleName(m_etiqueta ? m_rotulo + QStringLiteral(": ") + m_valor + QStringLiteral(" (") + *m_etiqueta + u')'
                                 : m_rotulo + QStringLiteral(": ") + m_valor);
}

void StatTile::definir(const QString &valor, const QString &rotulo, const QString &icone,
                       std::optional<QString> etiqueta, std::optional<QColor> c)
{
    const QColor acento = c.value_or(cor(kVerde));
    if (valor == m_valor && rotulo == m_rotulo && icone == m_icone && etiqueta == m_etiqueta && acento == m_cor)
        return;
    const bool outraEtiqueta = etiqueta != m_etiqueta;
    m_valor = valor;
    m_rotulo = rotulo;
    m_icone = icone;
    m_etiqueta = std::move(etiqueta);
    m_cor = acento;
    nomear();
    if (outraEtiqueta) {
        // Another tag may need the lines under the icon, or no longer need them.
        m_larguraDaEtiqueta = -1;
        updateGeometry();
    }
    update();
}

void StatTile::assumir(const StatTile &outro)
{
    definir(outro.m_valor, outro.m_rotulo, outro.m_icone, outro.m_etiqueta, outro.m_cor);
}

QFont StatTile::fonteDaEtiqueta() const
{
    return fonte(this, 10, QFont::DemiBold);
}

namespace {
// The tile's inner box: 14 in from the sides, 13 from the top, 14 from the bottom above the shadow.
constexpr int kDentroX = 14, kDentroTopo = 13, kDentroBase = 14;
constexpr int kIcone = 28, kEspacoEtiqueta = 8, kLinhaEtiqueta = 20;
} // namespace

double StatTile::larguraDaEtiqueta() const
{
    if (m_larguraDaEtiqueta < 0)
        m_larguraDaEtiqueta = m_etiqueta ? QFontMetricsF(fonteDaEtiqueta()).horizontalAdvance(*m_etiqueta) : 0;
    return m_larguraDaEtiqueta;
}

void StatTile::changeEvent(QEvent *e)
{
    if (e->type() == QEvent::FontChange) {
        m_larguraDaEtiqueta = -1;
        updateGeometry();
    }
    QWidget::changeEvent(e);
}

bool StatTile::etiquetaAoLado(int largura) const
{
    if (!m_etiqueta)
        return true;
    const double maxW = largura - 2 * kDentroX - kIcone - kEspacoEtiqueta;
    return larguraDaEtiqueta() + 16 <= maxW;
}

QRectF StatTile::pilulaAbaixo(int largura, int *linhas) const
{
    const int util = std::max(20, largura - 2 * kDentroX - 16);
    const QFontMetrics fm(fonteDaEtiqueta());
    QRect r = fm.boundingRect(QRect(0, 0, util, 1 << 16), Qt::TextWordWrap, *m_etiqueta);
    // A word longer than the line (a long Tamil compound) breaks inside the word instead.
    if (r.width() > util)
        r = fm.boundingRect(QRect(0, 0, util, 1 << 16), Qt::TextWrapAnywhere, *m_etiqueta);
    const int n = std::max(1, int(std::lround(double(r.height()) / fm.lineSpacing())));
    if (linhas)
        *linhas = n;
    const double h = n == 1 ? kLinhaEtiqueta : r.height() + 8;
    return QRectF(0, kIcone + kEspacoEtiqueta, std::min(util, r.width()) + 16, h);
}

int StatTile::heightForWidth(int largura) const
{
    if (etiquetaAoLado(largura))
        return kAltura;
    return kAltura + kEspacoEtiqueta + int(std::ceil(pilulaAbaixo(largura).height()));
}

void StatTile::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    const QRectF caixa = QRectF(rect()).adjusted(0, 0, 0, -kSombra);
    pintarDecoracao(p, caixa, m_escuro);
    const Tons t = Tons::de(m_escuro);
    const QRectF dentro = caixa.adjusted(kDentroX, kDentroTopo, -kDentroX, -kDentroBase);
    // Icon box in the accent.
    const QRectF box(dentro.left(), dentro.top(), kIcone, kIcone);
    QColor fundo = m_cor;
    fundo.setAlphaF(0.12);
    // The icon in its box, on the tile's surface: one picture per icon and look.
    ChartKit::desenharGuardado(
        p, box, QStringLiteral("tileIcon|%1|%2").arg(m_icone).arg(m_cor.rgba(), 0, 16),
        [&](QPainter &q, const QRectF &r) {
            q.setPen(Qt::NoPen);
            q.setBrush(fundo);
            q.drawRoundedRect(r, 9, 9);
            ChartKit::desenharIcone(q, r, m_icone, 15, m_cor);
        },
        t.superficie);
    p.setPen(Qt::NoPen);
    if (m_etiqueta) {
        const QFont f = fonteDaEtiqueta();
        QColor pf = m_cor;
        pf.setAlphaF(0.10);
        p.setBrush(pf);
        p.setFont(f);
        if (etiquetaAoLado(width())) {
            const double w = larguraDaEtiqueta() + 16;
            const QRectF pill(dentro.right() - w, box.center().y() - kLinhaEtiqueta / 2.0, w, kLinhaEtiqueta);
            // The tag on its pill, on the tile's surface, as one picture.
            const QString etiqueta = *m_etiqueta;
            ChartKit::desenharGuardado(
                p, pill, QStringLiteral("tileTag|%1|%2|").arg(m_cor.rgba(), 0, 16).arg(f.key()) + etiqueta,
                [&](QPainter &q, const QRectF &r) {
                    q.setPen(Qt::NoPen);
                    q.setBrush(pf);
                    q.drawRoundedRect(r, 10, 10);
                    q.setPen(m_cor);
                    ChartKit::desenharTexto(q, f, r, Qt::AlignCenter, etiqueta);
                },
                t.superficie);
        } else {
            int linhas = 1;
            const QRectF pill = pilulaAbaixo(width(), &linhas).translated(dentro.topLeft());
            p.drawRoundedRect(pill, linhas == 1 ? 10 : 8, linhas == 1 ? 10 : 8);
            p.setPen(m_cor);
            const QRectF texto = pill.adjusted(8, 0, -8, 0);
            const QFontMetrics fm(f);
            const int quebra = fm.boundingRect(QRect(0, 0, int(texto.width()) + 1, 1 << 16), Qt::TextWordWrap,
                                               *m_etiqueta).width() > texto.width() + 1
                                   ? Qt::TextWrapAnywhere
                                   : Qt::TextWordWrap;
            p.drawText(texto.adjusted(0, 0, 1, 0), int(Qt::AlignLeft | Qt::AlignVCenter) | quebra, *m_etiqueta);
        }
    }
    // Label at the bottom, the value above it, scaled down to the width.
    const QFont rf = fonte(this, 11.5, QFont::Medium);
    const QFontMetrics rfm(rf);
    const QRectF rotulo(dentro.left(), dentro.bottom() - rfm.height(), dentro.width(), rfm.height());
    p.setPen(t.secundario);
    ChartKit::desenharTexto(p, rf, rotulo, Qt::AlignLeft | Qt::AlignVCenter, m_rotulo, int(rotulo.width()), t.superficie);
    QFont vf = fonte(this, 27, QFont::ExtraBold, -0.9);
    const double largura = ChartKit::larguraDoTexto(vf, m_valor);
    if (largura > dentro.width() && largura > 0)
        vf.setPixelSize(std::max(10, int(std::floor(27 * dentro.width() / largura))));
    const QRectF valor(dentro.left(), rotulo.top() - 4 - 28, dentro.width(), 28);
    p.setPen(t.texto);
    ChartKit::desenharTexto(p, vf, valor, Qt::AlignLeft | Qt::AlignBottom, m_valor, -1, t.superficie);
}

// ---- Headings and small pieces

void corDoTexto(QLabel *label, const QColor &c)
{
    QPalette pal = label->palette();
    pal.setColor(QPalette::WindowText, c);
    label->setPalette(pal);
    label->setStyleSheet(QStringLiteral("color: rgba(%1, %2, %3, %4);").arg(c.red()).arg(c.green()).arg(c.blue()).arg(c.alpha()));
}

QWidget *sectionTitle(const QString &titulo, const QString &subtitulo, const QString &icone, bool escuro,
                      QWidget *parent)
{
    const Tons t = Tons::de(escuro);
    auto *w = new QWidget(parent);
    w->setObjectName(QStringLiteral("dashboardSectionTitle"));
    w->setAccessibleName(titulo);
    auto *row = new QHBoxLayout(w);
    row->setContentsMargins(0, 0, 0, 10);
    row->setSpacing(8);
    row->addWidget(Icon::label(icone, 16, t.secundario, w), 0, Qt::AlignTop);
    auto *col = new QVBoxLayout;
    col->setSpacing(1);
    auto *title = new QLabel(titulo, w);
    title->setObjectName(QStringLiteral("sectionTitleText"));
    title->setTextFormat(Qt::PlainText);
    title->setFont(fonte(w, 14.5, QFont::ExtraBold, -0.2));
    auto *sub = new QLabel(subtitulo, w);
    sub->setObjectName(QStringLiteral("sectionSubtitle"));
    sub->setTextFormat(Qt::PlainText);
    sub->setWordWrap(true);
    sub->setFont(fonte(w, 11.5));
    corDoTexto(title, t.texto);
    corDoTexto(sub, t.secundario);
    col->addWidget(title);
    col->addWidget(sub);
    row->addLayout(col, 1);
    return w;
}

QWidget *trophyBadge(int posicao, QWidget *parent)
{
    static constexpr std::uint32_t kCores[] = {kOuro, kPrata, kBronze};
    if (posicao < 1 || posicao > 3)
        return nullptr;
    auto *l = Icon::label(QStringLiteral("emoji_events"), 14, cor(kCores[posicao - 1]), parent);
    l->setObjectName(QStringLiteral("trophyBadge"));
    return l;
}

// ---- Faded list

namespace {

class Borda : public QWidget
{
public:
    Borda(QColor superficie, bool topo, QWidget *parent) : QWidget(parent), m_cor(superficie), m_topo(topo)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setFixedHeight(14);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        QLinearGradient g(0, 0, 0, height());
        QColor clear = m_cor;
        clear.setAlphaF(0);
        g.setColorAt(m_topo ? 0 : 1, m_cor);
        g.setColorAt(m_topo ? 1 : 0, clear);
        p.fillRect(rect(), g);
    }

private:
    QColor m_cor;
    bool m_topo;
};

} // namespace

FadedScrollList::FadedScrollList(bool escuro, int quantidade, const std::function<QWidget *(int)> &construirItem,
                                 int espaco, QWidget *parent)
    : QWidget(parent), m_quantidade(quantidade)
{
    m_area = new QScrollArea(this);
    m_area->setFrameShape(QFrame::NoFrame);
    m_area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_area->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_area->setWidgetResizable(true);
    m_area->viewport()->setAutoFillBackground(false);
    auto *conteudo = new QWidget;
    conteudo->setAutoFillBackground(false);
    auto *col = new QVBoxLayout(conteudo);
    col->setContentsMargins(0, 4, 0, 4);
    col->setSpacing(espaco);
    for (int i = 0; i < quantidade; ++i)
        col->addWidget(construirItem(i));
    col->addStretch(1);
    m_area->setWidget(conteudo);
    // A scroll area fills the widget it is given with the window's colour; the rows sit
    // on the card's surface, which the edges fade into.
    conteudo->setAutoFillBackground(false);
    const Tons t = Tons::de(escuro);
    m_topo = new Borda(t.superficie, true, this);
    m_base = new Borda(t.superficie, false, this);
}

void FadedScrollList::resizeEvent(QResizeEvent *)
{
    m_area->setGeometry(rect());
    m_topo->setGeometry(0, 0, width(), 14);
    m_base->setGeometry(0, height() - 14, width(), 14);
    m_topo->raise();
    m_base->raise();
}

QWidget *equalHeightRow(const QList<QWidget *> &cartoes, int espaco, QWidget *parent)
{
    if (cartoes.isEmpty())
        return nullptr;
    if (cartoes.size() == 1)
        return cartoes.first();
    auto *w = new QWidget(parent);
    auto *row = new QHBoxLayout(w);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(espaco);
    for (QWidget *c : cartoes) {
        // Equal shares whatever the content asks for; the row's height is the tallest.
        QSizePolicy sp = c->sizePolicy();
        sp.setHorizontalPolicy(QSizePolicy::Ignored);
        sp.setHorizontalStretch(1);
        c->setSizePolicy(sp);
        row->addWidget(c, 1);
    }
    return w;
}

// ---- Responsive grid

ResponsiveCardGrid::ResponsiveCardGrid(const QList<QWidget *> &cartoes, double larguraMinima, int espaco,
                                       int maxPorLinha, QList<int> colunas, bool rolarQuandoEstreito, QWidget *parent)
    : QWidget(parent), m_cartoes(cartoes), m_larguraMinima(larguraMinima), m_espaco(espaco),
      m_maxPorLinha(maxPorLinha), m_colunas(std::move(colunas)), m_rolar(rolarQuandoEstreito)
{
    QSizePolicy sp(QSizePolicy::Preferred, QSizePolicy::Preferred);
    sp.setHeightForWidth(true);
    setSizePolicy(sp);
    m_conteudo = new QWidget(this);
    m_conteudo->setAutoFillBackground(false);
    for (QWidget *c : cartoes)
        c->setParent(m_conteudo);
    if (cartoes.isEmpty())
        hide();
}

namespace {
int alturaDe(QWidget *w, int largura)
{
    const int h = w->hasHeightForWidth() ? w->heightForWidth(largura) : -1;
    return h >= 0 ? h : w->sizeHint().height();
}
} // namespace

int ResponsiveCardGrid::dispor(int largura, bool aplicar) const
{
    const int n = int(m_cartoes.size());
    if (n == 0 || largura <= 0)
        return 0;
    const int p = porLinha(largura, m_larguraMinima, m_maxPorLinha);
    m_emFaixa = Painel::emFaixa(m_rolar, p, n);
    if (m_emFaixa) {
        const int w = int(std::lround(larguraNaFaixa(largura)));
        int h = 0;
        for (QWidget *c : m_cartoes)
            h = std::max(h, alturaDe(c, w));
        if (aplicar) {
            int x = 0;
            for (QWidget *c : m_cartoes) {
                c->setGeometry(x, 0, w, h);
                x += w + m_espaco;
            }
            m_conteudo->resize(x - m_espaco, h);
        }
        m_linhas = {};
        return h;
    }
    m_linhas = linhas(n, p, m_colunas);
    int y = 0;
    for (const auto &row : std::as_const(m_linhas)) {
        int flexes = 0;
        for (const Celula &c : row)
            flexes += c.flex;
        const double livre = largura - m_espaco * (row.size() - 1);
        QList<int> ws;
        int usado = 0;
        for (int i = 0; i < row.size(); ++i) {
            const int w = i + 1 == row.size() ? int(livre) - usado : int(std::floor(livre * row[i].flex / flexes));
            ws.append(w);
            usado += w;
        }
        int h = 0;
        for (int i = 0; i < row.size(); ++i)
            h = std::max(h, alturaDe(m_cartoes[row[i].indice], ws[i]));
        if (aplicar) {
            int x = 0;
            for (int i = 0; i < row.size(); ++i) {
                m_cartoes[row[i].indice]->setGeometry(x, y, ws[i], h);
                x += ws[i] + m_espaco;
            }
        }
        y += h + m_espaco;
    }
    const int total = y - m_espaco;
    if (aplicar)
        m_conteudo->resize(largura, total);
    return total;
}

int ResponsiveCardGrid::heightForWidth(int largura) const
{
    const bool faixa = m_emFaixa;
    const Linhas l = m_linhas;
    const int h = dispor(largura, false);
    m_emFaixa = faixa;
    m_linhas = l;
    return h;
}

QSize ResponsiveCardGrid::sizeHint() const
{
    const int w = width() > 0 ? width() : 600;
    return {w, heightForWidth(w)};
}

QSize ResponsiveCardGrid::minimumSizeHint() const
{
    return {0, 0};
}

void ResponsiveCardGrid::resizeEvent(QResizeEvent *)
{
    const int h = dispor(width(), true);
    if (m_emFaixa) {
        // The strip scrolls sideways; the scroll area is made only when a strip is needed.
        if (!m_area) {
            m_area = new QScrollArea(this);
            m_area->setFrameShape(QFrame::NoFrame);
            m_area->setWidgetResizable(false);
            m_area->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
            m_area->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
            m_area->viewport()->setAutoFillBackground(false);
            m_area->setAutoFillBackground(false);
            m_area->setWidget(m_conteudo);
            // The scroll area makes the cards' holder fill its background, which marks it
            // opaque: under the page's dimming effect Qt then keeps whatever was drawn
            // there before (the strip as it stood while loading) beneath the cards. The
            // holder stays as clear as it is outside a strip.
            m_conteudo->setAutoFillBackground(false);
            m_area->show();
        }
        // The strip's scroll bar sits below the cards, not over them.
        const int barra = m_area->horizontalScrollBar()->sizeHint().height();
        m_area->setGeometry(0, 0, width(), h + barra);
        if (height() != h + barra) {
            setMinimumHeight(h + barra);
            setMaximumHeight(h + barra);
        }
    } else {
        if (m_area) {
            m_area->takeWidget();
            m_conteudo->setParent(this);
            m_conteudo->show();
            delete m_area;
            m_area = nullptr;
            setMinimumHeight(0);
            setMaximumHeight(QWIDGETSIZE_MAX);
        }
        m_conteudo->move(0, 0);
        if (h != m_ultimaAltura)
            updateGeometry();
    }
    m_ultimaAltura = h;
}

namespace {

// The tiles of a grid by name, in order; none when a card is not a named tile.
QStringList nomesDosTiles(const ResponsiveCardGrid *grade)
{
    QStringList nomes;
    for (QWidget *c : grade->cartoes()) {
        auto *t = qobject_cast<StatTile *>(c);
        if (!t || t->objectName().isEmpty())
            return {};
        nomes << t->objectName();
    }
    return nomes;
}

} // namespace

int manterTiles(QWidget *velho, QWidget *novo)
{
    if (!velho || !novo || velho == novo)
        return 0;
    int mantidas = 0;
    for (ResponsiveCardGrid *nova : novo->findChildren<ResponsiveCardGrid *>()) {
        if (nova->objectName().isEmpty())
            continue;
        auto *antiga = velho->findChild<ResponsiveCardGrid *>(nova->objectName());
        const QStringList nomes = nomesDosTiles(nova);
        if (!antiga || nomes.isEmpty() || nomesDosTiles(antiga) != nomes)
            continue;
        QWidget *dono = nova->parentWidget();
        QLayout *layout = dono ? dono->layout() : nullptr;
        if (!layout)
            continue;
        // Moving a widget to another parent takes the keyboard from it; it comes back.
        QWidget *foco = QApplication::focusWidget();
        const bool tinhaFoco = foco && antiga->isAncestorOf(foco);
        QLayoutItem *item = layout->replaceWidget(nova, antiga);
        if (!item)
            continue;
        delete item;
        for (qsizetype i = 0; i < nomes.size(); ++i)
            static_cast<StatTile *>(antiga->cartoes()[i])->assumir(*static_cast<StatTile *>(nova->cartoes()[i]));
        antiga->show();
        if (tinhaFoco)
            foco->setFocus(Qt::OtherFocusReason);
        nova->hide();
        nova->deleteLater();
        // A tile whose tag changed may want another height.
        QEvent pedido(QEvent::LayoutRequest);
        QCoreApplication::sendEvent(antiga, &pedido);
        ++mantidas;
    }
    return mantidas;
}

bool ResponsiveCardGrid::event(QEvent *e)
{
    if (e->type() == QEvent::LayoutRequest) {
        updateGeometry();
        dispor(width(), true);
    }
    return QWidget::event(e);
}

// ---- Filter bar

namespace {

// The "Filters" button: tune icon, word, count badge and an arrow that turns while the
// panel is open.
class BotaoFiltros : public QAbstractButton
{
public:
    BotaoFiltros(bool escuro, QWidget *parent) : QAbstractButton(parent), m_escuro(escuro)
    {
        setObjectName(QStringLiteral("dashboardFiltersButton"));
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::StrongFocus);
        m_giro = new QVariantAnimation(this);
        m_giro->setEasingCurve(QEasingCurve::InOutCubic);
        connect(m_giro, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
            m_angulo = v.toDouble();
            update();
        });
        // The box's border and fill change together over 160 ms: 0 is the plain box, 1
        // the green border, and the fill follows the count of active filters.
        m_caixa = new QVariantAnimation(this);
        m_caixa->setObjectName(QStringLiteral("filtersBoxChange"));
        m_caixa->setEasingCurve(QEasingCurve::OutCubic);
        m_caixa->setStartValue(0.0);
        m_caixa->setEndValue(1.0);
        connect(m_caixa, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
            const double k = v.toDouble();
            m_realce = m_realceDe + (m_realceAlvo - m_realceDe) * k;
            m_preenchido = m_preenchidoDe + (m_preenchidoAlvo - m_preenchidoDe) * k;
            setProperty("realce", m_realce);
            setProperty("preenchido", m_preenchido);
            update();
        });
        setFixedHeight(36);
    }

    void mudarCaixa(double realce, double preenchido)
    {
        if (realce == m_realceAlvo && preenchido == m_preenchidoAlvo)
            return;
        m_realceDe = m_realce;
        m_preenchidoDe = m_preenchido;
        m_realceAlvo = realce;
        m_preenchidoAlvo = preenchido;
        m_caixa->stop();
        const int ms = ChartKit::duracao(160);
        if (ms <= 0) {
            m_realce = realce;
            m_preenchido = preenchido;
            setProperty("realce", m_realce);
            setProperty("preenchido", m_preenchido);
            return;
        }
        m_caixa->setDuration(ms);
        m_caixa->start();
    }

    void definir(int ativos, bool aberto)
    {
        if (!m_iniciado) {
            // The first look is drawn at once.
            m_iniciado = true;
            m_realce = m_realceAlvo = (aberto || ativos > 0) ? 1.0 : 0.0;
            m_preenchido = m_preenchidoAlvo = ativos > 0 ? 1.0 : 0.0;
            setProperty("realce", m_realce);
            setProperty("preenchido", m_preenchido);
        } else {
            mudarCaixa((aberto || ativos > 0) ? 1.0 : 0.0, ativos > 0 ? 1.0 : 0.0);
        }
        m_ativos = ativos;
        if (aberto != m_aberto) {
            m_aberto = aberto;
            m_giro->stop();
            const int ms = ChartKit::duracao(180);
            if (ms <= 0) {
                m_angulo = aberto ? 180 : 0;
            } else {
                m_giro->setStartValue(m_angulo);
                m_giro->setEndValue(aberto ? 180.0 : 0.0);
                m_giro->setDuration(ms);
                m_giro->start();
            }
        }
        setText(L10n::tr(QStringLiteral("Filters")));
        setAccessibleName(ativos > 0 ? L10n::trArgs(QStringLiteral("Filters, %s active"), {ativos})
                                     : L10n::tr(QStringLiteral("Filters")));
        updateGeometry();
        update();
    }

    QSize sizeHint() const override
    {
        const QFont f = fonteTexto();
        int w = 12 + 15 + 7 + QFontMetrics(f).horizontalAdvance(text()) + 4 + 17 + 10;
        if (m_ativos > 0)
            w += 6 + 17;
        return {w, 36};
    }

protected:
    QFont fonteTexto() const
    {
        QFont f = font();
        f.setPixelSize(13);
        f.setBold(true);
        return f;
    }

    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const Tons t = Tons::de(m_escuro);
        const double bw = 1.0 + 0.4 * m_realce;
        QColor fill = t.verde;
        fill.setAlphaF(0.08 * m_preenchido);
        const auto mistura = [](const QColor &a, const QColor &b, double k) {
            return QColor::fromRgbF(a.redF() + (b.redF() - a.redF()) * k, a.greenF() + (b.greenF() - a.greenF()) * k,
                                    a.blueF() + (b.blueF() - a.blueF()) * k, a.alphaF() + (b.alphaF() - a.alphaF()) * k);
        };
        p.setPen(QPen(mistura(t.linha, t.verde, m_realce), bw));
        p.setBrush(m_preenchido > 0 ? QBrush(fill) : Qt::NoBrush);
        p.drawRoundedRect(QRectF(rect()).adjusted(bw / 2, bw / 2, -bw / 2, -bw / 2), 10, 10);
        if (hasFocus()) {
            p.setPen(QPen(t.verde, 2, Qt::DotLine));
            p.setBrush(Qt::NoBrush);
            p.drawRoundedRect(QRectF(rect()).adjusted(2, 2, -2, -2), 8, 8);
        }
        double x = 12;
        Icon::paint(p, QRectF(x, 0, 15, height()), QStringLiteral("tune"), 15, t.texto);
        x += 15 + 7;
        const QFont f = fonteTexto();
        p.setFont(f);
        p.setPen(t.texto);
        const int tw = QFontMetrics(f).horizontalAdvance(text());
        p.drawText(QRectF(x, 0, tw + 2, height()), Qt::AlignVCenter | Qt::AlignLeft, text());
        x += tw;
        if (m_ativos > 0) {
            x += 6;
            const QRectF badge(x, (height() - 17) / 2.0, 17, 17);
            p.setPen(Qt::NoPen);
            p.setBrush(t.verde);
            p.drawRoundedRect(badge, 5, 5);
            QFont bf = font();
            bf.setPixelSize(10);
            bf.setWeight(QFont::ExtraBold);
            p.setFont(bf);
            p.setPen(Qt::white);
            p.drawText(badge, Qt::AlignCenter, QString::number(m_ativos));
            x += 17;
        }
        x += 4;
        p.save();
        p.translate(x + 8.5, height() / 2.0);
        p.rotate(m_angulo);
        Icon::paint(p, QRectF(-8.5, -8.5, 17, 17), QStringLiteral("keyboard_arrow_down"), 17, t.texto);
        p.restore();
    }

private:
    QVariantAnimation *m_caixa = nullptr;
    bool m_iniciado = false;
    double m_realce = 0, m_realceDe = 0, m_realceAlvo = 0;
    double m_preenchido = 0, m_preenchidoDe = 0, m_preenchidoAlvo = 0;
    bool m_escuro;
    int m_ativos = 0;
    bool m_aberto = false;
    double m_angulo = 0;
    QVariantAnimation *m_giro;
};

QLabel *tituloDoPainel(bool escuro, QWidget *parent)
{
    auto *l = new QLabel(parent);
    l->setTextFormat(Qt::PlainText);
    QFont f = l->font();
    f.setPixelSize(10);
    f.setWeight(QFont::ExtraBold);
    f.setLetterSpacing(QFont::AbsoluteSpacing, 1.2);
    l->setFont(f);
    corDoTexto(l, Tons::de(escuro).secundario);
    return l;
}

} // namespace

DashboardFilterBar::DashboardFilterBar(bool escuro, QWidget *parent) : QWidget(parent), m_escuro(escuro)
{
    setObjectName(QStringLiteral("dashboardFilterBar"));
    construir();
    atualizar();
}

void DashboardFilterBar::construir()
{
    const Tons t = Tons::de(m_escuro);
    auto *col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    auto *row = new QHBoxLayout;
    row->setSpacing(0);
    auto *botao = new BotaoFiltros(m_escuro, this);
    m_botao = botao;
    connect(botao, &QAbstractButton::clicked, this, [this] { setAberto(!m_aberto); });
    row->addWidget(botao);
    row->addSpacing(10);
    m_spinner = new Spinner(t.texto, this, 12);
    m_spinner->setObjectName(QStringLiteral("dashboardRefreshing"));
    m_spinnerGap = new QWidget(this);
    m_spinnerGap->setFixedWidth(8);
    row->addWidget(m_spinner, 0, Qt::AlignVCenter);
    row->addWidget(m_spinnerGap);
    // At most two lines; a longer caption ends in an ellipsis.
    m_legendaLabel = new CappedLabel(QString(), 2, this);
    m_legendaLabel->setObjectName(QStringLiteral("dashboardCaption"));
    m_legendaLabel->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    QFont lf = m_legendaLabel->font();
    lf.setPixelSize(12);
    m_legendaLabel->setFont(lf);
    corDoTexto(m_legendaLabel, t.secundario);
    row->addWidget(m_legendaLabel, 1);
    col->addLayout(row);

    m_envoltorio = new QWidget(this);
    m_envoltorio->setObjectName(QStringLiteral("dashboardFilterPanelArea"));
    m_envoltorio->setFixedHeight(0);
    col->addWidget(m_envoltorio);

    m_painel = new QWidget(m_envoltorio);
    m_painel->setObjectName(QStringLiteral("dashboardFilterPanel"));
    m_painel->setAttribute(Qt::WA_StyledBackground);
    m_painel->setStyleSheet(QStringLiteral("#dashboardFilterPanel { background: %1; border: 1px solid %2; border-radius: 10px; }")
                                .arg((m_escuro ? cor(0xFF121214) : cor(0xFFFAFAFA)).name(), t.linha.name()));
    auto *pc = new QVBoxLayout(m_painel);
    pc->setContentsMargins(14, 12, 14, 14);
    pc->setSpacing(0);
    m_tituloTipo = tituloDoPainel(m_escuro, m_painel);
    pc->addWidget(m_tituloTipo);
    pc->addSpacing(7);
    auto *tiposW = new QWidget(m_painel);
    auto *tl = new WrapLayout(tiposW, 7, 7);
    tl->setContentsMargins(0, 0, 0, 0);
    for (TipoPainel tp : tipos()) {
        auto *c = new DashboardChip(m_escuro, rotulo(tp), iconeDoTipo(tp), tiposW);
        c->setObjectName(QStringLiteral("kindChip_") + wireDoTipo(tp));
        connect(c, &QAbstractButton::clicked, this, [this, tp] {
            if (aoMudarTipo)
                aoMudarTipo(tp);
        });
        tl->addWidget(c);
        m_chipsTipo.append(c);
    }
    pc->addWidget(tiposW);
    // A kind or a period asks the service for the statistics again: the arrows only
    // move along a row, and Space or Enter picks the chip.
    m_rovingTipo = new RovingFocus(tiposW);
    m_rovingTipo->setItems(m_chipsTipo);
    pc->addSpacing(14);
    m_tituloPeriodo = tituloDoPainel(m_escuro, m_painel);
    pc->addWidget(m_tituloPeriodo);
    pc->addSpacing(7);
    auto *perW = new QWidget(m_painel);
    auto *plw = new WrapLayout(perW, 7, 7);
    plw->setContentsMargins(0, 0, 0, 0);
    for (PeriodoPainel pp : periodos()) {
        auto *c = new DashboardChip(m_escuro, chipDoPeriodo(pp), {}, perW);
        c->setObjectName(QStringLiteral("periodChip_") + wireDoPeriodo(pp));
        connect(c, &QAbstractButton::clicked, this, [this, pp] {
            if (aoMudarPeriodo)
                aoMudarPeriodo(pp);
        });
        plw->addWidget(c);
        m_chipsPeriodo.append(c);
    }
    pc->addWidget(perW);
    m_rovingPeriodo = new RovingFocus(perW);
    m_rovingPeriodo->setItems(m_chipsPeriodo);
    auto *reset = new DashboardTextButton(m_escuro, QStringLiteral("restart_alt"), m_painel);
    reset->setObjectName(QStringLiteral("dashboardFilterReset"));
    connect(reset, &QAbstractButton::clicked, this, [this] {
        // Kind first, then period: the owner sees the two choices in this order.
        if (aoMudarTipo)
            aoMudarTipo(TipoPainel::tudo);
        if (aoMudarPeriodo)
            aoMudarPeriodo(PeriodoPainel::seisMeses);
    });
    m_reset = reset;
    pc->addSpacing(12);
    pc->addWidget(reset, 0, Qt::AlignRight);
    m_painel->hide();

    m_altura = new QVariantAnimation(this);
    m_altura->setEasingCurve(QEasingCurve::OutCubic);
    connect(m_altura, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
        m_envoltorio->setFixedHeight(v.toInt());
    });
    connect(m_altura, &QVariantAnimation::finished, this, [this] {
        if (!m_aberto)
            m_painel->hide();
    });
}

void DashboardFilterBar::definirTema(bool escuro)
{
    if (escuro == m_escuro)
        return;
    m_escuro = escuro;
    // Every piece is coloured when it is made: made again, with the same choices.
    const bool tinhaFoco = isAncestorOf(QApplication::focusWidget());
    delete m_altura;
    m_altura = nullptr;
    qDeleteAll(findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly));
    delete layout();
    m_chipsTipo.clear();
    m_chipsPeriodo.clear();
    construir();
    if (m_aberto) {
        m_painel->show();
        const int largura = std::max(200, width());
        const int h = m_painel->layout()->totalHeightForWidth(largura);
        m_painel->setGeometry(0, 10, largura, h);
        m_envoltorio->setFixedHeight(h + 10);
    }
    atualizar();
    if (tinhaFoco)
        m_botao->setFocus(Qt::OtherFocusReason);
}

int DashboardFilterBar::ativosMostrados() const
{
    return ativos(m_periodo, m_tipo);
}

void DashboardFilterBar::definir(PeriodoPainel periodo, TipoPainel tipo, const QString &legenda, bool atualizando)
{
    m_periodo = periodo;
    m_tipo = tipo;
    m_legenda = legenda;
    m_atualizando = atualizando;
    atualizar();
}

void DashboardFilterBar::setAberto(bool aberto)
{
    if (aberto == m_aberto)
        return;
    m_aberto = aberto;
    const int largura = std::max(200, width());
    m_painel->show();
    const int alvoPainel = m_painel->layout()->totalHeightForWidth(largura);
    m_painel->setGeometry(0, 10, largura, alvoPainel);
    const int alvo = aberto ? alvoPainel + 10 : 0;
    m_altura->stop();
    const int ms = ChartKit::duracao(180);
    if (ms <= 0) {
        m_envoltorio->setFixedHeight(alvo);
        if (!aberto)
            m_painel->hide();
    } else {
        m_altura->setStartValue(m_envoltorio->height());
        m_altura->setEndValue(alvo);
        m_altura->setDuration(ms);
        m_altura->start();
    }
    atualizar();
}

void DashboardFilterBar::atualizar()
{
    static_cast<BotaoFiltros *>(m_botao)->definir(ativos(m_periodo, m_tipo), m_aberto);
    m_spinner->setVisible(m_atualizando);
    m_spinnerGap->setVisible(m_atualizando);
    m_legendaLabel->setFullText(m_legenda);
    m_legendaLabel->setAccessibleName(m_legenda);
    m_tituloTipo->setText(L10n::tr(QStringLiteral("Type")).toUpper());
    m_tituloPeriodo->setText(L10n::tr(QStringLiteral("Period")).toUpper());
    for (int i = 0; i < m_chipsTipo.size(); ++i) {
        auto *c = static_cast<DashboardChip *>(m_chipsTipo[i]);
        c->setTexto(rotulo(tipos()[i]));
        c->setSelecionado(tipos()[i] == m_tipo);
        if (tipos()[i] == m_tipo)
            m_rovingTipo->setStop(c);
    }
    for (int i = 0; i < m_chipsPeriodo.size(); ++i) {
        auto *c = static_cast<DashboardChip *>(m_chipsPeriodo[i]);
        c->setTexto(chipDoPeriodo(periodos()[i]));
        c->setSelecionado(periodos()[i] == m_periodo);
        if (periodos()[i] == m_periodo)
            m_rovingPeriodo->setStop(c);
    }
    auto *reset = static_cast<DashboardTextButton *>(m_reset);
    reset->setTexto(L10n::tr(QStringLiteral("Reset")));
    const bool mostrarReset = ativos(m_periodo, m_tipo) > 0;
    // Hiding the focused "Reset" would hand the keyboard to whatever follows on the page
    // (a chart far below), and the view would scroll there: the chosen kind takes it.
    if (!mostrarReset && reset->hasFocus()) {
        const qsizetype escolhido = tipos().indexOf(m_tipo);
        if (QWidget *chip = m_chipsTipo.value(escolhido))
            chip->setFocus(Qt::OtherFocusReason);
    }
    reset->setVisible(mostrarReset);
    if (m_aberto && m_painel->isVisible()) {
        const int largura = std::max(200, width());
        const int h = m_painel->layout()->totalHeightForWidth(largura);
        m_painel->setGeometry(0, 10, largura, h);
        if (m_altura->state() != QAbstractAnimation::Running)
            m_envoltorio->setFixedHeight(h + 10);
    }
}

void DashboardFilterBar::resizeEvent(QResizeEvent *e)
{
    QWidget::resizeEvent(e);
    if (m_aberto)
        atualizar();
}

void DashboardFilterBar::changeEvent(QEvent *e)
{
    if (e->type() == QEvent::LanguageChange)
        atualizar();
    QWidget::changeEvent(e);
}

} // namespace Painel
