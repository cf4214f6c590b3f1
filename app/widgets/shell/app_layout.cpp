/*
 * Draws and runs the frame around the page: a top bar, a collapsible side menu on wide windows and
 * a bottom menu on narrow ones. Changes of session, theme or language, and a window crossing the
 * width limit, lead to rebuild(), which stores the user, theme and form in fields and then remakes
 * the header and both menus from them. A change of location remakes the menus alone, which moves
 * the active mark. Header buttons and menu entries are thrown away and built anew each time, so
 * anything that has to last belongs in AppLayout. updateForm() decides last which of the page,
 * side bar and bottom bar can be seen.
 */
#include "widgets/shell/app_layout.h"

#include "app_start.h"

#include "widgets/notifications/notification_bell.h"
#include "widgets/profile/profile_drawer.h"

#include "l10n/l10n.h"
#include "providers/auth_provider.h"
#include "providers/locale_provider.h"
#include "providers/theme_provider.h"
#include "services/router/location.h"
#include "services/shell/ui/drawer_service.h"
#include "services/ui/router/root_navigator.h"
#include "services/notifications/unified_notification_service.h"
#include "widgets/common/adaptive_panel.h"
#include "widgets/common/adaptive_panel_modal.h"
#include "widgets/common/fitted_text.h"
#include "widgets/common/icon.h"
#include "widgets/common/keyboard_access.h"
#include "widgets/common/language_selector.h"
#include "widgets/common/palette_colors.h"
#include "widgets/common/toast_notification.h"
#include "widgets/common/user_avatar.h"
#include "utils/absolute_url.h"

#include <QCursor>
#include <QEasingCurve>
#include <QEvent>
#include <QHBoxLayout>
#include <QJsonObject>
#include <QLabel>
#include <QPainter>
#include <QSvgRenderer>
#include <QPainterPath>
#include <QScrollArea>
#include <QTimer>
#include <QToolButton>
#include <QToolTip>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Passed and kept by value: a widget holding a copy sees a new theme only through its setColours()
// or by being built again.
struct ShellColours
{
    QColor background, foreground, muted, border, hover;
};

// Hover is a thin veil, white at alpha 16 on dark and black at alpha 10 on light (out of 255), so
// it tints what lies under it instead of covering it.
ShellColours coloursFor(bool dark)
{
    if (dark)
        return {Qt::black, Qt::white, Palette::colour(Palette::kSoftText), Palette::colour(Palette::kBorder),
                QColor(255, 255, 255, 16)};
    return {Qt::white, Qt::black, QColor(0x71, 0x71, 0x7A), QColor(0xE4, 0xE4, 0xE7),
            QColor(0, 0, 0, 10)};
}

// Keeps the replaceable source in a static and hands it out by reference, so setUserSource() can
// assign over it and the next rebuild() asks the new one. The default is created on the first
// call, whichever caller that is. rebuild() calls the source without checking it, so it must not
// be set empty.
AppLayout::UserSource &layoutUserSource()
{
    static AppLayout::UserSource source = [](SessionSource *session) -> std::optional<User> {
        // The cast yields null for a null session as well as for one of another class, so both go
        // on to the code below.
        if (auto *auth = qobject_cast<AuthProvider *>(session))
            return auth->currentUser();
        // Another session source knows only the role: enough for the menu.
        if (const auto slim = session ? session->user() : std::nullopt) {
            return User::fromJson(QJsonObject{{QStringLiteral("id"), QString()},
                                              {QStringLiteral("email"), QString()},
                                              {QStringLiteral("name"), QString()},
                                              {QStringLiteral("role"), slim->role}});
        }
        return std::nullopt;
    };
    return source;
}

QFont shellFont(int px, QFont::Weight weight = QFont::Normal)
{
    return FittedText::font(px, weight);
}

// The brand mark from the app's own pictures: the white one on the dark theme, the
// black one on the light theme.
class Logo : public QWidget
{
public:
    Logo(int height, bool dark, QWidget *parent)
        : QWidget(parent)
        , m_height(height)
        , m_svg(dark ? QStringLiteral(":/assets/logos/orvela-mark-w.svg")
                     : QStringLiteral(":/assets/logos/orvela-mark-b.svg"))
    {
        setObjectName(QStringLiteral("appLogo"));
        // The product name reads the same in every language.
        setAccessibleName(QStringLiteral("Orvela"));
        setProperty("logoFile", dark ? QStringLiteral("orvela-mark-w.svg") : QStringLiteral("orvela-mark-b.svg"));
        // sizeHint() reads m_height and m_svg, which the initialiser list has set by now. Called
        // from this constructor it is this class's version that runs, not one of a subclass.
        setFixedSize(sizeHint());
    }
    QSize sizeHint() const override
    {
        // A picture that could not be read counts as 1 by 1, which keeps the division below off
        // zero and leaves a square of the logo's height.
        const QSizeF natural = m_svg.isValid() ? QSizeF(m_svg.defaultSize()) : QSizeF(1, 1);
        // The height is given and the width follows the picture's proportions: a mark of 120 by 40
        // at height 34 becomes 34 * 120 / 40 = 102 wide.
        return {int(std::lround(m_height * natural.width() / natural.height())), m_height};
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        m_svg.render(&p, QRectF(rect()));
    }

private:
    int m_height;
    QSvgRenderer m_svg;
};

