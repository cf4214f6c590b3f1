/*
 * Shows the product page as one scrolling column below a header that stays in place. build()
 * creates the column from m_mobile and the stored version data, and resizeEvent calls it again
 * when the width crosses between the mobile and the wide layout. The constructor also sends one
 * version request; when it ends, the footer alone is replaced and versionLoaded is emitted.
 * Scrolling, resizing, showing and rebuilding all lead to checkReveals, which tells each
 * ScrollReveal how much of it is in view.
 */
#include "screens/intro/landing_screen.h"

#include "config/api_config.h"
#include "l10n/l10n.h"
#include "l10n/letter_spacing.h"
#include "widgets/common/plain_text.h"
#include "platform/ui/file_opener.h"
#include "providers/auth_provider.h"
#include "services/intro/landing_rules.h"
#include "services/router/navigator.h"
#include "utils/responsive_helper.h"
#include "widgets/common/toast_notification.h"
#include "widgets/intro/animated_background.h"
#include "widgets/intro/brand_mark.h"
#include "widgets/intro/card_grid.h"
#include "widgets/intro/device_3d_section.h"
#include "widgets/intro/globe_section.h"
#include "widgets/intro/landing_header.h"
#include "widgets/intro/landing_widgets.h"
#include "widgets/intro/platform_card.h"
#include "widgets/intro/scroll_reveal.h"

#include <QDate>
#include <QHBoxLayout>
#include <QLabel>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>

#include <memory>

using namespace LandingUi;

namespace {

// Makes a wrapping label that shows its content as plain text, coloured through the palette. The
// accessible name is taken from the raw content, so it stays free of tags when setLineHeight later
// turns the shown text into markup.
QLabel *text(const QString &content, const QFont &font, const QColor &colour, QWidget *parent,
             Qt::Alignment align = Qt::AlignCenter)
{
    auto *label = new QLabel(content, parent);
    label->setTextFormat(Qt::PlainText);
    label->setFont(font);
    label->setAlignment(align);
    label->setWordWrap(true);
    QPalette pal = label->palette();
    pal.setColor(QPalette::WindowText, colour);
    label->setPalette(pal);
    label->setAccessibleName(content);
    return label;
}

QColor landingWhite(double alpha)
{
    // Rounds to the nearest step: 0.40 becomes an alpha of 102.
    return QColor(255, 255, 255, int(std::lround(alpha * 255)));
}

// A label whose line height is `factor` times its font size.
void setLineHeight(QLabel *label, double factor)
{
    // Built from the escaped text, so it opts in to markup the one declared way (the
    // application's plain-text guard would otherwise show the tags).
    PlainText::allowMarkup(label, QStringLiteral("<div style=\"line-height:%1%;\">%2</div>")
                                      .arg(int(std::lround(factor * 100)))
                                      .arg(label->text().toHtmlEscaped().replace(QLatin1Char('\n'),
                                                                                 QStringLiteral("<br>"))));
}

} // namespace

