/*
 * Shows one ticket's conversation with its header, message list, input bar and loading, error and
 * not-found pages. The state object holds the data and reports through signals, which the slots
 * here turn into model row changes and widgets; nothing starts until the view is first shown.
 * Stored text and file messages are painted by the list, while the opening item, the pending
 * messages and the media messages are widgets built here. m_stickToNewest is shared by the
 * scrolling, inserting and rebuilding code and decides whether a growing list follows its end.
 * Pickers and the closing dialog run as coroutines that check a guarded pointer again after
 * waiting.
 */
#include "widgets/tickets/ticket_chat_view.h"

#include "app_start.h"
#include "l10n/l10n.h"
#include "l10n/letter_spacing.h"
#include "platform/reduced_motion.h"
#include "providers/auth_provider.h"
#include "services/navigation_service.h"
#include "widgets/common/focus_keeper.h"
#include "services/ui/router/root_navigator.h"
#include "services/tickets/ticket_chat_state.h"
#include "services/tickets/ui/voice_recording.h"
#include "utils/responsive_helper.h"
#include "utils/ui/picture_download.h"
#include "widgets/common/adaptive_panel.h"
#include "widgets/common/icon.h"
#include "widgets/common/keyboard_access.h"
#include "widgets/common/palette_colors.h"
#include "widgets/common/pull_to_refresh.h"
#include "widgets/common/snack_bar.h"
#include "widgets/common/spinner.h"
#include "widgets/common/toast_notification.h"
#include "widgets/notifications/notification_bell.h"
#include "widgets/tickets/attachment_picker_dialog.h"
#include "widgets/tickets/audio_message_player.h"
#include "widgets/tickets/audio_recording_button.h"
#include "widgets/tickets/chat_emoji_panel.h"
#include "widgets/tickets/chat_bubble_look.h"
#include "widgets/tickets/chat_image.h"
#include "widgets/tickets/ticket_chat_list.h"
#include "widgets/tickets/gif_picker.h"
#include "widgets/tickets/media_fullscreen_viewer.h"
#include "widgets/tickets/video_message_preview.h"
#include "utils/service_text.h"

#include <QApplication>
#include <QThreadPool>
#include <QEvent>
#include <QFileInfo>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QPropertyAnimation>
#include <QProxyStyle>
#include <QPushButton>
#include <QScrollBar>
#include <QStackedLayout>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWidgetAction>

using ticketchat::PendingMessage;

using namespace ChatBubbleLook;

namespace {

// Returns a reference to one function-local static, so setUserSource() can assign through it. The
// view's constructor passes the current source to its state, so a replacement has to be in place
// before the chat is built.
std::function<std::optional<User>()> &chatUserSource()
{
    static std::function<std::optional<User>()> source = []() -> std::optional<User> {
        AuthProvider *auth = appAuth();
        // Without an auth provider the source answers "no user" instead of failing, so a chat can
        // be built before or without a sign-in.
        return auth ? auth->currentUser() : std::nullopt;
    };
    return source;
}

// Distance from the top, in scroll bar units, at which onScrolled() asks for older messages. At a
// value of 199 the request goes out, at 200 it does not yet.
constexpr int kPagingMargin = 200;
// Each status of the status menu is a full-size target, whatever the desktop style's
// own menu rows measure.
constexpr int kStatusRowHeight = 44;

// fromRgba() keeps the alpha of the packed value; the QColor constructor that takes a QRgb would
// ignore it and make the colour opaque.
QColor statusQColour(TicketStatus s)
{
    return QColor::fromRgba(ticketchat::statusColour(s));
}

// The format is fixed before the text is set. A QLabel left to detect the format would render a
// message such as "<b>hi</b>" as rich text; here it appears exactly as typed.
QLabel *plainChatLabel(const QString &text, QWidget *parent = nullptr)
{
    auto *l = new QLabel(parent);
    l->setTextFormat(Qt::PlainText);
    l->setText(text);
    return l;
}

// The rounded bubble: radius 12 everywhere but the sender's bottom corner (3).
class BubbleFrame : public QWidget
{
public:
    BubbleFrame(QColor colour, bool own, QWidget *parent = nullptr) : QWidget(parent), m_colour(colour), m_own(own) {}
    void setColour(QColor c)
    {
        m_colour = c;
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // Takes its outline from the delegate that paints the other messages, so widget bubbles
        // and painted bubbles keep the same shape when one of them is changed.
        const QPainterPath path = TicketChatDelegate::bubblePath(rect(), m_own);
        p.fillPath(path, m_colour);
    }

private:
    QColor m_colour;
    bool m_own;
};

// The double check under a message; its colour cross-fades when the message is read.
class ReadMark : public QWidget
{
public:
    // The read state is kept as a blend factor, 1.0 for read and 0.0 for unread, so a mark built
    // for a message already read starts blue without a fade.
    ReadMark(bool read, QWidget *parent = nullptr) : QWidget(parent), m_read(read ? 1.0 : 0.0)
    {
        setFixedSize(16, 14);
        setAccessibleName(read ? L10n::tr(QStringLiteral("Read")) : L10n::tr(QStringLiteral("Not read yet")));
    }
    // The accessible name changes at once, while the colour follows over 200 ms. The fade starts
    // from the present blend, not from 0 or 1, so a change that arrives half-way does not jump.
    void setRead(bool read)
    {
        setAccessibleName(read ? L10n::tr(QStringLiteral("Read")) : L10n::tr(QStringLiteral("Not read yet")));
        const double target = read ? 1.0 : 0.0;
        // With reduced motion the end colour is set directly. update() is needed here, because no
        // animation will ask for the repaint.
        if (reducedMotion()) {
            m_read = target;
            update();
            return;
        }
        auto *anim = new QVariantAnimation(this);
        anim->setDuration(200);
        anim->setStartValue(m_read);
        anim->setEndValue(target);
        connect(anim, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
            m_read = v.toDouble();
            update();
        });
        // The animation deletes itself when it ends; as a child of the mark it also goes away when
        // the row is rebuilt in the middle of a fade.
        anim->start(QAbstractAnimation::DeleteWhenStopped);
    }
    bool read() const { return m_read > 0.5; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        const QColor grey(0xFF9CA3AF);
        const QColor blue = QColor::fromRgba(kReadBlue);
        // Blends each channel in a straight line: a factor of 0 gives the grey, 1 the blue, and
        // 0.5 the colour half-way between them. The start and end colours are therefore exact.
        const QColor c = QColor::fromRgbF(grey.redF() + (blue.redF() - grey.redF()) * m_read,
                                          grey.greenF() + (blue.greenF() - grey.greenF()) * m_read,
                                          grey.blueF() + (blue.blueF() - grey.blueF()) * m_read);
        Icon::paint(p, rect(), QStringLiteral("done_all"), 14, c);
    }

private:
    // Blend factor from 0.0 (unread, grey) to 1.0 (read, blue), with the values in between seen
    // during a fade.
    double m_read;
};

// The placeholder before the first content: five bars that pulse once.
class ChatSkeleton : public QWidget
{
public:
    // The pulse runs once, from opacity 0.42 to 0.7 in 1.5 seconds. With reduced motion no
    // animation is made and the bars stay at the initial 0.42 of m_opacity.
    explicit ChatSkeleton(bool dark, QWidget *parent = nullptr) : QWidget(parent), m_dark(dark)
    {
        setObjectName(QStringLiteral("ticketChatSkeleton"));
        setMinimumHeight(5 * 56);
        if (!reducedMotion()) {
            auto *anim = new QVariantAnimation(this);
            anim->setDuration(1500);
            anim->setStartValue(0.42);
            anim->setEndValue(0.7);
            anim->setEasingCurve(QEasingCurve::InOutQuad);
            connect(anim, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
                m_opacity = v.toDouble();
                update();
            });
            anim->start(QAbstractAnimation::DeleteWhenStopped);
        }
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setOpacity(m_opacity);
        const QColor grey = m_dark ? QColor(0xFF3F3F46) : QColor(0xFFD4D4D8);
        const int maxW = width() * 3 / 4;
        // Reversed: position 0 at the bottom.
        for (int i = 0; i < 5; ++i) {
            // Bars grow by 20 pixels per step but stop at three quarters of the width less the 16
            // pixels of padding. At a width of 200 the limit is 150 - 16 = 134, so bar 0 is 120
            // wide and the bars after it 134.
            const int barW = std::min(maxW - 16, 120 + 20 * i);
            // Bars 0 and 3 get a second text line, which is why they are 52 pixels high instead of
            // 32.
            const bool second = i == 0 || i == 3;
            const int h = second ? 52 : 32;
            const int w = barW + 16;
            // Counts upwards from the bottom edge in steps of 58 pixels: at a height of 400 the
            // bars start at 342, 284, 226, 168 and 110. The step leaves a gap of 6 pixels above
            // the tall bars.
            const int y = height() - (i + 1) * 58;
            // Even bars stand 12 pixels from the left edge and odd ones 12 pixels from the right,
            // like the two sides of a conversation.
            const int x = i % 2 == 0 ? 12 : width() - 12 - w;
            QPainterPath bubble;
            bubble.addRoundedRect(QRectF(x, y, w, h), 12, 12);
            p.fillPath(bubble, grey.lighter(m_dark ? 130 : 108));
            p.fillRect(QRectF(x + 8, y + 8, barW, 12), grey);
            if (second)
                p.fillRect(QRectF(x + 8, y + 28, std::min(barW, 80 + 15 * i), 12), grey);
        }
    }

private:
    bool m_dark;
    double m_opacity = 0.42;
};

// A file row inside a stored bubble: icon, label and size; opens the viewer.
class FileRow : public QAbstractButton
{
public:
    // The row is one button with labels laid out inside it. Plain labels do not handle mouse
    // presses, so a click on the name or the size reaches the button and emits its clicked signal.
    FileRow(const TicketAttachment &a, const QColor &text, QWidget *parent = nullptr) : QAbstractButton(parent)
    {
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::StrongFocus);
        auto *row = new QHBoxLayout(this);
        row->setContentsMargins(8, 8, 8, 8);
        row->addWidget(Icon::label(ticketchat::fileIcon(a.fileName()), 32, text, this));
        auto *col = new QVBoxLayout;
        col->setSpacing(2);
        auto *label = plainChatLabel(ticketchat::attachmentLabel(a.fileName()), this);
        label->setObjectName(QStringLiteral("attachmentLabel"));
        label->setStyleSheet(QStringLiteral("color: %1; font-weight: 600;").arg(text.name()));
        auto *size = plainChatLabel(ticketchat::formatFileSize(a.fileSize()), this);
        size->setObjectName(QStringLiteral("attachmentSize"));
        size->setStyleSheet(QStringLiteral("color: %1; font-size: 11px;").arg(text.name()));
        col->addWidget(label);
        col->addWidget(size);
        row->addLayout(col, 1);
        setAccessibleName(a.fileName());
        setToolTip(a.fileName());
    }

protected:
    // QAbstractButton draws nothing of its own and requires this override. The labels paint
    // themselves, so only the focus ring is left to draw here.
    void paintEvent(QPaintEvent *) override
    {
        if (!hasFocus())
            return;
        QPainter p(this);
        p.setPen(QPen(palette().highlight().color(), 2));
        // Moved in by one pixel so that the 2-pixel pen, which straddles the outline, falls inside
        // the widget and is not clipped at its edges.
        p.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 6, 6);
    }
};

// The status menu's rows at a fixed height; their width and drawing stay the style's.
class StatusMenuStyle : public QProxyStyle
{
public:
    using QProxyStyle::QProxyStyle;

