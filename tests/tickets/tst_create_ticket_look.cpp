// The ticket form's drop-down boxes in the whole signed-in window, in both themes: each is
// one rounded box like the other inputs, with its arrow inside, and no separate button
// drawn at its right end.
#include "providers/theme_provider.h"
#include "support/program_fixture.h"
#include "support/standin_app.h"
#include "widgets/common/keyboard_access.h"

#include <QComboBox>
#include <QtTest>

class TestCreateTicketLook : public QObject, public testsupport::SignedInProgram
{
    Q_OBJECT

    bool m_wasDark = true;

private Q_SLOTS:
    void initTestCase()
    {
        testsupport::switchOffDelays();
        KeyboardAccess::install();
        m_wasDark = ThemeProvider::instance().isDark();
    }
    void cleanup()
    {
        stopProgram();
        useTheme(m_wasDark);
    }

    void dropDownsAreOneBoxWithTheirArrow_data()
    {
        QTest::addColumn<bool>("dark");
        QTest::newRow("light") << false;
        QTest::newRow("dark") << true;
    }
    void dropDownsAreOneBoxWithTheirArrow()
    {
        QFETCH(bool, dark);
        useTheme(dark);
        testsupport::ProgramStart start;
        start.themeProvider = &ThemeProvider::instance();
        startProgram(start);
        signIn(QStringLiteral("ueli.user"));
        nav()->go(QStringLiteral("/app/support/create"));
        QComboBox *box = nullptr;
        QTRY_VERIFY((box = window->findChild<QComboBox *>(QStringLiteral("createTicketCategory"))) && box->isVisible());
        settle();

        const QImage shot = box->grab().toImage().convertToFormat(QImage::Format_RGB32);
        const int mid = shot.height() / 2;
        const int w = shot.width();
        // The border runs down the right end as it does down the left.
        QCOMPARE(shot.pixelColor(w - 1, mid), shot.pixelColor(0, mid));
        // Inside the border the box keeps its fill up to the end, apart from the arrow:
        // no edge of a button of its own.
        const QColor fill = shot.pixelColor(w / 2, mid);
        for (int x : {w - 2, w - 3, w - 4})
            QCOMPARE(shot.pixelColor(x, mid), fill);
        // The arrow: something drawn in the last stretch, clearly apart from the fill.
        int strongest = 0;
        for (int x = w - 30; x < w - 3; ++x)
            for (int y = mid - 6; y <= mid + 6; ++y)
                strongest = std::max(strongest, std::abs(qGray(shot.pixel(x, y)) - qGray(fill.rgb())));
        QVERIFY2(strongest > 60, qPrintable(QString::number(strongest)));
    }
};

QTEST_MAIN(TestCreateTicketLook)
#include "tst_create_ticket_look.moc"
