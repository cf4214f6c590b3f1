/*
 * Frames the conversation of one ticket with a bar holding a back button, a title and, once known,
 * the ticket's reference. The first time the page is shown it requests the ticket, and a spinner
 * fills the body until that request ends, well or badly. Then the header is drawn, the
 * conversation is built by the function passed to the constructor, and headerLoaded() is emitted.
 * Later the conversation hands changed tickets back through a callback, which redraws only the
 * header. Theme and language changes are applied in place, so the conversation is not rebuilt.
 */
#include "screens/tickets/ticket_detail_screen.h"

#include "app_start.h"
#include "l10n/l10n.h"
#include "providers/auth_provider.h"
#include "providers/theme_provider.h"
#include "services/api_service.h"
#include "services/navigation_service.h"
#include "services/tickets/ticket_chat_rules.h"
#include "services/ui/router/root_navigator.h"
#include "services/ui/router/shell_frame.h"
#include "services/ui/router/shell_page_area.h"
#include "widgets/common/icon.h"
#include "widgets/common/spinner.h"
#include "widgets/tickets/ticket_reference_chip.h"

#include <QCoreApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

TicketDetailScreen::TicketDetailScreen(QString ticketId, AuthProvider *auth, TicketChatBuilder chat,
                                       QWidget *parent)
    : QWidget(parent), m_id(std::move(ticketId)), m_auth(auth), m_chatBuilder(std::move(chat))
{
    setObjectName(QStringLiteral("ticketDetailScreen"));
    setProperty("followsTheme", true);
    // A QWidget subclass paints a style sheet background only with this attribute set.
    setAttribute(Qt::WA_StyledBackground);
    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);

    m_bar = new QWidget(this);
    m_bar->setObjectName(QStringLiteral("ticketDetailBar"));
    m_bar->setAttribute(Qt::WA_StyledBackground);
    m_barLayout = new QHBoxLayout(m_bar);
    m_barLayout->setContentsMargins(8, 8, 16, 8);
    m_barLayout->setSpacing(8);
    m_back = new QPushButton(m_bar);
    m_back->setObjectName(QStringLiteral("ticketDetailBack"));
    m_back->setFlat(true);
    m_back->setCursor(Qt::PointingHandCursor);
    connect(m_back, &QPushButton::clicked, this, &TicketDetailScreen::goBack);
    m_title = new QLabel(m_bar);
    m_title->setObjectName(QStringLiteral("ticketDetailTitle"));
    QFont f = m_title->font();
    f.setPixelSize(15);
    f.setWeight(QFont::DemiBold);
    m_title->setFont(f);
    m_barLayout->addWidget(m_back);
    m_barLayout->addWidget(m_title);
    m_barLayout->addStretch();
    root->addWidget(m_bar);

    auto *body = new QWidget(this);
    m_body = new QVBoxLayout(body);
    m_body->setContentsMargins(0, 0, 0, 0);
    m_spinner = new Spinner(QColor(0xFF9E9E9E), body, 28);
    m_spinner->setObjectName(QStringLiteral("ticketDetailSpinner"));
    m_body->addWidget(m_spinner, 0, Qt::AlignCenter);
    root->addWidget(body, 1);

    // Both calls use the title and the back button, so they must come after the widgets are
    // created.
    retranslate();
    applyTheme();
    connect(&ThemeProvider::instance(), &ThemeProvider::themeModeChanged, this, [this] {
        applyTheme();
        // The chip takes its colours through setDark() and not from the style sheet, so the header
        // has to be rendered again.
        renderHeader();
    });
}

bool TicketDetailScreen::dark() const
{
    return ThemeProvider::instance().isDark();
}

void TicketDetailScreen::applyTheme()
{
    const bool d = dark();
    const QString bg = d ? QStringLiteral("#000000") : QStringLiteral("#FFFFFF");
    const QString fg = d ? QStringLiteral("#FFFFFF") : QStringLiteral("#000000");
    // The selectors use object names, so these colours stay on the page, its bar and its title and
    // do not spill into the conversation. Renaming one of those widgets would drop its style.
    setStyleSheet(QStringLiteral("#ticketDetailScreen, #ticketDetailBar { background: %1; }"
                                 "#ticketDetailTitle { color: %2; }")
                      .arg(bg, fg));
    // The arrow is a pixmap drawn in one colour, so it is made anew for each theme.
    m_back->setIcon(QIcon(Icon::pixmap(QStringLiteral("arrow_back"), 22, d ? Qt::white : Qt::black)));
}

