/*
 * Shows the sign-off work for one approval area: a header, then a scrolled body with the request,
 * checklist, budget, agenda, notes and action buttons. The AreaApprovalSession holds the state.
 * Controls write to it through toggleItem, setField, setNotes and save, and its changed signal
 * leads the panel either to rebuild the body or to refresh the widgets in place. Widgets are
 * therefore a copy of the session's values, and a rebuild loses none of them.
 * showAreaApprovalPanel creates the session, starts its load, shows the panel over it and closes
 * the session once the panel has gone.
 */
#include "screens/areas/area_approval_panel.h"

#include "widgets/areas/agenda_builder.h"
#include "widgets/common/keyboard_access.h"
#include "widgets/areas/budget_panel.h"

#include "l10n/l10n.h"
#include "l10n/letter_spacing.h"
#include "l10n/plural.h"
#include "models/room_booking.h"
#include "services/areas/approval_areas.h"
#include "platform/reduced_motion.h"
#include "widgets/areas/area_style.h"
#include "widgets/common/adaptive_panel.h"
#include "widgets/common/icon.h"
#include "widgets/common/text_limit.h"
#include "widgets/common/toast_notification.h"

#include <QAbstractButton>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QVariantAnimation>
#include <QVBoxLayout>

using namespace AreaStyle;

// ---- small painted pieces -------------------------------------------------------------

// The area's progress: a 5-pixel bar with rounded ends that eases to each new fraction.
class AreaProgressBar : public QWidget
{
public:
    // The bar has one animation for its whole life. Each tick stores the fraction in m_shown and
    // asks for a repaint, so paintEvent needs to know nothing of the animation.
    explicit AreaProgressBar(QWidget *parent) : QWidget(parent)
    {
        setFixedHeight(5);
        m_anim.setDuration(260);
        m_anim.setEasingCurve(QEasingCurve::OutCubic);
        connect(&m_anim, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
            m_shown = v.toDouble();
            update();
        });
    }
    // Stores the colour state at once but eases the width over 260 ms. refresh() calls this on
    // each change of the session, also when the count of ticked items is the same, so an unchanged
    // fraction must not restart the ease.
    void setFraction(double f, bool complete)
    {
        m_complete = complete;
        // qFuzzyCompare compares relative to the size of its operands and is of no use near zero,
        // so both sides are moved up by 1. Going from 0 to 0.125 compares 1.125 with 1 and
        // animates; 0 against 0 compares 1 with 1 and just repaints. m_started lets the first call
        // through even when its fraction equals the initial target.
        if (qFuzzyCompare(f + 1, m_target + 1) && m_started) {
            update();
            return;
        }
        m_started = true;
        m_target = f;
        m_anim.stop();
        // Starts from the fraction now drawn, not from the old target. If the bar is passing 0.3
        // on its way to 0.5 when 0.625 arrives, it goes on from 0.3 without a jump.
        m_anim.setStartValue(m_shown);
        m_anim.setEndValue(f);
        m_anim.start();
    }
    double target() const { return m_target; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(theme(AreaStyle::isDark(this)).borderColour);
        p.drawRoundedRect(rect(), 2.5, 2.5);
        // The colour follows the latest `complete` flag and the width follows the animation, so on
        // the last tick the bar turns green while it is still growing.
        p.setBrush(Palette::colour(m_complete ? kGreen : kOrange));
        // The clamp keeps the filled part inside the track whatever fraction was passed in.
        p.drawRoundedRect(QRectF(0, 0, width() * std::clamp(m_shown, 0.0, 1.0), height()), 2.5, 2.5);
    }

private:
    QVariantAnimation m_anim;
    // The fraction drawn now; it trails m_target while the animation runs.
    double m_shown = 0;
    double m_target = 0;
    bool m_started = false;
    bool m_complete = false;
};

// One bar per holder of the area; the signed ones green, from the left.
class AreaTeamBars : public QWidget
{
public:
    explicit AreaTeamBars(QWidget *parent) : QWidget(parent) { setFixedHeight(8); }
    void set(int total, int signedCount)
    {
        m_total = total;
        m_signed = signedCount;
        // Bars are 26 pixels wide with 6 between them, so three need 3 * 26 + 2 * 6 = 90 pixels.
        // paintEvent steps by 32, which puts them at 0, 32 and 64, and the last ends at 90. A
        // change to one of these sizes has to be made in both places. With no holders the width is
        // 0.
        setFixedWidth(std::max(0, total * 26 + std::max(0, total - 1) * 6));
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        QColor faint = theme(AreaStyle::isDark(this)).text;
        faint.setAlphaF(0.12);
        for (int i = 0; i < m_total; ++i) {
            // Just the number of signatures counts here: with 3 holders and 2 signed, bars 0 and 1
            // are green and bar 2 is faint, whoever signed.
            p.setBrush(i < m_signed ? Palette::colour(kGreen) : faint);
            p.drawRoundedRect(QRectF(i * 32, 2, 26, 4), 2, 2);
        }
    }

private:
    int m_total = 0;
    int m_signed = 0;
};

namespace {

// The most the internal notes hold.
constexpr int kNotesLimit = 2000;

// A checklist item: a 22-pixel box and the label with its detail; a tap flips it.
class ItemRow : public QAbstractButton
{
public:
    // The row keeps its own copy of the item, so label and detail can be translated and measured
    // again without going back to the checklist.
    ItemRow(const ItemChecklist &item, QWidget *parent) : QAbstractButton(parent), m_item(item)
    {
        setObjectName(QStringLiteral("areaItem_") + item.key);
        // Checkable, so a screen reader hears a check box and its state; the panel
        // decides when it flips (nextCheckState), not the click itself. A screen
        // reader's toggle clicks it too, so every flip reaches the panel.
        setCheckable(true);
        KeyboardAccess::setChoiceRole(this, QAccessible::CheckBox);
        KeyboardAccess::setOwnFocusMark(this);
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::StrongFocus);
        setMinimumHeight(item.detail ? 52 : 40);
        m_anim.setDuration(140);
        connect(&m_anim, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
            m_t = v.toDouble();
            update();
        });
        retranslate();
    }
    // Called by the panel with the checklist's value; the row does not change m_on by itself. An
    // unchanged value returns early, so the frequent calls from refresh() leave a running fade
    // alone, and a changed one fades from the opacity now drawn.
    void setMarked(bool on)
    {
        if (on == m_on)
            return;
        m_on = on;
        m_anim.stop();
        m_anim.setStartValue(m_t);
        m_anim.setEndValue(on ? 1.0 : 0.0);
        m_anim.start();
        // setChecked emits toggled but not clicked. The panel listens to clicked, so marking a row
        // from the session does not come back to the session as another toggle.
        setChecked(on);
    }
    bool checked() const { return m_on; }
    void retranslate()
    {
        setAccessibleName(L10n::tr(m_item.label));
        setAccessibleDescription(m_item.detail ? L10n::tr(*m_item.detail) : QString());
        updateGeometry();
        update();
    }
    bool hasHeightForWidth() const override { return true; }
    // The height must match what paintEvent draws: text starts 34 pixels from the left and leaves
    // 8 at the right, so a 320-pixel row wraps its text at 278. The fonts (14 and 12 pixels) and
    // the 2-pixel gap before the detail are the same in both methods; if one changes alone, text
    // is cut off or leaves a gap.
    int heightForWidth(int w) const override
    {
        QFont lf = font();
        lf.setPixelSize(14);
        QFont df = font();
        df.setPixelSize(12);
        // A very narrow row still measures its text at 40 pixels, so the wrap width cannot reach
        // zero or go negative.
        const int tw = std::max(40, w - 34 - 8);
        int h = QFontMetrics(lf).boundingRect(QRect(0, 0, tw, 2000), Qt::TextWordWrap, L10n::tr(m_item.label)).height();
        if (m_item.detail)
            h += 2 + QFontMetrics(df).boundingRect(QRect(0, 0, tw, 2000), Qt::TextWordWrap, L10n::tr(*m_item.detail)).height();
        // The 14 pixels are 7 above the text, where paintEvent begins it, and 7 below. The floor
        // of 36 leaves room for the box, which ends at y = 30.
        return std::max(36, h + 14);
    }
    QSize sizeHint() const override { return {320, heightForWidth(320)}; }

