// A support conversation of 5,000 messages, opened in the ticket chat from an
// in-process stand-in. Prints the time from the service's reply to the first painted
// page of the conversation, the median paint while scrolling through all of it (older
// pages joining the list on the way up), and the memory the open chat holds, each with
// its ratio to its target (first page 100 ms, scrolling paint 8 ms, memory 50 MiB).
//
//   bench_ticket_chat [messages]   messages in the ticket (default 5000)

#include "bench_support.h"
#include "config/api_config.h"
#include "models/user.h"
#include "platform/credential_store.h"
#include "services/api_service.h"
#include "services/tickets/ticket_chat_state.h"
#include "services/token_storage.h"
#include "standin_server.h"
#include "standin_service.h"
#include "widgets/common/theme.h"
#include "widgets/tickets/ticket_chat_list.h"
#include "widgets/tickets/ticket_chat_view.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QFile>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <utility>
#include <vector>

namespace {

using BenchSupport::MemoryStore;
using BenchSupport::rssKb;

constexpr double kFirstPageTargetMs = 100.0;
constexpr double kScrollPaintTargetMs = 8.0;
constexpr double kMemoryTargetMiB = 50.0;

// Marks the moment the service hands over the ticket's reply.
class TimedHandler : public standin::RequestHandler
{
public:
    TimedHandler(std::shared_ptr<standin::StandinService> inner, const QElapsedTimer &clock)
        : m_inner(std::move(inner)), m_clock(clock)
    {
    }
    std::optional<standin::HttpResponse> handle(const standin::HttpRequest &request) override
    {
        auto reply = m_inner->handle(request);
        if (request.method == "GET" && request.path() == QStringLiteral("/api/tickets/") + ticketId)
            repliedAtNs = m_clock.nsecsElapsed();
        return reply;
    }
    QString ticketId;
    qint64 repliedAtNs = -1;

private:
    std::shared_ptr<standin::StandinService> m_inner;
    const QElapsedTimer &m_clock;
};

// The window: times every paint of the whole window (the backing store's sync).
class Host : public QWidget
{
public:
    std::function<void(qint64 startNs, qint64 tookNs)> painted;
    const QElapsedTimer *clock = nullptr;

protected:
    bool event(QEvent *e) override
    {
        if (e->type() != QEvent::UpdateRequest || !painted)
            return QWidget::event(e);
        const qint64 start = clock->nsecsElapsed();
        const bool handled = QWidget::event(e);
        painted(start, clock->nsecsElapsed() - start);
        return handled;
    }
};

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

// The session's token and the user record of a demo account.
std::pair<QString, QJsonObject> signIn(standin::StandinService &service, const QString &login)
{
    QString password;
    for (const auto &a : service.demoAccounts())
        if (a.login == login)
            password = a.password;
    const auto reply = call(service, "POST", "/api/auth/login", {}, {{"email", login}, {"password", password}});
    const QJsonObject o = QJsonDocument::fromJson(reply.body).object();
    return {o.value("sessionCookie").toObject().value("value").toString(), o.value("user").toObject()};
}

// A new ticket with a conversation as people write it: short and long lines from
// both sides, a file now and then. (No video: the in-process stand-in cannot answer
// the media backend while it opens a stream on this thread.)
QString fill(standin::StandinService &service, const QString &user, const QString &support, int count)
{
    const auto created = call(service, "POST", "/api/tickets", user,
                              {{"title", "Calendar does not load"},
                               {"description", "The availability calendar stays empty."},
                               {"category", "BUG"},
                               {"priority", "HIGH"}});
    const QString ticket = QJsonDocument::fromJson(created.body).object().value("id").toString();
    static const QStringList lines = {
        QStringLiteral("ok"),
        QStringLiteral("Thanks, I will try that now."),
        QStringLiteral("The day view is still empty after the refresh, and the week view shows the bookings "
                       "of last month instead of this one."),
        QStringLiteral("Could you tell me which browser and which version of the app you are on?"),
        QStringLiteral("We cleared the cache of the day view on our side. Please sign out, sign in again and "
                       "open the calendar once more; if it is still blank, send us a screenshot of the whole "
                       "window with the address bar."),
        QStringLiteral("Still the same 😕"),
    };
    for (int i = 0; i < count; ++i) {
        QJsonObject body{{"content", lines[i % lines.size()] + QStringLiteral(" (%1)").arg(i + 1)}};
        if (i % 25 == 7)
            body.insert("attachments", QJsonArray{QJsonObject{{"fileName", QStringLiteral("log-%1.pdf").arg(i)},
                                                              {"fileUrl", "/api/upload/files/seed/browser-log.pdf"},
                                                              {"fileSize", 1259},
                                                              {"mimeType", "application/pdf"}}});
        call(service, "POST", "/api/tickets/" + ticket.toUtf8() + "/messages", i % 3 == 0 ? support : user, body);
    }
    return ticket;
}

void pumpUntil(const std::function<bool()> &done, int limitMs)
{
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < limitMs)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

double median(std::vector<double> v)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    AppTheme::installFonts();
    const int count = argc > 1 ? std::max(1, QByteArray(argv[1]).toInt()) : 5000;

