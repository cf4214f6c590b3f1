// The area approval panel draws its checklist (group titles, item labels and details,
// field labels and hints) from the fixed option tables: it must show them in the
// language the user picked, and follow a change of language while it is open without
// losing what was typed.
#include "sign_in/sign_in_test_support.h"

#include "l10n/l10n.h"
#include "screens/areas/area_approval_panel.h"

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QtTest>

using testsupport::runTask;

// Runs a real approval panel in a fresh signed-in world and reads back what its labels and
// accessible names say. Each test signs in and builds the panel through openPanel(), waits for the
// session to finish loading, then compares the shown texts with the expected wording. One test
// changes the language on an open panel with switchTo(); the other picks it before the panel
// exists. The language is global state, so init() and cleanup() both put it back to English.
class TestAreaPanelLanguage : public QObject
{
    Q_OBJECT

    std::unique_ptr<SignInWorld> w;

    // Returns while the session may still be loading, so callers wait on loading() before reading
    // labels. The caller's pointer goes out of scope before cleanup() destroys the window handed
    // to the panel.
    std::unique_ptr<AreaApprovalPanel> openPanel(AreaAprovacao area)
    {
        // Login comes first because the session below takes the id of the current user.
        runTask(w->auth->login(QStringLiteral("mira.multi"), w->passwordOf(QStringLiteral("mira.multi"))));
        auto session = std::make_shared<AreaApprovalSession>(QStringLiteral("b-area-1"), area,
                                                             w->auth->currentUser()->id());
        auto panel = std::make_unique<AreaApprovalPanel>(session, QStringLiteral("Title"), [] {}, w->window.get());
        session->loadAll();
        panel->resize(640, 900);
        panel->show();
        return panel;
    }

    static QStringList labelTexts(const QWidget *panel)
    {
        QStringList out;
        for (const QLabel *l : panel->findChildren<QLabel *>())
            out << l->text();
        return out;
    }

    static void switchTo(QWidget *panel, const QString &language)
    {
        // The language is set before the event goes out, so a panel that redraws on it finds the
        // new one. sendEvent() delivers at once, which lets the event live on the stack and the
        // labels be read straight afterwards.
        L10n::setLanguage(language);
        QEvent change(QEvent::LanguageChange);
        QCoreApplication::sendEvent(panel, &change);
    }

private Q_SLOTS:
    void init()
    {
        w = std::make_unique<SignInWorld>();
        L10n::setLanguage(QStringLiteral("en"));
        w->window->show();
    }
    void cleanup()
    {
        w.reset();
        L10n::setLanguage(QStringLiteral("en"));
    }

    void checklistFollowsTheLanguage_data()
    {
        QTest::addColumn<QString>("language");
        QTest::newRow("pt") << "pt";
        QTest::newRow("fr") << "fr";
        QTest::newRow("ta") << "ta";
        QTest::newRow("ml") << "ml";
    }

    void checklistFollowsTheLanguage()
    {
        QFETCH(QString, language);
        auto panel = openPanel(AreaAprovacao::marketing);
        QTRY_VERIFY(!panel->session().loading());
        QVERIFY(labelTexts(panel.get()).contains(QStringLiteral("FOOD & BEVERAGE")));
        panel->fieldInput(QStringLiteral("rental_supplier"))->setText(QStringLiteral("Casa Festa"));
        // setText() does not emit textEdited, so the signal is raised by hand to imitate typing.
        Q_EMIT panel->fieldInput(QStringLiteral("rental_supplier"))->textEdited(QStringLiteral("Casa Festa"));

        switchTo(panel.get(), language);
        const QStringList shown = labelTexts(panel.get());
        const auto tr = [&language](const char *source) { return L10n::translation(language, QLatin1String(source)); };
        QVERIFY(!shown.contains(QStringLiteral("FOOD & BEVERAGE")));
        // The catalogue is keyed by "Food & beverage" while the panel shows the title in capitals,
        // hence toUpper(). Tamil and Malayalam letters have no case and pass through unchanged.
        QVERIFY2(shown.contains(tr("Food & beverage").toUpper()), qPrintable(shown.join(u'|')));
        QVERIFY2(shown.contains(tr("Catering supplier")), qPrintable(shown.join(u'|')));
        QVERIFY2(shown.contains(tr("Arrival times, drivers, special needs")), qPrintable(shown.join(u'|')));
        // A brand-like field name stays as it is.
        QVERIFY(shown.contains(QStringLiteral("Tavex")));
        QCOMPARE(panel->itemRow(QStringLiteral("coffee_break"))->accessibleName(), tr("Coffee break"));
        QCOMPARE(panel->fieldInput(QStringLiteral("rental_supplier"))->accessibleName(), tr("Rental supplier"));
        // The value typed before the change is still there.
        QCOMPARE(panel->fieldInput(QStringLiteral("rental_supplier"))->text(), QStringLiteral("Casa Festa"));
    }

    // The experience items carry a detail line drawn from the catalogue.
    void experienceItemsAreTranslated()
    {
        L10n::setLanguage(QStringLiteral("fr"));
        auto panel = openPanel(AreaAprovacao::techDesign);
        QTRY_VERIFY(!panel->session().loading());
        // The French is written out, not looked up, so a missing translation cannot match itself.
        QVERIFY(labelTexts(panel.get()).contains(QStringLiteral("EXPÉRIENCES À LIVRER")));
        QCOMPARE(panel->itemRow(QStringLiteral("live_demo"))->accessibleName(), QStringLiteral("Démo produit en direct"));
        QCOMPARE(panel->itemRow(QStringLiteral("rehearsed"))->accessibleName(), QStringLiteral("Répété de bout en bout"));
    }
};

QTEST_MAIN(TestAreaPanelLanguage)
#include "tst_area_panel_language.moc"
