/*
 * Shows a rating card for each area the service lists for one booking, with stars, a comment
 * field, a send button and what others wrote. A load brings the areas, which are merged with the
 * ratings and comments held in m_state, and then the area cards are created, updated or hidden to
 * match. Picking a star only changes m_state and the look of that card; sending passes rating and
 * text to the service and loads again before the card is released. Area codes tie it all together:
 * they key the cards, the chosen scores, the comments and the mark of what is being sent. Loading
 * and sending are coroutines, so each checks after a wait that the widget still exists.
 */
#include "widgets/areas/area_feedback_card.h"

#include "app_start.h"
#include "l10n/l10n.h"
#include "providers/theme_provider.h"
#include "services/api_service.h"
#include "services/areas/approval_areas.h"
#include "utils/error_message.h"
#include "utils/session_end.h"
#include "widgets/areas/area_style.h"
#include "widgets/common/keyboard_access.h"
#include "widgets/common/roving_focus.h"
#include "widgets/common/icon.h"
#include "widgets/common/spinner.h"
#include "widgets/common/text_limit.h"
#include "widgets/common/toast_notification.h"

#include <QAbstractTextDocumentLayout>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QSet>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

using namespace FeedbackRules;

namespace detail {

// A comment input that grows with its text from one to four lines and holds at most
// the characters the service keeps.
class CommentField : public QPlainTextEdit
{
public:
    explicit CommentField(QWidget *parent) : QPlainTextEdit(parent)
    {
        // Without this, Tab would type a tab character into the comment and keyboard users could
        // not leave the field with it.
        setTabChangesFocus(true);
        // Four lines and more scroll with the wheel and the cursor; a bar would crowd
        // the narrow input.
        setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        // The height follows the width, so the card's layout asks for it at the width it
        // will give instead of learning it after the fact.
        QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
        TextLimit::hold(this, kMaxComment);
        // A fixed vertical policy follows the size hint, so the layout has to be told to ask again
        // whenever the text may have gained or lost a line.
        connect(this, &QPlainTextEdit::textChanged, this, [this] { updateGeometry(); });
    }

