// An administrator's day through the assembled program: someone asks for access from
// their own computer, the administrator approves them on the users page, creates an
// account and reads its one-time password, and finds both in the audit log. Then the
// new account signs in at the same window with that password and sees nothing of the
// administrator's session.
#include "journeys/journey_driver.h"
#include "support/standin_app.h"

#include <QAccessible>
#include <QJsonDocument>
#include <QJsonObject>

#include "widgets/common/adaptive_panel_modal.h"

using namespace journeys;

class TestAdministratorDay : public QObject, public JourneyProgram
{
    Q_OBJECT

    // What a screen reader reads for `w`.
    static QString readOut(QWidget *w)
    {
        QAccessibleInterface *a = w ? QAccessible::queryAccessibleInterface(w) : nullptr;
        if (!a)
            return {};
        const QString name = a->text(QAccessible::Name);
        return name.isEmpty() ? a->text(QAccessible::Value) : name;
    }

    // The cards' actions are one Tab stop: Tab reaches the group, the arrows the card
    // and the action spoken as `spokenName`.
    QWidget *reachCardAction(const QString &objectName, const QString &spokenName)
    {
        if (!byKeys())
            return use(objectName, spokenName);
        const auto focus = [] { return QApplication::focusWidget(); };
        static const QStringList actions{QStringLiteral("approveButton"), QStringLiteral("rejectButton")};
        for (int i = 0; i < 80 && !(focus() && actions.contains(focus()->objectName())); ++i)
            testsupport::press(Qt::Key_Tab);
        for (int key : {Qt::Key_Down, Qt::Key_Right, Qt::Key_Up, Qt::Key_Left})
            for (int i = 0; i < 12 && focus() && focus()->accessibleName() != spokenName; ++i)
                testsupport::press(key);
        if (!focus() || focus()->accessibleName() != spokenName) {
            [&] { QFAIL(qPrintable(spokenName + QStringLiteral(" not reached: ") + testsupport::focusDescription())); }();
            return nullptr;
        }
        QWidget *reached = focus();
        testsupport::press(Qt::Key_Space);
        return reached;
    }

    // The audit entries a screen reader finds in the list now.
    QStringList auditLines() const
    {
        QStringList out;
        for (QWidget *w : window->findChildren<QWidget *>(QStringLiteral("logDescription")))
            if (w->isVisible())
                out << readOut(w);
        return out;
    }

private Q_SLOTS:
    void initTestCase()
    {
        // Animations, page transitions and drawer delays end at once.
        testsupport::switchOffDelays();
        startProgram();
    }
    void cleanupTestCase() { stopProgram(); }
    void cleanup()
    {
        if (QTest::currentTestFailed())
            backToSignIn();
    }

