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
#include "widgets/dashboards/responsive_card_grid.h"
#include "widgets/dashboards/stat_tile.h"

#include <QApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QCache>
#include <QPainter>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace Dashboards {

Tones Tones::de(bool dark)
{
    Tones t;
    t.dark = dark;
    t.text = dark ? QColor(Qt::white) : QColor(Qt::black);
    t.secondary = dark ? colour(0xFF9CA3AF) : colour(0xFF6B7280);
    t.rowLine = dark ? colour(0xFF27272A) : colour(0xFFE5E7EB);
    t.surface = ChartKit::cardSurface(dark);
    t.green = colour(kGreen);
    return t;
}

QColor colour(std::uint32_t argb, double alpha)
{
    QColor c = QColor::fromRgba(argb);
    if (alpha < 1.0)
        c.setAlphaF(c.alphaF() * alpha);
    return c;
}

void drawDecoration(QPainter &p, const QRectF &boxRect, bool dark)
{
    p.setRenderHint(QPainter::Antialiasing);
    const Tones t = Tones::de(dark);
    if (!dark) {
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
    QPointF fraction;
    qreal scaleFactor;
    bool dark;
    bool operator==(const DecorationKey &o) const
    {
        return tamanho == o.tamanho && fraction == o.fraction && scaleFactor == o.scaleFactor && dark == o.dark;
    }
};

size_t qHash(const DecorationKey &c, size_t seed = 0)
{
    return qHashMulti(seed, c.tamanho.width(), c.tamanho.height(), c.fraction.x(), c.fraction.y(), c.scaleFactor, c.dark);
}

} // namespace

void paintDecoration(QPainter &p, const QRectF &boxRect, bool dark)
{
    p.setRenderHint(QPainter::Antialiasing);
    const QTransform &m = p.deviceTransform();
    // A dashboard draws dozens of cards of a handful of sizes, and an antialiased round
    // box is among the dearest things it paints: each look is drawn once into a picture
    // and copied from then on. Only a shift, with the screen's even scale, can be copied
    // pixel for pixel; under any other transform the box is drawn as it is.
    const qreal scaleFactor = m.m11();
    if (m.type() > QTransform::TxScale || scaleFactor <= 0 || !qFuzzyCompare(scaleFactor, m.m22()) || boxRect.isEmpty()) {
        drawDecoration(p, boxRect, dark);
        return;
    }
    // Where the box falls between device pixels is part of its look.
    const QPointF origin = m.map(boxRect.topLeft());
    const QPointF fraction(origin.x() - std::floor(origin.x()), origin.y() - std::floor(origin.y()));
    const DecorationKey keyName{boxRect.size(), fraction, scaleFactor, dark};
    static QCache<DecorationKey, QImage> cache(48);
    QImage *image = cache.object(keyName);
    if (!image) {
        // In device pixels, so the copy is the drawing itself whatever the screen's scale.
        const QSize tamanho(int(std::ceil(boxRect.width() * scaleFactor + fraction.x())) + 2 * kSlack,
                            int(std::ceil(boxRect.height() * scaleFactor + fraction.y())) + 2 * kSlack);
        image = new QImage(tamanho, QImage::Format_ARGB32_Premultiplied);
        image->fill(Qt::transparent);
        QPainter q(image);
        q.translate(kSlack + fraction.x(), kSlack + fraction.y());
        q.scale(scaleFactor, scaleFactor);
        drawDecoration(q, QRectF(QPointF(0, 0), boxRect.size()), dark);
        q.end();
        image->setDevicePixelRatio(scaleFactor);
        cache.insert(keyName, image);
    }
    // The picture's corner lands on the device pixel left of and above the box, less the
    // room around it.
    p.drawImage(boxRect.topLeft() - (fraction + QPointF(kSlack, kSlack)) / scaleFactor, *image);
    // Callers go on with the pen and brush the box was drawn with.
    const Tones t = Tones::de(dark);
    p.setPen(QPen(t.rowLine, 1));
    p.setBrush(t.surface);
}

// ---- Cards

QWidget *chartEmpty(const QString &mensagem, bool dark, QWidget *parent)
{
    const Tones t = Tones::de(dark);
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

// ---- Headings and small pieces

void textColour(QLabel *label, const QColor &c)
{
    QPalette pal = label->palette();
    pal.setColor(QPalette::WindowText, c);
    label->setPalette(pal);
    label->setStyleSheet(QStringLiteral("color: rgba(%1, %2, %3, %4);").arg(c.red()).arg(c.green()).arg(c.blue()).arg(c.alpha()));
}

QWidget *sectionTitle(const QString &titulo, const QString &subtitulo, const QString &icone, bool dark,
                      QWidget *parent)
{
    const Tones t = Tones::de(dark);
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
    textColour(title, t.text);
    textColour(sub, t.secondary);
    col->addWidget(title);
    col->addWidget(sub);
    row->addLayout(col, 1);
    return w;
}

void updateSectionTitle(QWidget *heading, const QString &titulo, const QString &subtitulo, const QString &icone,
                        bool dark)
{
    const Tones t = Tones::de(dark);
    heading->setAccessibleName(titulo);
    if (auto *icon = heading->findChild<QLabel *>(QStringLiteral("icon_") + icone))
        icon->setPixmap(Icon::pixmap(icone, 16, t.secondary, heading->devicePixelRatioF()));
    if (auto *title = heading->findChild<QLabel *>(QStringLiteral("sectionTitleText"))) {
        title->setText(titulo);
        textColour(title, t.text);
    }
    if (auto *sub = heading->findChild<QLabel *>(QStringLiteral("sectionSubtitle"))) {
        sub->setText(subtitulo);
        textColour(sub, t.secondary);
    }
}

bool replaceShown(QLayout *layout, QWidget *stale, QWidget *fresh)
{
    QLayoutItem *item = layout->replaceWidget(stale, fresh);
    if (!item)
        return false;
    delete item;
    if (!(fresh->isHidden() && fresh->testAttribute(Qt::WA_WState_ExplicitShowHide)))
        fresh->show();
    stale->hide();
    return true;
}

QWidget *trophyBadge(int posicao, QWidget *parent)
{
    static constexpr std::uint32_t kColours[] = {kGold, kSilver, kBronze};
    if (posicao < 1 || posicao > 3)
        return nullptr;
    auto *l = Icon::label(QStringLiteral("emoji_events"), 14, colour(kColours[posicao - 1]), parent);
    l->setObjectName(QStringLiteral("trophyBadge"));
    return l;
}

// ---- Faded list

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

// ---- Filter bar

QFont baseFont(const QWidget *w, double px, int peso, double letterSpacing)
{
    QFont f = w ? w->font() : QFont();
    f.setPixelSize(int(std::lround(px)));
    f.setWeight(QFont::Weight(peso));
    if (letterSpacing != 0)
        f.setLetterSpacing(QFont::AbsoluteSpacing, letterSpacing);
    return f;
}

} // namespace Dashboards