// The top bar's background and bottom line. It also tells ToastNotification when it shows, hides,
// moves or resizes, since toasts keep below it and their place depends on its geometry.
class HeaderBar : public QWidget
{
public:
    HeaderBar(const ShellColours &c, QWidget *parent) : QWidget(parent), m_c(c)
    {
        setObjectName(QStringLiteral("shellHeader"));
        setFixedHeight(AppLayout::kHeaderHeight);
        // A toast would otherwise lie over the bell, the theme and language switches
        // and the profile button for as long as it shows.
        setProperty(ToastNotification::kKeepsToastsBelow, true);
    }
    void setColours(const ShellColours &c) { m_c = c; update(); }

protected:
    bool event(QEvent *event) override
    {
        // The base class goes first and its result is returned unchanged: telling the toasts is an
        // extra step and does not count as handling the event.
        const bool result = QWidget::event(event);
        switch (event->type()) {
        case QEvent::Show:
        case QEvent::Hide:
        case QEvent::Move:
        case QEvent::Resize:
            ToastNotification::standBelowChanged(this);
            break;
        default:
            break;
        }
        return result;
    }
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.fillRect(rect(), m_c.background);
        // The header row's bottom margin of 1, set in AppLayout's constructor, keeps the buttons
        // off this line.
        p.fillRect(QRect(0, height() - 1, width(), 1), m_c.border);
    }

private:
    ShellColours m_c;
};

// The avatar, and on wide windows the name over the role and a chevron.
class ProfileButton : public QAbstractButton
{
public:
    ProfileButton(const User &user, bool wide, const ShellColours &c, QWidget *parent)
        : QAbstractButton(parent), m_user(user), m_wide(wide), m_c(c)
    {
        setObjectName(QStringLiteral("profileButton"));
        // Whose profile it opens, as a reader hears it.
        setAccessibleName(L10n::trArgs(QStringLiteral("Profile of %s"), {user.name()}));
        setCursor(Qt::PointingHandCursor);
        // The texts are worked out once and kept as properties, from which sizeHint() and
        // paintEvent() read them. Another user therefore needs a new button, which buildHeader()
        // makes.
        setProperty("shownName", RoleMenu::shortName(user.name()));
        // The role by its own name ("Support", "User"), in every language: it reads the
        // same as the role switcher in the profile panel.
        setProperty("roleLabel", RoleMenu::_capitalizeRole(user.role()));
        setProperty("initial", RoleMenu::initial(user.name()));
        if (user.avatarUrl() && !user.avatarUrl()->isEmpty()) {
            m_avatar = new AvatarDoUsuario(getAbsoluteUrl(user.avatarUrl()), user.name(), 36, this);
            m_avatar->setObjectName(QStringLiteral("profileAvatar"));
            // Without this the picture would take the clicks and the hover meant for the button
            // beneath it.
            m_avatar->setAttribute(Qt::WA_TransparentForMouseEvents);
            // The 40 pixel height is centred in the button's 52, at (52 - 40) / 2 = 6. The left
            // edge and the width match the circle that paintEvent() draws when there is no
            // picture.
            m_avatar->setGeometry(6, (52 - 40) / 2, 36, 40);
            // While the picture loads a ring turns (or fills, once its size is known);
            // a picture that fails leaves the one initial.
            m_spin.setInterval(40);
            connect(&m_spin, &QTimer::timeout, this, [this] {
                // Twelve degrees every 40 ms make a full turn in 30 steps, about 1.2 seconds.
                m_turn = (m_turn + 12) % 360;
                update();
            });
            connect(m_avatar, &AvatarDoUsuario::bytesArrived, this, [this](qint64 received, qint64 total) {
                // Without a known total the share is -1, which keeps the ring turning. Otherwise
                // it is clamped, so more bytes than announced still read as a full ring.
                m_share = total > 0 ? std::clamp(double(received) / double(total), 0.0, 1.0) : -1.0;
                update();
            });
            connect(m_avatar, &AvatarDoUsuario::imageLoaded, this, [this] { avatarSettled(true); });
            connect(m_avatar, &AvatarDoUsuario::imageFailed, this, [this] { avatarSettled(false); });
            // The picture may have settled before the signals above were connected, so its state
            // is asked once here. Still loading brings up the ring; neither loading nor showing an
            // image is treated as a failure.
            if (m_avatar->loading()) {
                m_avatar->hide();
                setProperty("avatarLoading", true);
                m_spin.start();
            } else if (!m_avatar->showingImage()) {
                avatarSettled(false);
            }
        }
        setFixedHeight(52);
        // Has to follow the properties set above, as sizeHint() measures the texts kept in them.
        setFixedWidth(sizeHint().width());
    }
    QSize sizeHint() const override
    {
        // The avatar's 36 pixels with 6 on either side.
        if (!m_wide)
            return {48, 52};
        const QFontMetrics name(shellFont(14, QFont::DemiBold));
        const QFontMetrics role(shellFont(12));
        const int text = std::max(name.horizontalAdvance(property("shownName").toString()),
                                  role.horizontalAdvance(property("roleLabel").toString()));
        // Margin, avatar, gap, text, gap, chevron and margin: a text 80 pixels wide gives 166.
        // paintEvent() takes the same sum apart again, so a change here has to be repeated there.
        return {6 + 36 + 10 + text + 6 + 20 + 8, 52};
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        if (underMouse()) {
            p.setPen(Qt::NoPen);
            p.setBrush(m_c.hover);
            p.drawRoundedRect(rect().adjusted(0, 4, 0, -4), 12, 12);
        }
        const QRectF circle(6, (height() - 36) / 2.0, 36, 36);
        // There are three cases: while loading the ring is drawn, without an avatar widget the
        // initial, and with a loaded one nothing, since the child widget paints itself there.
        if (property("avatarLoading").toBool()) {
            QColor track = m_c.muted;
            track.setAlpha(60);
            p.setBrush(Qt::NoBrush);
            p.setPen(QPen(track, 3));
            const QRectF ring = circle.adjusted(4, 4, -4, -4);
            p.drawEllipse(ring);
            p.setPen(QPen(m_c.foreground, 3, Qt::SolidLine, Qt::RoundCap));
            // Qt counts arcs in sixteenths of a degree, counter-clockwise from three o'clock, so
            // 90 * 16 is the top and a negative span runs clockwise. A share of 0.25 spans -1440,
            // a quarter circle. With the size unknown, a fixed quarter is drawn from a start that
            // m_turn keeps moving clockwise.
            if (m_share >= 0)
                p.drawArc(ring, 90 * 16, -int(m_share * 360 * 16));
            else
                p.drawArc(ring, (90 - m_turn) * 16, -90 * 16);
        } else if (!m_avatar) {
            p.setPen(Qt::NoPen);
            p.setBrush(m_c.foreground);
            p.drawEllipse(circle);
            p.setPen(m_c.background);
            p.setFont(shellFont(15, QFont::Bold));
            p.drawText(circle, Qt::AlignCenter, property("initial").toString());
        }
        if (!m_wide)
            return;
        const int x = 6 + 36 + 10;
        // The 28 is the chevron's 20 and the right margin of 8 from sizeHint(), which leaves the
        // text its measured width and the 6 pixel gap.
        const int textWidth = width() - x - 28;
        p.setPen(m_c.foreground);
        p.setFont(shellFont(14, QFont::DemiBold));
        p.drawText(QRect(x, height() / 2 - 19, textWidth, 20), Qt::AlignLeft | Qt::AlignVCenter,
                   property("shownName").toString());
        p.setPen(m_c.muted);
        p.setFont(shellFont(12));
        p.drawText(QRect(x, height() / 2 + 1, textWidth, 18), Qt::AlignLeft | Qt::AlignVCenter,
                   property("roleLabel").toString());
        Icon::paint(p, QRectF(width() - 26, 0, 20, height()), QStringLiteral("keyboard_arrow_down"),
                    20, m_c.muted);
    }
    // paintEvent() asks underMouse() for the hover patch, so both entering and leaving have to
    // request a new paint.
    void enterEvent(QEnterEvent *) override { update(); }
    void leaveEvent(QEvent *) override { update(); }

private:
    // Ends the loading state: the timer and the ring stop, then the picture is either shown or
    // dropped in favour of the initial. It runs from the avatar's signals, and from the
    // constructor when the picture had already failed.
    void avatarSettled(bool loaded)
    {
        m_spin.stop();
        setProperty("avatarLoading", false);
        // After a failure the pointer is null, so a late signal from the dropped picture goes no
        // further.
        if (!m_avatar)
            return;
        if (loaded) {
            m_avatar->show();
        } else {
            // The initial this button draws, not the picture's two-letter fallback.
            m_avatar->hide();
            // Deleted later because this can run inside a signal of that same widget. Clearing the
            // pointer is what makes paintEvent() draw the initial.
            m_avatar->deleteLater();
            m_avatar = nullptr;
        }
        update();
    }