    // Asks the base style first and then replaces the height of menu items alone. Width and other
    // content types pass through unchanged, so a long status label still gets the room the style
    // computed.
    QSize sizeFromContents(ContentsType type, const QStyleOption *option, const QSize &size,
                           const QWidget *widget) const override
    {
        QSize s = QProxyStyle::sizeFromContents(type, option, size, widget);
        if (type == CT_MenuItem)
            s.setHeight(kStatusRowHeight);
        return s;
    }
};

// Runs an action when the watched widget is clicked. A click that a button inside it
// received (a disabled one too, whose click comes on up) stays that button's.
class TapFilter : public QObject
{
public:
    // The parent decides how long the filter lives. Passing the watched widget as the parent makes
    // the filter disappear with the bubble it serves.
    TapFilter(std::function<void()> action, QObject *parent) : QObject(parent), m_action(std::move(action)) {}

protected:
    // Reacts to the release, not the press, so a press that is dragged off the widget before
    // letting go does nothing. The event also arrives here from children that left it unhandled.
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::MouseButtonRelease)
            return false;
        auto *widget = qobject_cast<QWidget *>(watched);
        auto *mouse = static_cast<QMouseEvent *>(event);
        const QPoint at = mouse->position().toPoint();
        // childAt() names the widget under the pointer. If that is a button, the event passes on
        // untouched, so a click on Retry runs the button's own handler and not this action as
        // well.
        if (mouse->button() != Qt::LeftButton || !widget || !widget->rect().contains(at)
            || qobject_cast<QAbstractButton *>(widget->childAt(at)))
            return false;
        // Queued: the action rebuilds the bubble that holds this filter.
        QMetaObject::invokeMethod(this, m_action, Qt::QueuedConnection);
        // Marks the release as handled. The queued call is tied to this filter, so it is dropped
        // if the bubble is destroyed before the event loop gets to it.
        return true;
    }

private:
    std::function<void()> m_action;
};

// Shared way into the full-screen viewer for pictures, sounds, file rows, the opening card and the
// list's own open hook. It resolves the stored address first and does not wait for the viewer to
// close.
void openViewer(QWidget *context, const QString &fileUrl, const QString &fileName, const QString &mimeType)
{
    AppStart::runDetached(MediaFullscreenViewer::show(context, ticketchat::attachmentUrl(fileUrl), fileName, mimeType));
}

// A wrapped label inside a bubble sized to its text: a layout that aligns the bubble
// would otherwise give it its one-line width and cut the text.
void fitLabel(QLabel *label, int maxWidth)
{
    // The 16 pixels are the bubble's left and right margins of 8. With a limit of 480 and label
    // margins of 8 on both sides the text gets 480 - 16 - 16 = 448 pixels; it never gets less than
    // 40. The label's margins, font and text must be set before the call, because all of them are
    // read here.
    const int inner = std::max(40, maxWidth - 16 - label->contentsMargins().left() - label->contentsMargins().right());
    const QRect r = label->fontMetrics().boundingRect(QRect(0, 0, inner, 100000), Qt::TextWordWrap, label->text());
    // A text measured at 200 pixels gets 202: the two spare pixels keep a rounded measurement from
    // forcing one more line break. A long text stays at the inner width.
    const int w = std::min(inner, r.width() + 2);
    label->setFixedWidth(w + label->contentsMargins().left() + label->contentsMargins().right());
    // The wrapped height is set as a minimum with the margins added back, so a layout cannot
    // squeeze the label and hide its last line.
    label->setMinimumHeight(r.height() + label->contentsMargins().top() + label->contentsMargins().bottom());
}

QToolButton *iconButton(const QString &objectName, QWidget *parent)
{
    auto *b = new QToolButton(parent);
    b->setObjectName(objectName);
    b->setAutoRaise(true);
    b->setFixedSize(40, 40);
    b->setIconSize(QSize(24, 24));
    // A tool button normally takes the focus by Tab only; this lets a click give it the focus too.
    b->setFocusPolicy(Qt::StrongFocus);
    return b;
}

} // namespace

// ---- Input

TicketChatInput::TicketChatInput(QWidget *parent) : QPlainTextEdit(parent)
{
    setObjectName(QStringLiteral("ticketChatInput"));
    // Tab leaves the field instead of typing a tab character, so keyboard users can get to the
    // buttons after it.
    setTabChangesFocus(true);
    setFrameShape(QFrame::NoFrame);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // Typing changes the document's size but not the widget's layout. updateGeometry() makes the
    // input bar ask sizeHint() again, without which the field would keep its first height.
    connect(document()->documentLayout(), &QAbstractTextDocumentLayout::documentSizeChanged, this,
            [this] { updateGeometry(); });
}

QSize TicketChatInput::sizeHint() const
{
    // Two to four lines, growing with what is typed.
    const int line = fontMetrics().lineSpacing();
    // The layout of a plain text edit reports its height in lines, not pixels. With a line spacing
    // of 17, one line of text still gives 2 * 17 + 16 = 50 pixels, and seven lines give 4 * 17 +
    // 16 = 84, after which the field scrolls.
    const int lines = std::clamp(int(document()->size().height()), 2, 4);
    return {200, lines * line + 16};
}

// Return on the main keyboard sends, also together with Ctrl. Shift+Return and the keypad's Enter
// start a new line, and other keys go to the base class.
void TicketChatInput::keyPressEvent(QKeyEvent *event)
{
    const bool mainEnter = event->key() == Qt::Key_Return && !(event->modifiers() & Qt::KeypadModifier);
    if (mainEnter && !(event->modifiers() & Qt::ShiftModifier)) {
        event->accept();
        // The field does not clear itself: the view does that once the state has accepted the
        // text, so a refused message stays in place.
        Q_EMIT submitted();
        return;
    }
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)) {
        // Inserted as an ordinary newline here, because the base class gives Shift+Return a
        // meaning of its own, a line separator inside the same paragraph.
        insertPlainText(QStringLiteral("\n"));
        event->accept();
        return;
    }
    QPlainTextEdit::keyPressEvent(event);
}

// ---- View

TicketChatView::TicketChatView(QString ticketId, std::function<void(const Ticket &)> onTicketUpdated, bool isAdmin,
                               QWidget *parent)
    : QWidget(parent), m_ticketId(std::move(ticketId)), m_onTicketUpdated(std::move(onTicketUpdated)),
      m_isAdmin(isAdmin)
{
    setObjectName(QStringLiteral("ticketChat"));
    // Created before anything else because buildContent() hands the state to the list. It is a
    // child of the view and is destroyed with it.
    m_state = new TicketChatState(m_ticketId, chatUserSource(), this);
    m_pages = new QStackedLayout(this);
    m_loadingPage = new QWidget(this);
    {
        auto *c = new QVBoxLayout(m_loadingPage);
        auto *s = new Spinner(QColor(0xFF3B82F6), m_loadingPage, 32);
        s->setObjectName(QStringLiteral("ticketChatSpinner"));
        c->addStretch(1);
        c->addWidget(s, 0, Qt::AlignCenter);
        c->addStretch(1);
    }
    m_errorPage = new QWidget(this);
    {
        auto *c = new QVBoxLayout(m_errorPage);
        c->addStretch(1);
        c->addWidget(Icon::label(QStringLiteral("error_outline"), 48, QColor(0xFFEF4444), m_errorPage), 0,
                     Qt::AlignCenter);
        m_errorText = plainChatLabel(QString(), m_errorPage);
        m_errorText->setObjectName(QStringLiteral("ticketChatError"));
        m_errorText->setWordWrap(true);
        m_errorText->setAlignment(Qt::AlignCenter);
        m_errorText->setStyleSheet(QStringLiteral("color: #EF4444;"));
        m_errorText->setAccessibleDescription(QStringLiteral("alert"));
        c->addWidget(m_errorText);
        auto *retry = new QPushButton(m_errorPage);
        retry->setObjectName(QStringLiteral("ticketChatRetry"));
        retry->setIcon(QIcon(Icon::pixmap(QStringLiteral("refresh"), 18, QColor(0xFF3B82F6))));
        // Retry loads directly, while pulling down and F5 go through reload(), which first checks
        // that a reload is allowed on the page shown.
        connect(retry, &QPushButton::clicked, this, [this] { AppStart::runDetached(m_state->loadTicketAndMessages()); });
        c->addWidget(retry, 0, Qt::AlignCenter);
        c->addStretch(1);
    }
    // The error view and an empty conversation are pulled down to load again (F5 from
    // the keyboard, see keyPressEvent).
    new PullToRefresh(m_errorPage, [] { return true; }, [this] { reload(); });
    m_notFound = plainChatLabel(QString(), this);
    m_notFound->setObjectName(QStringLiteral("ticketChatNotFound"));
    m_notFound->setAlignment(Qt::AlignCenter);
    m_content = new QWidget(this);
    // Has to run before the signals below are connected and before retranslate(), since both use
    // the list, the header and the input widgets it creates.
    buildContent();
    m_pages->addWidget(m_loadingPage);
    m_pages->addWidget(m_errorPage);
    m_pages->addWidget(m_notFound);
    m_pages->addWidget(m_content);

    connect(m_state, &TicketChatState::reloaded, this, &TicketChatView::onReloaded);
    connect(m_state, &TicketChatState::olderAdded, this, &TicketChatView::prependOlder);
    connect(m_state, &TicketChatState::messageInserted, this, &TicketChatView::insertBubble);
    connect(m_state, &TicketChatState::messageChanged, this, &TicketChatView::updateBubble);
    connect(m_state, &TicketChatState::pendingChanged, this, &TicketChatView::rebuildPending);
    connect(m_state, &TicketChatState::stateChanged, this, &TicketChatView::refreshState);
    // The callback is optional, so an empty one is tested for here; calling an empty std::function
    // would throw.
    connect(m_state, &TicketChatState::ticketUpdated, this, [this](const Ticket &t) {
        if (m_onTicketUpdated)
            m_onTicketUpdated(t);
    });
    connect(m_state, &TicketChatState::failure, this, [this](const QString &text) {
        ToastNotification::show(this, text, ToastType::error);
    });
    // Besides the message, the header is drawn again from the state, so the chip shows the status
    // the ticket has after the failed change.
    connect(m_state, &TicketChatState::statusFailed, this, [this](const QString &text) {
        SnackBar::failure(this, text);
        refreshHeader();
    });
    // Labels are created without texts and receive them here, in the same function that handles a
    // later language change.
    retranslate();
    // Shows the page that matches the state as it is now. Loading itself waits for the first
    // showEvent().
    onReloaded();
}

// A reload makes sense on the error page and in an empty conversation. In a filled one, moving to
// the top loads older messages instead, and while a load is running a second one is refused.
bool TicketChatView::reloadable() const
{
    return !m_state->loading()
        && (m_pages->currentWidget() == m_errorPage || (m_pages->currentWidget() == m_content && m_showsEmpty));
}

void TicketChatView::reload()
{
    if (reloadable())
        AppStart::runDetached(m_state->loadTicketAndMessages());
}

