/*
 * Lays out and paints the booking entry page: a title, a notice and one card per choice inside a
 * scroll area. choices() is the single source of the cards' texts, pictures and actions; the
 * constructor makes the cards from it and retranslate() refreshes them by index. Geometry is set
 * in relayout(), which takes its measures from computeEntryLayout() and either stretches the cards
 * over the page or sets them in a scrolling grid. A card paints itself from its option and its
 * lift, which setHovered() animates, and a click runs the option's action.
 */
#include "screens/booking/book_screen.h"

#include "app_start.h"
#include "l10n/l10n.h"
#include "l10n/letter_spacing.h"
#include "providers/theme_provider.h"
#include "screens/booking/booking_entry_panel.h"
#include "services/booking/book_layout.h"
#include "widgets/common/adaptive_panel_modal.h"
#include "widgets/common/capped_label.h"
#include "widgets/common/icon.h"
#include "widgets/common/keyboard_access.h"
#include "widgets/common/palette_colors.h"

#include <QEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QScrollBar>
#include <QSvgRenderer>
#include <QVariantAnimation>

namespace {

// Fills the %s of the notice text, which is built in both retranslate() and relayout().
constexpr int kNoticeDays = 2;

QColor bookGrey(bool dark)
{
    return dark ? QColor(0x9C, 0xA3, 0xAF) : QColor(0x6B, 0x72, 0x80);
}

// QFont takes whole pixels only, so fractional sizes are rounded: 16.5 becomes 17 and 11.5 becomes
// 12. A spacing of 0 leaves the font's own letter spacing alone.
QFont px(double size, QFont::Weight weight = QFont::Normal, double spacing = 0)
{
    QFont f;
    f.setPixelSize(int(std::lround(size)));
    f.setWeight(weight);
    if (spacing != 0)
        f.setLetterSpacing(QFont::AbsoluteSpacing, spacing);
    return f;
}

} // namespace

// ---- card ----------------------------------------------------------------------------

BookOptionCard::BookOptionCard(BookOption option, bool compact, QWidget *parent)
    : QAbstractButton(parent)
    , m_option(std::move(option))
    , m_compact(compact)
    , m_picture(std::make_shared<QSvgRenderer>(m_option.image))
{
    // The initialiser list loads the picture from m_option because option has already been moved
    // from; that relies on m_option being declared before m_picture.
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_Hover);
    setAccessibleName(m_option.title);
    setAccessibleDescription(m_option.description);
    placeFocusRing();
    // The option is read at the time of the click, so an action replaced through setOption() takes
    // effect without reconnecting. The check matters because calling an empty std::function
    // throws.
    connect(this, &QAbstractButton::clicked, this, [this] {
        if (m_option.action)
            m_option.action(this);
    });
}

// The margins must match the card rectangle in paintEvent(), inset by 2 and 4 and moved up by 3 at
// full lift. At lift 1 the top margin is 4 - 3 = 1 and the bottom one 4 + 3 = 7.
void BookOptionCard::placeFocusRing()
{
    // The keyboard's ring lies on the card's own edge (inside the room kept for the lift
    // and the shadow), and rises with the card.
    KeyboardAccess::setFocusRingShape(this, QMarginsF(2, 4 - 3.0 * m_lift, 2, 4 + 3.0 * m_lift), 20);
}

// False when the SVG could not be loaded, in which case paintEvent() draws the option's icon
// instead.
bool BookOptionCard::hasImage() const
{
    return m_picture && m_picture->isValid();
}

void BookOptionCard::setOption(BookOption option)
{
    // Compared before the move below, while both paths are still intact. A change of language
    // alone keeps the path, so the SVG is not parsed again.
    if (option.image != m_option.image)
        m_picture = std::make_shared<QSvgRenderer>(option.image);
    m_option = std::move(option);
    setAccessibleName(m_option.title);
    setAccessibleDescription(m_option.description);
    update();
}

void BookOptionCard::setCompact(bool compact)
{
    m_compact = compact;
    update();
}

// The height is the sum of the rows paintEvent() draws: padding, title, gap, description, then in
// the full card a gap and the action row, then padding. That gives 58 compact and 133 full. A
// change to a row's height or offset there has to be made here too, or the texts and the image
// band no longer fit together.
int BookOptionCard::textBlockHeight() const
{
    if (m_compact)
        return 10 + 20 + 2 + 15 + 11;
    return 16 + 26 + 5 + 36 + 12 + 20 + 18;
}

