// A manager's day through the assembled program: Marco approves a new request from
// Pending, opens the business area of an engagement under My Area, declares what it
// needs in its budget, reads its day agenda, ticks its checklist and signs the area off;
// then he opens the dashboards and changes the period of the statistics. Marco signs
// out with a panel open and support staff sign in at the same window to nothing of his
// session.
#include "journeys/journey_driver.h"
#include "support/standin_app.h"

#include "screens/areas/area_approval_panel.h"
#include "screens/bookings/booking_details_screen.h"
#include "screens/bookings/booking_list_screen.h"
#include "services/bookings/booking_details_rules.h"
#include "widgets/bookings/booking_card.h"
#include "widgets/bookings/booking_section.h"

#include <QJsonArray>
#include <QLabel>
#include <QPushButton>

using namespace journeys;

class TestManagerDay : public QObject, public JourneyProgram
{
    Q_OBJECT

    // The engagement whose business area Marco holds and has not signed yet.
    static constexpr const char *kAreaBooking = "b-area-2";

    // A booking as the service holds it now.
    QJsonObject stored(const QString &bookingId) const
    {
        const QString session = reviewtest::signIn(*service, QStringLiteral("ana.admin"));
        return reviewtest::object(
            reviewtest::call(*service, "GET", "/api/bookings/" + bookingId.toUtf8(), {}, session));
    }

    // The business area's record of the area booking as the service holds it now.
    QJsonObject businessRecord() const
    {
        const QString session = reviewtest::signIn(*service, QStringLiteral("marco.manager"));
        const QJsonObject all = reviewtest::object(
            reviewtest::call(*service, "GET", QByteArray("/api/areas/") + kAreaBooking, {}, session));
        for (const QJsonValue &v : all.value(QStringLiteral("data")).toArray())
            if (v.toObject().value(QStringLiteral("area")).toString() == u"BUSINESS")
                return v.toObject();
        return {};
    }

    // The statistics requests the dashboards sent so far.
    QList<QByteArray> statsRequests() const
    {
        QList<QByteArray> out;
        for (const auto &r : fx->server().receivedRequests())
            if (r.method == "GET" && r.path().startsWith(QLatin1String("/api/dashboard/stats")))
                out << r.target;
        return out;
    }

    // Opens `entry` of a list that is one Tab stop walked by Up and Down (`stop` names
    // a member Tab can land on): a click on it, or Tab to the list, the arrows to the
    // entry, then Enter.
    void openInList(QWidget *entry, const QString &stop, QWidget *within = nullptr)
    {
        if (!byKeys()) {
            if (QWidget *w = reachable(entry->objectName(), entry->accessibleName(), within); w && w != entry)
                QFAIL("another entry of the same name is the one a click reaches");
            QTest::mouseClick(entry, Qt::LeftButton, {}, entry->rect().center());
            return;
        }
        handActivationBack();
        QVERIFY2(testsupport::tabTo(stop) || testsupport::tabTo(stop, nullptr, {}, true),
                 qPrintable(testsupport::focusDescription()));
        for (int key : {Qt::Key_Down, Qt::Key_Up})
            for (int i = 0; i < 30 && QApplication::focusWidget() != entry; ++i)
                testsupport::press(key);
        QVERIFY2(QApplication::focusWidget() == entry, qPrintable(testsupport::focusDescription()));
        testsupport::press(Qt::Key_Return);
    }

    // The queue card of the booking whose client is `company`.
    QWidget *queueCard(const QString &company) const
    {
        for (QWidget *card : window->findChildren<QWidget *>(QStringLiteral("areaQueueCard"))) {
            if (!card->isVisible())
                continue;
            for (QLabel *l : card->findChildren<QLabel *>())
                if (l->text().contains(company))
                    return card;
        }
        return nullptr;
    }

private Q_SLOTS:
    // Animations, page transitions and drawer delays end at once.
    void initTestCase() { testsupport::switchOffDelays(); }
    void init()
    {
        const QDateTime fixed = testsupport::weekdayAhead();
        startProgram([fixed] { return fixed; });
    }
    void cleanup() { stopProgram(); }