protected:
    // QAbstractButton would flip the check state here on a click. Left empty, a click just emits
    // clicked; the panel passes it to toggleItem, and the mark changes when refresh() reads the
    // checklist and calls setMarked.
    void nextCheckState() override {}
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const Theme t = theme(AreaStyle::isDark(this));
        const QRectF box(2, 8, 22, 22);
        QColor border = t.muted;
        border.setAlphaF(0.6);
        const QColor green = Palette::colour(kGreen);
        // The outline switches colour halfway through the fade, while the tint and the check mark
        // grow with m_t. At m_t = 0.4 the outline is still grey, the tint has an opacity of 0.06
        // and the check mark one of 0.4.
        QColor b = m_t > 0.5 ? green : border;
        p.setPen(QPen(b, 1.5));
        p.setBrush(Palette::colour(kGreen, 0.15 * m_t));
        p.drawRoundedRect(box, 6, 6);
        if (m_t > 0.01) {
            QColor c = green;
            c.setAlphaF(m_t);
            Icon::paint(p, box, QStringLiteral("check"), 18, c);
        }
        if (hasFocus()) {
            p.setPen(QPen(Palette::colour(kGreen, 0.6), 1, Qt::DashLine));
            p.setBrush(Qt::NoBrush);
            p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);
        }
        QFont lf = font();
        lf.setPixelSize(14);
        QFont df = font();
        df.setPixelSize(12);
        const QRect tr(34, 7, width() - 34 - 8, height() - 7);
        p.setFont(lf);
        p.setPen(isEnabled() ? t.text : t.muted);
        // drawText reports here the rectangle the wrapped label took. The detail is placed 2
        // pixels below it, so a label of two or three lines pushes the detail down instead of
        // running into it.
        QRect used;
        p.drawText(tr, Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignTop, L10n::tr(m_item.label), &used);
        if (m_item.detail) {
            p.setFont(df);
            p.setPen(t.muted);
            p.drawText(tr.adjusted(0, used.height() + 2, 0, 0), Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignTop,
                       L10n::tr(*m_item.detail));
        }
    }

private:
    ItemChecklist m_item;
    QVariantAnimation m_anim;
    // Progress of the fade, from 0 for unmarked to 1 for marked; m_on is the state it is heading
    // for.
    double m_t = 0;
    bool m_on = false;
};

QString roomIcon(RoomType room)
{
    return QString::fromLatin1(RoomBooking::facts(room).icon);
}

// The code that identifies a room within this panel: it goes into the chip's object name and its
// "room" property, and toggleRoom and selectedRooms work with it. The text on the chip comes from
// roomLabel instead, so changing that wording does not touch stored values.
QString roomName(RoomType room)
{
    return RoomBooking::code(room);
}

// The style is a run of plain declarations, each closed by a semicolon, so callers can append more
// and the later one wins. The area label and the group titles rely on that. `px` is filled in
// first as a number; the colour and the optional weight then take the two places left.
QLabel *approvalLabel(QWidget *parent, int px, const QColor &colour, bool bold = false, bool wrap = true)
{
    auto *l = new QLabel(parent);
    l->setWordWrap(wrap);
    l->setStyleSheet(QStringLiteral("font-size: %1px; color: %2; %3 background: transparent; border: none;")
                         .arg(px)
                         .arg(css(colour), bold ? QStringLiteral("font-weight: 600;") : QString()));
    return l;
}

// A room chip between unselected (0) and selected (1): border, tint and weight follow.
QString chipStyle(double f, const QColor &border, const QColor &text)
{
    const QColor green = Palette::colour(kGreen);
    // Blends each channel, alpha included, in a straight line: f = 0 gives the first colour, f = 1
    // the second, and f = 0.25 a quarter of the way between them.
    auto mix = [f](const QColor &a, const QColor &b) {
        return QColor::fromRgbF(float(a.redF() + (b.redF() - a.redF()) * f), float(a.greenF() + (b.greenF() - a.greenF()) * f),
                                float(a.blueF() + (b.blueF() - a.blueF()) * f),
                                float(a.alphaF() + (b.alphaF() - a.alphaF()) * f));
    };
    // At f = 0 the chip has a 1.00-pixel border, no tint and weight 500; at f = 0.4 a 1.20-pixel
    // border and a tint of 0.048; at f = 1 a 1.50-pixel border, a tint of 0.12 and weight 600. The
    // weight cannot blend, so it jumps at the midpoint.
    return QStringLiteral("QPushButton { border: %1px solid %2; background: %3; color: %4; border-radius: 16px; "
                          "padding: 6px 12px; font-weight: %5; }")
        .arg(1.0 + 0.5 * f, 0, 'f', 2)
        .arg(css(mix(border, green)), css(kGreen, 0.12 * f), css(text), f >= 0.5 ? QStringLiteral("600") : QStringLiteral("500"));
}

// One colour gives the whole pill: full strength for the text, 0.12 for the fill and 0.45 for the
// border. refresh() passes orange or green to show whether a required field is filled.
QString pillStyle(QRgb rgb)
{
    return QStringLiteral("QLabel { color: %1; background: %2; border: 1px solid %3; border-radius: 9px; padding: 1px 8px; "
                          "font-size: 11px; font-weight: 600; }")
        .arg(css(rgb), css(rgb, 0.12), css(rgb, 0.45));
}

} // namespace

// ---- panel ----------------------------------------------------------------------------

