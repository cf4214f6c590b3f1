// The lobby kiosk and the wall TV run for days. This drives both through 30 minutes of
// injected time against an in-process stand-in: the TV through its reloads, clock ticks
// and scene changes (the film scene with the real player and a real film, made with
// ffmpeg for the run, so a player opens, decodes and is released every turn), the kiosk
// through its refreshes and a visitor's taps and idle resets every half minute. It
// counts what the whole process holds, not only what hangs under the screens: every
// living QObject (timers and animations by kind, parentless ones included), widgets,
// threads, open descriptors, resident memory (as the system sees it, and again after
// freed memory went back) and what the allocations hold, at the start (after one
// warm-up cycle), half-way and at the end. Then it lets the film scene play for some real seconds and prints the
// share of one core the process used meanwhile.
//
//   bench_kiosk_soak [minutes] [film_seconds]   injected minutes (default 30), real
//                                               seconds of film (default 10)

#include "bench_support.h"
#include "config/api_config.h"
#include "platform/freed_memory.h"
#include "platform/credential_store.h"
#include "screens/kiosk/kiosk_screen.h"
#include "screens/kiosk/tv_screen.h"
#include "services/api_service.h"
#include "services/kiosk/kiosk_clock.h"
#include "utils/venue_clock.h"
#include "services/token_storage.h"
#include "standin_server.h"
#include "standin_service.h"
#include "widgets/common/adaptive_panel_modal.h"

#include "widgets/kiosk/tv_film_scene.h"

#include <QAbstractAnimation>
#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QHash>
#include <QJsonDocument>
#include <QLineEdit>
#include <QMutex>
#include <QProcess>
#include <QSet>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <malloc.h>
#include <sys/resource.h>

#include <algorithm>
#include <cstdio>

// Qt's hook table for tools that follow every QObject: a callback when one is made and
// when one is destroyed, on whatever thread.
extern Q_DECL_IMPORT quintptr qtHookData[];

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

// Every QObject alive in the process, kept through Qt's hooks.
enum HookIndex { kAddQObject = 3, kRemoveQObject = 4 };
QMutex g_lock;
QSet<QObject *> *g_objects = nullptr;
using Hook = void (*)(QObject *);
Hook g_nextAdd = nullptr;
Hook g_nextRemove = nullptr;

void added(QObject *o)
{
    {
        QMutexLocker lock(&g_lock);
        if (g_objects)
            g_objects->insert(o);
    }
    if (g_nextAdd)
        g_nextAdd(o);
}

void removed(QObject *o)
{
    {
        QMutexLocker lock(&g_lock);
        if (g_objects)
            g_objects->remove(o);
    }
    if (g_nextRemove)
        g_nextRemove(o);
}

void followObjects()
{
    g_objects = new QSet<QObject *>;
    g_nextAdd = reinterpret_cast<Hook>(qtHookData[kAddQObject]);
    g_nextRemove = reinterpret_cast<Hook>(qtHookData[kRemoveQObject]);
    qtHookData[kAddQObject] = reinterpret_cast<quintptr>(&added);
    qtHookData[kRemoveQObject] = reinterpret_cast<quintptr>(&removed);
}

qsizetype entriesIn(const char *dir)
{
    return QDir(QString::fromLatin1(dir)).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System).size();
}

struct Figures
{
    qint64 rss;
    qint64 held; // resident after freed memory went back to the system
    qint64 heap; // what the program's allocations hold, in KiB
    qsizetype objects;
    qsizetype widgets;
    qsizetype timers;
    qsizetype activeTimers;
    qsizetype animations;
    qsizetype threads;
    qsizetype descriptors;
};

// What the program's allocations hold, in every allocator pool (the players' threads
// have pools of their own) and in blocks mapped on their own.
qint64 heapInUseKb()
{
    const struct mallinfo2 heap = mallinfo2();
    return qint64((heap.uordblks + heap.hblkhd) / 1024);
}