void TicketChatView::keyPressEvent(QKeyEvent *event)
{
    // Applies to F5 without modifiers. When nothing can be reloaded the key goes on to the base
    // class, so a parent can still use it.
    if (event->key() == Qt::Key_F5 && event->modifiers() == Qt::NoModifier && reloadable()) {
        reload();
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

// Replaces the source for the whole process, not for one view, because the function behind it is
// static.
void TicketChatView::setUserSource(std::function<std::optional<User>()> source)
{
    chatUserSource() = std::move(source);
}

TicketChatView::~TicketChatView()
{
    // Leaving the page during a recording cancels it instead of sending it. The state and the
    // recorder are children of this view, so they still exist while this body runs and are
    // destroyed after it.
    if (m_voice && m_state->recording())
        AppStart::runDetached(m_voice->cancel());
}

void TicketChatView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // A widget is shown again on each return to its page. The flag lets start() run for the first
    // showing alone, so coming back does not load the conversation anew.
    if (m_started)
        return;
    m_started = true;
    m_state->start();
}

bool TicketChatView::dark() const
{
    return Palette::isDarkTheme(this);
}

// Hiding the title also hides the back arrow, because refreshHeader() requires the title for both.
// It suits a host that shows its own heading.
void TicketChatView::setTitleShown(bool shown)
{
    m_titleShown = shown;
    refreshHeader();
}

TicketChatBuilder TicketChatView::chatBuilder()
{
    // The chat is made without a parent, so the caller has to place it in a layout or another
    // owner. The staff option becomes isAdmin and makes the status chip visible; without onBack
    // the arrow falls back to the navigator.
    return [](const QString &ticketId, std::function<void(const Ticket &)> onUpdated,
              const TicketChatOptions &options) -> QWidget * {
        auto *chat = new TicketChatView(ticketId, std::move(onUpdated), options.staffControls);
        chat->setTitleShown(options.titleShown);
        if (options.onBack)
            chat->setOnBack(options.onBack);
        return chat;
    };
}

int TicketChatView::maxBubbleWidth() const
{
    const QWidget *w = window();
    // The smaller of 480 and three quarters of the window: a window 1000 wide gives 480, one 400
    // wide gives 300.
    const int limit = std::min(480, int((w ? w->width() : width()) * 0.75));
    // Beside the ticket list or in a drawer the chat has less room than the window:
    // a bubble then takes no more than its row has, so it wraps and is never cut.
    const int rowWidth = m_list->viewport()->width();
    // Before the first layout the viewport can be narrower than the two side margins. The window's
    // limit is then used, as the subtraction would give zero or less.
    return rowWidth > 2 * kBubbleSide ? std::min(limit, rowWidth - 2 * kBubbleSide) : limit;
}

QWidget *TicketChatView::pendingWidget(const QString &id) const
{
    // A missing id gives nullptr, the default value of a pointer in the hash. The map is refilled
    // by each rebuildPending(), so a pointer taken from it must not be kept across a rebuild.
    return m_pendingBubbles.value(id);
}

int TicketChatView::messageRow(const QString &id) const
{
    return m_list->chatModel()->rowOfMessageId(id);
}

// nullptr has two meanings here: the id is not in the list, or the message is one the list paints
// itself and has no widget at present.
QWidget *TicketChatView::messageWidget(const QString &id) const
{
    const int row = messageRow(id);
    return row < 0 ? nullptr : m_list->rowWidget(row);
}

void TicketChatView::buildContent()
{
    auto *column = new QVBoxLayout(m_content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_header = buildHeader();
    column->addWidget(m_header);
    m_conversation = new QStackedWidget(m_content);
    // The hooks capture the view and read the width, the theme and m_list when they are called.
    // That keeps them current after a resize or theme change, and it is needed because m_list is
    // assigned only after the hooks are made.
    TicketChatList::Hooks hooks;
    hooks.maxBubbleWidth = [this] { return maxBubbleWidth(); };
    hooks.dark = [this] { return dark(); };
    hooks.buildMediaRow = [this](const TicketMessage &m) { return buildMessageBubble(m, m_list->viewport()); };
    hooks.open = [this](const TicketAttachment &a) { openViewer(this, a.fileUrl(), a.fileName(), a.mimeType()); };
    m_list = new TicketChatList(m_state, std::move(hooks), m_conversation);
    m_list->setObjectName(QStringLiteral("chat-") + m_ticketId);
    // A control inside a message (a picture opened in the viewer) is no Tab stop of its
    // own: what it opened gives the keyboard back to the conversation, on that message.
    FocusKeeper::markHolder(m_list);
    m_conversation->addWidget(m_list);
    // The pull is accepted only while the conversation is empty. With messages present, reaching
    // the top has to mean paging and not a reload.
    new PullToRefresh(m_list, [this] { return m_showsEmpty; }, [this] { reload(); });
    column->addWidget(m_conversation, 1);
    connect(m_list->verticalScrollBar(), &QScrollBar::valueChanged, this, &TicketChatView::onScrolled);
    connect(m_list, &TicketChatList::rowWidthChanged, this, &TicketChatView::applyBubbleWidths);
    // The maximum grows as rows are measured and media rows are built. While the view follows the
    // newest message, each change of range moves the bar to the new end; otherwise the newest
    // message would slip below the edge.
    connect(m_list->verticalScrollBar(), &QScrollBar::rangeChanged, this, [this](int, int max) {
        if (m_stickToNewest)
            m_list->verticalScrollBar()->setValue(max);
    });

    m_indicator = new QWidget(m_content);
    m_indicator->setObjectName(QStringLiteral("ticketChatIndicator"));
    {
        auto *row = new QHBoxLayout(m_indicator);
        row->setContentsMargins(16, 4, 16, 4);
        m_indicatorSpinner = new Spinner(QColor(0xFF9CA3AF), m_indicator, 12);
        row->addWidget(m_indicatorSpinner);
        m_indicatorText = plainChatLabel(QString(), m_indicator);
        m_indicatorText->setObjectName(QStringLiteral("ticketChatIndicatorText"));
        m_indicatorText->setStyleSheet(QStringLiteral("color: #9CA3AF; font-style: italic;"));
        row->addWidget(m_indicatorText, 1);
    }
    m_indicator->hide();
    column->addWidget(m_indicator);
    column->addWidget(buildInputBar());
    m_emoji = new ChatEmojiPanel(m_content);
    m_emoji->hide();
    // The panel stays open after a pick, so several emojis can be chosen one after the other.
    connect(m_emoji, &ChatEmojiPanel::picked, this, &TicketChatView::insertEmoji);
    column->addWidget(m_emoji);
}

QWidget *TicketChatView::buildHeader()
{
    auto *header = new QWidget(m_content);
    header->setObjectName(QStringLiteral("ticketChatHeader"));
    auto *row = new QHBoxLayout(header);
    row->setContentsMargins(8, 8, 12, 8);
    m_back = iconButton(QStringLiteral("ticketChatBack"), header);
    connect(m_back, &QToolButton::clicked, this, [this] {
        // A given callback replaces the navigation below entirely; both never run for one click.
        if (m_onBack) {
            m_onBack();
            return;
        }
        // Without a callback the arrow closes the page the chat is on, also when that
        // page was opened directly and has no page before it: then the page's parent
        // address takes its place.
        if (Navigator *nav = NavigationService::instance().context())
            QMetaObject::invokeMethod(
                qApp,
                [nav] {
                    // Runs later from the event loop with qApp as its context, since closing the
                    // page may destroy this view while its button is still handling the click. It
                    // captures the navigator and not the view for the same reason.
                    auto *root = dynamic_cast<RootNavigator *>(nav);
                    if (!root) {
                        nav->pop();
                        return;
                    }
                    // Drops the query and then the last path segment: "/tickets/42?tab=1" becomes
                    // "/tickets/42" and then "/tickets". For "/tickets" the last slash is at index
                    // 0, so the root "/" is used.
                    const QString path = root->currentLocation().section(u'?', 0, 0);
                    const qsizetype cut = path.lastIndexOf(u'/');
                    root->closePage(cut > 0 ? path.left(cut) : QStringLiteral("/"));
                },
                Qt::QueuedConnection);
    });
    row->addWidget(m_back);
    auto *titles = new QVBoxLayout;
    titles->setSpacing(0);
    m_title = plainChatLabel(QString(), header);
    m_title->setObjectName(QStringLiteral("ticketChatTitle"));
    QFont f = m_title->font();
    f.setBold(true);
    f.setPixelSize(16);
    m_title->setFont(f);
    m_title->setMinimumWidth(40);
    // An ignored width hint keeps a long title from widening the header. The label takes the room
    // that is left and refreshHeader() shortens the text to fit.
    m_title->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    titles->addWidget(m_title);
    m_statusLabel = plainChatLabel(QString(), header);
    m_statusLabel->setObjectName(QStringLiteral("ticketChatStatus"));
    titles->addWidget(m_statusLabel);
    row->addLayout(titles, 1);
    m_statusChip = new QToolButton(header);
    m_statusChip->setObjectName(QStringLiteral("ticketChatStatusChip"));
    m_statusChip->setPopupMode(QToolButton::InstantPopup);
    m_statusChip->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_statusChip->setFocusPolicy(Qt::StrongFocus);
    auto *menu = new QMenu(m_statusChip);
    menu->setObjectName(QStringLiteral("ticketChatStatusMenu"));
    auto *menuStyle = new StatusMenuStyle;
    // setStyle() does not take ownership of the style, so it is made a child of the menu to be
    // deleted with it.
    menuStyle->setParent(menu);
    menu->setStyle(menuStyle);
    // The entries are built again at each opening, which keeps the check mark, the colours and the
    // translated labels in step with the ticket and the language without further updates.
    connect(menu, &QMenu::aboutToShow, this, [this, menu] {
        menu->clear();
        // Without a ticket there is no current status, and no entry is marked.
        const auto current = m_state->ticket() ? std::optional(m_state->ticket()->status()) : std::nullopt;
        for (TicketStatus s : ticketchat::kStatusOrder) {
            const bool isCurrent = current && *current == s;
            QAction *a = menu->addAction(
                QIcon(Icon::pixmap(isCurrent ? QStringLiteral("check_circle") : QStringLiteral("radio_button_unchecked"),
                                   20, isCurrent ? statusQColour(s) : QColor(0xFFBDBDBD))),
                ticketchat::statusLabel(s));
            a->setObjectName(QStringLiteral("status_") + QString(json::toWire(s)));
            QFont af = a->font();
            af.setBold(isCurrent);
            a->setFont(af);
            connect(a, &QAction::triggered, this, [this, s] { AppStart::runDetached(chooseStatus(s)); });
        }
    });
    m_statusChip->setMenu(menu);
    // The spinner is a child of the chip but in no layout. refreshHeader() moves it onto the space
    // of the empty icon while a status change is running.
    m_statusSpinner = new Spinner(QColor(0xFF9CA3AF), m_statusChip, 12);
    m_statusSpinner->hide();
    row->addWidget(m_statusChip);
    m_statusChip->setVisible(m_isAdmin);
    return header;
}

QWidget *TicketChatView::buildInputBar()
{
    auto *bar = new QWidget(m_content);
    bar->setObjectName(QStringLiteral("ticketChatInputBar"));
    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(8, 6, 8, 8);
    row->setSpacing(4);
    m_emojiButton = iconButton(QStringLiteral("ticketChatEmojiButton"), bar);
    connect(m_emojiButton, &QToolButton::clicked, this, &TicketChatView::toggleEmojiPanel);
    row->addWidget(m_emojiButton, 0, Qt::AlignBottom);
    m_gifButton = iconButton(QStringLiteral("ticketChatGifButton"), bar);
    m_gifButton->setText(QStringLiteral("GIF"));
    m_gifButton->setToolButtonStyle(Qt::ToolButtonTextOnly);
    connect(m_gifButton, &QToolButton::clicked, this, [this] { AppStart::runDetached(showGifPicker()); });
    row->addWidget(m_gifButton, 0, Qt::AlignBottom);
    m_input = new TicketChatInput(bar);
    connect(m_input, &TicketChatInput::submitted, this, &TicketChatView::sendMessage);
    // The state hears of edits made by code too, such as clearing the field after a send or
    // inserting an emoji, because textChanged is emitted for those as well.
    connect(m_input, &QPlainTextEdit::textChanged, this, [this] { m_state->textChanged(m_input->toPlainText()); });
    row->addWidget(m_input, 1);
    m_attachButton = iconButton(QStringLiteral("ticketChatAttachButton"), bar);
    connect(m_attachButton, &QToolButton::clicked, this, [this] { AppStart::runDetached(showAttachmentPicker()); });
    row->addWidget(m_attachButton, 0, Qt::AlignBottom);
    // The busy spinner, the send button and the record button share the end of the bar;
    // refreshInputBar() shows exactly one of them at a time.
    m_busy = new Spinner(QColor(0xFF3B82F6), bar, 48);
    m_busy->setObjectName(QStringLiteral("ticketChatBusy"));
    row->addWidget(m_busy, 0, Qt::AlignBottom);
    m_sendButton = iconButton(QStringLiteral("ticketChatSendButton"), bar);
    m_sendButton->setFixedSize(48, 48);
    connect(m_sendButton, &QToolButton::clicked, this, &TicketChatView::sendMessage);
    row->addWidget(m_sendButton, 0, Qt::AlignBottom);
    m_record = new AudioRecordingButton(bar);
    m_record->setObjectName(QStringLiteral("ticketChatRecordButton"));
    m_record->setActions([this] { startRecording(); }, [this] { stopRecordingAndSend(); },
                         [this] { cancelRecording(); });
    row->addWidget(m_record, 0, Qt::AlignBottom);
    return bar;
}

// ---- Voice

void TicketChatView::startRecording()
{
    // A closed ticket takes no recording, and a second start during a running one is ignored, so
    // one recorder is enough for the view.
    if (m_state->isClosed() || m_state->recording())
        return;
    // Built on first use and kept. The connections are made once with it; repeating them at each
    // start would send a finished recording several times.
    if (!m_voice) {
        m_voice = new VoiceRecording(this);
        // Only the start is taken from this signal. The flag is cleared by the finished and failed
        // handlers or by cancelRecording(), which also decide what happens to the sound.
        connect(m_voice, &VoiceRecording::runningChanged, this, [this](bool running) {
            if (running)
                m_state->setRecording(true);
        });
        connect(m_voice, &VoiceRecording::elapsedChanged, m_record, &AudioRecordingButton::setElapsed);
        connect(m_voice, &VoiceRecording::finished, this, [this](const QString &path, const QString &name, qint64) {
            // The recording flag is cleared before the upload begins, so the state does not count
            // as recording while the voice message is being sent.
            m_state->setRecording(false);
            AppStart::runDetached(m_state->sendVoice(path, name));
        });
        connect(m_voice, &VoiceRecording::failed, this, [this](const QString &) { m_state->setRecording(false); });
    }
    AppStart::runDetached(m_voice->start());
}

// Only ends the recording. The sending is done by the finished handler set up in startRecording(),
// when the recorder reports the file.
void TicketChatView::stopRecordingAndSend()
{
    if (m_voice)
        AppStart::runDetached(m_voice->finish());
}

void TicketChatView::cancelRecording()
{
    if (m_voice)
        AppStart::runDetached(m_voice->cancel());
    // Cleared at once, without waiting for the recorder to finish cancelling, so the bar returns
    // to normal immediately. It is done even if no recorder was ever created.
    m_state->setRecording(false);
}

// ---- State to screen

void TicketChatView::onReloaded()
{
    // The order of the tests matters: a running load comes before an old error, and an error
    // before a missing ticket. "Ticket not found" therefore appears only after a load that ended
    // without an error.
    if (m_state->loading()) {
        m_pages->setCurrentWidget(m_loadingPage);
        return;
    }
    if (m_state->loadError()) {
        m_errorText->setText(L10n::trArgs(QStringLiteral("Error: %s"), {*m_state->loadError()}));
        m_pages->setCurrentWidget(m_errorPage);
        return;
    }
    if (!m_state->ticket()) {
        m_pages->setCurrentWidget(m_notFound);
        return;
    }
    m_pages->setCurrentWidget(m_content);
    // Rows first, then the widgets of the pending rows, then the header and bar. rebuildPending()
    // places its widgets by row number and so needs the model to have been reset before.
    rebuildMessages();
    rebuildPending();
    refreshState();
    // The skeleton appears for the first content alone; later reloads keep the list visible.
    // Testing m_skeleton as well prevents a second one when another reload arrives before the
    // timer fires.
    if (!m_contentShown && !m_skeleton) {
        m_skeleton = new ChatSkeleton(dark(), m_conversation);
        m_conversation->addWidget(m_skeleton);
        m_conversation->setCurrentWidget(m_skeleton);
        QPointer<TicketChatView> self(this);
        // A zero timer returns to the event loop first, so the swap to the list happens in a later
        // turn and not inside the handler of the reload signal.
        QTimer::singleShot(0, this, [self] {
            if (!self)
                return;
            // From here on onScrolled() may load older messages and resizeEvent() may rebuild the
            // top item. Before it, the first layout at scroll position 0 could be taken for a user
            // who reached the top.
            self->m_contentShown = true;
            self->m_conversation->setCurrentWidget(self->m_list);
            delete self->m_skeleton;
            self->m_skeleton = nullptr;
            // The rows are laid out before scrolling, because the scroll bar's maximum is known
            // only after that; scrolling first would stop short of the newest message.
            self->m_list->layoutNow();
            self->scrollToNewest();
        });
    }
}

void TicketChatView::rebuildMessages()
{
    // Resets the list to its end. The pending widgets disappear with the reset and their map is
    // emptied below, so callers have to call rebuildPending() afterwards, as onReloaded() and
    // changeEvent() do.
    m_stickToNewest = true;
    // The rows read the state's list: only the top item and the pending messages are
    // widgets from the start; pictures, video and sound are built as they come near.
    m_pendingBubbles.clear();
    m_list->chatModel()->reset();
    refreshTopItem();
    scrollToNewest();
}

void TicketChatView::refreshTopItem()
{
    // Row 0 is the top item only when the model has one. Without this test the widget would be set
    // on a row that is a message or does not exist.
    if (!m_list->chatModel()->hasTop())
        return;
    // Pending messages count too, so the first message sent removes "No replies yet." before the
    // service has confirmed it.
    const bool empty = m_state->messages().isEmpty() && m_state->pending().isEmpty();
    // Also read by reloadable() and the pull gesture, which allow a reload only while this is
    // true.
    m_showsEmpty = empty;
    // Remembered for resizeEvent(), which rebuilds the item only when the width moved by more than
    // 8 pixels: built at 600, it stays at 606 and is made again at 609.
    m_topWidth = m_list->viewport()->width();
    auto *top = new QWidget(m_list->viewport());
    top->setObjectName(QStringLiteral("ticketChatTop"));
    auto *column = new QVBoxLayout(top);
    column->setContentsMargins(12, 12, 12, 4);
    column->setSpacing(8);
    // The opening card marks the true beginning of the conversation. While older messages remain,
    // a spinner stands there instead, and prependOlder() swaps it for the card after the last
    // page.
    if (!m_state->hasOlder() || empty) {
        // In a row of its own: the row's height is asked at the list's width, and only a
        // row passes on the card's own, narrower width, at which its texts wrap.
        auto *cardRow = new QHBoxLayout;
        cardRow->setContentsMargins(0, 0, 0, 0);
        cardRow->addWidget(buildOpeningCard(top));
        cardRow->addStretch(0);
        column->addLayout(cardRow);
    } else {
        auto *s = new Spinner(QColor(0xFF9CA3AF), top, 20);
        s->setObjectName(QStringLiteral("ticketChatOlderSpinner"));
        column->addWidget(s, 0, Qt::AlignHCenter);
    }
    if (empty) {
        m_noReplies = plainChatLabel(L10n::tr(QStringLiteral("No replies yet.")), top);
        m_noReplies->setObjectName(QStringLiteral("ticketChatNoReplies"));
        m_noReplies->setAlignment(Qt::AlignCenter);
        m_noReplies->setStyleSheet(QStringLiteral("color: #9CA3AF;"));
        column->addWidget(m_noReplies);
    }
    m_list->setRowWidget(0, top);
}

void TicketChatView::scrollToNewest()
{
    // Set before moving, so that if the maximum grows afterwards the rangeChanged handler carries
    // the view on to the new end.
    m_stickToNewest = true;
    QScrollBar *bar = m_list->verticalScrollBar();
    bar->setValue(bar->maximum());
}

void TicketChatView::onScrolled(int value)
{
    QScrollBar *bar = m_list->verticalScrollBar();
    // Four units of tolerance count as being at the end: with a maximum of 1000, a value of 996
    // still follows new messages and 995 does not. Scrolling up thus stops the following and
    // scrolling back resumes it.
    m_stickToNewest = value >= bar->maximum() - 4;
    // One request at a time: loadingOlder() blocks repeated calls while the bar keeps moving near
    // the top, and hasOlder() ends the paging at the first message.
    if (value < kPagingMargin && !m_state->loadingOlder() && m_state->hasOlder() && m_contentShown)
        m_state->loadMoreMessages();
}

void TicketChatView::prependOlder(int count)
{
    QScrollBar *bar = m_list->verticalScrollBar();
    // The distance from the end is unaffected by rows added above, unlike the value itself. With a
    // maximum of 1000 and a value of 150 it is 850; if 600 units are added above, the value
    // becomes 1600 - 850 = 750 and shows the same messages.
    const int fromBottom = bar->maximum() - bar->value();
    // Switched off before the rows are added, since the rangeChanged handler would otherwise jump
    // to the newest message as the list grows.
    m_stickToNewest = false;
    m_list->chatModel()->olderAdded(count);
    refreshTopItem();
    // Keep what the user looks at in place while the list grows above it.
    m_list->doItemsLayout();
    bar->setValue(bar->maximum() - fromBottom);
}

void TicketChatView::insertBubble(int index)
{
    // The index refers to the state's list, which already contains the message; the model turns it
    // into a row.
    m_list->chatModel()->inserted(index);
    // The first message ends the empty state, so the top item is rebuilt without its "No replies
    // yet." line.
    if (m_showsEmpty)
        refreshTopItem();
    // An own message brings the view to the end wherever it was. For someone else's message the
    // flag is left alone, so a reader further up is not pulled away.
    if (m_state->isOwn(m_state->messages().at(index)))
        m_stickToNewest = true;
}

void TicketChatView::updateBubble(int index)
{
    const TicketMessage &m = m_state->messages().at(index);
    const int row = m_list->chatModel()->rowOfMessage(index);
    m_list->chatModel()->changed(index);
    // A message drawn by widgets has its own ReadMark to fade. A painted one, or a media message
    // whose widget is not built, goes through the list, which keeps the fade by message id.
    if (QWidget *b = m_list->rowWidget(row)) {
        // ReadMark has no meta-object of its own: findChild<ReadMark *> would hand back the
        // first plain QWidget child, so the mark is found by its name and checked by type.
        if (auto *mark = dynamic_cast<ReadMark *>(b->findChild<QWidget *>(QStringLiteral("readMark"))))
            mark->setRead(m.readAt().has_value());
    } else {
        m_list->fadeReadMark(row, m.readAt().has_value());
    }
}

// Returns at once, either with the decoded picture or with a grey tile. In the second case the
// finished decoding calls rebuildPending(), which asks again and then finds the picture in the
// map.
QImage TicketChatView::pendingPicture(const QString &path)
{
    if (const auto hit = m_pendingPictures.constFind(path); hit != m_pendingPictures.cend())
        return *hit;
    // Decoded once, scaled to the bubble, on a worker thread: a large photo must not
    // hold the window while it is read. A plain tile stands in until then.
    QImage placeholder(QSize(kMediaSide, kMediaSide), QImage::Format_ARGB32_Premultiplied);
    placeholder.fill(QColor(0x80, 0x80, 0x80, 0x40));
    // The rows may be rebuilt several times during one decoding; the set keeps each of those calls
    // from starting the same work again.
    if (m_decoding.contains(path))
        return placeholder;
    m_decoding.insert(path);
    // The side is in device pixels, so the picture stays sharp on a dense screen: a ratio of 2
    // decodes at twice the bubble's side. Ratios below 1 count as 1.
    const int side = int(kMediaSide * std::max(1.0, devicePixelRatioF()));
    QPointer<TicketChatView> self(this);
    QThreadPool::globalInstance()->start([self, path, side] {
        const QImage image = PictureDownload::decodeFile(path, QSize(side, side));
        // The worker only carries the guarded pointer along. It is tested and used back on the
        // main thread, where the view is created and destroyed, so the test cannot race with the
        // destruction.
        QMetaObject::invokeMethod(qApp, [self, path, image] {
            if (!self)
                return;
            // Removed before the test below, also when the picture is then dropped, so that the
            // same file can be decoded again if it is sent once more.
            self->m_decoding.remove(path);
            // A file no longer pending is not kept.
            const auto &pending = self->m_state->pending();
            if (std::none_of(pending.begin(), pending.end(),
                             [&](const ticketchat::PendingMessage &p) { return p.filePath == path; }))
                return;
            // The result is stored whatever the decoder returned. A file that cannot be read
            // therefore counts as done, and the rebuild below does not start it again in an
            // endless round.
            self->m_pendingPictures.insert(path, image);
            self->rebuildPending();
        }, Qt::QueuedConnection);
    });
    return placeholder;
}

void TicketChatView::rebuildPending()
{
    // Pictures of messages no longer pending are let go.
    for (auto it = m_pendingPictures.begin(); it != m_pendingPictures.end();) {
        const auto &pending = m_state->pending();
        const QString path = it.key();
        if (std::none_of(pending.begin(), pending.end(),
                         [&](const ticketchat::PendingMessage &p) { return p.filePath == path; }))
            it = m_pendingPictures.erase(it);
        else
            ++it;
    }
    TicketChatModel *model = m_list->chatModel();
    // The pending rows are taken away and put back; a keyboard reader on one of them (a
    // failed message sent again from its Retry) stays on it, not on the message above.
    const QModelIndex current = m_list->currentIndex();
    const ticketchat::PendingMessage *onPending = current.isValid() ? model->pending(current.row()) : nullptr;
    // The id is copied before pendingReset(), because the pointer leads to an entry of the model
    // that the reset may replace.
    const QString currentPendingId = onPending ? onPending->id : QString();
    model->pendingReset();
    m_pendingBubbles.clear();
    if (!model->hasTop())
        return;
    // Row first + i belongs to pending.at(i). The two match only because pendingReset() has just
    // brought the model's rows up to date with the state's list.
    const int first = model->firstPendingRow();
    const auto &pending = m_state->pending();
    for (int i = 0; i < pending.size(); ++i) {
        QWidget *b = buildOptimisticMessage(pending.at(i));
        m_list->setRowWidget(first + i, b);
        m_pendingBubbles.insert(pending.at(i).id, b);
        // NoUpdate moves the current row without changing the selection.
        if (!currentPendingId.isEmpty() && pending.at(i).id == currentPendingId)
            m_list->selectionModel()->setCurrentIndex(model->index(first + i), QItemSelectionModel::NoUpdate);
    }
    // Rebuilds the top item only when the emptiness changed, for instance from true to false with
    // the first message sent, or back to true when the only pending one is discarded.
    if (m_showsEmpty != (m_state->messages().isEmpty() && pending.isEmpty()))
        refreshTopItem();
    // While something is pending the list follows its end, also when this rebuild was caused by a
    // finished picture.
    if (!pending.isEmpty())
        m_stickToNewest = true;
}

void TicketChatView::refreshState()
{
    refreshHeader();
    refreshInputBar();
    // Recording takes precedence over typing when both are reported: the line then says recording
    // and the spinner turns red.
    const bool recording = m_state->otherRecording();
    const bool show = recording || m_state->otherTyping();
    m_indicator->setVisible(show);
    m_indicatorSpinner->setColour(recording ? QColor(0xFFEF4444) : QColor(0xFF9CA3AF));
    m_indicatorText->setText(recording ? QStringLiteral("Recording audio...") : L10n::tr(QStringLiteral("Typing...")));
}

void TicketChatView::refreshHeader()
{
    const auto &ticket = m_state->ticket();
    // The back arrow needs both a narrow layout and a shown title, so it stays hidden beside a
    // ticket list and in hosts that have their own heading.
    const bool narrow = ResponsiveHelper::isMobile(this);
    m_back->setVisible(narrow && m_titleShown);
    m_title->setVisible(m_titleShown);
    m_back->setIcon(QIcon(Icon::pixmap(QStringLiteral("arrow_back"), 24, dark() ? Qt::white : Qt::black)));
    // The parts above do not depend on the ticket and are refreshed even before one is loaded;
    // everything below reads it.
    if (!ticket)
        return;
    const QColor colour = statusQColour(ticket->status());
    const QString title = ServiceText::inStoredOrder(ticket->title());
    // Shortened to the label's present width, at least 40 pixels, which is why resizeEvent() calls
    // this method again. The whole title stays available in the tooltip and the accessible name.
    m_title->setText(m_title->fontMetrics().elidedText(title, Qt::ElideRight, std::max(40, m_title->width())));
    m_title->setToolTip(title);
    m_title->setAccessibleName(title);
    m_statusLabel->setText(ticketchat::statusLabel(ticket->status()));
    m_statusLabel->setStyleSheet(QStringLiteral("color: %1; font-size: 12px;").arg(colour.name()));
    m_statusChip->setVisible(m_isAdmin);
    m_statusChip->setText(ticketchat::statusLabel(ticket->status()) + QStringLiteral("  \u25BE"));
    // Its name says what it does; a screen reader hears the status it shows as well.
    m_statusChip->setAccessibleDescription(ticketchat::statusLabel(ticket->status()));
    const bool busy = m_state->changingStatus();
    m_statusSpinner->setVisible(busy);
    // While a change is running the dot gives way to an empty icon of 12 pixels, which keeps room
    // in the chip for the spinner placed over it.
    m_statusChip->setIcon(busy ? QIcon() : QIcon(Icon::pixmap(QStringLiteral("circle"), 7, colour)));
    m_statusChip->setIconSize(busy ? QSize(12, 12) : QSize(7, 7));
    // Centres the 12-pixel spinner vertically: in a chip 32 high it starts at (32 - 12) / 2 = 10.
    m_statusSpinner->move(6, (m_statusChip->height() - 12) / 2);
    QColor tint = colour;
    tint.setAlphaF(0.12f);
    // The background uses the form of the colour name that includes alpha. The plain name() would
    // drop it and fill the chip with the full status colour, the same as its text.
    m_statusChip->setStyleSheet(QStringLiteral("QToolButton { color: %1; font-weight: bold; background: %2;"
                                               " border-radius: 14px; padding: 4px 10px; }"
                                               " QToolButton::menu-indicator { image: none; }")
                                    .arg(colour.name(), tint.name(QColor::HexArgb)));
}

void TicketChatView::refreshInputBar()
{
    const bool closed = m_state->isClosed();
    const bool busy = m_state->sending() || m_state->uploadingVoice();
    // Blanks and line breaks alone do not count as text, so the record button stays in place of
    // the send button.
    const bool hasText = !m_input->toPlainText().trimmed().isEmpty();
    const QColor grey(0xFF9CA3AF);
    // The pointer is tested because the input bar is created before the emoji panel.
    const bool emojiOpen = m_emoji && m_emoji->isVisible();
    m_emojiButton->setIcon(QIcon(Icon::pixmap(emojiOpen ? QStringLiteral("emoji_emotions")
                                                        : QStringLiteral("sentiment_satisfied_alt"),
                                              24, emojiOpen ? QColor(0xFF3B82F6) : grey)));
    m_attachButton->setIcon(QIcon(Icon::pixmap(QStringLiteral("attach_file"), 24, grey)));
    // The GIF button is a word, not an icon, and the style's button text is near-black
    // on the dark bar: it takes the icons' grey there, a darker grey on the light bar,
    // so the word reads as text in both.
    const QColor gifText = dark() ? grey : QColor(0xFF6B7280);
    QPalette gifPalette = m_gifButton->palette();
    QColor dimmed = gifText;
    dimmed.setAlphaF(0.45f);
    // Set for the active and inactive window alike, so the word keeps its colour when the window
    // loses the focus; the disabled group below gets the same colour at 45 percent.
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive})
        gifPalette.setColor(group, QPalette::ButtonText, gifText);
    gifPalette.setColor(QPalette::Disabled, QPalette::ButtonText, dimmed);
    m_gifButton->setPalette(gifPalette);
    m_emojiButton->setEnabled(!closed);
    m_gifButton->setEnabled(!closed);
    m_attachButton->setEnabled(!closed);
    m_input->setEnabled(!closed);
    m_input->setPlaceholderText(closed ? QStringLiteral("Ticket closed") : L10n::tr(QStringLiteral("Message")));
    if (closed && m_emoji->isVisible())
        m_emoji->hide();
    m_busy->setVisible(busy);
    // With the lines for the spinner and the recorder this forms three cases that exclude each
    // other: busy, text typed, and nothing typed.
    m_sendButton->setVisible(!busy && hasText);
    m_sendButton->setEnabled(!closed);
    m_sendButton->setIcon(QIcon(Icon::pixmap(QStringLiteral("send"), 24, closed ? grey : QColor(0xFF3B82F6))));
    m_record->setVisible(!busy && !hasText);
    m_record->setRecording(m_state->recording());
    m_record->setRecordingDisabled(closed);
    m_record->setDark(dark());
}

