// The service stops while a page is loading: the page says it could not reach the
// server instead of loading forever, and the window stays usable.
#include "l10n/l10n.h"
#include "screens/dashboards/dashboard_screen.h"
#include "support/standin_app.h"

#include <QAbstractButton>
#include <QLabel>
#include <QtTest>

class TestServiceGoesAway : public QObject, testsupport::StandinApp
{
    Q_OBJECT

    // Every text the window shows now: labels, buttons and toasts.
    QStringList shownTexts() const
    {
        QStringList out = toasts();
        for (auto *label : nav->findChildren<QLabel *>())
            if (label->isVisible())
                out << label->text();
        for (auto *button : nav->findChildren<QAbstractButton *>())
            if (button->isVisible())
                out << button->text();
        return out;
    }

    bool shows(const QString &text) const
    {
        for (const QString &t : shownTexts())
            if (t.contains(text))
                return true;
        return false;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QStandardPaths::setTestModeEnabled(true);
        L10n::setLanguage(QStringLiteral("en"));
    }

    void cleanup() { stopApp(); }

    void pageSaysSo_data()
    {
        QTest::addColumn<QString>("role");
        QTest::addColumn<QString>("login");
        QTest::addColumn<QString>("route");
        QTest::addColumn<QString>("load"); // the request the page loads with
        QTest::addColumn<QString>("says");

        const QString unreachable = QStringLiteral("Couldn't reach the server. Try again in a moment.");
        // My bookings tries a dropped load again a few times before it gives up.
        QTest::newRow("my bookings") << "USER" << "ueli.user" << "/app/my-bookings" << "/api/bookings" << unreachable;
        QTest::newRow("approvals") << "MANAGER" << "marco.manager" << "/app/pending" << "/api/bookings" << unreachable;
        QTest::newRow("agenda") << "MANAGER" << "marco.manager" << "/app/agenda" << "/api/bookings" << unreachable;
        QTest::newRow("area queue") << "MANAGER" << "mira.multi" << "/app/my-area" << "/api/areas" << unreachable;
        // The dashboard has one fixed text for every failure.
        QTest::newRow("dashboard") << "MANAGER" << "marco.manager" << "/app/dashboard" << "/api/dashboard/stats"
                                   << QString::fromLatin1(DashboardScreen::kFixedError);
        QTest::newRow("users") << "ADMIN" << "ana.admin" << "/app/users" << "/api/auth/users" << unreachable;
        QTest::newRow("audit log") << "ADMIN" << "ana.admin" << "/app/audit" << "/api/audit" << unreachable;
        QTest::newRow("invitations") << "ADMIN" << "ana.admin" << "/app/invitations" << "/api/invitations"
                                     << unreachable;
    }

    void pageSaysSo()
    {
        QFETCH(QString, role);
        QFETCH(QString, login);
        QFETCH(QString, route);
        QFETCH(QString, load);
        QFETCH(QString, says);

        startApp(role);
        signInAs(login);
        // The answers are on their way for a while; the service stops before they go
        // out. Every request of the route is held: the navigator's start page (a
        // manager's home is the dashboard) may have asked the same already.
        standin::HttpResponse slow = standin::HttpResponse::json(200, QJsonObject{});
        slow.delayMs = 60000;
        for (int i = 0; i < 3; ++i)
            fx->server().scriptNextReply("GET", load, slow);
        nav->go(route);
        QTRY_VERIFY(!sent("GET", load).isEmpty());
        fx->server().close();

        QTRY_VERIFY2_WITH_TIMEOUT(shows(says), qPrintable(shownTexts().join(QStringLiteral(" | "))), 10000);
        // The window still goes where the user asks.
        nav->go(QStringLiteral("/app/book"));
        QTRY_COMPARE(nav->currentLocation(), QStringLiteral("/app/book"));
    }
};

QTEST_MAIN(TestServiceGoesAway)
#include "tst_service_goes_away.moc"
