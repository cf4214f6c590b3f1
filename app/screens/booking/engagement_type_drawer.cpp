#include "screens/booking/engagement_type_drawer.h"

#include "l10n/l10n.h"
#include "utils/ui/selection_style.h"
#include "widgets/booking/flow_footer.h"
#include "widgets/booking/flow_panel_shell.h"
#include "widgets/common/icon.h"
#include "widgets/common/keyboard_access.h"
#include "widgets/common/palette_colors.h"
#include "widgets/common/roving_focus.h"

#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QTextLayout>
#include <QVBoxLayout>

namespace {

constexpr QRgb kTypeGreen = 0xFF10B981;
// A free margin round each card: the keyboard's focus ring goes there, outside the
// card's border with a gap, so it never covers the selection border or the card's own
// focus mark. The step's spacing gives the margin back, so cards sit where they did.
constexpr int kHalo = FormatCard::kHalo;
constexpr qreal kTypeRadius = 14;

QFont titleFont()
{
    QFont f;
    f.setPixelSize(16);
    f.setBold(true);
    return f;
}

QFont badgeFont()
{
    QFont f;
    f.setPixelSize(11);
    f.setWeight(QFont::DemiBold);
    return f;
}

} // namespace

const QList<EngagementTypeDrawer::Format> &EngagementTypeDrawer::formats()
{
    static const QList<Format> list = {
        // The visit's title is the venue's own name for it and is never translated.
        {"ORVELA_VISIT", "Orvela Visit", ORV_TR_NOOP("Quick tour or full-day experience"), "tour"},
        {"INNOVATION_EXCHANGE", ORV_TR_NOOP("Innovation Exchange"),
         ORV_TR_NOOP("Multi-day innovation session with 5 weeks preparation"), "lightbulb_outline"},
        {"HACKATHON", ORV_TR_NOOP("Hackathon"), ORV_TR_NOOP("Multi-day collaborative hackathon event"), "code"},
    };
    return list;
}

// ---- card ----------------------------------------------------------------------------

FormatCard::FormatCard(const QString &code, const QString &title, const QString &description,
                       const QString &icon, bool recommended, QWidget *parent)
    : QAbstractButton(parent)
    , m_code(code)
    , m_title(title)
    , m_description(description)
    , m_icon(icon)
    , m_recommended(recommended)
{
    setObjectName(QStringLiteral("formatCard_") + code);
    setAccessibleName(recommended ? title + QStringLiteral(", ") + L10n::tr("Recommended") : title);
    setAccessibleDescription(description);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_Hover);
    // One format is chosen: read out as a radio button whose checked state is the
    // card's selection (a click still only selects; it never clears).
    setCheckable(true);
    KeyboardAccess::setChoiceRole(this, QAccessible::RadioButton);
    // The ring's 2 px line, then a 2 px gap before the border drawn 1 px inside the card.
    KeyboardAccess::setFocusRingShape(this, QMarginsF(), kTypeRadius + kHalo);
    QSizePolicy sp(QSizePolicy::Expanding, QSizePolicy::Preferred);
    sp.setHeightForWidth(true);
    setSizePolicy(sp);
}

QFont FormatCard::descriptionFont(bool narrow)
{
    QFont f;
    // 11.5 px has no whole pixel size; points at the usual 96 dpi give it exactly.
    if (narrow)
        f.setPointSizeF(11.5 * 0.75);
    else
        f.setPixelSize(14);
    return f;
}

void FormatCard::setNarrow(bool narrow)
{
    if (m_narrow == narrow)
        return;
    m_narrow = narrow;
    updateGeometry();
    update();
}

void FormatCard::setSelected(bool selected)
{
    m_selected = selected;
    setChecked(selected);
    setAccessibleDescription(m_description);
    update();
}

QSize FormatCard::sizeHint() const
{
    return {420, heightForWidth(420)};
}

QRectF FormatCard::textArea(int w) const
{
    const bool n = m_narrow;
    const double left = n ? 16 + 22 + 12 : 18 + 44 + 14;
    const double right = n ? 16 + 20 + 8 : 18 + 24 + 10;
    return QRectF(left, n ? 12 : 16, std::max(40.0, w - left - right), 0);
}