    User m_user;
    bool m_wide;
    ShellColours m_c;
    AvatarDoUsuario *m_avatar = nullptr;
    QTimer m_spin;
    int m_turn = 0;
    double m_share = -1;   // the part loaded, -1 while the size is not known
};

QToolButton *headerIconButton(const QString &objectName, const QString &accessible,
                              const QString &icon, const ShellColours &c, QWidget *parent)
{
    auto *b = new QToolButton(parent);
    b->setObjectName(objectName);
    b->setAccessibleName(accessible);
    b->setToolTip(accessible);
    b->setAutoRaise(true);
    b->setCursor(Qt::PointingHandCursor);
    b->setFixedSize(40, 40);
    b->setIconSize(QSize(22, 22));
    // The icon is a pixmap in the colour of the moment; a theme change gets a new one because
    // buildHeader() makes the button again.
    b->setIcon(QIcon(Icon::pixmap(icon, 22, c.foreground, 2.0)));
    b->setStyleSheet(QStringLiteral("QToolButton{border:none;border-radius:20px;background:transparent;}"
                                    "QToolButton:hover{background:%1;}")
                         .arg(QStringLiteral("rgba(%1,%2,%3,%4)")
                                  .arg(c.hover.red())
                                  .arg(c.hover.green())
                                  .arg(c.hover.blue())
                                  .arg(c.hover.alpha())));
    return b;
}

// A coroutine that openProfile() starts and does not wait for. It takes its parameters by value,
// as references could dangle once the caller has returned and the sheet is still open. The
// QPointer is null when the widget to open over has gone, and then nothing is shown.
QCoro::Task<> openSideSheet(QPointer<QWidget> context, PanelBuilder builder)
{
    if (!context)
        co_return;
    auto shown = showAdaptiveSideSheet(context, std::move(builder), AppLayout::kProfileSheetWidth);
    co_await std::move(shown);
}

} // namespace

