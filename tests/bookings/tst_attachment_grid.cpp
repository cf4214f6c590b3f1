// The attachment grid of the booking details: pictures fetched into their tiles,
// square tiles, and the file icon for anything that is not a picture or cannot be fetched.
#include "support/wire_contract.h"
#include "config/api_config.h"
#include "services/bookings/attachment_rules.h"
#include "support/standin_fixture.h"
#include "support/test_support.h"
#include "utils/ui/picture_download.h"
#include "widgets/bookings/attachment_tile.h"
#include "widgets/bookings/booking_details_panels.h"

#include <QBuffer>
#include <QImage>
#include <QTcpServer>
#include <QtTest>

using BookingPanels::AttachmentTile;

// The picture tests run real tiles against a local service with scripted replies, while the
// address table checks the rule for usable addresses on its own, without a widget or a server.
class TestAttachmentGrid : public QObject
{
    Q_OBJECT

    // A booking's files live at whatever addresses its record names; these are the
    // test's own.
    const wire::OffContract m_fileAddresses{"addresses a record names for its files", {QStringLiteral("/files/")}};

private Q_SLOTS:
    void tilesShowWhatTheyCanFetch()
    {
        // Declared first so that it is destroyed last: the grid and its tiles go while the service
        // is still there.
        testsupport::StandinFixture fx;
        QVERIFY(fx.isListening());
        standin::HttpResponse picture;
        picture.status = 200;
        picture.body = testsupport::pngBytes(QSize(64, 32), Qt::red);
        picture.headers = {{"Content-Type", "image/png"}};
        // Both replies are scripted before the grid exists, so they are in place whenever the
        // tiles ask.
        fx.server().scriptNextReply("GET", "/files/photo.png", picture);
        fx.server().scriptNextReply("GET", "/files/broken.jpg",
                                    standin::HttpResponse::json(404, QJsonObject{{"message", "File not found"}}));

        // The first address is absolute and the rest are relative, so both forms are covered. The
        // checks below index the tiles in this same order.
        const QStringList files{fx.baseUrl() + QStringLiteral("/files/photo.png"), QStringLiteral("/files/broken.jpg"),
                                QStringLiteral("/files/brief.pdf"), QStringLiteral("/files/notes.txt")};
        // The grid's callback holds a reference to this list, so it is declared before the grid
        // and outlives it.
        QStringList opened;
        std::unique_ptr<QWidget> grid(
            BookingPanels::attachmentGrid(files, false, [&opened](const QString &a) { opened << a; }));
        grid->resize(360, 400);
        grid->show();
        const auto tiles = grid->findChildren<AttachmentTile *>();
        QCOMPARE(tiles.size(), 4);

        // Fetches finish in the event loop, hence the retrying checks for the two picture files;
        // the PDF and the text file must show their icon without any wait.
        QTRY_COMPARE(tiles[0]->state(), AttachmentTile::State::picture);
        QTRY_COMPARE(tiles[1]->state(), AttachmentTile::State::icon);
        QCOMPARE(tiles[2]->state(), AttachmentTile::State::icon);
        QCOMPARE(tiles[3]->state(), AttachmentTile::State::icon);
        QCOMPARE(tiles[1]->accessibleName(), QStringLiteral("broken.jpg"));
        // One pixel of difference is allowed for rounding in the layout.
        for (auto *t : tiles)
            QVERIFY2(qAbs(t->height() - t->width()) <= 1, "tiles are square");

        // The picture fills its square: its centre is the fetched colour.
        const QImage shot = tiles[0]->grab().toImage();
        QCOMPARE(shot.pixelColor(shot.width() / 2, shot.height() / 2), QColor(Qt::red));

        // One tile is opened by key and one by click. The callback must receive the address as it
        // was listed, so the PDF's stays relative.
        tiles[2]->setFocus();
        QTest::keyClick(tiles[2], Qt::Key_Space);
        tiles[0]->click();
        QCOMPARE(opened, (QStringList{files[2], files[0]}));
    }