LandingScreen::LandingScreen(Navigator *navigator, AuthProvider *auth, QWidget *parent)
    : QWidget(parent), m_navigator(navigator), m_auth(auth), m_http(new QNetworkAccessManager(this)),
      m_background(new AnimatedBackground(this)),
      _header(new LandingHeader(auth && auth->isSignedIn(), this)), m_scroll(new QScrollArea(this))
{
    setObjectName(QStringLiteral("landingScreen"));
    // Has to come before build(), whose labels ask for their fonts through landingFont.
    installFonts();
    QPalette pal = palette();
    pal.setColor(QPalette::Window, kPageColour);
    setPalette(pal);
    setAccessibleName(QStringLiteral("Orvela Scheduler"));

    // The two feature sections' content, in the language of this moment.
    m_sections = {
        {QStringLiteral("phone"), QStringLiteral("zoomIn"), false, L10n::tr("Simplify Your\nOffice Scheduling"),
         L10n::tr("Enterprise-grade scheduling system for modern offices.\nManage visits, room bookings, and capacity with real-time\nnotifications across all platforms."),
         L10n::tr("Enterprise Solution")},
        {QStringLiteral("notebook"), QStringLiteral("dramatic"), true, L10n::tr("Smart Features\nfor Modern Teams"),
         L10n::tr("Real-time availability, instant notifications, and\nintelligent scheduling powered by cutting-edge technology."),
         L10n::tr("Feature Rich")},
    };

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(_header);
    column->addWidget(m_scroll, 1);
    m_scroll->setObjectName(QStringLiteral("landingScroll"));
    m_scroll->setFrameShape(QFrame::NoFrame);
    // The content follows the viewport's width, so long texts wrap instead of running out to the
    // side, where there is no scroll bar.
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The viewport, the scroll area and the content all stay unfilled; a fill on one of them would
    // hide the drifting background.
    m_scroll->viewport()->setAutoFillBackground(false);
    m_scroll->setStyleSheet(QStringLiteral(
        "QScrollArea { background: transparent; }"
        "QScrollBar:vertical { background: transparent; width: 10px; margin: 2px; }"
        "QScrollBar::handle:vertical { background: rgba(255,255,255,0.18); border-radius: 3px; min-height: 40px; }"
        "QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical { height: 0; }"
        "QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical { background: transparent; }"));
    // The background is in no layout: it lies under its siblings and gets its size from
    // resizeEvent.
    m_background->lower();

    // The target is chosen at the moment of the press, so a sign-in that happens while the page is
    // open leads to /app instead of /login.
    connect(_header, &LandingHeader::buttonPressed, this, [this] {
        if (m_navigator)
            m_navigator->go(_header->signedIn() ? QStringLiteral("/app") : QStringLiteral("/login"));
    });
    if (m_auth)
        connect(m_auth, &AuthProvider::changed, this, &LandingScreen::onAuthChanged);
    connect(m_scroll->verticalScrollBar(), &QScrollBar::valueChanged, this, &LandingScreen::checkReveals);

    // A first guess from the width before layout; resizeEvent rebuilds the column if the real size
    // says otherwise.
    m_mobile = ResponsiveHelper::isMobile(width());
    build();
    // Comes after build(), whose first footer has no badge because m_loading is still true; the
    // reply swaps in a footer that may have one.
    _loadVersionInfo();
}

LandingScreen::~LandingScreen() = default;

void LandingScreen::onAuthChanged()
{
    // m_auth clears itself when the provider is destroyed, and no provider counts as signed out.
    _header->setSignedIn(m_auth && m_auth->isSignedIn());
}

QList<ScrollReveal *> LandingScreen::reveals() const
{
    // Searched for in the current content rather than kept in a list, so a rebuild leaves no
    // pointers to old widgets behind. Before the first build there is no content and the list is
    // empty.
    return m_scroll->widget() ? m_scroll->widget()->findChildren<ScrollReveal *>() : QList<ScrollReveal *>{};
}

void LandingScreen::build()
{
    _header->setMobile(m_mobile);
    // Has no parent until setWidget below hands it to the scroll area.
    auto *content = new QWidget;
    content->setObjectName(QStringLiteral("landingContent"));
    content->setAutoFillBackground(false);
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    for (int i = 0; i < m_sections.size(); ++i)
        column->addWidget(new Device3DSection(QStringLiteral("section_%1").arg(i), content));
    column->addWidget(new GlobeSection(true, true, content));
    column->addWidget(_buildDownloadSection());
    m_footer = _buildFooter();
    column->addWidget(m_footer);
    // Takes up the spare height when the page is shorter than the viewport, so the sections keep
    // their own heights.
    column->addStretch(1);
    // setWidget would delete the previous content at once. Taking it out first makes it ours, and
    // deleteLater then removes it after the current event, which may still be using its widgets.
    // On the first build this is null.
    QWidget *old = m_scroll->takeWidget();
    m_scroll->setWidget(content);
    if (old)
        old->deleteLater();
    // The new widgets get their places once control is back in the event loop; measured right now,
    // the fractions would come from unplaced widgets. With the page as context, the call is
    // dropped if the page goes first.
    QTimer::singleShot(0, this, &LandingScreen::checkReveals);
}

