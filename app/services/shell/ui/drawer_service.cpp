/*
 * Shows detail drawers as adaptive panels and keeps the router's location in step with them. A
 * table with one row per type supplies titles, record keys and fallback routes to the rest of the
 * code. Opening records the type, the params and the page underneath, may replace the location
 * with the drawer's address, then suspends until the panel closes. After that the state is cleared
 * and, if the user has not gone elsewhere, the navigator returns to the base route. Content comes
 * from the shell context's builders, with built-in widgets to fall back on.
 */
#include "services/shell/ui/drawer_service.h"

#include "l10n/l10n.h"
#include "providers/theme_provider.h"
#include "services/router/location.h"
#include "services/ui/router/root_navigator.h"
#include "widgets/common/adaptive_panel.h"
#include "widgets/common/icon.h"
#include "widgets/common/palette_colors.h"
#include "widgets/shell/ticket_detail_drawer_content.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

#include <array>

namespace {

// Title and missingId hold English source texts, marked for translation here and translated each
// time a widget is built. A row with a paramsKey also needs a missingId, because the error drawer
// reads it without a null check.
struct DrawerRow
{
    DrawerType type;
    const char *name;
    const char *paramsKey;     // null: no record
    const char *title;
    const char *missingId;     // message when the record is absent
    const char *fallbackRoute; // null: stay where the user is
    bool genericHeader;
};

// One row per type, in the enum's order.
constexpr std::array<DrawerRow, 5> kDrawers{{
    {DrawerType::bookingDetails, "bookingDetails", "bookingId", ORV_TR_NOOP("Booking Details"),
     ORV_TR_NOOP("Booking ID is required"), "/app/book/engagement", false},
    {DrawerType::notifications, "notifications", nullptr, ORV_TR_NOOP("Notifications"), nullptr,
     "/app/book/engagement", false},
    {DrawerType::newBooking, "newBooking", nullptr, ORV_TR_NOOP("New Booking"), nullptr, nullptr,
     true},
    {DrawerType::supportTicket, "supportTicket", "ticketId", ORV_TR_NOOP("Support Ticket"),
     ORV_TR_NOOP("Ticket ID is required"), "/app/support", false},
    {DrawerType::roomBookingDetails, "roomBookingDetails", "roomBookingId",
     ORV_TR_NOOP("Room Booking"), ORV_TR_NOOP("Room Booking ID is required"), nullptr, false},
}};

// Indexes by the enum's numeric value, so a new type needs its row at the matching position;
// otherwise a drawer would take another type's texts or read past the array.
const DrawerRow &row(DrawerType type)
{
    return kDrawers[size_t(type)];
}

bool shellDrawerDark()
{
    return ThemeProvider::instance().isDark();
}

QColor sheetColour()
{
    return shellDrawerDark() ? QColor(0x1C, 0x1C, 0x1E) : QColor(Qt::white);
}

QColor mutedColour()
{
    return shellDrawerDark() ? Palette::colour(Palette::kSoftText) : QColor(0x71, 0x71, 0x7A);
}

// A surface with rounded top corners: the narrow sheet and the error drawer.
class RoundedTop : public QWidget
{
public:
    explicit RoundedTop(QWidget *parent = nullptr) : QWidget(parent) {}

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath path;
        const QRectF r = rect();
        const qreal radius = 20;
        // Runs up the left side, across the top and down the right, with each top corner as the
        // control point of its curve. The area outside the curves stays unpainted, so whatever is
        // behind the widget shows there.
        path.moveTo(r.left(), r.bottom());
        path.lineTo(r.left(), r.top() + radius);
        path.quadTo(r.topLeft(), QPointF(r.left() + radius, r.top()));
        path.lineTo(r.right() - radius, r.top());
        path.quadTo(r.topRight(), QPointF(r.right(), r.top() + radius));
        path.lineTo(r.right(), r.bottom());
        path.closeSubpath();
        p.fillPath(path, sheetColour());
    }
};

