#include "widgets/shell/command_palette.h"
#include "widgets/common/overlay_end.h"

#include "l10n/l10n.h"
#include "l10n/plural.h"
#include "widgets/common/icon.h"
#include "widgets/common/overlay_host.h"
#include "widgets/common/palette_colors.h"

#include <QAccessibleWidget>
#include <QCoro/QCoroSignal>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

namespace {
constexpr int kRadius = 16;
constexpr int kSearchHeight = 56;
constexpr int kFooterHeight = 36;
constexpr int kListPad = 6;
} // namespace

namespace detail {

// The result rows, painted: icon, label and key cap, the selected one tinted.
class PaletteRows : public QWidget
{
public:
    PaletteRows(CommandPalette *palette, bool escuro)
        : QWidget(palette)
        , m_palette(palette)
        , m_escuro(escuro)
    {
        setObjectName(QStringLiteral("commandPaletteList"));
        setAccessibleName(L10n::tr("Commands"));
        setMouseTracking(true);
        setCursor(Qt::PointingHandCursor);
    }

    QSize sizeHint() const override
    {
        return QSize(CommandPalette::kWidth,
                     int(m_palette->visiveis().size()) * CommandPalette::kRowHeight + 2 * kListPad);
    }

    int rowAt(const QPoint &pos) const
    {
        const int i = (pos.y() - kListPad) / CommandPalette::kRowHeight;
        return pos.y() >= kListPad && i < m_palette->visiveis().size() ? i : -1;
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::TextAntialiasing);
        const auto itens = m_palette->visiveis();
        const QColor icone = m_escuro ? QColor(255, 255, 255, 178) : QColor(0, 0, 0, 138);
        const QColor texto = m_escuro ? QColor(Qt::white) : QColor(0x18, 0x18, 0x1B);
        for (int i = 0; i < itens.size(); ++i) {
            const QRect row(8, kListPad + i * CommandPalette::kRowHeight, width() - 16,
                            CommandPalette::kRowHeight);
            const bool sel = i == m_palette->selecionado();
            if (sel || i == m_hover) {
                const int a = sel ? (m_escuro ? 15 : 10) : (m_escuro ? 7 : 5);
                p.setPen(Qt::NoPen);
                p.setBrush(m_escuro ? QColor(255, 255, 255, a) : QColor(0, 0, 0, a));
                p.drawRoundedRect(QRectF(row).adjusted(0, 2, 0, -2), 10, 10);
            }
            if (sel) {
                p.setPen(Qt::NoPen);
                p.setBrush(Cores::cor(Cores::kAcento));
                p.drawRoundedRect(QRectF(row.left() + 1, row.center().y() - 8, 3, 16), 1.5, 1.5);
            }
            Icon::paint(p, QRectF(row.left() + 14, row.center().y() - 9 + 0.5, 18, 18),
                        itens[i].icone, 18, sel ? Cores::cor(Cores::kAcento) : icone);
            int right = row.right() - 12;
            if (itens[i].atalho) {
                const QRect cap = Tecla::pintar(p, right, row.center().y() + 1,
                                                textoDaTecla(*itens[i].atalho), m_escuro);
                right = cap.left() - 12;
            }
            QFont f = font();
            f.setPixelSize(14);
            f.setWeight(sel ? QFont::DemiBold : QFont::Medium);
            p.setFont(f);
            p.setPen(texto);
            const QRect label(row.left() + 14 + 18 + 12, row.top(), right - (row.left() + 44),
                              row.height());
            p.drawText(label, Qt::AlignVCenter | Qt::AlignLeft,
                       QFontMetrics(f).elidedText(itens[i].rotuloTraduzido(), Qt::ElideRight,
                                                  label.width()));
        }
    }

    void mouseMoveEvent(QMouseEvent *e) override
    {
        const int r = rowAt(e->position().toPoint());
        if (r != m_hover) {
            m_hover = r;
            update();
        }
    }

    void leaveEvent(QEvent *) override
    {
        m_hover = -1;
        update();
    }

    void mousePressEvent(QMouseEvent *e) override
    {
        e->accept();
        const int r = rowAt(e->position().toPoint());
        if (e->button() == Qt::LeftButton && r >= 0)
            m_palette->escolher(r);
    }

public:
    CommandPalette *palette() const { return m_palette; }
    int count() const { return int(m_palette->visiveis().size()); }
    QRect rowRect(int i) const
    {
        return QRect(8, kListPad + i * CommandPalette::kRowHeight, width() - 16, CommandPalette::kRowHeight);
    }

private:
    CommandPalette *m_palette;
    bool m_escuro;
    int m_hover = -1;
};

// One entry of the palette as a screen reader sees it: a list item named by the
// command, its key as the shortcut, selected when the arrows are on it.
class PaletteItemAccessible : public QAccessibleInterface, public QAccessibleActionInterface
{
public:
    PaletteItemAccessible(PaletteRows *rows, int index) : m_rows(rows), m_index(index) {}

