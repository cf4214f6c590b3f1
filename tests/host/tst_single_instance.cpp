// The portable single-instance guard and the program's own start-up: a first
// copy holds the lock, a later one hands over to it and ends, and a lock left
// by a crashed copy does not block the next start.

#include "../../host/portable/host_platform.h"
#include "../../host/portable/single_instance_guard.h"

// The test target is built from this file alone, so the guard's sources and
// its meta-object code come in here.
#include "../../host/portable/host_platform.cpp"
#include "../../host/portable/single_instance_guard.cpp"

#include <QAccessible>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <atomic>
#include <thread>

using namespace orvela::host;

class TestSingleInstance : public QObject {
    Q_OBJECT

private slots:
    void firstAcquiresSecondHandsOver();
    void guestLinkCrossesTheSocket();
    void requestLines_data();
    void requestLines();
    void copyThatCannotListenStartsUnguarded();
    void handOverWithoutFirstCopyFails();
    void staleLockIsTakenOver();
    void releasedLockBecomesAvailable();
    void namesArePerUserInRuntimeFolder();
    void userNamesAreMadeSafe_data();
    void userNamesAreMadeSafe();
    void colorSchemeFromPalette_data();
    void colorSchemeFromPalette();
    void hostWindowIsReadAsAWindow();
    void secondStartOfProgramExitsZero();

private:
    QTemporaryDir dir_;
};

namespace {

// Longer than CTest lets a test run: a wait that ends only on its event.
constexpr int kNoLimitMs = 600 * 1000;

// The hand-over blocks until the first copy answers, so it runs on another
// thread while this one serves the first copy's socket.
bool handOverFromOtherThread(SingleInstanceGuard &second, int timeoutMs,
                             const QStringList &arguments = {})
{
    std::atomic<bool> done = false;
    bool ok = false;
    std::thread worker([&] {
        ok = second.handOver(arguments, timeoutMs);
        done = true;
    });
    QElapsedTimer timer;
    timer.start();
    while (!done && timer.elapsed() < timeoutMs + 2000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    worker.join();
    return ok;
}

} // namespace

void TestSingleInstance::firstAcquiresSecondHandsOver()
{
    SingleInstanceGuard first(dir_.path(), QStringLiteral("handover"));
    QVERIFY(first.tryAcquire());
    QVERIFY(first.isPrimary());
    QVERIFY(QFile::exists(first.lockFilePath()));

    SingleInstanceGuard second(dir_.path(), QStringLiteral("handover"));
    QVERIFY(!second.tryAcquire());
    QVERIFY(!second.isPrimary());

    QSignalSpy shown(&first, &SingleInstanceGuard::showRequested);
    QVERIFY(handOverFromOtherThread(second, 3000));
    QTRY_COMPARE(shown.count(), 1);

    // Every later start asks again.
    QVERIFY(handOverFromOtherThread(second, 3000));
    QTRY_COMPARE(shown.count(), 2);
}

void TestSingleInstance::guestLinkCrossesTheSocket()
{
    SingleInstanceGuard first(dir_.path(), QStringLiteral("links"));
    QVERIFY(first.tryAcquire());
    QSignalSpy links(&first, &SingleInstance::linkReceived);
    QSignalSpy shown(&first, &SingleInstance::showRequested);

    SingleInstanceGuard second(dir_.path(), QStringLiteral("links"));
    QVERIFY(!second.tryAcquire());
    // A line break inside the link cannot end the request early and smuggle in another.
    const QString link = QStringLiteral("orvela://b/Zé 7\nquit");
    QVERIFY(handOverFromOtherThread(second, 3000, {QStringLiteral("orvela"), QStringLiteral("-v"), link}));
    QTRY_COMPARE(shown.count(), 1);
    QCOMPARE(links.count(), 1);
    QCOMPARE(links.at(0).at(0).toString(), link);

    // A start with no guest link only brings the first copy forward.
    QVERIFY(handOverFromOtherThread(second, 3000, {QStringLiteral("orvela"), QStringLiteral("/etc/passwd")}));
    QTRY_COMPARE(shown.count(), 2);
    QCOMPARE(links.count(), 1);

    // A peer that talks without end is cut off, and the first copy still serves others.
    QLocalSocket noisy;
    noisy.connectToServer(first.serverName());
    QVERIFY(noisy.waitForConnected(3000));
    noisy.write(QByteArray(SingleInstance::kMaxRequestBytes + 100, 'a'));
    noisy.flush();
    QTRY_COMPARE(noisy.state(), QLocalSocket::UnconnectedState);
    QVERIFY(handOverFromOtherThread(second, 3000));
    QTRY_COMPARE(shown.count(), 3);
    QCOMPARE(links.count(), 1);
}

void TestSingleInstance::requestLines_data()
{
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<QString>("link");
    QTest::newRow("come forward") << QByteArray("show\n") << true << QString();
    QTest::newRow("badge link") << QByteArray("open orvela%3A%2F%2Fb%2FK7Q2\n") << true << "orvela://b/K7Q2";
    QTest::newRow("web link to an invitation") << QByteArray("open https%3A%2F%2Fx.example%2Fe%2Fabc\n") << true
                                               << "https://x.example/e/abc";
    QTest::newRow("not a guest page") << QByteArray("open orvela%3A%2F%2Fapp%2Fadmin\n") << false << QString();
    QTest::newRow("a file") << QByteArray("open file%3A%2F%2F%2Fetc%2Fpasswd\n") << false << QString();
    QTest::newRow("unknown verb") << QByteArray("quit\n") << false << QString();
    QTest::newRow("unfinished line") << QByteArray("show") << false << QString();
    QTest::newRow("too long") << QByteArray("open orvela%3A%2F%2Fb%2F" + QByteArray(SingleInstance::kMaxRequestBytes, 'A') + "\n")
                              << false << QString();
}

void TestSingleInstance::requestLines()
{
    QFETCH(QByteArray, line);
    QFETCH(bool, valid);
    QFETCH(QString, link);
    const SingleInstance::Request request = SingleInstance::readRequest(line);
    QCOMPARE(request.valid, valid);
    QCOMPARE(request.link, link);
}

void TestSingleInstance::copyThatCannotListenStartsUnguarded()
{
    // A folder with content where the socket belongs: it cannot be removed nor listened on.
    SingleInstanceGuard first(dir_.path(), QStringLiteral("blocked"));
    QVERIFY(QDir().mkpath(first.serverName() + QStringLiteral("/inside")));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("cannot listen")));
    QVERIFY(first.tryAcquire());
    QVERIFY(first.isUnguarded());
    QVERIFY(!first.isPrimary());

    // The lock is not held, so the next start does not wait for a hand-over that no
    // one can answer: it starts as well.
    SingleInstanceGuard second(dir_.path(), QStringLiteral("blocked"));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("cannot listen")));
    QVERIFY(second.tryAcquire());
    QVERIFY(second.isUnguarded());
}

