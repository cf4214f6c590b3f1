// The calendar's motions, put at chosen instants: the day events list hands over from
// one day to the next, a reload of the same day plays nothing, and reduced motion shows
// every change at once. Also what the day list's cards say of their hours.
#include "calendar_fixtures.h"

#include "platform/reduced_motion.h"
#include "widgets/calendar/calendar_day_events.h"
#include "widgets/calendar/day_cell.h"
#include "widgets/calendar/vertical_pager.h"
#include "widgets/common/adaptive_panel_modal.h"
#include "widgets/common/cross_fade.h"

#include <QGraphicsEffect>
#include <QImage>
#include <QLabel>
#include <QVariantAnimation>
#include <QtTest>

using calendarfixtures::booking;

namespace {

class Motion_ : public ReducedMotion
{
public:
    explicit Motion_(bool reduced) : m_reduced(reduced) {}
    bool enabled() const override { return m_reduced; }
    bool m_reduced;
};

const QDate kToday(2030, 3, 4); // a Monday
const QDate kBusy(2030, 3, 5);
const QDate kOther(2030, 3, 6);
const QDate kEmpty(2030, 3, 7);

} // namespace

class TestCalendarMotion : public QObject
{
    Q_OBJECT

    CalendarOccupancy occupancy{{booking("b1", kBusy, "09:00", "APPROVED"), booking("b2", kOther, "14:00", "APPROVED")}};
    std::unique_ptr<CalendarDayEvents> events;

    void show(const QDate &day)
    {
        CalendarDayEvents::Input in;
        in.day = day;
        in.today = kToday;
        events->present(in, occupancy);
    }
    QWidget *stack() const { return events->findChild<QWidget *>("eventsStack"); }

private Q_SLOTS:
    void init()
    {
        ReducedMotion::setInstance(std::make_shared<Motion_>(false));
        Motion::setScale(1);
        occupancy = CalendarOccupancy({booking("b1", kBusy, "09:00", "APPROVED"), booking("b2", kOther, "14:00", "APPROVED")});
        events = std::make_unique<CalendarDayEvents>();
        events->resize(360, 320);
        events->show();
        QVERIFY(QTest::qWaitForWindowExposed(events.get()));
    }
    void cleanup()
    {
        events.reset();
        Motion::setScale(0);
        ReducedMotion::setInstance(nullptr);
    }

    // Another day's list: the old content fades out as the new one fades in and rises
    // from a tenth of its height; the real list is hidden under the layer until the end.
    void anotherDayHandsOver()
    {
        show(kBusy);
        if (CrossFade *first = CrossFade::em(stack()))
            first->finish();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        show(kOther);
        CrossFade *layer = CrossFade::em(stack());
        QVERIFY(layer);
        QVERIFY(layer->anim());
        QCOMPARE(layer->anim()->duration(), 300);
        QWidget *list = events->findChild<QWidget *>("eventsList");
        QVERIFY(list->graphicsEffect());

        // Chosen instants: the start shows the old day only, the middle both, the end the new.
        layer->anim()->setCurrentTime(0);
        QCOMPARE(layer->progress(), 0.0);
        layer->anim()->setCurrentTime(150);
        QCOMPARE(layer->progress(), 0.5);
        QCOMPARE(CrossFade::oldOpacity(0.5), 0.875);
        QCOMPARE(CrossFade::newOpacity(0.5), 0.875);
        const QImage middle = layer->grab().toImage();
        QVERIFY(!middle.isNull());
        QPointer<CrossFade> gone(layer);
        layer->anim()->setCurrentTime(300);
        QTRY_VERIFY(!gone);
        QVERIFY(!list->graphicsEffect());
        QCOMPARE(events->cards().size(), 1);
    }