AreaApprovalPanel::AreaApprovalPanel(std::shared_ptr<AreaApprovalSession> session, QString title,
                                     std::function<void()> onSaved, QWidget *parent)
    : QWidget(parent)
    , m_session(std::move(session))
    , m_title(std::move(title))
    , m_onSaved(std::move(onSaved))
{
    setObjectName(QStringLiteral("areaApprovalPanel"));
    setAccessibleName(labelOf(m_session->area()));
    const Theme t = theme(AreaStyle::isDark(this));
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("#areaApprovalPanel { background: %1; }").arg(css(t.background)));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // The header comes before the body, because rebuildBody() ends in refresh(), which writes to
    // the header's labels through retranslate(), and sizeHint() reads the header's height.
    buildHeader(column);
    m_scroll = new QScrollArea(this);
    m_scroll->setObjectName(QStringLiteral("areaApprovalScroll"));
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; border: none; }"));
    m_scroll->viewport()->setAutoFillBackground(false);
    column->addWidget(m_scroll, 1);
    rebuildBody();
    // The panel is the context object, so the connection ends with it even though other holders
    // may keep the session alive.
    connect(m_session.get(), &AreaApprovalSession::changed, this, [this] {
        // A rebuild is needed when the kind of body changes: spinner, error or loaded form. When
        // the load ends, `loaded` is true while m_shownLoaded is still false, so the form is
        // built. Changes after that go to refresh(), which keeps the focus, the cursor and the
        // scroll position of someone who is typing.
        const bool loaded = !m_session->loading() && !m_session->error();
        if (m_session->loading() || loaded != m_shownLoaded || bool(m_session->error()) != m_shownError)
            rebuildBody();
        else
            refresh();
    });
}

void AreaApprovalPanel::buildHeader(QVBoxLayout *column)
{
    const Theme t = theme(AreaStyle::isDark(this));
    auto *header = new QWidget(this);
    header->setObjectName(QStringLiteral("areaApprovalHeader"));
    auto *row = new QHBoxLayout(header);
    row->setContentsMargins(20, 16, 12, 14);
    row->setSpacing(12);
    auto *tile = new QLabel(header);
    tile->setFixedSize(38, 38);
    tile->setAlignment(Qt::AlignCenter);
    tile->setPixmap(Icon::pixmap(QString::fromLatin1(infoOf(m_session->area()).icon), 22, t.text, devicePixelRatioF()));
    tile->setStyleSheet(QStringLiteral("background: %1; border-radius: 10px;").arg(css(t.surface)));
    row->addWidget(tile);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    m_areaLabel = approvalLabel(header, 18, t.text, true, false);
    m_areaLabel->setObjectName(QStringLiteral("areaApprovalAreaLabel"));
    // Appended after the weight of 600 that approvalLabel set, so 700 is the one that applies.
    m_areaLabel->setStyleSheet(m_areaLabel->styleSheet() + QStringLiteral("font-weight: 700;"));
    m_titleLabel = approvalLabel(header, 13, t.muted, false, false);
    m_titleLabel->setObjectName(QStringLiteral("areaApprovalTitle"));
    m_titleLabel->setMinimumWidth(40);
    texts->addWidget(m_areaLabel);
    texts->addWidget(m_titleLabel);
    row->addLayout(texts, 1);
    // "Ready" with its check, as a signed-off area shows everywhere.
    m_readyPill = new QFrame(header);
    m_readyPill->setObjectName(QStringLiteral("areaReadyPill"));
    m_readyPill->setStyleSheet(QStringLiteral("QFrame#areaReadyPill { background: %1; border: 1px solid %2; border-radius: 9px; }")
                                   .arg(css(kGreen, 0.12), css(kGreen, 0.45)));
    auto *pillRow = new QHBoxLayout(m_readyPill);
    pillRow->setContentsMargins(6, 1, 8, 1);
    pillRow->setSpacing(4);
    pillRow->addWidget(Icon::label(QStringLiteral("check_circle"), 13, Palette::colour(kGreen), m_readyPill));
    m_readyText = new QLabel(m_readyPill);
    m_readyText->setObjectName(QStringLiteral("areaReadyPillText"));
    m_readyText->setTextFormat(Qt::PlainText);
    m_readyText->setStyleSheet(QStringLiteral("QLabel { color: %1; background: transparent; border: none; font-size: 11px; "
                                              "font-weight: 600; }")
                                   .arg(css(kGreen)));
    pillRow->addWidget(m_readyText);
    row->addWidget(m_readyPill, 0, Qt::AlignVCenter);
    m_close = new QPushButton(header);
    m_close->setObjectName(QStringLiteral("areaApprovalClose"));
    m_close->setIcon(QIcon(Icon::pixmap(QStringLiteral("close"), 20, t.muted, devicePixelRatioF())));
    m_close->setFlat(true);
    m_close->setFixedSize(36, 36);
    m_close->setCursor(Qt::PointingHandCursor);
    connect(m_close, &QPushButton::clicked, this, [this] { AdaptivePanel::close(this); });
    row->addWidget(m_close);
    column->addWidget(header);
    m_header = header;
    auto *divider = new QFrame(this);
    divider->setFixedHeight(1);
    divider->setStyleSheet(QStringLiteral("background: %1;").arg(css(t.borderColour)));
    column->addWidget(divider);
    // The labels and the close button were made without words; this call fills them in, and sets
    // whether the "Ready" pill shows.
    retranslate();
}

// Replaces the whole body with the one that fits the session's state. It is safe to repeat at any
// moment as far as entered data goes, since the form takes its values from the session's
// checklist.
void AreaApprovalPanel::rebuildBody()
{
    const Theme t = theme(AreaStyle::isDark(this));
    // The old widgets go when the scroll area gets its new content, so the maps and pointers to
    // them are emptied first. The null pointers also tell refresh() and retranslate() that the
    // spinner and error bodies have no form or buttons. A new widget pointer that lives in the
    // body belongs in this list too.
    m_itemRows.clear();
    m_inputs.clear();
    m_requiredPills.clear();
    m_chips.clear();
    m_counter = nullptr;
    m_bar = nullptr;
    m_confirmed = nullptr;
    m_notice = nullptr;
    m_discard = nullptr;
    m_notes = nullptr;
    m_notesCounter = nullptr;
    m_teamBars = nullptr;
    m_teamText = nullptr;
    m_teamHelp = nullptr;
    m_missingBox = nullptr;
    m_missing = nullptr;
    m_sign = m_withdraw = m_save = nullptr;

    auto *content = new QWidget;
    content->setObjectName(QStringLiteral("areaApprovalBody"));
    auto *body = new QVBoxLayout(content);
    body->setContentsMargins(20, 16, 20, 20);
    body->setSpacing(12);
    // Remembers which kind of body is being built; the handler of the session's changed signal
    // compares against these two flags to choose between a rebuild and a refresh.
    m_shownLoaded = !m_session->loading() && !m_session->error();
    m_shownError = bool(m_session->error());
    if (m_session->loading()) {
        auto *spin = approvalLabel(content, 13, t.muted);
        spin->setObjectName(QStringLiteral("areaApprovalLoading"));
        spin->setText(L10n::tr(QStringLiteral("Loading…")));
        spin->setAlignment(Qt::AlignCenter);
        spin->setMinimumHeight(240);
        body->addWidget(spin);
    } else if (m_session->error()) {
        auto *error = approvalLabel(content, 14, errorColour(AreaStyle::isDark(this)));
        error->setObjectName(QStringLiteral("areaApprovalError"));
        error->setAccessibleName(*m_session->error());
        error->setText(*m_session->error());
        body->addWidget(error);
        body->addStretch(1);
    } else {
        buildLoaded(body);
    }
    content->setAttribute(Qt::WA_StyledBackground);
    content->setStyleSheet(QStringLiteral("#areaApprovalBody { background: %1; }").arg(css(t.background)));
    // QScrollArea takes ownership of the new content and deletes the widget it held before.
    m_scroll->setWidget(content);
    m_content = content;
    refresh();
    updateGeometry();
    // The panel was placed for the spinner; it grows (or shrinks) to the loaded body.
    if (AdaptivePanel *panel = AdaptivePanel::of(this)) {
        // Each layout between the panel's content and the dialog caches its size hint. Without
        // dropping them on the way up, relayout() could measure the height of the body that was
        // just replaced.
        for (QWidget *w = this; w && w != panel; w = w->parentWidget()) {
            w->updateGeometry();
            if (w->layout())
                w->layout()->invalidate();
        }
        panel->relayout();
    }
}