QWidget *LandingScreen::_buildDownloadSection()
{
    auto *section = new QWidget;
    section->setObjectName(QStringLiteral("downloadSection"));
    auto *column = new QVBoxLayout(section);
    column->setContentsMargins(m_mobile ? 24 : 80, m_mobile ? 60 : 120, m_mobile ? 24 : 80, m_mobile ? 60 : 120);
    column->setSpacing(0);

    const QString heading = L10n::tr("Download for Your Platform");
    QLabel *title = text(heading,
                         landingFont(kHeadingFamily, m_mobile ? 32 : 56, QFont::Bold,
                                     LetterSpacing::forText(heading, m_mobile ? -0.8 : -1.5)),
                         Qt::white, section);
    title->setObjectName(QStringLiteral("downloadTitle"));
    column->addWidget(new ScrollReveal(title, std::chrono::milliseconds(0)));
    column->addSpacing(m_mobile ? 12 : 16);
    QLabel *subtitle = text(L10n::tr("One app, every device. Seamless synchronization across all platforms."),
                            landingFont(kTextFamily, m_mobile ? 16 : 20), landingWhite(0.70), section);
    subtitle->setObjectName(QStringLiteral("downloadSubtitle"));
    // Wraps the text the label holds at this moment in markup with a line height of 160%, so it
    // must follow the text, and a later setText would undo it.
    setLineHeight(subtitle, 1.6);
    column->addWidget(new ScrollReveal(subtitle, std::chrono::milliseconds(200)));
    column->addSpacing(m_mobile ? 40 : 80);

    m_grid = new CardGrid(m_mobile);
    for (const Landing::PlatformCard &card : Landing::platformCards()) {
        auto *button = new PlatformCard(card, m_mobile);
        // The card is captured by copy, since the loop's reference may be gone long before a
        // click. An unavailable card ignores the click, and so does one whose action is neither of
        // the two below.
        connect(button, &QAbstractButton::clicked, this, [this, card] {
            if (!card.available)
                return;
            if (card.action == Landing::CardAction::signIn) {
                // Also for a signed-in user: the router then sends them home.
                if (m_navigator)
                    m_navigator->go(QStringLiteral("/login"));
            } else if (card.action == Landing::CardAction::download) {
                _launchDownload(Landing::downloadAddress(ApiConfig::baseUrl(), card));
            }
        });
        m_grid->addCard(button);
    }
    auto *gridRow = new QWidget;
    // The grid's stretch of 100 against 1 on either side gives it nearly the whole row until it
    // reaches its 1000 px maximum. Beyond that the sides share the rest equally: in a row of 1240
    // px each gets about 120, which keeps the grid centred.
    auto *row = new QHBoxLayout(gridRow);
    row->setContentsMargins(0, 0, 0, 0);
    row->addStretch(1);
    auto *reveal = new ScrollReveal(m_grid, std::chrono::milliseconds(400));
    reveal->setMaximumWidth(1000);
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    // The new policy replaces the wrapper's own, so this flag has to be set again; without it the
    // layout would not ask what height the cards need at a given width.
    policy.setHeightForWidth(true);
    reveal->setSizePolicy(policy);
    row->addWidget(reveal, 100);
    row->addStretch(1);
    column->addWidget(gridRow);
    return section;
}

