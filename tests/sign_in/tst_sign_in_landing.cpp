// Signing in through the sign-in page of the program as main starts it: the page the
// user lands on is built once, so what it loads on opening goes to the service once.
#include "journeys/journey_driver.h"

#include <QChildEvent>
#include <QSet>

namespace {

// Every routed page that comes into the window with its address, in the order they come:
// a page enters its place (shell or navigator) once, when it has been built.
class PageBuildCounter : public QObject
{
public:
    PageBuildCounter() { qApp->installEventFilter(this); }
    ~PageBuildCounter() override { qApp->removeEventFilter(this); }

    int builtAt(const QString &location) const { return int(m_built.count(location)); }
    QStringList built() const { return m_built; }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() != QEvent::ChildAdded)
            return false;
        QObject *child = static_cast<QChildEvent *>(event)->child();
        const QVariant location = child->property("routeLocation");
        if (!location.isValid() || m_seen.contains(child))
            return false;
        m_seen.insert(child);
        // A page seen once is never counted again, even at the same address after it is
        // gone: the set keeps its address, which a later page could reuse, so it is
        // forgotten when the page goes.
        connect(child, &QObject::destroyed, this, [this, child] { m_seen.remove(child); });
        m_built << location.toString();
        return false;
    }

private:
    QSet<QObject *> m_seen;
    QStringList m_built;
};

} // namespace

class TestSignInLanding : public QObject, journeys::JourneyProgram
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        testsupport::switchOffDelays();
        startProgram();
    }
    void cleanupTestCase() { stopProgram(); }
    // Each row signs in from the sign-in page.
    void cleanup()
    {
        if (QTest::currentTestFailed() || view()->auth()->currentUser())
            backToSignIn();
    }

    void landingPageIsBuiltOnce_data()
    {
        QTest::addColumn<QString>("login");
        QTest::addColumn<QString>("landing");
        // What the landing page asks the service for when it opens ("" when nothing).
        QTest::addColumn<QString>("firstRequest");
        QTest::newRow("requester") << QStringLiteral("ueli.user") << QStringLiteral("/app/book") << QString();
        QTest::newRow("manager") << QStringLiteral("marco.manager") << QStringLiteral("/app/dashboard")
                                 << QStringLiteral("GET /api/dashboard/stats");
        QTest::newRow("administrator") << QStringLiteral("ana.admin") << QStringLiteral("/app/dashboard")
                                       << QStringLiteral("GET /api/dashboard/stats");
        QTest::newRow("support") << QStringLiteral("sofia.support") << QStringLiteral("/app/support")
                                 << QStringLiteral("GET /api/tickets");
        QTest::newRow("new password due") << QStringLiteral("carla.change") << QStringLiteral("/change-password")
                                          << QString();
    }

    void landingPageIsBuiltOnce()
    {
        QFETCH(QString, login);
        QFETCH(QString, landing);
        QFETCH(QString, firstRequest);
        PageBuildCounter pages;
        const qsizetype from = fx->server().receivedRequests().size();
        signIn(login, {}, landing);
        JOURNEY_STOP_ON_FAILURE();
        QCOMPARE(nav()->currentLocation(), landing);
        QVERIFY2(pages.builtAt(landing) == 1,
                 qPrintable(QStringLiteral("pages built: ") + pages.built().join(QStringLiteral(", "))));

        if (firstRequest.isEmpty())
            return;
        QStringList sent;
        const auto all = fx->server().receivedRequests();
        for (qsizetype i = from; i < all.size(); ++i)
            sent << QString::fromLatin1(all[i].method + ' ' + all[i].path().toLatin1());
        QVERIFY2(sent.count(firstRequest) == 1,
                 qPrintable(QStringLiteral("sent: ") + sent.join(QStringLiteral(", "))));
    }
};

QTEST_MAIN(TestSignInLanding)
#include "tst_sign_in_landing.moc"
