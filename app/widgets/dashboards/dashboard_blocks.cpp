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

namespace Dashboards {

Tones Tones::de(bool escuro)
{
    Tones t;
    t.escuro = escuro;
    t.texto = escuro ? QColor(Qt::white) : QColor(Qt::black);
    t.secondary = escuro ? cor(0xFF9CA3AF) : cor(0xFF6B7280);
    t.rowLine = escuro ? cor(0xFF27272A) : cor(0xFFE5E7EB);
    t.surface = ChartKit::cardSurface(escuro);
    t.green = cor(kGreen);
    return t;
}

QColor cor(std::uint32_t argb, double alpha)
{
    QColor c = QColor::fromRgba(argb);
    if (alpha < 1.0)
        c.setAlphaF(c.alphaF() * alpha);
    return c;
}

void drawDecoration(QPainter &p, const QRectF &boxRect, bool escuro)
{
    p.setRenderHint(QPainter::Antialiasing);
    const Tones t = Tones::de(escuro);
    if (!escuro) {
        // A soft shadow 4 below: a few widening rings of faint black stand in for a blur.
        for (int i = 0; i < 4; ++i) {
            QColor s(0, 0, 0);
            s.setAlphaF(0.045 / 2.5);
            p.setPen(Qt::NoPen);
            p.setBrush(s);
            p.drawRoundedRect(boxRect.adjusted(-i * 0.5, 1 + i, i * 0.5, std::min(double(kShadow), 1.0 + i)), 16 + i, 16 + i);
        }
    }
    p.setPen(QPen(t.rowLine, 1));
    p.setBrush(t.surface);
    p.drawRoundedRect(boxRect.adjusted(0.5, 0.5, -0.5, -0.5), 16, 16);
}

namespace {

// Room around the box in a cached picture: the shadow's rings and the edge's smoothing.
constexpr int kSlack = 2 + kShadow;

struct DecorationKey
{
    QSizeF tamanho;
    QPointF fracao;
    qreal scaleFactor;
    bool escuro;
    bool operator==(const DecorationKey &o) const
    {
        return tamanho == o.tamanho && fracao == o.fracao && scaleFactor == o.scaleFactor && escuro == o.escuro;
    }
};

size_t qHash(const DecorationKey &c, size_t seed = 0)
{
    return qHashMulti(seed, c.tamanho.width(), c.tamanho.height(), c.fracao.x(), c.fracao.y(), c.scaleFactor, c.escuro);
}

} // namespace

void paintDecoration(QPainter &p, const QRectF &boxRect, bool escuro)
{
    p.setRenderHint(QPainter::Antialiasing);
    const QTransform &m = p.deviceTransform();
    // A dashboard draws dozens of cards of a handful of sizes, and an antialiased round
    // box is among the dearest things it paints: each look is drawn once into a picture
    // and copied from then on. Only a shift, with the screen's even scale, can be copied
    // pixel for pixel; under any other transform the box is drawn as it is.
    const qreal scaleFactor = m.m11();
    if (m.type() > QTransform::TxScale || scaleFactor <= 0 || !qFuzzyCompare(scaleFactor, m.m22()) || boxRect.isEmpty()) {
        drawDecoration(p, boxRect, escuro);
        return;
    }
    // Where the box falls between device pixels is part of its look.
    const QPointF origin = m.map(boxRect.topLeft());
    const QPointF fracao(origin.x() - std::floor(origin.x()), origin.y() - std::floor(origin.y()));
    const DecorationKey keyName{boxRect.size(), fracao, scaleFactor, escuro};
    static QCache<DecorationKey, QImage> cache(48);
    QImage *image = cache.object(keyName);
    if (!image) {
        // In device pixels, so the copy is the drawing itself whatever the screen's scale.
        const QSize tamanho(int(std::ceil(boxRect.width() * scaleFactor + fracao.x())) + 2 * kSlack,
                            int(std::ceil(boxRect.height() * scaleFactor + fracao.y())) + 2 * kSlack);
        image = new QImage(tamanho, QImage::Format_ARGB32_Premultiplied);
        image->fill(Qt::transparent);
        QPainter q(image);
        q.translate(kSlack + fracao.x(), kSlack + fracao.y());
        q.scale(scaleFactor, scaleFactor);
        drawDecoration(q, QRectF(QPointF(0, 0), boxRect.size()), escuro);
        q.end();
        image->setDevicePixelRatio(scaleFactor);
        cache.insert(keyName, image);
    }
    // The picture's corner lands on the device pixel left of and above the box, less the
    // room around it.
    p.drawImage(boxRect.topLeft() - (fracao + QPointF(kSlack, kSlack)) / scaleFactor, *image);
    // Callers go on with the pen and brush the box was drawn with.
    const Tones t = Tones::de(escuro);
    p.setPen(QPen(t.rowLine, 1));
    p.setBrush(t.surface);
}

// ---- One-line label

ClippedLabel::ClippedLabel(const QString &texto, const QFont &baseFont, const QColor &c, QWidget *parent,
                             Qt::Alignment textAlignment)
    : QWidget(parent), m_text(texto), m_colour(c), m_alignment(textAlignment)
{
    setFont(baseFont);
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    setFixedHeight(fontMetrics().height() + 1);
    setAccessibleName(texto);
}

void ClippedLabel::setButtonText(const QString &texto)
{
    m_text = texto;
    setAccessibleName(texto);
    updateGeometry();
    update();
}

QSize ClippedLabel::sizeHint() const
{
    return {qRound(ChartKit::measuredTextWidth(font(), m_text)) + 2, fontMetrics().height() + 1};
}

QSize ClippedLabel::minimumSizeHint() const
{
    return {20, fontMetrics().height() + 1};
}

void ClippedLabel::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setPen(m_colour);
    ChartKit::drawTextIn(p, font(), QRectF(rect()), int(m_alignment), m_text, width());
}

// ---- Cards