QWidget *LandingScreen::_buildFooter()
{
    auto *footer = new QWidget;
    footer->setObjectName(QStringLiteral("landingFooter"));
    // Lets a plain QWidget draw the border from its style sheet. The rule names this widget's id,
    // which keeps the line off the labels inside.
    footer->setAttribute(Qt::WA_StyledBackground);
    footer->setStyleSheet(QStringLiteral("#landingFooter { border-top: 1px solid rgba(255,255,255,0.10); }"));
    const QString notice = L10n::trArgs("© %s Orvela Scheduler. All rights reserved.",
                                        {QDate::currentDate().year()});

    // After a swap or rebuild the old badge lives on until its delayed deletion. Clearing the
    // pointer first makes versionBadge() report none if this footer gets no badge.
    _badge = nullptr;
    // A badge needs three things: the request has ended, its reply gave version data, and
    // versionBadge() makes a non-empty text of it.
    if (!m_loading && m_versionInfo) {
        const QString content = Landing::versionBadge(*m_versionInfo);
        if (!content.isEmpty()) {
            _badge = new QLabel(content, footer);
            _badge->setObjectName(QStringLiteral("versionBadge"));
            _badge->setTextFormat(Qt::PlainText);
            _badge->setFont(landingFont(kTextFamily, m_mobile ? 9 : 11, QFont::Medium));
            _badge->setAccessibleName(content);
            // The values go in as radius, vertical padding and horizontal padding: 9, 4 and 10 on
            // mobile, 11, 6 and 12 on a wide page.
            _badge->setStyleSheet(QStringLiteral(
                                      "QLabel { color: rgba(255,255,255,0.5); background: rgba(255,255,255,0.05);"
                                      " border: 1px solid rgba(255,255,255,0.10); border-radius: %1px; padding: %2px %3px; }")
                                      .arg(m_mobile ? 9 : 11)
                                      .arg(m_mobile ? 4 : 6)
                                      .arg(m_mobile ? 10 : 12));
        }
    }

    if (!m_mobile) {
        auto *row = new QHBoxLayout(footer);
        row->setContentsMargins(80, 40, 80, 40);
        row->addWidget(new BrandMark(32, footer), 0, Qt::AlignVCenter);
        if (_badge) {
            row->addSpacing(20);
            row->addWidget(_badge, 0, Qt::AlignVCenter);
        }
        row->addStretch(1);
        row->addWidget(text(notice, landingFont(kTextFamily, 13), landingWhite(0.40), footer, Qt::AlignRight | Qt::AlignVCenter));
    } else {
        // The narrow footer stacks its lines: mark and badge centred between two stretches, then
        // the notice, then a line that the wide footer doesn't have.
        auto *column = new QVBoxLayout(footer);
        column->setContentsMargins(24, 32, 24, 32);
        column->setSpacing(0);
        auto *row = new QHBoxLayout;
        row->addStretch(1);
        row->addWidget(new BrandMark(28, footer), 0, Qt::AlignVCenter);
        if (_badge) {
            row->addSpacing(12);
            row->addWidget(_badge, 0, Qt::AlignVCenter);
        }
        row->addStretch(1);
        column->addLayout(row);
        column->addSpacing(16);
        column->addWidget(text(notice, landingFont(kTextFamily, 11), landingWhite(0.40), footer));
        column->addSpacing(4);
        column->addWidget(text(L10n::tr("Internal Project"), landingFont(kTextFamily, 11), landingWhite(0.40), footer));
    }
    return footer;
}