// ---- Actions

void TicketChatView::sendMessage()
{
    // The field is cleared only if the state took the message. On a refusal the text stays for
    // another try, whether it came from Return or from the button.
    if (m_state->sendMessage(m_input->toPlainText()))
        m_input->clear();
}

void TicketChatView::insertEmoji(const QString &emoji)
{
    // A field never focused has its cursor at the start; the end is where one would
    // expect a picked emoji then.
    QTextCursor cursor = m_input->textCursor();
    if (!m_input->hasFocus() && !cursor.hasSelection() && cursor.position() == 0)
        cursor.movePosition(QTextCursor::End);
    // Inserting through the cursor replaces a selection, as typing would. Writing the cursor back
    // afterwards puts the next emoji behind this one.
    cursor.insertText(emoji);
    m_input->setTextCursor(cursor);
}

void TicketChatView::toggleEmojiPanel()
{
    if (m_state->isClosed())
        return;
    m_emoji->setVisible(!m_emoji->isVisible());
    // Needed for the button's icon, which shows whether the panel is open; no state signal reports
    // that change.
    refreshInputBar();
}

QCoro::Task<void> TicketChatView::showGifPicker()
{
    if (m_state->isClosed())
        co_return;
    if (m_emoji->isVisible()) {
        m_emoji->hide();
        refreshInputBar();
    }
    // The view can be closed while the picker is open, so after each wait this pointer is tested
    // before a member is used.
    QPointer<TicketChatView> self(this);
    std::optional<GifResult> gif;
    // A picker that fails is treated like one that was cancelled: the result stays empty and the
    // method ends below without sending.
    try {
        auto pending = GifPicker::pick(this);
        gif = co_await std::move(pending);
    } catch (...) {
    }
    if (!self || !gif || gif->sendUrl().isEmpty())
        co_return;
    // The text is read after the pick, so what stands in the field at that moment accompanies the
    // GIF.
    auto post = m_state->sendGif(gif->sendUrl(), m_input->toPlainText());
    const bool ok = co_await std::move(post);
    // Cleared only after a successful send; after a failure the typed text is still in the field.
    if (self && ok)
        m_input->clear();
}