// The height is worked out for the present width because the wrapped labels get taller as the
// panel gets narrower. The 1 added to the header is its divider line. A body of 150 pixels is
// still given 240, the spinner's height, so a short body does not make the panel collapse.
QSize AreaApprovalPanel::sizeHint() const
{
    const int width = std::max(320, this->width() > 0 ? this->width() : 720);
    const int header = m_header->sizeHint().height() + 1;
    if (!m_content)
        return {720, header + 240};
    const int body = m_content->hasHeightForWidth() ? m_content->heightForWidth(width) : m_content->sizeHint().height();
    return {720, header + std::max(body, 240)};
}

// Builds the card with the client's request, or returns null when the brief has neither a ticked
// item nor a note, in which case the form starts with the progress line. The card has no parent
// yet; buildLoaded() gives it one.
QWidget *AreaApprovalPanel::buildProposal()
{
    const QJsonObject brief = m_session->brief();
    QStringList chosen;
    const QJsonObject items = brief.value(QStringLiteral("itens")).toObject();
    // Counts an item just when its value is the JSON boolean true. A false, a number such as 1 or
    // the string "true" leaves it out, and a brief without "itens" yields an empty object and no
    // passes.
    for (auto it = items.begin(); it != items.end(); ++it)
        if (*it == QJsonValue(true))
            chosen << it.key();
    const QString note = brief.value(QStringLiteral("notas")).toString().trimmed();
    if (chosen.isEmpty() && note.isEmpty())
        return nullptr;
    const Theme t = theme(AreaStyle::isDark(this));
    auto *card = new QFrame;
    card->setObjectName(QStringLiteral("areaProposalCard"));
    card->setStyleSheet(QStringLiteral("#areaProposalCard { border: 1px solid %1; background: %2; border-radius: 12px; }")
                            .arg(css(kOrange, 0.45), css(kOrange, 0.06)));
    auto *col = new QVBoxLayout(card);
    col->setContentsMargins(14, 12, 14, 12);
    col->setSpacing(8);
    auto *head = new QHBoxLayout;
    head->addWidget(Icon::label(QStringLiteral("outgoing_mail"), 18, Palette::colour(kOrange), card));
    auto *heading = approvalLabel(card, 13, Palette::colour(kOrange), true);
    heading->setText(L10n::tr(QStringLiteral("What the client partner asked for")));
    head->addWidget(heading, 1);
    col->addLayout(head);
    if (m_session->requester() && !m_session->requester()->isEmpty()) {
        auto *who = approvalLabel(card, 12, t.muted);
        who->setObjectName(QStringLiteral("areaProposalRequester"));
        who->setText(L10n::trArgs(QStringLiteral("Requested by %s — align details with them on Teams."), {*m_session->requester()}));
        col->addWidget(who);
    }
    // Walks the area's own signals and not the chosen keys, so the chips keep the order of that
    // list and a chosen key that is not in it gets no chip.
    for (const SinalDeProposta &s : sinaisPorArea(m_session->area())) {
        if (!chosen.contains(QLatin1String(s.key)))
            continue;
        auto *chip = new QFrame(card);
        chip->setObjectName(QStringLiteral("areaSignal_") + QLatin1String(s.key));
        chip->setStyleSheet(QStringLiteral("#%1 { border: 1px solid %2; border-radius: 8px; background: transparent; }")
                                .arg(chip->objectName(), css(kOrange, 0.35)));
        auto *cl = new QHBoxLayout(chip);
        cl->setContentsMargins(8, 4, 8, 4);
        cl->setSpacing(6);
        cl->addWidget(Icon::label(QString::fromLatin1(s.icon), 16, Palette::colour(kOrange), chip));
        auto *label = approvalLabel(chip, 12, t.text);
        label->setText(L10n::tr(QString::fromUtf8(s.label)));
        cl->addWidget(label, 1);
        col->addWidget(chip);
    }
    if (!note.isEmpty()) {
        auto *n = approvalLabel(card, 13, t.text);
        n->setObjectName(QStringLiteral("areaProposalNote"));
        n->setText(note);
        n->setTextInteractionFlags(Qt::TextSelectableByMouse);
        col->addWidget(n);
    }
    return card;
}