void BookOptionCard::setHovered(bool hovered)
{
    if (m_hovered == hovered)
        return;
    // The running animation is stopped first so that two of them never write m_lift at once. The
    // new one starts from the current lift, so a pointer that leaves halfway up lowers the card
    // from there without a jump. The QPointer turns null if the animation is deleted.
    m_hovered = hovered;
    if (m_animation)
        m_animation->stop();
    m_animation = Motion::run(this, kHoverMs, m_lift, hovered ? 1.0 : 0.0, QEasingCurve(QEasingCurve::OutCubic),
                              [this](double v) {
                                  m_lift = v;
                                  placeFocusRing();
                                  update();
                              });
    // The border colour depends on m_hovered, which has changed already, so a repaint is asked for
    // without waiting for the animation's first step.
    update();
}

void BookOptionCard::enterEvent(QEnterEvent *event)
{
    QAbstractButton::enterEvent(event);
    setHovered(true);
}

void BookOptionCard::leaveEvent(QEvent *event)
{
    QAbstractButton::leaveEvent(event);
    setHovered(false);
}

// Painted from back to front: the shadow, then fill, image band and texts clipped to the rounded
// card, then the border and the focus mark on top without the clip.
void BookOptionCard::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    const bool dark = Palette::isDarkTheme(this);
    const QColor accent = m_option.accent;
    // Room for the lift and the shadow is kept inside the widget.
    QRectF card = QRectF(rect()).adjusted(2, 4, -2, -4);
    card.translate(0, -3.0 * m_lift);
    // The shadow's strength follows the lift: at half lift its alpha is 0.11, and at rest it is
    // not drawn at all.
    if (m_lift > 0) {
        QColor shadow = accent;
        shadow.setAlphaF(0.22 * m_lift);
        CardShadow::paintShadow(p, card, 20, shadow, 8, 20);
    }
    QPainterPath clip;
    clip.addRoundedRect(card, 20, 20);
    p.save();
    // The fills below are plain rectangles; the clip is what gives them the card's round corners.
    p.setClipPath(clip);
    p.fillRect(card, dark ? QColor(0x18, 0x18, 0x1B) : QColor(Qt::white));

    const int textHeight = textBlockHeight();
    // The band gets what the text block leaves, never less than zero. A full card in a widget 120
    // high is 112 high inside, less than the 133 of its texts, so the band is empty and neither
    // picture nor icon is drawn.
    const QRectF band(card.left(), card.top(), card.width(), std::max(0.0, card.height() - textHeight));
    QColor tint = accent;
    tint.setAlphaF(dark ? 0.07 : 0.05);
    p.fillRect(band, tint);
    // The picture's margins take 16 off the height, so a band of 24 or less is left with its tint
    // only. The icon needs more than 40; its size is 42 percent of the band, held between 28 and
    // 96, so a band of 100 gives 42 and one of 50 gives 28.
    if (hasImage() && band.height() > 24) {
        // The picture is drawn at the band's size (vector, so sharp at any scale), kept
        // in proportion and centred, with a little air around it.
        const QRectF room = band.adjusted(12, 10, -12, -6);
        // Scales to the largest size that fits while keeping the proportions: a 200 by 100 picture
        // in a room of 300 by 100 stays 200 by 100 and is centred by the render call.
        const QSizeF s = QSizeF(m_picture->defaultSize()).scaled(room.size(), Qt::KeepAspectRatio);
        m_picture->render(&p, QRectF(room.center().x() - s.width() / 2.0, room.center().y() - s.height() / 2.0,
                                     s.width(), s.height()));
    } else if (band.height() > 40) {
        // A picture that did not load still leaves the choice's icon in the band.
        const int size = int(std::clamp(band.height() * 0.42, 28.0, 96.0));
        QColor ic = accent;
        ic.setAlphaF(0.85);
        Icon::paint(p, QRectF(band.center().x() - size / 2.0, band.center().y() - size / 2.0, size, size),
                    m_option.icon, size, ic);
    }

    const QColor titleColour = dark ? QColor(Qt::white) : QColor(Qt::black);
    const QRectF text(card.left(), band.bottom(), card.width(), textHeight);
    if (m_compact) {
        const QRectF inner = text.adjusted(14, 10, -12, -11);
        const QRectF arrow(inner.right() - 18, inner.center().y() - 9, 18, 18);
        // Keeps 8 of air and the 18 wide arrow clear of the texts, so an inner width of 200 leaves
        // them 174.
        const double w = inner.width() - 8 - 18;
        // The font is set before the text is cut, because fontMetrics() measures with the
        // painter's current font.
        p.setFont(px(16.5, QFont::Bold, LetterSpacing::forText(m_option.title, -0.3)));
        p.setPen(titleColour);
        p.drawText(QRectF(inner.left(), inner.top(), w, 20), Qt::AlignLeft | Qt::AlignVCenter,
                   p.fontMetrics().elidedText(m_option.title, Qt::ElideRight, int(w)));
        p.setFont(px(11.5));
        p.setPen(bookGrey(dark));
        p.drawText(QRectF(inner.left(), inner.top() + 22, w, 15), Qt::AlignLeft | Qt::AlignVCenter,
                   p.fontMetrics().elidedText(m_option.description, Qt::ElideRight, int(w)));
        Icon::paint(p, arrow, QStringLiteral("arrow_forward"), 18, accent);
    } else {
        const QRectF inner = text.adjusted(20, 16, -20, -18);
        p.setFont(px(20, QFont::Bold, LetterSpacing::forText(m_option.title, -0.3)));
        p.setPen(titleColour);
        p.drawText(QRectF(inner.left(), inner.top(), inner.width(), 26), Qt::AlignLeft | Qt::AlignVCenter,
                   p.fontMetrics().elidedText(m_option.title, Qt::ElideRight, int(inner.width())));
        p.setFont(px(13));
        p.setPen(bookGrey(dark));
        const QRectF desc(inner.left(), inner.top() + 31, inner.width(), 36);
        // Two lines fit in 36. A description that wraps higher is cut as one long line of twice
        // the width less 20, then wrapped again when drawn; the 20 allows for the room lost where
        // the first line breaks. An inner width of 260 cuts at 500.
        const QString d = p.fontMetrics().boundingRect(desc.toRect(), Qt::TextWordWrap, m_option.description).height() > 36
            ? p.fontMetrics().elidedText(m_option.description, Qt::ElideRight, int(inner.width() * 2 - 20))
            : m_option.description;
        p.drawText(desc, Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignTop, d);
        p.setFont(px(14, QFont::DemiBold));
        p.setPen(accent);
        // Measured with the font just set, so the arrow lands 6 after the end of the label
        // whatever the language.
        const int labelWidth = p.fontMetrics().horizontalAdvance(m_option.actionLabel);
        const QRectF action(inner.left(), inner.bottom() - 20, inner.width(), 20);
        p.drawText(action, Qt::AlignLeft | Qt::AlignVCenter, m_option.actionLabel);
        Icon::paint(p, QRectF(inner.left() + labelWidth + 6, action.top() + 1.5, 17, 17),
                    QStringLiteral("arrow_forward"), 17, accent);
    }
    p.restore();

    QColor border = m_hovered ? accent : (dark ? QColor(0x27, 0x27, 0x2A) : QColor(0xE5, 0xE7, 0xEB));
    if (m_hovered)
        border.setAlphaF(0.6);
    p.setPen(QPen(border, 1.5));
    p.setBrush(Qt::NoBrush);
    // The pen is 1.5 wide and centred on its path, so an inset of 0.75 puts the stroke's outer
    // edge right on the card's edge.
    p.drawRoundedRect(card.adjusted(0.75, 0.75, -0.75, -0.75), 20, 20);
    // A click's focus keeps the card's own mark; the keyboard's shows the shared ring on
    // the card's edge instead, one mark at a time.
    if (hasFocus() && !KeyboardAccess::focusRingShown(this)) {
        // An inset of 3 with a radius of 20 - 3 = 17 keeps this outline's corners parallel to the
        // card's.
        p.setPen(QPen(accent, 2));
        p.drawRoundedRect(card.adjusted(3, 3, -3, -3), 17, 17);
    }
}

