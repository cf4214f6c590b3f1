// Pictures from other people, at their worst: the staff's support list with 50
// requesters whose avatar is a valid PNG of 40000 x 40000 black pixels (1.6 MB that
// would decode to 1.6 billion pixels), then a chat whose message carries three such
// pictures, both from a stand-in in the same process (answering from its own thread).
// The same two screens are run first with ordinary pictures (a small PNG per avatar and
// per picture). A third run mixes hostile pictures among the ordinary ones: every other
// requester's avatar is a JPEG whose frame claims 16384 x 16384 pixels in a couple of
// hundred bytes (progressive with 3 or 4 components, or baseline with a scan for each
// component: its decoder would keep 1.5 to 2 GiB of coefficients), a 1.6 MB GIF whose
// one frame is 65535 x 65535 on a screen of 64 x 64, or a 2 MB 16-bit PNG whose rows
// inflate to 2 GiB; the chat's message carries one of each kind beside the three
// ordinary pictures.
// Prints, for each, the longest time the window's thread went without serving its
// events (a 10 ms timer's longest gap) while the pictures load, once each screen has
// been drawn, and the same from the list's creation on (the screens' own building
// included, which other benchmarks judge), the process's peak resident memory, and how
// long the ordinary pictures took to show; judged: the longest stall while the huge or
// hostile pictures load (target under 50 ms), their peak over the ordinary run's (target
// within 100 MB), and, beside the hostile ones, how much later the ordinary pictures
// showed than they did alone (target within a second).

#include "../tests/support/black_png.h"
#include "../tests/support/hostile_pictures.h"
#include "bench_support.h"
#include "config/api_config.h"
#include "models/user.h"
#include "providers/auth_provider.h"
#include "services/api_service.h"
#include "services/token_storage.h"
#include "standin_server.h"
#include "standin_service.h"
#include "utils/ui/picture_download.h"
#include "widgets/common/theme.h"
#include "widgets/common/user_avatar.h"
#include "widgets/tickets/chat_image.h"
#include "widgets/tickets/ticket_chat_view.h"
#include "widgets/tickets/ticket_inbox.h"

#include <QApplication>
#include <QBuffer>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QScopeGuard>
#include <QThread>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

namespace {

using BenchSupport::MemoryStore;

constexpr int kRequesters = 50;
constexpr int kChatPictures = 3;
constexpr QSize kHuge(40000, 40000);
constexpr double kStallTargetMs = 50.0;
constexpr double kMemoryTargetMiB = 100.0;
constexpr double kDelayTargetMs = 1000.0;

enum class Kind { Ordinary, Huge, Hostile };

// A hostile picture: its file name and bytes.
struct Hostile
{
    QString suffix;
    QString type;
    QByteArray bytes;
};

const std::vector<Hostile> &hostilePictures()
{
    static const std::vector<Hostile> all = [] {
        using namespace testsupport;
        return std::vector<Hostile>{
            {"jpg", "image/jpeg", hostileJpeg(16384, 4, true)},
            {"jpg", "image/jpeg", hostileJpeg(16384, 3, true)},
            {"gif", "image/gif", gifFrameBeyondScreen(QSize(64, 64), QSize(65535, 65535), 1'100'000)},
            {"png", "image/png", deepPng(QSize(16384, 16384))},
            {"jpg", "image/jpeg", hostileJpeg(16384, 4, false)},
            {"jpg", "image/jpeg", hostileJpeg(16384, 3, false)},
        };
    }();
    return all;
}

QByteArray ordinaryPng(int seed)
{
    QImage image(256, 256, QImage::Format_RGB32);
    image.fill(QColor::fromHsv((seed * 37) % 360, 160, 200));
    QByteArray bytes;
    QBuffer out(&bytes);
    out.open(QIODevice::WriteOnly);
    image.save(&out, "PNG");
    return bytes;
}

// The most this process has held resident since the last reset, in KiB; -1 unknown.
qint64 peakKb()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    return -1;
}
bool resetPeak()
{
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    return clear.open(QIODevice::WriteOnly) && clear.write("5") == 1;
}

