// The lobby kiosk and the wall TV run for days. This drives both through 30 minutes of
// injected time against an in-process stand-in: the TV through its reloads, clock ticks
// and scene changes (the film scene with the real player, whose film is missing, so its
// player is made and released every turn), the kiosk through its refreshes and a
// visitor's taps and idle resets every half minute. It prints resident memory, widgets,
// timers and animations at the start (after one warm-up cycle) and at the end.
//
//   bench_kiosk_soak [minutes]   injected minutes (default 30)

#include "bench_support.h"
#include "config/api_config.h"
#include "platform/credential_store.h"
#include "screens/kiosk/kiosk_screen.h"
#include "screens/kiosk/tv_screen.h"
#include "services/api_service.h"
#include "services/kiosk/kiosk_clock.h"
#include "services/token_storage.h"
#include "standin_server.h"
#include "standin_service.h"
#include "widgets/common/adaptive_panel_modal.h"

#include <QAbstractAnimation>
#include <QAbstractButton>
#include <QApplication>
#include <QEventLoop>
#include <QFile>
#include <QHash>
#include <QJsonDocument>
#include <QLineEdit>
#include <QTimer>

#include <cstdio>

namespace {

using BenchSupport::MemoryStore;
using BenchSupport::rssKb;

void pump(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

template<typename Signal, typename Object>
void waitFor(Object *o, Signal s, int limitMs = 3000)
{
    QEventLoop loop;
    QObject::connect(o, s, &loop, &QEventLoop::quit);
    QTimer::singleShot(limitMs, &loop, &QEventLoop::quit);
    loop.exec();
}

struct Figures
{
    qint64 rss;
    qsizetype widgets;
    qsizetype timers;
    qsizetype activeTimers;
    qsizetype animations;
};

Figures figures(QWidget *root)
{
    qsizetype active = 0;
    const auto timers = root->findChildren<QTimer *>();
    for (QTimer *t : timers)
        active += t->isActive();
    return {rssKb(), QApplication::allWidgets().size(), timers.size(), active,
            root->findChildren<QAbstractAnimation *>().size()};
}

void print(const char *when, const Figures &f)
{
    std::printf("%s: rss_kb=%lld widgets=%lld timers=%lld active_timers=%lld animations=%lld\n", when, f.rss,
                qlonglong(f.widgets), qlonglong(f.timers), qlonglong(f.activeTimers), qlonglong(f.animations));
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int minutes = argc > 1 ? QByteArray(argv[1]).toInt() : 30;
    Motion::setScale(0.1); // transitions still run, only shorter

    // Injected time: a weekday morning, moved on by the loop below.
    QDate day = QDate::currentDate();
    while (day.dayOfWeek() > 5)
        day = day.addDays(1);
    QDateTime now(day, QTime(9, 0));
    KioskClock::set([&now] { return now; });

    auto service = std::make_shared<standin::StandinService>();
    service->setClock([&now] { return now.toUTC(); });
    standin::StandinServer server;
    server.setHandler(service);
    if (!server.listen()) {
        return BenchSupport::cannotMeasure("the stand-in could not listen");
    }
    ApiConfig::overrideBaseUrl(server.baseUrl());
    TokenStorage::instance().setStore(std::make_shared<MemoryStore>());
    standin::HttpRequest login;
    login.method = "POST";
    login.target = "/api/auth/login";
    QString password;
    for (const auto &a : service->demoAccounts())
        if (a.login == u"kiosk.lobby")
            password = a.password;
    login.body = QJsonDocument(QJsonObject{{"email", "kiosk.lobby"}, {"password", password}}).toJson();
    const auto reply = service->handle(login);
    QString cookie;
    for (const auto &[name, value] : reply->headers)
        if (name.compare("Set-Cookie", Qt::CaseInsensitive) == 0)
            cookie = QString::fromUtf8(value.split(';').first());
    {
        bool done = false;
        auto t = [](QString c, bool *flag) -> QCoro::Task<void> {
            co_await ApiService::instance().setSessionCookie(c);
            *flag = true;
        }(cookie, &done);
        while (!done)
            pump(5);
    }

    QWidget root;
    root.resize(1920, 2160);
    auto *tv = new TvScreen({}, &root);
    tv->setGeometry(0, 0, 1920, 1080);
    auto *kiosk = new KioskScreen(std::nullopt, {}, &root);
    kiosk->setGeometry(0, 1080, 1920, 1080);
    root.show();
    waitFor(tv, &TvScreen::loadFinished);
    waitFor(kiosk, &KioskScreen::loadFinished);

    int sceneChanges = 0;
    int loads = 0;
    int idleResets = 0;
    qint64 nextReload = 60, nextClock = 10, nextScene = tv->sceneTimer()->interval() / 1000;
    qint64 nextRefresh = 45, nextVisitor = 30, idleAt = -1;
    const QDateTime start = now;
    std::optional<Figures> first;
    std::optional<Figures> last;
    const qint64 total = qint64(minutes) * 60;
    for (qint64 t = 1; t <= total; ++t) {
        now = start.addSecs(t);
        if (t == nextClock) {
            Q_EMIT tv->clockTimer()->timeout({});
            nextClock += 10;
        }
        if (t == nextReload) {
            Q_EMIT tv->reloadTimer()->timeout({});
            waitFor(tv, &TvScreen::loadFinished);
            ++loads;
            nextReload += 60;
        }
        if (t == nextScene) {
            Q_EMIT tv->sceneTimer()->timeout({});
            nextScene = t + tv->sceneTimer()->interval() / 1000;
            ++sceneChanges;
            pump(80); // the switch animation and the film player's start
        }
        if (t == nextRefresh) {
            Q_EMIT kiosk->refreshTimer()->timeout({});
            waitFor(kiosk, &KioskScreen::loadFinished);
            ++loads;
            nextRefresh += 45;
        }
        if (t == nextVisitor) {
            // A visitor opens a room, picks a start and starts typing, then walks away.
            const auto rooms = RoomBooking::displayOrder();
            kiosk->abrirSala(rooms[int(t / 30) % rooms.size()]);
            kiosk->marcarAtividade();
            for (const char *start : {"16:00", "17:30", "18:00", "19:00"})
                if (auto *tile = kiosk->slotTile(QString::fromLatin1(start)); tile && tile->isEnabled()) {
                    tile->click();
                    break;
                }
            kiosk->nameField()->setText(QStringLiteral("Visitor %1").arg(t));
            idleAt = t + 90;
            nextVisitor += 120;
            pump(40);
        }
        if (t == idleAt) {
            Q_EMIT kiosk->idleTimer()->timeout({});
            ++idleResets;
            idleAt = -1;
            pump(40);
        }
        // Counted in one same state (the week scene on the TV, the overview on the
        // kiosk), the first time after a whole warm-up cycle and the last time.
        if (t >= 180 && t == nextScene - 1 && tv->cena() == Tv::Cena::semana && !kiosk->openRoom()) {
            pump(100);
            (first ? last : first) = figures(&root);
        }
    }
    if (!first || !last) {
        return BenchSupport::cannotMeasure("the run was too short to count twice");
    }
    print("start", *first);
    print("end", *last);
    const double growth = first->rss > 0 ? 100.0 * double(last->rss - first->rss) / double(first->rss) : -1;
    std::printf("injected_minutes=%d scene_changes=%d loads=%d idle_resets=%d\n", minutes, sceneChanges, loads,
                idleResets);
    std::printf("rss_growth_pct=%.2f widgets_delta=%lld timers_delta=%lld animations_delta=%lld\n", growth,
                qlonglong(last->widgets - first->widgets), qlonglong(last->timers - first->timers),
                qlonglong(last->animations - first->animations));
    std::fflush(stdout);
    KioskClock::set({});
    // Whatever the kiosk and the TV make per turn must be gone by the next one.
    BenchSupport::Verdict verdict;
    verdict.atMost("widgets added", double(last->widgets - first->widgets), 0);
    verdict.atMost("timers added", double(last->timers - first->timers), 0);
    verdict.atMost("animations added", double(last->animations - first->animations), 0);
    return verdict.finish();
}
