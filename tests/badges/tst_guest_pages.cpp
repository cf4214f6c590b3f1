// The public guest pages against the stand-in: the attendee page with its image-rights
// gate (consent recorded, refused, already given), printing and saving the guest's
// badge, and the event invitation page. The attendee's requests never carry the
// signed-in user's session; the event page asks through the API client.
#include "badges/badge_fakes.h"
#include "app_start.h"
#include "config/api_config.h"
#include "l10n/l10n.h"
#include "models/attendee.h"
#include "models/booking.h"
#include "services/badges/badge_rules.h"
#include "utils/error_message.h"
#include "platform/reduced_motion.h"
#include "screens/badges/event_invite_screen.h"
#include "screens/badges/image_rights_gate.h"
#include "screens/badges/invite_screen.h"
#include "services/api_service.h"
#include "services/badges/guest_requests.h"
#include "service_modules.h"
#include "standin_service.h"
#include "bookings/review_standin.h"
#include "support/booking_bodies.h"
#include "support/fake_credential_store.h"
#include "support/standin_fixture.h"
#include "services/token_storage.h"
#include "widgets/badges/access_badge.h"
#include "widgets/common/toast_notification.h"
#include "widgets/common/theme.h"

#include <QJsonDocument>
#include <QScrollArea>
#include <QScrollBar>
#include <QLabel>
#include <QRegularExpression>
#include <QSet>
#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>

using testsupport::runTask;
using View = InviteScreen::View;

namespace {

class NoMotion : public ReducedMotion
{
public:
    bool enabled() const override { return true; }
};

QStringList toastsOn(QWidget *root)
{
    QStringList out;
    for (ToastCard *card : root->window()->findChildren<ToastCard *>())
        out << card->message();
    return out;
}

} // namespace

class TestGuestPages : public QObject
{
    Q_OBJECT

    std::unique_ptr<testsupport::StandinFixture> fx;
    std::shared_ptr<standin::StandinService> service;

    // An anonymous request from `address`, as the server hands it on.
    standin::HttpResponse guestFrom(const QString &address, const QByteArray &method, const QByteArray &target)
    {
        standin::HttpRequest r;
        r.method = method;
        r.target = target;
        r.peerAddress = address;
        if (method == "POST") {
            r.body = "{}";
            r.headers.append(qMakePair(QByteArray("Content-Type"), QByteArray("application/json")));
        }
        const auto reply = service->handle(r);
        return reply ? *reply : standin::HttpResponse::json(404, QJsonObject{});
    }
    std::shared_ptr<FakePrinter> printer;
    std::shared_ptr<FakeShare> share;
    std::unique_ptr<QWidget> window;

    InviteScreen *openInvite(const QString &code)
    {
        auto *screen = new InviteScreen(code, window.get());
        screen->resize(900, 900);
        window->show();
        return screen;
    }
    int count(const QByteArray &method, const QString &prefix) const
    {
        int n = 0;
        for (const auto &r : fx->server().receivedRequests())
            n += r.method == method && r.path().startsWith(prefix);
        return n;
    }

private Q_SLOTS:
    void initTestCase()
    {
        AppTheme::installFonts();
        TokenStorage::instance().setStore(std::make_shared<FakeCredentialStore>());
    }

    void init()
    {
        L10n::setLanguage(QStringLiteral("en"));
        ReducedMotion::setInstance(std::make_shared<NoMotion>());
        fx = std::make_unique<testsupport::StandinFixture>();
        QVERIFY(fx->isListening());
        service = std::make_shared<standin::StandinService>();
        fx->server().setHandler(service);
        ApiService::instance().resetForTesting();
        printer = std::make_shared<FakePrinter>();
        share = std::make_shared<FakeShare>();
        DocumentPrinter::setInstance(printer);
        Share::setInstance(share);
        window = std::make_unique<QWidget>();
        window->resize(900, 900);
    }

    void cleanup()
    {
        window.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // What the closed page still had asked is answered before the stand-in goes.
        QTRY_COMPARE(AppStart::detachedRunning(), 0);
        DocumentPrinter::setInstance(nullptr);
        Share::setInstance(nullptr);
        ReducedMotion::setInstance(nullptr);
        GuestRequests::setTimeoutForTesting(std::chrono::milliseconds(0));
        fx.reset();
    }

