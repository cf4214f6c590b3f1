// Start-up cost of the app beside a minimal Qt Widgets program that shows one window.
// Each figure is measured in a child process: the time from just before the parent
// starts it to the first painted frame of the first page (for the app, the intro page a
// signed-out user sees), and the peak resident memory (VmHWM) at that moment.
//
//   bench_start_up [rounds]      runs both kinds of child `rounds` times (default 5)
//   bench_start_up --minimal-window | --app    one child run (prints its own figures)

#include "config/api_config.h"
#include "providers/start_up_prefs.h"
#include "screens/root_view.h"
#include "services/ui/router/root_navigator.h"

#include <QApplication>
#include <QFile>
#include <QPainter>
#include <QProcess>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <cstdio>
#include <ctime>

namespace {

constexpr const char *kStartEnv = "ORVELA_BENCH_T0_NS";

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
    std::fflush(stdout);
    QTimer::singleShot(0, qApp, &QCoreApplication::quit);
}

class MinimalWindow : public QWidget
{
protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter(this).fillRect(rect(), Qt::black);
        QTimer::singleShot(0, this, report);
    }
};

int runMinimal(int argc, char **argv)
{
    QApplication app(argc, argv);
    MinimalWindow window;
    window.setWindowTitle(QStringLiteral("Minimal"));
    window.resize(1280, 820);
    window.show();
    return app.exec();
}

int runApp(int argc, char **argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("OrvelaSchedulerBench"));
    QApplication::setApplicationVersion(QStringLiteral(ORVELA_VERSION));
    // Nothing answers here, so the session check fails at once: a signed-out start.
    ApiConfig::overrideBaseUrl(QStringLiteral("http://127.0.0.2:9"));
    StartUpPrefs::setInstance(std::make_shared<InMemoryStartUpPrefs>());

    QWidget window;
    window.setObjectName(QStringLiteral("hostWindow"));
    [[maybe_unused]] auto start = StartUp::run(&window);
    auto *view = window.findChild<RootView *>();
    if (!view) {
        std::fprintf(stderr, "the root view was not created\n");
        return 2;
    }
    QObject::connect(view, &RootView::routedAppShown, view, [](RootNavigator *navigator) {
        QObject::connect(navigator, &RootNavigator::firstFrameDrawn, navigator, [navigator] {
            if (navigator->currentLocation() != QLatin1String("/intro"))
                std::fprintf(stderr, "first page is %s\n", qPrintable(navigator->currentLocation()));
            report();
        });
    });
    return app.exec();
}

struct Sample
{
    double ms = -1;
    double kb = -1;
};

Sample runChild(const QString &program, const QString &mode)
{
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    if (!env.contains(QStringLiteral("QT_QPA_PLATFORM")))
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("*.debug=false;qt.qpa.*=false"));
    env.insert(QString::fromLatin1(kStartEnv), QString::number(monotonicNs()));
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(program, {mode});
    if (!child.waitForFinished(60'000))
        child.kill();
    Sample s;
    const QByteArray out = child.readAllStandardOutput();
    for (const QByteArray &field : out.trimmed().split(' ')) {
        if (field.startsWith("startup_ms="))
            s.ms = field.mid(11).toDouble();
        else if (field.startsWith("peak_kb="))
            s.kb = field.mid(8).toDouble();
    }
    return s;
}

double median(QList<double> v)
{
    std::sort(v.begin(), v.end());
    return v.isEmpty() ? -1 : v[v.size() / 2];
}

int runParent(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int rounds = argc > 1 ? std::max(1, QByteArray(argv[1]).toInt()) : 5;
    const QString self = QCoreApplication::applicationFilePath();
    QList<double> minMs, minKb, appMs, appKb;
    for (int i = 0; i < rounds; ++i) {
        // Alternate so that both kinds see the same machine load.
        const Sample m = runChild(self, QStringLiteral("--minimal-window"));
        const Sample a = runChild(self, QStringLiteral("--app"));
        std::printf("round %d: minimal %.1f ms %.0f kB | app %.1f ms %.0f kB\n", i + 1, m.ms, m.kb,
                    a.ms, a.kb);
        minMs << m.ms;
        minKb << m.kb;
        appMs << a.ms;
        appKb << a.kb;
    }
    const double tm = median(minMs), km = median(minKb), ta = median(appMs), ka = median(appKb);
    std::printf("\nmedian of %d rounds (%s platform)\n", rounds,
                qPrintable(qEnvironmentVariable("QT_QPA_PLATFORM", QStringLiteral("offscreen"))));
    std::printf("  start to first frame: minimal %.1f ms, app %.1f ms, ratio %.2fx (target <= 2.5x)\n",
                tm, ta, ta / tm);
    std::printf("  peak memory (VmHWM):  minimal %.0f kB, app %.0f kB, ratio %.2fx (target <= 2.5x)\n",
                km, ka, ka / km);
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc > 1 && qstrcmp(argv[1], "--minimal-window") == 0)
        return runMinimal(argc, argv);
    if (argc > 1 && qstrcmp(argv[1], "--app") == 0)
        return runApp(argc, argv);
    return runParent(argc, argv);
}
