#include "platform/permissions.h"
#include "widgets/shell/permissions_wrapper.h"
#include "support/fakes/fake_platform.h"

#include <QLabel>
#include <QSignalSpy>
#include <QtTest>

class TestPermissionsWrapper : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        fake = std::make_shared<fakes::FakePermissions>();
        fake->statuses[Permission::notification] = PermissionStatus::denied;
        fake->statuses[Permission::microphone] = PermissionStatus::denied;
        fake->statuses[Permission::camera] = PermissionStatus::granted;
        Permissions::setInstance(fake);
    }
    void cleanup() { Permissions::setInstance(nullptr); }

    // Asked once per wrapper, after it is on screen; a new wrapper (a role switch builds
    // one) asks again.
    void asksOncePerShell()
    {
        auto *child = new QLabel(QStringLiteral("shell"));
        PermissionsWrapper wrapper(child);
        QCOMPARE(child->parentWidget(), &wrapper);
        QVERIFY(fake->calls.empty()); // nothing before the first frame

        QSignalSpy asked(&wrapper, &PermissionsWrapper::permissionsAsked);
        wrapper.show();
        QTRY_COMPARE(asked.count(), 1);
        const std::vector<Permission> firstRound{Permission::notification, Permission::microphone};
        QCOMPARE(fake->requested(), firstRound);

        wrapper.hide();
        wrapper.show();
        QTest::qWait(0);
        QCOMPARE(asked.count(), 1);
        QCOMPARE(fake->requested().size(), firstRound.size());

        // The next shell checks again; what the first round granted is not requested.
        const auto callsBefore = fake->calls.size();
        PermissionsWrapper next(new QLabel);
        QSignalSpy askedAgain(&next, &PermissionsWrapper::permissionsAsked);
        next.show();
        QTRY_COMPARE(askedAgain.count(), 1);
        QVERIFY(fake->calls.size() > callsBefore);
        QCOMPARE(fake->requested(), firstRound);
    }

private:
    std::shared_ptr<fakes::FakePermissions> fake;
};

QTEST_MAIN(TestPermissionsWrapper)
#include "tst_permissions_wrapper.moc"
