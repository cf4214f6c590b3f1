/*
 * Checks the pictures that FlagIcon draws, by sampling single pixels of the rendered image. Table
 * rows pair a language code with a point and the colour expected there, and the test draws the
 * flag afresh for each row at two densities. Other tests cover the transparent corners for each
 * supported language, the lettering drawn for a code without a flag, and the size and painting of
 * the widget itself.
 */
#include "l10n/l10n.h"
#include "widgets/common/flag_icon.h"

#include <QtTest>

// Qt Test runs the private slots as tests, except that one ending in _data fills the table for the
// slot of the same name, so the two names must stay matched.
class TestFlagIcon : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void pixels_data();
    void pixels();
    void roundedCorners_data();
    void roundedCorners();
    void unknownCodeShowsItsLetters();
    void widgetSize();
};

// Points are given on a flag 100 wide and 70 high, chosen away from antialiased edges.
void TestFlagIcon::pixels_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QPoint>("point");
    QTest::addColumn<QColor>("colour");

    const QColor red(0xFFB22234), navy(0xFF3C3B6E), white(Qt::white);
    // The points fit seven stripes of ten units each: y 4 falls in stripe 0 (red), 15 in stripe 1
    // (white) and 65 in stripe 6 (red).
    QTest::newRow("en first stripe red") << "en" << QPoint(60, 4) << red;
    QTest::newRow("en second stripe white") << "en" << QPoint(60, 15) << white;
    QTest::newRow("en third stripe red") << "en" << QPoint(45, 25) << red;
    QTest::newRow("en stripe beside canton white") << "en" << QPoint(45, 15) << white;
    QTest::newRow("en last stripe red") << "en" << QPoint(50, 65) << red;
    QTest::newRow("en below canton red") << "en" << QPoint(20, 45) << red;
    QTest::newRow("en below canton white") << "en" << QPoint(20, 55) << white;
    QTest::newRow("en canton between dots") << "en" << QPoint(39, 5) << navy;
    QTest::newRow("en canton between rows") << "en" << QPoint(20, 10) << navy;
    // Together with the stripe points at x 45, this pins the canton's right edge between 42 and
    // 45.
    QTest::newRow("en canton right edge") << "en" << QPoint(41, 37) << navy;
    QTest::newRow("en dot row 0") << "en" << QPoint(12, 5) << white;
    // Row 0 has a dot at x 12 and this row has one at 16, so a plain grid without the shift fails
    // here.
    QTest::newRow("en dot row 1 shifted") << "en" << QPoint(16, 15) << white;
    QTest::newRow("en last dot of odd row") << "en" << QPoint(38, 15) << white;
    QTest::newRow("en dot row 3") << "en" << QPoint(31, 34) << white;

    const QColor green(0xFF009B3A), yellow(0xFFFEDF00), blue(0xFF002776);
    QTest::newRow("pt field") << "pt" << QPoint(3, 35) << green;
    QTest::newRow("pt above rhombus") << "pt" << QPoint(50, 3) << green;
    QTest::newRow("pt rhombus left") << "pt" << QPoint(13, 35) << yellow;
    QTest::newRow("pt rhombus top") << "pt" << QPoint(50, 11) << yellow;
    // A rectangle reaching the same left and top tips would paint this point yellow; only a
    // slanted edge leaves it green.
    QTest::newRow("pt outside rhombus diagonal") << "pt" << QPoint(20, 15) << green;
    QTest::newRow("pt disc") << "pt" << QPoint(50, 35) << blue;
    QTest::newRow("pt disc edge") << "pt" << QPoint(50, 49) << blue;

    QTest::newRow("fr blue") << "fr" << QPoint(10, 35) << QColor(0xFF002395);
    QTest::newRow("fr white") << "fr" << QPoint(50, 35) << white;
    QTest::newRow("fr red") << "fr" << QPoint(90, 35) << QColor(0xFFED2939);

    const QColor saffron(0xFFFF9933), indiaGreen(0xFF138808), indiaNavy(0xFF000080);
    // Both codes must give the same picture, so they share one set of points.
    for (const char *code : {"ta", "ml"}) {
        QTest::addRow("%s saffron", code) << code << QPoint(50, 10) << saffron;
        QTest::addRow("%s white", code) << code << QPoint(10, 35) << white;
        QTest::addRow("%s green", code) << code << QPoint(50, 60) << indiaGreen;
        QTest::addRow("%s ring", code) << code << QPoint(59, 34) << indiaNavy;
        // Four units inward from the ring point the colour is white again, so a filled circle
        // fails.
        QTest::addRow("%s inside ring", code) << code << QPoint(55, 34) << white;
        QTest::addRow("%s disc", code) << code << QPoint(50, 35) << indiaNavy;
    }
}