// Counted on the GUI thread; objects of other threads are counted, not inspected.
Figures figures()
{
    const qint64 rss = rssKb();
    FreedMemory::returnNow();
    Figures f{rss, rssKb(), heapInUseKb(), 0, QApplication::allWidgets().size(), 0, 0, 0,
              entriesIn("/proc/self/task"), entriesIn("/proc/self/fd")};
    QMutexLocker lock(&g_lock);
    f.objects = g_objects->size();
    for (QObject *o : std::as_const(*g_objects)) {
        if (o->thread() != QThread::currentThread())
            continue;
        if (auto *t = qobject_cast<QTimer *>(o)) {
            ++f.timers;
            f.activeTimers += t->isActive();
        } else if (qobject_cast<QAbstractAnimation *>(o)) {
            ++f.animations;
        }
    }
    return f;
}

void print(const char *when, const Figures &f)
{
    std::printf("%s: rss_kb=%lld held_kb=%lld heap_kb=%lld objects=%lld widgets=%lld timers=%lld "
                "active_timers=%lld animations=%lld threads=%lld descriptors=%lld\n",
                when, f.rss, f.held, f.heap, qlonglong(f.objects), qlonglong(f.widgets), qlonglong(f.timers),
                qlonglong(f.activeTimers), qlonglong(f.animations), qlonglong(f.threads), qlonglong(f.descriptors));
}

// CPU time of the whole process, user and system, in milliseconds.
qint64 cpuMs()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return qint64(u.ru_utime.tv_sec + u.ru_stime.tv_sec) * 1000 + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1000;
}