int FormatCard::heightForWidth(int width) const
{
    const bool n = m_narrow;
    const int w = width - 2 * kHalo;
    const QRectF area = textArea(w);
    QFontMetricsF tm(titleFont());
    QFontMetricsF dm(descriptionFont(n));
    const int maxLines = n ? 2 : 6;
    const QRectF desc = dm.boundingRect(QRectF(0, 0, area.width(), dm.lineSpacing() * 1.25 * maxLines),
                                        Qt::TextWordWrap, m_description);
    double titleHeight = tm.height();
    if (m_recommended) {
        const double titleWidth = tm.horizontalAdvance(m_title);
        const double badge = QFontMetricsF(badgeFont()).horizontalAdvance(L10n::tr("Recommended")) + 16;
        if (titleWidth + 8 + badge > area.width())
            titleHeight += 24;
    }
    const double h = area.top() * 2 + titleHeight + 4 + std::min(desc.height() * 1.1, dm.lineSpacing() * 1.25 * maxLines);
    return std::max(n ? 64 : 84, int(std::ceil(h))) + 2 * kHalo;
}

void FormatCard::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const bool dark = Palette::isDarkTheme(this);
    const bool n = narrow();
    const QColor green = Palette::colour(kTypeGreen);
    const QColor grey = dark ? QColor(0x9C, 0xA3, 0xAF) : QColor(0x6B, 0x72, 0x80);
    // The card itself, inside the margin the focus ring uses.
    p.translate(kHalo, kHalo);
    const int cw = width() - 2 * kHalo;
    const int ch = height() - 2 * kHalo;
    const QRectF r = QRectF(0, 0, cw, ch).adjusted(1, 1, -1, -1);
    QColor surface = m_selected ? SelectionStyle::selectedSurface(dark)
                                : (dark ? Palette::colour(Palette::kBackground) : QColor(Qt::white));
    if (!m_selected && underMouse())
        surface = dark ? Palette::colour(Palette::kSurface) : QColor(0xF9, 0xFA, 0xFB);
    p.setPen(m_selected ? QPen(green, 2) : QPen(dark ? Palette::colour(Palette::kBorder) : QColor(0xE5, 0xE7, 0xEB), 1));
    p.setBrush(surface);
    p.drawRoundedRect(r, kTypeRadius, kTypeRadius);
    // A click's focus keeps the card's own dashed mark; the keyboard's focus shows the
    // shared ring round the card instead, one mark at a time.
    if (hasFocus() && !KeyboardAccess::focusRingShown(this)) {
        p.setPen(QPen(Palette::colour(kTypeGreen, 0.6), 1, Qt::DashLine));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(r.adjusted(3, 3, -3, -3), kTypeRadius - 3, kTypeRadius - 3);
    }

    // Icon, bare when narrow, else in a rounded tile.
    const QRectF area = textArea(cw);
    if (n) {
        Icon::paint(p, QRectF(16, area.top(), 22, 22), m_icon, 22, m_selected ? green : grey);
    } else {
        const QRectF tile(18, (ch - 44) / 2.0, 44, 44);
        p.setPen(Qt::NoPen);
        p.setBrush(m_selected ? green : (dark ? Palette::colour(Palette::kHighSurface) : QColor(0xF4, 0xF4, 0xF5)));
        p.drawRoundedRect(tile, 12, 12);
        Icon::paint(p, tile, m_icon, 24, m_selected ? QColor(Qt::white) : grey);
    }

    // Title, with the badge after it or below it.
    p.setFont(titleFont());
    p.setPen(dark ? QColor(Qt::white) : QColor(0x11, 0x18, 0x27));
    QFontMetricsF tm(titleFont());
    double y = area.top();
    p.drawText(QRectF(area.left(), y, area.width(), tm.height()), Qt::AlignLeft | Qt::AlignVCenter,
               tm.elidedText(m_title, Qt::ElideRight, area.width()));
    double titleHeight = tm.height();
    if (m_recommended) {
        const QString badge = L10n::tr("Recommended");
        QFontMetricsF bm(badgeFont());
        const double bw = bm.horizontalAdvance(badge) + 16;
        const double titleWidth = tm.horizontalAdvance(m_title);
        QRectF br;
        if (titleWidth + 8 + bw <= area.width()) {
            br = QRectF(area.left() + titleWidth + 8, y + (tm.height() - 20) / 2, bw, 20);
        } else {
            br = QRectF(area.left(), y + tm.height() + 4, bw, 20);
            titleHeight += 24;
        }
        p.setPen(QPen(Palette::colour(kTypeGreen, 0.45), 1));
        p.setBrush(Palette::colour(kTypeGreen, 0.12));
        p.drawRoundedRect(br, 10, 10);
        p.setFont(badgeFont());
        p.setPen(green);
        p.drawText(br, Qt::AlignCenter, badge);
    }
    y += titleHeight + 4;

    // Description, clipped to its lines with an ellipsis on the last.
    const QFont df = descriptionFont(n);
    p.setFont(df);
    p.setPen(grey);
    QFontMetricsF dm(df);
    const int maxLines = n ? 2 : 6;
    const double lineHeight = dm.lineSpacing() * 1.25;
    QTextLayout layout(m_description, df);
    layout.beginLayout();
    int lines = 0;
    QString shown;
    while (lines < maxLines) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(area.width());
        QString part = m_description.mid(line.textStart(), line.textLength());
        ++lines;
        const bool last = lines == maxLines && line.textStart() + line.textLength() < m_description.size();
        if (last)
            part = dm.elidedText(m_description.mid(line.textStart()), Qt::ElideRight, area.width());
        p.drawText(QRectF(area.left(), y, area.width(), lineHeight), Qt::AlignLeft | Qt::AlignVCenter, part.trimmed());
        y += lineHeight;
    }
    layout.endLayout();

    if (m_selected) {
        const int size = n ? 20 : 24;
        Icon::paint(p, QRectF(cw - (n ? 16 : 18) - size, (ch - size) / 2.0, size, size),
                    QStringLiteral("check_circle"), size, green);
    }
}

