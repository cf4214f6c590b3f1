// Start-up cost of the app beside a minimal Qt Widgets program that shows one window.
// Each figure is measured in a child process: the time from just before the parent
// starts it to the first painted frame of the first page, and the peak resident memory
// (VmHWM) at that moment. The app starts twice per round: signed out (a returning user
// who has seen the intro, so the sign-in page comes first) and signed in (a session
// restored from the credential store, checked against the stand-in this parent runs on
// a loopback address, so the user's landing page comes first). Target: each at most
// 1.5x the minimal window, in time and in memory.
//
//   bench_start_up [rounds]      runs every kind of child `rounds` times (default 5)
//   bench_start_up --app         one app child run (prints its own figures); the minimal
//                                window is the program start_up_bare_window beside this one
#include "app_start.h"
#include "bench_support.h"
#include "config/api_config.h"
#include "providers/start_up_prefs.h"
#include "screens/root_view.h"
#include "services/token_storage.h"
#include "services/ui/router/root_navigator.h"
#include "standin_server.h"
#include "standin_service.h"

#include <QApplication>
#include <QEventLoop>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStandardPaths>
#include <QFile>
#include <QPainter>
#include <QProcess>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <ctime>

namespace {

constexpr const char *kStartEnv = "ORVELA_BENCH_T0_NS";
// Where the child's service is, and the session cookie a signed-in start finds stored.
constexpr const char *kBaseUrlEnv = "ORVELA_BENCH_BASE_URL";
constexpr const char *kSessionEnv = "ORVELA_BENCH_SESSION";
constexpr double kTarget = 1.5;

qint64 monotonicNs()
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return qint64(ts.tv_sec) * 1'000'000'000 + ts.tv_nsec;
}

qint64 peakKb()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    }
    return -1;
}

// With ORVELA_BENCH_MAPS set, the child also lists where its resident memory lies at
// its first frame (the largest mappings by file, and the anonymous rest), for finding
// what a start loads that it does not need yet.
void printMaps()
{
    QFile maps(QStringLiteral("/proc/self/smaps"));
    if (!maps.open(QIODevice::ReadOnly))
        return;
    QHash<QByteArray, qint64> byName;
    QByteArray current;
    for (const QByteArray &line : maps.readAll().split('\n')) {
        if (line.isEmpty())
            continue;
        if (!std::isupper(static_cast<unsigned char>(line.at(0)))) {
            const QList<QByteArray> parts = line.simplified().split(' ');
            current = parts.size() >= 6 ? parts.mid(5).join(' ') : QByteArrayLiteral("[anonymous]");
        } else if (line.startsWith("Rss:")) {
            byName[current] += line.mid(4).trimmed().split(' ').value(0).toLongLong();
        }
    }
    QList<QPair<qint64, QByteArray>> sorted;
    for (auto it = byName.cbegin(); it != byName.cend(); ++it)
        sorted.append({it.value(), it.key()});
    std::sort(sorted.begin(), sorted.end(), [](const auto &a, const auto &b) { return a.first > b.first; });
    for (qsizetype i = 0; i < std::min<qsizetype>(30, sorted.size()); ++i)
        std::fprintf(stderr, "%8lld kB  %s\n", sorted[i].first, sorted[i].second.constData());
}

// Prints this child's figures once and ends it.
void report()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    const qint64 start = qgetenv(kStartEnv).toLongLong();
    const double ms = start > 0 ? double(monotonicNs() - start) / 1e6 : -1;
    std::printf("startup_ms=%.2f peak_kb=%lld\n", ms, peakKb());
    if (qEnvironmentVariableIsSet("ORVELA_BENCH_MAPS"))
        printMaps();
    std::fflush(stdout);
    QTimer::singleShot(0, qApp, &QCoreApplication::quit);
}

