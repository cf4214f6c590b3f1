// The status stepper, the room booking steps and the list cards.
#include "l10n/l10n.h"
#include "models/booking.h"
#include "platform/reduced_motion.h"
#include "support/fakes/fake_platform.h"
#include "providers/theme_provider.h"
#include "router/fake_session.h"
#include "services/shell/ui/drawer_service.h"
#include "services/ui/router/root_navigator.h"
#include "services/ui/router/route_table.h"
#include "widgets/bookings/booking_card.h"
#include "widgets/bookings/booking_status_stepper.h"
#include "widgets/bookings/room_booking_card.h"
#include "widgets/common/adaptive_panel.h"
#include "widgets/common/adaptive_panel_modal.h"

#include <QLabel>
#include <QPaintEvent>
#include <QVBoxLayout>
#include <QtTest>

// Lets BookingStatus be a column type of stepper_data() and be read back with QFETCH.
Q_DECLARE_METATYPE(BookingStatus)

namespace {

// The colour expected of the circles and lines that are not current.
const QColor kGrey(0xD1, 0xD5, 0xDB); // light theme
// Where a step's label starts: under the circle (its centre 10.4 px down, 6.4 px
// radius) and a 6 px gap.
constexpr double kCircleTop = 4 + 6.4 + 2 + 6.4 + 6;

// Builds a booking the way the app receives one, from JSON. Fields in extra are added to the
// defaults or replace them, so a row states only what it is about.
Booking booking(const QString &id, const QString &status, const QJsonObject &extra = {})
{
    QJsonObject o{{"id", id},
                  {"date", "2025-03-07T00:00:00.000Z"},
                  {"startTime", "09:30"},
                  {"duration", "TWO_HOURS"},
                  {"status", status},
                  {"kind", "ENGAGEMENT"},
                  {"companyName", "Acme"},
                  {"createdAt", "2025-01-01T10:00:00.000Z"},
                  {"updatedAt", "2025-01-02T10:00:00.000Z"}};
    for (auto it = extra.begin(); it != extra.end(); ++it)
        o.insert(it.key(), it.value());
    return Booking::fromJson(o);
}

// Records the regions a widget is asked to paint.
class PaintLog : public QObject
{
public:
    // Start the log before the window is shown to catch the first paint as well. Qt drops the
    // filter by itself when the log is destroyed.
    explicit PaintLog(QWidget *watched) { watched->installEventFilter(this); }
    // One entry per paint event, in order. The tests clear it to count from a given moment, so its
    // size is the number of repaints since then.
    QList<QRegion> regions;

protected:
    // Returns false for every event, so the watched widget still receives it and paints as usual.
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            regions << static_cast<QPaintEvent *>(event)->region();
        return false;
    }
};

} // namespace