// The narrow drawer: opens at its type's share of the window height, and a drag moves
// it between half the height and its type's most.
class DrawerSheet : public RoundedTop
{
public:
    DrawerSheet(double initial, double maximum, QWidget *parent = nullptr)
        : RoundedTop(parent)
    {
        setObjectName(QStringLiteral("drawerSheet"));
        setProperty("initialFactor", initial);
        setProperty("maxFactor", maximum);
        setProperty("minFactor", DrawerService::kMinSheetFactor);
        // The extent goes in the order initial, minimum, maximum: a support ticket gets 0.85, 0.5
        // and 0.95, the other types 0.75, 0.5 and 0.9.
        AdaptivePanel::setSheetExtent(this, {initial, DrawerService::kMinSheetFactor, maximum});
    }
};

QWidget *handleBar(QWidget *parent)
{
    auto *bar = new QWidget(parent);
    bar->setObjectName(QStringLiteral("drawerHandle"));
    bar->setFixedSize(40, 4);
    bar->setStyleSheet(QStringLiteral("background:#8E8E93;border-radius:2px;"));
    return bar;
}

// Meant only for types that have a record key, since the other rows have a null missingId.
QWidget *errorDrawer(DrawerType type)
{
    auto *box = new RoundedTop;
    box->setObjectName(QStringLiteral("drawerError"));
    box->setMinimumHeight(220);
    auto *column = new QVBoxLayout(box);
    auto *text = new QLabel(L10n::tr(QString::fromUtf8(row(type).missingId)), box);
    text->setObjectName(QStringLiteral("drawerErrorText"));
    text->setAccessibleName(text->text());
    text->setAlignment(Qt::AlignCenter);
    text->setWordWrap(true);
    text->setStyleSheet(QStringLiteral("color:#8E8E93;font-size:15px;"));
    column->addWidget(text);
    return box;
}

QToolButton *closeButton(QWidget *parent, std::function<void()> close)
{
    auto *button = new QToolButton(parent);
    button->setObjectName(QStringLiteral("drawerCloseButton"));
    button->setToolTip(L10n::tr("Close"));
    button->setAccessibleName(L10n::tr("Close"));
    button->setAutoRaise(true);
    button->setCursor(Qt::PointingHandCursor);
    button->setFixedSize(36, 36);
    button->setIcon(QIcon(Icon::pixmap(QStringLiteral("close"), 22,
                                       shellDrawerDark() ? QColor(Qt::white) : QColor(Qt::black), 2.0)));
    button->setIconSize(QSize(22, 22));
    // The button is also the connection's context object, so the callback goes away with it.
    QObject::connect(button, &QToolButton::clicked, button, std::move(close));
    return button;
}

// A row of a close button and the type's title over a hairline.
QWidget *genericHeader(DrawerType type, std::function<void()> close)
{
    auto *header = new QWidget;
    header->setObjectName(QStringLiteral("drawerHeader"));
    // Lets a plain QWidget draw the border from its stylesheet. The #drawerHeader selector keeps
    // the hairline off the button and label inside.
    header->setAttribute(Qt::WA_StyledBackground);
    header->setStyleSheet(
        QStringLiteral("#drawerHeader{border-bottom:1px solid %1;}")
            .arg((shellDrawerDark() ? Palette::colour(Palette::kBorder) : QColor(0xE4, 0xE4, 0xE7)).name()));
    auto *line = new QHBoxLayout(header);
    line->setContentsMargins(12, 8, 16, 8);
    line->addWidget(closeButton(header, std::move(close)));
    auto *title = new QLabel(L10n::tr(QString::fromUtf8(row(type).title)), header);
    title->setObjectName(QStringLiteral("drawerTitle"));
    title->setAccessibleName(title->text());
    QFont f = title->font();
    f.setBold(true);
    f.setPixelSize(18);
    title->setFont(f);
    line->addWidget(title, 1);
    return header;
}