void TicketDetailScreen::retranslate()
{
    m_title->setText(L10n::tr("Support ticket"));
    m_back->setAccessibleName(L10n::tr("Back"));
    m_back->setToolTip(L10n::tr("Back"));
    setAccessibleName(L10n::tr("Support ticket"));
    // The conversation keeps its typed text and sends; it only sets its texts again.
    if (m_chat) {
        QEvent change(QEvent::LanguageChange);
        // sendEvent() delivers before it returns, which is why the event can live on the stack.
        QCoreApplication::sendEvent(m_chat, &change);
    }
}

void TicketDetailScreen::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange)
        retranslate();
}

void TicketDetailScreen::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // A page can be shown many times, but the ticket is requested only on the first.
    if (!m_started) {
        m_started = true;
        AppStart::runDetached(_loadTicketHeader());
    }
}

QCoro::Task<void> TicketDetailScreen::_loadTicketHeader()
{
    // The task runs detached and may outlive the page, so this pointer is checked after the wait,
    // on success and on failure, before a member is touched.
    QPointer<TicketDetailScreen> self(this);
    try {
        auto request = ApiService::instance().getTicket(m_id);
        Ticket ticket = co_await std::move(request);
        if (!self)
            co_return;
        m_ticket = ticket;
    } catch (...) {
        // The conversation reports its own failures; the page only leaves the chip out.
        if (!self)
            co_return;
    }
    // Reached after a failure too: m_ticket is then left as it was and the conversation still
    // opens.
    m_loading = false;
    renderHeader();
    showChat();
    // Emitted last, so a listener finds the header and the conversation already in place.
    Q_EMIT headerLoaded();
}

void TicketDetailScreen::_onTicketUpdated(const Ticket &ticket)
{
    m_ticket = ticket;
    renderHeader();
}

void TicketDetailScreen::renderHeader()
{
    const std::optional<QString> reference = m_ticket ? m_ticket->reference() : std::nullopt;
    // A chip showing another reference is replaced, not edited. It is hidden first because
    // deleteLater() waits for the event loop, and until then the old and new chips would both be
    // visible. Clearing the pointer lets the block below create the new one.
    if (m_chip && (!reference || m_chip->code() != *reference)) {
        m_chip->hide();
        m_chip->deleteLater();
        m_chip.clear();
    }
    // A missing or empty reference leaves the bar without a chip.
    if (reference && !reference->isEmpty()) {
        if (!m_chip) {
            m_chip = new TicketReferenceChip(*reference, dark(), m_bar);
            m_chip->setObjectName(QStringLiteral("ticketDetailReference"));
            // Index 2 is right after the back button (0) and the title (1), and before the
            // stretch.
            m_barLayout->insertWidget(2, m_chip);
        } else {
            m_chip->setDark(dark());
        }
    }
}

void TicketDetailScreen::showChat()
{
    m_spinner->hide();
    // The conversation is built once; another call must not replace it, as the user may have typed
    // text in it.
    if (m_chat)
        return;
    // The support staff change the status here as on the ticket lists and the drawer.
    const bool staff = ticketchat::mayChangeStatus(m_auth && m_auth->currentUser()
                                                       ? std::optional(m_auth->currentUser()->role())
                                                       : std::nullopt);
    m_chatAdmin = staff;
    const auto &builder = m_chatBuilder;
    QPointer<TicketDetailScreen> self(this);
    TicketChatOptions options;
    options.staffControls = staff;
    QWidget *chat = builder ? builder(
                                  m_id,
                                  [self](const Ticket &t) {
                                      if (self)
                                          self->_onTicketUpdated(t);
                                  },
                                  options)
                            : nullptr;
    // With no builder, or one that returns null, an empty widget stands in, so m_chat is set
    // either way.
    if (!chat) {
        chat = new QWidget;
        chat->setObjectName(QStringLiteral("ticketChatPlaceholder"));
    }
    m_chat = chat;
    // Adding it to the layout makes the body its parent, so it is deleted along with the page.
    m_body->addWidget(chat, 1);
}

void TicketDetailScreen::goBack()
{
    Navigator *nav = NavigationService::instance().context();
    if (!nav)
        return;
    // The root navigator is told which path the close is for, while another kind of navigator
    // simply pops. With no navigator at all the click does nothing.
    if (auto *root = dynamic_cast<RootNavigator *>(nav))
        root->closePage(QStringLiteral("/app/support"));
    else
        nav->pop();
}