    void approveSignOffDashboardsThenSwitch_data() { inputAndLanguageRows(QStringLiteral("ta")); }
    void approveSignOffDashboardsThenSwitch()
    {
        QFETCH(Input, mode);
        QFETCH(QString, language);
        input = mode;
        chooseLanguage(language);
        JOURNEY_STOP_ON_FAILURE();

        signIn(QStringLiteral("marco.manager"));
        JOURNEY_STOP_ON_FAILURE();

        // ---- a new request approved from Pending.
        openFromMenu("Pending", QStringLiteral("/app/pending"));
        JOURNEY_STOP_ON_FAILURE();
        BookingListScreen *pending = nullptr;
        QTRY_VERIFY((pending = window->findChild<BookingListScreen *>()) && pending->isVisible());
        QTRY_COMPARE(pending->shownView(), QStringLiteral("lists"));
        BookingCard *card = nullptr;
        for (QWidget *w : pending->newRequestsSection()->cards())
            if (!card)
                card = qobject_cast<BookingCard *>(w);
        QVERIFY2(card, "no new request to approve");
        const QString bookingId = card->objectName().section(u'_', 1);
        QVERIFY(stored(bookingId).value(QStringLiteral("status")).toString() != u"APPROVED");
        openInList(card, pending->newRequestsSection()->cards().first()->objectName());
        JOURNEY_STOP_ON_FAILURE();
        BookingDetailsScreen *details = nullptr;
        QTRY_VERIFY((details = window->findChild<BookingDetailsScreen *>()) && details->isVisible());
        QTRY_VERIFY(details->actionButton(BookingDetails::DetailsAction::approve));
        AdaptivePanel *drawer = topPanel();
        QWidget *approve = details->actionButton(BookingDetails::DetailsAction::approve);
        use(approve->objectName(), approve->accessibleName(), drawer, Qt::Key_Return);
        JOURNEY_STOP_ON_FAILURE();
        QTRY_VERIFY(topPanel() != drawer && named(QStringLiteral("confirmYes"), {}, topPanel()));
        use(QStringLiteral("confirmYes"), {}, topPanel(), Qt::Key_Return);
        JOURNEY_STOP_ON_FAILURE();
        QTRY_COMPARE(stored(bookingId).value(QStringLiteral("status")).toString(), QStringLiteral("APPROVED"));
        QTRY_VERIFY(!toasts().isEmpty());
        settle();
        while (AdaptivePanel *open = topPanel()) {
            use(QStringLiteral("closeButton"), {}, open);
            JOURNEY_STOP_ON_FAILURE();
            QTRY_VERIFY(topPanel() != open);
        }
        // The approved booking leaves the new requests.
        QTRY_VERIFY(!named(QStringLiteral("bookingCard_") + bookingId, {}, pending->newRequestsSection()));

        // ---- the business area: a budget item, the agenda read, the checklist, the sign-off.
        const QString company = QStringLiteral("Pinecrest Outdoor");
        const QString need = QStringLiteral("Shelf mock-ups");
        openFromMenu("My Area", QStringLiteral("/app/my-area"));
        JOURNEY_STOP_ON_FAILURE();
        QWidget *queued = nullptr;
        QTRY_VERIFY2((queued = queueCard(company)), qPrintable(spoken()));
        QWidget *row = nullptr;
        QTRY_VERIFY((row = named(QStringLiteral("areaQueueRow_BUSINESS"), {}, queued)));
        openInList(row, row->objectName(), queued);
        JOURNEY_STOP_ON_FAILURE();
        AreaApprovalPanel *area = nullptr;
        QTRY_VERIFY((area = window->findChild<AreaApprovalPanel *>()) && area->isVisible());
        QTRY_VERIFY(!area->session().loading());
        AdaptivePanel *areaPanel = topPanel();
        QVERIFY(areaPanel);
        // The day agenda is the marketing area's to build; the business area reads it.
        QTRY_VERIFY(named(QStringLiteral("agendaBuilder"), {}, areaPanel));
        QTRY_VERIFY(named(QStringLiteral("agendaDay"), {}, areaPanel) || named(QStringLiteral("agendaEmpty"), {}, areaPanel));

        use(QStringLiteral("budgetDeclare"), {}, areaPanel, Qt::Key_Return);
        JOURNEY_STOP_ON_FAILURE();
        QTRY_VERIFY(topPanel() != areaPanel && named(QStringLiteral("budgetDescription"), {}, topPanel()));
        fill(QStringLiteral("budgetDescription"), need, {}, topPanel());
        JOURNEY_STOP_ON_FAILURE();
        fill(QStringLiteral("budgetQuantity"), QStringLiteral("3"), {}, topPanel());
        JOURNEY_STOP_ON_FAILURE();
        use(QStringLiteral("areaFormConfirm"), {}, topPanel(), Qt::Key_Return);
        JOURNEY_STOP_ON_FAILURE();
        QTRY_COMPARE(topPanel(), areaPanel);
        QTRY_VERIFY(heard(need));
        const auto budget = reviewtest::call(*service, "GET", QByteArray("/api/budget/") + kAreaBooking, {},
                                             reviewtest::signIn(*service, QStringLiteral("marco.manager")));
        QVERIFY2(budget.body.contains(need.toUtf8()), budget.body.constData());
        // The keyboard comes back to the area's panel, where the declaring started.
        if (byKeys())
            QTRY_VERIFY2(testsupport::focusWithin(areaPanel), qPrintable(testsupport::focusDescription()));

        const QStringList items{"problem_written",     "problem_agreed",   "engagement_validated", "integrity_checked",
                                "stakeholders_mapped", "outcomes_defined", "next_steps",           "success_metrics"};
        for (const QString &key : items) {
            use(QStringLiteral("areaItem_") + key, {}, areaPanel);
            JOURNEY_STOP_ON_FAILURE();
            const auto ticked = [&] {
                auto *item = qobject_cast<QAbstractButton *>(named(QStringLiteral("areaItem_") + key, {}, areaPanel));
                return item && item->isChecked();
            };
            QTRY_VERIFY2(ticked(), qPrintable(key));
        }
        QVERIFY(businessRecord().value(QStringLiteral("status")).toString() != u"READY");
        use(QStringLiteral("areaSignOff"), {}, areaPanel, Qt::Key_Return);
        JOURNEY_STOP_ON_FAILURE();
        QTRY_COMPARE(businessRecord().value(QStringLiteral("status")).toString(), QStringLiteral("READY"));
        settle();
        while (AdaptivePanel *open = topPanel()) {
            use(QStringLiteral("areaApprovalClose"), {}, open);
            JOURNEY_STOP_ON_FAILURE();
            QTRY_VERIFY(topPanel() != open);
        }

        // ---- a room for today, at the time the form offers.
        const QString purpose = QStringLiteral("Pinecrest prep ") + language;
        openFromMenu("Book", QStringLiteral("/app/book"));
        JOURNEY_STOP_ON_FAILURE();
        use(QStringLiteral("bookCardRoom"), {}, nullptr, Qt::Key_Return);
        JOURNEY_STOP_ON_FAILURE();
        // The rooms open in a panel over the page.
        QTRY_VERIFY(named(QStringLiteral("roomCard_BRIEFING_ROOM"), {}, topPanel()));
        use(QStringLiteral("roomCard_BRIEFING_ROOM"), {}, topPanel(), Qt::Key_Return);
        JOURNEY_STOP_ON_FAILURE();
        QTRY_VERIFY(named(QStringLiteral("bookRoom"), {}, topPanel()));
        AdaptivePanel *roomDay = topPanel();
        use(QStringLiteral("bookRoom"), {}, roomDay);
        JOURNEY_STOP_ON_FAILURE();
        // The form takes the day's place in the same panel.
        QTRY_VERIFY(named(QStringLiteral("purpose"), {}, topPanel()));
        fill(QStringLiteral("purpose"), purpose, {}, topPanel());
        JOURNEY_STOP_ON_FAILURE();
        use(QStringLiteral("submitBooking"), {}, topPanel(), Qt::Key_Return);
        JOURNEY_STOP_ON_FAILURE();
        const auto roomBooked = [this, &purpose] {
            const QByteArray today = VenueClock::today().toString(Qt::ISODate).toUtf8();
            const auto day = reviewtest::call(*service, "GET", "/api/rooms/availability/" + today, {},
                                              reviewtest::signIn(*service, QStringLiteral("marco.manager")));
            return day.body.contains(purpose.toUtf8());
        };
        QTRY_VERIFY2(roomBooked(), qPrintable(toasts().join(u'\n')));
        // The new room booking opens in its drawer over My Bookings once it has loaded: on
        // a slow machine that comes after the booking is stored, so it is waited for before
        // the panels are closed.
        QTRY_VERIFY(nav()->currentLocation().contains(QStringLiteral("roomBookingId=")));
        QTRY_VERIFY(named(QStringLiteral("detailsShare"), {}, topPanel()));
        settle();
        while (AdaptivePanel *open = topPanel()) {
            if (QWidget *close = named(QStringLiteral("closeButton"), {}, open))
                use(close->objectName(), {}, open);
            else
                testsupport::press(Qt::Key_Escape);
            JOURNEY_STOP_ON_FAILURE();
            QTRY_VERIFY(topPanel() != open);
        }

        // ---- the dashboards: the advanced tab, and the statistics of the last year.
        openFromMenu("Dashboard", QStringLiteral("/app/dashboard"));
        JOURNEY_STOP_ON_FAILURE();
        choose(QStringLiteral("dashboardTabAdvanced"), QStringLiteral("dashboardTabSimple"));
        JOURNEY_STOP_ON_FAILURE();
        if (byKeys())
            testsupport::press(Qt::Key_Space);
        QTRY_VERIFY(named(QStringLiteral("dashboardFiltersButton")));
        settle();
        use(QStringLiteral("dashboardFiltersButton"), {}, nullptr, Qt::Key_Return);
        JOURNEY_STOP_ON_FAILURE();
        QTRY_VERIFY(named(QStringLiteral("periodChip_year")));
        const qsizetype asked = statsRequests().size();
        choose(QStringLiteral("periodChip_year"), QStringLiteral("periodChip_6months"));
        JOURNEY_STOP_ON_FAILURE();
        if (byKeys())
            testsupport::press(Qt::Key_Space);
        QTRY_VERIFY(statsRequests().size() > asked);
        QVERIFY2(statsRequests().last().contains("period=year"), statsRequests().last().constData());
        settle();

        // ---- the switch: out with the profile panel open, in as support staff.
        signOutThroughProfile();
        JOURNEY_STOP_ON_FAILURE();
        signIn(QStringLiteral("sofia.support"));
        JOURNEY_STOP_ON_FAILURE();
        QCOMPARE(view()->auth()->currentUser()->name(), QStringLiteral("Sofia Support"));
        QCOMPARE(openPanels(), 0);
        for (const char *gone : {"dashboardScreen", "approvalsScreen", "areaQueueScreen", "areaApprovalPanel"})
            QVERIFY2(!named(QString::fromLatin1(gone)), gone);
        for (const char *entry : {"Pending", "My Area", "Dashboard"})
            QVERIFY2(!named(QStringLiteral("sideMenuItem"), menuName(entry)), entry);
        const QString tree = spoken();
        for (const QString &gone : {company, need})
            QVERIFY2(!tree.contains(gone), qPrintable(gone));
    }
};

QTEST_MAIN(TestManagerDay)
#include "tst_manager_day.moc"