// Stands in for the content another subsystem owns: its title and the record.
QWidget *placeholderContent(DrawerType type, const QString &target,
                            std::function<void()> close)
{
    auto *box = new QWidget;
    box->setObjectName(QStringLiteral("drawerPlaceholder"));
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(8, 8, 24, 24);
    column->setSpacing(12);
    // Types with a generic header already get a title and close button from the caller; adding
    // them here too would show both twice.
    if (!row(type).genericHeader) {
        auto *top = new QHBoxLayout;
        top->addWidget(closeButton(box, std::move(close)));
        auto *title = new QLabel(L10n::tr(QString::fromUtf8(row(type).title)), box);
        title->setObjectName(QStringLiteral("drawerTitle"));
        title->setAccessibleName(title->text());
        QFont f = title->font();
        f.setBold(true);
        f.setPixelSize(18);
        title->setFont(f);
        top->addWidget(title, 1);
        column->addLayout(top);
    }
    // The last branch serves the types with a record, whose target buildDrawerContent() has
    // already found to be present.
    QString text;
    if (type == DrawerType::newBooking)
        text = L10n::tr("Booking form drawer");
    else if (type == DrawerType::notifications)
        text = L10n::tr("You're all caught up.");
    else
        text = target;
    auto *body = new QLabel(text, box);
    body->setObjectName(QStringLiteral("drawerRecord"));
    body->setAccessibleName(text);
    body->setAlignment(Qt::AlignCenter);
    body->setTextInteractionFlags(Qt::TextSelectableByMouse);
    body->setMinimumHeight(160);
    QFont f = body->font();
    f.setPixelSize(type == DrawerType::newBooking || type == DrawerType::notifications ? 15 : 22);
    body->setFont(f);
    body->setStyleSheet(QStringLiteral("color:%1;").arg(mutedColour().name()));
    column->addWidget(body, 1);
    return box;
}

} // namespace

// The search starts at the widget itself, so passing the navigator returns it at once. A null
// context, or one outside a navigator, gives null.
RootNavigator *rootNavigatorOf(QWidget *context)
{
    for (QWidget *w = context; w; w = w->parentWidget()) {
        if (auto *nav = qobject_cast<RootNavigator *>(w))
            return nav;
    }
    return nullptr;
}

DrawerService &DrawerService::instance()
{
    static DrawerService service;
    return service;
}

// Clears only the bookkeeping; a panel on screen is not closed.
void DrawerService::reset()
{
    m_openType.reset();
    m_openParams.clear();
    m_previousRoute.clear();
}

const char *DrawerService::drawerTitle(DrawerType type)
{
    return row(type).title;
}

const char *DrawerService::paramsKey(DrawerType type)
{
    return row(type).paramsKey;
}

// A missing key, a null value and an empty text all count as no record. Values are compared and
// shown as text, so the number 42 and the string "42" name the same target.
std::optional<QString> DrawerService::targetOf(DrawerType type, const QVariantMap &params)
{
    const char *key = row(type).paramsKey;
    if (!key)
        return std::nullopt;
    const QVariant v = params.value(QString::fromLatin1(key));
    if (!v.isValid() || v.isNull())
        return std::nullopt;
    const QString text = v.toString();
    if (text.isEmpty())
        return std::nullopt;
    return text;
}

