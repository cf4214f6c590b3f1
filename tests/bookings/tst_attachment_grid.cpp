// The attachment grid of the booking details: pictures fetched into their tiles,
// square tiles, and the file icon for anything that is not a picture or cannot be fetched.
#include "support/standin_fixture.h"
#include "widgets/bookings/booking_details_panels.h"

#include <QBuffer>
#include <QImage>
#include <QtTest>

using BookingPanels::AttachmentTile;

class TestAttachmentGrid : public QObject
{
    Q_OBJECT

    static QByteArray png()
    {
        QImage image(64, 32, QImage::Format_ARGB32);
        image.fill(Qt::red);
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
        return bytes;
    }

private Q_SLOTS:
    void tilesShowWhatTheyCanFetch()
    {
        testsupport::StandinFixture fx;
        QVERIFY(fx.isListening());
        standin::HttpResponse picture;
        picture.status = 200;
        picture.body = png();
        picture.headers = {{"Content-Type", "image/png"}};
        fx.server().scriptNextReply("GET", "/files/photo.png", picture);
        fx.server().scriptNextReply("GET", "/files/broken.jpg",
                                    standin::HttpResponse::json(404, QJsonObject{{"message", "File not found"}}));

        const QStringList files{fx.baseUrl() + QStringLiteral("/files/photo.png"), QStringLiteral("/files/broken.jpg"),
                                QStringLiteral("/files/brief.pdf"), QStringLiteral("/files/notes.txt")};
        QStringList opened;
        std::unique_ptr<QWidget> grid(
            BookingPanels::attachmentGrid(files, false, [&opened](const QString &a) { opened << a; }));
        grid->resize(360, 400);
        grid->show();
        const auto tiles = grid->findChildren<AttachmentTile *>();
        QCOMPARE(tiles.size(), 4);

        QTRY_COMPARE(tiles[0]->state(), AttachmentTile::State::picture);
        QTRY_COMPARE(tiles[1]->state(), AttachmentTile::State::icon);
        QCOMPARE(tiles[2]->state(), AttachmentTile::State::icon);
        QCOMPARE(tiles[3]->state(), AttachmentTile::State::icon);
        QCOMPARE(tiles[1]->accessibleName(), QStringLiteral("broken.jpg"));
        for (auto *t : tiles)
            QVERIFY2(qAbs(t->height() - t->width()) <= 1, "tiles are square");

        // The picture fills its square: its centre is the fetched colour.
        const QImage shot = tiles[0]->grab().toImage();
        QCOMPARE(shot.pixelColor(shot.width() / 2, shot.height() / 2), QColor(Qt::red));

        tiles[2]->setFocus();
        QTest::keyClick(tiles[2], Qt::Key_Space);
        tiles[0]->click();
        QCOMPARE(opened, (QStringList{files[2], files[0]}));
    }
};

QTEST_MAIN(TestAttachmentGrid)
#include "tst_attachment_grid.moc"
