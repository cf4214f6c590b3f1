// The approvals queue and My Bookings while they load again, in the whole signed-in
// window against the stand-in: another user's change, a new request or a plain reload
// updates the cards where they stand. The cards that were there stay the same cards (so none plays
// its entrance again), a changed one shows its change, a new one is added, the keyboard
// stays on the card it was on and the list keeps its place.
#include "bookings/review_standin.h"
#include "bookings/section_place.h"
#include "screens/bookings/approvals_screen.h"
#include "screens/bookings/my_bookings_screen.h"
#include "services/realtime_service.h"
#include "services/ui/router/root_navigator.h"
#include "standin_service.h"
#include "support/program_fixture.h"
#include "support/standin_app.h"
#include "widgets/bookings/booking_card.h"
#include "widgets/bookings/booking_section.h"
#include "widgets/common/keyboard_access.h"

#include <QApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QtTest>

namespace {

// Finds a booking's card by id, or returns null when no listed card has it. The cast passes over
// widgets of other classes, so a mixed list can be searched.
BookingCard *cardOf(const QList<QWidget *> &cards, const QString &bookingId)
{
    for (QWidget *w : cards)
        if (auto *card = qobject_cast<BookingCard *>(w); card && card->booking().id() == bookingId)
            return card;
    return nullptr;
}

// Hands the channel's message to the program as the service would send it.
void deliver(const QString &type, const standin::HttpResponse &reply)
{
    const QJsonObject event{{QStringLiteral("type"), type},
                            {QStringLiteral("data"),
                             QJsonObject{{QStringLiteral("booking"), QJsonDocument::fromJson(reply.body).object()}}}};
    RealtimeService::instance()._handleMessage(QString::fromUtf8(QJsonDocument(event).toJson(QJsonDocument::Compact)));
}

} // namespace