// Fills the body once the session has loaded. Texts and values that depend on the session's
// changing state, such as the counter, border colours and button states, are left to the refresh()
// that rebuildBody() runs afterwards.
void AreaApprovalPanel::buildLoaded(QVBoxLayout *body)
{
    const Theme t = theme(AreaStyle::isDark(this));
    // rebuildBody() made this layout on the content widget, so parentWidget() returns that widget
    // and it can serve as parent for the controls made here.
    QWidget *content = body->parentWidget();
    if (QWidget *proposal = buildProposal()) {
        proposal->setParent(content);
        body->addWidget(proposal);
    }

    // Progress.
    auto *progress = new QHBoxLayout;
    auto *scope = approvalLabel(content, 12, t.muted);
    scope->setText(scopeOf(m_session->area()));
    progress->addWidget(scope, 1);
    m_counter = approvalLabel(content, 13, t.muted, true, false);
    m_counter->setObjectName(QStringLiteral("areaCounter"));
    progress->addWidget(m_counter, 0, Qt::AlignTop);
    body->addLayout(progress);
    m_bar = new AreaProgressBar(content);
    m_bar->setObjectName(QStringLiteral("areaProgressBar"));
    body->addWidget(m_bar);
    m_confirmed = approvalLabel(content, 12, Palette::colour(kGreen));
    m_confirmed->setObjectName(QStringLiteral("areaConfirmedBy"));
    body->addWidget(m_confirmed);

    // Restore notice.
    m_notice = new QFrame(content);
    m_notice->setObjectName(QStringLiteral("areaRestoreNotice"));
    m_notice->setStyleSheet(QStringLiteral("#areaRestoreNotice { border: 1px solid %1; background: %2; border-radius: 10px; }")
                                .arg(css(kAmber, 0.45), css(kAmber, 0.10)));
    auto *nl = new QHBoxLayout(m_notice);
    nl->setContentsMargins(12, 8, 8, 8);
    nl->addWidget(Icon::label(QStringLiteral("history"), 18, Palette::colour(kAmber), m_notice));
    auto *nt = approvalLabel(m_notice, 12, t.text);
    nt->setText(L10n::tr(QStringLiteral("Unsaved changes from your last visit were restored.")));
    nt->setAccessibleName(nt->text());
    nl->addWidget(nt, 1);
    m_discard = new QPushButton(L10n::tr(QStringLiteral("Discard")), m_notice);
    m_discard->setObjectName(QStringLiteral("areaDiscardDraft"));
    m_discard->setAccessibleName(L10n::tr(QStringLiteral("Discard")));
    m_discard->setCursor(Qt::PointingHandCursor);
    m_discard->setStyleSheet(QStringLiteral("QPushButton { color: %1; border: none; background: transparent; font-weight: 600; padding: 4px 8px; }")
                                 .arg(css(kAmber)));
    connect(m_discard, &QPushButton::clicked, this, [this] { m_session->discard(); });
    nl->addWidget(m_discard);
    body->addWidget(m_notice);

    // Groups.
    const QString inputStyle = QStringLiteral("QLineEdit { border: 1px solid %1; border-radius: 8px; padding: 6px 10px; "
                                              "background: transparent; color: %2; font-size: 14px; }");
    for (const GrupoChecklist &g : m_session->checklist().groups()) {
        auto *title = approvalLabel(content, 11, t.muted, true);
        title->setText(L10n::tr(g.title).toUpper());
        title->setStyleSheet(title->styleSheet() + LetterSpacing::css(title->text(), 1)
                             + QStringLiteral("padding-top: 8px;"));
        body->addWidget(title);
        for (const ItemChecklist &item : g.items) {
            auto *row = new ItemRow(item, content);
            // A new row starts unmarked, so an item already ticked fades in over 140 ms and an
            // unticked one returns at once.
            row->setMarked(m_session->checklist().checked(item.key));
            // The click handler runs long after this loop has ended, so it captures a copy of the
            // key and not a reference to the item.
            const QString key = item.key;
            connect(row, &QAbstractButton::clicked, this, [this, key] { m_session->toggleItem(key); });
            m_itemRows.insert(item.key, row);
            body->addWidget(row);
        }
        for (const CampoChecklist &field : g.fields) {
            auto *labelRow = new QHBoxLayout;
            labelRow->setSpacing(8);
            auto *label = approvalLabel(content, 13, t.text, true);
            label->setText(L10n::tr(field.label));
            labelRow->addWidget(label, field.required ? 0 : 1);
            if (field.required) {
                auto *pill = new QLabel(L10n::tr(QStringLiteral("Required")), content);
                pill->setObjectName(QStringLiteral("areaRequired_") + field.key);
                m_requiredPills.insert(field.key, pill);
                labelRow->addWidget(pill);
            }
            // Only a row with a pill keeps it at the left; a lone label takes the
            // whole width, so a long translated label does not wrap at half of it.
            if (field.required)
                labelRow->addStretch(1);
            body->addLayout(labelRow);
            if (field.hint) {
                auto *hint = approvalLabel(content, 12, t.muted);
                hint->setText(L10n::tr(*field.hint));
                body->addWidget(hint);
            }
            const QString key = field.key;
            if (field.kind == TipoCampo::salas) {
                // Two chips a line, so a narrow sheet never scrolls sideways.
                auto *chips = new QGridLayout;
                chips->setSpacing(8);
                int index = 0;
                QList<QPushButton *> list;
                for (RoomType room : RoomBooking::displayOrder()) {
                    auto *chip = new QPushButton(RoomBooking::roomLabel(room), content);
                    const QString name = roomName(room);
                    chip->setObjectName(QStringLiteral("areaRoom_") + key + u'_' + name);
                    chip->setProperty("room", name);
                    chip->setAccessibleName(RoomBooking::roomLabel(room));
                    chip->setCheckable(true);
                    // Rooms add up: check boxes, whose toggle clicks as a tap does, so
                    // the field hears it.
                    KeyboardAccess::setChoiceRole(chip, QAccessible::CheckBox);
                    chip->setCursor(Qt::PointingHandCursor);
                    chip->setProperty("icon", roomIcon(room));
                    connect(chip, &QPushButton::clicked, this, [this, key, name] {
                        if (m_session->saving())
                            return;
                        // A room field holds its selection as one value: toggleRoom works out the
                        // new one from the current value and this room, and selectedRooms takes it
                        // apart in refresh(). The click has already flipped the chip's own check
                        // state, but refresh() sets it again from the field, which is what counts.
                        m_session->setField(key, toggleRoom(m_session->checklist().valor(key), name));
                    });
                    // Index 0 goes to row 0, column 0; index 1 to row 0, column 1; index 2 starts
                    // row 1.
                    chips->addWidget(chip, index / 2, index % 2);
                    ++index;
                    list << chip;
                }
                m_chips.insert(key, list);
                body->addLayout(chips);
            } else {
                auto *input = new QLineEdit(content);
                input->setObjectName(QStringLiteral("areaField_") + key);
                input->setAccessibleName(L10n::tr(field.label));
                // The limit counts characters, so a number field takes up to 7 and other text
                // fields up to 200.
                input->setMaxLength(field.kind == TipoCampo::numero ? 7 : 200);
                if (field.kind == TipoCampo::numero) {
                    input->setPlaceholderText(QStringLiteral("0"));
                    input->setInputMethodHints(Qt::ImhDigitsOnly);
                }
                input->setText(m_session->checklist().valor(key));
                // The border colour changes with the field's state, so its place is kept open. The
                // two-argument form of arg replaces both marks in one pass: %2 becomes the text
                // colour and %1 is replaced by the literal "%1", which refresh() fills in later.
                // Two separate arg calls would put the text colour into that restored %1.
                input->setProperty("baseStyle", inputStyle.arg(QStringLiteral("%1"), css(t.text)));
                // textEdited fires for the user's edits and not for setText, so a value that
                // refresh() writes into the field is not sent back to the session.
                connect(input, &QLineEdit::textEdited, this, [this, key](const QString &text) {
                    m_session->setField(key, text);
                });
                m_inputs.insert(key, input);
                body->addWidget(input);
            }
        }
    }

    // The area's share of the budget, and the day agenda that only marketing edits.
    body->addWidget(new BudgetPanel(m_session->bookingId(), AreaAprovacaoX::code(m_session->area()), content));
    body->addWidget(new AgendaBuilder(m_session->bookingId(), m_session->area() == AreaAprovacao::marketing, content));

    // Notes.
    auto *notesTitle = approvalLabel(content, 13, t.text, true);
    notesTitle->setText(L10n::tr(QStringLiteral("Internal notes")));
    body->addWidget(notesTitle);
    m_notes = new QPlainTextEdit(content);
    m_notes->setObjectName(QStringLiteral("areaNotes"));
    m_notes->setAccessibleName(L10n::tr(QStringLiteral("Internal notes")));
    m_notes->setPlaceholderText(L10n::tr(QStringLiteral("Anything the team should know…")));
    m_notes->setPlainText(m_session->checklist().scores());
    // Three lines of text, with 20 pixels for the border and the padding.
    m_notes->setFixedHeight(QFontMetrics(m_notes->font()).lineSpacing() * 3 + 20);
    m_notes->setStyleSheet(QStringLiteral("QPlainTextEdit { border: 1px solid %1; border-radius: 8px; padding: 4px; background: transparent; color: %2; }")
                               .arg(css(t.borderColour), css(t.text)));
    m_notesCounter = approvalLabel(content, 11, t.muted, false, false);
    m_notesCounter->setAlignment(Qt::AlignRight);
    TextLimit::hold(m_notes, kNotesLimit);   // before the counter, which hears the kept text
    connect(m_notes, &QPlainTextEdit::textChanged, this, [this] {
        const QString text = m_notes->toPlainText();
        m_notesCounter->setText(QStringLiteral("%1/%2").arg(text.size()).arg(kNotesLimit));
        m_session->setNotes(text);
    });
    // The stored notes were put in before textChanged was connected, so the first count has to be
    // written by hand.
    m_notesCounter->setText(QStringLiteral("%1/%2").arg(m_notes->toPlainText().size()).arg(kNotesLimit));
    body->addWidget(m_notes);
    body->addWidget(m_notesCounter);

    body->addWidget(buildActions());
    body->addStretch(1);
}