    // The same day loaded again (a live reload) updates the cards and plays nothing.
    void reloadOfTheSameDayPlaysNothing()
    {
        show(kBusy);
        if (CrossFade *first = CrossFade::em(stack()))
            first->finish();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!CrossFade::em(stack()));
        occupancy = CalendarOccupancy({booking("b1", kBusy, "09:00", "APPROVED"), booking("b3", kBusy, "14:00", "APPROVED")});
        show(kBusy);
        QVERIFY(!CrossFade::em(stack()));
        QCOMPARE(events->cards().size(), 2);
        QVERIFY(!events->findChild<QWidget *>("eventsList")->graphicsEffect());
    }

    // The empty state grows from 90 %; between two empty days nothing plays.
    void emptyStateGrowsOnce()
    {
        show(kBusy);
        show(kEmpty);
        CrossFade *layer = CrossFade::em(stack());
        QVERIFY(layer);
        layer->anim()->setCurrentTime(300);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        show(kEmpty.addDays(7));
        QVERIFY(!CrossFade::em(stack()));
    }

    // Each card tells its hours on the 12-hour clock, joined by " - ": a booking from
    // its start and the end its length gives, a preparation block from its half of the
    // day. A start with no readable hour is shown as it came.
    void cardsTellTheHoursOnTheTwelveHourClock_data()
    {
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("duration");
        QTest::addColumn<QString>("type"); // an exchange is booked the next day
        QTest::addColumn<bool>("requester");
        QTest::addColumn<QString>("time");
        const QString visit = QStringLiteral("ORVELA_VISIT");
        const QString exchange = QStringLiteral("INNOVATION_EXCHANGE");
        QTest::newRow("two hours from 14:00") << "14:00" << "TWO_HOURS" << visit << false << "2:00 PM - 4:00 PM";
        QTest::newRow("a requester's reserved morning") << "09:00" << "THREE_HOURS" << visit << true
                                                        << "9:00 AM - 12:00 PM";
        QTest::newRow("four hours from 12:30") << "12:30" << "FOUR_HOURS" << visit << false << "12:30 PM - 4:30 PM";
        QTest::newRow("no readable hour") << "soon" << "TWO_HOURS" << visit << false << "soon";
        // An approved exchange the next morning holds this afternoon for its preparation.
        QTest::newRow("preparation block") << "09:00" << "SEVEN_HOURS" << exchange << false << "1:00 PM - 5:00 PM";
        QTest::newRow("preparation block, reserved") << "09:00" << "SEVEN_HOURS" << exchange << true
                                                     << "1:00 PM - 5:00 PM";
    }
    void cardsTellTheHoursOnTheTwelveHourClock()
    {
        QFETCH(QString, start);
        QFETCH(QString, duration);
        QFETCH(QString, type);
        QFETCH(bool, requester);
        QFETCH(QString, time);
        Motion::setScale(0);
        const QDate day = type == u"INNOVATION_EXCHANGE" ? kOther : kBusy;
        occupancy = CalendarOccupancy({booking("b1", day, start, "APPROVED", type, duration)});
        CalendarDayEvents::Input in;
        in.day = kBusy;
        in.today = kToday;
        in.requester = requester;
        events->present(in, occupancy);
        QTRY_COMPARE(events->cards().size(), 1);
        QWidget *card = events->cards().constFirst();
        QStringList shown;
        for (QLabel *l : card->findChildren<QLabel *>())
            shown << l->text();
        QVERIFY2(shown.contains(time), qPrintable(shown.join(u'|')));
        QVERIFY2(card->accessibleName().contains(QStringLiteral(", ") + time), qPrintable(card->accessibleName()));
    }

    // A day without events shows its icon centred over its words, as one block.
    void emptyDayIconStandsOverItsWords()
    {
        Motion::setScale(0);
        show(kEmpty);
        QLabel *text = events->findChild<QLabel *>(QStringLiteral("eventsEmpty"));
        QVERIFY(text && text->isVisible());
        QWidget *page = text->parentWidget();
        QLabel *icon = nullptr;
        for (QLabel *l : page->findChildren<QLabel *>(Qt::FindDirectChildrenOnly))
            if (l != text)
                icon = l;
        QVERIFY(icon && icon->isVisible());
        QVERIFY2(std::abs(icon->geometry().center().x() - page->rect().center().x()) <= 1,
                 qPrintable(QStringLiteral("%1 in %2").arg(icon->geometry().center().x()).arg(page->width())));
    }

    // The selected day's number grows to 110 % over 180 ms and its underline to the full
    // width over 300 ms; painted at chosen instants, the underline is as wide as it says.
    void selectedDayGrowsAndUnderlines()
    {
        DayCell cell(DayCell::Size::month);
        cell.resize(72, 56);
        cell.show();
        DayCell::Look look;
        look.day = kBusy;
        look.numberColour = Qt::white;
        cell.setLook(look);
        QVERIFY(!cell.numberAnimation());
        look.selected = true;
        cell.setLook(look);
        QVERIFY(cell.numberAnimation() && cell.underlineAnimation());
        QCOMPARE(cell.numberAnimation()->duration(), 180);
        QCOMPARE(cell.underlineAnimation()->duration(), 300);

        auto underline = [&cell] {
            QImage img(cell.size(), QImage::Format_ARGB32_Premultiplied);
            img.fill(Qt::black);
            cell.render(&img);
            int widest = 0;
            for (int y = 0; y < img.height(); ++y) {
                int run = 0;
                for (int x = 0; x < img.width(); ++x) {
                    const QColor c(img.pixel(x, y));
                    run += c.red() > 200 && c.green() > 60 && c.green() < 130 && c.blue() < 80;
                }
                widest = std::max(widest, run);
            }
            return widest;
        };
        cell.numberAnimation()->setCurrentTime(90);
        QCOMPARE(cell.growth(), QEasingCurve(QEasingCurve::OutCubic).valueForProgress(0.5));
        cell.underlineAnimation()->setCurrentTime(150);
        const int half = underline();
        QVERIFY2(half > 50 && half < 66, qPrintable(QString::number(half)));
        cell.underlineAnimation()->setCurrentTime(300);
        QCOMPARE(cell.underlineProgress(), 1.0);
        QVERIFY2(underline() >= 66, qPrintable(QString::number(underline())));

        // A reload with the same look, or another day, plays nothing.
        cell.setLook(look);
        QVERIFY(!cell.numberAnimation());
        look.day = kOther;
        look.selected = false;
        cell.setLook(look);
        QVERIFY(!cell.underlineAnimation());
        QCOMPARE(cell.underlineProgress(), 0.0);
    }

    void reducedMotionShowsAtOnce()
    {
        ReducedMotion::setInstance(std::make_shared<Motion_>(true));
        show(kBusy);
        show(kOther);
        QVERIFY(!CrossFade::em(stack()));
        QVERIFY(!events->findChild<QWidget *>("eventsList")->graphicsEffect());
        QCOMPARE(events->cards().size(), 1);
    }

    // The month pager slides to the next page; under reduced motion the page is in
    // place at once.
    void pagerTurnsAtOnceUnderReducedMotion_data()
    {
        QTest::addColumn<bool>("reduced");
        QTest::newRow("motion") << false;
        QTest::newRow("reduced motion") << true;
    }
    void pagerTurnsAtOnceUnderReducedMotion()
    {
        QFETCH(bool, reduced);
        ReducedMotion::setInstance(std::make_shared<Motion_>(reduced));
        VerticalPager pager(0, 5, [](int i) { return new QLabel(QString::number(i)); }, {});
        pager.resize(300, 400);
        pager.show();
        QVERIFY(QTest::qWaitForWindowExposed(&pager));
        pager.animateTo(1);
        QCOMPARE(pager.currentPage(), 1);
        QVERIFY(pager.page(1));
        QCOMPARE(pager.page(1)->y() == 0, reduced);
        QTRY_COMPARE(pager.page(1)->y(), 0);
    }
};

QTEST_MAIN(TestCalendarMotion)
#include "tst_calendar_motion.moc"