PanelCard::PanelCard(bool escuro, QWidget *parent) : QWidget(parent), m_dark(escuro)
{
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
}

void PanelCard::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    paintDecoration(p, QRectF(rect()).adjusted(0, 0, 0, -kShadow), m_dark);
}

namespace {

QFont baseFont(const QWidget *w, double px, int peso = QFont::Normal, double letterSpacing = 0)
{
    QFont f = w ? w->font() : QFont();
    f.setPixelSize(int(std::lround(px)));
    f.setWeight(QFont::Weight(peso));
    if (letterSpacing != 0)
        f.setLetterSpacing(QFont::AbsoluteSpacing, letterSpacing);
    return f;
}

} // namespace

ChartCard::ChartCard(bool escuro, const QString &titulo, const QString &subtitulo, const QString &icone, int altura,
                     QWidget *corpo, QWidget *acessorio, QWidget *parent)
    : PanelCard(escuro, parent), m_title(titulo), m_subtitle(subtitulo), m_icon(icone), m_body(corpo),
      m_accessory(acessorio), m_height(std::max(0, altura))
{
    setAccessibleName(titulo);
    setAccessibleDescription(subtitulo);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    if (m_body)
        m_body->setParent(this);
    if (m_accessory)
        m_accessory->setParent(this);
}

QFont ChartCard::titleFont() const
{
    return baseFont(this, 13.5, QFont::Bold, -0.1);
}

QFont ChartCard::subtitleFont() const
{
    return baseFont(this, 11.5);
}

int ChartCard::headerHeight() const
{
    if (m_textsHeight < 0)
        m_textsHeight = QFontMetrics(titleFont()).height() + 1 + QFontMetrics(subtitleFont()).height();
    int h = std::max(26, m_textsHeight);
    if (m_accessory)
        h = std::max(h, m_accessory->heightForWidth(std::min(260, std::max(0, width() / 2))));
    return h;
}

QSize ChartCard::sizeHint() const
{
    return {320, 14 + headerHeight() + 25 + m_height + 16 + kShadow};
}

QSize ChartCard::minimumSizeHint() const
{
    return {120, sizeHint().height()};
}

void ChartCard::setBodyHeight(int altura)
{
    altura = std::max(0, altura);
    if (altura == m_height)
        return;
    m_height = altura;
    updateGeometry();
    resizeEvent(nullptr);
}

bool ChartCard::swapBody(QWidget *de, QWidget *forType)
{
    if (!de || !forType || de != m_body)
        return false;
    const QRect place = de->geometry();
    forType->setParent(this);
    m_body = forType;
    forType->setGeometry(place);
    return true;
}

void ChartCard::childEvent(QChildEvent *e)
{
    // A body taken by another card is no longer this one's.
    if (e->removed() && e->child() == m_body)
        m_body = nullptr;
    PanelCard::childEvent(e);
}

void ChartCard::resizeEvent(QResizeEvent *)
{
    const int cab = headerHeight();
    const int usableWidth = std::max(0, width() - 32);
    if (m_accessory) {
        const int w = std::min(m_accessory->sizeHint().width(), std::min(260, usableWidth / 2));
        m_accessory->setGeometry(16 + usableWidth - w, 14 + 2, w, m_accessory->heightForWidth(w) > 0
                                                                    ? m_accessory->heightForWidth(w)
                                                                    : m_accessory->sizeHint().height());
    }
    if (m_body)
        m_body->setGeometry(16, 14 + cab + 25, usableWidth, m_height);
}

void ChartCard::changeEvent(QEvent *e)
{
    if (e->type() == QEvent::FontChange) {
        m_textsHeight = -1;
        updateGeometry();
    }
    PanelCard::changeEvent(e);
}

void ChartCard::paintEvent(QPaintEvent *e)
{
    PanelCard::paintEvent(e);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const Tones t = Tones::de(escuro());
    const QRectF box(16, 14, 26, 26);
    QColor boxRect = t.texto;
    boxRect.setAlphaF(0.055);
    // The icon in its box, on the card's surface: one picture per icon and look.
    ChartKit::drawSaved(
        p, box, QStringLiteral("cardIcon|%1|%2|%3").arg(m_icon).arg(boxRect.rgba(), 0, 16).arg(t.secondary.rgba(), 0, 16),
        [&](QPainter &q, const QRectF &r) {
            q.setPen(Qt::NoPen);
            q.setBrush(boxRect);
            q.drawRoundedRect(r, 8, 8);
            ChartKit::drawIcon(q, r, m_icon, 14, t.secondary);
        },
        t.surface);
    const int x = 16 + 26 + 9;
    int free = width() - 16 - x;
    if (m_accessory)
        free -= m_accessory->width() + 8;
    const QFont ft = titleFont(), fs = subtitleFont();
    const QFontMetrics mt(ft), ms(fs);
    p.setPen(t.texto);
    ChartKit::drawTextIn(p, ft, QRectF(x, 14, std::max(0, free), mt.height()), Qt::AlignLeft | Qt::AlignVCenter,
                            m_title, std::max(0, free), t.surface);
    p.setPen(t.secondary);
    ChartKit::drawTextIn(p, fs, QRectF(x, 14 + mt.height() + 1, std::max(0, free), ms.height()),
                            Qt::AlignLeft | Qt::AlignVCenter, m_subtitle, std::max(0, free), t.surface);
    QColor div = t.rowLine;
    div.setAlphaF(0.7);
    const int y = 14 + headerHeight() + 12;
    p.fillRect(QRect(16, y, std::max(0, width() - 32), 1), div);
}