void TestSingleInstance::handOverWithoutFirstCopyFails()
{
    SingleInstanceGuard lone(dir_.path(), QStringLiteral("nobody"));
    QElapsedTimer timer;
    timer.start();
    QVERIFY(!lone.handOver(300));
    QVERIFY(timer.elapsed() < 2000);
}

void TestSingleInstance::staleLockIsTakenOver()
{
    const QString key = QStringLiteral("stale");
    SingleInstanceGuard probe(dir_.path(), key);

    // A copy that crashed: its lock file names a process that no longer runs,
    // and its socket file is still there.
    QProcess gone;
    gone.start(QStringLiteral("true"));
    QVERIFY(gone.waitForStarted());
    const qint64 deadPid = gone.processId();
    QVERIFY(gone.waitForFinished());
    {
        QLockFile real(probe.lockFilePath());
        QVERIFY(real.tryLock(0));
        QFile file(probe.lockFilePath());
        QVERIFY(file.open(QIODevice::ReadOnly));
        QByteArray contents = file.readAll();
        file.close();
        real.unlock();
        contents = QByteArray::number(deadPid) + contents.mid(contents.indexOf('\n'));
        QFile stale(probe.lockFilePath());
        QVERIFY(stale.open(QIODevice::WriteOnly));
        stale.write(contents);
    }
    QFile socketLeftover(probe.serverName());
    QVERIFY(socketLeftover.open(QIODevice::WriteOnly));
    socketLeftover.close();

    SingleInstanceGuard next(dir_.path(), key);
    QVERIFY(next.tryAcquire());

    // The new first copy is reachable through its own socket.
    SingleInstanceGuard later(dir_.path(), key);
    QVERIFY(!later.tryAcquire());
    QSignalSpy shown(&next, &SingleInstanceGuard::showRequested);
    QVERIFY(handOverFromOtherThread(later, 3000));
    QTRY_COMPARE(shown.count(), 1);
}

void TestSingleInstance::releasedLockBecomesAvailable()
{
    const QString key = QStringLiteral("released");
    {
        SingleInstanceGuard first(dir_.path(), key);
        QVERIFY(first.tryAcquire());
    }
    SingleInstanceGuard next(dir_.path(), key);
    QVERIFY(next.tryAcquire());
}

void TestSingleInstance::namesArePerUserInRuntimeFolder()
{
    SingleInstanceGuard guard;
    const QString runtime = SingleInstanceGuard::defaultFolder();
    QVERIFY(!runtime.isEmpty());
    QVERIFY(guard.lockFilePath().startsWith(runtime + QLatin1Char('/')));
    QVERIFY(guard.serverName().startsWith(runtime + QLatin1Char('/')));
    QVERIFY(SingleInstanceGuard::defaultKey().startsWith(QStringLiteral("orvela-scheduler-")));
    QVERIFY(SingleInstanceGuard::defaultKey().size() > int(qstrlen("orvela-scheduler-")));
}

