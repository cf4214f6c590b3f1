// The app child of the start-up benchmark: a program of its own that links what the
// shipped program links (the app and the host's portable layer, never the stand-in) and
// starts the way host/main.cpp does. Only what a measurement needs differs: the settings
// stay out of the user's folders, the intro counts as seen, the credential store is in
// memory (holding the session of a signed-in start), and the single-instance guard uses
// a folder of this run. At the first painted frame of the first page it prints the time
// since ORVELA_BENCH_T0_NS (CLOCK_MONOTONIC) and to its `main`, its peak resident memory
// and its minor page faults, then ends.
//
//   ORVELA_BENCH_BASE_URL   the service (nothing answers without it: a signed-out start)
//   ORVELA_BENCH_SESSION    the session cookie a signed-in start finds stored
//   ORVELA_BENCH_MAPS       also list where the resident memory lies at the first frame
#include "portable/host_platform.h"
#include "portable/single_instance_guard.h"

#include "app_start.h"
#include "bench_support.h"
#include "config/api_config.h"
#include "providers/start_up_prefs.h"
#include "screens/root_view.h"
#include "widgets/common/program_start.h"
#include "services/token_storage.h"
#include "services/ui/router/root_navigator.h"

#include <QApplication>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#if defined(__GLIBC__)
#include <malloc.h>
#endif
#include <cctype>
#include <cstdio>
#include <ctime>
#include <sys/resource.h>
#include <functional>

using namespace orvela::host;

namespace {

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

// When `main` was entered: before it, the process was made and the loader mapped,
// relocated and initialised the program and its libraries.
qint64 mainEnteredNs = 0;

// Page faults taken so far that the kernel met without reading the disk. On a virtual
// machine each costs several microseconds, so their count tells much of a start's time.
long minorFaults()
{
    rusage usage{};
    return getrusage(RUSAGE_SELF, &usage) == 0 ? usage.ru_minflt : -1;
}

// The largest resident mappings by file, and the anonymous rest: for finding what a
// start loads that it does not need yet.
void printMaps()
{
    QFile maps(QStringLiteral("/proc/self/smaps"));
    if (!maps.open(QIODevice::ReadOnly))
        return;
    QHash<QByteArray, qint64> byName;
    QByteArray current;
    QByteArray range;
    // The program's own mappings one by one too (its read-only data, code and relocated
    // data lie in different ones).
    const QByteArray self = QCoreApplication::applicationFilePath().toLocal8Bit();
    QList<QByteArray> ownMappings;
    for (const QByteArray &line : maps.readAll().split('\n')) {
        if (line.isEmpty())
            continue;
        if (!std::isupper(static_cast<unsigned char>(line.at(0)))) {
            const QList<QByteArray> parts = line.simplified().split(' ');
            current = parts.size() >= 6 ? parts.mid(5).join(' ') : QByteArrayLiteral("[anonymous]");
            range = parts.value(0) + ' ' + parts.value(1) + " at " + parts.value(2);
        } else if (line.startsWith("Rss:")) {
            const qint64 kb = line.mid(4).trimmed().split(' ').value(0).toLongLong();
            byName[current] += kb;
            if (current == self)
                ownMappings << QByteArray::number(kb).rightJustified(8) + " kB    " + range;
        }
    }
    for (const QByteArray &mapping : ownMappings)
        std::fprintf(stderr, "%s\n", mapping.constData());
#if defined(__GLIBC__)
    const struct mallinfo2 heap = mallinfo2();
    std::fprintf(stderr, "%8zu kB  allocated by malloc (of %zu kB in the main arena, %zu kB mapped)\n",
                 heap.uordblks / 1024, heap.arena / 1024, heap.hblkhd / 1024);
#endif
    QList<QPair<qint64, QByteArray>> sorted;
    for (auto it = byName.cbegin(); it != byName.cend(); ++it)
        sorted.append({it.value(), it.key()});
    std::sort(sorted.begin(), sorted.end(), [](const auto &a, const auto &b) { return a.first > b.first; });
    for (qsizetype i = 0; i < std::min<qsizetype>(100, sorted.size()); ++i)
        std::fprintf(stderr, "%8lld kB  %s\n", sorted[i].first, sorted[i].second.constData());
}

// Prints the figures once and ends the run.
void report()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    const qint64 now = monotonicNs();
    const qint64 start = qgetenv("ORVELA_BENCH_T0_NS").toLongLong();
    auto since = [start](qint64 t) { return start > 0 ? double(t - start) / 1e6 : -1.0; };
    std::printf("startup_ms=%.2f peak_kb=%lld minor_faults=%ld main_ms=%.2f\n", since(now), peakKb(),
                minorFaults(), since(mainEnteredNs));
    if (qEnvironmentVariableIsSet("ORVELA_BENCH_MAPS"))
        printMaps();
    std::fflush(stdout);
    QTimer::singleShot(0, qApp, &QCoreApplication::quit);
}