int runApp(int argc, char **argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("OrvelaSchedulerBench"));
    QApplication::setApplicationVersion(QStringLiteral(ORVELA_VERSION));
    // Settings and caches of this run stay out of the user's own folders.
    QStandardPaths::setTestModeEnabled(true);
    // Without a service address nothing answers, so the session check fails at once.
    ApiConfig::overrideBaseUrl(qEnvironmentVariable(kBaseUrlEnv, QStringLiteral("http://127.0.0.2:9")));
    // A returning user: the intro was seen for this version, so the first page shows.
    auto prefs = std::make_shared<InMemoryStartUpPrefs>();
    prefs->values.insert(QLatin1String(StartUpPrefs::kIntroSeenKey), AppStart::installedVersion());
    StartUpPrefs::setInstance(prefs);
    // The credential store holds the session a signed-in start restores (or none).
    auto store = std::make_shared<BenchSupport::MemoryStore>();
    const QString session = qEnvironmentVariable(kSessionEnv);
    if (!session.isEmpty()) {
        const QString value = session.section(QLatin1Char('='), 1);
        [[maybe_unused]] auto a = store->write(QLatin1String(TokenStorage::kSessionCookieKey), session);
        [[maybe_unused]] auto b = store->write(QLatin1String(TokenStorage::kTokenKey), value);
    }
    TokenStorage::instance().setStore(store);

    QWidget window;
    window.setObjectName(QStringLiteral("hostWindow"));
    // The root view appears once the first start-up steps are through, which may be
    // after `run` first returns: it is looked for as soon as the window holds it.
    bool watching = false;
    auto watch = [&window, &watching, signedIn = !session.isEmpty()] {
        if (watching)
            return;
        auto *view = window.findChild<RootView *>();
        if (!view)
            return;
        watching = true;
        auto onShown = [signedIn](RootNavigator *navigator) {
            QObject::connect(navigator, &RootNavigator::firstFrameDrawn, navigator, [navigator, signedIn] {
                const QString at = navigator->currentLocation();
                // A signed-in start lands inside the app, a signed-out one outside it;
                // anything else measured the wrong start.
                if (signedIn != at.startsWith(QLatin1String("/app"))) {
                    std::fprintf(stderr, "first page is %s\n", qPrintable(at));
                    std::printf("wrong_page=%s\n", qPrintable(at));
                    std::fflush(stdout);
                    QTimer::singleShot(0, qApp, &QCoreApplication::quit);
                    return;
                }
                std::fprintf(stderr, "first page: %s\n", qPrintable(at));
                report();
            });
        };
        if (RootNavigator *navigator = view->navigator())
            onShown(navigator);
        else
            QObject::connect(view, &RootView::routedAppShown, view, onShown);
    };
    struct ChildWatcher : QObject
    {
        std::function<void()> check;
        bool eventFilter(QObject *, QEvent *event) override
        {
            if (event->type() == QEvent::ChildAdded)
                check();
            return false;
        }
    } watcher;
    watcher.check = watch;
    window.installEventFilter(&watcher);
    AppStart::runDetached(StartUp::run(&window));
    watch();
    return app.exec();
}

struct Sample
{
    double ms = -1;
    double kb = -1;
};

Sample runChild(const QString &program, const QString &mode, const QString &baseUrl = {},
                const QString &session = {})
{
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    if (!env.contains(QStringLiteral("QT_QPA_PLATFORM")))
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("*.debug=false;qt.qpa.*=false"));
    if (!baseUrl.isEmpty())
        env.insert(QString::fromLatin1(kBaseUrlEnv), baseUrl);
    if (!session.isEmpty())
        env.insert(QString::fromLatin1(kSessionEnv), session);
    env.insert(QString::fromLatin1(kStartEnv), QString::number(monotonicNs()));
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // The stand-in answers from this process's event loop while the child starts.
    QEventLoop loop;
    QObject::connect(&child, &QProcess::finished, &loop, &QEventLoop::quit);
    QObject::connect(&child, &QProcess::errorOccurred, &loop, &QEventLoop::quit);
    QTimer::singleShot(30'000, &loop, &QEventLoop::quit);
    child.start(program, mode.isEmpty() ? QStringList() : QStringList{mode});
    loop.exec();
    if (child.state() != QProcess::NotRunning) {
        std::fprintf(stderr, "%s %s: no first page within 30 s\n", qPrintable(program), qPrintable(mode));
        child.kill();
        child.waitForFinished();
    }
    Sample s;
    const QByteArray out = child.readAllStandardOutput();
    for (const QByteArray &field : out.simplified().split(' ')) {
        if (field.startsWith("startup_ms="))
            s.ms = field.mid(11).toDouble();
        else if (field.startsWith("peak_kb="))
            s.kb = field.mid(8).toDouble();
    }
    return s;
}