QWidget *chartEmpty(const QString &mensagem, bool escuro, QWidget *parent)
{
    const Tones t = Tones::de(escuro);
    auto *w = new QWidget(parent);
    w->setObjectName(QStringLiteral("chartEmpty"));
    auto *col = new QVBoxLayout(w);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(8);
    col->addStretch(1);
    col->addWidget(Icon::label(QStringLiteral("insert_chart_outlined"), 26, t.secondary, w), 0, Qt::AlignHCenter);
    auto *m = new QLabel(mensagem, w);
    m->setObjectName(QStringLiteral("chartEmptyMessage"));
    m->setTextFormat(Qt::PlainText);
    m->setAlignment(Qt::AlignCenter);
    m->setWordWrap(true);
    m->setFont(baseFont(w, 12.5));
    textColour(m, t.secondary);
    col->addWidget(m);
    col->addStretch(1);
    return w;
}

// ---- Number tile

StatTile::StatTile(bool escuro, const QString &valor, const QString &rotulo, const QString &icone,
                   std::optional<QString> etiqueta, std::optional<QColor> c, QWidget *parent)
    : QWidget(parent), m_dark(escuro), m_value(valor), m_label(rotulo), m_icon(icone),
      m_tag(std::move(etiqueta)), m_colour(c.value_or(cor(kGreen)))
{
    setObjectName(QStringLiteral("statTile"));
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    updateAccessibleName();
}

void StatTile::updateAccessibleName()
{
    setAccessibleName(m_tag ? m_label + QStringLiteral(": ") + m_value + QStringLiteral(" (") + *m_tag + u')'
                                 : m_label + QStringLiteral(": ") + m_value);
}

void StatTile::assign(const QString &valor, const QString &rotulo, const QString &icone,
                       std::optional<QString> etiqueta, std::optional<QColor> c)
{
    const QColor accent = c.value_or(cor(kGreen));
    if (valor == m_value && rotulo == m_label && icone == m_icon && etiqueta == m_tag && accent == m_colour)
        return;
    const bool otherTag = etiqueta != m_tag;
    m_value = valor;
    m_label = rotulo;
    m_icon = icone;
    m_tag = std::move(etiqueta);
    m_colour = accent;
    updateAccessibleName();
    if (otherTag) {
        // Another tag may need the lines under the icon, or no longer need them.
        m_tagWidth = -1;
        updateGeometry();
    }
    update();
}

void StatTile::takeOver(const StatTile &isOther)
{
    assign(isOther.m_value, isOther.m_label, isOther.m_icon, isOther.m_tag, isOther.m_colour);
}

QFont StatTile::tagFont() const
{
    return baseFont(this, 10, QFont::DemiBold);
}

namespace {
// The tile's inner box: 14 in from the sides, 13 from the top, 14 from the bottom above the shadow.
constexpr int kInsideX = 14, kInsideTop = 13, kInsideBase = 14;
constexpr int kIcon = 28, kTagSpace = 8, kTagLine = 20;
} // namespace

double StatTile::tagWidth() const
{
    if (m_tagWidth < 0)
        m_tagWidth = m_tag ? QFontMetricsF(tagFont()).horizontalAdvance(*m_tag) : 0;
    return m_tagWidth;
}

void StatTile::changeEvent(QEvent *e)
{
    if (e->type() == QEvent::FontChange) {
        m_tagWidth = -1;
        updateGeometry();
    }
    QWidget::changeEvent(e);
}

bool StatTile::tagBeside(int widthPx) const
{
    if (!m_tag)
        return true;
    const double maxW = widthPx - 2 * kInsideX - kIcon - kTagSpace;
    return tagWidth() + 16 <= maxW;
}

QRectF StatTile::belowPill(int widthPx, int *lines) const
{
    const int usable = std::max(20, widthPx - 2 * kInsideX - 16);
    const QFontMetrics fm(tagFont());
    QRect r = fm.boundingRect(QRect(0, 0, usable, 1 << 16), Qt::TextWordWrap, *m_tag);
    // A word longer than the line (a long Tamil compound) breaks inside the word instead.
    if (r.width() > usable)
        r = fm.boundingRect(QRect(0, 0, usable, 1 << 16), Qt::TextWrapAnywhere, *m_tag);
    const int n = std::max(1, int(std::lround(double(r.height()) / fm.lineSpacing())));
    if (lines)
        *lines = n;
    const double h = n == 1 ? kTagLine : r.height() + 8;
    return QRectF(0, kIcon + kTagSpace, std::min(usable, r.width()) + 16, h);
}

int StatTile::heightForWidth(int widthPx) const
{
    if (tagBeside(widthPx))
        return kHeight;
    return kHeight + kTagSpace + int(std::ceil(belowPill(widthPx).height()));
}