    void approveCreateAuditThenSwitch_data() { inputAndLanguageRows(); }
    void approveCreateAuditThenSwitch()
    {
        QFETCH(Input, mode);
        QFETCH(QString, language);
        input = mode;
        QString row;
        for (const QChar c : QString::fromLatin1(QTest::currentDataTag()))
            if (c.isLetter())
                row += c.toLower();
        const QString asking = QStringLiteral("lea.") + row;
        const QString askingName = QStringLiteral("Lea ") + row;
        const QString created = QStringLiteral("kai.") + row;
        const QString createdName = QStringLiteral("Kai ") + row + QStringLiteral(" ") + language;

        chooseLanguage(language);
        JOURNEY_STOP_ON_FAILURE();
        // Someone asks for access from their own computer.
        const auto asked = reviewtest::call(*service, "POST", "/api/auth/request-access",
                                            {{"username", asking}, {"name", askingName}, {"password", "Acc3ss#Lea!"}});
        QCOMPARE(asked.status, 201);

        signIn(QStringLiteral("ana.admin"));
        JOURNEY_STOP_ON_FAILURE();
        openFromMenu("Users", QStringLiteral("/app/users"));
        JOURNEY_STOP_ON_FAILURE();

        // The request is listed and approved with the role offered.
        QTRY_VERIFY(heard(askingName));
        const QString approveSpoken = L10n::trArgs("Approve %s", {askingName});
        QVERIFY(reachCardAction(QStringLiteral("approveButton"), approveSpoken));
        JOURNEY_STOP_ON_FAILURE();
        QWidget *dialog = nullptr;
        QTRY_VERIFY((dialog = named(QStringLiteral("approveUserDialog"))));
        use(QStringLiteral("adminDialogConfirm"), {}, dialog);
        JOURNEY_STOP_ON_FAILURE();
        QTRY_VERIFY(!named(QStringLiteral("approveUserDialog")));
        QTRY_VERIFY(!named(QStringLiteral("approveButton"), approveSpoken));
        QCOMPARE(service->userByLogin(asking).value("accessStatus").toString(), QStringLiteral("APPROVED"));
        settle();

        // A new account; its one-time password is read where the dialog shows it.
        use(QStringLiteral("newUserButton"));
        JOURNEY_STOP_ON_FAILURE();
        QTRY_VERIFY((dialog = named(QStringLiteral("createUserDialog"))));
        fill(QStringLiteral("createUserName"), createdName, {}, dialog);
        JOURNEY_STOP_ON_FAILURE();
        fill(QStringLiteral("createUserNickname"), created, {}, dialog);
        JOURNEY_STOP_ON_FAILURE();
        use(QStringLiteral("adminDialogConfirm"), {}, dialog);
        JOURNEY_STOP_ON_FAILURE();
        QWidget *otpDialog = nullptr;
        QTRY_VERIFY((otpDialog = named(QStringLiteral("oneTimePasswordDialog"))));
        const QString oneTimePassword = readOut(named(QStringLiteral("oneTimePassword"), {}, otpDialog));
        QVERIFY2(oneTimePassword.size() >= 8, qPrintable(oneTimePassword));
        use(QStringLiteral("oneTimePasswordDone"), {}, otpDialog);
        JOURNEY_STOP_ON_FAILURE();
        QTRY_VERIFY(!named(QStringLiteral("oneTimePasswordDialog")));
        QTRY_VERIFY(heard(createdName));
        settle();

        // Both are in the audit log, found by the search.
        openFromMenu("Audit", QStringLiteral("/app/audit"));
        JOURNEY_STOP_ON_FAILURE();
        fill(QStringLiteral("auditSearch"), row);
        JOURNEY_STOP_ON_FAILURE();
        testsupport::press(Qt::Key_Return);
        const QString approvedLine = QStringLiteral("Approved access for %1 (%2) as USER").arg(askingName, asking);
        const QString createdLine = QStringLiteral("Created user %1 (%2)").arg(createdName, created);
        // The search keeps this day's two entries only.
        QTRY_VERIFY2(auditLines().size() == 2 && auditLines().contains(approvedLine) && auditLines().contains(createdLine),
                     qPrintable(auditLines().join(u'\n')));

        // The switch: out with the profile panel open, in as the new account.
        signOutThroughProfile();
        JOURNEY_STOP_ON_FAILURE();
        QVERIFY(!heard(QStringLiteral("Ana Admin")));
        QVERIFY(!heard(createdLine));
        signIn(created, oneTimePassword, QStringLiteral("/change-password"));
        JOURNEY_STOP_ON_FAILURE();
        QCOMPARE(view()->auth()->currentUser()->name(), createdName);
        const QString tree = spoken();
        for (const QString &gone : {QStringLiteral("Ana Admin"), askingName, approvedLine, oneTimePassword})
            QVERIFY2(!tree.contains(gone), qPrintable(gone));
        QVERIFY(!named(QStringLiteral("sideMenuItem"), menuName("Audit")));
        QVERIFY(!named(QStringLiteral("usersScreen")));
        QCOMPARE(openPanels(), 0);
        use(QStringLiteral("logoutButton"));
        JOURNEY_STOP_ON_FAILURE();
        QTRY_VERIFY(!view()->auth()->currentUser());
        toSignInPage();
        JOURNEY_STOP_ON_FAILURE();
        chooseLanguage(QStringLiteral("en"));
        JOURNEY_STOP_ON_FAILURE();
    }
};

QTEST_MAIN(TestAdministratorDay)
#include "tst_administrator_day.moc"