namespace detail {

// A side-bar entry: icon and label when there is room for both, the icon alone when
// the bar is narrower (so labels go during the collapse). The label is one line.
class SideMenuEntry : public QAbstractButton
{
public:
    SideMenuEntry(const MenuItem &item, bool active, const ShellColours &c, QWidget *parent)
        : QAbstractButton(parent), m_item(item), m_active(active), m_c(c)
    {
        setObjectName(QStringLiteral("sideMenuItem"));
        setAccessibleName(item.labelText);
        setText(item.labelText);
        setProperty("path", item.path);
        setProperty("active", active);
        setCursor(Qt::PointingHandCursor);
        setFixedHeight(AppLayout::kEntryHeight);
        m_tipDelay = new QTimer(this);
        m_tipDelay->setObjectName(QStringLiteral("sideMenuTipDelay"));
        m_tipDelay->setSingleShot(true);
        m_tipDelay->setInterval(AppLayout::kTooltipDelayMs);
        connect(m_tipDelay, &QTimer::timeout, this, [this] {
            // Asked again once the delay is over, as the pointer may have moved on by then; either
            // the hover flag or the cursor's real position will do. An empty tooltip means the bar
            // is expanded and there is nothing to show.
            const bool pointerHere = underMouse() || rect().contains(mapFromGlobal(QCursor::pos()));
            if (pointerHere && !toolTip().isEmpty())
                QToolTip::showText(mapToGlobal(QPoint(width(), height() / 2)), toolTip(), this);
        });
    }
    // Goes by the present width and not by a collapsed flag, so while the bar is being animated
    // each frame decides anew and the label gives way as soon as the entry is narrower than
    // kLabelMinWidth.
    bool labelShown() const { return width() >= AppLayout::kLabelMinWidth; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF pill = QRectF(rect()).adjusted(0, 2, 0, -2);
        QColor ink = m_c.muted;
        // The active entry swaps the two main colours, background ink on a foreground pill. It is
        // tested before the hover, so the pointer does not change its look.
        if (m_active) {
            p.setPen(Qt::NoPen);
            p.setBrush(m_c.foreground);
            p.drawRoundedRect(pill, 12, 12);
            ink = m_c.background;
        } else if (underMouse()) {
            p.setPen(Qt::NoPen);
            p.setBrush(m_c.hover);
            p.drawRoundedRect(pill, 12, 12);
            ink = m_c.foreground;
        }
        if (!labelShown()) {
            Icon::paint(p, pill, m_item.icon, 22, ink);
            return;
        }
        Icon::paint(p, QRectF(12, pill.top(), 24, pill.height()), m_item.icon, 22, ink);
        p.setPen(ink);
        p.setFont(labelFont());
        p.drawText(textRect(), Qt::AlignVCenter | Qt::AlignLeft, m_shown);
    }
    void resizeEvent(QResizeEvent *event) override
    {
        QAbstractButton::resizeEvent(event);
        // One line: a label a little wider than the bar ("Meus agendamentos" in the
        // active entry's heavier weight) is set a size or two smaller so it reads whole;
        // only a translation longer than that (Tamil, Malayalam) is cut with an ellipsis
        // at the entry's own size. Every entry keeps the same height, and the accessible
        // name keeps the whole label.
        const QString label = m_item.labelText.simplified();
        // In a collapsed bar the text area can come out negative, as an entry 50 wide gives 50 -
        // 48 - 10 = -8; the label is then fitted to 0.
        const int room = std::max(0, textRect().width());
        m_px = kLabelPx;
        // Tries 14, 13 and 12 pixels in turn. labelFont() reads m_px, so each pass measures the
        // size just set. A label still too wide at 12 goes back to 14 and is cut there.
        while (m_px > kSmallestLabelPx && QFontMetrics(labelFont()).horizontalAdvance(label) > room)
            --m_px;
        if (QFontMetrics(labelFont()).horizontalAdvance(label) > room)
            m_px = kLabelPx;
        m_shown = QFontMetrics(labelFont()).elidedText(label, Qt::ElideRight, room);
        setProperty("labelLines", QStringList{m_shown});
        setProperty("labelPixelSize", labelFont().pixelSize());
        setProperty("labelWhole", m_shown == m_item.labelText.simplified());
    }
    // The label of a collapsed entry shows after its own delay, not the toolkit's.
    bool event(QEvent *e) override
    {
        if (e->type() == QEvent::ToolTip)
            return true;
        return QAbstractButton::event(e);
    }
    void enterEvent(QEnterEvent *) override
    {
        update();
        // Entries carry a tooltip only in a collapsed bar (see buildMenus()), so the timer does
        // not start where the label can be read anyway.
        if (!toolTip().isEmpty())
            m_tipDelay->start();
    }
    void leaveEvent(QEvent *) override
    {
        update();
        m_tipDelay->stop();
        // The text is compared first so that a tooltip with other text, shown by another widget in
        // the meantime, is left up.
        if (QToolTip::isVisible() && QToolTip::text() == toolTip())
            QToolTip::hideText();
    }

private:
    static constexpr int kLabelPx = 14;
    static constexpr int kSmallestLabelPx = 12;
    // 48 is where the text starts: 12 of margin, the 24 pixel icon box of paintEvent() and a gap
    // of 12. The 10 is the right margin.
    QRect textRect() const { return QRect(48, 2, width() - 48 - 10, height() - 4); }
    QFont labelFont() const { return shellFont(m_px, m_active ? QFont::DemiBold : QFont::Normal); }

