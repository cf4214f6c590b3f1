/*
 * Shows a card that asks a guest for permission to use their image, and runs the caller's accept
 * task when they agree. The constructor builds two pages in one card, the request and the
 * explanation shown after declining, and retranslate() fills in their texts. The state is a
 * declined flag, a saving flag and an error text; handlers change these and then call refresh(),
 * which derives visibility, enabled state, the accept label and its icon from them. acceptRights()
 * awaits the caller's task and returns to the request with an error if it throws. A custom accept
 * button wraps its label and works out where its icon, or the spinner over it, belongs.
 */
#include "screens/badges/image_rights_gate.h"

#include "l10n/l10n.h"
#include "l10n/letter_spacing.h"
#include "services/badges/badge_rules.h"
#include "widgets/common/focus_keeper.h"
#include "widgets/common/icon.h"
#include "widgets/common/spinner.h"
#include "widgets/common/theme.h"

#include <QApplication>
#include <QEvent>
#include <QPointer>
#include <QFrame>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QStyleOptionButton>
#include <QStylePainter>
#include <QVBoxLayout>

namespace {

// Each row pairs an icon name with the source text of one point. The constructor makes one label
// per row and retranslate() fills them by the same index, so a new row here needs no other change.
constexpr const char *kPoints[][2] = {
    {"photo_camera", ORV_TR_NOOP("Photos are taken during the visit, in the rooms and experiences.")},
    {"videocam", ORV_TR_NOOP("Some moments are filmed, and you may be invited to record a short testimonial.")},
    {"campaign", ORV_TR_NOOP("This material may be used to show what happens at Orvela, internally and publicly.")},
    {"block", ORV_TR_NOOP("It is never sold, and you can ask us to remove it at any time.")}};

// Makes a wrapping label with the given style sheet. Plain text format matters for the request,
// which contains the guest's name: characters such as < appear as typed instead of being read as
// markup.
QLabel *text(const QString &style, QWidget *parent)
{
    auto *l = new QLabel(parent);
    l->setWordWrap(true);
    l->setStyleSheet(style);
    l->setTextFormat(Qt::PlainText);
    return l;
}

// A heading's style for its `text`: tightened a little, as far as its script allows.
QString headingStyle(int px, const QString &text = {})
{
    // The spacing rule depends on the text's script, so a heading's style has to be set again
    // whenever its text changes, as retranslate() does. It is appended after the arg() calls,
    // which therefore never scan it for placeholders.
    return QStringLiteral("color:white;font-family:'%1';font-size:%2px;font-weight:700;")
               .arg(QString::fromLatin1(kDisplayFontFamily))
               .arg(px)
           + LetterSpacing::css(text, -0.3);
}

// The accept button: its icon and text stay whole in every language. A text longer
// than the card is wide wraps onto further lines and the button grows in height,
// where a plain push button would cut it at both ends and push the icon out.
class ConsentAcceptButton : public QPushButton
{
public:
    static constexpr int kPadX = 20;
    static constexpr int kPadY = 12;
    static constexpr int kIconGap = 8;
    static constexpr int kLeastHeight = 50;

    explicit ConsentAcceptButton(QWidget *parent) : QPushButton(parent)
    {
        // The height-for-width flag makes a layout ask heightForWidth() for the width it gives the
        // button. The fixed vertical policy then keeps it at that height instead of stretching it.
        QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
    }

