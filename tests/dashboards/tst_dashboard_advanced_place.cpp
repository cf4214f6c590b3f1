// The Advanced dashboard keeps the reader's place in the whole signed-in window against
// the stand-in: scrolled down the page with filters chosen and their panel open, the
// header's theme switch and then a language change leave the page where it was, with
// the same filters, without asking the service again; a reload after them keeps it too.
#include "l10n/l10n.h"
#include "providers/locale_provider.h"
#include "providers/theme_provider.h"
#include "screens/dashboards/dashboard_screen.h"
#include "services/ui/router/root_navigator.h"
#include "support/program_fixture.h"
#include "support/standin_app.h"
#include "widgets/dashboards/dashboard_advanced.h"
#include "widgets/dashboards/dashboard_chip.h"
#include "widgets/dashboards/dashboard_filter_bar.h"

#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QtTest>

#include <algorithm>

using namespace Dashboards;

class TestDashboardAdvancedPlace : public QObject, public testsupport::SignedInProgram
{
    Q_OBJECT

    bool m_wasDark = true;

    // The filters as chosen below: a year of events, the panel still open.
    static void checkFilters(DashboardAdvanced *adv)
    {
        QCOMPARE(adv->periodo(), PeriodoPainel::ano);
        QCOMPARE(adv->tipo(), TipoPainel::evento);
        DashboardFilterBar *filters = adv->filtersBar();
        QVERIFY(filters->isOpen());
        QVERIFY(filters->findChild<DashboardChip *>(QStringLiteral("periodChip_year"))->selectedKey());
        QVERIFY(filters->findChild<DashboardChip *>(QStringLiteral("kindChip_EVENT"))->selectedKey());
    }

private Q_SLOTS:
    void initTestCase()
    {
        testsupport::switchOffDelays();
        m_wasDark = ThemeProvider::instance().isDark();
    }

    void cleanup()
    {
        stopProgram();
        LocaleProvider::instance().setLocale(QStringLiteral("en"));
        useTheme(m_wasDark);
    }

    void advancedKeepsItsPlace_data()
    {
        QTest::addColumn<QString>("account");
        QTest::addColumn<QString>("language");
        QTest::addColumn<bool>("atEnd"); // else halfway down
        QTest::newRow("manager, Portuguese, halfway") << "marco.manager" << "pt" << false;
        QTest::newRow("administrator, Tamil, at the end") << "ana.admin" << "ta" << true;
        QTest::newRow("manager, Malayalam, at the end") << "marco.manager" << "ml" << true;
    }
    void advancedKeepsItsPlace()
    {
        QFETCH(QString, account);
        QFETCH(QString, language);
        QFETCH(bool, atEnd);
        startFollowingChanges(QSize(1280, 800));
        signIn(account);
        QTRY_COMPARE(nav()->currentLocation(), QStringLiteral("/app/dashboard"));
        QPointer<DashboardScreen> screen;
        QTRY_VERIFY((screen = shown<DashboardScreen>()));
        settle();

        screen->findChild<QAbstractButton *>(QStringLiteral("dashboardTabAdvanced"))->click();
        QPointer<DashboardAdvanced> adv;
        QTRY_VERIFY((adv = screen->advancedPanel()) && adv->isVisible());
        // The tab the Advanced page was drawn with.
        QPointer<QAbstractButton> tab = screen->findChild<QAbstractButton *>(QStringLiteral("dashboardTabAdvanced"));
        QVERIFY(tab);
        QTRY_VERIFY(!adv->loadingNow() && adv->supportMetrics().has_value());

        // Filters chosen by their chips, with their panel left open over the page.
        DashboardFilterBar *filters = adv->filtersBar();
        filters->findChild<QAbstractButton *>(QStringLiteral("dashboardFiltersButton"))->click();
        QTRY_VERIFY(filters->isOpen());
        filters->findChild<DashboardChip *>(QStringLiteral("periodChip_year"))->click();
        QTRY_COMPARE(adv->periodo(), PeriodoPainel::ano);
        filters->findChild<DashboardChip *>(QStringLiteral("kindChip_EVENT"))->click();
        QTRY_COMPARE(adv->tipo(), TipoPainel::evento);
        QTRY_VERIFY(!adv->loadingNow() && adv->supportMetrics().has_value());
        settle();

        QScrollBar *bar = adv->scrollArea()->verticalScrollBar();
        scrollToSettledEnd(bar, 600);
        if (!atEnd)
            bar->setValue(bar->maximum() / 2);
        const int place = bar->value();
        QVERIFY(place > 0);
        const qsizetype before = requestCount();

        switchTheme();
        settle();
        QCOMPARE(screen->advancedPanel(), adv.data());
        QCOMPARE(adv->isDark(), ThemeProvider::instance().isDark());
        QCOMPARE(bar->value(), place);
        checkFilters(adv);

        // The words change length in another language: the place stays unless the page
        // became too short to hold it.
        LocaleProvider::instance().setLocale(language);
        settle();
        QCOMPARE(screen->advancedPanel(), adv.data());
        QVERIFY(tab);
        QCOMPARE(tab->text(), L10n::tr(QStringLiteral("Advanced")));
        QVERIFY(tab->text() != QStringLiteral("Advanced"));
        QCOMPARE(bar->value(), std::min(place, bar->maximum()));
        checkFilters(adv);
        QVERIFY2(sentSince(before).isEmpty(), qPrintable(sentSince(before).join(QStringLiteral(", "))));

        // A reload (F5) puts the new figures into the page where it stands.
        const int placeNow = bar->value();
        QSignalSpy loaded(adv.data(), &DashboardAdvanced::loadFinished);
        screen->refreshNow();
        QVERIFY(loaded.wait());
        settle();
        QCOMPARE(bar->value(), std::min(placeNow, bar->maximum()));
        checkFilters(adv);
    }
};

QTEST_MAIN(TestDashboardAdvancedPlace)
#include "tst_dashboard_advanced_place.moc"