// ---- page ----------------------------------------------------------------------------

QList<BookOption> BookScreen::choices()
{
    // The order is relied on elsewhere: the constructor pairs object names with the entries by
    // position, and retranslate() hands entry i to card i. Each action receives the clicked card
    // as its context widget.
    return {
        {L10n::tr("Engagement"), L10n::tr("Orvela Visit, Innovation Exchange or Hackathon"), L10n::tr("Choose a date"),
         QStringLiteral(":/assets/images/book/engagement.svg"), QStringLiteral("rocket_launch"), QColor(0x10, 0xB9, 0x81),
         [](QWidget *c) { showEngagementCalendarPanel(c); }},
        {L10n::tr("Event"), L10n::tr("A talk, all hands or ceremony at Orvela"), L10n::tr("Choose a date"),
         QStringLiteral(":/assets/images/book/event.svg"), QStringLiteral("celebration"), QColor(0xF0, 0x5E, 0x1B),
         [](QWidget *c) { showEventCalendarPanel(c); }},
        {L10n::tr("Room"), L10n::tr("Agile, Briefing, Conference or Thinking space"), L10n::tr("Choose a room"),
         QStringLiteral(":/assets/images/book/room.svg"), QStringLiteral("meeting_room"), QColor(0x3B, 0x82, 0xF6),
         [](QWidget *c) {
             // Opening the rooms panel gives a task that ends only with the panel, so it is run
             // detached and the click handler returns at once. The task is passed as a parameter,
             // not captured: a parameter lives in the coroutine's own frame, while captures would
             // die with the temporary lambda.
             auto shown = showRoomsPanel(c, false);
             AppStart::runDetached([](QCoro::Task<QVariant> t) -> QCoro::Task<void> { co_await std::move(t); }(std::move(shown)));
         }},
    };
}

