// Start-up cost of the app beside a minimal Qt Widgets program that shows one window,
// run twice per round: once as a blank window, once showing one line of text. Each figure is measured in a child process: the time from just before the parent
// starts it to the first painted frame of the first page, and the peak resident memory
// (VmHWM) at that moment. The app starts twice per round: signed out (a returning user
// who has seen the intro, so the sign-in page comes first) and signed in (a session
// restored from the credential store, checked against the stand-in this parent runs on
// a loopback address, so the user's landing page comes first). Target: each at most
// 1.5x the blank minimal window, in time and in memory. The ratios to the window with
// text are printed beside them: they tell the program's own cost from the font system's
// first use, which any window that shows a word pays.
//
//   bench_start_up [rounds]      runs every kind of child `rounds` times (default 5)
//   ORVELA_BENCH_APP_WRAPPER     a command the app child runs under (scripts/start-up-order
//                                records the functions a start runs with it)
//
// Both children are programs beside this one: start_up_bare_window (the minimal window,
// `--text` for the one with text)
// and start_up_app (the app, linked and started as the shipped program is, without the
// stand-in this parent runs).
#include "bench_support.h"
#include "standin_server.h"
#include "standin_service.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <optional>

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

struct Sample
{
    double ms = -1;
    double kb = -1;
    double faults = -1;
    double mainMs = -1;
};

