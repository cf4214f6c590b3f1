// Other people's words (ticket titles, names, notifications) are shown in the order
// they were stored: the characters that steer the direction of the text after them are
// left out of what is shown, on every list and label that shows such words, while the
// records, and so whatever is copied or sent back, keep the text as it was written.
#include "l10n/l10n.h"
#include "models/app_notification.h"
#include "models/ticket.h"
#include "models/user.h"
#include "services/notifications/desktop_notification_service.h"
#include "services/tickets/media_rules.h"
#include "support/fakes/fake_desktop_toasts.h"
#include "support/standin_fixture.h"
#include "utils/service_text.h"
#include "widgets/bookings/booking_details_panels.h"
#include "widgets/common/user_avatar.h"
#include "widgets/notifications/notification_item.h"
#include "widgets/tickets/ticket_list_rows.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QLabel>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

const QDateTime kAt(QDate(2026, 3, 10), QTime(12, 0), Qt::UTC);

QJsonObject person(const QString &name)
{
    return {{"id", "u-1"}, {"email", "ueli@example.com"}, {"name", name}, {"role", "USER"}};
}

Ticket ticketTitled(const QString &title, const QString &openedBy)
{
    return Ticket::fromJson({{"id", "t-1"},
                             {"title", title},
                             {"description", "About it"},
                             {"status", "OPEN"},
                             {"priority", "LOW"},
                             {"category", "BUG"},
                             {"createdBy", person(openedBy)},
                             {"messages", QJsonArray()},
                             {"createdAt", kAt.toString(Qt::ISODateWithMs)},
                             {"updatedAt", kAt.toString(Qt::ISODateWithMs)}});
}

AppNotification notice(const QString &title, const QString &message)
{
    return AppNotification::fromJson({{"id", "n-1"},
                                      {"type", "BOOKING_UPDATED"},
                                      {"title", title},
                                      {"message", message},
                                      {"userId", "u-1"},
                                      {"isRead", true},
                                      {"createdAt", kAt.toString(Qt::ISODateWithMs)}});
}

bool steers(const QString &text)
{
    return std::any_of(text.cbegin(), text.cend(), ServiceText::steersDirection);
}

} // namespace

class TestOtherPeoplesText : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        QStandardPaths::setTestModeEnabled(true);
        L10n::setLanguage(QStringLiteral("en"));
    }

    void shown_data()
    {
        QTest::addColumn<QString>("written");
        QTest::addColumn<QString>("shown");
        QTest::newRow("right-to-left override") << u"Ueli \u202EresU nimdA"_s << u"Ueli resU nimdA"_s;
        QTest::newRow("right-to-left embedding, never closed") << u"Ueli \u202BUser"_s << u"Ueli User"_s;
        QTest::newRow("left-to-right isolate, never closed") << u"\u2066Ueli User"_s << u"Ueli User"_s;
        QTest::newRow("first-strong isolate, closed") << u"Ueli \u2068User\u2069"_s << u"Ueli User"_s;
        QTest::newRow("override closed by its pop") << u"\u202Egnp\u202C.exe"_s << u"gnp.exe"_s;
        QTest::newRow("marks") << u"\u200FUeli\u200E \u061CUser"_s << u"Ueli User"_s;
        QTest::newRow("a right-to-left name keeps its letters") << u"\u0645\u0631\u064A\u0645"_s
                                                                << u"\u0645\u0631\u064A\u0645"_s;
        QTest::newRow("plain") << u"Ueli User"_s << u"Ueli User"_s;
    }
    void shown()
    {
        QFETCH(QString, written);
        QFETCH(QString, shown);
        QCOMPARE(ServiceText::inStoredOrder(written), shown);
        // The viewer's file names lose the same characters (and control characters).
        QCOMPARE(media::shownFileName(written + u'\n'), shown);
    }

    // The ticket list: the title, its tip and spoken name, and the opener's avatar.
    void ticketList_data() { shown_data(); }
    void ticketList()
    {
        QFETCH(QString, written);
        QFETCH(QString, shown);
        const Ticket ticket = ticketTitled(written, written);
        const User opener = User::fromJson(person(written));
        TicketRow row(ticket, opener, QStringLiteral("someone-else"), TicketRow::Look{});
        QCOMPARE(row.titleText(), shown);
        QCOMPARE(row.toolTip(), shown);
        QVERIFY(row.accessibleName().startsWith(shown + QStringLiteral(", ")));
        QVERIFY(!steers(row.accessibleName()));
        // The record keeps what was written.
        QCOMPARE(ticket.title(), written);
    }

    // The notification list and the desktop's toast.
    void notifications_data() { shown_data(); }
    void notifications()
    {
        QFETCH(QString, written);
        QFETCH(QString, shown);
        const AppNotification n = notice(written, QStringLiteral("From ") + written);
        NotificationCard card(n, kAt);
        QCOMPARE(card.findChild<QLabel *>(QStringLiteral("notificationTitle"))->text(), shown);
        QCOMPARE(card.findChild<QLabel *>(QStringLiteral("notificationMessage"))->text(), QStringLiteral("From ") + shown);
        QCOMPARE(card.accessibleName(), shown);
        // What a tap hands on (to open or mark it) is the record as the service sent it.
        QCOMPARE(card.notification().title(), written);

        auto toasts = std::make_shared<fakes::FakeDesktopToasts>();
        DesktopToasts::setInstance(toasts);
        const auto restore = qScopeGuard([] {
            DesktopToasts::setInstance(nullptr);
            DesktopNotificationService::instance().resetForTesting();
        });
        DesktopNotificationService::instance().resetForTesting();
        testsupport::runTask(DesktopNotificationService::instance().initialize());
        DesktopNotificationService::instance().showNotification(written, QStringLiteral("From ") + written);
        QCOMPARE(toasts->shown.size(), 1);
        QCOMPARE(toasts->shown.first().toast.title, shown);
        QCOMPARE(toasts->shown.first().toast.body, QStringLiteral("From ") + shown);
    }

    // People's names: avatars (their initials and spoken name), a booking's requester.
    void peoplesNames_data() { shown_data(); }
    void peoplesNames()
    {
        QFETCH(QString, written);
        QFETCH(QString, shown);
        AvatarDoUsuario avatar(QString(), written, 40);
        QCOMPARE(avatar.accessibleName(), shown);
        QCOMPARE(avatar.initials(), AvatarDoUsuario::iniciais(shown));

        std::unique_ptr<QWidget> row(BookingPanels::infoRow(QStringLiteral("person"), QStringLiteral("Name"), written, false));
        QCOMPARE(row->findChild<QLabel *>(QStringLiteral("infoValue"))->text(), shown);
        QCOMPARE(row->accessibleName(), QStringLiteral("Name: ") + shown);
    }
};

QTEST_MAIN(TestOtherPeoplesText)
#include "tst_other_peoples_text.moc"