    bool hasHeightForWidth() const override { return true; }
    // Measures the wrapped text at width `w` and turns it into whole lines plus the surroundings.
    // With a line spacing of 16, text 48 high, margins of 8 and 12 of chrome, it gives 3 lines and
    // 3 * 16 + 8 + 12 + 4 = 72.
    int heightForWidth(int w) const override
    {
        // Room the frame, padding and document margins take around the text.
        const int margins = int(document()->documentMargin() * 2);
        // The real frame and padding are the difference between the widget and its viewport. While
        // either has no size yet, 16 stands in here and 12 for the height below.
        const int sideChrome = (width() > 0 && viewport()->width() > 0) ? width() - viewport()->width() : 16;
        const int topChrome = (height() > 0 && viewport()->height() > 0) ? height() - viewport()->height() : 12;
        // The floor of 20 keeps the measuring rectangle from getting a zero or negative width in a
        // very narrow layout. A `w` of 320 with 16 of chrome and margins of 8 leaves 296 for the
        // text.
        const int textWidth = std::max(20, w - sideChrome - margins);
        // An empty field is measured as one character, so it is one line high; the placeholder has
        // no part in the height.
        const QString text = toPlainText().isEmpty() ? QStringLiteral("x") : toPlainText();
        const QRect r = fontMetrics().boundingRect(QRect(0, 0, textWidth, 1 << 20), Qt::TextWordWrap, text);
        const int line = fontMetrics().lineSpacing();
        // Rounds up to whole lines: a height of 33 at a spacing of 16 is (33 + 15) / 16 = 3 lines.
        // The clamp stops the growth at four, after which the text scrolls.
        const int lines = std::clamp((r.height() + line - 1) / line, 1, 4);
        return lines * line + margins + topChrome + 4;
    }
    // The height depends on the width, so the hint uses the current width, or 320 while there is
    // none.
    QSize sizeHint() const override
    {
        const int w = width() > 0 ? width() : 320;
        return {QPlainTextEdit::sizeHint().width(), heightForWidth(w)};
    }
    // The minimum height is the same as the wanted one, so a tight layout cannot squeeze the field
    // below the lines it needs.
    QSize minimumSizeHint() const override { return {60, heightForWidth(width() > 0 ? width() : 320)}; }
};

// One area's part of the card: its name, average, stars, comment and others' words.
class PoloCard : public QFrame
{
public:
    // Builds the widgets once and leaves them without area texts, colours or star icons. The owner
    // fills those in through retranslate, applyTheme and refreshNow, which is why rebuild runs
    // them after creating a card.
    PoloCard(const QString &code, AreaAprovacao area, QWidget *parent) : QFrame(parent), code(code), area(area)
    {
        // The code makes the object name differ between areas, and applyTheme uses that name as
        // the style selector, so the border lands on this frame and not on the frames and labels
        // inside it.
        setObjectName(QStringLiteral("feedbackArea_") + code);
        setProperty("area", code);
        auto *col = new QVBoxLayout(this);
        col->setContentsMargins(14, 12, 14, 14);
        col->setSpacing(10);

        auto *top = new QHBoxLayout;
        top->setSpacing(10);
        icon = new QLabel(this);
        icon->setFixedSize(22, 22);
        top->addWidget(icon, 0, Qt::AlignTop);
        auto *names = new QVBoxLayout;
        names->setSpacing(2);
        label = new QLabel(this);
        label->setObjectName(QStringLiteral("feedbackAreaLabel"));
        label->setWordWrap(true);
        groups = new QLabel(this);
        groups->setObjectName(QStringLiteral("feedbackAreaGroups"));
        groups->setWordWrap(true);
        names->addWidget(label);
        names->addWidget(groups);
        top->addLayout(names, 1);
        chip = new QFrame(this);
        chip->setObjectName(QStringLiteral("feedbackAverageChip"));
        auto *cl = new QHBoxLayout(chip);
        cl->setContentsMargins(8, 3, 10, 3);
        cl->setSpacing(4);
        chipStar = new QLabel(chip);
        media = new QLabel(chip);
        media->setObjectName(QStringLiteral("feedbackAverage"));
        count = new QLabel(chip);
        count->setObjectName(QStringLiteral("feedbackCount"));
        cl->addWidget(chipStar);
        cl->addWidget(media);
        cl->addWidget(count);
        top->addWidget(chip, 0, Qt::AlignTop);
        col->addLayout(top);

        auto *row = new QHBoxLayout;
        row->setSpacing(2);
        // Star number i ends up at index i - 1 of starButtons. The click handlers, the fill and
        // the focus stop all count on that order.
        for (int i = 1; i <= kMaxStars; ++i) {
            auto *star = new QToolButton(this);
            star->setObjectName(QStringLiteral("feedbackStar%1").arg(i));
            star->setToolTip(QString::number(i));
            star->setAutoRaise(true);
            star->setFocusPolicy(Qt::StrongFocus);
            star->setCursor(Qt::PointingHandCursor);
            star->setIconSize(QSize(28, 28));
            // A click toggles a checkable button by itself, so pressing the chosen star again
            // would uncheck it; refreshNow, reached through pick, sets the check marks back from
            // the stored rating.
            star->setCheckable(true);
            // One rating is chosen: the stars are read as radio buttons.
            KeyboardAccess::setChoiceRole(star, QAccessible::RadioButton);
            star->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
            row->addWidget(star);
            starButtons << star;
        }
        // The stars are one Tab stop, on the chosen rating. A star only marks the rating
        // on the card (the button below sends it), so the arrows choose as they move.
        focusStars = new RovingFocus(this);
        focusStars->setItems(QList<QWidget *>(starButtons.cbegin(), starButtons.cend()));
        focusStars->setChoosesOnMove(true);
        row->addSpacing(8);
        saved = new QLabel(this);
        saved->setObjectName(QStringLiteral("feedbackSaved"));
        // Long translations wrap at the right end of the row instead of being cut.
        saved->setWordWrap(true);
        saved->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        saved->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        row->addWidget(saved, 1, Qt::AlignVCenter);
        // Takes the room only while the saved line is hidden, so the stars keep their
        // size at the left.
        row->addStretch(0);
        col->addLayout(row);

        commentText = new CommentField(this);
        commentText->setObjectName(QStringLiteral("feedbackComment"));
        col->addWidget(commentText);

        buttonSpec = new QPushButton(this);
        buttonSpec->setObjectName(QStringLiteral("feedbackSend"));
        buttonSpec->setFixedHeight(42);
        buttonSpec->setCursor(Qt::PointingHandCursor);
        buttonSpec->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        // The spinner lives in a layout inside the button, so it stays centred where the text was;
        // refreshNow blanks the text while it turns.
        auto *bl = new QHBoxLayout(buttonSpec);
        bl->setContentsMargins(0, 0, 0, 0);
        spinner = new Spinner(Qt::white, buttonSpec, 18);
        spinner->setObjectName(QStringLiteral("feedbackSending"));
        bl->addWidget(spinner, 0, Qt::AlignCenter);
        spinner->hide();
        col->addWidget(buttonSpec);

        others = new QWidget(this);
        others->setObjectName(QStringLiteral("feedbackOthers"));
        auto *ol = new QVBoxLayout(others);
        ol->setContentsMargins(0, 4, 0, 0);
        ol->setSpacing(10);
        col->addWidget(others);
    }

