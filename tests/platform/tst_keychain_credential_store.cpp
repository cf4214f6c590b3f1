/*
 * Runs the keychain-backed credential store against a live session bus and checks that failures
 * are sorted into "unavailable" and everything else. The round-trip tests need a reachable secret
 * service, which is probed once before they run, and are skipped without it. The unavailable and
 * would-prompt tests play two roles: the parent prepares a bus and an environment, then starts
 * this same binary for one data row, and the child makes the checks. The parent judges the child
 * by its exit code and printed totals, so a skipped child also counts as a failure. TokenStorage
 * is a process-wide instance, so tests that use it put their own store into it first.
 */
#include "platform/keychain_credential_store.h"
#include "services/token_storage.h"
#include "support/standin_fixture.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QEventLoop>
#include <QtTest>

#include <exception>
#include <type_traits>

#include <memory>

// Runs against the real secret service of the session bus (the test script starts one
// with an unlocked keyring). Entries use keys of this run only, so running the test by
// hand never touches a real session.
//
// The "unavailable" cases re-run this binary with the bus pointing nowhere, or at a bus
// without any secret service: the D-Bus connections of a process are made once and kept.

namespace {

using testsupport::runTask;

// Only the presence of this variable counts; the value the parent gives it is not read.
constexpr const char *kChildVariable = "ORVELA_KEYCHAIN_TEST_CHILD";

bool isChild()
{
    return qEnvironmentVariableIsSet(kChildVariable);
}

// The process id keeps parallel runs and the child apart, while the same name gives the same key
// throughout one process. With process id 4242, "round-trip" becomes
// "orvela-test-4242-round-trip". Tests rely on that stability to reach earlier entries through a
// second store.
QString uniqueKey(const char *name)
{
    return QStringLiteral("orvela-test-%1-%2").arg(QCoreApplication::applicationPid()).arg(QLatin1String(name));
}

// Turns the outcome of a task into a value that can be compared: nullopt means it finished, a
// string is the text of the store's error. Other exception types pass through and end the test, so
// they can't be mistaken for a store failure.
std::optional<QString> failureOf(QCoro::Task<void> task)
{
    try {
        runTask(std::move(task));
    } catch (const CredentialStoreError &error) {
        return QString::fromUtf8(error.what());
    }
    return std::nullopt;
}

// Counterpart of failureOf for reads, whose task yields a value. The value is dropped, so a
// missing entry, which reads as nullopt, also counts as no failure here.
std::optional<QString> readFailureOf(CredentialStore &store, const QString &key)
{
    try {
        runTask(store.read(key));
    } catch (const CredentialStoreError &error) {
        return QString::fromUtf8(error.what());
    }
    return std::nullopt;
}

// A session bus of our own; unless asked, it can start no services, so no secret
// service exists.
class BareBus
{
public:
    // `withServices`: the bus may start the services installed on this machine (a
    // keyring daemon among them), as a desktop session's bus does; they get `env`.
    bool start(bool withServices = false,
               const QProcessEnvironment &env = QProcessEnvironment::systemEnvironment())
    {
        // False means the bus can't be had on this machine; callers then skip the test instead of
        // failing it.
        if (!m_dir.isValid() || QStandardPaths::findExecutable(QStringLiteral("dbus-daemon")).isEmpty())
            return false;
        const QString config = m_dir.filePath(QStringLiteral("bus.conf"));
        QFile file(config);
        if (!file.open(QIODevice::WriteOnly))
            return false;
        // %1 becomes the socket path inside the temporary directory and %2 either the line that
        // allows service start-up or nothing. Both go in through one arg() call, so a percent sign
        // in the path is not taken for a placeholder. The open policy lets a keyring daemon own
        // its name on this bus.
        file.write(QStringLiteral(
            "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
            " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
            "<busconfig>\n"
            "  <type>session</type>\n"
            "  <listen>unix:path=%1</listen>\n"
            "  <auth>EXTERNAL</auth>\n"
            "%2"
            "  <policy context=\"default\">\n"
            "    <allow send_destination=\"*\" eavesdrop=\"true\"/>\n"
            "    <allow eavesdrop=\"true\"/>\n"
            "    <allow own=\"*\"/>\n"
            "  </policy>\n"
            "</busconfig>\n")
                       .arg(m_dir.filePath(QStringLiteral("bus")),
                            withServices ? QStringLiteral("  <standard_session_servicedirs/>\n") : QString())
                       .toUtf8());
        // Closing flushes the text to disk; the daemon reads the file as soon as it starts.
        file.close();
        // Must be set before start(). Services that the bus launches inherit this environment,
        // which is how a keyring daemon ends up in the caller's home directory.
        m_daemon.setProcessEnvironment(env);
        // With --nofork the daemon stays the direct child of this QProcess, so the destructor can
        // stop it. --print-address makes it write the address to standard output, where the loop
        // below picks it up.
        m_daemon.start(QStringLiteral("dbus-daemon"),
                       {QStringLiteral("--config-file=") + config, QStringLiteral("--nofork"),
                        QStringLiteral("--print-address")});
        if (!m_daemon.waitForStarted(5000))
            return false;
        // Output may arrive in pieces, so this waits for a whole line. The five seconds apply to
        // each wait, not to the total; a daemon that exits early also ends the loop with false.
        while (!m_daemon.canReadLine()) {
            if (!m_daemon.waitForReadyRead(5000))
                return false;
        }
        m_address = QString::fromUtf8(m_daemon.readLine()).trimmed();
        return !m_address.isEmpty();
    }
    // Stops the daemon while its directory still exists. The state check covers a start() that was
    // never called or gave up before the process ran.
    ~BareBus()
    {
        if (m_daemon.state() != QProcess::NotRunning) {
            m_daemon.terminate();
            m_daemon.waitForFinished(5000);
        }
    }
    QString address() const { return m_address; }

private:
    // Declared before the process, so it is destroyed after it: the socket and configuration are
    // removed only once the daemon object is gone.
    QTemporaryDir m_dir;
    QProcess m_daemon;
    QString m_address;
};

} // namespace