// Makes the end of the form: who has signed, what is still missing and the buttons. The sign and
// withdraw buttons both exist from the start, and refresh() shows one of them. The box has no
// parent until buildLoaded() adds it to the body.
QWidget *AreaApprovalPanel::buildActions()
{
    const Theme t = theme(AreaStyle::isDark(this));
    auto *box = new QWidget;
    box->setObjectName(QStringLiteral("areaActions"));
    auto *col = new QVBoxLayout(box);
    col->setContentsMargins(0, 8, 0, 0);
    col->setSpacing(10);
    auto *divider = new QFrame(box);
    divider->setFixedHeight(1);
    divider->setStyleSheet(QStringLiteral("background: %1;").arg(css(t.borderColour)));
    col->addWidget(divider);
    m_teamBars = new AreaTeamBars(box);
    m_teamBars->setObjectName(QStringLiteral("areaTeamBars"));
    col->addWidget(m_teamBars, 0, Qt::AlignHCenter);
    m_teamText = approvalLabel(box, 13, t.text);
    m_teamText->setObjectName(QStringLiteral("areaTeamText"));
    m_teamText->setAlignment(Qt::AlignCenter);
    col->addWidget(m_teamText);
    m_teamHelp = approvalLabel(box, 11, t.muted);
    m_teamHelp->setAlignment(Qt::AlignCenter);
    m_teamHelp->setText(L10n::tr(QStringLiteral("They sign here too: each one opens this event under My Area and signs for themselves.")));
    col->addWidget(m_teamHelp);

    m_missingBox = new QFrame(box);
    m_missingBox->setObjectName(QStringLiteral("areaMissingBox"));
    m_missingBox->setStyleSheet(QStringLiteral("#areaMissingBox { background: %1; border-radius: 10px; }").arg(css(kAmber, 0.10)));
    auto *ml = new QHBoxLayout(m_missingBox);
    ml->setContentsMargins(12, 8, 12, 8);
    ml->addWidget(Icon::label(QStringLiteral("info_outline"), 18, Palette::colour(kAmber), m_missingBox), 0, Qt::AlignTop);
    m_missing = approvalLabel(m_missingBox, 12, t.text);
    m_missing->setObjectName(QStringLiteral("areaMissingNote"));
    ml->addWidget(m_missing, 1);
    col->addWidget(m_missingBox);

    m_withdraw = new QPushButton(box);
    m_withdraw->setObjectName(QStringLiteral("areaWithdraw"));
    m_withdraw->setIcon(QIcon(Icon::pixmap(QStringLiteral("undo"), 18, t.text, devicePixelRatioF())));
    m_withdraw->setFixedHeight(48);
    m_withdraw->setCursor(Qt::PointingHandCursor);
    m_withdraw->setStyleSheet(QStringLiteral("QPushButton { border: 1px solid %1; border-radius: 10px; color: %2; background: transparent; font-weight: 600; }"
                                             "QPushButton:disabled { color: %3; }")
                                  .arg(css(t.borderColour), css(t.text), css(t.muted)));
    connect(m_withdraw, &QPushButton::clicked, this, [this] { save(QStringLiteral("PENDING")); });
    col->addWidget(m_withdraw);

    m_sign = new QPushButton(box);
    m_sign->setObjectName(QStringLiteral("areaSignOff"));
    m_sign->setIcon(QIcon(Icon::pixmap(QStringLiteral("thumb_up"), 18, Qt::white, devicePixelRatioF())));
    m_sign->setFixedHeight(48);
    m_sign->setCursor(Qt::PointingHandCursor);
    m_sign->setStyleSheet(QStringLiteral("QPushButton { border: none; border-radius: 10px; color: white; background: %1; font-weight: 700; }"
                                         "QPushButton:disabled { background: %2; color: %3; }")
                              .arg(css(kGreen), css(t.borderColour), css(t.muted)));
    // "READY" signs, "PENDING" on the withdraw button takes the signature back, and no status on
    // the save button stores the progress and leaves the sign-off as it is. save() picks its
    // message, and whether to close the panel, from the same value.
    connect(m_sign, &QPushButton::clicked, this, [this] { save(QStringLiteral("READY")); });
    col->addWidget(m_sign);

    m_save = new QPushButton(box);
    m_save->setObjectName(QStringLiteral("areaSaveProgress"));
    m_save->setFixedHeight(44);
    m_save->setCursor(Qt::PointingHandCursor);
    m_save->setStyleSheet(QStringLiteral("QPushButton { border: none; color: %1; background: transparent; font-weight: 600; }"
                                         "QPushButton:disabled { color: %2; }")
                              .arg(css(kGreen), css(t.muted)));
    connect(m_save, &QPushButton::clicked, this, [this] { save(std::nullopt); });
    col->addWidget(m_save);
    return box;
}