QCoro::Task<void> TicketChatView::showAttachmentPicker()
{
    if (m_state->isClosed())
        co_return;
    QPointer<TicketChatView> self(this);
    // The callback is named before the wait: a lambda with captures inside a co_await
    // expression is destroyed twice by this compiler, which frees what it holds early.
    AttachmentPickerDialog::Callback onPicked = [self](const PickedFile &file) {
        if (!self)
            return;
        // The text goes with the picked file and leaves the field at once, before the upload. If
        // the callback runs again for another file, that one finds an empty field, so the text is
        // not sent twice.
        const QString content = self->m_input->toPlainText();
        self->m_input->clear();
        AppStart::runDetached(self->m_state->handleAttachment(file.path, file.fileName, file.size, content));
    };
    auto picking = AttachmentPickerDialog::open(this, std::move(onPicked), dark());
    co_await std::move(picking);
}

QCoro::Task<void> TicketChatView::chooseStatus(TicketStatus status)
{
    // Choosing the status the ticket already has does nothing, which also keeps a closed ticket
    // from opening the closing dialog for the same status.
    if (!m_state->ticket() || m_state->ticket()->status() == status)
        co_return;
    // A closing status needs a confirmation and may carry a note, so the dialog applies it. Other
    // statuses are applied directly and without a note.
    if (isClosed(status)) {
        confirmClosing(status);
        co_return;
    }
    co_await m_state->applyStatus(status, std::nullopt);
}