    // Where the icon (or the spinner standing in for it) is drawn at the current width.
    QRect iconRect() const { return place(width()).icon; }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int w) const override
    {
        // A line block 18 high needs 18 + 24 = 42 and gets the least height of 50; two lines, 36
        // high, need 36 + 24 = 60.
        return std::max(kLeastHeight, place(w).text.height() + 2 * kPadY);
    }
    QSize sizeHint() const override
    {
        // The style sheet sets the font, and it must be applied before the text is measured.
        ensurePolished();
        // The width that holds the whole text on one line, plus one spare pixel. With a 20-pixel
        // icon and a text 180 wide this is 40 + 20 + 8 + 181 = 249, and place(249) leaves 181 for
        // the text.
        const int w = 2 * kPadX + iconSize().width() + kIconGap
                      + fontMetrics().horizontalAdvance(text()) + 1;
        return {w, heightForWidth(w)};
    }
    QSize minimumSizeHint() const override
    {
        // QPushButton would return its full size hint here, so a long translation would force the
        // card wide. This lets a layout shrink the button to 60 pixels of text, 128 in all with a
        // 20-pixel icon, and the text wraps instead.
        return {2 * kPadX + iconSize().width() + kIconGap + 60, kLeastHeight};
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QStylePainter p(this);
        QStyleOptionButton option;
        initStyleOption(&option);
        // The style draws only the background and border. With the text and icon left in the
        // option it would draw them a second time, on one line, under those painted below.
        option.text.clear();
        option.icon = QIcon();
        p.drawControl(QStyle::CE_PushButton, option);
        const Placement at = place(width());
        // place() centres the text in the height it computes, while the button may be taller. For
        // a block 36 high in a button 70 high, place() puts the top at 12 and the text moves down
        // 5 to 17.
        const int top = (height() - at.text.height()) / 2;
        if (!icon().isNull())
            icon().paint(&p, at.icon, Qt::AlignCenter,
                         isEnabled() ? QIcon::Normal : QIcon::Disabled);
        p.setPen(option.palette.color(QPalette::ButtonText));
        p.drawText(at.text.translated(0, top - at.text.top()), kTextFlags, text());
    }
    void resizeEvent(QResizeEvent *event) override
    {
        // A new width can wrap the text differently and so move the icon, and the spinner has to
        // follow it.
        QPushButton::resizeEvent(event);
        placeChildren();
    }

public:
    // Puts a child standing in for the icon (the spinner) where the icon goes.
    void placeChildren()
    {
        const QRect r = iconRect();
        // QRect::center() rounds down for even sizes, which the added pixel makes up for. A
        // 16-pixel child over an icon starting at 46 has its centre at 53, and 53 - 8 + 1 = 46.
        for (QWidget *child : findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
            child->move(r.center() - QPoint(child->width() / 2, child->height() / 2) + QPoint(1, 1));
    }

private:
    static constexpr int kTextFlags = Qt::AlignCenter | Qt::TextWordWrap;
    struct Placement
    {
        QRect icon;
        QRect text;
    };

    // The text wraps within what the padding and the icon leave; the icon and the text
    // block are centred together, the icon beside the block's middle.
    Placement place(int w) const
    {
        // At width 300 with a 20-pixel icon the text has 300 - 40 - 20 - 8 = 232. A text 180 wide
        // makes a group of 208, which starts at (300 - 208) / 2 = 46, with the text at 74. A text
        // filling all 232 makes a group of 260 and starts at the padding, 20.
        ensurePolished();
        const QSize iconSz = iconSize();
        // At least 1, so that a very narrow width never gives the measuring rectangle a zero or
        // negative width.
        const int room = std::max(1, w - 2 * kPadX - iconSz.width() - kIconGap);
        // The rectangle is far taller than any label, so only the width limits the wrapping. Its
        // centring shifts the result's position, so only the width and height are used.
        const QRect block = fontMetrics().boundingRect(QRect(0, 0, room, 100000), kTextFlags, text());
        const int textWidth = std::min(room, block.width());
        const int total = iconSz.width() + kIconGap + textWidth;
        const int left = std::max(kPadX, (w - total) / 2);
        const int h = std::max(kLeastHeight, block.height() + 2 * kPadY);
        const int textTop = (h - block.height()) / 2;
        Placement at;
        at.text = QRect(left + iconSz.width() + kIconGap, textTop, textWidth, block.height());
        // For the current width the icon is centred in the real height, matching what paintEvent()
        // does with the text. For another width, as when a layout asks for a height, there is no
        // real height yet and the computed one is used.
        const int hNow = height() > 0 && w == width() ? height() : h;
        at.icon = QRect(QPoint(left, (hNow - iconSz.height()) / 2), iconSz);
        return at;
    }
};

} // namespace

