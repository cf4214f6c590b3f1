// The icon font comes with the program: icons draw as one glyph each, never as words.
// The program starts as the shipped one does: fontconfig loads on its own thread while
// the application object is made, and the first icon lookup waits for it.
#include "widgets/common/icon.h"
#include "widgets/common/program_start.h"

#include <QFontMetrics>
#include <QtTest>

class TestIconFont : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void loadedFromTheProgram()
    {
        QVERIFY(Icon::available());
        QCOMPARE(Icon::fontFile(), QStringLiteral(":/assets/fonts/MaterialIcons-Regular.ttf"));
    }

    void namesDrawAsSingleGlyphs_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("event_note") << "event_note";
        QTest::newRow("notifications_none") << "notifications_none";
        QTest::newRow("newer name through the fallback table") << "support_agent";
    }
    void namesDrawAsSingleGlyphs()
    {
        QFETCH(QString, name);
        // A ligature is one square glyph as wide as the font size; the name spelt out
        // in letters would be several times wider.
        const QFontMetrics metrics(Icon::font(24));
        QVERIFY2(metrics.horizontalAdvance(Icon::glyph(name)) <= 26,
                 qPrintable(QString::number(metrics.horizontalAdvance(Icon::glyph(name)))));
        QVERIFY(metrics.inFontUcs4(0xE616) || metrics.inFont(QChar(0xE7F5))); // private-use icon code points
    }
};

int main(int argc, char **argv)
{
    ProgramStart::beforeApplication();
    QApplication app(argc, argv);
    ProgramStart::prepare();
    TestIconFont test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_icon_font.moc"