    MenuItem m_item;
    bool m_active;
    ShellColours m_c;
    QString m_shown;
    int m_px = kLabelPx;
    QTimer *m_tipDelay = nullptr;
};

// A bottom-bar entry: the icon above the label, which is one line.
class BottomNavEntry : public QAbstractButton
{
public:
    BottomNavEntry(const MenuItem &item, bool active, bool tight, const ShellColours &c,
                   QWidget *parent)
        : QAbstractButton(parent), m_item(item), m_active(active), m_tight(tight), m_c(c)
    {
        setObjectName(QStringLiteral("bottomNavItem"));
        setAccessibleName(item.labelText);
        setText(item.labelText);
        setProperty("path", item.path);
        setProperty("active", active);
        setCursor(Qt::PointingHandCursor);
        setMinimumWidth(0);
        // Ignored, together with the equal stretch given in buildMenus(), makes all entries the
        // same width. With a policy that heeds the size hint, a long label would claim more room
        // than its neighbours.
        setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Expanding);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QColor ink = m_active ? m_c.foreground : m_c.muted;
        const int iconSize = this->iconSize();
        const int top = iconTop();
        if (m_active) {
            p.setPen(Qt::NoPen);
            p.setBrush(m_c.hover.isValid() ? QColor(m_c.foreground.red(), m_c.foreground.green(),
                                                    m_c.foreground.blue(), 28)
                                           : QColor());
            // A patch 52 wide, centred on the icon and reaching 4 pixels past it above and below,
            // so it is 32 high around a 24 pixel icon and 30 around a 22 pixel one.
            p.drawRoundedRect(QRectF(width() / 2.0 - 26, top - 4, 52, iconSize + 8), 14, 14);
        }
        Icon::paint(p, QRectF(0, top, width(), iconSize), m_item.icon, iconSize, ink);
        p.setPen(ink);
        p.setFont(labelFont());
        p.drawText(textRect(), Qt::AlignHCenter | Qt::AlignTop, m_shown);
    }
    void resizeEvent(QResizeEvent *event) override
    {
        QAbstractButton::resizeEvent(event);
        // One line at the bar's size, cut with an ellipsis when a translation (Tamil,
        // Malayalam) is wider than the entry, so every entry reads alike. The whole label
        // stays the accessible name and, when cut, the tooltip.
        const QString label = m_item.labelText.simplified();
        // Measured again on each resize, since the stretch of the bottom row sets the width. The
        // clamp covers an entry narrower than the 4 pixels of side margin.
        m_shown = QFontMetrics(labelFont()).elidedText(label, Qt::ElideRight,
                                                       std::max(0, textRect().width()));
        const bool whole = m_shown == label;
        setToolTip(whole ? QString() : m_item.labelText);
        setProperty("labelLines", QStringList{m_shown});
        setProperty("labelPixelSize", labelFont().pixelSize());
        setProperty("labelWhole", whole);
    }

private:
    int iconTop() const { return m_tight ? 16 : 14; }
    // A plain int that hides QAbstractButton::iconSize(), which returns a QSize; inside this class
    // the name means this one.
    int iconSize() const { return m_tight ? 22 : 24; }
    QRect textRect() const
    {
        // Both forms put the label at the same height, 14 + 24 + 6 = 44 and 16 + 22 + 6 = 44. The
        // label keeps at least 18 pixels of height even in a shorter entry.
        const int top = iconTop() + iconSize() + 6;
        return QRect(2, top, width() - 4, std::max(18, height() - top - 2));
    }
    QFont labelFont() const
    {
        return shellFont(m_tight ? 11 : 12, m_active ? QFont::DemiBold : QFont::Normal);
    }

    MenuItem m_item;
    bool m_active;
    bool m_tight;
    ShellColours m_c;
    QString m_shown;
};

} // namespace detail

namespace {

// Hairline borders painted by the bars themselves, in the theme's colour.
class Bar : public QWidget
{
public:
    enum Edge { Right, Top };
    Bar(Edge edge, QWidget *parent) : QWidget(parent), m_edge(edge) {}
    void setColours(const ShellColours &c) { m_c = c; update(); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.fillRect(rect(), m_c.background);
        // The line is on the side that faces the page: the right edge of the side bar, the top
        // edge of the bottom bar.
        if (m_edge == Right)
            p.fillRect(QRect(width() - 1, 0, 1, height()), m_c.border);
        else
            p.fillRect(QRect(0, 0, width(), 1), m_c.border);
    }

private:
    Edge m_edge;
    // Holds only until the rebuild() at the end of AppLayout's constructor sets the colours of the
    // theme in force.
    ShellColours m_c = coloursFor(true);
};

} // namespace

// Applies to every AppLayout in the process, but redraws none of them: a layout asks the new
// source at its next rebuild().
void AppLayout::setUserSource(UserSource source)
{
    layoutUserSource() = std::move(source);
}