namespace {

// Applies the closing status from the dialog; the dialog stays busy meanwhile and closes
// only when the change went through, so a refusal keeps what was written.
QCoro::Task<void> applyClosing(QPointer<QWidget> box, QPointer<TicketChatState> state, TicketStatus status,
                               QString note)
{
    if (!state)
        co_return;
    // An empty note is passed on as "no note" and not as an empty text.
    auto apply = state->applyStatus(status, note.isEmpty() ? std::nullopt : std::optional<QString>(note));
    co_await std::move(apply);
    // Both the dialog and the chat may have gone during the wait. The dialog is tested first,
    // since without it nothing is left to update.
    if (!box)
        co_return;
    // Success is judged by the status the ticket now has, because the call itself hands back no
    // result here.
    if (state && state->ticket() && state->ticket()->status() == status) {
        AdaptivePanel::close(box, true);
        co_return;
    }
    // Undoes what the Confirm handler switched off, so the person can change the note, try again
    // or cancel.
    for (QPushButton *b : box->findChildren<QPushButton *>())
        b->setEnabled(true);
    if (auto *field = box->findChild<QPlainTextEdit *>(QStringLiteral("ticketClosingNote")))
        field->setReadOnly(false);
}

} // namespace

void TicketChatView::confirmClosing(TicketStatus status)
{
    // The panel is separate from the chat and may still be open when the chat is destroyed, so the
    // dialog holds a guarded pointer to the state and not the view.
    QPointer<TicketChatState> state(m_state);
    const QString label = ticketchat::statusLabel(status);
    const QColor colour = statusQColour(status);
    AdaptivePanelOptions options;
    options.desktopMaxWidth = 460;
    AdaptivePanel::open(
        this,
        [state, status, label, colour]() -> QWidget * {
            auto *box = new QWidget;
            box->setObjectName(QStringLiteral("ticketClosingDialog"));
            // Heard by its title when it opens, not by the first field inside.
            box->setAccessibleName(label);
            auto *c = new QVBoxLayout(box);
            c->setContentsMargins(24, 24, 24, 20);
            c->setSpacing(10);
            auto *title = plainChatLabel(label, box);
            QFont tf = title->font();
            tf.setBold(true);
            tf.setPixelSize(18);
            title->setFont(tf);
            c->addWidget(title);
            auto *text = plainChatLabel(
                L10n::trArgs(QStringLiteral("This will close the conversation. The ticket status will change to \"%s\"."),
                             {label}),
                box);
            text->setWordWrap(true);
            c->addWidget(text);
            auto *fieldLabel = plainChatLabel(L10n::tr(QStringLiteral("What was done? (optional)")), box);
            c->addWidget(fieldLabel);
            auto *field = new QPlainTextEdit(box);
            field->setObjectName(QStringLiteral("ticketClosingNote"));
            field->setAccessibleName(fieldLabel->text());
            field->setTabChangesFocus(true);
            const int line = field->fontMetrics().lineSpacing();
            // The note field is between two and four lines high: with a line spacing of 17 that is
            // 50 to 84 pixels.
            field->setMinimumHeight(2 * line + 16);
            field->setMaximumHeight(4 * line + 16);
            fieldLabel->setBuddy(field);
            QObject::connect(field, &QPlainTextEdit::textChanged, field, [field] {
                const QString t = field->toPlainText();
                // Also catches long pasted text. Setting the shortened text emits textChanged
                // again, but its length is then exactly the limit, so the nested call does nothing
                // and the recursion ends.
                if (t.size() > ticketchat::kMaxNoteLength) {
                    QTextCursor cur = field->textCursor();
                    // setPlainText() sends the cursor to the start. The old position is put back,
                    // limited to the new length, so typing at the limit does not make it jump.
                    const int pos = std::min(cur.position(), ticketchat::kMaxNoteLength);
                    field->setPlainText(t.left(ticketchat::kMaxNoteLength));
                    cur = field->textCursor();
                    cur.setPosition(pos);
                    field->setTextCursor(cur);
                }
            });
            c->addWidget(field);
            auto *hint = plainChatLabel(L10n::tr(QStringLiteral("Goes to the person as a message.")), box);
            hint->setWordWrap(true);
            hint->setStyleSheet(QStringLiteral("color: #9CA3AF; font-size: 12px;"));
            c->addWidget(hint);
            auto *buttons = new QHBoxLayout;
            buttons->addStretch(1);
            auto *cancel = new QPushButton(L10n::tr(QStringLiteral("Cancel")), box);
            cancel->setObjectName(QStringLiteral("ticketClosingCancel"));
            auto *confirm = new QPushButton(L10n::tr(QStringLiteral("Confirm")), box);
            confirm->setObjectName(QStringLiteral("ticketClosingConfirm"));
            confirm->setDefault(true);
            confirm->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: white; border-radius: 8px;"
                                                  " padding: 6px 16px; font-weight: 600; }"
                                                  " QPushButton:disabled { background: #9CA3AF; }")
                                       .arg(colour.name()));
            buttons->addWidget(cancel);
            buttons->addWidget(confirm);
            c->addLayout(buttons);
            QObject::connect(cancel, &QPushButton::clicked, box, [box] { AdaptivePanel::close(box, false); });
            // The box is the connection's context, so the handler disappears with the dialog. The
            // guarded state is tested because the chat may already be closed.
            QObject::connect(confirm, &QPushButton::clicked, box, [box, field, confirm, cancel, state, status] {
                if (!state)
                    return;
                // Locked before the request starts, so a second click cannot apply the status
                // twice and the note cannot change while it is being sent.
                confirm->setEnabled(false);
                cancel->setEnabled(false);
                field->setReadOnly(true);
                AppStart::runDetached(applyClosing(QPointer<QWidget>(box), state, status, field->toPlainText().trimmed()));
            });
            return box;
        },
        options);
}

// ---- Items

QWidget *TicketChatView::buildMessageBubble(const TicketMessage &message, QWidget *parent)
{
    // Builds the widget row for a media message when the list asks through its hook. The object
    // names "bubble", "messageText" and "readMark" are looked up by applyBubbleWidths() and
    // updateBubble(), so they must be kept.
    const bool own = m_state->isOwn(message);
    const bool isDark = dark();
    const QColor text = bubbleText(isDark);
    auto *row = new QWidget(parent);
    row->setObjectName(QStringLiteral("message_") + message.id());
    auto *column = new QVBoxLayout(row);
    column->setContentsMargins(kBubbleSide, 4, kBubbleSide, 4);
    column->setSpacing(2);
    auto *frame = new BubbleFrame(own ? ownBubble(isDark) : otherBubble(isDark), own, row);
    frame->setObjectName(QStringLiteral("bubble"));
    frame->setMaximumWidth(maxBubbleWidth());
    auto *inner = new QVBoxLayout(frame);
    const bool hasText = !message.content().trimmed().isEmpty();
    const bool hasFiles = !message.attachments().isEmpty();
    // A message made only of attachments has no padding, so a picture fills the bubble to its
    // edge. With text the usual 8 pixels apply.
    const int margin = hasFiles && !hasText ? 0 : 8;
    inner->setContentsMargins(margin, margin, margin, margin);
    inner->setSpacing(0);
    for (const TicketAttachment &a : message.attachments())
        inner->addWidget(buildAttachment(a, own, hasText, text), 0, own ? Qt::AlignRight : Qt::AlignLeft);
    if (hasText) {
        auto *label = plainChatLabel(message.content(), frame);
        label->setObjectName(QStringLiteral("messageText"));
        label->setWordWrap(true);
        label->setTextInteractionFlags(Qt::TextSelectableByMouse);
        label->setStyleSheet(QStringLiteral("color: %1;").arg(text.name()));
        // Below an attachment the text gets margins of its own. They are set before fitLabel(),
        // which subtracts them from the width; set afterwards, they would take room from the
        // measured text.
        if (hasFiles)
            label->setContentsMargins(8, 8, 8, 0);
        fitLabel(label, maxBubbleWidth());
        inner->addWidget(label);
    }
    column->addWidget(frame, 0, own ? Qt::AlignRight : Qt::AlignLeft);
    auto *meta = new QHBoxLayout;
    meta->setSpacing(4);
    auto *time = plainChatLabel(timeText(message.createdAt()), row);
    time->setObjectName(QStringLiteral("messageTime"));
    time->setStyleSheet(QStringLiteral("color: #9CA3AF; font-size: 11px;"));
    auto *mark = new ReadMark(message.readAt().has_value(), row);
    mark->setObjectName(QStringLiteral("readMark"));
    // The read mark and the time mirror each other: for an own message the stretch comes first and
    // pushes them right, with the mark before the time.
    if (own) {
        meta->addStretch(1);
        meta->addWidget(mark);
        meta->addWidget(time);
    } else {
        meta->addWidget(time);
        meta->addWidget(mark);
        meta->addStretch(1);
    }
    column->addLayout(meta);
    row->setAccessibleName((own ? L10n::tr(QStringLiteral("You")) : ServiceText::inStoredOrder(message.author().name()))
                           + QStringLiteral(": ")
                           + message.content());
    return row;
}

QWidget *TicketChatView::buildAttachment(const TicketAttachment &a, bool own, bool hasText, const QColor &text)
{
    const QString url = ticketchat::attachmentUrl(a.fileUrl());
    // Corners of 12 match the bubble when the attachment fills it; inside a padded bubble with
    // text they are 6.
    const int radius = hasText ? 6 : 12;
    QWidget *w = nullptr;
    // The kind comes from the file name, not from the MIME type. The widgets start without a
    // parent, and the bubble's layout adopts them when they are added.
    switch (ticketchat::fileKind(a.fileName())) {
    case ticketchat::FileKind::image: {
        auto *img = new ChatImage(url, QSize(kMediaSide, kMediaSide), radius);
        img->setObjectName(QStringLiteral("attachmentImage"));
        img->setAccessibleName(L10n::trArgs(QStringLiteral("Image %s"), {a.fileName()}));
        // The attachment is captured by value, because the click can come long after the message
        // list this reference points into has changed.
        connect(img, &ChatImage::clicked, this, [this, a] { openViewer(this, a.fileUrl(), a.fileName(), a.mimeType()); });
        w = img;
        break;
    }
    case ticketchat::FileKind::video: {
        auto *video = new VideoMessagePreview(url, a.fileName(), kMediaSide, kMediaSide, own);
        video->setObjectName(QStringLiteral("attachmentVideo"));
        w = video;
        break;
    }
    case ticketchat::FileKind::audio: {
        auto *audio = new AudioMessagePlayer(url, a.fileName(), a.duration(), own, dark());
        audio->setObjectName(QStringLiteral("attachmentAudio"));
        // The sound opens full screen like any attachment: from a click anywhere on it
        // but its play and download buttons, and from Enter when it has the focus.
        const auto open = [this, a] { openViewer(this, a.fileUrl(), a.fileName(), a.mimeType()); };
        audio->setCursor(Qt::PointingHandCursor);
        KeyboardAccess::makeActivatable(audio, open);
        // The filter is a child of the player and leaves clicks on its buttons to them, so play
        // and download do not open the viewer.
        audio->installEventFilter(new TapFilter(open, audio));
        w = audio;
        break;
    }
    case ticketchat::FileKind::other: {
        auto *file = new FileRow(a, text);
        file->setObjectName(QStringLiteral("attachmentFile"));
        connect(file, &FileRow::clicked, this, [this, a] { openViewer(this, a.fileUrl(), a.fileName(), a.mimeType()); });
        w = file;
        break;
    }
    }
    return w;
}