    // Throws the old rows away and builds new ones, since each row carries its colours in its own
    // style sheet. It therefore runs for new data and for a theme change alike, and an empty list
    // hides the whole block.
    void fillOthers(const QList<OtherComment> &itemList, const AreaStyle::Theme &t)
    {
        auto *ol = static_cast<QVBoxLayout *>(others->layout());
        // takeAt hands over the layout item, and deleting an item does not delete the widget it
        // holds, so both have to go.
        while (QLayoutItem *item = ol->takeAt(0)) {
            delete item->widget();
            delete item;
        }
        for (const OtherComment &c : itemList) {
            auto *entry = new QWidget(others);
            entry->setObjectName(QStringLiteral("feedbackOther"));
            auto *el = new QVBoxLayout(entry);
            el->setContentsMargins(0, 0, 0, 0);
            el->setSpacing(2);
            auto *head = new QHBoxLayout;
            head->setSpacing(6);
            auto *name = new QLabel(c.author, entry);
            name->setObjectName(QStringLiteral("feedbackOtherAuthor"));
            // QLabel guesses the format by default; plain text shows what a person typed
            // literally, even if it looks like markup. The comment below is treated the same way.
            name->setTextFormat(Qt::PlainText);
            name->setStyleSheet(QStringLiteral("font-weight: 700; font-size: 12px; color: %1;").arg(AreaStyle::css(t.text)));
            head->addWidget(name);
            auto *stars = new QWidget(entry);
            stars->setObjectName(QStringLiteral("feedbackOtherStars"));
            stars->setProperty("rating", c.rating);
            auto *sl = new QHBoxLayout(stars);
            sl->setContentsMargins(0, 0, 0, 0);
            sl->setSpacing(0);
            // Only the given stars are drawn, with no empty ones after them: a rating of 3 makes
            // three icons.
            for (int i = 0; i < c.rating; ++i)
                sl->addWidget(Icon::label(QStringLiteral("star"), 12, Palette::colour(AreaStyle::kAmber), stars));
            head->addWidget(stars);
            head->addStretch(1);
            el->addLayout(head);
            auto *text = new QLabel(c.commentText, entry);
            text->setObjectName(QStringLiteral("feedbackOtherComment"));
            text->setTextFormat(Qt::PlainText);
            text->setWordWrap(true);
            text->setStyleSheet(QStringLiteral("font-size: 12px; color: %1;").arg(AreaStyle::css(t.muted)));
            el->addWidget(text);
            ol->addWidget(entry);
        }
        others->setVisible(!itemList.isEmpty());
    }