void TestFlagIcon::pixels()
{
    QFETCH(QString, code);
    QFETCH(QPoint, point);
    QFETCH(QColor, colour);

    // Drawn at twice the density too: the pattern must scale, not snap to pixels.
    for (const qreal dpr : {1.0, 2.0}) {
        const QImage image = FlagIcon::render(code, 100, dpr);
        QCOMPARE(image.size(), QSize(qRound(100 * dpr), qRound(70 * dpr)));
        // The device pixel under the logical pixel's centre.
        const QPoint at(int(point.x() * dpr + dpr / 2), int(point.y() * dpr + dpr / 2));
        const QColor seen = image.pixelColor(at);
        // The tolerance of 2 per channel absorbs rounding, while alpha must be exactly opaque.
        QVERIFY2(qAbs(seen.red() - colour.red()) <= 2 && qAbs(seen.green() - colour.green()) <= 2
                     && qAbs(seen.blue() - colour.blue()) <= 2 && seen.alpha() == 255,
                 qPrintable(QStringLiteral("%1 at %2,%3 (dpr %4): %5, expected %6")
                                .arg(code)
                                .arg(point.x())
                                .arg(point.y())
                                .arg(dpr)
                                .arg(seen.name(QColor::HexArgb), colour.name(QColor::HexArgb))));
    }
}

void TestFlagIcon::roundedCorners_data()
{
    QTest::addColumn<QString>("code");
    // The rows come from the language list, so a newly supported language is tested without an
    // edit here.
    for (const L10n::Language &language : L10n::supportedLanguages())
        QTest::newRow(qPrintable(language.code)) << language.code;
}

void TestFlagIcon::roundedCorners()
{
    QFETCH(QString, code);
    const QImage image = FlagIcon::render(code, 100);
    for (const QPoint corner : {QPoint(0, 0), QPoint(99, 0), QPoint(0, 69), QPoint(99, 69)})
        QVERIFY(image.pixelColor(corner).alpha() < 128);
    // Just inside the corner the flag is already opaque, which keeps the rounding small.
    QCOMPARE(image.pixelColor(3, 3).alpha(), 255);
}

void TestFlagIcon::unknownCodeShowsItsLetters()
{
    const QColor ink(0xFF336699);
    const QImage image = FlagIcon::render(QStringLiteral("de"), 100, 1.0, ink);
    int inked = 0;
    QRect bounds;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            // Half-covered edge pixels are skipped because their colour is blended. An opaque
            // background in another colour would fail the ink check below.
            if (c.alpha() == 255) {
                ++inked;
                bounds |= QRect(x, y, 1, 1);
                QVERIFY(qAbs(c.red() - ink.red()) <= 2 && qAbs(c.blue() - ink.blue()) <= 2);
            }
        }
    }
    // The letters are scaled up to the box rather than left at a text size.
    QVERIFY(inked > 300);
    QVERIFY2(bounds.width() > 50 && bounds.height() > 35,
             qPrintable(QStringLiteral("%1x%2").arg(bounds.width()).arg(bounds.height())));
}

void TestFlagIcon::widgetSize()
{
    FlagIcon icon(QStringLiteral("fr"), 20);
    QCOMPARE(icon.sizeHint(), QSize(20, 14));
    // grab() paints the widget at its current size, so it has to take its hint first.
    icon.resize(icon.sizeHint());
    const QImage shot = icon.grab().toImage();
    // x 3 lies within the left third of 20, and y 7 is mid-height, clear of the rounded corners.
    QCOMPARE(shot.pixelColor(3, 7).rgb(), QColor(0xFF002395).rgb());
}

QTEST_MAIN(TestFlagIcon)
#include "tst_flag_icon.moc"