BookScreen::BookScreen(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("bookScreen"));
    setAccessibleName(L10n::tr("Book"));
    m_scroll = new QScrollArea(this);
    m_scroll->setObjectName(QStringLiteral("bookScroll"));
    m_scroll->setFrameShape(QFrame::NoFrame);
    // relayout() sizes the content widget itself, so the scroll area must not resize it.
    m_scroll->setWidgetResizable(false);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->viewport()->setAutoFillBackground(false);
    m_scroll->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
    // Made without a parent; setWidget() below hands its ownership to the scroll area.
    m_content = new QWidget;
    m_content->setObjectName(QStringLiteral("bookContent"));
    m_content->setAutoFillBackground(false);
    m_title = new QLabel(m_content);
    m_title->setObjectName(QStringLiteral("bookTitle"));
    m_title->setWordWrap(true);
    m_notice = new QLabel(m_content);
    m_notice->setObjectName(QStringLiteral("bookNotice"));
    m_notice->setWordWrap(true);
    const QStringList names = {QStringLiteral("bookCardEngagement"), QStringLiteral("bookCardEvent"),
                               QStringLiteral("bookCardRoom")};
    const QList<BookOption> options = choices();
    for (int i = 0; i < options.size(); ++i) {
        auto *card = new BookOptionCard(options[i], false, m_content);
        card->setObjectName(names.value(i));
        m_cards << card;
    }
    m_scroll->setWidget(m_content);
    // Comes after the labels and cards exist, since it writes to all of them.
    retranslate();
    applyTheme();
    // The page follows a theme switch in place: the navigator leaves it standing, and the
    // cards and the background read the theme when they paint.
    setProperty("followsTheme", true);
    connect(&ThemeProvider::instance(), &ThemeProvider::themeModeChanged, this, &BookScreen::applyTheme);
}

// The labels keep their colour in a style sheet, which does not follow the mode by itself, so it
// is written again here each time.
void BookScreen::applyTheme()
{
    const bool dark = Palette::isDarkTheme(this);
    m_title->setStyleSheet(QStringLiteral("color: %1;").arg(dark ? QStringLiteral("white") : QStringLiteral("#111827")));
    m_notice->setStyleSheet(QStringLiteral("color: %1;").arg(bookGrey(dark).name()));
    update();
}

// The texts are replaced before relayout() runs, because the title's and notice's heights are
// measured from them and decide where the cards begin.
void BookScreen::retranslate()
{
    m_title->setText(L10n::tr("What would you like to book?"));
    m_notice->setText(L10n::trArgs("Pick one to continue. Bookings need at least %s business days of notice.", {kNoticeDays}));
    setAccessibleName(L10n::tr("Book"));
    const QList<BookOption> options = choices();
    for (int i = 0; i < m_cards.size() && i < options.size(); ++i) {
        // Updated in place: the card keeps its hover and focus.
        m_cards[i]->setOption(options[i]);
    }
    // A page not placed yet is laid out by the resize it gets before it is first shown, at
    // the size it shows at; laying it out here as well measured its texts at a size never
    // shown (and loaded a font for them).
    if (!testAttribute(Qt::WA_PendingResizeEvent))
        relayout();
}