// Brings the existing widgets in line with the session without creating controls, so it can run on
// each change. What it writes must not reach the session as a new edit, or the two would keep
// setting each other off; the notes are written under a signal blocker, and the other controls
// report through signals that only user input triggers.
void AreaApprovalPanel::refresh()
{
    retranslate();
    const AreaApprovalSession &s = *m_session;
    const ApprovalChecklist &c = s.checklist();
    // The counter exists just in the loaded form. With a spinner or an error showing, the header
    // texts set above are the whole job, and the pointers used below are null.
    if (!m_counter)
        return;
    const Theme t = theme(AreaStyle::isDark(this));
    const int total = int(c.allKeys().size());
    const int marked = c.markedCount();
    m_counter->setText(QStringLiteral("%1 / %2").arg(marked).arg(total));
    m_counter->setStyleSheet(QStringLiteral("font-size: 13px; font-weight: 600; color: %1;")
                                 .arg(css(marked == total ? Palette::colour(kGreen) : t.muted)));
    // With 3 of 8 items ticked the bar goes to 0.375. An empty checklist would divide by zero, so
    // it gets 0.0; since 0 equals 0 it still counts as complete, and the counter reads "0 / 0" in
    // green.
    m_bar->setFraction(total ? double(marked) / total : 0.0, marked == total);
    m_confirmed->setVisible(s.statusReady() && s.confirmedBy());
    if (s.confirmedBy())
        m_confirmed->setText(L10n::trArgs(QStringLiteral("Confirmed by %s"), {*s.confirmedBy()}));
    m_notice->setVisible(s.restored());
    for (auto it = m_itemRows.begin(); it != m_itemRows.end(); ++it) {
        // The cast relies on buildLoaded() putting nothing but ItemRow objects into m_itemRows.
        static_cast<ItemRow *>(it.value())->setMarked(c.checked(it.key()));
        it.value()->setEnabled(!s.saving());
    }
    for (auto it = m_requiredPills.begin(); it != m_requiredPills.end(); ++it)
        it.value()->setStyleSheet(pillStyle(c.valor(it.key()).trimmed().isEmpty() ? kOrange : kGreen));
    for (auto it = m_inputs.begin(); it != m_inputs.end(); ++it) {
        QLineEdit *input = it.value();
        // Compares the trimmed text, so with "Hall " in the field and "Hall" in the checklist
        // nothing is written. Writing it would remove the space just typed, before the next word
        // could follow, and move the cursor to the end.
        if (input->text().trimmed() != c.valor(it.key()))
            input->setText(c.valor(it.key()));
        input->setEnabled(!s.saving());
        const bool missing = m_requiredPills.contains(it.key()) && c.valor(it.key()).isEmpty();
        // Fills the %1 that buildLoaded() kept open in the style: orange for a required field
        // without a value, the normal border colour otherwise.
        input->setStyleSheet(input->property("baseStyle").toString().arg(missing ? css(kOrange) : css(t.borderColour)));
    }
    for (auto it = m_chips.begin(); it != m_chips.end(); ++it) {
        const QStringList selected = selectedRooms(c.valor(it.key()));
        for (QPushButton *chip : std::as_const(it.value())) {
            const bool on = selected.contains(chip->property("room").toString());
            chip->setChecked(on);
            chip->setEnabled(!s.saving());
            chip->setIcon(QIcon(Icon::pixmap(on ? QStringLiteral("check_circle") : chip->property("icon").toString(), 16,
                                             on ? Palette::colour(kGreen) : t.muted, devicePixelRatioF())));
            // A chip that changes state eases into it over 150 ms; the first drawing
            // and a reduced-motion setting show the state at once.
            const QVariant was = chip->property("shownOn");
            chip->setProperty("shownOn", on);
            // The animation is a named child of its chip, so it is found again on the next refresh
            // and goes away with the chip. It is stopped first, since a tick after the final
            // drawing below would paint over it.
            auto *running = chip->findChild<QVariantAnimation *>(QStringLiteral("areaRoomChipChange"));
            if (running)
                running->stop();
            const QColor border = t.borderColour, text = t.text;
            auto paint = [chip, border, text](double f) {
                chip->setStyleSheet(chipStyle(f, border, text));
            };
            const bool reduced = ReducedMotion::instance() && ReducedMotion::instance()->enabled();
            // If another refresh arrives 50 ms into a fade, for instance because a save began, the
            // state is the same as last time: the chip jumps to its final look and the animation
            // is dropped. A real change from off to on runs on to the code below and eases from 0
            // to 1.
            if (!was.isValid() || was.toBool() == on || reduced) {
                if (running)
                    running->deleteLater();
                paint(on ? 1.0 : 0.0);
                continue;
            }
            if (!running) {
                running = new QVariantAnimation(chip);
                running->setObjectName(QStringLiteral("areaRoomChipChange"));
                running->setDuration(150);
                running->setEasingCurve(QEasingCurve::OutCubic);
            }
            // The previous handler painted with the colours captured when it was connected.
            // Without dropping it, a reused animation would call the old and the new one on each
            // tick.
            running->disconnect();
            connect(running, &QVariantAnimation::valueChanged, chip, [paint](const QVariant &v) { paint(v.toDouble()); });
            running->setStartValue(on ? 0.0 : 1.0);
            running->setEndValue(on ? 1.0 : 0.0);
            running->start();
        }
    }
    // Skipped when the editor already holds the stored notes, the usual case while someone types,
    // because setPlainText resets the cursor and the undo history. The blocker keeps the write
    // from coming back through setNotes as an edit.
    if (m_notes && m_notes->toPlainText() != c.scores()) {
        const QSignalBlocker block(m_notes);
        m_notes->setPlainText(c.scores());
    }

    // Team timeline.
    const int signers = int(s.signers().size());
    // With no holders counted and no report that the area lacks one, there is nothing to say about
    // the team and the whole section stays hidden. When nobody holds the area the text is shown
    // without bars.
    const bool showTeam = s.total() != 0 || s.noHolder();
    m_teamBars->setVisible(showTeam && !s.noHolder());
    m_teamText->setVisible(showTeam);
    // Hidden first and shown again just in the branch where signatures are still awaited, so the
    // hint disappears when the last one comes in.
    m_teamHelp->setVisible(false);
    if (s.noHolder()) {
        m_teamText->setText(L10n::tr(QStringLiteral("Nobody holds this area yet — ask an admin to assign it.")));
        m_teamText->setStyleSheet(QStringLiteral("font-size: 13px; color: %1;").arg(css(kOrange)));
    } else if (showTeam) {
        m_teamBars->set(s.total(), signers);
        m_teamText->setStyleSheet(QStringLiteral("font-size: 13px; color: %1;").arg(css(t.text)));
        const bool allIn = s.statusReady() || s.waiting().isEmpty();
        if (allIn) {
            // An area can be ready while holders are still listed as waiting; then the number is
            // that of the signatures given. Ready with 2 of 3 signed and one waiting counts 2,
            // while an empty waiting list with 3 holders counts 3.
            const int n = (s.statusReady() && !s.waiting().isEmpty()) ? signers : s.total();
            m_teamText->setText(Plural::tr(n, ORV_TR_NOOP("%s sign-off is in."), ORV_TR_NOOP("All %s sign-offs are in.")));
        } else {
            QStringList names;
            for (const QJsonValue &w : s.waiting())
                names << w.toObject().value(QStringLiteral("name")).toString();
            m_teamText->setText(L10n::trArgs(QStringLiteral("%s of %s signed · waiting on %s"),
                                             {signers, s.total(), names.join(QStringLiteral(", "))}));
            m_teamHelp->setVisible(true);
        }
    }

    // Actions.
    m_withdraw->setVisible(s.signedByMe());
    m_withdraw->setEnabled(!s.saving());
    m_sign->setVisible(!s.signedByMe());
    m_sign->setEnabled(!s.saving() && c.canSignOff());
    // Shown in just the case where the sign button is visible but the checklist does not allow
    // signing, so the disabled button comes with its reason. A button disabled by a running save
    // does not bring it up.
    m_missingBox->setVisible(!s.signedByMe() && !c.canSignOff());
    m_missing->setText(c.whatIsMissingToSignOff());
    m_missing->setAccessibleName(m_missing->text());
    m_save->setEnabled(!s.saving());
    m_save->setText(s.saving() ? L10n::tr(QStringLiteral("Saving…")) : L10n::tr(QStringLiteral("Save progress")));
}