    bool isValid() const override { return m_rows && m_index < m_rows->count(); }
    QObject *object() const override { return nullptr; }
    QWindow *window() const override { return m_rows ? m_rows->window()->windowHandle() : nullptr; }
    QAccessibleInterface *parent() const override { return QAccessible::queryAccessibleInterface(m_rows.data()); }
    QAccessibleInterface *child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface *) const override { return -1; }
    QAccessibleInterface *childAt(int, int) const override { return nullptr; }
    QString text(QAccessible::Text t) const override
    {
        if (!isValid())
            return {};
        const Comando c = m_rows->palette()->visiveis().at(m_index);
        if (t == QAccessible::Name)
            return c.rotuloTraduzido();
        if (t == QAccessible::Accelerator && c.atalho)
            return textoDaTecla(*c.atalho);
        return {};
    }
    void setText(QAccessible::Text, const QString &) override {}
    QRect rect() const override
    {
        if (!isValid())
            return {};
        const QRect r = m_rows->rowRect(m_index);
        return QRect(m_rows->mapToGlobal(r.topLeft()), r.size());
    }
    QAccessible::Role role() const override { return QAccessible::ListItem; }
    QAccessible::State state() const override
    {
        QAccessible::State st;
        st.selectable = true;
        st.focusable = true;
        st.invisible = !m_rows || !m_rows->isVisible();
        if (isValid() && m_index == m_rows->palette()->selecionado()) {
            st.selected = true;
            st.focused = true;
            st.active = true;
        }
        return st;
    }
    void *interface_cast(QAccessible::InterfaceType type) override
    {
        return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface *>(this) : nullptr;
    }
    QStringList actionNames() const override { return {pressAction()}; }
    void doAction(const QString &name) override
    {
        if (name == pressAction() && isValid())
            m_rows->palette()->escolher(m_index);
    }
    QStringList keyBindingsForAction(const QString &) const override { return {}; }

private:
    QPointer<PaletteRows> m_rows;
    int m_index;
};

// The list of entries, with one item interface per row (made once, kept by Qt).
class PaletteListAccessible : public QAccessibleWidget
{
public:
    explicit PaletteListAccessible(PaletteRows *rows) : QAccessibleWidget(rows, QAccessible::List) {}

    int childCount() const override { return rows()->count(); }
    QAccessibleInterface *child(int index) const override
    {
        if (index < 0 || index >= rows()->count())
            return nullptr;
        while (m_items.size() <= index) {
            auto *item = new PaletteItemAccessible(rows(), int(m_items.size()));
            QAccessible::registerAccessibleInterface(item);
            m_items.append(item);
        }
        return m_items.at(index);
    }
    int indexOfChild(const QAccessibleInterface *child) const override
    {
        const qsizetype i = m_items.indexOf(const_cast<QAccessibleInterface *>(child));
        return i < rows()->count() ? int(i) : -1;
    }
    QAccessibleInterface *childAt(int x, int y) const override
    {
        const int i = rows()->rowAt(rows()->mapFromGlobal(QPoint(x, y)));
        return i >= 0 ? child(i) : nullptr;
    }
    QAccessibleInterface *focusChild() const override { return child(rows()->palette()->selecionado()); }

private:
    PaletteRows *rows() const { return static_cast<PaletteRows *>(widget()); }
    mutable QList<QAccessibleInterface *> m_items;
};

QAccessibleInterface *paletteListAccessible(const QString &, QObject *object)
{
    if (auto *rows = dynamic_cast<PaletteRows *>(object))
        return new PaletteListAccessible(rows);
    return nullptr;
}

} // namespace detail

namespace {
// Tells a screen reader which entry the arrows are on.
void announceSelected(QWidget *rows, int index)
{
    if (!QAccessible::isActive() || !rows)
        return;
    QAccessibleInterface *list = QAccessible::queryAccessibleInterface(rows);
    QAccessibleInterface *item = list ? list->child(index) : nullptr;
    if (!item)
        return;
    QAccessibleEvent focus(item, QAccessible::Focus);
    QAccessible::updateAccessibility(&focus);
    QAccessibleEvent selected(item, QAccessible::Selection);
    QAccessible::updateAccessibility(&selected);
}
} // namespace