// Draws a message that the service has not echoed yet: uploading, failed, or waiting for the echo.
// The row is not updated in place; rebuildPending() makes a new one when something changes.
QWidget *TicketChatView::buildOptimisticMessage(const PendingMessage &p)
{
    const bool isDark = dark();
    const QColor text = bubbleText(isDark);
    auto *row = new QWidget(m_list->viewport());
    row->setObjectName(QStringLiteral("pending_") + p.id);
    auto *column = new QVBoxLayout(row);
    column->setContentsMargins(kBubbleSide, 4, kBubbleSide, 4);
    column->setSpacing(2);
    auto *frame = new BubbleFrame(ownBubble(isDark), true, row);
    frame->setObjectName(QStringLiteral("bubble"));
    frame->setMaximumWidth(maxBubbleWidth());
    auto *inner = new QVBoxLayout(frame);
    inner->setContentsMargins(8, 8, 8, 8);
    inner->setSpacing(6);
    // Shared by the picture, video and file forms. The colour is set on the container, from where
    // the style sheet passes it on to the label.
    auto uploadingRow = [&](QWidget *parent, const QColor &colour) {
        auto *r = new QWidget(parent);
        auto *h = new QHBoxLayout(r);
        h->setContentsMargins(0, 0, 0, 0);
        h->addWidget(new Spinner(colour, r, 14));
        h->addWidget(plainChatLabel(L10n::tr(QStringLiteral("Uploading...")), r));
        h->addStretch(1);
        r->setStyleSheet(QStringLiteral("color: %1;").arg(colour.name()));
        return r;
    };
    if (p.carriesFile()) {
        // A voice message is treated as audio whatever its file is called; other files are sorted
        // by name, as stored attachments are.
        const ticketchat::FileKind kind = p.kind == PendingMessage::Kind::voice ? ticketchat::FileKind::audio
                                                                                : ticketchat::fileKind(p.fileName);
        if (kind == ticketchat::FileKind::image) {
            // The picture may still be the grey tile here; once decoding is done the whole row is
            // built again with the real one.
            auto *img = new ChatImage(pendingPicture(p.filePath), QSize(kMediaSide, kMediaSide), 12, frame);
            img->setObjectName(QStringLiteral("pendingImage"));
            img->setVeiled(p.isUploading);
            if (p.isUploading) {
                auto *effect = new QGraphicsOpacityEffect(img);
                effect->setOpacity(0.5);
                img->setGraphicsEffect(effect);
                auto *over = new QVBoxLayout(img);
                over->addStretch(1);
                over->addWidget(uploadingRow(img, Qt::white), 0, Qt::AlignCenter);
                over->addStretch(1);
            }
            inner->addWidget(img);
        } else if (kind == ticketchat::FileKind::video) {
            auto *square = new QWidget(frame);
            square->setObjectName(QStringLiteral("pendingVideo"));
            square->setFixedSize(kMediaSide, kMediaSide);
            // Lets a plain widget draw the background and rounded corners that its style sheet
            // asks for.
            square->setAttribute(Qt::WA_StyledBackground);
            square->setStyleSheet(QStringLiteral("background: %1; border-radius: 12px;")
                                      .arg(p.isUploading ? QStringLiteral("#262626") : QStringLiteral("#424242")));
            auto *v = new QVBoxLayout(square);
            v->addStretch(1);
            v->addWidget(Icon::label(QStringLiteral("play_circle_filled"), 56, Qt::white, square), 0, Qt::AlignCenter);
            if (p.isUploading)
                v->addWidget(uploadingRow(square, Qt::white), 0, Qt::AlignCenter);
            v->addStretch(1);
            inner->addWidget(square);
        } else if (kind == ticketchat::FileKind::audio) {
            auto *audio = new QWidget(frame);
            audio->setObjectName(QStringLiteral("pendingAudio"));
            auto *h = new QHBoxLayout(audio);
            h->setContentsMargins(0, 0, 0, 0);
            QColor play = text;
            if (p.isUploading)
                play.setAlphaF(0.4f);
            h->addWidget(Icon::label(QStringLiteral("play_circle_filled"), 36, play, audio));
            auto *bars = new QWidget(audio);
            auto *bv = new QVBoxLayout(bars);
            bv->setContentsMargins(0, 0, 0, 0);
            auto *wave = new QWidget(bars);
            auto *wh = new QHBoxLayout(wave);
            wh->setContentsMargins(0, 0, 0, 0);
            wh->setSpacing(2);
            // The wave is decoration and does not come from the sound: the five heights repeat
            // over 20 bars, so bar 6 is 12 pixels high like bar 1.
            static constexpr int kHeights[] = {8, 12, 16, 20, 24};
            for (int i = 0; i < 20; ++i) {
                auto *bar = new QWidget(wave);
                bar->setFixedSize(2, kHeights[i % 5]);
                bar->setAttribute(Qt::WA_StyledBackground);
                bar->setStyleSheet(QStringLiteral("background: #9CA3AF; border-radius: 1px;"));
                wh->addWidget(bar, 0, Qt::AlignVCenter);
            }
            bv->addWidget(wave);
            auto *times = new QHBoxLayout;
            times->addWidget(plainChatLabel(QStringLiteral("0:00"), bars));
            times->addStretch(1);
            if (p.isUploading)
                times->addWidget(new Spinner(QColor(0xFF9CA3AF), bars, 12));
            else
                times->addWidget(plainChatLabel(QStringLiteral("0:00"), bars));
            bv->addLayout(times);
            h->addWidget(bars, 1);
            inner->addWidget(audio);
        } else {
            auto *tile = new QWidget(frame);
            tile->setObjectName(QStringLiteral("pendingFile"));
            tile->setAttribute(Qt::WA_StyledBackground);
            tile->setStyleSheet(QStringLiteral("#pendingFile { border: 1px solid #9CA3AF; border-radius: 8px; }"));
            auto *h = new QHBoxLayout(tile);
            h->addWidget(Icon::label(ticketchat::fileIcon(p.fileName), 32, text, tile));
            auto *v = new QVBoxLayout;
            auto *name = plainChatLabel(QString(), tile);
            // Cut in the middle at 180 pixels, so the beginning and the file's ending both remain
            // readable.
            name->setText(name->fontMetrics().elidedText(p.fileName, Qt::ElideMiddle, 180));
            name->setStyleSheet(QStringLiteral("color: %1;").arg(text.name()));
            v->addWidget(name);
            if (p.isUploading)
                v->addWidget(uploadingRow(tile, QColor(0xFF9CA3AF)));
            else
                v->addWidget(plainChatLabel(ticketchat::fileTypeLabel(p.fileName), tile));
            h->addLayout(v, 1);
            inner->addWidget(tile);
        }
    }
    if (!p.content.isEmpty()) {
        auto *label = plainChatLabel(p.content, frame);
        label->setObjectName(QStringLiteral("messageText"));
        label->setWordWrap(true);
        label->setStyleSheet(QStringLiteral("color: %1;").arg(text.name()));
        fitLabel(label, maxBubbleWidth());
        inner->addWidget(label);
    }
    if (p.hasFailed) {
        auto *fail = new QWidget(frame);
        fail->setObjectName(QStringLiteral("pendingFailed"));
        auto *h = new QHBoxLayout(fail);
        h->setContentsMargins(0, 0, 0, 0);
        h->addWidget(Icon::label(QStringLiteral("error"), 16, QColor(0xFFEF4444), fail));
        auto *why = plainChatLabel(p.carriesFile() ? L10n::tr(QStringLiteral("Failed"))
                                               : QStringLiteral("Failed \u2014 tap to retry"),
                               fail);
        why->setObjectName(QStringLiteral("pendingFailedText"));
        why->setStyleSheet(QStringLiteral("color: #EF4444; font-size: 12px;"));
        why->setToolTip(p.error);
        h->addWidget(why, 1);
        inner->addWidget(fail);
        // The handlers outlive this call, so they take a copy of the id and look the message up
        // again through the state.
        const QString id = p.id;
        // What is offered depends on the kind: a failed text can be retried, a failed voice
        // message retried or discarded. Other files show the failure without a button.
        if (p.kind == PendingMessage::Kind::text) {
            auto *retry = new QPushButton(L10n::tr(QStringLiteral("Retry")), fail);
            retry->setObjectName(QStringLiteral("pendingRetry"));
            retry->setFlat(true);
            // Queued because retrying can rebuild the pending rows and destroy this button, which
            // must not happen while it is still handling its click.
            connect(retry, &QPushButton::clicked, this,
                    [this, id] { AppStart::runDetached(m_state->retryFailedTextMessage(id)); }, Qt::QueuedConnection);
            h->addWidget(retry);
            // The whole bubble takes the tap as well.
            frame->setCursor(Qt::PointingHandCursor);
            // A click on the Retry button inside the frame is left to the button by the filter, so
            // the message is not retried twice.
            frame->installEventFilter(new TapFilter([this, id] { AppStart::runDetached(m_state->retryFailedTextMessage(id)); }, frame));
        } else if (p.kind == PendingMessage::Kind::voice) {
            auto *retry = new QPushButton(L10n::tr(QStringLiteral("Retry")), fail);
            retry->setObjectName(QStringLiteral("pendingRetry"));
            retry->setFlat(true);
            connect(retry, &QPushButton::clicked, this, [this, id] { AppStart::runDetached(m_state->retryVoice(id)); },
                    Qt::QueuedConnection);
            auto *discard = new QPushButton(L10n::tr(QStringLiteral("Discard")), fail);
            discard->setObjectName(QStringLiteral("pendingDiscard"));
            discard->setFlat(true);
            connect(discard, &QPushButton::clicked, this, [this, id] { m_state->discardVoice(id); }, Qt::QueuedConnection);
            h->addWidget(retry);
            h->addWidget(discard);
        }
    }
    column->addWidget(frame, 0, Qt::AlignRight);
    auto *meta = new QHBoxLayout;
    meta->setSpacing(4);
    meta->addStretch(1);
    // One check while uploading, two while waiting for the echo, and none after a failure, where
    // the error line inside the bubble takes over.
    if (p.isUploading)
        meta->addWidget(Icon::label(QStringLiteral("done"), 14, QColor(0xFF9CA3AF), row));
    else if (!p.hasFailed)
        meta->addWidget(Icon::label(QStringLiteral("done_all"), 14, QColor(0xFF9CA3AF), row));
    auto *time = plainChatLabel(p.timestamp.toString(QStringLiteral("HH:mm")), row);
    time->setStyleSheet(QStringLiteral("color: #9CA3AF; font-size: 11px;"));
    meta->addWidget(time);
    column->addLayout(meta);
    row->setAccessibleName(L10n::tr(QStringLiteral("You")) + QStringLiteral(": ") + p.content);
    return row;
}