AppLayout::AppLayout(QWidget *page, RootNavigator &navigator, QWidget *parent)
    : QWidget(parent), m_navigator(&navigator), _page(page)
{
    setObjectName(QStringLiteral("appLayout"));
    setAccessibleName(L10n::tr("Workspace"));

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // The dark colours are a starting value, which the rebuild() below replaces.
    _header = new HeaderBar(coloursFor(true), this);
    _header->setAccessibleName(L10n::tr("Top bar"));
    auto *headerRow = new QHBoxLayout(_header);
    headerRow->setContentsMargins(20, 0, 12, 1);
    headerRow->setSpacing(6);
    column->addWidget(_header);

    auto *body = new QHBoxLayout;
    body->setContentsMargins(0, 0, 0, 0);
    body->setSpacing(0);
    auto *side = new Bar(Bar::Right, this);
    m_sidebar = side;
    m_sidebar->setObjectName(QStringLiteral("sideBar"));
    m_sidebar->setAccessibleName(L10n::tr("Main menu"));
    m_sidebar->setFixedWidth(kSidebarExpanded);
    auto *sideColumn = new QVBoxLayout(m_sidebar);
    // The right margin is the left one's 10 plus the pixel of border that Bar paints there, so the
    // entries look centred between the edges.
    sideColumn->setContentsMargins(10, 12, 11, 12);
    sideColumn->setSpacing(8);
    m_sideScroll = new QScrollArea(m_sidebar);
    m_sideScroll->setObjectName(QStringLiteral("sideBarScroll"));
    m_sideScroll->setFocusPolicy(Qt::NoFocus);
    m_sideScroll->setAccessibleName(L10n::tr("Main menu"));
    m_sideScroll->setFrameShape(QFrame::NoFrame);
    m_sideScroll->setWidgetResizable(true);
    m_sideScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_sideScroll->setStyleSheet(QStringLiteral("QScrollArea,QScrollArea>QWidget>QWidget{background:transparent;}"));
    auto *list = new QWidget;
    m_sideList = new QVBoxLayout(list);
    m_sideList->setContentsMargins(0, 0, 0, 0);
    m_sideList->setSpacing(4);
    // The scroll area owns the list from here on. buildMenus() reaches it again as the parent
    // widget of m_sideList and creates the entries in it.
    m_sideScroll->setWidget(list);
    sideColumn->addWidget(m_sideScroll, 1);
    auto *toggle = new QToolButton(m_sidebar);
    toggle->setObjectName(QStringLiteral("sideBarToggle"));
    toggle->setAutoRaise(true);
    toggle->setCursor(Qt::PointingHandCursor);
    toggle->setFixedHeight(40);
    toggle->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    toggle->setIconSize(QSize(22, 22));
    connect(toggle, &QToolButton::clicked, this, &AppLayout::toggleCollapsed);
    m_toggle = toggle;
    sideColumn->addWidget(m_toggle);
    body->addWidget(m_sidebar);
    // Once the layouts are joined the page is a child of the shell, which deletes it with itself.
    // The stretch gives it all the width the side bar leaves, also while that bar is being
    // animated.
    body->addWidget(_page, 1);
    column->addLayout(body, 1);

    auto *bottom = new Bar(Bar::Top, this);
    m_bottomBar = bottom;
    m_bottomBar->setObjectName(QStringLiteral("bottomBar"));
    m_bottomBar->setAccessibleName(L10n::tr("Main menu"));
    m_bottomBar->setFixedHeight(kBottomBarHeight);
    auto *bottomRow = new QHBoxLayout(m_bottomBar);
    bottomRow->setContentsMargins(8, 1, 8, 0);
    column->addWidget(m_bottomBar);

    if (auto *session = navigator.session())
        connect(session, &SessionSource::changed, this, &AppLayout::rebuild);
    connect(&ThemeProvider::instance(), &ThemeProvider::themeModeChanged, this, &AppLayout::rebuild);
    connect(&LocaleProvider::instance(), &LocaleProvider::localeChanged, this, &AppLayout::rebuild);
    // A new location changes only which entry is active, so the header is left alone and keeps its
    // focus and any menu open under it.
    connect(&navigator, &RootNavigator::locationChanged, this, &AppLayout::buildMenus);

    _initializeNotifications();
    // Comes last, as it works on all the bars made above and gives them their colours, contents
    // and visibility.
    rebuild();
}

void AppLayout::_initializeNotifications()
{
    if (m_startedNotifications)
        return;
    // While the app starts, the hub (the desktop's notification service on the session
    // bus, the realtime channel's callbacks) waits for the first frame, as the start
    // arranges for it anyway: the shell draws without it, and a signed-in start otherwise
    // paid for it before anything was on screen.
    AppStart::afterFirstFrame([self = QPointer<AppLayout>(this)] {
        // The first frame may come after the shell has been deleted; the QPointer is then null and
        // the hub is not started from here.
        if (!self)
            return;
        // The lambda is a temporary and is gone while its coroutine may still be suspended. `self`
        // is therefore a parameter, which the coroutine keeps in its own frame; a capture would
        // dangle after the first suspension.
        [](QPointer<AppLayout> self) -> QCoro::Task<> {
            try {
                auto started = UnifiedNotificationService::instance().initialize();
                co_await std::move(started);
                // Checked a second time because the shell can be deleted during the wait above.
                if (self)
                    self->m_startedNotifications = true;
            } catch (...) {
                // The shell works without the hub; the flag stays down.
            }
        }(self);
    });
}

int AppLayout::windowWidth() const
{
    // The shell is built before it is placed: until then the window it is built for is
    // the navigator's, so the first build is already the one shown (not a narrow one
    // that the first show would build again).
    const QWidget *win = !parentWidget() && m_navigator ? m_navigator->window() : window();
    // When the navigator has no window to give, the shell's own width has to do.
    return win ? win->width() : width();
}

