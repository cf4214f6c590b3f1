// What a screen reader hears for the containers that hold every page, in the whole
// signed-in window against the stand-in: the product's name, in whichever language the
// user reads, and the shell's parts in the user's language, also after the language is
// changed in place.
#include "l10n/l10n.h"
#include "providers/locale_provider.h"
#include "screens/root_view.h"
#include "services/ui/router/root_navigator.h"
#include "support/program_fixture.h"
#include "support/standin_app.h"

#include <QAccessible>
#include <QtTest>

class TestRouterAccessibleName : public QObject, testsupport::SignedInProgram
{
    Q_OBJECT

    // The name the accessibility bridge gives the navigator, as a reader asks for it.
    QString spokenName() const
    {
        QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(nav());
        return iface ? iface->text(QAccessible::Name) : QString();
    }

private Q_SLOTS:
    void initTestCase()
    {
        testsupport::switchOffDelays();
    }

    void init()
    {
        LocaleProvider::instance().setLocale(QStringLiteral("en"));
        testsupport::ProgramStart start;
        start.localeProvider = &LocaleProvider::instance();
        startProgram(start);
        signIn(QStringLiteral("marco.manager"));
        QVERIFY(nav()->currentLocation().startsWith(QStringLiteral("/app")));
    }

    void cleanup()
    {
        stopProgram();
        LocaleProvider::instance().setLocale(QStringLiteral("en"));
    }

    void namedAfterTheProductInEveryLanguage_data()
    {
        QTest::addColumn<QString>("language");
        QTest::newRow("Tamil") << "ta";
        QTest::newRow("Malayalam") << "ml";
        QTest::newRow("French") << "fr";
        QTest::newRow("Portuguese") << "pt";
    }

    void namedAfterTheProductInEveryLanguage()
    {
        QFETCH(QString, language);
        const QString product = QStringLiteral("Orvela Scheduler");
        QCOMPARE(spokenName(), product);

        LocaleProvider::instance().setLocale(language);
        settle();
        QCOMPARE(L10n::language(), language);
        // The change reached the window: the view around the navigator reads in it.
        const QString title = QStringLiteral("Orvela Scheduler | Enterprise Office Visit Scheduling System");
        QCOMPARE(view->accessibleName(), L10n::translation(language, title));
        QCOMPARE(spokenName(), product);

        // And back: nothing about the name belongs to the language shown before.
        LocaleProvider::instance().setLocale(QStringLiteral("en"));
        settle();
        QCOMPARE(L10n::language(), QStringLiteral("en"));
        QCOMPARE(spokenName(), product);
    }

    // The containers around the pages stay through a change of language made in place,
    // and a reader hears them in the new language (each was named once, when made).
    void containersFollowTheLanguage_data()
    {
        namedAfterTheProductInEveryLanguage_data();
    }

    void containersFollowTheLanguage()
    {
        QFETCH(QString, language);
        auto *shell = nav()->findChild<QWidget *>(QStringLiteral("appLayout"));
        QVERIFY(shell);
        QWidget *overlay = nav()->overlayHost();
        QVERIFY(overlay);

        LocaleProvider::instance().setLocale(language);
        settle();
        QCOMPARE(L10n::language(), language);
        // The same widgets, not new ones made for the language.
        QCOMPARE(nav()->findChild<QWidget *>(QStringLiteral("appLayout")), shell);
        QCOMPARE(nav()->overlayHost(), overlay);
        QCOMPARE(shell->accessibleName(), L10n::translation(language, QStringLiteral("Workspace")));
        QWidget *header = nullptr;
        for (QWidget *w : shell->findChildren<QWidget *>()) {
            if (w->accessibleName() == L10n::translation(language, QStringLiteral("Top bar")))
                header = w;
        }
        QVERIFY2(header, "the top bar is read in the new language");
        QCOMPARE(overlay->accessibleName(), L10n::translation(language, QStringLiteral("Pop-up layer")));
    }
};

QTEST_MAIN(TestRouterAccessibleName)
#include "tst_router_accessible_name.moc"