void LandingScreen::_loadVersionInfo()
{
    // A plain request: no session cookie, and no time limit of its own.
    QNetworkRequest request(QUrl(ApiConfig::baseUrl() + QStringLiteral("/version")));
    request.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
    // A redirect is not followed: the reply ends with its 3xx status, which goes to
    // versionFromReply like the others.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    QNetworkReply *reply = m_http->get(request);
    QPointer<LandingScreen> self(this);
    // The body is read as it comes and never past the cap: a longer one ends the
    // request, and nothing of it is kept.
    auto body = std::make_shared<QByteArray>();
    // Kept apart from the body because an oversized body is emptied, and by its length alone it
    // would then pass as a short one. Both handlers share the two values, which outlive this
    // method.
    auto overCap = std::make_shared<bool>(false);
    connect(reply, &QNetworkReply::readyRead, this, [reply, body, overCap] {
        if (*overCap)
            return;
        // Asks for one byte more than the cap allows, which is enough to notice an excess. If the
        // cap were 1000 with 990 bytes held, up to 11 would be read, and reaching 1001 ends the
        // request.
        body->append(reply->read(Landing::kMaxVersionBody + 1 - body->size()));
        if (body->size() > Landing::kMaxVersionBody) {
            *overCap = true;
            // The flag above is raised before abort(), because abort() can run the finished
            // handler before it returns.
            body->clear();
            reply->abort();
        }
    });
    connect(reply, &QNetworkReply::finished, this, [self, reply, body, overCap] {
        // Comes before the early return so that the reply is released on every path, and is
        // delayed because the reply is still emitting its signal.
        reply->deleteLater();
        if (!self)
            return;
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        // Any failure leaves the badge out and says nothing.
        if (reply->error() == QNetworkReply::NoError && !*overCap) {
            // Collects what arrived without a readyRead of its own, under the same limit. If this
            // pushes the body over the cap, the version stays unset.
            body->append(reply->read(Landing::kMaxVersionBody + 1 - body->size()));
            if (body->size() <= Landing::kMaxVersionBody)
                self->m_versionInfo = Landing::versionFromReply(status, *body);
        }
        // Must be set before _buildFooter() runs, which leaves the badge out while loading. A
        // failed request counts as ended too.
        self->m_loading = false;
        // Only the footer depends on it.
        if (self->m_footer && self->m_scroll->widget()) {
            // The cast relies on build() giving the content a QVBoxLayout.
            auto *column = static_cast<QVBoxLayout *>(self->m_scroll->widget()->layout());
            QWidget *old = self->m_footer;
            QWidget *fresh = self->_buildFooter();
            // The layout hands back the old footer's item, which is ours to delete.
            delete column->replaceWidget(old, fresh);
            old->deleteLater();
            self->m_footer = fresh;
        }
        // Comes last, after failures as well, so a listener already finds the final footer and
        // badge.
        Q_EMIT self->versionLoaded();
    });
}

void LandingScreen::_launchDownload(const QString &address)
{
    QPointer<LandingScreen> self(this);
    // Drops the message when the page has been destroyed or is no longer visible.
    auto toast = [self](const QString &message) {
        if (self && self->isVisible())
            ToastNotification::show(self, message, ToastType::error);
    };
    try {
        // Strict parsing rejects a malformed address instead of mending it, so it ends in the
        // first message below.
        const QUrl url(address, QUrl::StrictMode);
        const auto opener = FileOpener::instance();
        if (!url.isValid() || !opener->canOpenUrl(url.toString())) {
            toast(L10n::tr("Unable to open download link on this device"));
            return;
        }
        const OpenResult result = opener->openUrl(url.toString());
        if (!result.ok)
            toast(L10n::tr("Failed to start the download"));
    } catch (const std::exception &e) {
        toast(L10n::trArgs("Error opening download link: %s", {QString::fromUtf8(e.what())}));
    } catch (...) {
        // What was thrown is not a std::exception and carries no text to show, so a question mark
        // takes its place.
        toast(L10n::trArgs("Error opening download link: %s", {QStringLiteral("?")}));
    }
}

void LandingScreen::checkReveals()
{
    for (ScrollReveal *reveal : reveals())
        reveal->setVisibleFraction(reveal->visibleFractionIn(m_scroll->viewport()));
}

void LandingScreen::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    m_background->setGeometry(rect());
    const bool mobile = ResponsiveHelper::isMobile(this);
    // Only crossing the boundary rebuilds the column; within one side the layouts handle the new
    // size, and the existing widgets stay.
    if (mobile != m_mobile) {
        m_mobile = mobile;
        build();
    }
    // Needed without a rebuild too: a taller window uncovers more of the page while the scroll bar
    // may not move at all.
    QTimer::singleShot(0, this, &LandingScreen::checkReveals);
}

void LandingScreen::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Opening the page moves no scroll bar, so without this the sections already in view could
    // wait for the first scroll to be measured in their shown places.
    QTimer::singleShot(0, this, &LandingScreen::checkReveals);
}