// A real film for the TV: a few seconds of H.264 made by ffmpeg, or empty without it.
QByteArray makeFilm(const QTemporaryDir &dir)
{
    const QString out = dir.filePath(QStringLiteral("film.mp4"));
    QProcess ffmpeg;
    ffmpeg.start(QStringLiteral("ffmpeg"),
                 {"-y", "-loglevel", "error", "-f", "lavfi", "-i", "testsrc2=size=1280x720:rate=25:duration=6", "-c:v",
                  "libx264", "-pix_fmt", "yuv420p", "-profile:v", "baseline", "-movflags", "+faststart", "-an", out});
    if (!ffmpeg.waitForFinished(120000) || ffmpeg.exitCode() != 0)
        return {};
    QFile f(out);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    followObjects();
    QApplication app(argc, argv);
    const int minutes = argc > 1 ? QByteArray(argv[1]).toInt() : 30;
    const int filmSeconds = argc > 2 ? QByteArray(argv[2]).toInt() : 10;
    Motion::setScale(0.1); // transitions still run, only shorter

    // Injected time: a weekday morning, moved on by the loop below.
    QDate day = QDate::currentDate();
    while (day.dayOfWeek() > 5)
        day = day.addDays(1);
    QDateTime now(day, QTime(9, 0));
    VenueClock::setClock([&now] { return now; });

    auto service = std::make_shared<standin::StandinService>();
    service->setClock([&now] { return now.toUTC(); });
    QTemporaryDir filmDir;
    const QByteArray film = makeFilm(filmDir);
    if (film.isEmpty())
        std::fprintf(stderr, "ffmpeg could not make a film: the film scene shows its fallback\n");
    else
        service->setPublicUpload(QStringLiteral("orvela-launch.mp4"), QStringLiteral("video/mp4"), film);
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
    auto *tv = new TvScreen(&root);
    tv->setGeometry(0, 0, 1920, 1080);
    auto *kiosk = new KioskScreen(std::nullopt, &root);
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
    std::optional<Figures> half;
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
            kiosk->openRoomScreen(rooms[int(t / 30) % rooms.size()]);
            kiosk->markActivity();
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
        if (t >= 180 && t == nextScene - 1 && tv->currentScene() == Tv::Scene::semana && !kiosk->openRoom()) {
            pump(100);
            (first ? last : first) = figures();
            if (!half && t >= (180 + total) / 2)
                half = last;
        }
    }
    if (!first || !last) {
        return BenchSupport::cannotMeasure("the run was too short to count twice");
    }
    print("start", *first);
    if (half)
        print("half", *half);
    print("end", *last);
    const double growth = first->rss > 0 ? 100.0 * double(last->rss - first->rss) / double(first->rss) : -1;
    const double heldGrowth = first->held > 0 ? 100.0 * double(last->held - first->held) / double(first->held) : -1;
    std::printf("injected_minutes=%d scene_changes=%d loads=%d idle_resets=%d\n", minutes, sceneChanges, loads,
                idleResets);
    std::printf("rss_growth_pct=%.2f held_growth_pct=%.2f objects_delta=%lld widgets_delta=%lld timers_delta=%lld "
                "animations_delta=%lld threads_delta=%lld descriptors_delta=%lld\n",
                growth, heldGrowth, qlonglong(last->objects - first->objects), qlonglong(last->widgets - first->widgets),
                qlonglong(last->timers - first->timers), qlonglong(last->animations - first->animations),
                qlonglong(last->threads - first->threads), qlonglong(last->descriptors - first->descriptors));

    // The film in real time: the share of one core while it plays on the wall.
    for (int i = 0; i < 8 && tv->currentScene() != Tv::Scene::filme; ++i) {
        tv->nextSceneAfter();
        pump(80);
    }
    auto *scene = qobject_cast<TvFilmScene *>(tv->body());
    QElapsedTimer waited;
    waited.start();
    while (scene && scene->filme() == TvFilmScene::Film::Waiting && waited.elapsed() < 20000)
        pump(50);
    const bool playing = scene && scene->filme() == TvFilmScene::Film::Playing;
    const qint64 cpuBefore = cpuMs();
    // A film that stands as one frozen picture still counts as playing; its position
    // is what tells. The film loops, so the played time is summed over each step.
    FilmPlayer *player = scene ? scene->player() : nullptr;
    qint64 played = 0;
    qint64 lastPosition = player ? player->position() : 0;
    QElapsedTimer wall;
    wall.start();
    while (wall.elapsed() < filmSeconds * 1000) {
        pump(250);
        if (!player)
            continue;
        const qint64 at = player->position();
        played += at >= lastPosition ? at - lastPosition : at;
        lastPosition = at;
    }
    const double share = wall.elapsed() > 0 ? 100.0 * double(cpuMs() - cpuBefore) / double(wall.elapsed()) : -1;
    const double advance = wall.elapsed() > 0 ? 100.0 * double(played) / double(wall.elapsed()) : -1;
    std::printf("film_playing=%d film_seconds=%d film_cpu_pct_of_one_core=%.1f film_advance_pct_of_wall=%.1f\n",
                int(playing), filmSeconds, share, advance);
    std::fflush(stdout);
    VenueClock::setClock({});
    // Whatever the kiosk and the TV make per turn must be gone by the next one.
    BenchSupport::Verdict verdict;
    verdict.atMost("widgets added", double(last->widgets - first->widgets), 0);
    verdict.atMost("timers added", double(last->timers - first->timers), 0);
    verdict.atMost("animations added", double(last->animations - first->animations), 0);
    // Caches settle in the first minutes; what the program still holds more of later
    // grows for good. Resident memory is no measure of that: the allocator keeps the
    // freed blocks of the players' threads as it pleases.
    // A heap that shrank grew by nothing.
    auto heapGrowth = [](const Figures &from, const Figures &to) {
        return from.heap > 0 ? std::max(0.0, 100.0 * double(to.heap - from.heap) / double(from.heap)) : -1.0;
    };
    verdict.atMost("heap growth (%)", heapGrowth(*first, *last), 5);
    // A film that plays moves on with the wall clock; a frozen one stands still.
    if (playing)
        verdict.atLeast("film advance (% of wall time)", advance, 80);
    if (half)
        verdict.atMost("heap growth over the second half (%)", heapGrowth(*half, *last), 2);
    return verdict.finish();
}