// The session cookie of a demo account, signed in on the stand-in directly.
QString signIn(standin::StandinService &service, const QString &login)
{
    QString password;
    for (const auto &account : service.demoAccounts())
        if (account.login == login)
            password = account.password;
    standin::HttpRequest request;
    request.method = "POST";
    request.target = "/api/auth/login";
    request.headers = {{"Content-Type", "application/json"}};
    request.body = QJsonDocument(QJsonObject{{QStringLiteral("email"), login},
                                             {QStringLiteral("password"), password}})
                       .toJson(QJsonDocument::Compact);
    const auto reply = service.handle(request);
    if (!reply)
        return {};
    for (const auto &[name, value] : reply->headers)
        if (name.compare("Set-Cookie", Qt::CaseInsensitive) == 0)
            return QString::fromUtf8(value.split(';').first());
    return {};
}

int runParent(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int rounds = argc > 1 ? std::max(1, QByteArray(argv[1]).toInt()) : 5;
    const QString self = QCoreApplication::applicationFilePath();
    // The baseline is a program of its own that links Qt Widgets only.
    const QString bare = QCoreApplication::applicationDirPath() + QStringLiteral("/start_up_bare_window");
    BenchSupport::Verdict verdict;

    standin::StandinServer server;
    auto service = std::make_shared<standin::StandinService>();
    server.setHandler(service);
    if (!server.listen(QHostAddress(QStringLiteral("127.0.0.2")), 0)) {
        std::fprintf(stderr, "the stand-in could not listen\n");
        verdict.notMeasured("stand-in");
        return verdict.finish();
    }
    const QString account = QStringLiteral("ueli.user");

    QList<double> minMs, minKb, outMs, outKb, inMs, inKb;
    for (int i = 0; i < rounds; ++i) {
        // Alternate so that every kind sees the same machine load; each signed-in start
        // restores a session of its own.
        const Sample m = runChild(bare, {});
        const Sample o = runChild(self, QStringLiteral("--app"), server.baseUrl());
        const Sample n = runChild(self, QStringLiteral("--app"), server.baseUrl(), signIn(*service, account));
        std::printf("round %d: minimal %.1f ms %.0f kB | signed out %.1f ms %.0f kB | signed in %.1f ms %.0f kB\n",
                    i + 1, m.ms, m.kb, o.ms, o.kb, n.ms, n.kb);
        std::fflush(stdout);
        minMs << m.ms;
        minKb << m.kb;
        outMs << o.ms;
        outKb << o.kb;
        inMs << n.ms;
        inKb << n.kb;
    }
    // A round that did not measure counts as not measured, never as fast.
    auto median = [](QList<double> v) {
        if (std::any_of(v.cbegin(), v.cend(), [](double x) { return x <= 0; }))
            return -1.0;
        std::sort(v.begin(), v.end());
        return v.isEmpty() ? -1.0 : v[v.size() / 2];
    };
    const double tm = median(minMs), km = median(minKb);
    const double to = median(outMs), ko = median(outKb), ti = median(inMs), ki = median(inKb);
    auto ratio = [](double a, double b) { return a > 0 && b > 0 ? a / b : -1.0; };
    std::printf("\nmedian of %d rounds (%s platform), target <= %.1fx a minimal window\n", rounds,
                qPrintable(qEnvironmentVariable("QT_QPA_PLATFORM", QStringLiteral("offscreen"))), kTarget);
    std::printf("  start to first painted page: minimal %.1f ms | signed out %.1f ms, ratio %.2fx |"
                " signed in %.1f ms, ratio %.2fx\n",
                tm, to, ratio(to, tm), ti, ratio(ti, tm));
    std::printf("  peak memory (VmHWM):         minimal %.0f kB | signed out %.0f kB, ratio %.2fx |"
                " signed in %.0f kB, ratio %.2fx\n",
                km, ko, ratio(ko, km), ki, ratio(ki, km));
    verdict.atMost("signed-out time ratio", ratio(to, tm), kTarget);
    verdict.atMost("signed-out memory ratio", ratio(ko, km), kTarget);
    verdict.atMost("signed-in time ratio", ratio(ti, tm), kTarget);
    verdict.atMost("signed-in memory ratio", ratio(ki, km), kTarget);
    return verdict.finish();
}

} // namespace

int main(int argc, char **argv)
{
    if (argc > 1 && qstrcmp(argv[1], "--app") == 0)
        return runApp(argc, argv);
    return runParent(argc, argv);
}
