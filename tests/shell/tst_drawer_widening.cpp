// A booking's drawer opened on a narrow window is a bottom sheet; when the window is
// widened while it is open, it becomes the dialog a wide window opens and stays whole
// (the share of the height it had as a sheet, its record still shown), and narrowed
// again it is the sheet it was. Through the whole signed-in window against the stand-in.
#include "screens/bookings/booking_details_screen.h"
#include "services/ui/router/root_navigator.h"
#include "support/program_fixture.h"
#include "support/standin_app.h"
#include "support/test_support.h"
#include "widgets/common/adaptive_panel.h"

#include <QtTest>

class TestDrawerWidening : public QObject, public testsupport::SignedInProgram
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { testsupport::switchOffDelays(); }
    void cleanup() { stopProgram(); }

    void widenedSheetStaysWhole_data()
    {
        QTest::addColumn<int>("wide");
        QTest::newRow("just past the boundary") << 640;
        QTest::newRow("a desktop window") << 1400;
    }
    void widenedSheetStaysWhole()
    {
        QFETCH(int, wide);
        testsupport::ProgramStart start;
        start.size = QSize(560, 900);
        startProgram(start);
        signIn(QStringLiteral("marco.manager"));
        BookingDetailsScreen *details = openBookingDetails(QStringLiteral("b-approved"));
        QVERIFY(details);
        QPointer<AdaptivePanel> panel = AdaptivePanel::of(details);
        QVERIFY(panel);
        QCOMPARE(panel->form(), PanelForm::BottomSheet);
        QTRY_VERIFY(panel->surface()->height() > 450);
        const int sheetHeight = panel->surface()->height();

        window->resize(wide, 900);
        QTRY_COMPARE(panel->form(), PanelForm::Dialog);
        QTRY_VERIFY2(panel->surface()->height() >= sheetHeight,
                     qPrintable(QStringLiteral("%1 high, %2 as a sheet").arg(panel->surface()->height()).arg(sheetHeight)));
        settle();
        QVERIFY(panel->surface()->height() >= sheetHeight);
        QVERIFY(panel->surface()->geometry().bottom() < 900 - AdaptivePanel::kDialogInset);
        QVERIFY(details->isVisible());
        QVERIFY2(details->height() > sheetHeight / 2, qPrintable(QString::number(details->height())));

        window->resize(560, 900);
        QTRY_COMPARE(panel->form(), PanelForm::BottomSheet);
        QTRY_COMPARE(panel->surface()->height(), sheetHeight);
        QCOMPARE(AdaptivePanel::of(details), panel.data());
    }
};

QTEST_MAIN(TestDrawerWidening)
#include "tst_drawer_widening.moc"