// Sets the header's words and the button names again. It also runs at the start of each refresh(),
// which is how the "Ready" pill follows the session. Words inside the form are set when it is
// built, so a new language needs rebuildBody() as well.
void AreaApprovalPanel::retranslate()
{
    m_areaLabel->setText(labelOf(m_session->area()));
    // The title is cut to the label's width at this moment, taken as at least 120 pixels so that a
    // label not yet laid out does not reduce it to a few letters. The tooltip holds the full
    // title.
    m_titleLabel->setText(m_titleLabel->fontMetrics().elidedText(m_title, Qt::ElideRight, std::max(120, m_titleLabel->width())));
    m_titleLabel->setToolTip(m_title);
    m_readyText->setText(L10n::tr(QStringLiteral("Ready")));
    m_readyPill->setAccessibleName(m_readyText->text());
    m_readyPill->setVisible(m_session->statusReady());
    m_close->setToolTip(L10n::tr(QStringLiteral("Close")));
    m_close->setAccessibleName(L10n::tr(QStringLiteral("Close")));
    setAccessibleName(labelOf(m_session->area()));
    // The three buttons are created together in buildActions(), so one test covers them; the
    // spinner and error bodies have none.
    if (m_withdraw) {
        m_withdraw->setText(L10n::tr(QStringLiteral("Withdraw my sign-off")));
        m_withdraw->setAccessibleName(m_withdraw->text());
        m_sign->setText(L10n::tr(QStringLiteral("Sign off for this area")));
        m_sign->setAccessibleName(m_sign->text());
        m_save->setAccessibleName(L10n::tr(QStringLiteral("Save progress")));
    }
}

void AreaApprovalPanel::changeEvent(QEvent *event)
{
    // The form's labels are translated as they are created, so a language change builds the body
    // anew. Entered values are read back from the session.
    if (event->type() == QEvent::LanguageChange)
        rebuildBody();
    QWidget::changeEvent(event);
}

// Finds the chip by the room code kept in its "room" property. An unknown field gives an empty
// list and so, like an unknown room, returns null.
QPushButton *AreaApprovalPanel::roomChip(const QString &field, const QString &room) const
{
    for (QPushButton *chip : m_chips.value(field))
        if (chip->property("room").toString() == room)
            return chip;
    return nullptr;
}

// Saves through the session and reports the result. A call during a running save does nothing. The
// panel may be closed and destroyed while the reply is awaited, so after each point where that can
// happen `self` is tested before a member is touched. `status` is taken by value, which keeps it
// valid in the coroutine after the caller has returned.
QCoro::Task<void> AreaApprovalPanel::save(std::optional<QString> status)
{
    if (m_session->saving())
        co_return;
    const QPointer<AreaApprovalPanel> self(this);
    // A reference of its own keeps the session alive until the reply, even if the panel that held
    // it is gone by then.
    const std::shared_ptr<AreaApprovalSession> session = m_session;
    auto task = session->save(status);
    const bool ok = co_await std::move(task);
    if (!self)
        co_return;
    if (!ok) {
        // A failed save leaves the panel open, with the session's values as they are, and shows a
        // message just when the session supplies one.
        if (!session->lastSaveError().isEmpty())
            ToastNotification::show(this, session->lastSaveError(), ToastType::error);
        co_return;
    }
    if (m_onSaved)
        m_onSaved();
    // The callback is the caller's code and may have closed or deleted the panel, so the earlier
    // test no longer holds.
    if (!self)
        co_return;
    QString message = L10n::tr(QStringLiteral("Saved"));
    if (status && *status == u"READY")
        message = L10n::tr(QStringLiteral("Your sign-off was recorded"));
    else if (status)
        message = L10n::tr(QStringLiteral("Your sign-off was withdrawn"));
    ToastNotification::show(this, message, ToastType::success);
    // Signing or withdrawing ends the visit, so the panel closes. Plain progress, which has no
    // status, leaves it open for more work.
    if (status)
        AdaptivePanel::close(this);
}

QCoro::Task<void> showAreaApprovalPanel(QWidget *context, AreaAprovacao area, QString bookingId,
                                        std::function<void()> onSaved, QString title, QString userId)
{
    // The session outlives a rebuild of the content, so a language change keeps the work.
    auto session = std::make_shared<AreaApprovalSession>(bookingId, area, userId);
    // The load is started and not awaited, so the panel opens without waiting for it; the
    // session's changed signal then replaces the spinner with the form or the error.
    session->loadAll();
    AdaptivePanelOptions options;
    options.desktopMaxWidth = 720;
    // AreaApprovalPanel paints its own background from the theme, so the surrounding panel adds
    // none.
    options.backgroundColor = Qt::transparent;
    // The builder holds the session by shared pointer, and each call makes a new panel over that
    // same session, with the entered values still in it.
    PanelBuilder builder = [session, title, onSaved]() -> QWidget * {
        return new AreaApprovalPanel(session, title, onSaved);
    };
    auto shown = showAdaptivePanel(context, builder, options);
    // Waits here for as long as the panel is open. The arguments were taken by value, so they stay
    // valid over that time even if the caller's own are gone.
    co_await std::move(shown);
    // Closed (also by sign-out): the draft is written now, and a save still in flight
    // can no longer clear it when its reply arrives.
    session->closeSession();
}
