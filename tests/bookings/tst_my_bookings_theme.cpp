// My bookings under the header's theme switch, in the whole signed-in window against the
// stand-in: the switch only restyles the page. Its cards stay the same cards (with the
// keyboard on the one it was on and their animations going on), the list keeps its place
// and nothing is asked of the service again, while cards and sections take the new
// theme's colours.
#include "app_start.h"
#include "providers/theme_provider.h"
#include "screens/bookings/my_bookings_screen.h"
#include "services/ui/router/root_navigator.h"
#include "standin_service.h"
#include "support/program_fixture.h"
#include "support/standin_app.h"
#include "widgets/bookings/booking_section.h"
#include "widgets/bookings/review_card.h"
#include "widgets/common/keyboard_access.h"

#include <QJsonArray>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <QtTest>

namespace {

// The demo service with `count` more bookings of the demo user waiting for review,
// enough for the open requests to scroll.
std::shared_ptr<standin::StandinService> serviceWithOpenRequests(int count)
{
    QJsonObject seed = standin::StandinService::demoSeed();
    QJsonArray bookings = seed.value(QStringLiteral("bookings")).toArray();
    for (int i = 0; i < count; ++i) {
        const QString code = QStringLiteral("W%1").arg(i, 3, 10, QLatin1Char('0'));
        bookings.append(QJsonObject{{"id", QStringLiteral("b-open-%1").arg(i)},
                                    {"dayOffset", 20 + i},
                                    {"startTime", "14:00"},
                                    {"endTime", "16:00"},
                                    {"duration", "TWO_HOURS"},
                                    {"status", "UNDER_REVIEW"},
                                    {"reviewReason", "NEW"},
                                    {"engagementType", "INNOVATION_EXCHANGE"},
                                    {"createdById", "u-user"},
                                    {"requesterName", "Ueli User"},
                                    {"organizationName", QStringLiteral("Harbour Works %1").arg(i)},
                                    {"organizationType", "EXISTING_CUSTOMER"},
                                    {"vertical", "RETAIL_CPG"},
                                    {"accountName", "Harbour"},
                                    {"companyName", QStringLiteral("Harbour Works %1").arg(i)},
                                    {"expectedAttendees", 1},
                                    {"attendees", QJsonArray{QJsonObject{{"id", QStringLiteral("a-open-%1").arg(i)},
                                                                         {"shortCode", code},
                                                                         {"name", "Ivy Chen"},
                                                                         {"email", "ivy.chen@example.com"}}}}});
    }
    seed.insert(QStringLiteral("bookings"), bookings);
    return std::make_shared<standin::StandinService>(seed);
}

} // namespace

class TestMyBookingsTheme : public QObject, public testsupport::SignedInProgram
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

    void listsKeepTheirCardsAndPlace_data()
    {
        addThemeDirections();
    }
    void listsKeepTheirCardsAndPlace()
    {
        QFETCH(bool, startDark);
        useTheme(startDark);
        testsupport::ProgramStart start;
        start.service = serviceWithOpenRequests(16);
        start.themeProvider = &ThemeProvider::instance();
        start.size = QSize(1280, 700);
        startProgram(start);
        signIn(QStringLiteral("ueli.user"));
        nav()->go(QStringLiteral("/app/my-bookings"));
        QPointer<MyBookingsScreen> screen;
        QTRY_VERIFY((screen = shown<MyBookingsScreen>()) && !screen->isLoading() && screen->shownView() == u"lists");
        settle();
        BookingSection *open = screen->newRequestsSection();
        const int cards = int(open->cards().size());
        QVERIFY(cards > 16);
        auto *list = open->findChild<QScrollArea *>(QStringLiteral("sectionScroll"));
        QVERIFY(list);
        QScrollBar *bar = list->verticalScrollBar();
        QTRY_VERIFY(bar->maximum() > 200);
        bar->setValue(bar->maximum() / 2);
        const int place = bar->value();
        // The keyboard on a card in view that waits for review.
        QPointer<ReviewCard> card;
        for (QWidget *w : open->cards()) {
            auto *c = qobject_cast<ReviewCard *>(w);
            if (c && c->isRaised() && c->visibleRegion().boundingRect().height() == c->height()) {
                card = c;
                break;
            }
        }
        QVERIFY(card);
        card->setFocus(Qt::TabFocusReason);
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget *>(card.data()));
        const QList<QWidget *> before = open->cards();
        const qsizetype sentBefore = requestCount();

        switchTheme();
        settle();

        QVERIFY2(sentSince(sentBefore).isEmpty(), qPrintable(sentSince(sentBefore).join(QStringLiteral(", "))));
        QCOMPARE(shown<MyBookingsScreen>(), screen.data());
        QCOMPARE(open->cards(), before);
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(card.data()));
        QCOMPARE(bar->value(), place);
        // The cards and the sections are in the new theme's colours: a raised card on
        // white with dark words in the light theme, on zinc with light words in the dark.
        QCOMPARE(card->surfaceColour(), startDark ? QColor(Qt::white) : QColor(0x18, 0x18, 0x1B));
        const QString title = card->titleLabel()->styleSheet();
        QVERIFY2(title.contains(startDark ? u"#111827" : u"#fafafa"), qPrintable(title));
        const QString heading = open->findChild<QLabel *>(QStringLiteral("sectionTitle"))->styleSheet();
        QVERIFY2(heading.contains(startDark ? u"#111827" : u"#fafafa"), qPrintable(heading));
        const QString count = screen->historySection()->badge()->styleSheet();
        QVERIFY2(count.contains(startDark ? u"#E5E7EB" : u"#3F3F46"), qPrintable(count));
    }
};

QTEST_MAIN(TestMyBookingsTheme)
#include "tst_my_bookings_theme.moc"