void BookScreen::changeEvent(QEvent *event)
{
    // The base class handles the event first; Qt sends LanguageChange when a translator is
    // installed or removed.
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange)
        retranslate();
}

void BookScreen::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Built before it was placed, the page took the app's mode; the window's word counts.
    applyTheme();
}

void BookScreen::resizeEvent(QResizeEvent *)
{
    relayout();
}

// The steps depend on each other: fonts are set before heights are measured, and the header's
// height must be known before the cards are placed under it.
void BookScreen::relayout()
{
    const double W = width();
    const double H = height();
    m_scroll->setGeometry(rect());
    const EntryLayout L = computeEntryLayout(W, H);
    m_columns = L.columns;
    m_title->setFont(px(L.titleSize, QFont::Bold, LetterSpacing::forText(m_title->text(), -0.3)));
    m_notice->setFont(px(14));

    const double innerW = W - L.padLeft - L.padRight;
    const int titleH = m_title->heightForWidth(int(innerW));
    // The notice keeps to two lines, cut with an ellipsis. Lines are counted as laid
    // out: a script drawn from a fallback font (Tamil, Malayalam) has taller lines than
    // the label's own font, so a height of two of its lines would leave room for one.
    const QString notice =
        L10n::trArgs("Pick one to continue. Bookings need at least %s business days of notice.", {kNoticeDays});
    // The cut starts from the full sentence each time, not from the label's text, so words dropped
    // at a narrow width come back when the page widens.
    m_notice->setText(CappedLabel::capped(notice, m_notice->font(), int(innerW), 2));
    m_notice->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    const int noticeH = m_notice->heightForWidth(int(innerW));
    m_title->setGeometry(int(L.padLeft), int(L.padTop), int(innerW), titleH);
    m_notice->setGeometry(int(L.padLeft), int(L.padTop) + titleH + 5, int(innerW), noticeH);
    const double headerBottom = L.padTop + titleH + 5 + noticeH;

    for (BookOptionCard *c : std::as_const(m_cards))
        c->setCompact(L.compact);

    const int n = int(m_cards.size());
    double contentH = 0;
    if (L.fitted) {
        m_fitted = true;
        const double top = headerBottom + 14;
        // Shares out the height left under the header. With H 800, bottom padding 20, top 120, gap
        // 15 and three cards, each gets (800 - 20 - 120 - 30) / 3 = 210, and the last one ends at
        // 780, just above the padding.
        const double each = (H - L.padBottom - top - L.gap * (n - 1)) / n;
        for (int i = 0; i < n; ++i)
            m_cards[i]->setGeometry(int(L.padLeft), int(top + i * (each + L.gap)), int(innerW), int(each));
        // The content is as high as the page, so there is nothing to scroll and the bar is
        // switched off.
        contentH = H;
        m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    } else {
        m_fitted = false;
        m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        const double top = headerBottom + 18;
        // The gaps lie between columns only: an inner width of 940 in two columns with a gap of 20
        // gives 460 each.
        const double colW = (innerW - L.gap * (L.columns - 1)) / L.columns;
        for (int i = 0; i < n; ++i) {
            const int row = i / L.columns;
            const int col = i % L.columns;
            m_cards[i]->setGeometry(int(L.padLeft + col * (colW + L.gap)), int(top + row * (L.rowHeight + L.gap)),
                                    int(colW), int(L.rowHeight));
        }
        // Division rounded up, so a partly filled row counts: three cards in two columns make (3 +
        // 2 - 1) / 2 = 2 rows, with the third card alone on the second.
        const int rows = (n + L.columns - 1) / L.columns;
        contentH = std::max(top + rows * L.rowHeight + (rows - 1) * L.gap + L.padBottom, L.minContentHeight);
    }
    // The height is rounded up so that a fraction of a pixel is not cut from the bottom.
    m_content->resize(int(W), int(std::ceil(contentH)));
}

void BookScreen::paintEvent(QPaintEvent *)
{
    // The scroll area and its content do not fill their own backgrounds, so this colour shows
    // around the cards.
    QPainter p(this);
    p.fillRect(rect(), Palette::isDarkTheme(this) ? Palette::colour(Palette::kBackground) : QColor(0xFA, 0xFA, 0xFA));
}