// With a previous route of "/app/book/engagement" and a bookingId of 42, the result is
// "/app/book/engagement?bookingId=42". The previous route must come without a query, as
// openDrawer() passes it, because a "?" is added unconditionally. Notifications and support
// tickets have their own paths and ignore it.
std::optional<QString> DrawerService::buildUrlForDrawer(DrawerType type, const QVariantMap &params,
                                                        const QString &previousRoute)
{
    const auto id = targetOf(type, params);
    switch (type) {
    case DrawerType::bookingDetails:
        if (!id)
            return std::nullopt;
        return previousRoute + QStringLiteral("?bookingId=") + encodeUrlValue(*id);
    case DrawerType::roomBookingDetails:
        if (!id)
            return std::nullopt;
        return previousRoute + QStringLiteral("?roomBookingId=") + encodeUrlValue(*id);
    case DrawerType::notifications:
        return QStringLiteral("/app/notifications");
    case DrawerType::supportTicket:
        if (!id)
            return std::nullopt;
        return QStringLiteral("/app/support/") + encodeUrlValue(*id);
    // A new booking has no address, so opening it leaves the location as it was.
    case DrawerType::newBooking:
        break;
    }
    return std::nullopt;
}

// Any query is cut off, so "/app/support?x=1" gives "/app/support", while "/app/booking/42" gives
// the engagement calendar. The type's fallback counts only when no previous route is known.
std::optional<QString> DrawerService::baseRouteFor(DrawerType type, const QString &previousRoute)
{
    if (!previousRoute.isEmpty()) {
        QString route = previousRoute;
        // A booking page only stands for its drawer; closing goes to the calendar.
        if (route.startsWith(QStringLiteral("/app/booking/")))
            route = QStringLiteral("/app/book/engagement");
        const qsizetype q = route.indexOf(QLatin1Char('?'));
        if (q >= 0)
            route.truncate(q);
        return route;
    }
    if (const char *fallback = row(type).fallbackRoute)
        return QString::fromLatin1(fallback);
    return std::nullopt;
}

// The match is exact and case-sensitive; an unknown name gives none, which routeOpener() takes as
// nothing to open.
std::optional<DrawerType> DrawerService::typeNamed(const QString &name)
{
    for (const DrawerRow &r : kDrawers) {
        if (name == QLatin1String(r.name))
            return r.type;
    }
    return std::nullopt;
}

double DrawerService::initialSheetFactor(DrawerType type)
{
    return type == DrawerType::supportTicket ? 0.85 : 0.75;
}

double DrawerService::maxSheetFactor(DrawerType type)
{
    return type == DrawerType::supportTicket ? 0.95 : 0.9;
}