    void consentIsRecordedThenTheBadgeShows()
    {
        // A signed-in staff member on the same machine: the guest page must not use it.
        runTask(ApiService::instance().post("/api/auth/login", {{"email", "ana.admin"}, {"password", "Admin#2025x"}}));
        QVERIFY(ApiService::instance().sessionCookie());

        InviteScreen *screen = openInvite(QStringLiteral("K7Q2"));
        QTRY_COMPARE(screen->view(), View::gate);
        QLabel *ask = screen->gate()->findChild<QLabel *>("imageRightsAsk");
        QCOMPARE(ask->text(), QStringLiteral("Lena, we need your permission to use your image."));

        QTest::mouseClick(screen->gate()->findChild<QPushButton *>("imageRightsAccept"), Qt::LeftButton);
        QTRY_COMPARE(screen->view(), View::invitation);
        QCOMPARE(count("POST", "/api/bookings/attendee/K7Q2/image-rights"), 1);
        QCOMPARE(screen->findChild<QLabel *>("inviteWelcome")->text(), QStringLiteral("Welcome, Lena."));
        QVERIFY(screen->badge());
        QCOMPARE(screen->badge()->badge().position, std::optional<QString>(QStringLiteral("CIO")));
        QCOMPARE(screen->badge()->badge().company, QStringLiteral("Lakeside Bank"));
        QCOMPARE(screen->badge()->endTime(), QStringLiteral("12:00"));

        for (const auto &r : fx->server().receivedRequests())
            if (r.path().startsWith(QStringLiteral("/api/bookings/attendee/")))
                QVERIFY2(r.header("Cookie").isEmpty(), r.target.constData());

        // Reopening the link: consent is already on record, the badge shows at once.
        InviteScreen *again = openInvite(QStringLiteral("k7q2"));
        QTRY_COMPARE(again->view(), View::invitation);
        // The service answers a repeated consent without recording it twice.
        runTask(GuestRequests::acceptImageRights(QStringLiteral("K7Q2")));
    }

    void refusedConsentKeepsTheGateAndItsError()
    {
        InviteScreen *screen = openInvite(QStringLiteral("P3M9"));
        QTRY_COMPARE(screen->view(), View::gate);
        standin::HttpResponse refused = standin::HttpResponse::json(409, QJsonObject{{"error", "Not now"}});
        fx->server().scriptNextReply("POST", "/api/bookings/attendee/P3M9/image-rights", refused);
        ImageRightsGate *gate = screen->gate();
        auto *accept = gate->findChild<QPushButton *>("imageRightsAccept");
        QTest::mouseClick(accept, Qt::LeftButton);
        QVERIFY(!accept->isEnabled()); // saving: a second click cannot send again
        QCOMPARE(accept->text(), QStringLiteral("Saving…"));
        QVERIFY(gate->findChild<QWidget *>("imageRightsSpinner")->isVisibleTo(gate));
        QTRY_VERIFY(!gate->isSaving());
        QVERIFY(!gate->findChild<QWidget *>("imageRightsSpinner")->isVisibleTo(gate));
        QCOMPARE(screen->view(), View::gate);
        QCOMPARE(gate->errorMessage(), QStringLiteral("Could not save it. Check your connection and try again."));
        QVERIFY(accept->isEnabled());
        QCOMPARE(count("POST", "/api/bookings/attendee/P3M9/image-rights"), 1);

        // Declining and going back keeps the error in view.
        QTest::mouseClick(gate->findChild<QPushButton *>("imageRightsDecline"), Qt::LeftButton);
        QVERIFY(gate->declined());
        QTest::mouseClick(gate->findChild<QPushButton *>("imageRightsBack"), Qt::LeftButton);
        QVERIFY(!gate->declined());
        QVERIFY(gate->findChild<QWidget *>("imageRightsError")->isVisibleTo(gate));
    }

