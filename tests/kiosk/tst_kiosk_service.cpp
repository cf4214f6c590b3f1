// The stand-in's kiosk agenda and public media: who may read the agenda, what it lists,
// and the byte ranges a video player asks for.
#include "bookings/review_standin.h"
#include "utils/venue_clock.h"

#include <QtTest>

using reviewtest::call;
using reviewtest::signIn;

class TestKioskService : public QObject
{
    Q_OBJECT
    std::unique_ptr<standin::StandinService> service;

private Q_SLOTS:
    void init() { service = std::make_unique<standin::StandinService>(); }

    void agendaReaders_data()
    {
        QTest::addColumn<QString>("login");
        QTest::addColumn<int>("status");
        QTest::newRow("kiosk") << "kiosk.lobby" << 200;
        QTest::newRow("manager") << "marco.manager" << 200;
        QTest::newRow("user") << "ueli.user" << 403;
        QTest::newRow("support") << "sofia.support" << 403;
        QTest::newRow("nobody") << "" << 401;
    }
    void agendaReaders()
    {
        QFETCH(QString, login);
        QFETCH(int, status);
        const QString token = login.isEmpty() ? QString() : signIn(*service, login);
        QCOMPARE(call(*service, "GET", "/api/kiosk/agenda", {}, token).status, status);
        QCOMPARE(call(*service, "POST", "/api/kiosk/agenda", {}, signIn(*service, "kiosk.lobby")).status, 405);
    }

    void agendaListsTodayOnwards()
    {
        const auto reply = call(*service, "GET", "/api/kiosk/agenda", {}, signIn(*service, "kiosk.lobby"));
        const QJsonObject body = QJsonDocument::fromJson(reply.body).object();
        const QDate venueToday = VenueClock::today();
        const QString today = venueToday.toString(Qt::ISODate);
        const QDate monday = venueToday.addDays(1 - venueToday.dayOfWeek());
        QVERIFY(!body["engagements"].toArray().isEmpty());
        for (const QJsonValue &v : body["engagements"].toArray()) {
            const QJsonObject e = v.toObject();
            QCOMPARE(e["date"].toString().size(), 10);
            QVERIFY(QDate::fromString(e["date"].toString(), Qt::ISODate) >= monday);
            QVERIFY(e["title"].isString());
        }
        int roomsToday = 0;
        for (const QJsonValue &v : body["roomBookings"].toArray()) {
            const QJsonObject r = v.toObject();
            QVERIFY(r["date"].toString() >= today);
            QVERIFY(r["status"].toString() != "CANCELLED" && r["status"].toString() != "REJECTED");
            roomsToday += r["date"].toString() == today;
        }
        QVERIFY(roomsToday > 0);
    }

    void filmRanges_data()
    {
        QTest::addColumn<QByteArray>("range");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QByteArray>("contentRange");
        QTest::newRow("whole") << QByteArray() << 200 << QByteArray("0123456789") << QByteArray();
        QTest::newRow("from 4") << QByteArray("bytes=4-") << 206 << QByteArray("456789") << QByteArray("bytes 4-9/10");
        QTest::newRow("2 to 5") << QByteArray("bytes=2-5") << 206 << QByteArray("2345") << QByteArray("bytes 2-5/10");
        QTest::newRow("last 3") << QByteArray("bytes=-3") << 206 << QByteArray("789") << QByteArray("bytes 7-9/10");
        QTest::newRow("past the end") << QByteArray("bytes=20-") << 416 << QByteArray() << QByteArray("bytes */10");
    }
    void filmRanges()
    {
        QFETCH(QByteArray, range);
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QByteArray, contentRange);
        service->setPublicUpload("orvela-launch.mp4", "video/mp4", "0123456789");
        standin::HttpRequest r;
        r.method = "GET";
        r.target = "/uploads/orvela-launch.mp4";
        if (!range.isEmpty())
            r.headers.append({"Range", range});
        const auto reply = service->handle(r);
        QVERIFY(reply);
        QCOMPARE(reply->status, status);
        QCOMPARE(reply->body, body);
        QByteArray shown;
        for (const auto &[name, value] : reply->headers)
            if (name == "Content-Range")
                shown = value;
        QCOMPARE(shown, contentRange);
    }

    void missingOrHiddenFiles_data()
    {
        QTest::addColumn<QByteArray>("target");
        QTest::addColumn<int>("status");
        QTest::newRow("missing film") << QByteArray("/uploads/orvela-launch.mp4") << 404;
        QTest::newRow("climbing out") << QByteArray("/uploads/../api/auth/me") << -1;
    }
    void missingOrHiddenFiles()
    {
        QFETCH(QByteArray, target);
        QFETCH(int, status);
        standin::HttpRequest r;
        r.method = "GET";
        r.target = target;
        const auto reply = service->handle(r);
        QCOMPARE(reply ? reply->status : -1, status);
    }
};

QTEST_GUILESS_MAIN(TestKioskService)
#include "tst_kiosk_service.moc"