standin::HttpResponse call(standin::StandinService &service, const QByteArray &method, const QByteArray &target,
                           const QString &session, const QJsonObject &body = {})
{
    standin::HttpRequest r;
    r.method = method;
    r.target = target;
    r.headers = {{"Content-Type", "application/json"}};
    if (!session.isEmpty())
        r.headers.append({"Cookie", "auth_session=" + session.toUtf8()});
    if (method != "GET")
        r.body = QJsonDocument(body).toJson(QJsonDocument::Compact);
    return *service.handle(r);
}

QString signIn(standin::StandinService &service, const QString &login)
{
    QString password;
    for (const auto &a : service.demoAccounts())
        if (a.login == login)
            password = a.password;
    const auto reply = call(service, "POST", "/api/auth/login", {}, {{"email", login}, {"password", password}});
    return QJsonDocument::fromJson(reply.body).object().value("sessionCookie").toObject().value("value").toString();
}

// Uploads a picture as the chat's attachment picker does; answers its address.
QString upload(standin::StandinService &service, const QString &session, const QString &name, const QByteArray &bytes,
               const QByteArray &type = "image/png")
{
    standin::HttpRequest r;
    r.method = "POST";
    r.target = "/api/upload/attachment";
    r.headers = {{"Content-Type", "multipart/form-data; boundary=bench-boundary"},
                 {"Cookie", "auth_session=" + session.toUtf8()}};
    r.body = "--bench-boundary\r\nContent-Disposition: form-data; name=\"file\"; filename=\"" + name.toUtf8()
        + "\"\r\nContent-Type: " + type + "\r\n\r\n" + bytes + "\r\n--bench-boundary--\r\n";
    return QJsonDocument::fromJson(service.handle(r)->body).object().value("url").toString();
}

void pumpUntil(const std::function<bool()> &done, int limitMs)
{
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < limitMs)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

// The longest time the window's thread went without running a 10 ms timer.
class StallWatch : public QObject
{
public:
    StallWatch()
    {
        m_timer.setInterval(10);
        connect(&m_timer, &QTimer::timeout, this, [this] { m_longest = std::max(m_longest, m_since.nsecsElapsed()); m_since.restart(); });
        m_since.start();
        m_timer.start();
    }
    double longestMs() const { return std::max(m_longest, m_since.nsecsElapsed()) / 1e6; }
    void restart()
    {
        m_longest = 0;
        m_since.restart();
    }

private:
    QTimer m_timer;
    QElapsedTimer m_since;
    qint64 m_longest = 0;
};

struct Figures
{
    // While the pictures load, once each screen has been drawn.
    double stallMs = -1;
    // From the list's creation on, the building of both screens included.
    double overallStallMs = -1;
    double peakMiB = -1;
    int avatarsShown = 0;
    int avatarsSettled = 0;
    int picturesShown = 0;
    int picturesSettled = 0;
    // From each screen's start until its ordinary pictures all showed (the avatars of
    // the even-numbered requesters, the chat's ordinary pictures).
    double ordinaryAvatarsMs = -1;
    double ordinaryPicturesMs = -1;
    QString problem;
};

QString avatarSuffix(Kind kind, int i)
{
    if (kind != Kind::Hostile || i % 2 == 0)
        return QStringLiteral("png");
    return hostilePictures()[std::size_t(i / 2) % hostilePictures().size()].suffix;
}