void StatTile::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    const QRectF boxRect = QRectF(rect()).adjusted(0, 0, 0, -kShadow);
    paintDecoration(p, boxRect, m_dark);
    const Tones t = Tones::de(m_dark);
    const QRectF inside = boxRect.adjusted(kInsideX, kInsideTop, -kInsideX, -kInsideBase);
    // Icon box in the accent.
    const QRectF box(inside.left(), inside.top(), kIcon, kIcon);
    QColor background = m_colour;
    background.setAlphaF(0.12);
    // The icon in its box, on the tile's surface: one picture per icon and look.
    ChartKit::drawSaved(
        p, box, QStringLiteral("tileIcon|%1|%2").arg(m_icon).arg(m_colour.rgba(), 0, 16),
        [&](QPainter &q, const QRectF &r) {
            q.setPen(Qt::NoPen);
            q.setBrush(background);
            q.drawRoundedRect(r, 9, 9);
            ChartKit::drawIcon(q, r, m_icon, 15, m_colour);
        },
        t.surface);
    p.setPen(Qt::NoPen);
    if (m_tag) {
        const QFont f = tagFont();
        QColor pf = m_colour;
        pf.setAlphaF(0.10);
        p.setBrush(pf);
        p.setFont(f);
        if (tagBeside(width())) {
            const double w = tagWidth() + 16;
            const QRectF pill(inside.right() - w, box.center().y() - kTagLine / 2.0, w, kTagLine);
            // The tag on its pill, on the tile's surface, as one picture.
            const QString etiqueta = *m_tag;
            ChartKit::drawSaved(
                p, pill, QStringLiteral("tileTag|%1|%2|").arg(m_colour.rgba(), 0, 16).arg(f.key()) + etiqueta,
                [&](QPainter &q, const QRectF &r) {
                    q.setPen(Qt::NoPen);
                    q.setBrush(pf);
                    q.drawRoundedRect(r, 10, 10);
                    q.setPen(m_colour);
                    ChartKit::drawTextIn(q, f, r, Qt::AlignCenter, etiqueta);
                },
                t.surface);
        } else {
            int lines = 1;
            const QRectF pill = belowPill(width(), &lines).translated(inside.topLeft());
            p.drawRoundedRect(pill, lines == 1 ? 10 : 8, lines == 1 ? 10 : 8);
            p.setPen(m_colour);
            const QRectF texto = pill.adjusted(8, 0, -8, 0);
            const QFontMetrics fm(f);
            const int wrappedHeight = fm.boundingRect(QRect(0, 0, int(texto.width()) + 1, 1 << 16), Qt::TextWordWrap,
                                               *m_tag).width() > texto.width() + 1
                                   ? Qt::TextWrapAnywhere
                                   : Qt::TextWordWrap;
            p.drawText(texto.adjusted(0, 0, 1, 0), int(Qt::AlignLeft | Qt::AlignVCenter) | wrappedHeight, *m_tag);
        }
    }
    // Label at the bottom, the value above it, scaled down to the width.
    const QFont rf = baseFont(this, 11.5, QFont::Medium);
    const QFontMetrics rfm(rf);
    const QRectF rotulo(inside.left(), inside.bottom() - rfm.height(), inside.width(), rfm.height());
    p.setPen(t.secondary);
    ChartKit::drawTextIn(p, rf, rotulo, Qt::AlignLeft | Qt::AlignVCenter, m_label, int(rotulo.width()), t.surface);
    QFont vf = baseFont(this, 27, QFont::ExtraBold, -0.9);
    const double widthPx = ChartKit::measuredTextWidth(vf, m_value);
    if (widthPx > inside.width() && widthPx > 0)
        vf.setPixelSize(std::max(10, int(std::floor(27 * inside.width() / widthPx))));
    const QRectF valor(inside.left(), rotulo.top() - 4 - 28, inside.width(), 28);
    p.setPen(t.texto);
    ChartKit::drawTextIn(p, vf, valor, Qt::AlignLeft | Qt::AlignBottom, m_value, -1, t.surface);
}

// ---- Headings and small pieces

void textColour(QLabel *label, const QColor &c)
{
    QPalette pal = label->palette();
    pal.setColor(QPalette::WindowText, c);
    label->setPalette(pal);
    label->setStyleSheet(QStringLiteral("color: rgba(%1, %2, %3, %4);").arg(c.red()).arg(c.green()).arg(c.blue()).arg(c.alpha()));
}

QWidget *sectionTitle(const QString &titulo, const QString &subtitulo, const QString &icone, bool escuro,
                      QWidget *parent)
{
    const Tones t = Tones::de(escuro);
    auto *w = new QWidget(parent);
    w->setObjectName(QStringLiteral("dashboardSectionTitle"));
    w->setAccessibleName(titulo);
    auto *row = new QHBoxLayout(w);
    row->setContentsMargins(0, 0, 0, 10);
    row->setSpacing(8);
    row->addWidget(Icon::label(icone, 16, t.secondary, w), 0, Qt::AlignTop);
    auto *col = new QVBoxLayout;
    col->setSpacing(1);
    auto *title = new QLabel(titulo, w);
    title->setObjectName(QStringLiteral("sectionTitleText"));
    title->setTextFormat(Qt::PlainText);
    title->setFont(baseFont(w, 14.5, QFont::ExtraBold, -0.2));
    auto *sub = new QLabel(subtitulo, w);
    sub->setObjectName(QStringLiteral("sectionSubtitle"));
    sub->setTextFormat(Qt::PlainText);
    sub->setWordWrap(true);
    sub->setFont(baseFont(w, 11.5));
    textColour(title, t.texto);
    textColour(sub, t.secondary);
    col->addWidget(title);
    col->addWidget(sub);
    row->addLayout(col, 1);
    return w;
}

QWidget *trophyBadge(int posicao, QWidget *parent)
{
    static constexpr std::uint32_t kColours[] = {kGold, kSilver, kBronze};
    if (posicao < 1 || posicao > 3)
        return nullptr;
    auto *l = Icon::label(QStringLiteral("emoji_events"), 14, cor(kColours[posicao - 1]), parent);
    l->setObjectName(QStringLiteral("trophyBadge"));
    return l;
}

// ---- Faded list

namespace {

class Border : public QWidget
{
public:
    Border(QColor surface, bool topEdge, QWidget *parent) : QWidget(parent), m_colour(surface), m_top(topEdge)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setFixedHeight(14);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        QLinearGradient g(0, 0, 0, height());
        QColor clear = m_colour;
        clear.setAlphaF(0);
        g.setColorAt(m_top ? 0 : 1, m_colour);
        g.setColorAt(m_top ? 1 : 0, clear);
        p.fillRect(rect(), g);
    }

private:
    QColor m_colour;
    bool m_top;
};

} // namespace

FadedScrollList::FadedScrollList(bool escuro, int quantidade, const std::function<QWidget *(int)> &construirItem,
                                 int espaco, QWidget *parent)
    : QWidget(parent), m_amount(quantidade)
{
    m_area = new QScrollArea(this);
    m_area->setFrameShape(QFrame::NoFrame);
    m_area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_area->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_area->setWidgetResizable(true);
    m_area->viewport()->setAutoFillBackground(false);
    auto *content = new QWidget;
    content->setAutoFillBackground(false);
    auto *col = new QVBoxLayout(content);
    col->setContentsMargins(0, 4, 0, 4);
    col->setSpacing(espaco);
    for (int i = 0; i < quantidade; ++i)
        col->addWidget(construirItem(i));
    col->addStretch(1);
    m_area->setWidget(content);
    // A scroll area fills the widget it is given with the window's colour; the rows sit
    // on the card's surface, which the edges fade into.
    content->setAutoFillBackground(false);
    const Tones t = Tones::de(escuro);
    m_top = new Border(t.surface, true, this);
    m_base = new Border(t.surface, false, this);
}

