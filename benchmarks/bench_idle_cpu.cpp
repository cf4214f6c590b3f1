// Idle cost of the two booking lists: the whole app against the in-process stand-in,
// signed in, a list page open and left alone. The figure is the process's CPU time over
// the idle span as a share of one core (target: under 1 %), with motion on and with
// reduced motion on, and with the window minimised. With motion on, the status halos of
// the waiting bookings pulse all the while; the first span after the page opens is
// printed on its own.
//
//   bench_idle_cpu [seconds]     idle span per figure (default 5)

#include "app_start.h"
#include "bench_support.h"
#include "config/api_config.h"
#include "platform/credential_store.h"
#include "platform/reduced_motion.h"
#include "providers/auth_provider.h"
#include "screens/root_view.h"
#include "services/api_service.h"
#include "services/token_storage.h"
#include "services/ui/router/root_navigator.h"
#include "standin_server.h"
#include "standin_service.h"
#include "widgets/common/toast_notification.h"

#include <QApplication>
#include <QCoroTask>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QHash>
#include <QStandardPaths>
#include <QTimer>
#include <QVBoxLayout>

#include <cstdio>
#include <ctime>
#include <memory>

namespace {

using BenchSupport::MemoryStore;
using BenchSupport::rssKb;

double cpuSeconds()
{
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) / 1e9;
}

void spin(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

template<typename T>
void await(QCoro::Task<T> task)
{
    QEventLoop loop;
    bool done = false;
    auto runner = [](QCoro::Task<T> t, bool *flag, QEventLoop *l) -> QCoro::Task<void> {
        try {
            co_await std::move(t);
        } catch (...) {
        }
        *flag = true;
        l->quit();
    }(std::move(task), &done, &loop);
    if (!done) {
        QTimer::singleShot(10000, &loop, &QEventLoop::quit);
        loop.exec();
    }
}

// The session stays in memory: the measurement must not depend on a keyring.
class ForcedMotion : public ReducedMotion
{
public:
    explicit ForcedMotion(bool on) : m_on(on) {}
    bool enabled() const override { return m_on; }

private:
    bool m_on;
};

// Share of one core spent while nothing happens on screen.
double idleShare(int seconds)
{
    spin(1500); // entrances, first loads and their repaints end first
    const double cpu0 = cpuSeconds();
    QElapsedTimer wall;
    wall.start();
    spin(seconds * 1000);
    return 100.0 * (cpuSeconds() - cpu0) / (double(wall.nsecsElapsed()) / 1e9);
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QStandardPaths::setTestModeEnabled(true);
    const int seconds = argc > 1 ? std::max(1, atoi(argv[1])) : 5;

    standin::StandinServer server;
    if (!server.listen(QHostAddress(QStringLiteral("127.0.0.2")), 0)) {
        return BenchSupport::cannotMeasure("the stand-in could not listen");
    }
    auto service = std::make_shared<standin::StandinService>();
    server.setHandler(service);
    ApiConfig::overrideBaseUrl(server.baseUrl());
    TokenStorage::instance().setStore(std::make_shared<MemoryStore>());
    ApiService::instance().resetForTesting();
    ToastNotification::setScheduler([](auto, QObject *, std::function<void()>) {});

    auto passwordOf = [&](const QString &login) {
        for (const auto &a : service->demoAccounts())
            if (a.login == login)
                return a.password;
        return QString();
    };

    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *view = new RootView(false);
    layout->addWidget(view);
    window.resize(1400, 900);
    window.show();
    spin(500);

    BenchSupport::Verdict verdict;
    std::printf("idle span %d s per figure; CPU time of the whole process as %% of one core\n", seconds);
    struct Page
    {
        const char *login;
        const char *path;
        const char *name;
    };
    for (const Page &page : {Page{"marco.manager", "/app/pending", "Approvals"},
                             Page{"ueli.user", "/app/my-bookings", "My bookings"}}) {
        await(view->auth()->login(QString::fromLatin1(page.login), passwordOf(QString::fromLatin1(page.login))));
        spin(300);
        ReducedMotion::setInstance(std::make_shared<ForcedMotion>(false));
        view->navigator()->go(QString::fromLatin1(page.path));
        // First right after the page opened, then the window left alone; the halos of the
        // waiting bookings pulse through both.
        const double pulsing = idleShare(seconds);
        const double moving = idleShare(seconds);
        ReducedMotion::setInstance(std::make_shared<ForcedMotion>(true));
        // The setting is read when motion would start: the page is opened again.
        view->navigator()->go(QStringLiteral("/app/dashboard"));
        view->navigator()->go(QString::fromLatin1(page.path));
        const double reduced = idleShare(seconds);
        ReducedMotion::setInstance({});
        window.showMinimized();
        const double minimised = idleShare(seconds);
        window.showNormal();
        std::printf("%-12s idle_cpu_percent=%.2f reduced_motion=%.2f minimised=%.2f (target < 1);"
                    " first_span_while_pulsing=%.2f\n",
                    page.name, moving, reduced, minimised, pulsing);
        std::fflush(stdout);
        if (!view->navigator() || view->navigator()->currentLocation() != QLatin1String(page.path))
            verdict.notMeasured(page.name);
        verdict.below("idle CPU %", moving, 1.0);
        verdict.below("idle CPU % with reduced motion", reduced, 1.0);
        verdict.below("idle CPU % minimised", minimised, 1.0);
        await(view->auth()->logout());
        spin(300);
    }
    delete view;
    return verdict.finish();
}