Figures measure(Kind kind)
{
    const bool huge = kind == Kind::Huge;
    const bool hostile = kind == Kind::Hostile;
    Figures f;
    QJsonObject seed = standin::StandinService::demoSeed();
    QJsonArray users = seed.value("users").toArray();
    QJsonObject ticketsSeed;
    QJsonArray tickets;
    for (int i = 0; i < kRequesters; ++i) {
        const QString id = QStringLiteral("u-requester-%1").arg(i);
        // The last word tells the ordinary avatars (initials "RE") from the others ("RO").
        users.append(QJsonObject{{"id", id},
                                 {"email", QStringLiteral("requester.%1").arg(i)},
                                 {"name", QStringLiteral("Requester %1 %2").arg(i).arg(i % 2 ? "Odd" : "Even")},
                                 {"password", "Requester#2025"},
                                 {"roles", QJsonArray{"USER"}},
                                 {"avatarUrl", QStringLiteral("/uploads/avatar-%1.%2").arg(i).arg(avatarSuffix(kind, i))},
                                 {"createdAt", "2024-04-15T09:00:00.000Z"}});
        tickets.append(QJsonObject{{"id", QStringLiteral("t-bench-%1").arg(i)},
                                   {"reference", QStringLiteral("SUP-9%1").arg(i, 3, 10, QLatin1Char('0'))},
                                   {"title", QStringLiteral("Question %1").arg(i)},
                                   {"description", "The calendar stays empty."},
                                   {"status", "OPEN"},
                                   {"priority", "MEDIUM"},
                                   {"category", "BUG"},
                                   {"platform", "WINDOWS"},
                                   {"createdById", id},
                                   {"messages", QJsonArray{}},
                                   {"ageMinutes", 10 + i}});
    }
    seed.insert("users", users);
    // The demo's own tickets stay; the requesters' join them.
    QJsonArray merged = seed.value("tickets").toArray();
    for (const QJsonValue &t : std::as_const(tickets))
        merged.append(t);
    seed.insert("tickets", merged);

    std::shared_ptr<standin::StandinService> service;
    try {
        service = std::make_shared<standin::StandinService>(seed);
    } catch (const std::exception &e) {
        f.problem = QString::fromUtf8(e.what());
        return f;
    }
    const QByteArray hugePng = huge ? testsupport::blackPng(kHuge) : QByteArray();
    // Every avatar its own address: no two rows could share a load.
    for (int i = 0; i < kRequesters; ++i) {
        const QString name = QStringLiteral("avatar-%1.%2").arg(i).arg(avatarSuffix(kind, i));
        if (hostile && i % 2) {
            const Hostile &h = hostilePictures()[std::size_t(i / 2) % hostilePictures().size()];
            service->setPublicUpload(name, h.type, h.bytes);
        } else {
            service->setPublicUpload(name, QStringLiteral("image/png"), huge ? hugePng : ordinaryPng(i));
        }
    }
    // The service answers from a thread of its own, as a real one from its own machine:
    // handing out 50 bodies of 1.6 MB is its work, not the window's.
    QThread serviceThread;
    serviceThread.start();
    QObject serviceSide;
    serviceSide.moveToThread(&serviceThread);
    std::unique_ptr<standin::StandinServer> serverOwned;
    bool listening = false;
    QMetaObject::invokeMethod(
        &serviceSide,
        [&] {
            serverOwned = std::make_unique<standin::StandinServer>();
            serverOwned->setHandler(service);
            listening = serverOwned->listen();
        },
        Qt::BlockingQueuedConnection);
    const auto stopService = qScopeGuard([&] {
        QMetaObject::invokeMethod(&serviceSide, [&] { serverOwned.reset(); }, Qt::BlockingQueuedConnection);
        serviceThread.quit();
        serviceThread.wait();
    });
    if (!listening) {
        f.problem = QStringLiteral("the stand-in could not listen");
        return f;
    }
    standin::StandinServer &server = *serverOwned;

    // The chat: a requester's message with three pictures.
    const QString user = signIn(*service, QStringLiteral("ueli.user"));
    const auto created = call(*service, "POST", "/api/tickets", user,
                              {{"title", "Screens of the error"},
                               {"description", "Three screenshots of the empty calendar."},
                               {"category", "BUG"},
                               {"priority", "HIGH"}});
    const QString chatTicket = QJsonDocument::fromJson(created.body).object().value("id").toString();
    QJsonArray attachments;
    for (int i = 0; i < kChatPictures; ++i) {
        const QString name = QStringLiteral("screen-%1.png").arg(i + 1);
        const QByteArray bytes = huge ? hugePng : ordinaryPng(100 + i);
        const QString url = upload(*service, user, name, bytes);
        attachments.append(QJsonObject{{"fileName", name}, {"fileUrl", url}, {"fileSize", int(bytes.size())},
                                       {"mimeType", "image/png"}});
    }
    // One of each kind of hostile picture, among the ordinary ones.
    for (std::size_t i = 0; hostile && i < 4; ++i) {
        const Hostile &h = hostilePictures()[i];
        const QString name = QStringLiteral("hostile-%1.%2").arg(i + 1).arg(h.suffix);
        const QString url = upload(*service, user, name, h.bytes, h.type.toLatin1());
        attachments.insert(qsizetype(i), QJsonObject{{"fileName", name}, {"fileUrl", url},
                                                     {"fileSize", int(h.bytes.size())}, {"mimeType", h.type}});
    }
    const int chatPictures = int(attachments.size());
    call(*service, "POST", "/api/tickets/" + chatTicket.toUtf8() + "/messages", user,
         {{"content", "Here they are"}, {"attachments", attachments}});
    if (chatTicket.isEmpty()) {
        f.problem = QStringLiteral("the stand-in refused the ticket");
        return f;
    }

    ApiConfig::overrideBaseUrl(server.baseUrl());
    QWidget host;
    host.resize(1200, 900);
    auto *column = new QVBoxLayout(&host);
    column->setContentsMargins(0, 0, 0, 0);
    auto *auth = new AuthProvider(&host);
    pumpUntil([auth] { return !auth->isLoading(); }, 10000);
    {
        QString password;
        for (const auto &a : service->demoAccounts())
            if (a.login == u"ana.admin")
                password = a.password;
        bool done = false;
        auto signInTask = [](AuthProvider *a, QString pass, bool *flag) -> QCoro::Task<void> {
            try {
                co_await a->login(QStringLiteral("ana.admin"), pass);
            } catch (...) {
            }
            *flag = true;
        }(auth, password, &done);
        pumpUntil([&] { return done; }, 10000);
    }
    if (!auth->currentUser()) {
        f.problem = QStringLiteral("the administrator could not sign in");
        return f;
    }
    const std::optional<User> admin = auth->currentUser();
    TicketChatView::setUserSource([admin] { return admin; });
    host.show();
    pumpUntil([] { return false; }, 300);

    const bool peakKnown = resetPeak();
    const qint64 before = peakKb();
    QElapsedTimer screenClock;
    const auto settled = [&](bool includeChat) {
        int avatarsShown = 0, avatarsSettled = 0, ordinaryShown = 0;
        for (auto *a : host.findChildren<AvatarDoUsuario *>()) {
            ++avatarsSettled;
            avatarsShown += a->showingImage() ? 1 : 0;
            ordinaryShown += a->showingImage() && a->initials() == u"RE" ? 1 : 0;
        }
        if (!includeChat && f.ordinaryAvatarsMs < 0 && ordinaryShown >= kRequesters / 2)
            f.ordinaryAvatarsMs = screenClock.nsecsElapsed() / 1e6;
        int picturesShown = 0, picturesSettled = 0;
        if (includeChat)
            for (auto *p : host.findChildren<ChatImage *>()) {
                picturesSettled += (p->loaded() || p->failed()) ? 1 : 0;
                picturesShown += p->loaded() ? 1 : 0;
            }
        if (includeChat && f.ordinaryPicturesMs < 0 && picturesShown >= kChatPictures)
            f.ordinaryPicturesMs = screenClock.nsecsElapsed() / 1e6;
        f.avatarsShown = avatarsShown;
        f.picturesShown = picturesShown;
        f.avatarsSettled = avatarsSettled;
        f.picturesSettled = picturesSettled;
        return PictureDownload::running() == 0;
    };

    StallWatch overall;
    StallWatch stalls;
    screenClock.start();
    auto *list = new TicketsAdminView(auth, {}, &host);
    column->addWidget(list);
    list->show();
    pumpUntil([&] { return !list->isLoading() && list->tickets().size() >= kRequesters; }, 30000);
    // The rows are drawn and their avatars asked for: from here on the window waits
    // only on pictures.
    pumpUntil([] { return false; }, 20);
    stalls.restart();
    pumpUntil([&] { return settled(false) && f.avatarsSettled >= kRequesters; }, 120000);
    // Every avatar has been answered: the rows' loads are over.
    pumpUntil([] { return false; }, 300);
    const double listStall = stalls.longestMs();
    const int avatarsShown = f.avatarsShown;

    screenClock.start();
    auto *chat = new TicketChatView(chatTicket, {}, false, &host);
    column->addWidget(chat);
    chat->show();
    pumpUntil([&] { return chat->contentShown(); }, 30000);
    pumpUntil([] { return false; }, 20);
    stalls.restart();
    pumpUntil([&] { return settled(true) && f.picturesSettled >= chatPictures; }, 120000);
    pumpUntil([] { return false; }, 300);
    f.stallMs = std::max(listStall, stalls.longestMs());
    f.overallStallMs = overall.longestMs();
    f.avatarsShown = avatarsShown;
    const qint64 peak = peakKb();
    f.peakMiB = peakKnown && peak >= 0 && before >= 0 ? peak / 1024.0 : -1;

    delete chat;
    delete list;
    pumpUntil([] { return false; }, 200);
    PictureDownload::clearCache();
    TicketChatView::setUserSource({});
    return f;
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    AppTheme::installFonts();
    TokenStorage::instance().setStore(std::make_shared<MemoryStore>());

    const Figures ordinary = measure(Kind::Ordinary);
    if (!ordinary.problem.isEmpty())
        return BenchSupport::cannotMeasure(qPrintable(ordinary.problem));
    const Figures huge = measure(Kind::Huge);
    if (!huge.problem.isEmpty())
        return BenchSupport::cannotMeasure(qPrintable(huge.problem));
    const Figures hostile = measure(Kind::Hostile);
    if (!hostile.problem.isEmpty())
        return BenchSupport::cannotMeasure(qPrintable(hostile.problem));

    std::printf("support list of %d requesters, then a chat message with %d pictures\n", kRequesters, kChatPictures);
    std::printf("ordinary pictures: avatars shown %d of %d, pictures shown %d of %d; longest stall %.1f ms while "
                "they load (%.1f ms with the screens' own building); peak resident %.1f MiB; the even-numbered "
                "requesters' avatars all shown after %.0f ms, the chat's pictures after %.0f ms\n",
                ordinary.avatarsShown, ordinary.avatarsSettled, ordinary.picturesShown, ordinary.picturesSettled,
                ordinary.stallMs, ordinary.overallStallMs, ordinary.peakMiB, ordinary.ordinaryAvatarsMs,
                ordinary.ordinaryPicturesMs);
    std::printf("40000 x 40000 pictures: avatars shown %d of %d, pictures shown %d of %d (the others refused); "
                "longest stall %.1f ms while they load (%.1f ms with the screens' own building); peak resident "
                "%.1f MiB\n",
                huge.avatarsShown, huge.avatarsSettled, huge.picturesShown, huge.picturesSettled, huge.stallMs,
                huge.overallStallMs, huge.peakMiB);
    std::printf("hostile pictures among ordinary ones (JPEG 16384 x 16384 of 3 and 4 components, progressive and "
                "baseline; GIF frame of 65535 x 65535 on a 64 x 64 screen; 16-bit PNG inflating to 2 GiB): avatars "
                "shown %d of %d, pictures shown %d of %d (the others refused); longest stall %.1f ms while they load "
                "(%.1f ms with the screens' own building); peak resident %.1f MiB; the ordinary avatars all shown "
                "after %.0f ms, the chat's ordinary pictures after %.0f ms\n",
                hostile.avatarsShown, hostile.avatarsSettled, hostile.picturesShown, hostile.picturesSettled,
                hostile.stallMs, hostile.overallStallMs, hostile.peakMiB, hostile.ordinaryAvatarsMs,
                hostile.ordinaryPicturesMs);
    const auto over = [&ordinary](const Figures &f) {
        return f.peakMiB >= 0 && ordinary.peakMiB >= 0 ? f.peakMiB - ordinary.peakMiB : -1;
    };
    const double extraMiB = over(huge);
    const double hostileExtraMiB = over(hostile);
    const bool delaysKnown = hostile.ordinaryAvatarsMs >= 0 && hostile.ordinaryPicturesMs >= 0
        && ordinary.ordinaryAvatarsMs >= 0 && ordinary.ordinaryPicturesMs >= 0;
    const double delayMs = std::max(hostile.ordinaryAvatarsMs - ordinary.ordinaryAvatarsMs,
                                    hostile.ordinaryPicturesMs - ordinary.ordinaryPicturesMs);
    std::printf("longest stall with the huge pictures: %.1f ms  (target under %.0f ms, ratio %.2f)\n", huge.stallMs,
                kStallTargetMs, huge.stallMs / kStallTargetMs);
    std::printf("peak memory over the ordinary run: %+.1f MiB  (target within %.0f MiB, ratio %.2f)\n", extraMiB,
                kMemoryTargetMiB, std::max(0.0, extraMiB) / kMemoryTargetMiB);
    std::printf("longest stall with the hostile pictures: %.1f ms  (target under %.0f ms, ratio %.2f)\n",
                hostile.stallMs, kStallTargetMs, hostile.stallMs / kStallTargetMs);
    std::printf("peak memory with the hostile pictures over the ordinary run: %+.1f MiB  (target within %.0f MiB, "
                "ratio %.2f)\n",
                hostileExtraMiB, kMemoryTargetMiB, std::max(0.0, hostileExtraMiB) / kMemoryTargetMiB);
    if (delaysKnown)
        std::printf("ordinary pictures beside the hostile ones, later than alone: %+.0f ms  (target within %.0f ms, "
                    "ratio %.2f)\n",
                    delayMs, kDelayTargetMs, std::max(0.0, delayMs) / kDelayTargetMs);
    else
        std::printf("ordinary pictures beside the hostile ones, later than alone: not all of them showed  (target "
                    "within %.0f ms)\n",
                    kDelayTargetMs);

    BenchSupport::Verdict verdict;
    if (huge.avatarsSettled < kRequesters || huge.picturesSettled < kChatPictures)
        verdict.notMeasured("not every picture settled");
    verdict.below("stall ms", huge.stallMs, kStallTargetMs);
    if (huge.peakMiB < 0 || ordinary.peakMiB < 0)
        verdict.notMeasured("peak memory");
    else
        verdict.atMost("extra peak MiB", std::max(0.0, extraMiB), kMemoryTargetMiB);
    if (hostile.avatarsSettled < kRequesters || hostile.picturesSettled < kChatPictures + 4)
        verdict.notMeasured("not every hostile picture settled");
    verdict.below("hostile stall ms", hostile.stallMs, kStallTargetMs);
    if (hostileExtraMiB < 0 && (hostile.peakMiB < 0 || ordinary.peakMiB < 0))
        verdict.notMeasured("peak memory with the hostile pictures");
    else
        verdict.atMost("hostile extra peak MiB", std::max(0.0, hostileExtraMiB), kMemoryTargetMiB);
    if (!delaysKnown)
        verdict.notMeasured("when the ordinary pictures showed");
    else
        verdict.atMost("ordinary pictures later beside hostile ones ms", std::max(0.0, delayMs), kDelayTargetMs);
    return verdict.finish();
}