    QString code;
    AreaAprovacao area;
    // The area as the service last sent it, set by rebuild. The average, the count, the saved
    // state and the others' comments are read from here, while a rating not yet sent lives in the
    // owner's m_state.
    QJsonObject entry;
    QLabel *icon;
    QLabel *label;
    QLabel *groups;
    QFrame *chip;
    QLabel *chipStar;
    QLabel *media;
    QLabel *count;
    QList<QToolButton *> starButtons;
    RovingFocus *focusStars;
    QLabel *saved;
    CommentField *commentText;
    QPushButton *buttonSpec;
    Spinner *spinner;
    QWidget *others;
};

} // namespace detail

using detail::PoloCard;

AreaFeedbackCard::AreaFeedbackCard(const QString &bookingId, QWidget *parent)
    : QWidget(parent)
    , m_bookingId(bookingId)
{
    setObjectName(QStringLiteral("areaFeedbackCard"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    m_content = new QWidget(this);
    m_content->setObjectName(QStringLiteral("areaFeedbackContent"));
    auto *col = new QVBoxLayout(m_content);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(6);
    auto *header = new QHBoxLayout;
    header->setSpacing(8);
    m_icon = new QLabel(m_content);
    header->addWidget(m_icon);
    m_title = new QLabel(m_content);
    m_title->setObjectName(QStringLiteral("feedbackTitle"));
    m_title->setWordWrap(true);
    header->addWidget(m_title, 1);
    col->addLayout(header);
    m_subtitle = new QLabel(m_content);
    m_subtitle->setObjectName(QStringLiteral("feedbackSubtitle"));
    m_subtitle->setWordWrap(true);
    col->addWidget(m_subtitle);
    col->addSpacing(6);
    m_list = new QWidget(m_content);
    auto *list = new QVBoxLayout(m_list);
    list->setContentsMargins(0, 0, 0, 0);
    list->setSpacing(10);
    col->addWidget(m_list);
    col->addSpacing(16);
    outer->addWidget(m_content);
    // Hidden, it takes no room and adds no spacing to the column it sits in.
    hide();

    // The theme can change without a palette event reaching this widget, so the provider's signal
    // is followed as well as changeEvent.
    connect(&ThemeProvider::instance(), &ThemeProvider::themeModeChanged, this, [this] { applyTheme(); });
    applyTheme();
    retranslate();
    // The first load starts once the owner has placed the card.
    QTimer::singleShot(0, this, [this] { AppStart::runDetached(_carregar()); });
}

AreaFeedbackCard::~AreaFeedbackCard() = default;

// All three have to hold: a load has ended, the user may rate, and the service listed at least one
// area. rebuild uses this to show or hide the whole widget.
bool AreaFeedbackCard::showing() const
{
    return !m_loading && m_canAssess && !_areas.isEmpty();
}

// The rating marked on the card, whether or not it was sent. The lookup is checked first because a
// plain value() would turn a missing score into 0.
std::optional<int> AreaFeedbackCard::chosenNote(const QString &area) const
{
    if (!m_state.scores.contains(area))
        return std::nullopt;
    return m_state.scores.value(area);
}

// The field wins over m_state, which only holds the text as of the last readComments. Areas that
// have no card yet fall back to the stored text.
QString AreaFeedbackCard::commentText(const QString &area) const
{
    if (PoloCard *c = m_cards.value(area))
        return c->commentText->toPlainText();
    return m_state.comments.value(area);
}


// Fetches the areas and rebuilds the cards. It catches a failed request itself, so _enviar can
// wait for it without a failed reload looking like a failed rating.
QCoro::Task<void> AreaFeedbackCard::_carregar()
{
    QPointer<AreaFeedbackCard> self(this);
    QJsonObject reply;
    bool ok = false;
    try {
        auto call = ApiService::instance().getAreaFeedback(m_bookingId);
        reply = co_await std::move(call);
        ok = true;
    } catch (...) {
        // A failed load is silent: the first one leaves the card hidden, a later one
        // leaves what is shown in place.
    }
    // The widget may have been destroyed during the wait, and no member can be touched before this
    // check.
    if (!self)
        co_return;
    if (ok)
        apply(reply);
    // This has to come before rebuild, which asks showing() and would keep the widget hidden while
    // the load still counted as running.
    m_loading = false;
    rebuild();
    // Sent after a failed load too, so it says that the load ended, not that data arrived.
    Q_EMIT feedbackLoaded();
}

// Copies the text of every card, hidden ones included, into m_state.
void AreaFeedbackCard::readComments()
{
    for (auto it = m_cards.cbegin(); it != m_cards.cend(); ++it)
        m_state.comments.insert(it.key(), it.value()->commentText->toPlainText());
}

// Takes over an answer without touching the widgets; rebuild has to follow. The typed comments are
// read before the merge so that it works on the current text and not on that of an earlier load.
void AreaFeedbackCard::apply(const QJsonObject &reply)
{
    const FeedbackAnswer r = readAnswer(reply);
    m_canAssess = r.canRate;
    _areas = r.areas;
    readComments();
    merge(m_state, _areas);
}

// Brings the cards in line with _areas. A card is created the first time its area code appears and
// reused afterwards; one whose area is no longer listed is hidden and kept in m_cards, ready to
// come back.
void AreaFeedbackCard::rebuild()
{
    const AreaStyle::Theme t = AreaStyle::theme(AreaStyle::isDark(this));
    // Only the layout items are removed here. The cards stay alive as children of m_list and are
    // added again below in the order the service gave.
    auto *list = static_cast<QVBoxLayout *>(m_list->layout());
    while (list->count() > 0)
        delete list->takeAt(0);
    // Cards that stay are not hidden in between: hiding one would drop the keyboard
    // focus held inside it.
    QSet<PoloCard *> shown;
    for (const QJsonValue &v : std::as_const(_areas)) {
        const QJsonObject entry = v.toObject();
        const QString code = codeOf(entry);
        // An entry whose code does not map to a known area gets no card and does not disturb the
        // others.
        const std::optional<AreaAprovacao> area = AreaAprovacaoX::doApi(code);
        if (!area)
            continue;
        PoloCard *c = m_cards.value(code);
        if (!c) {
            c = new PoloCard(code, *area, m_list);
            // The index is captured by value, so each star keeps its own: the third one has index
            // 2 and picks a rating of 3.
            for (int i = 0; i < c->starButtons.size(); ++i)
                connect(c->starButtons[i], &QToolButton::clicked, this, [this, code, i] { pick(code, i + 1); });
            connect(c->buttonSpec, &QPushButton::clicked, this, [this, code] { send(code); });
            m_cards.insert(code, c);
        }
        c->entry = entry;
        const QString text = m_state.comments.value(code);
        // Setting the text resets the cursor and the undo history even when nothing differs, so
        // the field is left alone if it already matches.
        if (c->commentText->toPlainText() != text)
            c->commentText->setPlainText(text);
        c->fillOthers(_comentariosDeOutros(entry), t);
        list->addWidget(c);
        c->show();
        shown.insert(c);
    }
    for (PoloCard *c : std::as_const(m_cards))
        if (!shown.contains(c))
            c->hide();
    setVisible(showing());
    // New cards still lack colours and texts. Both passes read the card's entry, so they can only
    // run after the loop has set it.
    applyTheme();
    retranslate();
    updateAll();
}

void AreaFeedbackCard::updateAll()
{
    for (PoloCard *c : std::as_const(m_cards))
        refreshNow(c);
}

// Works out the changing parts of one card from three sources: the chosen rating, the saved state
// in its entry and whether this area is being sent. It keeps nothing of its own, so it can be
// called again after any of them changes.
void AreaFeedbackCard::refreshNow(PoloCard *c)
{
    const AreaStyle::Theme t = AreaStyle::theme(AreaStyle::isDark(this));
    const std::optional<int> rating = chosenNote(c->code);
    // This is about what the service holds, not about the stars on screen. After picking a
    // different rating the saved line stays and the button offers an update.
    const bool saved = myFeedbackOf(c->entry).has_value();
    // An empty m_sending compares unequal to any code, so no card counts as busy when nothing is
    // being sent.
    const bool sending = m_sending == c->code;
    const qreal dpr = devicePixelRatioF();
    for (int i = 0; i < c->starButtons.size(); ++i) {
        // The fill covers all stars up to the rating, the check mark just one. A rating of 3 fills
        // indexes 0 to 2 and checks index 2 only.
        const bool full = rating && *rating >= i + 1;
        QToolButton *star = c->starButtons[i];
        const QPixmap pm = Icon::pixmap(full ? QStringLiteral("star") : QStringLiteral("star_border"), 28,
                                        full ? Palette::colour(AreaStyle::kAmber) : t.muted, dpr);
        // The stars keep their colours while the rating is on its way; only the
        // spinner on the button says it is busy.
        QIcon icon;
        icon.addPixmap(pm, QIcon::Normal);
        icon.addPixmap(pm, QIcon::Disabled);
        star->setIcon(icon);
        star->setChecked(rating && *rating == i + 1);
        star->setEnabled(!sending);
    }
    // A rating of 4 puts the Tab stop on index 3. value() returns null instead of failing if the
    // index is outside the list.
    c->focusStars->setStop(rating ? c->starButtons.value(*rating - 1) : nullptr);
    c->saved->setVisible(saved);
    // The comment and the button appear only once a star is chosen, since a comment cannot be sent
    // without a rating.
    c->commentText->setVisible(rating.has_value());
    c->buttonSpec->setVisible(rating.has_value());
    c->buttonSpec->setEnabled(!sending);
    const QString shortcutAction = saved ? L10n::tr(QStringLiteral("Update rating")) : L10n::tr(QStringLiteral("Send rating"));
    c->buttonSpec->setText(sending ? QString() : shortcutAction);
    // The visible text is empty during sending, so the name is set separately to keep the button
    // readable for screen readers.
    c->buttonSpec->setAccessibleName(shortcutAction);
    c->spinner->setVisible(sending);
}

// Marks a rating locally and redraws that card; nothing goes to the service. It is refused while
// the same area is being sent, because that request has already read its rating, and for values
// outside 1 to kMaxStars.
void AreaFeedbackCard::pick(const QString &area, int rating)
{
    if (m_sending == area || rating < 1 || rating > kMaxStars)
        return;
    m_state.scores.insert(area, rating);
    if (PoloCard *c = m_cards.value(area))
        refreshNow(c);
}

void AreaFeedbackCard::send(const QString &area)
{
    if (!m_state.scores.contains(area))
        return;
    AppStart::runDetached(_enviar(area));
}

// The code is taken by value so that the coroutine keeps its own copy across the waits; a
// reference could outlive the caller's string.
QCoro::Task<void> AreaFeedbackCard::_enviar(QString area)
{
    if (!m_state.scores.contains(area))
        co_return;
    QPointer<AreaFeedbackCard> self(this);
    // Disabling the focused button would hand the focus to the next control in the
    // drawer (and scroll it away); the area's card holds it while the rating is sent.
    QPointer<PoloCard> holder = m_cards.value(area);
    const bool keepFocus = holder && holder->buttonSpec->hasFocus();
    if (keepFocus)
        holder->setFocus(Qt::OtherFocusReason);
    // Call this only after updateAll has enabled the button again, as a disabled widget does not
    // accept focus. If the user has moved on in the meantime, the card no longer holds the focus
    // and it is left where it is.
    auto giveBackFocus = [holder, keepFocus] {
        if (keepFocus && holder && holder->hasFocus() && holder->buttonSpec->isVisible())
            holder->buttonSpec->setFocus(Qt::OtherFocusReason);
    };
    // Set before updateAll, which reads it to disable the stars and the button and to show the
    // spinner.
    m_sending = area;
    updateAll();
    // Rating and text are read before the wait. The comment field stays editable during sending,
    // and what is typed from here on is not part of this request.
    const int rating = m_state.scores.value(area);
    const QString text = commentText(area);
    std::exception_ptr failure;
    try {
        auto call = ApiService::instance().rateArea(m_bookingId, area, rating, text);
        co_await std::move(call);
    } catch (...) {
        // Kept for later, so that the check for a destroyed widget comes before any handling that
        // touches members.
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    if (failure) {
        // Only the busy mark is cleared. The chosen rating stays in m_state and the text in its
        // field, so the same button can try again.
        m_sending.reset();
        updateAll();
        giveBackFocus();
        // A failure that ended the session shows nothing: the sign-in page says it all.
        if (!sessionEnd(failure))
            ToastNotification::show(this, mensagemDeErro(failure), ToastType::error);
        co_return;
    }
    // m_sending stays set during the reload, so the stars and the button remain locked until the
    // new average is in. If the reload fails, the thanks still appear, because the rating itself
    // went through.
    auto reload = _carregar();
    co_await std::move(reload);
    if (!self)
        co_return;
    m_sending.reset();
    updateAll();
    giveBackFocus();
    ToastNotification::show(this, L10n::tr(QStringLiteral("Thanks for the feedback")), ToastType::success);
}

// The style sheets and pixmaps hold finished colours, so a theme change means building all of them
// again. Cards created later get theirs when rebuild calls this.
void AreaFeedbackCard::applyTheme()
{
    const AreaStyle::Theme t = AreaStyle::theme(AreaStyle::isDark(this));
    const qreal dpr = devicePixelRatioF();
    m_icon->setPixmap(Icon::pixmap(QStringLiteral("reviews"), 20, Palette::colour(AreaStyle::kAmber), dpr));
    m_title->setStyleSheet(QStringLiteral("font-weight: 700; font-size: 15px; color: %1;").arg(AreaStyle::css(t.text)));
    m_subtitle->setStyleSheet(QStringLiteral("font-size: 12px; color: %1;").arg(AreaStyle::css(t.muted)));
    for (PoloCard *c : std::as_const(m_cards)) {
        c->setStyleSheet(QStringLiteral("#%1 { border: 1px solid %2; border-radius: 12px; background: %3; }")
                             .arg(c->objectName(), AreaStyle::css(t.borderColour), AreaStyle::css(t.surface)));
        c->icon->setPixmap(Icon::pixmap(QString::fromLatin1(infoOf(c->area).icon), 22, t.muted, dpr));
        c->label->setStyleSheet(QStringLiteral("font-weight: 600; font-size: 14px; color: %1;").arg(AreaStyle::css(t.text)));
        c->groups->setStyleSheet(QStringLiteral("font-size: 11px; color: %1;").arg(AreaStyle::css(t.muted)));
        c->chip->setStyleSheet(QStringLiteral("#feedbackAverageChip { background: %1; border-radius: 11px; }")
                                   .arg(AreaStyle::css(AreaStyle::kAmber, 0.14)));
        c->chipStar->setPixmap(Icon::pixmap(QStringLiteral("star"), 14, Palette::colour(AreaStyle::kAmber), dpr));
        c->media->setStyleSheet(QStringLiteral("font-weight: 700; font-size: 12px; color: %1;").arg(AreaStyle::css(t.text)));
        c->count->setStyleSheet(QStringLiteral("font-size: 12px; color: %1;").arg(AreaStyle::css(t.muted)));
        c->saved->setStyleSheet(QStringLiteral("font-size: 12px; font-weight: 600; color: %1;")
                                    .arg(AreaStyle::css(AreaStyle::kGreen)));
        c->commentText->setStyleSheet(
            QStringLiteral("QPlainTextEdit { background: %1; color: %2; border: 1px solid %3; border-radius: 10px;"
                           " padding: 4px 6px; font-size: 13px; }"
                           "QPlainTextEdit:focus { border-color: %4; }")
                .arg(AreaStyle::css(t.background), AreaStyle::css(t.text), AreaStyle::css(t.borderColour),
                     AreaStyle::css(AreaStyle::kGreen)));
        // During sending the disabled rule applies, and the fainter green together with the
        // spinner marks the button as busy.
        c->buttonSpec->setStyleSheet(
            QStringLiteral("QPushButton { color: white; background: %1; border: none; border-radius: 10px;"
                           " font-weight: 600; font-size: 14px; }"
                           "QPushButton:disabled { background: %2; }"
                           "QPushButton:focus { border: 2px solid %3; }")
                .arg(AreaStyle::css(AreaStyle::kGreen), AreaStyle::css(AreaStyle::kGreen, 0.6),
                     AreaStyle::css(t.text)));
        for (QToolButton *star : std::as_const(c->starButtons))
            star->setStyleSheet(QStringLiteral("QToolButton { border: none; background: transparent; padding: 1px; }"
                                               "QToolButton:focus { border: 1px solid %1; border-radius: 6px; }")
                                    .arg(AreaStyle::css(AreaStyle::kAmber)));
        c->fillOthers(_comentariosDeOutros(c->entry), t);
    }
    // The unfilled stars are drawn in the theme's muted colour, so their icons have to be made
    // again too.
    updateAll();
}

// Sets the texts that depend on the language, and also the average and count, which come from each
// card's entry. That is why it runs after a load and not only when the language changes.
void AreaFeedbackCard::retranslate()
{
    m_title->setText(L10n::tr(QStringLiteral("How did each team do?")));
    m_subtitle->setText(L10n::tr(QStringLiteral("Rate each team separately — that way the feedback reaches who can act on it.")));
    m_content->setAccessibleName(m_title->text());
    for (PoloCard *c : std::as_const(m_cards)) {
        const QString label = labelOf(c->area);
        c->label->setText(label);
        c->setAccessibleName(label);
        QStringList titles;
        for (const GrupoChecklist &g : checklistOf(c->area))
            titles << L10n::tr(g.title);
        c->groups->setText(titles.join(QStringLiteral(" · ")));
        c->groups->setVisible(!titles.isEmpty());
        // An area without an average hides its chip. With an average of "4.5" from 12 ratings, the
        // chip reads 4.5 and (12), and its accessible name puts both into one sentence.
        const std::optional<QString> media = averageText(c->entry);
        c->chip->setVisible(media.has_value());
        const int n = countOf(c->entry);
        if (media) {
            c->media->setText(*media);
            c->count->setText(QStringLiteral("(%1)").arg(n));
            c->chip->setAccessibleName(L10n::trArgs(QStringLiteral("Average %s from %s ratings"), {*media, QString::number(n)}));
        }
        // One star has its own text because the singular differs; the others put their number,
        // index + 1, into the plural form.
        for (int i = 0; i < c->starButtons.size(); ++i)
            c->starButtons[i]->setAccessibleName(i == 0 ? L10n::tr(QStringLiteral("1 star"))
                                                     : L10n::trArgs(QStringLiteral("%s stars"), {QString::number(i + 1)}));
        c->saved->setText(L10n::tr(QStringLiteral("Your rating is saved")));
        c->commentText->setPlaceholderText(L10n::tr(QStringLiteral("What worked, what to improve…")));
        c->commentText->setAccessibleName(L10n::trArgs(QStringLiteral("Comment for %s"), {label}));
        c->others->setAccessibleName(L10n::tr(QStringLiteral("Comments from others")));
    }
    // The button's text is chosen in refreshNow, so it takes the new language only through this
    // call.
    updateAll();
}

void AreaFeedbackCard::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    else if (event->type() == QEvent::PaletteChange)
        applyTheme();
    // The base class gets the event in every case, so its own handling of language, palette and
    // other changes still happens.
    QWidget::changeEvent(event);
}