// Each row starts its own program through the inherited fixture, makes one change and compares the
// widgets from before with those after. cleanup() stops the program even when a row fails.
class TestBookingListsReload : public QObject, public testsupport::SignedInProgram
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        testsupport::switchOffDelays();
        KeyboardAccess::install();
    }
    void cleanup() { stopProgram(); }

    void reloadKeepsCardsFocusAndPlace_data()
    {
        // The manager's queue, or the host's own bookings.
        QTest::addColumn<bool>("mine");
        QTest::addColumn<QString>("cause");
        // Two pages and three causes give six rows. In the test, a cause other than "change" or
        // "create" means a plain reload.
        for (const bool mine : {false, true}) {
            const char *page = mine ? "my bookings" : "approvals";
            QTest::addRow("%s: another user changes a request", page) << mine << QStringLiteral("change");
            QTest::addRow("%s: a new request arrives", page) << mine << QStringLiteral("create");
            QTest::addRow("%s: the list is reloaded", page) << mine << QStringLiteral("reload");
        }
    }
    void reloadKeepsCardsFocusAndPlace()
    {
        QFETCH(bool, mine);
        QFETCH(QString, cause);
        testsupport::ProgramStart start;
        start.service = reviewtest::serviceWithRequests(12);
        start.size = QSize(1280, 700);
        startProgram(start);
        signIn(mine ? QStringLiteral("ueli.user") : QStringLiteral("marco.manager"));
        nav()->go(mine ? QStringLiteral("/app/my-bookings") : QStringLiteral("/app/pending"));
        // Goes null if the screen is deleted, which the check after the reload relies on.
        QPointer<BookingListScreen> screen;
        // Reads the screen without a null test, so it may be called only once the screen has been
        // found.
        const auto loading = [&screen, mine] {
            return mine ? qobject_cast<MyBookingsScreen *>(screen.data())->isLoading()
                        : qobject_cast<ApprovalsScreen *>(screen.data())->isLoading();
        };
        // The assignment runs again on each try until the page exists. The order of the conditions
        // matters: a null screen stops the test before loading() would use it.
        QTRY_VERIFY((screen = mine ? static_cast<BookingListScreen *>(shown<MyBookingsScreen>())
                                   : static_cast<BookingListScreen *>(shown<ApprovalsScreen>()))
                    && !loading() && screen->shownView() == u"lists");
        settle();
        BookingSection *requests = screen->newRequestsSection();
        const QList<QWidget *> cards = requests->cards();
        const QList<QWidget *> history = screen->historySection()->cards();
        // Names are copied now because a card lost in the reload may already be deleted when its
        // failure message is put together.
        QStringList names;
        for (QWidget *c : cards)
            names << c->objectName();
        // Without a long queue and some history, the comparisons at the end would prove little.
        QVERIFY(cards.size() > 12);
        QVERIFY(!history.isEmpty());
        // The keyboard on a card in view, down the list.
        const reviewtest::SectionPlace at = reviewtest::scrollHalfway(requests);
        QVERIFY(at.bar);
        QScrollBar *bar = at.bar;
        const int place = at.place;
        QWidget *focused = at.card;
        QVERIFY(focused);
        // The focused card must not be the one that the "change" row renames, so focus is checked
        // on a card beside the change.
        QVERIFY(focused != cardOf(cards, QStringLiteral("b-queue-0")));
        focused->setFocus(Qt::TabFocusReason);
        QTRY_COMPARE(QApplication::focusWidget(), focused);
        // The signal is given by name because it is looked up on the real class, while the pointer
        // has the base type. The spy starts before the change, so no finished load is missed.
        QSignalSpy loaded(screen.data(), SIGNAL(loadFinished()));

        QString created;
        if (cause == u"change") {
            // The change is made at the service by a user other than the one signed in to the
            // window, so the program learns of it from the message delivered next.
            const auto reply = reviewtest::call(*service, "PATCH", "/api/bookings/b-queue-0",
                                                {{QStringLiteral("companyName"), QStringLiteral("Renamed Client")}},
                                                reviewtest::signIn(*service, QStringLiteral("ana.admin")));
            QCOMPARE(reply.status, 200);
            deliver(QStringLiteral("booking_updated"), reply);
        } else if (cause == u"create") {
            // The request is made as ueli.user, the host whose own bookings the "mine" rows show,
            // so it belongs in both lists.
            const auto reply = reviewtest::call(*service, "POST", "/api/bookings",
                                                reviewtest::visitRequest(40, QStringLiteral("Arriving Client")),
                                                reviewtest::signIn(*service, QStringLiteral("ueli.user")));
            QVERIFY2(reply.status == 200 || reply.status == 201, reply.body.constData());
            // The id stays empty for the other causes, and the checks below use that to decide
            // whether one more card is expected.
            created = reviewtest::object(reply).value(QStringLiteral("id")).toString();
            QVERIFY(!created.isEmpty());
            deliver(QStringLiteral("booking_created"), reply);
        } else if (mine) {
            qobject_cast<MyBookingsScreen *>(screen.data())->loadBookings(true);
        } else {
            qobject_cast<ApprovalsScreen *>(screen.data())->loadAllBookings();
        }
        QTRY_VERIFY(!loaded.isEmpty());
        settle();
        // The section pointer came from this screen, so the screen must still be there before the
        // section is used again.
        QVERIFY(screen);

        const QList<QWidget *> now = requests->cards();
        // Every card that was there is still there, the same widget.
        for (qsizetype i = 0; i < cards.size(); ++i)
            QVERIFY2(now.contains(cards[i]), qPrintable(names[i]));
        // Compares widget pointers in order, so a history card that was rebuilt or moved fails
        // here.
        QCOMPARE(screen->historySection()->cards(), history);
        // All the old cards were found above, so the exact size rules out extra cards: with 14
        // before, a created request gives 15 and the other causes leave 14.
        QCOMPARE(now.size(), cards.size() + (created.isEmpty() ? 0 : 1));
        if (!created.isEmpty())
            QVERIFY(cardOf(now, created));
        if (cause == u"change")
            QCOMPARE(cardOf(now, QStringLiteral("b-queue-0"))->titleLabel()->text(), QStringLiteral("Renamed Client"));
        QCOMPARE(QApplication::focusWidget(), focused);
        // The scroll value must be exactly the old one, also when a card was added.
        QCOMPARE(bar->value(), place);
    }
};

QTEST_MAIN(TestBookingListsReload)
#include "tst_booking_lists_reload.moc"