void FadedScrollList::resizeEvent(QResizeEvent *)
{
    m_area->setGeometry(rect());
    m_top->setGeometry(0, 0, width(), 14);
    m_base->setGeometry(0, height() - 14, width(), 14);
    m_top->raise();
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
    : QWidget(parent), m_cards(cartoes), m_minWidth(larguraMinima), m_space(espaco),
      m_maxPerLine(maxPorLinha), m_columns(std::move(colunas)), m_scroll(rolarQuandoEstreito)
{
    QSizePolicy sp(QSizePolicy::Preferred, QSizePolicy::Preferred);
    sp.setHeightForWidth(true);
    setSizePolicy(sp);
    m_content = new QWidget(this);
    m_content->setAutoFillBackground(false);
    for (QWidget *c : cartoes)
        c->setParent(m_content);
    if (cartoes.isEmpty())
        hide();
}

namespace {
int heightOf(QWidget *w, int widthPx)
{
    const int h = w->hasHeightForWidth() ? w->heightForWidth(widthPx) : -1;
    return h >= 0 ? h : w->sizeHint().height();
}
} // namespace

int ResponsiveCardGrid::layOut(int widthPx, bool apply) const
{
    const int n = int(m_cards.size());
    if (n == 0 || widthPx <= 0)
        return 0;
    const int p = perLine(widthPx, m_minWidth, m_maxPerLine);
    m_inBand = Dashboards::inBand(m_scroll, p, n);
    if (m_inBand) {
        const int w = int(std::lround(widthInBand(widthPx)));
        int h = 0;
        for (QWidget *c : m_cards)
            h = std::max(h, heightOf(c, w));
        if (apply) {
            int x = 0;
            for (QWidget *c : m_cards) {
                c->setGeometry(x, 0, w, h);
                x += w + m_space;
            }
            m_content->resize(x - m_space, h);
        }
        m_lines = {};
        return h;
    }
    m_lines = lines(n, p, m_columns);
    int y = 0;
    for (const auto &row : std::as_const(m_lines)) {
        int flexes = 0;
        for (const DashboardCell &c : row)
            flexes += c.flex;
        const double free = widthPx - m_space * (row.size() - 1);
        QList<int> ws;
        int used = 0;
        for (int i = 0; i < row.size(); ++i) {
            const int w = i + 1 == row.size() ? int(free) - used : int(std::floor(free * row[i].flex / flexes));
            ws.append(w);
            used += w;
        }
        int h = 0;
        for (int i = 0; i < row.size(); ++i)
            h = std::max(h, heightOf(m_cards[row[i].itemIndex], ws[i]));
        if (apply) {
            int x = 0;
            for (int i = 0; i < row.size(); ++i) {
                m_cards[row[i].itemIndex]->setGeometry(x, y, ws[i], h);
                x += ws[i] + m_space;
            }
        }
        y += h + m_space;
    }
    const int total = y - m_space;
    if (apply)
        m_content->resize(widthPx, total);
    return total;
}

int ResponsiveCardGrid::heightForWidth(int widthPx) const
{
    const bool band = m_inBand;
    const Lines l = m_lines;
    const int h = layOut(widthPx, false);
    m_inBand = band;
    m_lines = l;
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
    const int h = layOut(width(), true);
    if (m_inBand) {
        // The strip scrolls sideways; the scroll area is made only when a strip is needed.
        if (!m_area) {
            m_area = new QScrollArea(this);
            m_area->setFrameShape(QFrame::NoFrame);
            m_area->setWidgetResizable(false);
            m_area->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
            m_area->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
            m_area->viewport()->setAutoFillBackground(false);
            m_area->setAutoFillBackground(false);
            m_area->setWidget(m_content);
            // The scroll area makes the cards' holder fill its background, which marks it
            // opaque: under the page's dimming effect Qt then keeps whatever was drawn
            // there before (the strip as it stood while loading) beneath the cards. The
            // holder stays as clear as it is outside a strip.
            m_content->setAutoFillBackground(false);
            m_area->show();
        }
        // The strip's scroll bar sits below the cards, not over them.
        const int barChart = m_area->horizontalScrollBar()->sizeHint().height();
        m_area->setGeometry(0, 0, width(), h + barChart);
        if (height() != h + barChart) {
            setMinimumHeight(h + barChart);
            setMaximumHeight(h + barChart);
        }
    } else {
        if (m_area) {
            m_area->takeWidget();
            m_content->setParent(this);
            m_content->show();
            delete m_area;
            m_area = nullptr;
            setMinimumHeight(0);
            setMaximumHeight(QWIDGETSIZE_MAX);
        }
        m_content->move(0, 0);
        if (h != m_lastHeight)
            updateGeometry();
    }
    m_lastHeight = h;
}

namespace {

// The tiles of a grid by name, in order; none when a card is not a named tile.
QStringList tileNames(const ResponsiveCardGrid *grade)
{
    QStringList names;
    for (QWidget *c : grade->cartoes()) {
        auto *t = qobject_cast<StatTile *>(c);
        if (!t || t->objectName().isEmpty())
            return {};
        names << t->objectName();
    }
    return names;
}

} // namespace

int keepTiles(QWidget *stale, QWidget *newOne)
{
    if (!stale || !newOne || stale == newOne)
        return 0;
    int keptCount = 0;
    for (ResponsiveCardGrid *newWindow : newOne->findChildren<ResponsiveCardGrid *>()) {
        if (newWindow->objectName().isEmpty())
            continue;
        auto *oldWindow = stale->findChild<ResponsiveCardGrid *>(newWindow->objectName());
        const QStringList names = tileNames(newWindow);
        if (!oldWindow || names.isEmpty() || tileNames(oldWindow) != names)
            continue;
        QWidget *owner = newWindow->parentWidget();
        QLayout *layout = owner ? owner->layout() : nullptr;
        if (!layout)
            continue;
        // Moving a widget to another parent takes the keyboard from it; it comes back.
        QWidget *faceFocus = QApplication::focusWidget();
        const bool hadFocus = faceFocus && oldWindow->isAncestorOf(faceFocus);
        QLayoutItem *item = layout->replaceWidget(newWindow, oldWindow);
        if (!item)
            continue;
        delete item;
        for (qsizetype i = 0; i < names.size(); ++i)
            static_cast<StatTile *>(oldWindow->cartoes()[i])->takeOver(*static_cast<StatTile *>(newWindow->cartoes()[i]));
        oldWindow->show();
        if (hadFocus)
            faceFocus->setFocus(Qt::OtherFocusReason);
        newWindow->hide();
        newWindow->deleteLater();
        // A tile whose tag changed may want another height.
        QEvent request(QEvent::LayoutRequest);
        QCoreApplication::sendEvent(oldWindow, &request);
        ++keptCount;
    }
    return keptCount;
}

bool ResponsiveCardGrid::event(QEvent *e)
{
    if (e->type() == QEvent::LayoutRequest) {
        updateGeometry();
        layOut(width(), true);
    }
    return QWidget::event(e);
}

// ---- Filter bar

namespace {

// The "Filters" button: tune icon, word, count badge and an arrow that turns while the
// panel is open.
class FiltersButton : public QAbstractButton
{
public:
    FiltersButton(bool escuro, QWidget *parent) : QAbstractButton(parent), m_dark(escuro)
    {
        setObjectName(QStringLiteral("dashboardFiltersButton"));
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::StrongFocus);
        m_spin = new QVariantAnimation(this);
        m_spin->setEasingCurve(QEasingCurve::InOutCubic);
        connect(m_spin, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
            m_angle = v.toDouble();
            update();
        });
        // The box's border and fill change together over 160 ms: 0 is the plain box, 1
        // the green border, and the fill follows the count of active filters.
        m_box = new QVariantAnimation(this);
        m_box->setObjectName(QStringLiteral("filtersBoxChange"));
        m_box->setEasingCurve(QEasingCurve::OutCubic);
        m_box->setStartValue(0.0);
        m_box->setEndValue(1.0);
        connect(m_box, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
            const double k = v.toDouble();
            m_highlight = m_highlightOf + (m_targetHighlight - m_highlightOf) * k;
            m_filled = m_filledOf + (m_filledTarget - m_filledOf) * k;
            setProperty("realce", m_highlight);
            setProperty("preenchido", m_filled);
            update();
        });
        setFixedHeight(36);
    }

    void changeBox(double realce, double filled)
    {
        if (realce == m_targetHighlight && filled == m_filledTarget)
            return;
        m_highlightOf = m_highlight;
        m_filledOf = m_filled;
        m_targetHighlight = realce;
        m_filledTarget = filled;
        m_box->stop();
        const int ms = ChartKit::durationText(160);
        if (ms <= 0) {
            m_highlight = realce;
            m_filled = filled;
            setProperty("realce", m_highlight);
            setProperty("preenchido", m_filled);
            return;
        }
        m_box->setDuration(ms);
        m_box->start();
    }

    void assign(int activeCount, bool isOpen)
    {
        if (!m_started) {
            // The first look is drawn at once.
            m_started = true;
            m_highlight = m_targetHighlight = (isOpen || activeCount > 0) ? 1.0 : 0.0;
            m_filled = m_filledTarget = activeCount > 0 ? 1.0 : 0.0;
            setProperty("realce", m_highlight);
            setProperty("preenchido", m_filled);
        } else {
            changeBox((isOpen || activeCount > 0) ? 1.0 : 0.0, activeCount > 0 ? 1.0 : 0.0);
        }
        m_active = activeCount;
        if (isOpen != m_open) {
            m_open = isOpen;
            m_spin->stop();
            const int ms = ChartKit::durationText(180);
            if (ms <= 0) {
                m_angle = isOpen ? 180 : 0;
            } else {
                m_spin->setStartValue(m_angle);
                m_spin->setEndValue(isOpen ? 180.0 : 0.0);
                m_spin->setDuration(ms);
                m_spin->start();
            }
        }
        setText(L10n::tr(QStringLiteral("Filters")));
        setAccessibleName(activeCount > 0 ? L10n::trArgs(QStringLiteral("Filters, %s active"), {activeCount})
                                     : L10n::tr(QStringLiteral("Filters")));
        updateGeometry();
        update();
    }

    QSize sizeHint() const override
    {
        const QFont f = textFont();
        int w = 12 + 15 + 7 + QFontMetrics(f).horizontalAdvance(text()) + 4 + 17 + 10;
        if (m_active > 0)
            w += 6 + 17;
        return {w, 36};
    }