// Builds one widget tree for either form. A missing record is settled first, so the content
// builders below only run with a target when their type needs one. The wide form hands its
// assembly to DialogScrollBody, which supplies the scroll area; the narrow form makes its own.
QWidget *DrawerService::buildDrawerContent(DrawerType type, const QVariantMap &params, bool desktop,
                                           const ShellContext &shell)
{
    const auto id = targetOf(type, params);
    if (row(type).paramsKey && !id)
        return errorDrawer(type);
    const QString target = id.value_or(QString());

    // Every close control closes the panel that holds it.
    const auto own = shell.drawerContents.find(type);
    // Both builders are copied, so the lambda that uses them does not depend on the `shell`
    // reference staying valid.
    ContentBuilder builder = own != shell.drawerContents.end() ? own->second : ContentBuilder();
    TicketChatBuilder chat = shell.ticketChat;
    auto makeContent = [this, type, target, builder, chat](QScrollArea *scroll) -> QWidget * {
        QPointer<QWidget> holder;
        // The close callback has to exist before the content it closes, so the two meet in a
        // shared slot that is filled once the content is built. Until then, and after the content
        // is destroyed, the slot is null and calling close does nothing.
        auto holderSlot = std::make_shared<QPointer<QWidget>>();
        auto close = [this, holderSlot] {
            if (*holderSlot)
                closeDrawer(*holderSlot);
        };
        // The feature's own builder comes first, then the built-in ticket view. A builder that
        // returns null still ends in the placeholder, so the callers can use the result without a
        // null check.
        QWidget *content = nullptr;
        if (builder)
            content = builder(target, scroll, close);
        else if (type == DrawerType::supportTicket)
            content = new TicketDetailDrawerContent(target, close, chat);
        if (!content)
            content = placeholderContent(type, target, close);
        *holderSlot = content;
        return content;
    };
    // The column or sheet serves as the widget inside the panel, since closeDrawer() finds the
    // panel from any widget it holds.
    auto headerFor = [this, type](QWidget *column) -> QWidget * {
        auto holder = std::make_shared<QPointer<QWidget>>(column);
        return genericHeader(type, [this, holder] {
            if (*holder)
                closeDrawer(*holder);
        });
    };

    if (desktop) {
        auto *body = new DialogScrollBody([type, makeContent, headerFor](QScrollArea *scroll) {
            auto *column = new QWidget;
            column->setObjectName(QStringLiteral("drawerColumn"));
            auto *v = new QVBoxLayout(column);
            v->setContentsMargins(0, 0, 0, 0);
            v->setSpacing(0);
            if (row(type).genericHeader)
                v->addWidget(headerFor(column));
            QWidget *content = makeContent(scroll);
            // The content's builder must set this dynamic property before returning, as it is read
            // only here. The narrow sheet does not look at it and always puts the content in its
            // scroll area.
            if (content->property("fillsPanel").toBool()) {
                // Contents that fill the panel scroll their own lists.
                v->addWidget(content, 1);
            } else {
                // Everything else scrolls under the header, as on the narrow sheet;
                // laid straight into a capped dialog it would be squeezed instead.
                scroll->setStyleSheet(
                    QStringLiteral("QScrollArea,QScrollArea>QWidget>QWidget{background:transparent;}"));
                // The scroll area takes ownership of the content.
                scroll->setWidget(content);
                v->addWidget(scroll, 1);
            }
            return column;
        });
        body->setObjectName(QStringLiteral("drawerWide"));
        body->setAccessibleName(L10n::tr(QString::fromUtf8(row(type).title)));
        return body;
    }

    auto *sheet = new DrawerSheet(initialSheetFactor(type), maxSheetFactor(type));
    sheet->setAccessibleName(L10n::tr(QString::fromUtf8(row(type).title)));
    auto *column = new QVBoxLayout(sheet);
    column->setContentsMargins(0, 8, 0, 0);
    column->setSpacing(0);
    column->addWidget(handleBar(sheet), 0, Qt::AlignHCenter);
    column->addSpacing(4);
    if (row(type).genericHeader)
        column->addWidget(headerFor(sheet));
    auto *scroll = new QScrollArea(sheet);
    scroll->setObjectName(QStringLiteral("drawerScroll"));
    scroll->setFocusPolicy(Qt::NoFocus);
    scroll->setAccessibleName(L10n::tr(QString::fromUtf8(row(type).title)));
    scroll->setFrameShape(QFrame::NoFrame);
    // Makes the content follow the viewport's width; without it the content would keep its own
    // size hint.
    scroll->setWidgetResizable(true);
    // Clears the backgrounds of the viewport and the content, so the surface painted by RoundedTop
    // shows through.
    scroll->setStyleSheet(QStringLiteral("QScrollArea,QScrollArea>QWidget>QWidget{background:transparent;}"));
    scroll->setWidget(makeContent(scroll));
    column->addWidget(scroll, 1);
    return sheet;
}