    // A guest on the keyboard alone: after a consent that was not saved, Enter again
    // tries again instead of declining; declining and going back keep the keyboard on the
    // card's button that switches back.
    void keyboardStaysOnTheGateCard()
    {
        InviteScreen *screen = openInvite(QStringLiteral("P3M9"));
        QTRY_COMPARE(screen->view(), View::gate);
        window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window.get()));
        standin::HttpResponse refused = standin::HttpResponse::json(409, QJsonObject{{"error", "Not now"}});
        fx->server().scriptNextReply("POST", "/api/bookings/attendee/P3M9/image-rights", refused);
        ImageRightsGate *gate = screen->gate();
        auto *accept = gate->findChild<QPushButton *>("imageRightsAccept");
        auto *decline = gate->findChild<QPushButton *>("imageRightsDecline");
        auto *back = gate->findChild<QPushButton *>("imageRightsBack");

        accept->setFocus(Qt::TabFocusReason);
        QTRY_VERIFY(accept->hasFocus());
        QTest::keyClick(accept, Qt::Key_Space);
        QVERIFY(gate->isSaving());
        QTRY_VERIFY(!gate->isSaving());
        QVERIFY(!gate->errorMessage().isEmpty());
        QVERIFY2(accept->hasFocus(), qPrintable(QApplication::focusWidget() ? QApplication::focusWidget()->objectName()
                                                                             : QStringLiteral("no widget")));

        decline->setFocus(Qt::TabFocusReason);
        QTest::keyClick(decline, Qt::Key_Space);
        QVERIFY(gate->declined());
        QVERIFY(back->hasFocus());
        QTest::keyClick(back, Qt::Key_Space);
        QVERIFY(!gate->declined());
        QVERIFY(decline->hasFocus());
        QCOMPARE(count("POST", "/api/bookings/attendee/P3M9/image-rights"), 1);
    }

    // Consent given by keys: the keyboard goes on to the invitation's first control, not
    // to the language menu above it.
    void keyboardGoesOnToTheInvitation()
    {
        InviteScreen *screen = openInvite(QStringLiteral("P3M9"));
        QTRY_COMPARE(screen->view(), View::gate);
        window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window.get()));
        auto *accept = screen->gate()->findChild<QPushButton *>("imageRightsAccept");
        accept->setFocus(Qt::TabFocusReason);
        QTRY_VERIFY(accept->hasFocus());
        QTest::keyClick(accept, Qt::Key_Space);
        QTRY_COMPARE(screen->view(), View::invitation);
        auto *invitation = screen->findChild<QScrollArea *>(QStringLiteral("inviteInvitation"));
        QVERIFY(invitation);
        QWidget *focus = QApplication::focusWidget();
        QVERIFY2(focus && invitation->isAncestorOf(focus) && focus->isVisible(),
                 qPrintable(focus ? focus->objectName() : QStringLiteral("no widget")));
    }

    // On a wide page the badge stands in a slot much wider than its card: the keyboard's
    // ring goes round the card, not round the slot.
    void theBadgeRingGoesRoundTheCard()
    {
        InviteScreen *screen = openInvite(QStringLiteral("P3M9"));
        QTRY_COMPARE(screen->view(), View::gate);
        QTest::mouseClick(screen->gate()->findChild<QPushButton *>("imageRightsAccept"), Qt::LeftButton);
        QTRY_COMPARE(screen->view(), View::invitation);
        AccessBadge *badge = screen->badge();
        QVERIFY(badge);
        QTRY_VERIFY(badge->width() > AccessBadge::kCardWidth + 40);
        const QMarginsF inset = badge->property("focusRingInset").value<QMarginsF>();
        const QRectF ring = QRectF(badge->rect()).marginsRemoved(inset);
        QVERIFY2(ring.width() <= AccessBadge::kCardWidth + 10,
                 qPrintable(QStringLiteral("a ring %1 wide round a card of %2").arg(ring.width()).arg(AccessBadge::kCardWidth)));
        QVERIFY(std::abs(ring.center().x() - badge->width() / 2.0) < 1);
    }

    // The accept button keeps its check icon and its whole text in every language: a
    // long translation wraps inside the button, which grows in height.
    void acceptButtonFitsItsText_data()
    {
        QTest::addColumn<QString>("language");
        for (const L10n::Language &language : L10n::supportedLanguages())
            QTest::newRow(qPrintable(language.code)) << language.code;
    }
    void acceptButtonFitsItsText()
    {
        QFETCH(QString, language);
        L10n::setLanguage(language);
        InviteScreen *screen = openInvite(QStringLiteral("K7Q2"));
        QTRY_COMPARE(screen->view(), View::gate);
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        auto *accept = screen->gate()->findChild<QPushButton *>("imageRightsAccept");
        auto *card = screen->gate()->findChild<QWidget *>("imageRightsCard");
        QCOMPARE(accept->text(), L10n::tr("I agree, show my badge"));
        QVERIFY(!accept->icon().isNull());
        QVERIFY(accept->height() >= 50);
        QVERIFY(card->rect().contains(QRect(accept->mapTo(card, QPoint()), accept->size())));
        // Nothing white is drawn into the button's rounded ends: neither the icon nor
        // the text is cut by its edges.
        const QImage shot = accept->grab().toImage();
        QList<int> inked;
        for (int x = 0; x < shot.width(); ++x) {
            bool any = false;
            for (int y = 0; y < shot.height() && !any; ++y)
                any = shot.pixelColor(x, y).blue() > 140;   // white on the orange fill
            if (any)
                inked << x;
        }
        QVERIFY(!inked.isEmpty());
        QVERIFY2(inked.first() >= 16 && inked.last() <= shot.width() - 16,
                 qPrintable(QStringLiteral("%1..%2 of %3").arg(inked.first()).arg(inked.last()).arg(shot.width())));
        // The check icon comes first, then a clear gap before the text.
        int gap = 0;
        for (int x = inked.first() + 10; x < inked.first() + 30; ++x)
            gap = inked.contains(x) ? gap : gap + 1;
        QVERIFY2(gap >= 4, qPrintable(QString::number(gap)));
    }

    // Declining shows the explanation as a short card of its own, its parts 14, 12 and
    // 20 pixels apart, not spread over the height of the request.
    void declineExplanationKeepsItsSpacing()
    {
        InviteScreen *screen = openInvite(QStringLiteral("K7Q2"));
        QTRY_COMPARE(screen->view(), View::gate);
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        ImageRightsGate *gate = screen->gate();
        auto *card = gate->findChild<QWidget *>("imageRightsCard");
        const int requestHeight = card->height();
        QTest::mouseClick(gate->findChild<QPushButton *>("imageRightsDecline"), Qt::LeftButton);
        QVERIFY(gate->declined());
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        auto at = [&](const char *name) {
            auto *w = gate->findChild<QWidget *>(QLatin1String(name));
            return w && w->isVisible() ? QRect(w->mapTo(card, QPoint()), w->size()) : QRect();
        };
        const QRect icon = at("imageRightsWhyIcon"), title = at("imageRightsWhyTitle"),
                    text = at("imageRightsWhyText"), back = at("imageRightsBack");
        QVERIFY(icon.isValid() && title.isValid() && text.isValid() && back.isValid());
        QCOMPARE(title.top() - icon.bottom() - 1, 14);
        QCOMPARE(text.top() - title.bottom() - 1, 12);
        QCOMPARE(back.top() - text.bottom() - 1, 20);
        // Each part is as tall as its text, not stretched to fill the request's height.
        for (const char *name : {"imageRightsWhyTitle", "imageRightsWhyText"}) {
            auto *l = gate->findChild<QLabel *>(QLatin1String(name));
            QCOMPARE(l->height(), l->heightForWidth(l->width()));
        }
        QVERIFY(card->height() < requestHeight);
        QVERIFY(!gate->findChild<QWidget *>("imageRightsAccept")->isVisible());
    }

    void badLinksShowTheInvalidView_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("sentPath");
        QTest::newRow("empty code") << "" << "/api/bookings/attendee/";
        QTest::newRow("unknown") << "ZZZZ" << "/api/bookings/attendee/ZZZZ";
        QTest::newRow("code that tries another route") << "../../auth/me" << "/api/bookings/attendee/..%2F..%2Fauth%2Fme";
    }
    void badLinksShowTheInvalidView()
    {
        QFETCH(QString, code);
        QFETCH(QString, sentPath);
        InviteScreen *screen = openInvite(code);
        QTRY_COMPARE(screen->view(), View::invalid);
        bool sent = false;
        for (const auto &r : fx->server().receivedRequests())
            sent = sent || QString::fromUtf8(r.target) == sentPath;
        QVERIFY2(sent, qPrintable(sentPath));
    }

    void replyWithoutNameOrTimesUsesDefaults()
    {
        const QJsonObject reply{{"id", "a-9"}, {"position", QJsonValue()}, {"role", "Guest"},
                                {"imageRightsAccepted", true},
                                {"booking", QJsonObject{{"id", "b-9"}, {"date", "2026-05-04T00:00:00.000Z"}}}};
        fx->server().scriptNextReply("GET", "/api/bookings/attendee/X1", standin::HttpResponse::json(200, reply));
        InviteScreen *screen = openInvite(QStringLiteral("X1"));
        QTRY_COMPARE(screen->view(), View::invitation);
        const BadgeInfo b = screen->badge()->badge();
        QCOMPARE(b.position, std::optional<QString>(QStringLiteral("Guest")));
        QCOMPARE(b.startTime, QStringLiteral("09:00"));
        QCOMPARE(screen->badge()->endTime(), QStringLiteral("12:00"));
        QCOMPARE(screen->findChild<QLabel *>("inviteDetail1")->text(), QString());
        QCOMPARE(screen->findChild<QLabel *>("inviteWelcome")->text(), QStringLiteral("Welcome, ."));

        runTask(screen->downloadPdf());
        QCOMPARE(share->fileNames, QStringList{QStringLiteral("orvela-badge-badge.pdf")});
        QVERIFY(share->files.first().startsWith("%PDF"));
        runTask(screen->printBadge());
        QCOMPARE(printer->jobs, QStringList{QStringLiteral("Document")});
        QCOMPARE(printer->documents.size(), 1);
    }

    // The guest's own badge and the hosts' badges of the same visit end at the same
    // time and give the same length, whatever hours the booking holds.
    void guestBadgeEndsWhenTheHostsBadgesDo_data()
    {
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("end");
        QTest::addColumn<QString>("duration");
        QTest::addColumn<QString>("shownEnd");
        QTest::addColumn<QString>("shownLength");
        QTest::newRow("all day") << "08:00" << "19:00" << "EIGHT_HOURS" << "19:00" << "11h";
        QTest::newRow("half past") << "09:30" << "11:00" << "TWO_HOURS" << "11:00" << "1h30";
        QTest::newRow("morning") << "09:00" << "12:00" << "THREE_HOURS" << "12:00" << "3h";
    }
    void guestBadgeEndsWhenTheHostsBadgesDo()
    {
        QFETCH(QString, start);
        QFETCH(QString, end);
        QFETCH(QString, duration);
        runTask(ApiService::instance().post("/api/auth/login", {{"email", "ueli.user"}, {"password", "User#2025xy"}}));
        const QJsonObject body{
            {"kind", "EVENT"}, {"engagementType", "ORVELA_VISIT"}, {"duration", duration}, {"requesterName", "Ueli"},
            {"employeeId", "100234"}, {"vertical", "OTHERS"}, {"organizationName", "Ribeirão Têxtil S.A."},
            {"organizationType", "OTHER"}, {"organizationTypeOther", "Fair"}, {"eventName", "Fair"},
            {"targetAudience", QJsonArray{"EXECUTIVES"}}, {"date", "2030-03-04"}, {"eventDates", QJsonArray{"2030-03-04"}},
            {"startTime", start}, {"endTime", end}, {"requiresAlignmentCall", false}, {"expectedAttendees", 1},
            {"companyName", "Ribeirão Têxtil S.A."}, {"accountName", "Ribeirão Têxtil S.A."},
            {"attendees", QJsonArray{QJsonObject{{"name", "Rita Moura"}, {"email", "rita@x.io"}}}}};
        const QJsonObject created = runTask(ApiService::instance().post("/api/bookings", body));
        const Booking booking = Booking::fromJson(created);
        const Attendee guest = booking.attendees()->first();
        const BadgeInfo host = BadgeRules::forAttendee(guest, booking);
        runTask(GuestRequests::acceptImageRights(*guest.shortCode()));

        InviteScreen *screen = openInvite(*guest.shortCode());
        QTRY_COMPARE(screen->view(), View::invitation);
        const BadgeInfo own = screen->badge()->badge();
        QTEST(BadgeRules::endTime(own), "shownEnd");
        QTEST(BadgeRules::durationValue(own), "shownLength");
        QCOMPARE(BadgeRules::endTime(own), BadgeRules::endTime(host));
        QCOMPARE(BadgeRules::durationValue(own), BadgeRules::durationValue(host));
        QCOMPARE(BadgeRules::durationSublabel(own), BadgeRules::durationSublabel(host));
    }

    void printAndSaveFailuresAreShown()
    {
        runTask(GuestRequests::acceptImageRights(QStringLiteral("P3M9")));
        InviteScreen *screen = openInvite(QStringLiteral("P3M9"));
        QTRY_COMPARE(screen->view(), View::invitation);
        printer->fail = true;
        share->fail = true;
        runTask(screen->printBadge());
        runTask(screen->downloadPdf());
        const QStringList toasts = toastsOn(screen);
        // The toasts carry the one error function's words for each failure.
        const auto failure = [](const char *prefix, const char *what) {
            return L10n::trArgs(prefix, {mensagemDeErro(std::runtime_error(what), ServiceMessage::asItStands)});
        };
        QVERIFY2(toasts.contains(failure("Could not print badges: %s", "printer on fire")), qPrintable(toasts.join('|')));
        QVERIFY(toasts.contains(failure("Could not export badges: %s", "disk full")));
        QVERIFY(!screen->isBusy());
        QVERIFY(screen->findChild<QPushButton *>("invitePrintButton")->isEnabled());
    }

    void eventPageShowsTheProgramme()
    {
        runTask(ApiService::instance().post("/api/auth/login", {{"email", "ana.admin"}, {"password", "Admin#2025x"}}));
        auto *screen = new EventInviteScreen(QStringLiteral("ORV-DEMO-DAY"), window.get());
        window->show();
        QTRY_COMPARE(screen->view(), EventInviteScreen::View::shown);
        QCOMPARE(screen->filmProgress(), 1.0); // reduced motion: everything at once
        QCOMPARE(screen->findChild<QLabel *>("eventInviteTitle")->text(), QStringLiteral("Orvela Innovation Day"));
        QCOMPARE(screen->findChild<QLabel *>("eventInviteKicker")->text(), QStringLiteral("YOU ARE INVITED"));
        QCOMPARE(screen->findChildren<QLabel *>("eventInviteDayHeading").size(), 2);
        QCOMPARE(screen->findChildren<QLabel *>("eventInviteBlockArea").size(), 4); // the fifth has no area
        QVERIFY(screen->findChild<QPushButton *>("eventInviteGoogle"));
        QVERIFY(screen->findChild<QPushButton *>("eventInviteOutlook"));
        // The wordmark closes the page with the brand's orange dot after it.
        auto *dot = screen->findChild<QWidget *>("eventInviteWordmarkDot");
        QVERIFY(dot && dot->isVisible());
        const QImage drawn = dot->grab().toImage();
        QCOMPARE(drawn.pixelColor(drawn.width() / 2, drawn.height() / 2), QColor(0xF0, 0x5E, 0x1B));
        // The event page asks through the API client: its headers and the held cookie.
        int asked = 0;
        for (const auto &r : fx->server().receivedRequests())
            if (r.path().startsWith(QStringLiteral("/api/public/"))) {
                ++asked;
                QCOMPARE(r.header("Content-Type"), QByteArray("application/json"));
                QCOMPARE(QString::fromUtf8(r.header("Cookie")), *ApiService::instance().sessionCookie());
            }
        QCOMPARE(asked, 1);
    }

    // In a small window the page scrolls as one column: at the bottom the programme has
    // moved up with the rest and the calendar buttons are in view, drawn where they are.
    void eventPageScrollsAsOneColumn_data()
    {
        QTest::addColumn<bool>("motion");
        QTest::newRow("reduced motion") << false;
        QTest::newRow("with its entrance") << true;
    }
    void eventPageScrollsAsOneColumn()
    {
        QFETCH(bool, motion);
        if (motion)
            ReducedMotion::setInstance(nullptr);
        window->resize(900, 700);
        auto *screen = new EventInviteScreen(QStringLiteral("ORV-DEMO-DAY"), window.get());
        screen->resize(900, 700);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        QTRY_COMPARE(screen->view(), EventInviteScreen::View::shown);
        QTRY_COMPARE(screen->filmProgress(), 1.0);
        auto *scroll = screen->findChild<QScrollArea *>(QStringLiteral("eventInviteContent"));
        QVERIFY(scroll);
        QWidget *viewport = scroll->viewport();
        QScrollBar *bar = scroll->verticalScrollBar();
        QVERIFY2(bar->maximum() > 0, "the page is taller than a 700 pixel window");
        auto *program = screen->findChild<QWidget *>(QStringLiteral("eventInviteProgram"));
        QVERIFY(program);
        QTest::qWait(20);
        const int programTop = program->mapTo(viewport, QPoint()).y();

        bar->setValue(bar->maximum());
        QCoreApplication::processEvents();
        // Everything moved up together: the programme by as much as the scroll.
        QCOMPARE(program->mapTo(viewport, QPoint()).y(), programTop - bar->maximum());
        for (const char *name : {"eventInviteGoogle", "eventInviteOutlook"}) {
            auto *b = screen->findChild<QPushButton *>(QLatin1String(name));
            QVERIFY(b);
            const QRect at(b->mapTo(viewport, QPoint()), b->size());
            QVERIFY2(viewport->rect().contains(at), name);
        }
        // And they are drawn there: the buttons' white outline and label, and the last
        // block of the programme, show in the viewport at their places (an item drawn
        // through a graphics effect inside the scroll area was drawn lower, cut off,
        // leaving a gap and the buttons unseen).
        const QImage shown = viewport->grab().toImage();
        const auto inkIn = [&](QWidget *w) {
            const QRect at = QRect(w->mapTo(viewport, QPoint()), w->size()).intersected(viewport->rect());
            int ink = 0;
            for (int y = at.top(); y <= at.bottom(); ++y)
                for (int x = at.left(); x <= at.right(); ++x)
                    ink += qGray(shown.pixel(x, y)) > 150;
            return ink;
        };
        const auto titles = screen->findChildren<QLabel *>(QStringLiteral("eventInviteBlockTitle"));
        QVERIFY(!titles.isEmpty());
        QVERIFY2(inkIn(titles.last()) > 20, qPrintable(titles.last()->text()));
        for (const char *name : {"eventInviteGoogle", "eventInviteOutlook"})
            QVERIFY2(inkIn(screen->findChild<QPushButton *>(QLatin1String(name))) > 50, name);
        QTRY_COMPARE(AppStart::detachedRunning(), 0);
    }

    // Spaced capitals and tightened headings keep their spacing in Latin scripts only:
    // Tamil and Malayalam letters join into syllables that spacing would pull apart.
    void letterSpacingFollowsTheScript_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("label");
        QTest::addColumn<double>("spacing");
        for (const char *l : {"en", "fr", "ta", "ml"}) {
            const bool latin = QByteArray(l) == "en" || QByteArray(l) == "fr";
            QTest::addRow("%s, invitation kicker", l) << QString::fromLatin1(l) << "eventInviteKicker" << (latin ? 3.0 : 0.0);
            QTest::addRow("%s, programme heading", l) << QString::fromLatin1(l) << "eventInviteProgramHeading" << (latin ? 3.0 : 0.0);
            QTest::addRow("%s, badge kicker", l) << QString::fromLatin1(l) << "inviteKicker" << (latin ? 3.0 : 0.0);
            QTest::addRow("%s, gate title", l) << QString::fromLatin1(l) << "imageRightsTitle" << (latin ? -0.3 : 0.0);
        }
    }
    void letterSpacingFollowsTheScript()
    {
        QFETCH(QString, language);
        QFETCH(QString, label);
        QFETCH(double, spacing);
        L10n::setLanguage(language);
        QWidget *page = nullptr;
        if (label.startsWith(u"eventInvite")) {
            auto *screen = new EventInviteScreen(QStringLiteral("ORV-DEMO-DAY"), window.get());
            QTRY_COMPARE(screen->view(), EventInviteScreen::View::shown);
            page = screen;
        } else if (label == u"inviteKicker") {
            standin::HttpResponse accepted = standin::HttpResponse::json(
                200, QJsonObject{{"name", "Lena Ford"}, {"imageRightsAccepted", true},
                                 {"booking", QJsonObject{{"date", "2026-03-10"}}}});
            fx->server().scriptNextReply("GET", "/api/bookings/attendee/K7Q2", accepted);
            InviteScreen *screen = openInvite(QStringLiteral("K7Q2"));
            QTRY_COMPARE(screen->view(), View::invitation);
            page = screen;
        } else {
            InviteScreen *screen = openInvite(QStringLiteral("K7Q2"));
            QTRY_COMPARE(screen->view(), View::gate);
            page = screen;
        }
        window->show();
        auto *l = page->findChild<QLabel *>(label);
        QVERIFY(l);
        QVERIFY(!l->text().isEmpty());
        l->ensurePolished();
        // A font keeps its spacing in 1/64 pixel steps.
        QVERIFY2(qAbs(l->font().letterSpacing() - spacing) < 0.02, qPrintable(QString::number(l->font().letterSpacing())));
    }

    // The event picture sits at the top of the page, faint, and fades out downwards.
    void eventPagePictureFadesOut()
    {
        const QImage picture = EventInviteScreen::backdrop(800);
        QCOMPARE(picture.width(), 800);
        QVERIFY(picture.height() > 400);
        const auto alphaAt = [&](double share) {
            int most = 0;
            const int y = qMin(picture.height() - 1, int(share * picture.height()));
            for (int x = 0; x < picture.width(); x += 7)
                most = qMax(most, qAlpha(picture.pixel(x, y)));
            return most;
        };
        QCOMPARE(alphaAt(0.02), 56); // 22 %
        QCOMPARE(alphaAt(0.34), 56);
        QVERIFY(alphaAt(0.65) > 20 && alphaAt(0.65) < 36); // half way down the fade
        QCOMPARE(alphaAt(0.96), 0);

        // On the page: drawn at the top, black below its fade and at the sides of the glow.
        EventInviteScreen page(QStringLiteral("ORV-DEMO-DAY"));
        page.resize(800, 1400);
        const QImage shown = page.grab().toImage();
        const QColor top = shown.pixelColor(5, 10);
        QVERIFY2(top != QColor(Qt::black) && top.red() < 70 && top.green() < 70 && top.blue() < 70,
                 qPrintable(top.name()));
        QCOMPARE(shown.pixelColor(5, int(picture.height() * 0.97)), QColor(Qt::black));
        QCOMPARE(shown.pixelColor(5, 1390), QColor(Qt::black));
    }

    // A guest's link holds their short code: codes never repeat, and are too long and
    // too random to reach another guest's badge by trying.
    void shortCodesAreUniqueAndLong()
    {
        standin::detail::ServiceState s;
        QJsonArray attendees{QJsonObject{{"id", "a-0"}, {"shortCode", "abcdefghjk"}}};
        s.bookings << QJsonObject{{"id", "b-1"}, {"attendees", attendees}};
        QSet<QString> seen{QStringLiteral("ABCDEFGHJK")};
        const QRegularExpression shape(QStringLiteral("^[23456789ABCDEFGHJKMNPQRSTVWXYZ]{10}$"));
        for (int i = 0; i < 500; ++i) {
            const QString code = standin::detail::newAttendeeShortCode(s);
            QVERIFY2(shape.match(code).hasMatch(), qPrintable(code));
            QVERIFY2(!seen.contains(code), qPrintable(code));
            seen.insert(code);
            attendees.append(QJsonObject{{"id", QStringLiteral("a-%1").arg(i + 1)}, {"shortCode", code}});
            s.bookings[0].insert("attendees", attendees);
        }
    }

    // A new attendee's identifier opens their page as the short code does: it is random
    // and long, not a count that the next guest's page follows from.
    void attendeeIdsCannotBeWalked()
    {
        const QString token = reviewtest::signIn(*service, QStringLiteral("ueli.user"));
        QJsonObject body = testsupport::visitBody(testsupport::bookableDay(90), QStringLiteral("Walk Co"));
        QJsonArray attendees;
        for (const char *name : {"Ann Lee", "Bo Chen", "Cy Diaz"})
            attendees.append(QJsonObject{{"name", name}, {"email", QString::fromLatin1(name).remove(u' ') + "@example.com"}});
        body.insert("attendees", attendees);
        body.insert("expectedAttendees", 3);
        const auto made = reviewtest::call(*service, "POST", "/api/bookings", body, token);
        QCOMPARE(made.status, 201);
        const QJsonArray stored = reviewtest::object(made).value("attendees").toArray();
        QCOMPARE(stored.size(), 3);
        const QRegularExpression shape(QStringLiteral("^a-[0-9a-f]{24}$"));
        QSet<QString> seen;
        for (const QJsonValue &a : stored) {
            const QString id = a.toObject().value("id").toString();
            QVERIFY2(shape.match(id).hasMatch(), qPrintable(id));
            QVERIFY2(!seen.contains(id), qPrintable(id));
            seen.insert(id);
            const auto page = guestFrom(QStringLiteral("198.51.100.7"), "GET", "/api/bookings/attendee/" + id.toUtf8());
            QCOMPARE(page.status, 200);
            QCOMPARE(reviewtest::object(page).value("name").toString(), a.toObject().value("name").toString());
        }
    }

    // Trying codes or identifiers on the public guest routes from one address is held
    // after thirty a minute; other addresses are served meanwhile, and the address
    // again a minute later.
    void guestRoutesAreLimitedPerAddress_data()
    {
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QByteArray>("guess");
        QTest::addColumn<QByteArray>("real");
        QTest::newRow("badge page") << QByteArray("GET") << QByteArray("/api/bookings/attendee/a-0123456789abcdef01234567")
                                    << QByteArray("/api/bookings/attendee/K7Q2");
        QTest::newRow("consent") << QByteArray("POST") << QByteArray("/api/bookings/attendee/ZZZZZZZZZZ/image-rights")
                                 << QByteArray("/api/bookings/attendee/K7Q2");
        QTest::newRow("event page") << QByteArray("GET") << QByteArray("/api/public/event/NOT-AN-EVENT")
                                    << QByteArray("/api/public/event/ORV-DEMO-DAY");
    }
    void guestRoutesAreLimitedPerAddress()
    {
        QFETCH(QByteArray, method);
        QFETCH(QByteArray, guess);
        QFETCH(QByteArray, real);
        QDateTime now = QDateTime::currentDateTimeUtc();
        service->setClock([&now] { return now; });
        const QString busy = QStringLiteral("203.0.113.9");
        int missed = 0, held = 0;
        for (int i = 0; i < 40; ++i) {
            const int status = guestFrom(busy, method, guess).status;
            missed += status == 404;
            held += status == 429;
        }
        QCOMPARE(missed, 30);
        QCOMPARE(held, 10);
        // The right code from that address is held too; another address is served.
        QCOMPARE(guestFrom(busy, "GET", real).status, 429);
        QCOMPARE(guestFrom(QStringLiteral("198.51.100.7"), "GET", real).status, 200);
        now = now.addSecs(61);
        QCOMPARE(guestFrom(busy, "GET", real).status, 200);
    }

    void eventFailures_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("drop");
        QTest::addColumn<int>("view");
        QTest::newRow("message names it") << 400 << QByteArray("{\"error\":\"Event not found\"}") << false
                                          << int(EventInviteScreen::View::notFound);
        QTest::newRow("404 naming it") << 404 << QByteArray("{\"message\":\"Event not found\"}") << false
                                       << int(EventInviteScreen::View::notFound);
        // A bare 404 says nothing about the event: the page could not load it.
        QTest::newRow("404 empty body") << 404 << QByteArray() << false << int(EventInviteScreen::View::failed);
        QTest::newRow("server error") << 500 << QByteArray("{\"error\":\"boom\"}") << false
                                      << int(EventInviteScreen::View::failed);
        QTest::newRow("unreadable body") << 200 << QByteArray("<html>") << false << int(EventInviteScreen::View::failed);
        // The API client's reading of the reply: a message under "error" as an object.
        QTest::newRow("error object naming it") << 410 << QByteArray(R"({"error":{"message":"Event not found"}})") << false
                                                << int(EventInviteScreen::View::notFound);
    }
    void eventFailures()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(bool, drop);
        QFETCH(int, view);
        standin::HttpResponse reply;
        reply.status = status;
        reply.body = body;
        reply.dropConnection = drop;
        reply.headers = {{"Content-Type", "application/json"}};
        fx->server().scriptNextReply("GET", "/api/public/event/a b/c", reply);
        auto *screen = new EventInviteScreen(QStringLiteral("a b/c"), window.get());
        QTRY_COMPARE(int(screen->view()), view);
        const QString message = screen->findChild<QLabel *>("eventInviteMessage")->text();
        QCOMPARE(message, screen->view() == EventInviteScreen::View::notFound
                              ? QStringLiteral("This invite is no longer available.")
                              : QStringLiteral("Could not load this section."));
        QCOMPARE(QString::fromUtf8(fx->server().receivedRequests().last().target),
                 QStringLiteral("/api/public/event/a%20b%2Fc"));
    }
};

QTEST_MAIN(TestGuestPages)
#include "tst_guest_pages.moc"