class TestKeychainCredentialStore : public QObject
{
    Q_OBJECT

private:
    // Stays false in a child process, which also turns cleanupTestCase into a no-op there.
    bool m_secretService = false;
    // Keys written under the store's default service name, noted before the first write so that a
    // test that stops halfway still gets its entry removed.
    QStringList m_written;

// QSKIP returns from the calling function, so this has to be a macro.
#define REQUIRE_SECRET_SERVICE()                                                                   \
    if (!m_secretService)                                                                          \
        QSKIP("No D-Bus session bus with a secret service here; scripts/test provides one.")

private slots:
    // The child doesn't probe: its bus is deliberately unusable or would prompt, and its checks
    // don't depend on the flag.
    void initTestCase()
    {
        if (!isChild())
            m_secretService = runTask(KeychainCredentialStore::secretServiceReachable());
    }

    void cleanupTestCase()
    {
        if (!m_secretService)
            return;
        // Most keys are already gone by now. Removing a missing entry succeeds, and a store error
        // is caught by failureOf and ignored, so cleaning up can't fail the run.
        KeychainCredentialStore store;
        for (const QString &key : std::as_const(m_written))
            failureOf(store.remove(key));
    }

    void classifiesFailures_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("unavailable");
        // The exact error text expected. Left empty, it stands for the prefix "keyring
        // unavailable: " followed by the unchanged message.
        QTest::addColumn<QString>("text");