    // Addresses a requester wrote are used only when they are the service's own.
    void serviceAddressOnly_data()
    {
        QTest::addColumn<QString>("base");
        QTest::addColumn<QString>("address");
        // An empty `used` means that the address is refused.
        QTest::addColumn<QString>("used");
        QTest::newRow("relative") << "https://svc.example" << "/files/a.png" << "https://svc.example/files/a.png";
        QTest::newRow("same origin") << "https://svc.example" << "https://svc.example/files/a.png" << "https://svc.example/files/a.png";
        QTest::newRow("another host") << "https://svc.example" << "https://elsewhere.example/a.png" << "";
        // The service's whole address is a prefix of this one, so comparing only the start of the
        // text would let it through.
        QTest::newRow("look-alike host") << "https://svc.example" << "https://svc.example.evil.test/a.png" << "";
        QTest::newRow("another port") << "https://svc.example" << "https://svc.example:8443/a.png" << "";
        QTest::newRow("downgraded to http") << "https://svc.example" << "http://svc.example/a.png" << "";
        QTest::newRow("credentials in the address") << "https://svc.example" << "https://me@svc.example/a.png" << "";
        QTest::newRow("another scheme") << "https://svc.example" << "file:///etc/passwd" << "";
        // Here the base itself rules the address out: even a relative path is refused when it
        // would travel over plain http to another machine.
        QTest::newRow("plain http away from the machine") << "http://svc.example" << "/files/a.png" << "";
        QTest::newRow("plain http on loopback") << "http://127.0.0.2:8080" << "/files/a.png" << "http://127.0.0.2:8080/files/a.png";
        // Both ends are loopback and the ports match, yet the hosts differ, so it is still another
        // origin.
        QTest::newRow("another loopback address") << "http://127.0.0.2:8080" << "http://127.0.0.3:8080/a.png" << "";
    }
    void serviceAddressOnly()
    {
        QFETCH(QString, base);
        QFETCH(QString, address);
        QFETCH(QString, used);
        const QString before = ApiConfig::baseUrl();
        ApiConfig::overrideBaseUrl(base);
        const auto url = Attachments::serviceAddress(address);
        // The override is global and a failing QCOMPARE returns at once, so the old base is
        // restored before the comparison.
        ApiConfig::overrideBaseUrl(before);
        QCOMPARE(url ? url->toString() : QString(), used);
    }

    // A tile never contacts a host the requester chose, and a picture over the size cap
    // is not read: the tile keeps the file's icon.
    void previewsOnlyFromTheServiceAndCapped()
    {
        testsupport::StandinFixture fx;
        QVERIFY(fx.isListening());
        // A listener on a second loopback address plays the foreign host; port 0 lets the system
        // pick a free one, which goes into the first tile's address.
        QTcpServer elsewhere;
        QVERIFY(elsewhere.listen(QHostAddress(QStringLiteral("127.0.0.3")), 0));
        standin::HttpResponse huge;
        huge.status = 200;
        // The body starts with a valid picture and exceeds the cap by exactly that picture's
        // length, so its size is what must keep it out, not a broken image.
        huge.body = testsupport::pngBytes(QSize(64, 32), Qt::red) + QByteArray(int(PictureDownload::kMaxBytes), '\0');
        huge.headers = {{"Content-Type", "image/png"}};
        fx.server().scriptNextReply("GET", "/files/huge.png", huge);

        const QStringList files{QStringLiteral("http://127.0.0.3:%1/files/a.png").arg(elsewhere.serverPort()),
                                QStringLiteral("/files/huge.png")};
        std::unique_ptr<QWidget> grid(BookingPanels::attachmentGrid(files, false, [](const QString &) {}));
        grid->resize(360, 200);
        grid->show();
        const auto tiles = grid->findChildren<AttachmentTile *>();
        QCOMPARE(tiles.size(), 2);
        QCOMPARE(tiles[0]->state(), AttachmentTile::State::icon);
        // The tile may show its icon before it has fetched anything, so wait until the service has
        // seen a request before checking it.
        QTRY_VERIFY(!fx.server().receivedRequests().isEmpty());
        QTRY_COMPARE(tiles[1]->state(), AttachmentTile::State::icon);
        // A connection is only noticed while the event loop runs, so give a stray one time to show
        // up before checking that there is none.
        QTest::qWait(50);
        QVERIFY(!elsewhere.hasPendingConnections());
    }
};

QTEST_MAIN(TestAttachmentGrid)
#include "tst_attachment_grid.moc"