// The tests build steppers and cards from plain data and read back their labels, colours and
// geometry. Motion is off by default: a test that needs a running pulse turns it on and restores
// it through a scope guard, because the setting is shared by the whole process. Blends are checked
// by setting their progress by hand, so no timing is involved there. The last test goes further
// and runs a card inside a navigator with the real drawer service.
class TestBookingCards : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        // Points the standard paths at test locations, so a run does not touch the settings or
        // data of the user.
        QStandardPaths::setTestModeEnabled(true);
        // Stops animations for the whole run. Tests that set another scale must put it back to 0,
        // or the tests after them would run with moving parts.
        Motion::setScale(0);
        // The expected texts in the tables below are English; a test that switches the language
        // has to switch back.
        L10n::setLanguage(QStringLiteral("en"));
    }

    // current counts from 1, as currentStep() does, while circles and labels are indexed from 0. A
    // line break in a label is part of the expected text.
    void stepper_data()
    {
        QTest::addColumn<BookingStatus>("status");
        QTest::addColumn<int>("current");
        QTest::addColumn<QColor>("colour");
        QTest::addColumn<QStringList>("labels");
        QTest::addColumn<bool>("pulses");
        const QStringList plain{"Created", "Under Review", "Approved"};
        QTest::newRow("created") << BookingStatus::CREATED << 1 << QColor(0x6B, 0x72, 0x80) << plain << false;
        QTest::newRow("under review") << BookingStatus::UNDER_REVIEW << 2 << QColor(0xF0, 0x5E, 0x1B) << plain << true;
        // The two change requests stay on step 2 and replace its label, in contrast to the room
        // booking steps, where they are step 3.
        QTest::newRow("need edit") << BookingStatus::NEED_EDIT << 2 << QColor(0xF5, 0x9E, 0x0B)
                                   << QStringList{"Created", "Change\nRequest", "Approved"} << true;
        QTest::newRow("need reschedule") << BookingStatus::NEED_RESCHEDULE << 2 << QColor(0x8B, 0x5C, 0xF6)
                                         << QStringList{"Created", "Need\nReschedule", "Approved"} << true;
        QTest::newRow("approved") << BookingStatus::APPROVED << 3 << QColor(0x10, 0xB9, 0x81) << plain << false;
        // Both refusals end on step 3 in the same red and differ only in the last label; neither
        // pulses.
        QTest::newRow("not approved") << BookingStatus::NOT_APPROVED << 3 << QColor(0xEF, 0x44, 0x44)
                                      << QStringList{"Created", "Under Review", "Not Approved"} << false;
        QTest::newRow("cancelled") << BookingStatus::CANCELLED << 3 << QColor(0xEF, 0x44, 0x44)
                                   << QStringList{"Created", "Under Review", "Cancelled"} << false;
    }
    // Only the current circle and the line leading into it carry the status colour.
    void stepper()
    {
        QFETCH(BookingStatus, status);
        QFETCH(int, current);
        QFETCH(QColor, colour);
        QFETCH(QStringList, labels);
        QFETCH(bool, pulses);
        BookingStatusStepper s(status, false);
        QCOMPARE(s.currentStep(), current);
        // Circle i belongs to step i + 1. Under review has current 2, so circle 1 alone is bold
        // and orange.
        for (int i = 0; i < 3; ++i) {
            QCOMPARE(s.labelText(i), labels[i]);
            QCOMPARE(s.labelBold(i), i + 1 == current);
            QCOMPARE(s.circleColour(i), i + 1 == current ? colour : kGrey);
        }
        for (int i = 0; i < 2; ++i)
            QCOMPARE(s.lineColour(i), i + 2 == current ? colour : kGrey);
        QCOMPARE(s.isPulsing(), pulses);
    }

    // Longer translations stay whole within the step's slot: broken at blanks onto two
    // lines, shrunk when a word is wider than the slot, never cut with an ellipsis.
    void stepLabelsKeepTheirWords_data()
    {
        // Two widths per language, so that both a tight and a roomier slot are laid out.
        QTest::addColumn<QString>("language");
        QTest::addColumn<int>("width");
        for (const char *lang : {"ta", "ml", "fr", "pt"})
            for (int width : {300, 420})
                QTest::newRow(qPrintable(QStringLiteral("%1 %2").arg(QLatin1String(lang)).arg(width)))
                    << QString::fromLatin1(lang) << width;
    }
    void stepLabelsKeepTheirWords()
    {
        QFETCH(QString, language);
        QFETCH(int, width);
        L10n::setLanguage(language);
        // Runs when the test is left, including the early return of a failed QVERIFY, so the
        // following tests see English again.
        const auto restore = qScopeGuard([] { L10n::setLanguage(QStringLiteral("en")); });
        // Approved is left out because it has the same three labels as Created.
        for (BookingStatus status : {BookingStatus::CREATED, BookingStatus::UNDER_REVIEW, BookingStatus::NEED_EDIT,
                                     BookingStatus::NEED_RESCHEDULE, BookingStatus::NOT_APPROVED,
                                     BookingStatus::CANCELLED}) {
            BookingStatusStepper s(status, false);
            // The width is forced while the height stays the one the widget asks for, so the last
            // check below tells whether that height is enough for the text.
            s.resize(width, s.sizeHint().height());
            for (int i = 0; i < 3; ++i) {
                const StepRow::LabelLayout l = s.labelLayout(i);
                const QString label = s.labelText(i);
                QVERIFY2(l.lines.size() <= 2, qPrintable(label));
                // Measured with the font of the layout, which may be smaller than the widget's own
                // when a word had to be shrunk.
                const QFontMetrics fm(l.font);
                for (const QString &line : l.lines) {
                    QVERIFY2(!line.contains(QChar(0x2026)), qPrintable(label + QStringLiteral(" cut: ") + line));
                    // l.width is the width the layout gave this label; a line may fill it but not
                    // pass it.
                    QVERIFY2(fm.horizontalAdvance(line) <= l.width, qPrintable(label + QStringLiteral(" too wide: ") + line));
                }
                // Every syllable is there, in order (a word too long for the slot may
                // continue on the next line).
                QCOMPARE(l.lines.join(QString()).remove(u' '), QString(label).remove(u' ').remove(u'\n'));
                // Two lines fit under the circles.
                QVERIFY(kCircleTop + l.lines.size() * fm.height() <= s.sizeHint().height());
            }
        }
    }

    // Setting the same status again is no change and starts no blend. A real change ends the pulse
    // at once, without waiting for the blend to finish.
    void statusChangeBlendsAndStopsThePulse()
    {
        BookingStatusStepper s(BookingStatus::UNDER_REVIEW, false);
        QVERIFY(s.isPulsing());
        // Cards may be handed the same status again on a refresh; that must neither restart
        // anything nor lose the pulse.
        s.setStatus(BookingStatus::UNDER_REVIEW);
        QVERIFY(!s.isTransitioning());
        QVERIFY(s.isPulsing());

        s.setStatus(BookingStatus::APPROVED);
        QVERIFY(!s.isPulsing());
        // Progress 0 is still the old picture: the second circle orange, the third grey, though
        // the status is already Approved.
        s.setTransitionProgressForTesting(0.0);
        QCOMPARE(s.circleColour(1), QColor(0xF0, 0x5E, 0x1B));
        QCOMPARE(s.circleColour(2), kGrey);
        // Halfway, the third circle lies between grey and green. Red is (209 + 16) / 2 = 112.5 and
        // green (213 + 185) / 2 = 199 out of 255; the tolerance of 0.01, about 2.5 steps, covers
        // the rounding to whole values.
        s.setTransitionProgressForTesting(0.5);
        const QColor mid = s.circleColour(2);
        QVERIFY(qAbs(mid.redF() - (kGrey.redF() + 0x10 / 255.0) / 2) < 0.01);
        QVERIFY(qAbs(mid.greenF() - (kGrey.greenF() + 0xB9 / 255.0) / 2) < 0.01);
        // At 1 the new colours must be exact, and the circle left behind is back to plain grey.
        s.setTransitionProgressForTesting(1.0);
        QCOMPARE(s.circleColour(2), QColor(0x10, 0xB9, 0x81));
        QCOMPARE(s.circleColour(1), kGrey);
    }

    // Lists and the details build their cards again on every change; the new stepper
    // of a booking still blends from what its last stepper showed, never from another
    // booking's status.
    void rebuiltCardStillBlends()
    {
        // The same JSON serves for three cards, with one field changed in between, so the status
        // and then the id are the only differences.
        QJsonObject wire{{"id", "blend-1"}, {"date", "2099-03-07T00:00:00.000Z"}, {"startTime", "09:00"},
                         {"status", "UNDER_REVIEW"}, {"companyName", "Acme"},
                         {"createdAt", "2025-01-01T10:00:00.000Z"}, {"updatedAt", "2025-01-01T10:00:00.000Z"}};
        std::unique_ptr<BookingCard> first(new BookingCard(Booking::fromJson(wire), {}));
        // A booking seen for the first time has nothing to blend from.
        QVERIFY(!first->stepper()->isTransitioning());
        wire.insert("status", "APPROVED");
        std::unique_ptr<BookingCard> again(new BookingCard(Booking::fromJson(wire), {}));
        // The second card is a new object, yet at progress 0 its second circle shows the orange of
        // the first card's status. The earlier state is therefore kept by booking and not by
        // widget.
        again->stepper()->setTransitionProgressForTesting(0.0);
        QCOMPARE(again->stepper()->circleColour(1), QColor(0xF0, 0x5E, 0x1B));
        again->stepper()->setTransitionProgressForTesting(1.0);
        QCOMPARE(again->stepper()->circleColour(2), QColor(0x10, 0xB9, 0x81));
        // Still APPROVED, but under another id. At progress 0 its last circle is green already, so
        // it took nothing over from blend-1.
        wire.insert("id", "blend-2");
        std::unique_ptr<BookingCard> other(new BookingCard(Booking::fromJson(wire), {}));
        other->stepper()->setTransitionProgressForTesting(0.0);
        QCOMPARE(other->stepper()->circleColour(2), QColor(0x10, 0xB9, 0x81));
    }

    // An idle list of pending bookings must not repaint for ever: the halo runs only
    // while it can be seen, and never under reduced motion.
    void pulseRunsOnlyWhileSeen()
    {
        // The pulse cannot be observed at the scale of 0 set in initTestCase(). The guard also
        // takes the fake setting away again, which would otherwise stay in force for later tests.
        Motion::setScale(1);
        auto restore = qScopeGuard([] {
            Motion::setScale(0);
            ReducedMotion::setInstance(nullptr);
        });
        QWidget window;
        window.resize(400, 200);
        auto *s = new BookingStatusStepper(BookingStatus::UNDER_REVIEW, false, &window);
        // isPulsing() tells that the status calls for a pulse, isPulseRunning() that the animation
        // is going. Before the window is shown the first is true and the second false.
        QVERIFY(s->isPulsing());
        QVERIFY(!s->isPulseRunning());
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QVERIFY(s->isPulseRunning());
        // Hiding the row itself takes effect directly, so it is checked without waiting.
        s->hide();
        QVERIFY(!s->isPulseRunning());
        s->show();
        QVERIFY(s->isPulseRunning());
        window.setWindowState(Qt::WindowMinimized);
        // Minimising goes through the window system and arrives later, hence the retrying check
        // here and after restoring.
        QTRY_VERIFY(!s->isPulseRunning());
        window.setWindowState(Qt::WindowNoState);
        QTRY_VERIFY(s->isPulseRunning());

        auto reduced = std::make_shared<fakes::FakeReducedMotion>();
        reduced->value = true;
        // Set before the next stepper is built, so that the stepper starts out under reduced
        // motion.
        ReducedMotion::setInstance(reduced);
        auto *still = new BookingStatusStepper(BookingStatus::UNDER_REVIEW, false, &window);
        // A child added to a window that is already visible stays hidden until it is shown.
        // Without this the pulse would be off for that reason and the check would prove nothing.
        still->show();
        QVERIFY(still->isPulsing());
        QVERIFY(!still->isPulseRunning());
    }

    // Left alone, a pulsing row repaints the halo around its current step and nothing
    // else (its labels are not laid out again), a dozen frames a second at most.
    void idlePulseRepaintsTheHaloOnly()
    {
        Motion::setScale(1);
        auto restore = qScopeGuard([] { Motion::setScale(0); });
        QWidget window;
        window.resize(420, 200);
        auto *column = new QVBoxLayout(&window);
        auto *first = new BookingStatusStepper(BookingStatus::UNDER_REVIEW, false);
        auto *second = new BookingStatusStepper(BookingStatus::NEED_EDIT, false);
        column->addWidget(first);
        column->addWidget(second);
        // Each row has its own log, since a repaint of one must not be counted for the other.
        PaintLog firstLog(first), secondLog(second);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // Lets the entrance animation finish first. Its frames may cover more than the halo, so
        // the logs are emptied afterwards and only the idle second that follows is judged.
        QTest::qWait(StepRow::kEntranceMs + 300);
        firstLog.regions.clear();
        secondLog.regions.clear();
        QTest::qWait(1000);
        for (auto [row, log] : {std::pair{first, &firstLog}, std::pair{second, &secondLog}}) {
            QVERIFY(row->isPulseRunning());
            // Without at least one repaint the checks on size and area below would pass on an
            // empty log.
            QVERIFY(!log->regions.isEmpty());
            // A dozen frames are expected in the measured second; 14 leaves room for a wait that
            // runs a little long.
            QVERIFY2(log->regions.size() <= 14, qPrintable(QString::number(log->regions.size())));
            // The bounding rectangle is compared, so even a repaint made of several small pieces
            // must lie within the halo as a whole.
            for (const QRegion &r : log->regions)
                QVERIFY2(row->haloRect().contains(r.boundingRect()), qPrintable(QStringLiteral("%1,%2 %3x%4")
                                                                                  .arg(r.boundingRect().x())
                                                                                  .arg(r.boundingRect().y())
                                                                                  .arg(r.boundingRect().width())
                                                                                  .arg(r.boundingRect().height())));
        }
        // The halo stays clear of the labels under the circles.
        QVERIFY(first->haloRect().bottom() < kCircleTop);
    }

    // The halo repeats its pulse for as long as the row is seen, well past the first few
    // pulses; hidden, it stops at once, and seen again it goes on.
    void pulseRepeatsWhileShown()
    {
        // The short pulse brings many repeats into a short test. The guard below returns to
        // motionless for the tests that follow.
        Motion::setScale(0.05); // a pulse every 100 ms
        auto restore = qScopeGuard([] { Motion::setScale(0); });
        QWidget window;
        window.resize(420, 120);
        auto *row = new BookingStatusStepper(BookingStatus::UNDER_REVIEW, false, &window);
        // The window has no layout, so the row needs its size set by hand.
        row->resize(400, 64);
        PaintLog log(row);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QVERIFY(row->isPulseRunning());
        // Far more frames than a few pulses give: the halo keeps going.
        QTRY_VERIFY_WITH_TIMEOUT(log.regions.size() >= 150, 10000);
        QVERIFY(row->isPulseRunning());
        row->hide();
        QVERIFY(!row->isPulseRunning());
        row->show();
        QVERIFY(row->isPulseRunning());
        // Drops the frames from before the row was hidden, so that what is counted next was
        // painted after it came back.
        log.regions.clear();
        QTRY_VERIFY(!log.regions.isEmpty());
    }

    // The third label and its colour depend on the status, while the first two labels stay the
    // same. Unlike the booking stepper, a request for an edit or a new date is step 3 here and
    // still pulses.
    void roomSteps_data()
    {
        QTest::addColumn<QJsonObject>("map");
        QTest::addColumn<int>("current");
        QTest::addColumn<QColor>("colour");
        QTest::addColumn<QString>("third");
        QTest::addColumn<bool>("pulses");
        QTest::addColumn<bool>("raised");
        // A request without a status is treated as pending: step 2, orange, pulsing and raised.
        QTest::newRow("no status is pending") << QJsonObject{} << 2 << QColor(0xF0, 0x5E, 0x1B) << "Approved" << true << true;
        QTest::newRow("approved") << QJsonObject{{"status", "APPROVED"}} << 3 << QColor(0x10, 0xB9, 0x81) << "Approved"
                                  << false << false;
        QTest::newRow("rejected") << QJsonObject{{"status", "REJECTED"}} << 3 << QColor(0xEF, 0x44, 0x44) << "Rejected"
                                  << false << false;
        QTest::newRow("need edit") << QJsonObject{{"status", "NEED_EDIT"}} << 3 << QColor(0xF9, 0x73, 0x16)
                                   << "Edit Needed" << true << true;
        QTest::newRow("need reschedule") << QJsonObject{{"status", "NEED_RESCHEDULE"}} << 3 << QColor(0xF9, 0x73, 0x16)
                                         << "Reschedule Needed" << true << true;
        // A status the card does not know falls back to the first step in grey, neither pulsing
        // nor raised, so new codes do not break the card.
        QTest::newRow("unknown") << QJsonObject{{"status", "ARCHIVED"}} << 1 << QColor(0x6B, 0x72, 0x80) << "Approved"
                                 << false << false;
    }
    void roomSteps()
    {
        QFETCH(QJsonObject, map);
        QFETCH(int, current);
        QFETCH(QColor, colour);
        QFETCH(bool, raised);
        // Added here so that the rows carry only the status. The id and room are the same for each
        // row.
        map.insert("id", "r1");
        map.insert("room", "CONFERENCE_ROOM");
        RoomBookingCard card(map, {});
        StepRow *row = card.stepRow();
        QCOMPARE(row->currentStep(), current);
        // currentStep() counts from 1 and circleColour() from 0, so step 3 is circle 2.
        QCOMPARE(row->circleColour(current - 1), colour);
        QCOMPARE(row->labelText(0), QStringLiteral("Submitted"));
        QCOMPARE(row->labelText(1), QStringLiteral("Pending"));
        // QTEST reads the expected value straight from the named column, which is why third and
        // pulses are not fetched above.
        QTEST(row->labelText(2), "third");
        QTEST(row->isPulsing(), "pulses");
        QCOMPARE(card.isRaised(), raised);
    }

    // An empty badge means that no badge label is expected at all. The rows go from complete data
    // to values that are missing or cannot be read.
    void roomCardText_data()
    {
        QTest::addColumn<QJsonObject>("map");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("when");
        QTest::addColumn<QString>("badge");
        // The underscore of the room code becomes a blank, the purpose follows after a dash, and
        // the date without a time is shortened to month and day.
        QTest::newRow("full") << QJsonObject{{"room", "BRIEFING_ROOM"}, {"purpose", "Sync"}, {"date", "2025-03-07"},
                                             {"startTime", "10:00"}, {"endTime", "11:00"}, {"reviewReason", "NEW"}}
                              << "BRIEFING ROOM — Sync" << "Mar 7 • 10:00–11:00" << "New";
        // An empty purpose also drops the dash, a date that cannot be parsed is shown as it came,
        // and an unknown reason appears as its raw code.
        QTest::newRow("empty purpose, raw date, future code")
            << QJsonObject{{"room", "AGILE_SPACE"}, {"purpose", ""}, {"date", "someday"}, {"startTime", "09:00"},
                           {"endTime", "09:30"}, {"reviewReason", "DATE_MOVED"}}
            << "AGILE SPACE" << "someday • 09:00–09:30" << "DATE_MOVED";
        // A full timestamp gives the same short date. Without times only the dash between them is
        // left.
        QTest::newRow("no times, full date") << QJsonObject{{"room", "THINKING_SPACE"}, {"date", "2025-12-01T00:00:00.000Z"}}
                                             << "THINKING SPACE" << "Dec 1 • –" << "";
    }
    // For the first row the spoken name is "BRIEFING ROOM — Sync, New, Mar 7, 10:00–11:00,
    // Pending". Without a badge its part is left out together with its comma.
    void roomCardText()
    {
        QFETCH(QJsonObject, map);
        QFETCH(QString, badge);
        RoomBookingCard card(map, {});
        card.resize(900, 90);
        QFETCH(QString, title);
        QFETCH(QString, when);
        // Read out as seen: what, its badge, when (the dot between day and time a pause),
        // and the status its steps show (no status given: a pending request).
        QCOMPARE(card.accessibleName(), title + (badge.isEmpty() ? QString() : QStringLiteral(", ") + badge)
                                            + QStringLiteral(", ") + QString(when).replace(QStringLiteral(" • "), QStringLiteral(", "))
                                            + QStringLiteral(", Pending"));
        // badgeLabel() is null when there is no reason to show; a null QString compares equal to
        // the empty text of the row.
        QCOMPARE(card.badgeLabel() ? card.badgeLabel()->text() : QString(), badge);
        // A code without a wording of its own gets the neutral grey badge.
        if (badge == u"DATE_MOVED")
            QVERIFY(card.badgeLabel()->styleSheet().contains(QStringLiteral("#9e9e9e")));
    }

    // The day and hours stay whole beside a badge; only the title is cut, with an
    // ellipsis, and it takes the rest of the row. A card laid out narrow first shows its
    // time whole again once it is wide enough.
    void roomCardKeepsItsTimeWhole_data()
    {
        // Long and short badges on narrow cards, and one wide card without a badge, where the time
        // itself is the title's neighbour.
        QTest::addColumn<int>("width");
        QTest::addColumn<QString>("reason");
        QTest::newRow("phone, long badge") << 360 << "EDIT_RESPONSE";
        QTest::newRow("phone, short badge") << 360 << "NEW";
        QTest::newRow("tablet, long badge") << 520 << "EDIT_RESPONSE";
        QTest::newRow("wide, no badge") << 900 << "";
    }
    void roomCardKeepsItsTimeWhole()
    {
        QFETCH(int, width);
        QFETCH(QString, reason);
        const QString purpose = QStringLiteral("Quarterly planning with the regional partners and their guests");
        QJsonObject map{{"room", "CONFERENCE_ROOM"}, {"purpose", purpose}, {"date", "2025-12-19"},
                        {"startTime", "16:00"}, {"endTime", "17:30"}, {"status", "NEED_EDIT"}};
        // Left out entirely for the wide row, so that badgeLabel() is null and the neighbour below
        // is the time.
        if (!reason.isEmpty())
            map.insert(QStringLiteral("reviewReason"), reason);
        const QString title = QStringLiteral("CONFERENCE ROOM — ") + purpose;
        const QString when = QStringLiteral("Dec 19 • 16:00–17:30");
        RoomBookingCard card(map, {});
        // First laid out far too narrow, then widened. A time label that kept its squeezed width
        // would fail the width check below.
        card.resize(120, 90);
        card.show();
        QVERIFY(QTest::qWaitForWindowExposed(&card));
        card.resize(width, 90);
        // Lets pending layout work run before the geometry is read.
        QCoreApplication::processEvents();
        QLabel *t = card.titleLabel();
        QLabel *w = card.whenLabel();
        QCOMPARE(w->text(), when);
        // Having the full text is not enough: the label must also be wide enough to show it.
        QVERIFY2(w->width() >= w->fontMetrics().horizontalAdvance(when),
                 qPrintable(QStringLiteral("%1 < %2").arg(w->width()).arg(w->fontMetrics().horizontalAdvance(when))));
        // The title is cut (on a phone), not the time, and fills the room left before the
        // badge or the time.
        QVERIFY2(t->text() == title || (t->text().endsWith(QChar(0x2026)) && title.startsWith(t->text().chopped(1))),
                 qPrintable(t->text()));
        // At 360 and 520 pixels the purpose cannot fit and the title has to be cut. At 900 a full
        // or a cut title is accepted, since the fonts of the machine decide.
        if (width < 600)
            QVERIFY2(t->text() != title, qPrintable(t->text()));
        QVERIFY(t->fontMetrics().horizontalAdvance(t->text()) <= t->width());
        // What stands to the right of the title: the badge if there is one, otherwise the time.
        QWidget *next = card.badgeLabel() ? static_cast<QWidget *>(card.badgeLabel()) : w;
        QVERIFY(t->geometry().right() < next->geometry().left());
        // A gap of at most 10 pixels is plain spacing; anything more is room the title should have
        // used before being cut.
        QVERIFY2(next->geometry().left() - t->geometry().right() <= 10,
                 qPrintable(QStringLiteral("%1 px unused").arg(next->geometry().left() - t->geometry().right())));
        QVERIFY(w->geometry().right() < card.width());
    }

    // The mark depends on the source field alone. For the card from the watch the label must also
    // exist under its object name, so that the flag and the widget agree.
    void watchMark()
    {
        RoomBookingCard fromWatch(QJsonObject{{"room", "AGILE_SPACE"}, {"source", "watch"}}, {});
        RoomBookingCard fromDesk(QJsonObject{{"room", "AGILE_SPACE"}}, {});
        QVERIFY(fromWatch.hasWatchMark() && fromWatch.findChild<QLabel *>("watchMark"));
        QVERIFY(!fromDesk.hasWatchMark());
    }

    // Raised marks the bookings still in progress: created, under review and change asked are
    // raised, approved and cancelled are not.
    void bookingCard_data()
    {
        QTest::addColumn<QString>("status");
        QTest::addColumn<QJsonObject>("extra");
        QTest::addColumn<QString>("badge");
        QTest::addColumn<bool>("raised");
        // The status as heard: the current step's words, on one line.
        QTest::addColumn<QString>("heardStatus");
        // A reason without a wording of its own is shown as its code, as on the room card.
        QTest::newRow("date changed code") << "UNDER_REVIEW" << QJsonObject{{"reviewReason", "DATE_CHANGED"}}
                                           << "DATE_CHANGED" << true << "Under Review";
        QTest::newRow("edited") << "CREATED" << QJsonObject{{"reviewReason", "DATA_EDITED"}} << "Edited" << true
                                << "Created";
        QTest::newRow("no reason") << "APPROVED" << QJsonObject{} << "" << false << "Approved";
        QTest::newRow("cancelled") << "CANCELLED" << QJsonObject{} << "" << false << "Cancelled";
        // The step's label is broken into "Change" and "Request" on two lines; the spoken status
        // joins them with a blank.
        QTest::newRow("change asked, two-line step") << "NEED_EDIT" << QJsonObject{} << "" << true << "Change Request";
    }
    void bookingCard()
    {
        QFETCH(QString, status);
        QFETCH(QJsonObject, extra);
        QFETCH(QString, badge);
        // Declared before the card, whose callback refers to it, so it outlives the card.
        int taps = 0;
        BookingCard card(booking("b1", status, extra), [&] { ++taps; });
        QCOMPARE(card.badgeLabel() ? card.badgeLabel()->text() : QString(), badge);
        QTEST(card.isRaised(), "raised");
        // The stepper's object name carries the booking id, which lets a single booking's stepper
        // be found among many.
        QCOMPARE(card.stepper()->objectName(), QStringLiteral("stepper_b1"));
        QFETCH(QString, heardStatus);
        // The edited row, for example, reads "Acme, Edited, Mar 7, 09:30, Created".
        QCOMPARE(card.accessibleName(), (badge.isEmpty() ? QStringLiteral("Acme, Mar 7, 09:30")
                                                         : QStringLiteral("Acme, %1, Mar 7, 09:30").arg(badge))
                                            + QStringLiteral(", ") + heardStatus);
        if (status == u"CANCELLED") {
            QCOMPARE(card.stepper()->labelText(2), QStringLiteral("Cancelled"));
            QCOMPARE(card.stepper()->circleColour(2), QColor(0xEF, 0x44, 0x44));
            // The theme is not set by this test, so the expected surface follows whichever one is
            // active.
            const bool dark = ThemeProvider::instance().isDark();
            QCOMPARE(card.surfaceColour(), dark ? QColor(0x0A, 0x0A, 0x0B) : QColor(0xF3, 0xF4, 0xF6));
        }
        card.show();
        QTest::mouseClick(&card, Qt::LeftButton, {}, QPoint(20, 20));
        // Exactly one call per click, whatever the status: a cancelled booking can still be
        // opened.
        QCOMPARE(taps, 1);
    }

    // The queue reloads once when the details drawer closes, and not at all when the
    // card is gone by then.
    void pendingCardReloadsAfterTheDrawer_data()
    {
        QTest::addColumn<bool>("cardStays");
        QTest::newRow("card still shown") << true;
        QTest::newRow("card gone") << false;
    }
    // Opens the real drawer from a pending card, optionally deletes the card while the drawer is
    // open, then closes the panel and counts the reloads.
    void pendingCardReloadsAfterTheDrawer()
    {
        QFETCH(bool, cardStays);
        // The drawer service is one instance for the whole process, so what an earlier row left
        // behind is cleared first.
        DrawerService::instance().reset();
        // Declared before the navigator, which keeps using it through the pointer it is given.
        FakeSession session;
        session.signIn(QStringLiteral("MANAGER"));
        RootNavigator nav(&session, appRouterConfig());
        nav.resize(1280, 800);
        nav.show();
        nav.go(QStringLiteral("/app/book"));
        int reloads = 0;
        // Kept off the page: writing the drawer's address rebuilds the routed page.
        QWidget holder(&nav);
        // The blank in the id shows that it survives the way through the drawer's address: it must
        // come back as "b 7" and not in an escaped form. The holder owns the card and deletes it
        // at the end if the test has not done so.
        auto *card = new PendingApprovalCard(booking("b 7", "UNDER_REVIEW"), [&] { ++reloads; }, &holder);
        QPointer<PendingApprovalCard> guard(card);
        card->click();
        // The click leads to the drawer through the navigation, so its state is polled for and not
        // read at once.
        QTRY_COMPARE(DrawerService::instance().openType(), std::optional(DrawerType::bookingDetails));
        QCOMPARE(DrawerService::instance().openParams().value("bookingId").toString(), QStringLiteral("b 7"));
        // Deletes the card between opening and closing, as a rebuilt list would. The pending
        // follow-up must then notice that its card is gone.
        if (!cardStays)
            delete card;
        AdaptivePanel *panel = nullptr;
        // The panel is created after the drawer's state changes, so the search is repeated until
        // it is found. The inner parentheses make the assignment the tested value.
        QTRY_VERIFY((panel = nav.findChild<AdaptivePanel *>()));
        panel->closeWith();
        QTRY_VERIFY(!DrawerService::instance().openType());
        QTRY_COMPARE(reloads, cardStays ? 1 : 0);
        // For a card that is gone the check above passes at once with 0. Another round of events
        // gives a late or second reload the chance to show up before counting again.
        QCoreApplication::processEvents();
        QCOMPARE(reloads, cardStays ? 1 : 0);
    }
};

// Creates a QApplication, which the widgets in these tests need.
QTEST_MAIN(TestBookingCards)
#include "tst_booking_cards.moc"