CommandPalette::CommandPalette(QWidget *host, QList<Comando> oferecidos)
    : ModalOverlay(host, 0.55, true)
    , m_oferecidos(std::move(oferecidos))
    , m_escuro(Cores::temaEscuro(host))
{
    setObjectName(QStringLiteral("commandPalette"));
    setAccessibleName(L10n::tr("Command palette"));
    static const bool factory = [] {
        QAccessible::installFactory(detail::paletteListAccessible);
        return true;
    }();
    Q_UNUSED(factory);

    auto *card = new QWidget;
    card->setObjectName(QStringLiteral("commandPaletteBox"));
    card->setAccessibleName(L10n::tr("Command palette"));
    auto *col = new QVBoxLayout(card);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);

    auto *busca = new QWidget(card);
    busca->setFixedHeight(kSearchHeight);
    auto *h = new QHBoxLayout(busca);
    h->setContentsMargins(18, 0, 18, 0);
    h->setSpacing(12);
    const QColor muted = Cores::cor(Cores::kTextoMudo);
    h->addWidget(Icon::label(QStringLiteral("search"), 20,
                             m_escuro ? Cores::cor(Cores::kTextoSuave) : QColor(0x52, 0x52, 0x5B),
                             busca));
    m_campo = new QLineEdit(busca);
    m_campo->setObjectName(QStringLiteral("commandPaletteSearch"));
    m_campo->setAccessibleName(L10n::tr("Type a command or search…"));
    m_campo->setPlaceholderText(L10n::tr("Type a command or search…"));
    m_campo->setFrame(false);
    m_campo->setStyleSheet(QStringLiteral("QLineEdit { background: transparent; border: none;"
                                          " font-size: 15px; color: %1; selection-background-color: %2; }")
                               .arg(m_escuro ? QStringLiteral("white") : QStringLiteral("black"),
                                    Cores::cor(Cores::kAcento).name()));
    QPalette pal = m_campo->palette();
    pal.setColor(QPalette::PlaceholderText, muted);
    m_campo->setPalette(pal);
    h->addWidget(m_campo, 1);
    col->addWidget(busca);

    auto *divisor = new QWidget(card);
    divisor->setFixedHeight(1);
    divisor->setAutoFillBackground(false);
    divisor->setStyleSheet(QStringLiteral("background: %1;")
                               .arg(m_escuro ? Cores::cor(Cores::kBorda).name()
                                             : QStringLiteral("#E4E4E7")));
    col->addWidget(divisor);

    m_linhas = new detail::PaletteRows(this, m_escuro);
    m_rolagem = new QScrollArea(card);
    m_rolagem->setObjectName(QStringLiteral("commandPaletteScroll"));
    m_rolagem->setFrameShape(QFrame::NoFrame);
    m_rolagem->setWidgetResizable(true);
    m_rolagem->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_rolagem->setStyleSheet(QStringLiteral(
        "QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"
        " QScrollBar:vertical { width: 6px; background: transparent; margin: 4px 2px; }"
        " QScrollBar::handle:vertical { background: rgba(127,127,127,0.35); border-radius: 3px; }"
        " QScrollBar::add-line, QScrollBar::sub-line { height: 0; }"));
    m_rolagem->viewport()->setAutoFillBackground(false);
    m_rolagem->setWidget(m_linhas);
    m_linhas->setAutoFillBackground(false);
    col->addWidget(m_rolagem, 1);

    m_vazio = new QLabel(L10n::tr("Nothing matches that."), card);
    m_vazio->setObjectName(QStringLiteral("commandPaletteEmpty"));
    m_vazio->setAccessibleName(L10n::tr("Nothing matches that."));
    m_vazio->setAlignment(Qt::AlignCenter);
    m_vazio->setMinimumHeight(72);
    m_vazio->setStyleSheet(QStringLiteral("color: %1; font-size: 14px; background: transparent;")
                               .arg(muted.name()));
    col->addWidget(m_vazio, 1);

    m_rodape = new QLabel(L10n::tr("↑↓ to move · Enter to open · Esc to close"), card);
    m_rodape->setObjectName(QStringLiteral("commandPaletteHint"));
    m_rodape->setAccessibleName(L10n::tr("↑↓ to move · Enter to open · Esc to close"));
    m_rodape->setFixedHeight(kFooterHeight);
    m_rodape->setContentsMargins(18, 0, 18, 0);
    m_rodape->setStyleSheet(QStringLiteral("color: %1; font-size: 11px; background: transparent;")
                                .arg(muted.name()));
    col->addWidget(m_rodape);

    m_campo->installEventFilter(this);
    connect(m_campo, &QLineEdit::textChanged, this, [this] {
        m_selecionado = 0;
        atualizar();
    });
    connect(m_campo, &QLineEdit::returnPressed, this, &CommandPalette::confirmar);

    setCard(card);
    atualizar();
    open();
    m_campo->setFocus(Qt::OtherFocusReason);
}