// Sets the state, writes the address, shows the panel and waits, then undoes the state and
// navigates back. The params are taken by value because the coroutine outlives the call that
// started it.
QCoro::Task<QVariant> DrawerService::openDrawer(QWidget *context, DrawerType type,
                                                QVariantMap params, bool updateUrl)
{
    // Asking again for what is open (a page that sees the address the drawer itself
    // wrote) shows one drawer, not two.
    if (m_openType == type && targetOf(type, m_openParams) == targetOf(type, params))
        co_return QVariant();

    // The page and the navigator can both be destroyed while the panel is open, and replacing the
    // location may already rebuild the page. Guarded pointers turn null then, where raw ones would
    // dangle.
    QPointer<QWidget> ctx(context);
    QPointer<RootNavigator> navigator(rootNavigatorOf(context));
    // Only the path is kept. With the query included, opening from
    // "/app/book/engagement?bookingId=42" would append a second query to the first.
    m_previousRoute = navigator ? Location::parse(navigator->currentLocation()).path : QString();
    // Must be set before the location is replaced: a page that reacts to the new address by asking
    // for the same drawer is then caught by the check at the top.
    m_openType = type;
    m_openParams = params;

    std::optional<QString> address;
    if (updateUrl && navigator) {
        address = buildUrlForDrawer(type, params, m_previousRoute);
        if (address)
            navigator->replace(*address);
    }

    AdaptivePanelOptions options;
    // The drawer paints its own surface; a filled panel background would show behind the rounded
    // corners.
    options.backgroundColor = Qt::transparent;
    options.isDismissible = true;
    options.enableDrag = true;
    options.desktopMaxWidth = kDesktopMaxWidth;
    options.desktopMaxHeightFactor = kDesktopMaxHeightFactor;
    // What the drawer shows is built by the features the navigator's shell context names.
    const ShellContext shell = navigator ? navigator->shellContext() : ShellContext();
    // Type, params and shell are captured by value, so each builder carries what it needs whenever
    // the panel calls it. The panel picks between this one and the narrow one.
    options.desktopBuilder = [this, type, params, shell] { return buildDrawerContent(type, params, true, shell); };
    PanelBuilder narrow = [this, type, params, shell] { return buildDrawerContent(type, params, false, shell); };

    QWidget *host = navigator ? static_cast<QWidget *>(navigator.data()) : context;
    QVariant result;
    try {
        auto shown = showAdaptivePanel(host, std::move(narrow), std::move(options));
        result = co_await std::move(shown);
    } catch (...) {
        // Without this, a failed drawer would still count as open and the next request for it
        // would return at once. The exception then leaves without any navigation.
        m_openType.reset();
        m_openParams.clear();
        throw;
    }
    m_openType.reset();
    m_openParams.clear();

    // The page under the drawer is still there while the location is the one the drawer
    // wrote (a list page takes the address in place; another may have been rebuilt by
    // it); a user who went elsewhere meanwhile, also to a page pushed over the asking
    // one, stays there.
    const bool stillThere = address
        ? navigator && navigator->currentLocation() == Location::parse(*address).toString()
        : bool(ctx);
    // A drawer that wrote no address is judged by whether the asking widget still exists. With
    // updateUrl off the location is never touched, neither on opening nor on closing.
    if (updateUrl && navigator && stillThere)
        navigateToBaseRoute(navigator, type);
    co_return result;
}

void DrawerService::navigateToBaseRoute(RootNavigator *navigator, DrawerType type)
{
    const auto route = baseRouteFor(type, m_previousRoute);
    // Cleared after the route is worked out but before go(), because navigation may open another
    // drawer, which stores a previous route of its own.
    m_previousRoute.clear();
    if (route)
        navigator->go(*route);
}

// Does not navigate. Closing the panel lets the wait in openDrawer() end, and the way back to the
// base route is taken there.
void DrawerService::closeDrawer(QWidget *inside)
{
    if (inside && AdaptivePanel::of(inside))
        AdaptivePanel::close(inside);
    m_openType.reset();
    m_openParams.clear();
}

DrawerOpener DrawerService::routeOpener()
{
    // The lambda captures nothing, so the coroutine does not rely on the closure object outliving
    // a suspension.
    return [](RootNavigator &nav, const QString &type, const QVariantMap &params) -> QCoro::Task<> {
        const auto drawerType = typeNamed(type);
        if (!drawerType)
            co_return;
        try {
            // The navigator serves as its own context, and updateUrl is false because the location
            // already names this drawer.
            auto opened = instance().openDrawer(&nav, *drawerType, params, false);
            co_await std::move(opened);
        } catch (...) {
            // A drawer that could not show leaves the user on the home page.
        }
    };
}