// onAccept runs for each attempt to agree: a task that finishes counts as saved, and an exception
// counts as a failure the guest can retry.
ImageRightsGate::ImageRightsGate(QString guestName, std::function<QCoro::Task<void>()> onAccept, QWidget *parent)
    : QWidget(parent)
    , m_name(std::move(guestName))
    , m_onAccept(std::move(onAccept))
{
    setObjectName(QStringLiteral("imageRightsGate"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(20, 8, 20, 32);
    auto *card = new QFrame(this);
    card->setObjectName(QStringLiteral("imageRightsCard"));
    card->setMaximumWidth(520);
    // The object name selector keeps the border and background on the card itself; without it the
    // rule would pass down to the labels and buttons inside.
    card->setStyleSheet(QStringLiteral("#imageRightsCard{background:#141416;border:1px solid rgba(255,255,255,31);"
                                       "border-radius:18px;}"));
    outer->addWidget(card, 0, Qt::AlignHCenter | Qt::AlignVCenter);
    auto *cardLayout = new QVBoxLayout(card);
    cardLayout->setContentsMargins(22, 24, 22, 22);
    // The request and the explanation take turns in the card, which fits the one shown:
    // a stack would keep the request's height and spread the shorter explanation over it.

    // The request.
    auto *ask = new QWidget(card);
    m_askPage = ask;
    auto *col = new QVBoxLayout(ask);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    auto *head = new QHBoxLayout;
    auto *tile = new QLabel(ask);
    tile->setFixedSize(38, 38);
    tile->setAlignment(Qt::AlignCenter);
    tile->setPixmap(Icon::pixmap(QStringLiteral("photo_camera"), 19, QColor(0xFFF05E1B), 2.0));
    tile->setStyleSheet(QStringLiteral("background:rgba(240,94,27,36);border:1px solid rgba(240,94,27,102);"
                                       "border-radius:10px;"));
    head->addWidget(tile);
    head->addSpacing(12);
    m_title = text(headingStyle(19), ask);
    m_title->setObjectName(QStringLiteral("imageRightsTitle"));
    head->addWidget(m_title, 1);
    col->addLayout(head);
    col->addSpacing(18);
    m_ask = text(QStringLiteral("color:white;font-size:15px;font-weight:600;"), ask);
    m_ask->setObjectName(QStringLiteral("imageRightsAsk"));
    col->addWidget(m_ask);
    col->addSpacing(12);
    for (const auto &point : kPoints) {
        auto *row = new QHBoxLayout;
        auto *icon = Icon::label(QString::fromLatin1(point[0]), 15, QColor(255, 255, 255, 97), ask);
        icon->setAlignment(Qt::AlignTop);
        // The small top margin lowers the icon towards the middle of the first text line, and the
        // top alignment keeps it there when the text wraps.
        icon->setContentsMargins(0, 2, 0, 0);
        row->addWidget(icon, 0, Qt::AlignTop);
        row->addSpacing(10);
        auto *label = text(QStringLiteral("color:rgba(255,255,255,179);font-size:13.5px;"), ask);
        m_points << label;
        row->addWidget(label, 1);
        col->addLayout(row);
        col->addSpacing(10);
    }
    col->addSpacing(18);
    // Hidden while there is no error. The spacings around it remain, so the last point and the
    // accept button are then 10 + 18 + 14 = 42 pixels apart.
    m_errorBox = new QFrame(ask);
    m_errorBox->setObjectName(QStringLiteral("imageRightsError"));
    m_errorBox->setStyleSheet(QStringLiteral("#imageRightsError{background:rgba(239,68,68,31);"
                                             "border:1px solid rgba(239,68,68,128);border-radius:10px;}"));
    auto *errRow = new QHBoxLayout(m_errorBox);
    errRow->setContentsMargins(12, 10, 12, 10);
    errRow->addWidget(Icon::label(QStringLiteral("error_outline"), 16, QColor(0xFFFCA5A5), m_errorBox));
    errRow->addSpacing(8);
    m_errorText = text(QStringLiteral("color:#FCA5A5;font-size:12.5px;"), m_errorBox);
    m_errorText->setAccessibleDescription(QStringLiteral("alert"));
    errRow->addWidget(m_errorText, 1);
    col->addWidget(m_errorBox);
    col->addSpacing(14);
    m_accept = new ConsentAcceptButton(ask);
    m_accept->setObjectName(QStringLiteral("imageRightsAccept"));
    m_accept->setMinimumHeight(50);
    m_accept->setCursor(Qt::PointingHandCursor);
    // The radius is half the least height, which gives a one-line button fully round ends.
    m_accept->setStyleSheet(QStringLiteral("QPushButton{background:#F05E1B;color:white;border:none;border-radius:25px;"
                                           "font-size:15px;font-weight:600;}"
                                           "QPushButton:disabled{background:rgba(240,94,27,150);}"));
    col->addWidget(m_accept);
    col->addSpacing(6);
    m_decline = new QPushButton(ask);
    m_decline->setObjectName(QStringLiteral("imageRightsDecline"));
    m_decline->setMinimumHeight(42);
    m_decline->setFlat(true);
    m_decline->setCursor(Qt::PointingHandCursor);
    m_decline->setStyleSheet(QStringLiteral("QPushButton{background:transparent;color:rgba(255,255,255,138);"
                                            "border:none;font-size:13px;}"));
    col->addWidget(m_decline);
    cardLayout->addWidget(ask);

    // The explanation after declining.
    auto *why = new QWidget(card);
    m_whyPage = why;
    auto *wcol = new QVBoxLayout(why);
    wcol->setContentsMargins(0, 0, 0, 0);
    wcol->setSpacing(0);
    auto *whyIcon = Icon::label(QStringLiteral("info_outline"), 26, QColor(255, 255, 255, 179), why);
    whyIcon->setObjectName(QStringLiteral("imageRightsWhyIcon"));
    wcol->addWidget(whyIcon);
    wcol->addSpacing(14);
    m_whyTitle = text(headingStyle(18), why);
    m_whyTitle->setObjectName(QStringLiteral("imageRightsWhyTitle"));
    wcol->addWidget(m_whyTitle);
    wcol->addSpacing(12);
    m_whyText = text(QStringLiteral("color:rgba(255,255,255,179);font-size:14px;"), why);
    m_whyText->setObjectName(QStringLiteral("imageRightsWhyText"));
    wcol->addWidget(m_whyText);
    wcol->addSpacing(20);
    m_back = new QPushButton(why);
    m_back->setObjectName(QStringLiteral("imageRightsBack"));
    m_back->setMinimumHeight(46);
    m_back->setCursor(Qt::PointingHandCursor);
    m_back->setStyleSheet(QStringLiteral("QPushButton{background:transparent;color:white;"
                                         "border:1px solid rgba(255,255,255,61);border-radius:23px;font-size:14px;}"));
    wcol->addWidget(m_back);
    cardLayout->addWidget(why);
    why->hide();

    connect(m_accept, &QPushButton::clicked, this, [this] { acceptRights(); });
    // Switching between the request and the explanation hides the button just pressed;
    // the keyboard goes on with the button that switches back, not out of the card.
    connect(m_decline, &QPushButton::clicked, this, [this] {
        // Read before refresh(), because hiding the page takes the focus away from its button.
        const bool keyboardHere = m_decline->hasFocus();
        m_declined = true;
        refresh();
        if (keyboardHere)
            m_back->setFocus(Qt::OtherFocusReason);
    });
    connect(m_back, &QPushButton::clicked, this, [this] {
        const bool keyboardHere = m_back->hasFocus();
        m_declined = false;
        refresh();
        if (keyboardHere)
            m_decline->setFocus(Qt::OtherFocusReason);
    });
    // Comes last, since it and the refresh() it ends with use the widgets of both pages without
    // checking for null.
    retranslate();
}

// Runs one attempt to save the consent. The click handler drops the returned task and the
// coroutine goes on by itself, so the gate may be destroyed while it waits.
QCoro::Task<void> ImageRightsGate::acceptRights()
{
    // Stops a second attempt while one is running. Success leaves the flag set, so the buttons
    // stay disabled and the spinner stays on until the gate's owner moves on.
    if (m_saving)
        co_return;
    QPointer<ImageRightsGate> self(this);
    const bool keyboardHere = m_accept->hasFocus();
    m_saving = true;
    m_error.clear();
    // The gate holds the keyboard while its buttons are disabled (Qt would pass it on
    // to the page's language menu): a failure gives it back to "Accept", a success to
    // the invitation that follows.
    if (keyboardHere)
        FocusKeeper::holdOn(this);
    refresh();
    // Taken after refresh() has disabled the buttons, so it records where the focus settled. A
    // different focus widget after the wait means the user has moved it.
    const QPointer<QWidget> movedTo = QApplication::focusWidget();
    try {
        // The call is inside the try as well, so an exception thrown before a task even exists is
        // reported like one from the awaited task.
        auto task = m_onAccept();
        co_await std::move(task);
    } catch (...) {
        // Nothing of the gate may be touched after the wait until this has shown that it still
        // exists.
        if (!self)
            co_return;
        m_saving = false;
        m_error = L10n::tr("Could not save it. Check your connection and try again.");
        // Must precede setFocus() below: it enables the accept button again, and Qt gives no focus
        // to a disabled widget.
        refresh();
        // Enter again tries again, unless the user has gone elsewhere meanwhile: the
        // keyboard left where Qt put it would land on "I would rather not".
        if (keyboardHere && QApplication::focusWidget() == movedTo.data())
            m_accept->setFocus(Qt::OtherFocusReason);
        setFocusPolicy(Qt::NoFocus);
    }
}

void ImageRightsGate::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    QWidget::changeEvent(event);
}

// Sets the texts for the current language, at construction and on each language change.
void ImageRightsGate::retranslate()
{
    m_title->setText(L10n::tr("Before your badge"));
    m_title->setStyleSheet(headingStyle(19, m_title->text()));
    const QString first = BadgeRules::firstWord(m_name);
    // Without a first word the sentence has its own version, so it never begins with a stray
    // comma.
    m_ask->setText(first.isEmpty() ? L10n::tr("We need your permission to use your image.")
                                   : L10n::trArgs("%s, we need your permission to use your image.", {first}));
    for (int i = 0; i < m_points.size(); ++i)
        m_points[i]->setText(L10n::tr(QString::fromUtf8(kPoints[i][1])));
    m_decline->setText(L10n::tr("I would rather not"));
    m_decline->setAccessibleName(m_decline->text());
    m_whyTitle->setText(L10n::tr("Then we cannot issue your badge here"));
    m_whyTitle->setStyleSheet(headingStyle(18, m_whyTitle->text()));
    m_whyText->setText(
        L10n::tr("Your visit is still on. Talk to the Orvela team when you arrive and they will sort out your access and what can be recorded."));
    m_back->setText(L10n::tr("Go back"));
    m_back->setAccessibleName(m_back->text());
    // The accept button's text depends on whether a save is running, so it is set there and not
    // here.
    refresh();
}

// Brings the widgets in line with the declined, saving and error state. It can be called at any
// time and repeatedly, and has to be called after each change to that state.
void ImageRightsGate::refresh()
{
    m_askPage->setVisible(!m_declined);
    m_whyPage->setVisible(m_declined);
    m_errorBox->setVisible(!m_error.isEmpty());
    m_errorText->setText(m_error);
    m_errorText->setAccessibleName(m_error);
    m_accept->setEnabled(!m_saving);
    m_decline->setEnabled(!m_saving);
    m_accept->setText(m_saving ? L10n::tr("Saving…") : L10n::tr("I agree, show my badge"));
    // While saving, a white spinner stands where the check icon was.
    QPixmap blank(16, 16);
    // A new pixmap's contents are undefined until filled. The transparent icon keeps the 16-pixel
    // place free beneath the spinner.
    blank.fill(Qt::transparent);
    m_accept->setIcon(m_saving ? QIcon(blank) : QIcon(Icon::pixmap(QStringLiteral("check"), 20, Qt::white, 2.0)));
    m_accept->setIconSize(m_saving ? QSize(16, 16) : QSize(20, 20));
    m_accept->setAccessibleName(m_accept->text());
    // Created once and then only shown or hidden. As a direct child of the button it is found by
    // placeChildren(), and clicks pass through it to the button.
    if (!m_acceptSpinner) {
        m_acceptSpinner = new Spinner(Qt::white, m_accept, 16);
        m_acceptSpinner->setObjectName(QStringLiteral("imageRightsSpinner"));
        m_acceptSpinner->setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    // Has to follow the new text and icon size, since both decide where the icon goes, and
    // changing them need not resize the button. The cast holds because the constructor makes the
    // accept button as this type.
    static_cast<ConsentAcceptButton *>(m_accept)->placeChildren();
    m_acceptSpinner->setVisible(m_saving);
}