QWidget *TicketChatView::buildOpeningCard(QWidget *parent)
{
    // The state must hold a ticket when this is called, since the value is used directly.
    const Ticket &t = *m_state->ticket();
    const bool isDark = dark();
    auto *card = new QWidget(parent);
    card->setObjectName(QStringLiteral("ticketOpeningCard"));
    card->setAttribute(Qt::WA_StyledBackground);
    // The selector names the card itself, so the border and background are not inherited by the
    // labels and buttons inside it.
    card->setStyleSheet(QStringLiteral("#ticketOpeningCard { background: %1; border: 1px solid %2; border-radius: 14px; }")
                            .arg(isDark ? QStringLiteral("#1F1F1F") : QStringLiteral("#FFFFFF"),
                                 isDark ? QStringLiteral("#333333") : QStringLiteral("#E5E7EB")));
    auto *c = new QVBoxLayout(card);
    c->setContentsMargins(16, 14, 16, 12);
    c->setSpacing(8);
    auto *top = new QHBoxLayout;
    static const QHash<TicketPriority, QRgb> kPriority = {{TicketPriority::LOW, 0xFF607D8B},
                                                          {TicketPriority::MEDIUM, 0xFFFFC107},
                                                          {TicketPriority::HIGH, 0xFFF05E1B},
                                                          {TicketPriority::URGENT, 0xFFF44336}};
    const QColor pc = QColor::fromRgba(kPriority.value(t.priority()));
    QColor tint = pc;
    tint.setAlphaF(0.15f);
    auto *chip = plainChatLabel(t.getPriorityLabel(), card);
    chip->setObjectName(QStringLiteral("openingPriority"));
    chip->setStyleSheet(QStringLiteral("color: %1; background: %2; border-radius: 8px; padding: 2px 8px; font-weight: 600;")
                            .arg(pc.name(), tint.name(QColor::HexArgb)));
    top->addWidget(chip);
    auto *category = plainChatLabel(t.getCategoryLabel().toUpper(), card);
    QFont cf = category->font();
    cf.setLetterSpacing(QFont::AbsoluteSpacing, LetterSpacing::forText(category->text(), 1.5));
    cf.setPixelSize(11);
    category->setFont(cf);
    category->setStyleSheet(QStringLiteral("color: #9CA3AF;"));
    top->addWidget(category);
    top->addStretch(1);
    if (t.reference())
        top->addWidget(plainChatLabel(*t.reference(), card));
    c->addLayout(top);
    auto *title = plainChatLabel(ServiceText::inStoredOrder(t.title()), card);
    title->setObjectName(QStringLiteral("openingTitle"));
    title->setWordWrap(true);
    QFont tf(QStringLiteral("HouschkaRoundedAlt"));
    tf.setPointSize(19);
    tf.setBold(true);
    title->setFont(tf);
    c->addWidget(title);
    if (!t.description().trimmed().isEmpty()) {
        auto *d = plainChatLabel(t.description(), card);
        d->setWordWrap(true);
        c->addWidget(d);
    }
    QList<TicketAttachment> images, others;
    // Sorted by MIME type here, unlike the messages, which go by file name. Images become
    // thumbnails and everything else a row with a button.
    for (const TicketAttachment &a : t.attachments())
        (a.mimeType().startsWith(u"image/") ? images : others).append(a);
    // The card's inner width: never past the list it stands in (a narrow pane at a
    // 960-pixel window), less the card's own padding.
    const int listWidth = m_list->viewport()->width() > 0 ? m_list->viewport()->width() - 24 : 520;
    // The smallest of three limits less the 32 pixels of padding, and at least 120. With bubbles
    // of 480 and a list of 800 it is min(520, 520, 776) - 32 = 488; if the viewport is 400 wide
    // and bubbles may take 300, it is min(340, 520, 376) - 32 = 308.
    const int cardWidth = std::max(120, std::min({maxBubbleWidth() + 40, 520, listWidth}) - 32);
    // The card keeps that width in a wide pane too, so its pictures span it.
    card->setMaximumWidth(cardWidth + c->contentsMargins().left() + c->contentsMargins().right());
    if (images.size() == 1) {
        auto *img = new ChatImage(ticketchat::attachmentUrl(images[0].fileUrl()), QSize(cardWidth, 190), 10, card);
        img->setObjectName(QStringLiteral("openingThumbnail"));
        img->setAccessibleName(L10n::trArgs(QStringLiteral("Image %s"), {images[0].fileName()}));
        // It follows the card when the card is narrower than it was built for.
        img->setMinimumSize(0, 190);
        img->setMaximumSize(cardWidth, 190);
        img->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        const TicketAttachment a = images[0];
        connect(img, &ChatImage::clicked, this, [this, a] { openViewer(this, a.fileUrl(), a.fileName(), a.mimeType()); });
        c->addWidget(img);
    } else if (images.size() > 1) {
        auto *grid = new QGridLayout;
        grid->setSpacing(8);
        // Two columns with a gap of 8: a card of 488 gives thumbnails 240 wide and 180 high.
        const int w = (cardWidth - 8) / 2;
        // At most four thumbnails are built; index i lands in row i / 2 and column i % 2, so
        // picture 3 is at the lower right. With six pictures the line below reads "+2 more".
        for (int i = 0; i < std::min<qsizetype>(4, images.size()); ++i) {
            auto *img = new ChatImage(ticketchat::attachmentUrl(images[i].fileUrl()), QSize(w, w * 3 / 4), 10, card);
            img->setObjectName(QStringLiteral("openingThumbnail"));
            img->setAccessibleName(L10n::trArgs(QStringLiteral("Image %s"), {images[i].fileName()}));
            const TicketAttachment a = images[i];
            connect(img, &ChatImage::clicked, this,
                    [this, a] { openViewer(this, a.fileUrl(), a.fileName(), a.mimeType()); });
            grid->addWidget(img, i / 2, i % 2);
        }
        c->addLayout(grid);
        if (images.size() > 4) {
            auto *more = plainChatLabel(L10n::trArgs(QStringLiteral("+%s more"), {QString::number(images.size() - 4)}), card);
            more->setObjectName(QStringLiteral("openingMore"));
            c->addWidget(more);
        }
    }
    for (const TicketAttachment &a : others) {
        auto *b = new QPushButton(card);
        b->setObjectName(QStringLiteral("openingAttachment"));
        b->setFlat(true);
        b->setIcon(QIcon(Icon::pixmap(ticketchat::attachmentIconForMime(a.mimeType()), 18, QColor(0xFF6B7280))));
        // A long name is cut in the middle, so the card keeps its width and the kind
        // of file (its ending) still shows; the whole name is in the tooltip.
        b->setText(ServiceText::asButtonText(
                       b->fontMetrics().elidedText(a.fileName(), Qt::ElideMiddle, std::max(60, cardWidth - 64)))
                   + QStringLiteral("  \u2197"));
        b->setToolTip(a.fileName());
        b->setAccessibleName(a.fileName());
        connect(b, &QPushButton::clicked, this, [this, a] { openViewer(this, a.fileUrl(), a.fileName(), a.mimeType()); });
        c->addWidget(b, 0, Qt::AlignLeft);
    }
    auto *line = new QFrame(card);
    line->setFrameShape(QFrame::HLine);
    line->setStyleSheet(QStringLiteral("color: %1;").arg(isDark ? QStringLiteral("#333333") : QStringLiteral("#E5E7EB")));
    c->addWidget(line);
    auto *foot = new QHBoxLayout;
    foot->addWidget(Icon::label(QStringLiteral("person"), 16, QColor(0xFF9CA3AF), card));
    auto *openedBy = plainChatLabel(ServiceText::inStoredOrder(t.createdBy().name()), card);
    openedBy->setObjectName(QStringLiteral("openingAuthor"));
    foot->addWidget(openedBy, 1);
    // Shown as the service wrote it, without a move to local time.
    foot->addWidget(plainChatLabel(QLocale(L10n::intlLocale()).toString(t.createdAt(), QStringLiteral("MMM d, HH:mm")), card));
    c->addLayout(foot);
    return card;
}

// ---- Window changes

void TicketChatView::applyBubbleWidths()
{
    // Refits what was sized when it was built. The opening card has no direct child named "bubble"
    // and is left alone; resizeEvent() rebuilds it instead.
    const int w = maxBubbleWidth();
    auto fit = [w](QWidget *row) {
        if (QWidget *frame = row->findChild<QWidget *>(QStringLiteral("bubble"), Qt::FindDirectChildrenOnly)) {
            frame->setMaximumWidth(w);
            // The label is looked up because a message without text has none. Its fixed width has
            // to be computed anew, or it would keep the wrapping of the old bubble.
            if (auto *label = frame->findChild<QLabel *>(QStringLiteral("messageText")))
                fitLabel(label, w);
        }
    };
    m_list->forEachWidgetRow(fit);
    // A hidden list is not laid out again here, which spares the work while another page is shown.
    if (m_list->isVisible())
        m_list->layoutKeepingPlace();
}

void TicketChatView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    applyBubbleWidths();
    // The title was shortened for the old width, and the narrow layout that shows the back arrow
    // may have begun or ended.
    refreshHeader();
    // The opening card is sized to the list: it is drawn again for a new width.
    if (m_state->ticket() && !m_state->loading() && m_contentShown
        && std::abs(m_list->viewport()->width() - m_topWidth) > 8)
        refreshTopItem();
}

void TicketChatView::retranslate()
{
    // Covers the texts that are set once. Those drawn from the state, such as the status and the
    // placeholder, come through refreshState() at the end, which also copes with a ticket not
    // loaded yet.
    setAccessibleName(L10n::tr(QStringLiteral("Ticket conversation")));
    m_list->setAccessibleName(L10n::tr(QStringLiteral("Messages")));
    m_notFound->setText(L10n::tr(QStringLiteral("Ticket not found")));
    if (m_noReplies)
        m_noReplies->setText(L10n::tr(QStringLiteral("No replies yet.")));
    if (auto *retry = m_errorPage->findChild<QPushButton *>(QStringLiteral("ticketChatRetry")))
        retry->setText(L10n::tr(QStringLiteral("Retry")));
    m_back->setAccessibleName(L10n::tr(QStringLiteral("Back")));
    m_back->setToolTip(L10n::tr(QStringLiteral("Back")));
    m_statusChip->setToolTip(L10n::tr(QStringLiteral("Change status")));
    m_statusChip->setAccessibleName(L10n::tr(QStringLiteral("Change status")));
    m_emojiButton->setAccessibleName(L10n::tr(QStringLiteral("Emoji")));
    m_emojiButton->setToolTip(L10n::tr(QStringLiteral("Emoji")));
    m_gifButton->setAccessibleName(L10n::tr(QStringLiteral("Send a GIF")));
    m_gifButton->setToolTip(L10n::tr(QStringLiteral("Send a GIF")));
    m_attachButton->setAccessibleName(L10n::tr(QStringLiteral("Attach file")));
    m_attachButton->setToolTip(L10n::tr(QStringLiteral("Attach file")));
    m_sendButton->setAccessibleName(L10n::tr(QStringLiteral("Send message")));
    m_sendButton->setToolTip(L10n::tr(QStringLiteral("Send message")));
    m_busy->setAccessibleName(L10n::tr(QStringLiteral("Sending")));
    m_input->setAccessibleName(L10n::tr(QStringLiteral("Message")));
    m_indicator->setAccessibleName(L10n::tr(QStringLiteral("The other side's activity")));
    refreshState();
}

void TicketChatView::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange) {
        retranslate();
        if (m_state->ticket() && !m_state->loading()) {
            // The card and the spinner hold translated or localised texts from when they were
            // built, so the item is made again.
            refreshTopItem();
            m_list->relayout();
        }
    } else if (event->type() == QEvent::PaletteChange && m_state->ticket() && !m_state->loading()) {
        // Bubble colours follow the theme.
        rebuildMessages();
        // rebuildMessages() has just removed the pending rows' widgets, so they are built again in
        // the new colours, in the same order as in onReloaded(). A theme change therefore also
        // takes the list to its newest message.
        rebuildPending();
        refreshState();
    }
}