Sample runChild(const QString &program, const QString &baseUrl = {}, const QString &session = {},
                 const QStringList &wrapper = {}, const QStringList &arguments = {})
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
    if (wrapper.isEmpty())
        child.start(program, arguments);
    else
        child.start(wrapper.first(), wrapper.mid(1) << program << arguments);
    loop.exec();
    if (child.state() != QProcess::NotRunning) {
        std::fprintf(stderr, "%s: no first page within 30 s\n", qPrintable(program));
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
        else if (field.startsWith("minor_faults="))
            s.faults = field.mid(13).toDouble();
        else if (field.startsWith("main_ms="))
            s.mainMs = field.mid(8).toDouble();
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
    // The baseline is a program of its own that links Qt Widgets only; the app child links
    // what the shipped program links.
    const QString bare = QCoreApplication::applicationDirPath() + QStringLiteral("/start_up_bare_window");
    const QString appChild = QCoreApplication::applicationDirPath() + QStringLiteral("/start_up_app");
    BenchSupport::Verdict verdict;

    standin::StandinServer server;
    auto service = std::make_shared<standin::StandinService>();
    server.setHandler(service);
    if (!server.listen(QHostAddress(QStringLiteral("127.0.0.2")), 0)) {
        std::fprintf(stderr, "the stand-in could not listen\n");
        verdict.notMeasured("stand-in");
        return verdict.finish();
    }
    // A desktop session keeps each user's runtime folder (where the program's
    // single-instance guard lies) in memory; a machine without a session gets one here,
    // so a start is not timed writing its lock to disk.
    std::optional<QTemporaryDir> runtimeFolder;
    if (!qEnvironmentVariableIsSet("XDG_RUNTIME_DIR")) {
        runtimeFolder.emplace(QStringLiteral("/dev/shm/orvela-bench-runtime-XXXXXX"));
        if (runtimeFolder->isValid())
            qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtimeFolder->path()));
    }
    const QString account = QStringLiteral("ueli.user");
    const QStringList wrapper =
        qEnvironmentVariable("ORVELA_BENCH_APP_WRAPPER").split(QLatin1Char(' '), Qt::SkipEmptyParts);

    QList<double> minMs, minKb, outMs, outKb, inMs, inKb, minFaults, outFaults, inFaults, minMain, outMain,
        inMain, textMs, textKb, textFaults, textMain;
    for (int i = 0; i < rounds; ++i) {
        // Alternate so that every kind sees the same machine load; each signed-in start
        // restores a session of its own.
        const Sample m = runChild(bare);
        const Sample t = runChild(bare, {}, {}, {}, {QStringLiteral("--text")});
        const Sample o = runChild(appChild, server.baseUrl(), {}, wrapper);
        const Sample n = runChild(appChild, server.baseUrl(), signIn(*service, account), wrapper);
        std::printf("round %d: minimal %.1f ms %.0f kB | with text %.1f ms %.0f kB | signed out %.1f ms %.0f kB |"
                    " signed in %.1f ms %.0f kB\n",
                    i + 1, m.ms, m.kb, t.ms, t.kb, o.ms, o.kb, n.ms, n.kb);
        std::fflush(stdout);
        minMs << m.ms;
        minKb << m.kb;
        outMs << o.ms;
        outKb << o.kb;
        inMs << n.ms;
        inKb << n.kb;
        minFaults << m.faults;
        outFaults << o.faults;
        inFaults << n.faults;
        minMain << m.mainMs;
        textMs << t.ms;
        textKb << t.kb;
        textFaults << t.faults;
        textMain << t.mainMs;
        outMain << o.mainMs;
        inMain << n.mainMs;
    }
    // A round that did not measure counts as not measured, never as fast.
    auto median = [](QList<double> v) {
        if (std::any_of(v.cbegin(), v.cend(), [](double x) { return x <= 0; }))
            return -1.0;
        std::sort(v.begin(), v.end());
        return v.isEmpty() ? -1.0 : v[v.size() / 2];
    };
    const double tm = median(minMs), km = median(minKb), tt = median(textMs), kt = median(textKb);
    const double to = median(outMs), ko = median(outKb), ti = median(inMs), ki = median(inKb);
    auto ratio = [](double a, double b) { return a > 0 && b > 0 ? a / b : -1.0; };
    std::printf("\nmedian of %d rounds (%s platform), target <= %.1fx the minimal window\n", rounds,
                qPrintable(qEnvironmentVariable("QT_QPA_PLATFORM", QStringLiteral("offscreen"))), kTarget);
    std::printf("  start to first painted page: minimal %.1f ms | with text %.1f ms | signed out %.1f ms |"
                " signed in %.1f ms\n",
                tm, tt, to, ti);
    std::printf("    ratio:                     signed out %.2fx | signed in %.2fx"
                "   (to the window with text: %.2fx | %.2fx)\n",
                ratio(to, tm), ratio(ti, tm), ratio(to, tt), ratio(ti, tt));
    // Not a target: the part of each start spent before `main` (the process made, then
    // the loader mapping, relocating and initialising the program and its libraries).
    std::printf("    of which before main:      minimal %.1f ms | with text %.1f ms | signed out %.1f ms |"
                " signed in %.1f ms\n",
                median(minMain), median(textMain), median(outMain), median(inMain));
    std::printf("  peak memory (VmHWM):         minimal %.0f kB | with text %.0f kB | signed out %.0f kB |"
                " signed in %.0f kB\n",
                km, kt, ko, ki);
    std::printf("    ratio:                     signed out %.2fx | signed in %.2fx"
                "   (to the window with text: %.2fx | %.2fx)\n",
                ratio(ko, km), ratio(ki, km), ratio(ko, kt), ratio(ki, kt));
    // Not a target: where a page fault is dear (a virtual machine), the extra ones explain
    // much of the extra time.
    std::printf("  minor page faults:           minimal %.0f | with text %.0f | signed out %.0f | signed in %.0f\n",
                median(minFaults), median(textFaults), median(outFaults), median(inFaults));
    verdict.atMost("signed-out time ratio", ratio(to, tm), kTarget);
    verdict.atMost("signed-out memory ratio", ratio(ko, km), kTarget);
    verdict.atMost("signed-in time ratio", ratio(ti, tm), kTarget);
    verdict.atMost("signed-in memory ratio", ratio(ki, km), kTarget);
    return verdict.finish();
}

} // namespace

int main(int argc, char **argv)
{
    return runParent(argc, argv);
}