// The user's name goes into file and socket names: anything but letters, digits, "_",
// "." and "-" becomes "_" (a character beyond the basic plane as one), so no name can
// reach outside the runtime folder.
void TestSingleInstance::userNamesAreMadeSafe_data()
{
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("key");
    QTest::newRow("plain") << QStringLiteral("ana.lima-2_b") << QStringLiteral("orvela-scheduler-ana.lima-2_b");
    QTest::newRow("path and spaces") << QStringLiteral("../a b/c") << QStringLiteral("orvela-scheduler-.._a_b_c");
    QTest::newRow("accented") << QStringLiteral("Jos\u00e9") << QStringLiteral("orvela-scheduler-Jos_");
    QTest::newRow("beyond the basic plane") << QStringLiteral("x\U0001F600y") << QStringLiteral("orvela-scheduler-x_y");
}

void TestSingleInstance::userNamesAreMadeSafe()
{
    QFETCH(QString, user);
    QFETCH(QString, key);
    const QByteArray before = qgetenv("USER");
    const auto restore = qScopeGuard([before] { qputenv("USER", before); });
    qputenv("USER", user.toUtf8());
    QCOMPARE(SingleInstanceGuard::defaultKey(), key);
}

void TestSingleInstance::colorSchemeFromPalette_data()
{
    QTest::addColumn<QColor>("window");
    QTest::addColumn<ColorScheme>("expected");
    QTest::newRow("light grey") << QColor(0xEF, 0xEF, 0xEF) << ColorScheme::Light;
    QTest::newRow("white") << QColor(Qt::white) << ColorScheme::Light;
    QTest::newRow("dark grey") << QColor(0x2D, 0x2D, 0x2D) << ColorScheme::Dark;
    QTest::newRow("black") << QColor(Qt::black) << ColorScheme::Dark;
    QTest::newRow("dark blue") << QColor(0x10, 0x20, 0x40) << ColorScheme::Dark;
}

void TestSingleInstance::colorSchemeFromPalette()
{
    QFETCH(QColor, window);
    QFETCH(ColorScheme, expected);
    QPalette palette;
    palette.setColor(QPalette::Window, window);
    QCOMPARE(colorSchemeOf(palette), expected);
}

// A screen reader announces the program's window by its title, as a window; the plain
// widgets inside it, and other windows, keep their own roles.
void TestSingleInstance::hostWindowIsReadAsAWindow()
{
    QWidget window;
    prepareHostWindow(&window);
    auto *inside = new QWidget(&window);
    QWidget other;
    QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(&window);
    QVERIFY(iface);
    QCOMPARE(iface->role(), QAccessible::Window);
    QCOMPARE(iface->text(QAccessible::Name), kWindowTitle);
    QCOMPARE(QAccessible::queryAccessibleInterface(inside)->role(), QAccessible::Client);
    QCOMPARE(QAccessible::queryAccessibleInterface(&other)->role(), QAccessible::Client);
}

void TestSingleInstance::secondStartOfProgramExitsZero()
{
    const QString program =
        QCoreApplication::applicationDirPath() + QStringLiteral("/../host/OrvelaScheduler");
    if (!QFile::exists(program))
        QSKIP("the program is not built next to the tests");

    QTemporaryDir runtime;
    QVERIFY(runtime.isValid());
    QFile::setPermissions(runtime.path(),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());

    QProcess first;
    first.setProcessEnvironment(env);
    first.start(program, {});
    QVERIFY(first.waitForStarted());
    // The first copy is ready once its socket is listening. Start-up takes what it
    // takes (a sanitizer build or a busy machine is many times slower): the waits
    // below are for the event, bounded only by the test's own time limit.
    QTRY_VERIFY_WITH_TIMEOUT(QDir(runtime.path())
                                 .entryList({QStringLiteral("*.socket")}, QDir::System)
                                 .size() == 1,
                             kNoLimitMs);

    QProcess second;
    second.setProcessEnvironment(env);
    QSignalSpy secondEnded(&second, &QProcess::finished);
    second.start(program, {QStringLiteral("--ignored")});
    QVERIFY(secondEnded.wait(kNoLimitMs));
    QCOMPARE(second.exitStatus(), QProcess::NormalExit);
    QCOMPARE(second.exitCode(), 0);

    QCOMPARE(first.state(), QProcess::Running);
    QSignalSpy firstEnded(&first, &QProcess::finished);
    first.terminate();
    QVERIFY(firstEnded.wait(kNoLimitMs));
}

QTEST_MAIN(TestSingleInstance)
#include "tst_single_instance.moc"
#include "../../host/portable/moc_single_instance_guard.cpp"