// Reports at the first frame of the first page, once the root view holds a navigator.
// A signed-in start lands inside the app, a signed-out one outside it; anything else
// measured the wrong start.
void watchFirstPage(RootView *view, bool signedIn)
{
    auto onShown = [signedIn](RootNavigator *navigator) {
        QObject::connect(navigator, &RootNavigator::firstFrameDrawn, navigator, [navigator, signedIn] {
            const QString at = navigator->currentLocation();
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
}

// The root view appears once the first start-up steps are through, which may be after
// `run` first returns: it is looked for whenever the window gains a child.
class FirstPageWatcher : public QObject
{
public:
    FirstPageWatcher(QWidget *window, bool signedIn) : m_window(window), m_signedIn(signedIn)
    {
        window->installEventFilter(this);
    }
    void check()
    {
        if (m_watching)
            return;
        if (auto *view = m_window->findChild<RootView *>()) {
            m_watching = true;
            watchFirstPage(view, m_signedIn);
        }
    }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::ChildAdded)
            check();
        return false;
    }

private:
    QWidget *m_window;
    bool m_signedIn;
    bool m_watching = false;
};

} // namespace

int main(int argc, char **argv)
{
    mainEnteredNs = monotonicNs();
    ProgramStart::beforeApplication();
    QApplication app(argc, argv);
    ProgramStart::prepare();
    // Settings and caches of this run stay out of the user's own folders.
    QStandardPaths::setTestModeEnabled(true);

    // The guard of the shipped program, in a folder of this run inside the user's runtime
    // folder (where the shipped program keeps it): a copy of the app the user runs
    // meanwhile neither takes this start nor is taken by it.
    QTemporaryDir guardFolder(SingleInstanceGuard::defaultFolder() + QStringLiteral("/orvela-bench-XXXXXX"));
    SingleInstanceGuard guard(guardFolder.path(), SingleInstanceGuard::defaultKey());
    if (!runOrHandOver(guard, QCoreApplication::arguments())) {
        std::fprintf(stderr, "the single-instance guard handed this start over\n");
        return 1;
    }

    // Without a service address nothing answers, so the session check fails at once.
    ApiConfig::overrideBaseUrl(qEnvironmentVariable("ORVELA_BENCH_BASE_URL", QStringLiteral("http://127.0.0.2:9")));
    // A returning user: the intro was seen for this version, so the first page shows.
    auto prefs = std::make_shared<InMemoryStartUpPrefs>();
    prefs->values.insert(QLatin1String(StartUpPrefs::kIntroSeenKey), AppStart::installedVersion());
    StartUpPrefs::setInstance(prefs);
    // The credential store holds the session a signed-in start restores (or none).
    auto store = std::make_shared<BenchSupport::MemoryStore>();
    const QString session = qEnvironmentVariable("ORVELA_BENCH_SESSION");
    if (!session.isEmpty()) {
        const QString value = session.section(QLatin1Char('='), 1);
        [[maybe_unused]] auto a = store->write(QLatin1String(TokenStorage::kSessionCookieKey), session);
        [[maybe_unused]] auto b = store->write(QLatin1String(TokenStorage::kTokenKey), value);
    }
    TokenStorage::instance().setStore(store);

    QWidget window;
    prepareHostWindow(&window);
    QObject::connect(&guard, &SingleInstanceGuard::showRequested, &window, [&window] { bringForward(&window); });

    FirstPageWatcher watcher(&window, !session.isEmpty());
    AppStart::runDetached(StartUp::run(&window));
    watcher.check();
    return app.exec();
}