    QElapsedTimer clock;
    clock.start();
    auto service = std::make_shared<standin::StandinService>();
    // The conversation is written in one go, far faster than people write.
    standin::ServiceLimits limits;
    limits.messagesPerWindow = 1'000'000;
    service->setLimits(limits);
    auto handler = std::make_shared<TimedHandler>(service, clock);
    standin::StandinServer server;
    server.setHandler(handler);
    if (!server.listen()) {
        return BenchSupport::cannotMeasure("the stand-in could not listen");
    }
    const auto [userSession, userRecord] = signIn(*service, QStringLiteral("ueli.user"));
    const QString supportSession = signIn(*service, QStringLiteral("sofia.support")).first;
    handler->ticketId = fill(*service, userSession, supportSession, count);
    if (handler->ticketId.isEmpty()) {
        return BenchSupport::cannotMeasure("the stand-in refused the ticket");
    }

    ApiConfig::overrideBaseUrl(server.baseUrl());
    TokenStorage::instance().setStore(std::make_shared<MemoryStore>());
    {
        bool done = false;
        auto t = [](QString c, bool *flag) -> QCoro::Task<void> {
            co_await ApiService::instance().setSessionCookie(QStringLiteral("auth_session=") + c);
            *flag = true;
        }(QString(userSession), &done);
        pumpUntil([&] { return done; }, 5000);
    }
    const std::optional<User> user = User::fromJson(userRecord);
    TicketChatView::setUserSource([user] { return user; });

    Host host;
    host.clock = &clock;
    host.resize(900, 800);
    auto *col = new QVBoxLayout(&host);
    col->setContentsMargins(0, 0, 0, 0);
    host.show();
    pumpUntil([] { return false; }, 200);
    const qint64 rssBefore = rssKb();

    // The first page: from the reply leaving the service to the end of the first paint
    // that shows the conversation.
    TicketChatView *view = nullptr;
    qint64 firstPageNs = -1;
    host.painted = [&](qint64, qint64) {
        if (firstPageNs < 0 && view && view->contentShown() && !view->state()->messages().isEmpty())
            firstPageNs = clock.nsecsElapsed();
    };
    view = new TicketChatView(handler->ticketId, {}, false, &host);
    col->addWidget(view);
    view->show();
    pumpUntil([&] { return firstPageNs >= 0; }, 30000);
    if (firstPageNs < 0 || handler->repliedAtNs < 0) {
        return BenchSupport::cannotMeasure("the conversation never showed");
    }
    const double firstPageMs = (firstPageNs - handler->repliedAtNs) / 1e6;
    const int shownFirst = int(view->state()->messages().size());
    pumpUntil([] { return false; }, 300); // the read marks and the channel settle
    const qint64 rssFirstPage = rssKb();

    // Scrolling from the newest message to the first, half a window at a time.
    std::vector<double> paints;
    bool paintedStep = false;
    host.painted = [&](qint64, qint64 took) {
        paints.push_back(took / 1e6);
        paintedStep = true;
    };
    const qint64 scrollStartNs = clock.nsecsElapsed();
    QScrollBar *bar = view->conversation()->verticalScrollBar();
    const int step = std::max(40, view->conversation()->viewport()->height() / 2);
    int steps = 0;
    while (steps < 100000) {
        const bool atTop = bar->value() == 0;
        if (atTop && !view->state()->hasOlder())
            break;
        paintedStep = false;
        bar->setValue(std::max(0, bar->value() - step));
        pumpUntil([&] { return paintedStep; }, 200);
        ++steps;
        if (atTop && bar->value() == 0 && view->state()->hasOlder()) {
            // At the top without a new page: ask for it as the list would.
            view->state()->loadMoreMessages();
        }
    }
    const double scrollSeconds = (clock.nsecsElapsed() - scrollStartNs) / 1e9;
    const qint64 rssScrolled = rssKb();
    const int shownAll = int(view->state()->messages().size());

    const double scrollMedian = median(paints);
    const double memoryMiB = (std::max(rssFirstPage, rssScrolled) - rssBefore) / 1024.0;
    std::printf("ticket of %d messages (%d on the first page, %d after scrolling to the first)\n", count, shownFirst,
                shownAll);
    std::printf("reply to first painted page: %.1f ms  (target %.0f ms, ratio %.2f)\n", firstPageMs,
                kFirstPageTargetMs, firstPageMs / kFirstPageTargetMs);
    std::printf("scrolling paint: median %.2f ms over %zu paints in %d steps, max %.2f ms  (target %.0f ms, ratio %.2f)\n",
                scrollMedian, paints.size(), steps, paints.empty() ? 0.0 : *std::max_element(paints.begin(), paints.end()),
                kScrollPaintTargetMs, scrollMedian / kScrollPaintTargetMs);
    // Not judged: the whole way up, older pages joining the list included.
    std::printf("scrolling from the newest message to the first took %.1f s\n", scrollSeconds);
    std::printf("memory held: +%.1f MiB after the first page, +%.1f MiB after scrolling through all  "
                "(target %.0f MiB, ratio %.2f)\n",
                (rssFirstPage - rssBefore) / 1024.0, (rssScrolled - rssBefore) / 1024.0, kMemoryTargetMiB,
                memoryMiB / kMemoryTargetMiB);
    BenchSupport::Verdict verdict;
    verdict.atMost("first page ms", firstPageMs, kFirstPageTargetMs);
    if (paints.empty())
        verdict.notMeasured("no scrolling paint");
    verdict.atMost("scrolling paint ms", scrollMedian, kScrollPaintTargetMs);
    verdict.atMost("memory MiB", memoryMiB, kMemoryTargetMiB);
    return verdict.finish();
}