void AppLayout::rebuild()
{
    const std::optional<User> user = m_navigator ? layoutUserSource()(m_navigator->session()) : std::nullopt;
    const bool dark = ThemeProvider::instance().isDark();
    // A session re-read that changes nothing (the app coming back to the foreground)
    // leaves the header and menus as they are: rebuilding them would take the focus
    // from a header button and close the language menu open under it.
    if (m_built && user == m_user && dark == m_dark && isNarrowWidth(windowWidth()) == m_narrow
        && m_builtLanguage == L10n::language())
        return;
    // Each value compared above has to be stored again below, otherwise every later call would
    // find a difference and rebuild. Likewise, anything new that the header or menus are built
    // from belongs in that comparison, or a change in it would not show.
    m_built = true;
    m_builtLanguage = L10n::language();
    // The shell stays through a change of language made in place: its names follow.
    setAccessibleName(L10n::tr("Workspace"));
    _header->setAccessibleName(L10n::tr("Top bar"));
    m_user = user;
    m_dark = dark;
    // The shell's pieces that draw themselves (panels, toasts, palette) read this.
    if (QWidget *win = window())
        win->setProperty("orvelaThemeDark", m_dark);
    // Set before the builders run: buildHeader() takes the logo's size and the form of the profile
    // button from it, and updateForm() the choice of bar.
    m_narrow = isNarrowWidth(windowWidth());
    const ShellColours c = coloursFor(m_dark);
    // These casts are unchecked and hold only as long as the constructor puts a HeaderBar and two
    // Bars into the three members.
    static_cast<HeaderBar *>(_header)->setColours(c);
    static_cast<Bar *>(m_sidebar)->setColours(c);
    static_cast<Bar *>(m_bottomBar)->setColours(c);
    buildHeader();
    buildMenus();
    update();
}

void AppLayout::buildHeader()
{
    auto *row = static_cast<QHBoxLayout *>(_header->layout());
    // The widget is deleted later because the rebuild can start from a click on one of these
    // buttons, as when the theme button switches the theme, and the button is then still handling
    // that click. The layout item is separate and does not own the widget, so it can go at once.
    while (QLayoutItem *item = row->takeAt(0)) {
        if (QWidget *w = item->widget())
            w->deleteLater();
        delete item;
    }
    // Cleared before the early return below, so that no pointer to the old button remains once
    // nobody is signed in.
    m_profileButton = nullptr;
    const ShellColours c = coloursFor(m_dark);
    _header->setVisible(m_user.has_value());
    if (!m_user)
        return;

    row->addWidget(new Logo(m_narrow ? 30 : 34, m_dark, _header));
    row->addStretch(1);

    // The bell follows the unread count and opens the notifications drawer.
    row->addWidget(new NotificationBell(_header));

    // The icon shows the theme a click leads to, not the one in force: the light symbol while the
    // shell is dark.
    auto *theme = headerIconButton(QStringLiteral("themeToggle"), L10n::tr("Switch theme"),
                                   m_dark ? QStringLiteral("light_mode") : QStringLiteral("dark_mode"),
                                   c, _header);
    connect(theme, &QToolButton::clicked, this, [] { ThemeProvider::instance().toggleTheme(); });
    row->addWidget(theme);

    auto *language = new LanguageSelector(false, _header);
    language->setObjectName(QStringLiteral("languageSelector"));
    row->addSpacing(4);
    row->addWidget(language);
    row->addSpacing(6);

    auto *profile = new ProfileButton(*m_user, !m_narrow, c, _header);
    connect(profile, &QAbstractButton::clicked, this, &AppLayout::openProfile);
    m_profileButton = profile;
    row->addWidget(profile);
}

namespace {
// The menu is a list of places to a screen reader, the page shown its selected entry.
void markAsMenuEntry(QAbstractButton *entry, bool current)
{
    KeyboardAccess::makeActivatable(entry, [entry] { entry->click(); }, QAccessible::ListItem);
    KeyboardAccess::setChoiceState(entry, current);
    // The list role goes to the entry's parent, so an entry has to be created inside its list
    // before it is marked. Each entry sets the same role again.
    QWidget *list = entry->parentWidget();
    KeyboardAccess::setAccessibleRole(list, QAccessible::List);
    // The side list is created without a name and gets it here; a name already set is left as it
    // is.
    if (list->accessibleName().isEmpty())
        list->setAccessibleName(L10n::tr("Main menu"));
}
} // namespace