void CommandPalette::atualizar()
{
    m_visiveis = filtrarComandos(m_oferecidos, m_campo->text());
    const bool vazio = m_visiveis.isEmpty();
    m_rolagem->setVisible(!vazio);
    m_vazio->setVisible(vazio);
    m_linhas->setAccessibleDescription(
        Plural::tr(m_visiveis.size(), ORV_TR_NOOP("%s command"), ORV_TR_NOOP("%s commands")));
    // The rows keep their full height inside the scroll area: a resizable scroll area
    // squeezes a widget without a minimum into its viewport, which left the rows below
    // the box's height unreachable, with no scroll bar and no wheel.
    m_linhas->setMinimumHeight(m_linhas->sizeHint().height());
    m_linhas->updateGeometry();
    relayout();
    rolarParaSelecionado();
    m_linhas->update();
    if (!vazio)
        announceSelected(m_linhas, m_selecionado);
}

void CommandPalette::rolarParaSelecionado()
{
    if (m_visiveis.isEmpty())
        return;
    const int y = kListPad + m_selecionado * kRowHeight;
    m_rolagem->ensureVisible(0, y + kRowHeight / 2, 0, kRowHeight / 2 + kListPad);
}

void CommandPalette::mover(int passo)
{
    const int n = int(m_visiveis.size());
    if (n == 0)
        return;
    m_selecionado = ((m_selecionado + passo) % n + n) % n;
    rolarParaSelecionado();
    m_linhas->update();
    announceSelected(m_linhas, m_selecionado);
}

void CommandPalette::confirmar()
{
    const int n = int(m_visiveis.size());
    if (n == 0)
        return;
    escolher(std::clamp(m_selecionado, 0, n - 1));
}

void CommandPalette::escolher(int indice)
{
    if (isClosing() || indice < 0 || indice >= m_visiveis.size())
        return;
    m_escolhido = m_visiveis[indice];
    closeWith(m_escolhido->rota);
}

QRect CommandPalette::cardGeometry(const QSize &area) const
{
    const int w = std::min(kWidth, area.width() - 32);
    const int listH = m_visiveis.isEmpty() ? 72 : int(m_visiveis.size()) * kRowHeight + 2 * kListPad;
    const int h = std::min({kMaxHeight, kSearchHeight + 1 + listH + kFooterHeight,
                            area.height() - 32});
    // Raised above the centre: -0.55 on a scale where -1 is the top edge.
    const int y = int((area.height() - h) * (1.0 - 0.55) / 2.0);
    return QRect((area.width() - w) / 2, y, w, h);
}

void CommandPalette::paintBackdrop(QPainter &p, const QRect &r)
{
    p.setOpacity(progress());
    Sombra::pintar(p, r, kRadius, QColor(0, 0, 0, 89), 16, 40);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(r).adjusted(0.5, 0.5, -0.5, -0.5), kRadius, kRadius);
    p.setPen(Qt::NoPen);
    p.setBrush(m_escuro ? Cores::cor(Cores::kSuperficie) : QColor(Qt::white));
    p.drawPath(shape);
    // The hint strip, a shade off the box, clipped to the rounded corners.
    p.save();
    p.setClipPath(shape);
    p.fillRect(QRect(r.left(), r.bottom() - kFooterHeight + 1, r.width(), kFooterHeight),
               m_escuro ? QColor(0x12, 0x12, 0x14) : QColor(0xF4, 0xF4, 0xF5));
    p.setPen(m_escuro ? Cores::cor(Cores::kBorda) : QColor(0xE4, 0xE4, 0xE7));
    p.drawLine(r.left(), r.bottom() - kFooterHeight + 1, r.right(), r.bottom() - kFooterHeight + 1);
    p.restore();
    p.setPen(QPen(m_escuro ? QColor(255, 255, 255, 22) : QColor(0, 0, 0, 20), 1));
    p.setBrush(Qt::NoBrush);
    p.drawPath(shape);
}

bool CommandPalette::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_campo && event->type() == QEvent::KeyPress) {
        auto *k = static_cast<QKeyEvent *>(event);
        switch (k->key()) {
        case Qt::Key_Down:
            mover(+1);
            return true;
        case Qt::Key_Up:
            mover(-1);
            return true;
        case Qt::Key_Escape:
            closeWith();
            return true;
        default:
            break;
        }
    }
    return ModalOverlay::eventFilter(watched, event);
}

QCoro::Task<> abrirPaleta(QWidget *context, QString papelAtivo, Navigate navigate)
{
    if (papelAtivo.isEmpty() || !context)
        co_return;
    QWidget *host = OverlayHost::of(context);
    QPointer<QWidget> ctx(context);
    auto *palette = new CommandPalette(host, comandosVisiveisPara(papelAtivo));
    // A named awaiter: GCC 12 destroys temporaries inside a co_await twice. A palette
    // destroyed with its window ends the wait as dismissed.
    auto ended = OverlayEnd(static_cast<ModalOverlay *>(palette));
    const QVariant rota = co_await std::move(ended);
    if (!ctx || !rota.isValid() || rota.toString().isEmpty() || !navigate)
        co_return;
    navigate(rota.toString());
}