        QTest::newRow("no back end") << int(QKeychain::NoBackendAvailable)
                                     << QStringLiteral("No keychain service available") << true
                                     << QStringLiteral("keyring unavailable: No keychain service available");
        // An empty message gets the general wording "credential store failure", so the error text
        // never ends at the prefix.
        QTest::newRow("not on this platform") << int(QKeychain::NotImplemented) << QString() << true
                                              << QStringLiteral("keyring unavailable: credential store failure");
        // OtherError covers many causes, so for these rows the message has to decide. The same
        // code with "No such keyring" further down must be judged the other way.
        QTest::newRow("secret service not provided")
            << int(QKeychain::OtherError)
            << QStringLiteral("GDBus.Error:org.freedesktop.DBus.Error.ServiceUnknown: The name "
                              "org.freedesktop.secrets was not provided by any .service files")
            << true << QString();
        QTest::newRow("secret service failed to start")
            << int(QKeychain::OtherError)
            << QStringLiteral("GDBus.Error:org.freedesktop.DBus.Error.Spawn.ChildExited: Process exited")
            << true << QString();
        QTest::newRow("no bus socket") << int(QKeychain::OtherError)
                                       << QStringLiteral("Could not connect: No such file or directory") << true
                                       << QString();
        QTest::newRow("no bus address") << int(QKeychain::OtherError)
                                        << QStringLiteral("Cannot autolaunch D-Bus without X11 $DISPLAY") << true
                                        << QString();
        QTest::newRow("wallet, no bus") << int(QKeychain::OtherError)
                                        << QStringLiteral("Could not open wallet: org.freedesktop.DBus.Error.NoServer; "
                                                          "D-Bus is not running")
                                        << true << QString();
        // A refused or dismissed question is the same case as a missing store: the
        // session stays in memory for this run.
        QTest::newRow("access denied") << int(QKeychain::AccessDenied)
                                       << QStringLiteral("Access to keychain denied") << true << QString();
        QTest::newRow("denied by user") << int(QKeychain::AccessDeniedByUser)
                                        << QStringLiteral("Cancelled by user") << true << QString();
        QTest::newRow("locked collection") << int(QKeychain::AccessDenied)
                                           << QStringLiteral("Cannot create an item in a locked collection")
                                           << true << QString();
        QTest::newRow("new keyring prompt dismissed")
            << int(QKeychain::OtherError)
            << QStringLiteral("GDBus.Error:org.freedesktop.DBus.Error.UnknownObject: Object does not exist "
                              "at path \u201c/org/freedesktop/secrets/collection/login\u201d")
            << true << QString();
        // A failure that happens to name the keyring must not pass for "unavailable".
        QTest::newRow("refusal naming the keyring")
            << int(QKeychain::OtherError) << QStringLiteral("No such keyring") << false
            << QStringLiteral("No such key ring");
        // The error keeps only its text once thrown, and TokenStorage judges by that text.
        // Splitting "libsecret" into "lib secret" keeps this ordinary failure from being read as a
        // missing store.
        QTest::newRow("failed delete naming the back end")
            << int(QKeychain::CouldNotDeleteEntry) << QStringLiteral("libsecret: could not delete")
            << false << QStringLiteral("lib secret: could not delete");
    }
    // Two judgements have to agree: the store decides from code and message, and TokenStorage
    // decides later from the error text alone. For "No such keyring" the first says false, toError
    // writes "No such key ring", and isUnavailableFailure must then say false as well.
    void classifiesFailures()
    {
        QFETCH(int, code);
        QFETCH(QString, message);
        QFETCH(bool, unavailable);
        QFETCH(QString, text);

        const bool judged = KeychainCredentialStore::meansUnavailable(QKeychain::Error(code), message);
        QCOMPARE(judged, unavailable);
        const QString thrown = QString::fromUtf8(KeychainCredentialStore::toError(judged, message).what());
        QCOMPARE(TokenStorage::isUnavailableFailure(thrown), unavailable);
        if (!text.isEmpty())
            QCOMPARE(thrown, text);
        else
            QCOMPARE(thrown, QStringLiteral("keyring unavailable: ") + message);
    }

    // The order matters: each step starts from what the one before it left in the keyring, from
    // missing through written and overwritten to removed.
    void writesReadsOverwritesAndDeletes()
    {
        // Has to stand in the test function itself and before any store access, because the skip
        // works by returning from here.
        REQUIRE_SECRET_SERVICE();
        KeychainCredentialStore store;
        const QString key = uniqueKey("round-trip");
        m_written << key;

        // An absent entry is an empty result, not an error; callers can tell "nothing saved" from
        // "store unavailable".
        QCOMPARE(runTask(store.read(key)), std::nullopt);
        QCOMPARE(failureOf(store.write(key, QStringLiteral("sid=abc; theme=dark"))), std::nullopt);
        QCOMPARE(runTask(store.read(key)), QStringLiteral("sid=abc; theme=dark"));
        // The second value checks two things at once: a write replaces the entry instead of adding
        // another, and characters outside ASCII come back unchanged.
        QCOMPARE(failureOf(store.write(key, QStringLiteral("sid=ünïcödé"))), std::nullopt);
        QCOMPARE(runTask(store.read(key)), QStringLiteral("sid=ünïcödé"));
        QCOMPARE(failureOf(store.remove(key)), std::nullopt);
        QCOMPARE(runTask(store.read(key)), std::nullopt);
        // Deleting a missing entry is not a failure.
        QCOMPARE(failureOf(store.remove(key)), std::nullopt);
    }

    void systemStoreKeepsEntriesUnderTheAppServiceName()
    {
        REQUIRE_SECRET_SERVICE();
        const QString secretTool = QStandardPaths::findExecutable(QStringLiteral("secret-tool"));
        if (secretTool.isEmpty())
            QSKIP("secret-tool is not installed");
        // Uses the application's own store, unlike the other tests, so only the process id in the
        // key separates this entry from a real session's.
        const auto store = CredentialStore::system();
        const QString key = uniqueKey("service-name");
        m_written << key;
        QCOMPARE(failureOf(store->write(key, QStringLiteral("tok-123"))), std::nullopt);

        // Ask the secret service itself, past qtkeychain.
        QProcess lookup;
        // The service name is looked up as the attribute "server" and the key as "user". Changing
        // either side would make entries saved by earlier runs unfindable.
        lookup.start(secretTool, {QStringLiteral("lookup"), QStringLiteral("server"), QStringLiteral("OrvelaScheduler"),
                                  QStringLiteral("user"), key});
        QVERIFY(lookup.waitForFinished(20000));
        QCOMPARE(lookup.exitCode(), 0);
        QCOMPARE(QString::fromUtf8(lookup.readAllStandardOutput()).trimmed(), QStringLiteral("tok-123"));

        QCOMPARE(failureOf(store->remove(key)), std::nullopt);
    }

    void sessionStorageUsesTheSecretService()
    {
        REQUIRE_SECRET_SERVICE();
        auto &storage = TokenStorage::instance();
        // A service name of this run keeps the fixed keys used by TokenStorage away from a real
        // session's entries.
        storage.setStore(std::make_shared<KeychainCredentialStore>(uniqueKey("service")));

        runTask(storage.saveSessionCookie(QStringLiteral("sid=1; lang=pt")));
        runTask(storage.saveToken(QStringLiteral("tok")));
        // Without this check the reads below could succeed from the memory fallback and prove
        // nothing about the keyring.
        QVERIFY(!storage.usingMemory());
        QCOMPARE(runTask(storage.readSessionCookie()), QStringLiteral("sid=1; lang=pt"));

        // A new run reads what the last one saved.
        storage.setStore(std::make_shared<KeychainCredentialStore>(uniqueKey("service")));
        // The fresh store object has the same service name as the first, so the token can be found
        // again through the keyring.
        QCOMPARE(runTask(storage.readToken()), QStringLiteral("tok"));
        runTask(storage.deleteSessionCookie());
        runTask(storage.deleteToken());
        QCOMPARE(runTask(storage.readSessionCookie()), std::nullopt);
        QCOMPARE(runTask(storage.readToken()), std::nullopt);
        // The storage outlives this test, so the store made here is taken out again before other
        // tests run.
        storage.setStore(nullptr);
    }

    void unavailableBackEndFallsBackToMemory_data()
    {
        QTest::addColumn<bool>("bareBus");
        QTest::newRow("no session bus") << false;
        QTest::newRow("bus without secret service") << true;
    }
    // Runs in both roles. The parent picks an address for the row, starts the child and reads its
    // report; the child takes the first branch and returns before it could start another process.
    void unavailableBackEndFallsBackToMemory()
    {
        QFETCH(bool, bareBus);
        if (isChild()) {
            // In here the bus is unusable; the checks themselves.
            KeychainCredentialStore store(uniqueKey("service"));
            // With no back end a read must fail with an error. A plain nullopt would look like an
            // empty store, and the fallback to memory would not be triggered.
            const auto readFailure = readFailureOf(store, QStringLiteral("auth_token"));
            QVERIFY(readFailure.has_value());
            QVERIFY2(readFailure->startsWith(QLatin1String("keyring unavailable: ")), qPrintable(*readFailure));
            const auto writeFailure = failureOf(store.write(QStringLiteral("auth_token"), QStringLiteral("x")));
            QVERIFY(writeFailure.has_value());
            QVERIFY2(TokenStorage::isUnavailableFailure(*writeFailure), qPrintable(*writeFailure));

            auto &storage = TokenStorage::instance();
            storage.setStore(std::make_shared<KeychainCredentialStore>(uniqueKey("service")));
            // Saving must not throw although the store fails: runTask would pass the exception on
            // and fail the test. The value then has to be readable from memory.
            runTask(storage.saveSessionCookie(QStringLiteral("sid=memory")));
            QVERIFY(storage.usingMemory());
            QCOMPARE(runTask(storage.readSessionCookie()), QStringLiteral("sid=memory"));
            QCOMPARE(runTask(storage.readToken()), std::nullopt);
            runTask(storage.deleteSessionCookie());
            QCOMPARE(runTask(storage.readSessionCookie()), std::nullopt);
            return;
        }

        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        BareBus bus;
        // A path in a new, empty directory where nothing listens, so connecting fails at once.
        // This is the address for the "no session bus" row.
        QString address = QStringLiteral("unix:path=") + dir.filePath(QStringLiteral("nowhere"));
        if (bareBus) {
            if (!bus.start())
                QSKIP("dbus-daemon could not be started");
            address = bus.address();
        }

        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QLatin1String(kChildVariable), QStringLiteral("1"));
        // The address has to be in the environment before the child starts, since a process keeps
        // the bus connection it made first.
        env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), address);
        QProcess child;
        child.setProcessEnvironment(env);
        child.setProcessChannelMode(QProcess::MergedChannels);
        // Qt Test takes "function:row" as an argument, here for example
        // "unavailableBackEndFallsBackToMemory:no session bus", so the child runs just the row the
        // parent is on.
        child.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("unavailableBackEndFallsBackToMemory:") + QLatin1String(QTest::currentDataTag())});
        QVERIFY(child.waitForFinished(120000));
        const QString output = QString::fromUtf8(child.readAll());
        // Qt Test's exit code counts failures, and skips leave it at zero. The output is therefore
        // checked as well, and is printed whenever a check fails.
        QVERIFY2(child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0, qPrintable(output));
        // Shows that the function itself ran and passed; initTestCase and cleanupTestCase print
        // PASS lines of their own.
        QVERIFY2(output.contains(QLatin1String("PASS   : TestKeychainCredentialStore::unavailableBackEndFallsBackToMemory(")),
                 qPrintable(output));
        // The leading space matters: "10 failed" contains "0 failed" but not " 0 failed".
        QVERIFY2(output.contains(QLatin1String(" 0 failed, 0 skipped")), qPrintable(output));
    }

    // A keyring that would have to ask the user first (none created yet, or locked) is
    // never asked: every operation reports the store unavailable at once, so the
    // session lives in memory and start-up never waits on a password prompt.
    void keyringThatWouldPromptIsLeftAlone_data()
    {
        QTest::addColumn<bool>("locked");
        QTest::newRow("no keyring yet") << false;
        QTest::newRow("locked keyring") << true;
    }
    // The parent builds a private home, bus and keyring daemon; the child, connected to that bus,
    // checks the refusal. Locking is left to the child because only its session bus is the private
    // one.
    void keyringThatWouldPromptIsLeftAlone()
    {
        QFETCH(bool, locked);
        if (isChild()) {
            if (locked) {
                // The keyring made by the parent, locked again (locking asks nothing).
                QDBusMessage lock = QDBusMessage::createMethodCall(
                    QStringLiteral("org.freedesktop.secrets"), QStringLiteral("/org/freedesktop/secrets"),
                    QStringLiteral("org.freedesktop.Secret.Service"), QStringLiteral("Lock"));
                // Lock expects an array of object paths, so the list is wrapped as a typed
                // QVariant. The path names the "login" collection, which the parent's unlock step
                // creates.
                lock << QVariant::fromValue(QList<QDBusObjectPath>{
                    QDBusObjectPath(QStringLiteral("/org/freedesktop/secrets/collection/login"))});
                const QDBusMessage reply = QDBusConnection::sessionBus().call(lock, QDBus::Block, 10000);
                QVERIFY2(reply.type() == QDBusMessage::ReplyMessage, qPrintable(reply.errorMessage()));
            }
            // Asked first to prove the setup: each row must give its own reason. Otherwise a
            // daemon that failed to start would also make the store unavailable, and the checks
            // below would pass for the wrong cause.
            const auto reason = runTask(KeychainCredentialStore::whyItWouldPrompt(), 20000);
            QVERIFY(reason.has_value());
            QVERIFY2(reason->contains(locked ? QLatin1String("locked") : QLatin1String("no default collection")),
                     qPrintable(*reason));
            KeychainCredentialStore store(uniqueKey("service"));
            // Both directions are tried, since a write could ask to create a keyring and a read
            // could ask to unlock one.
            const auto writeFailure = failureOf(store.write(QStringLiteral("session_cookie"), QStringLiteral("x")));
            QVERIFY(writeFailure.has_value());
            QVERIFY2(TokenStorage::isUnavailableFailure(*writeFailure), qPrintable(*writeFailure));
            const auto readFailure = readFailureOf(store, QStringLiteral("session_cookie"));
            QVERIFY(readFailure.has_value());
            QVERIFY2(TokenStorage::isUnavailableFailure(*readFailure), qPrintable(*readFailure));
            return;
        }

        const QString daemon = QStandardPaths::findExecutable(QStringLiteral("gnome-keyring-daemon"));
        if (daemon.isEmpty())
            QSKIP("gnome-keyring-daemon is not installed");
        // Declared before the bus and the processes, so the directory is deleted only after they
        // have been stopped.
        QTemporaryDir home;
        QVERIFY(home.isValid());
        const QString runtime = home.filePath(QStringLiteral("runtime"));
        QVERIFY(QDir().mkpath(runtime));
        // The runtime directory must be accessible to its owner alone, as the XDG base directory
        // rules require; the keyring daemon puts its sockets there.
        QFile::setPermissions(runtime, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("HOME"), home.path());
        env.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral("data")));
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
        // No display: a prompt, if one were asked for, could not even be shown.
        env.remove(QStringLiteral("DISPLAY"));
        env.remove(QStringLiteral("WAYLAND_DISPLAY"));
        env.remove(QStringLiteral("XDG_CURRENT_DESKTOP"));
        // The keyring daemon the bus starts lives in this fresh home, not in the one of
        // the test keyring.
        BareBus bus;
        if (!bus.start(true, env))
            QSKIP("dbus-daemon could not be started");
        // Can only be added now, because the address is known once the bus runs. The daemon and
        // the child started below both get it.
        env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), bus.address());
        // A running keyring daemon: with a keyring made and locked again, or with none.
        QProcess start;
        start.setProcessEnvironment(env);
        // --unlock reads a password from standard input and creates the login keyring with it when
        // there is none. --start brings up the daemon without creating one, which gives the "no
        // keyring yet" case.
        start.start(daemon, {locked ? QStringLiteral("--unlock") : QStringLiteral("--start"),
                             QStringLiteral("--components=secrets")});
        QVERIFY(start.waitForStarted(5000));
        if (locked)
            start.write("orvela-test");
        // End of input marks the end of the password; with the channel left open the unlock would
        // keep waiting. The command then finishes by itself while the daemon stays in the
        // background.
        start.closeWriteChannel();
        QVERIFY(start.waitForFinished(20000));

        env.insert(QLatin1String(kChildVariable), QStringLiteral("1"));
        QProcess child;
        child.setProcessEnvironment(env);
        child.setProcessChannelMode(QProcess::MergedChannels);
        child.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("keyringThatWouldPromptIsLeftAlone:") + QLatin1String(QTest::currentDataTag())});
        QVERIFY(child.waitForFinished(120000));
        const QString output = QString::fromUtf8(child.readAll());
        QVERIFY2(child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0, qPrintable(output));
        // A skip in the child would mean the refusal was not checked, so it fails the parent too.
        QVERIFY2(output.contains(QLatin1String(" 0 failed, 0 skipped")), qPrintable(output));
    }
};

// A core application is enough for the event loop that the tasks and D-Bus need, and it lets the
// child start with the display variables removed.
QTEST_GUILESS_MAIN(TestKeychainCredentialStore)
#include "tst_keychain_credential_store.moc"