protected:
    QFont textFont() const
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
        const Tones t = Tones::de(m_dark);
        const double bw = 1.0 + 0.4 * m_highlight;
        QColor fill = t.green;
        fill.setAlphaF(0.08 * m_filled);
        const auto mix = [](const QColor &a, const QColor &b, double k) {
            return QColor::fromRgbF(a.redF() + (b.redF() - a.redF()) * k, a.greenF() + (b.greenF() - a.greenF()) * k,
                                    a.blueF() + (b.blueF() - a.blueF()) * k, a.alphaF() + (b.alphaF() - a.alphaF()) * k);
        };
        p.setPen(QPen(mix(t.rowLine, t.green, m_highlight), bw));
        p.setBrush(m_filled > 0 ? QBrush(fill) : Qt::NoBrush);
        p.drawRoundedRect(QRectF(rect()).adjusted(bw / 2, bw / 2, -bw / 2, -bw / 2), 10, 10);
        if (hasFocus()) {
            p.setPen(QPen(t.green, 2, Qt::DotLine));
            p.setBrush(Qt::NoBrush);
            p.drawRoundedRect(QRectF(rect()).adjusted(2, 2, -2, -2), 8, 8);
        }
        double x = 12;
        Icon::paint(p, QRectF(x, 0, 15, height()), QStringLiteral("tune"), 15, t.texto);
        x += 15 + 7;
        const QFont f = textFont();
        p.setFont(f);
        p.setPen(t.texto);
        const int tw = QFontMetrics(f).horizontalAdvance(text());
        p.drawText(QRectF(x, 0, tw + 2, height()), Qt::AlignVCenter | Qt::AlignLeft, text());
        x += tw;
        if (m_active > 0) {
            x += 6;
            const QRectF badge(x, (height() - 17) / 2.0, 17, 17);
            p.setPen(Qt::NoPen);
            p.setBrush(t.green);
            p.drawRoundedRect(badge, 5, 5);
            QFont bf = font();
            bf.setPixelSize(10);
            bf.setWeight(QFont::ExtraBold);
            p.setFont(bf);
            p.setPen(Qt::white);
            p.drawText(badge, Qt::AlignCenter, QString::number(m_active));
            x += 17;
        }
        x += 4;
        p.save();
        p.translate(x + 8.5, height() / 2.0);
        p.rotate(m_angle);
        Icon::paint(p, QRectF(-8.5, -8.5, 17, 17), QStringLiteral("keyboard_arrow_down"), 17, t.texto);
        p.restore();
    }

