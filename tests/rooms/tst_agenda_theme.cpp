// The agenda under the header's theme switch, in the whole signed-in window against the
// stand-in: the switch only restyles the timeline. The month shown, the reader's place
// and the keyboard's booking stay, the cards take the new theme's colours, and the
// month's bookings are not asked for again.
#include "providers/theme_provider.h"
#include "screens/rooms/agenda_screen.h"
#include "services/ui/router/root_navigator.h"
#include "standin_service.h"
#include "support/program_fixture.h"
#include "support/standin_app.h"
#include "widgets/common/keyboard_access.h"

#include <QJsonArray>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <QtTest>

namespace {

constexpr int kExtraVisits = 12;

// The demo service with a dozen more approved visits today, enough for the month's
// timeline to scroll.
std::shared_ptr<standin::StandinService> serviceWithBusyToday()
{
    // A copy of the demo data, changed here before any service is built from it.
    QJsonObject seed = standin::StandinService::demoSeed();
    QJsonArray bookings = seed.value(QStringLiteral("bookings")).toArray();
    QJsonObject model;
    // There is no early exit, so the last approved booking that has attendees becomes the model
    // for the copies.
    for (const QJsonValue &v : std::as_const(bookings))
        if (v.toObject().value(QStringLiteral("status")).toString() == u"APPROVED" && v.toObject().contains(QStringLiteral("attendees")))
            model = v.toObject();
    for (int i = 0; i < kExtraVisits; ++i) {
        QJsonObject b = model;
        b.insert(QStringLiteral("id"), QStringLiteral("b-busy-%1").arg(i));
        b.insert(QStringLiteral("dayOffset"), 0);
        b.insert(QStringLiteral("status"), QStringLiteral("APPROVED"));
        // One start each half hour from 08:00: the second copy starts at 08:30 and the twelfth, 11
        // times 1800 seconds later, at 13:30. Each lasts an hour, so neighbours overlap.
        b.insert(QStringLiteral("startTime"), QTime(8, 0).addSecs(1800 * i).toString(QStringLiteral("HH:mm")));
        b.insert(QStringLiteral("duration"), QStringLiteral("ONE_HOUR"));
        b.insert(QStringLiteral("companyName"), QStringLiteral("Busy Day %1").arg(i));
        // The model may carry a date of its own, which would contradict the offset of 0 days set
        // above.
        b.remove(QStringLiteral("date"));
        bookings.append(b);
    }
    // toArray() returned a copy, so the longer list has to be put back into the seed.
    seed.insert(QStringLiteral("bookings"), bookings);
    return std::make_shared<standin::StandinService>(seed);
}

// The booking card that holds `w`, if any.
QWidget *cardOf(QWidget *w)
{
    // Starts at the widget itself, so a card that has the focus counts as its own; a null widget
    // gives null.
    for (; w; w = w->parentWidget())
        if (w->objectName() == u"agendaBooking")
            return w;
    return nullptr;
}

} // namespace

// QObject has to be the first base, as moc requires. The theme provider is one instance for the
// whole process, so the mode found at the start is remembered and put back after each row.
class TestAgendaTheme : public QObject, public testsupport::SignedInProgram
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
        // The program was started with a pointer to the theme provider, so it is stopped before
        // the provider's mode is put back.
        stopProgram();
        useTheme(m_wasDark);
    }

    void agendaKeepsItsPlaceAndBooking_data()
    {
        QTest::addColumn<bool>("startDark");
        QTest::addColumn<QColor>("cardAfter");
        // The colour expected after the switch, hence that of the other theme.
        QTest::newRow("dark to light") << true << QColor(Qt::white);
        QTest::newRow("light to dark") << false << QColor(0x18, 0x18, 0x1B);
    }
    void agendaKeepsItsPlaceAndBooking()
    {
        QFETCH(bool, startDark);
        QFETCH(QColor, cardAfter);
        // Set before the program starts, so the window is first drawn in the row's starting theme.
        useTheme(startDark);
        testsupport::ProgramStart start;
        start.service = serviceWithBusyToday();
        start.themeProvider = &ThemeProvider::instance();
        start.size = QSize(1280, 700);
        startProgram(start);
        signIn(QStringLiteral("marco.manager"));
        nav()->go(QStringLiteral("/app/agenda"));
        // Turns null if the screen is destroyed, so a switch that rebuilt the screen would show in
        // the comparison further down.
        QPointer<AgendaScreen> screen;
        QTRY_VERIFY((screen = shown<AgendaScreen>()) && !screen->isLoading());
        QVERIFY(!screen->error());
        QVERIFY(screen->bookings().size() >= kExtraVisits);
        settle();
        const QDate month = screen->shownMonth();
        const int bookings = int(screen->bookings().size());

        auto *list = screen->findChild<QScrollArea *>();
        QVERIFY(list);
        QScrollBar *bar = list->verticalScrollBar();
        // With more than 300 to scroll, half of it is at least 150: a place that neither a jump to
        // the top nor one to the end could imitate.
        QTRY_VERIFY(bar->maximum() > 300);
        bar->setValue(bar->maximum() / 2);
        const int place = bar->value();
        QVERIFY(place > 0);
        // The keyboard on a booking in view, away from the first.
        QWidget *card = nullptr;
        // Takes the first card that is wholly in view: one cut off by the edge has a visible part
        // lower than its full height. Focusing a card in full view gives the list no reason to
        // scroll.
        for (QWidget *c : list->widget()->findChildren<QWidget *>(QStringLiteral("agendaBooking")))
            if (c->isVisible() && c->visibleRegion().boundingRect().height() == c->height()) {
                card = c;
                break;
            }
        QVERIFY(card);
        const QString booking = card->accessibleName();
        card->setFocus(Qt::TabFocusReason);
        QTRY_COMPARE(QApplication::focusWidget(), card);
        // Confirms the old colour near the card's right edge first, so that the check after the
        // switch proves a change.
        QCOMPARE(testsupport::shownColour(card, QPoint(card->width() - 6, card->height() / 2)),
                 startDark ? QColor(0x18, 0x18, 0x1B) : QColor(Qt::white));
        // Marks the end of the requests sent so far; what comes after it is due to the switch.
        const qsizetype before = fx->server().receivedRequests().size();

        switchTheme();
        settle();

        QVERIFY2(sentSince(before).isEmpty(), qPrintable(sentSince(before).join(QStringLiteral(", "))));
        QCOMPARE(shown<AgendaScreen>(), screen.data());
        QCOMPARE(screen->shownMonth(), month);
        QCOMPARE(int(screen->bookings().size()), bookings);
        // The focus may sit on a rebuilt card or on something inside it, so the card is looked up
        // from the focused widget and compared by its accessible name, not by its pointer.
        QTRY_VERIFY(cardOf(QApplication::focusWidget()));
        QWidget *focused = cardOf(QApplication::focusWidget());
        QCOMPARE(focused->accessibleName(), booking);
        // The card is drawn in the new theme's surface colour.
        QCOMPARE(testsupport::shownColour(focused, QPoint(focused->width() - 6, focused->height() / 2)), cardAfter);
        // Checked twice: the first waits for the place to come back, the second, after things
        // settle, catches a late layout that moves it again.
        QTRY_COMPARE(bar->value(), place);
        settle();
        QCOMPARE(bar->value(), place);
    }
};

QTEST_MAIN(TestAgendaTheme)
#include "tst_agenda_theme.moc"