// Remakes both menus from the role's items, including the one that is hidden, so updateForm() only
// has to choose between them. Without a user the item list is empty and so are both menus. It
// reads m_user, m_dark and m_collapsed, which have to be up to date before the call.
void AppLayout::buildMenus()
{
    const ShellColours c = coloursFor(m_dark);
    m_items = m_user ? RoleMenu::_getMenuItems(*m_user) : QList<MenuItem>{};
    // Only the path part of the location is used to find the active entry.
    const QString current =
        m_navigator ? Location::parse(m_navigator->currentLocation()).path : QString();
    auto go = [this](const QString &path) {
        if (m_navigator)
            m_navigator->go(path);
    };

    // A click on an entry can lead back here through the navigator while that entry is still
    // handling it, hence deleteLater(). The loop after this removes only the layout's items,
    // including the stretch at the end.
    for (auto *entry : std::as_const(m_sideEntries))
        entry->deleteLater();
    m_sideEntries.clear();
    while (QLayoutItem *item = m_sideList->takeAt(0))
        delete item;
    for (const MenuItem &item : std::as_const(m_items)) {
        auto *entry = new detail::SideMenuEntry(item, RoleMenu::_isMenuItemActive(item.path, current),
                                                c, m_sideList->parentWidget());
        // An expanded bar shows the label itself, so only collapsed entries get a tooltip;
        // SideMenuEntry takes an empty one as a sign to show nothing.
        if (m_collapsed)
            entry->setToolTip(item.labelText);
        // The path is copied into the connection, as `item` is a reference into m_items, which the
        // next build replaces.
        connect(entry, &QAbstractButton::clicked, this, [go, path = item.path] { go(path); });
        markAsMenuEntry(entry, RoleMenu::_isMenuItemActive(item.path, current));
        m_sideList->addWidget(entry);
        m_sideEntries.append(entry);
    }
    // Takes up the height left over, so the entries stay together at the top of the bar.
    m_sideList->addStretch(1);

    auto *bottomRow = static_cast<QHBoxLayout *>(m_bottomBar->layout());
    while (QLayoutItem *item = bottomRow->takeAt(0)) {
        if (QWidget *w = item->widget())
            w->deleteLater();
        delete item;
    }
    // From six entries on, the bar gives up its spacing and most of its side margin, and the
    // entries use their smaller icon and label. Five or fewer keep the roomy form.
    const bool tight = m_items.size() > 5;
    bottomRow->setSpacing(tight ? 0 : 4);
    bottomRow->setContentsMargins(tight ? 2 : 8, 1, tight ? 2 : 8, 0);
    for (const MenuItem &item : std::as_const(m_items)) {
        auto *entry = new detail::BottomNavEntry(item, RoleMenu::_isMenuItemActive(item.path, current),
                                                 tight, c, m_bottomBar);
        connect(entry, &QAbstractButton::clicked, this, [go, path = item.path] { go(path); });
        markAsMenuEntry(entry, RoleMenu::_isMenuItemActive(item.path, current));
        bottomRow->addWidget(entry, 1);
    }

    auto *toggle = static_cast<QToolButton *>(m_toggle);
    const QString chevron = m_collapsed ? QStringLiteral("chevron_right") : QStringLiteral("chevron_left");
    toggle->setIcon(QIcon(Icon::pixmap(chevron, 22, c.muted, 2.0)));
    const QString toggleName = m_collapsed ? L10n::tr("Expand menu") : L10n::tr("Collapse menu");
    toggle->setAccessibleName(toggleName);
    toggle->setToolTip(toggleName);
    toggle->setStyleSheet(QStringLiteral("QToolButton{border:none;border-radius:10px;}"
                                         "QToolButton:hover{background:rgba(%1,%2,%3,%4);}")
                              .arg(c.hover.red())
                              .arg(c.hover.green())
                              .arg(c.hover.blue())
                              .arg(c.hover.alpha()));
    updateForm();
}

// Signed out, all three are hidden. Signed in, the page is shown with exactly one of the two
// menus, as m_narrow picks between them.
void AppLayout::updateForm()
{
    const bool signedIn = m_user.has_value();
    _page->setVisible(signedIn);
    m_sidebar->setVisible(signedIn && !m_narrow);
    m_bottomBar->setVisible(signedIn && m_narrow);
}

void AppLayout::toggleCollapsed()
{
    m_collapsed = !m_collapsed;
    const int from = m_sidebar->width();
    const int to = m_collapsed ? kSidebarCollapsed : kSidebarExpanded;
    for (auto *entry : std::as_const(m_sideEntries))
        entry->setToolTip(m_collapsed ? entry->text() : QString());
    // Runs after m_collapsed has been flipped, since it takes the direction of the chevron, the
    // name of the toggle and the entries' tooltips from that flag.
    buildMenus();
    QPointer<AppLayout> self(this);
    Motion::run(this, kSidebarMs, from, to, QEasingCurve(QEasingCurve::InOutCubic),
                [self](double w) {
                    // The animation counts in fractions, so each step is rounded to whole pixels.
                    // Every new width resizes the entries too, and their resizeEvent() fits the
                    // labels again.
                    if (self)
                        self->setSidebarWidth(int(std::lround(w)));
                });
}

void AppLayout::setSidebarWidth(int width)
{
    m_sidebarWidth = width;
    m_sidebar->setFixedWidth(width);
}

void AppLayout::openProfile()
{
    if (!m_user)
        return;
    // The profile panel works on the session behind the navigator; a panel built after the
    // provider has gone falls back to the session of the root navigator it lies under.
    QPointer<AuthProvider> auth = m_navigator ? qobject_cast<AuthProvider *>(m_navigator->session()) : nullptr;
    // The returned task is not kept; the coroutine runs on without it. The builder holds a
    // QPointer, so a provider deleted before the panel is built arrives as null and not as a stale
    // address.
    openSideSheet(QPointer<QWidget>(this), [auth] { return new ProfileDrawer(auth.data()); });
}

void AppLayout::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), coloursFor(m_dark).background);
}

void AppLayout::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // Only crossing the width limit calls for a rebuild; any other resize is left to the layouts,
    // so dragging the window's edge does not remake the menus.
    if (isNarrowWidth(windowWidth()) != m_narrow)
        rebuild();
}

void AppLayout::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // The window is only known once the shell is placed in it.
    if (window() != m_watchedWindow) {
        if (m_watchedWindow)
            m_watchedWindow->removeEventFilter(this);
        // When the shell is placed in another window, the filter moves along with it, so only the
        // window it is in now can trigger a rebuild.
        m_watchedWindow = window();
        m_watchedWindow->installEventFilter(this);
        // The width can now come from the real window. If the form, user, theme and language are
        // the same as at the first build, rebuild() returns without doing anything.
        rebuild();
    }
}

bool AppLayout::eventFilter(QObject *watched, QEvent *event)
{
    // The window is watched as well as the shell itself, because the form depends on the window's
    // width and not on the shell's.
    if (watched == m_watchedWindow && event->type() == QEvent::Resize
        && isNarrowWidth(windowWidth()) != m_narrow)
        rebuild();
    // The event is passed on in any case, so watching the window does not keep a resize from
    // reaching it.
    return QWidget::eventFilter(watched, event);
}