private:
    QVariantAnimation *m_box = nullptr;
    bool m_started = false;
    double m_highlight = 0, m_highlightOf = 0, m_targetHighlight = 0;
    double m_filled = 0, m_filledOf = 0, m_filledTarget = 0;
    bool m_dark;
    int m_active = 0;
    bool m_open = false;
    double m_angle = 0;
    QVariantAnimation *m_spin;
};

QLabel *panelTitle(bool escuro, QWidget *parent)
{
    auto *l = new QLabel(parent);
    l->setTextFormat(Qt::PlainText);
    QFont f = l->font();
    f.setPixelSize(10);
    f.setWeight(QFont::ExtraBold);
    f.setLetterSpacing(QFont::AbsoluteSpacing, 1.2);
    l->setFont(f);
    textColour(l, Tones::de(escuro).secondary);
    return l;
}

} // namespace

DashboardFilterBar::DashboardFilterBar(bool escuro, QWidget *parent) : QWidget(parent), m_dark(escuro)
{
    setObjectName(QStringLiteral("dashboardFilterBar"));
    build();
    refreshNow();
}

void DashboardFilterBar::build()
{
    const Tones t = Tones::de(m_dark);
    auto *col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    auto *row = new QHBoxLayout;
    row->setSpacing(0);
    auto *buttonSpec = new FiltersButton(m_dark, this);
    m_button = buttonSpec;
    connect(buttonSpec, &QAbstractButton::clicked, this, [this] { setOpen(!m_open); });
    row->addWidget(buttonSpec);
    row->addSpacing(10);
    m_spinner = new Spinner(t.texto, this, 12);
    m_spinner->setObjectName(QStringLiteral("dashboardRefreshing"));
    m_spinnerGap = new QWidget(this);
    m_spinnerGap->setFixedWidth(8);
    row->addWidget(m_spinner, 0, Qt::AlignVCenter);
    row->addWidget(m_spinnerGap);
    // At most two lines; a longer caption ends in an ellipsis.
    m_legendLabel = new CappedLabel(QString(), 2, this);
    m_legendLabel->setObjectName(QStringLiteral("dashboardCaption"));
    m_legendLabel->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    QFont lf = m_legendLabel->font();
    lf.setPixelSize(12);
    m_legendLabel->setFont(lf);
    textColour(m_legendLabel, t.secondary);
    row->addWidget(m_legendLabel, 1);
    col->addLayout(row);

    m_wrapper = new QWidget(this);
    m_wrapper->setObjectName(QStringLiteral("dashboardFilterPanelArea"));
    m_wrapper->setFixedHeight(0);
    col->addWidget(m_wrapper);

    m_panel = new QWidget(m_wrapper);
    m_panel->setObjectName(QStringLiteral("dashboardFilterPanel"));
    m_panel->setAttribute(Qt::WA_StyledBackground);
    m_panel->setStyleSheet(QStringLiteral("#dashboardFilterPanel { background: %1; border: 1px solid %2; border-radius: 10px; }")
                                .arg((m_dark ? cor(0xFF121214) : cor(0xFFFAFAFA)).name(), t.rowLine.name()));
    auto *pc = new QVBoxLayout(m_panel);
    pc->setContentsMargins(14, 12, 14, 14);
    pc->setSpacing(0);
    m_typeTitle = panelTitle(m_dark, m_panel);
    pc->addWidget(m_typeTitle);
    pc->addSpacing(7);
    auto *typesW = new QWidget(m_panel);
    auto *tl = new WrapLayout(typesW, 7, 7);
    tl->setContentsMargins(0, 0, 0, 0);
    for (TipoPainel tp : panelTypes()) {
        auto *c = new DashboardChip(m_dark, rotulo(tp), typeIcon(tp), typesW);
        c->setObjectName(QStringLiteral("kindChip_") + typeWire(tp));
        connect(c, &QAbstractButton::clicked, this, [this, tp] {
            if (aoMudarTipo)
                aoMudarTipo(tp);
        });
        tl->addWidget(c);
        m_chipsType.append(c);
    }
    pc->addWidget(typesW);
    // A kind or a period asks the service for the statistics again: the arrows only
    // move along a row, and Space or Enter picks the chip.
    m_rovingType = new RovingFocus(typesW);
    m_rovingType->setItems(m_chipsType);
    pc->addSpacing(14);
    m_periodTitle = panelTitle(m_dark, m_panel);
    pc->addWidget(m_periodTitle);
    pc->addSpacing(7);
    auto *perW = new QWidget(m_panel);
    auto *plw = new WrapLayout(perW, 7, 7);
    plw->setContentsMargins(0, 0, 0, 0);
    for (PeriodoPainel pp : periods()) {
        auto *c = new DashboardChip(m_dark, periodChip(pp), {}, perW);
        c->setObjectName(QStringLiteral("periodChip_") + periodWire(pp));
        connect(c, &QAbstractButton::clicked, this, [this, pp] {
            if (aoMudarPeriodo)
                aoMudarPeriodo(pp);
        });
        plw->addWidget(c);
        m_chipsPeriod.append(c);
    }
    pc->addWidget(perW);
    m_rovingPeriod = new RovingFocus(perW);
    m_rovingPeriod->setItems(m_chipsPeriod);
    auto *reset = new DashboardTextButton(m_dark, QStringLiteral("restart_alt"), m_panel);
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
    m_panel->hide();

    m_height = new QVariantAnimation(this);
    m_height->setEasingCurve(QEasingCurve::OutCubic);
    connect(m_height, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
        m_wrapper->setFixedHeight(v.toInt());
    });
    connect(m_height, &QVariantAnimation::finished, this, [this] {
        if (!m_open)
            m_panel->hide();
    });
}