// ---- step ----------------------------------------------------------------------------

EngagementTypeDrawer::EngagementTypeDrawer(Inputs inputs, QWidget *parent)
    : QWidget(parent)
    , m_inputs(std::move(inputs))
{
    setObjectName(QStringLiteral("engagementTypeDrawer"));
    auto *body = new QWidget;
    body->setObjectName(QStringLiteral("engagementTypeBody"));
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(20 - FormatCard::kHalo, 16 - FormatCard::kHalo, 20 - FormatCard::kHalo,
                               20 - FormatCard::kHalo);
    column->setSpacing(16 - 2 * FormatCard::kHalo);
    m_column = column;
    for (const Format &f : formats()) {
        const QString code = QLatin1String(f.code);
        const QString title = code == u"ORVELA_VISIT" ? QString::fromUtf8(f.title) : L10n::tr(QString::fromUtf8(f.title));
        auto *card = new FormatCard(code, title, L10n::tr(QString::fromUtf8(f.description)),
                                    QString::fromLatin1(f.icon), m_inputs.suggested && *m_inputs.suggested == code, body);
        connect(card, &QAbstractButton::clicked, this, [this, code] { select(code); });
        m_cards << card;
        column->addWidget(card);
    }
    column->addStretch(1);
    // The formats are one Tab stop: the arrows walk them and take the one they reach.
    // Taking a format only marks it; "Next" moves the flow on.
    m_keys = new RovingFocus(body);
    m_keys->setItems(QList<QWidget *>(m_cards.begin(), m_cards.end()));
    m_keys->setChoosesOnMove(true);

    FlowPanelShell::Options o;
    o.title = L10n::tr("Select Engagement Type");
    o.stepLabel = m_inputs.stepLabel;
    o.step = 2;
    o.total = m_inputs.total;
    o.subtitle = m_inputs.suggested ? L10n::tr("The assessment recommends one of them. You can pick any of the three.")
                                    : L10n::tr("Choose the type of engagement.");
    o.onBack = m_inputs.onBack;
    o.body = body;
    o.footer = new FlowFooter(L10n::tr("Next"), {});
    o.scroll = m_inputs.scroll;
    o.mobileHeightFactor = 0.85;
    m_shell = new FlowPanelShell(std::move(o), this);
    auto *l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    l->addWidget(m_shell);
}

void EngagementTypeDrawer::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // Narrow steps sit the cards closer together and closer to the header.
    const bool narrow = width() < 380;
    const int h = FormatCard::kHalo;
    m_column->setContentsMargins((narrow ? 16 : 20) - h, (narrow ? 12 : 16) - h, (narrow ? 16 : 20) - h, 20 - h);
    m_column->setSpacing((narrow ? 8 : 16) - 2 * h);
    for (FormatCard *c : std::as_const(m_cards))
        c->setNarrow(narrow);
}

FlowFooter *EngagementTypeDrawer::footer() const
{
    return m_shell->footer();
}

void EngagementTypeDrawer::select(const QString &code)
{
    m_selected = code;
    FormatCard *chosen = nullptr;
    for (FormatCard *c : std::as_const(m_cards)) {
        c->setSelected(c->code() == code);
        if (c->code() == code)
            chosen = c;
    }
    // Tab comes back to the chosen format, however it was chosen.
    m_keys->setStop(chosen);
    footer()->setAction([this] {
        if (m_selected && m_inputs.onSelected)
            m_inputs.onSelected(*m_selected);
    });
}