void DashboardFilterBar::setTheme(bool escuro)
{
    if (escuro == m_dark)
        return;
    m_dark = escuro;
    // Every piece is coloured when it is made: made again, with the same choices.
    const bool hadFocus = isAncestorOf(QApplication::focusWidget());
    delete m_height;
    m_height = nullptr;
    qDeleteAll(findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly));
    delete layout();
    m_chipsType.clear();
    m_chipsPeriod.clear();
    build();
    if (m_open) {
        m_panel->show();
        const int widthPx = std::max(200, width());
        const int h = m_panel->layout()->totalHeightForWidth(widthPx);
        m_panel->setGeometry(0, 10, widthPx, h);
        m_wrapper->setFixedHeight(h + 10);
    }
    refreshNow();
    if (hadFocus)
        m_button->setFocus(Qt::OtherFocusReason);
}

int DashboardFilterBar::activeShown() const
{
    return activeCount(m_period, m_type);
}

void DashboardFilterBar::assign(PeriodoPainel periodo, TipoPainel tipo, const QString &legenda, bool atualizando)
{
    m_period = periodo;
    m_type = tipo;
    m_legend = legenda;
    m_updating = atualizando;
    refreshNow();
}

void DashboardFilterBar::setOpen(bool isOpen)
{
    if (isOpen == m_open)
        return;
    m_open = isOpen;
    const int widthPx = std::max(200, width());
    m_panel->show();
    const int targetPanel = m_panel->layout()->totalHeightForWidth(widthPx);
    m_panel->setGeometry(0, 10, widthPx, targetPanel);
    const int targetValue = isOpen ? targetPanel + 10 : 0;
    m_height->stop();
    const int ms = ChartKit::durationText(180);
    if (ms <= 0) {
        m_wrapper->setFixedHeight(targetValue);
        if (!isOpen)
            m_panel->hide();
    } else {
        m_height->setStartValue(m_wrapper->height());
        m_height->setEndValue(targetValue);
        m_height->setDuration(ms);
        m_height->start();
    }
    refreshNow();
}

void DashboardFilterBar::refreshNow()
{
    static_cast<FiltersButton *>(m_button)->assign(activeCount(m_period, m_type), m_open);
    m_spinner->setVisible(m_updating);
    m_spinnerGap->setVisible(m_updating);
    m_legendLabel->setFullText(m_legend);
    m_legendLabel->setAccessibleName(m_legend);
    m_typeTitle->setText(L10n::tr(QStringLiteral("Type")).toUpper());
    m_periodTitle->setText(L10n::tr(QStringLiteral("Period")).toUpper());
    for (int i = 0; i < m_chipsType.size(); ++i) {
        auto *c = static_cast<DashboardChip *>(m_chipsType[i]);
        c->setButtonText(rotulo(panelTypes()[i]));
        c->setSelected(panelTypes()[i] == m_type);
        if (panelTypes()[i] == m_type)
            m_rovingType->setStop(c);
    }
    for (int i = 0; i < m_chipsPeriod.size(); ++i) {
        auto *c = static_cast<DashboardChip *>(m_chipsPeriod[i]);
        c->setButtonText(periodChip(periods()[i]));
        c->setSelected(periods()[i] == m_period);
        if (periods()[i] == m_period)
            m_rovingPeriod->setStop(c);
    }
    auto *reset = static_cast<DashboardTextButton *>(m_reset);
    reset->setButtonText(L10n::tr(QStringLiteral("Reset")));
    const bool showReset = activeCount(m_period, m_type) > 0;
    // Hiding the focused "Reset" would hand the keyboard to whatever follows on the page
    // (a chart far below), and the view would scroll there: the chosen kind takes it.
    if (!showReset && reset->hasFocus()) {
        const qsizetype chosen = panelTypes().indexOf(m_type);
        if (QWidget *chip = m_chipsType.value(chosen))
            chip->setFocus(Qt::OtherFocusReason);
    }
    reset->setVisible(showReset);
    if (m_open && m_panel->isVisible()) {
        const int widthPx = std::max(200, width());
        const int h = m_panel->layout()->totalHeightForWidth(widthPx);
        m_panel->setGeometry(0, 10, widthPx, h);
        if (m_height->state() != QAbstractAnimation::Running)
            m_wrapper->setFixedHeight(h + 10);
    }
}

void DashboardFilterBar::resizeEvent(QResizeEvent *e)
{
    QWidget::resizeEvent(e);
    if (m_open)
        refreshNow();
}

void DashboardFilterBar::changeEvent(QEvent *e)
{
    if (e->type() == QEvent::LanguageChange)
        refreshNow();
    QWidget::changeEvent(e);
}

} // namespace Dashboards
