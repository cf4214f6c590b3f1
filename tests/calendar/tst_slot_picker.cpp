/*
 * Drives the period picker through its own controls: each test hands it a list of periods, finds
 * cards and buttons by object name, presses them and reads what came back through the callbacks.
 * Most tests show the picker as a window of its own through `make()`, which gathers the
 * confirmations in a list the test owns. The last two open it over a narrow window to check the
 * panel around it. The callbacks hold bare pointers or references to the test's variables, so
 * these are declared before the picker and outlive it. No state passes from one test to the next.
 */
#include "widgets/calendar/slot_picker_content.h"
#include "widgets/common/adaptive_panel.h"
#include "widgets/common/spinner.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QJsonArray>
#include <QJsonObject>
#include <QLabel>
#include <QPushButton>
#include <QtTest>

namespace {

// Builds the period from JSON, so `start` can be any text, also one that is not a time. The label
// follows from the name: "MORNING" gives "Morning", any other name "Afternoon". `blockedBy` is
// left out when empty.
AvailablePeriod period(const QString &name, const QString &start, bool available, const QString &blockedBy = {})
{
    QJsonObject o{{"period", name}, {"label", name == u"MORNING" ? "Morning" : "Afternoon"}, {"startTime", start},
                  {"available", available}};
    if (!blockedBy.isEmpty())
        o.insert("blockedBy", blockedBy);
    return AvailablePeriod::fromJson(o);
}

} // namespace

class TestSlotPicker : public QObject
{
    Q_OBJECT

private:
    // What one call of `onConfirm` delivered. The size of the list therefore tells how often the
    // picker confirmed.
    struct Confirmed
    {
        QTime time;
        int hours = 0;
    };
    // The picker has no parent, so the returned pointer owns it. It is shown at once because tests
    // ask for `isVisible()`, which is false for a child of a window that was not shown.
    std::unique_ptr<SlotPickerContent> make(QList<AvailablePeriod> periods, const QString &type,
                                            QList<Confirmed> *confirmed)
    {
        SlotPickerContent::Config c;
        c.date = QDate(2025, 3, 12);
        c.allPeriods = std::move(periods);
        c.subtitle = QStringLiteral("Orvela Visit");
        c.engagementType = type;
        c.onConfirm = [confirmed](QTime t, int h) { confirmed->append({t, h}); };
        auto picker = std::make_unique<SlotPickerContent>(std::move(c));
        picker->resize(400, 500);
        picker->show();
        return picker;
    }
    // Gives null when no card has that name, and the callers use the result unchecked: ask for
    // periods that were handed to `make()`.
    static QAbstractButton *card(SlotPickerContent *p, const char *period)
    {
        return p->findChild<QAbstractButton *>(QStringLiteral("periodCard-") + QLatin1String(period));
    }

private slots:
    void confirmReadsTheStartTime_data();
    void confirmReadsTheStartTime();
    void onlyOneAvailablePeriodIsSelected();
    void accessibleTogglePicksThePeriod();
    void nothingAvailableKeepsConfirmOff();
    void emptyListShowsLoading();
    void closeClosesThePanelThenTellsTheOwner();
    void narrowSheetOpensAtThreeQuartersAndDragsWithinItsRange();
};

// An invalid `time` marks the rows in which nothing may be confirmed; their `hours` value is not
// compared.
void TestSlotPicker::confirmReadsTheStartTime_data()
{
    QTest::addColumn<QString>("start");
    QTest::addColumn<QString>("type");
    QTest::addColumn<QTime>("time");
    QTest::addColumn<int>("hours");
    QTest::newRow("09:30") << "09:30" << "ORVELA_VISIT" << QTime(9, 30) << 2;
    // A start without minutes counts as the full hour: "14" is confirmed as 14:00.
    QTest::newRow("hour only") << "14" << "ORVELA_VISIT" << QTime(14, 0) << 2;
    // Starts out of range or no time at all cannot be picked: nothing is confirmed.
    QTest::newRow("not a number") << "noon" << "ORVELA_VISIT" << QTime() << 0;
    // One past the last hour: 24:00 is not taken as midnight.
    QTest::newRow("24:00") << "24:00" << "ORVELA_VISIT" << QTime() << 0;
    // The hour is fine here, so this row fails if the minutes go unchecked or are carried over to
    // 10:15.
    QTest::newRow("minute 75") << "09:75" << "ORVELA_VISIT" << QTime() << 0;
    QTest::newRow("negative") << "-1:00" << "ORVELA_VISIT" << QTime() << 0;
    // The upper edge of the range. The two hours run past midnight, yet start and length are
    // passed on unchanged.
    QTest::newRow("last minute of the day") << "23:59" << "ORVELA_VISIT" << QTime(23, 59) << 2;
    // The same kind of period as above, but the engagement type turns the length from 2 into 6
    // hours.
    QTest::newRow("Hackathon takes 6") << "09:00" << "HACKATHON" << QTime(9, 0) << 6;
    QTest::newRow("Innovation Exchange takes 6") << "13:00" << "INNOVATION_EXCHANGE" << QTime(13, 0) << 6;
}

void TestSlotPicker::confirmReadsTheStartTime()
{
    QFETCH(QString, start);
    QFETCH(QString, type);
    QFETCH(QTime, time);
    QFETCH(int, hours);
    QList<Confirmed> confirmed;
    // The period is marked as available in every row, so a card that is off was switched off by
    // its start text.
    auto p = make({period("MORNING", start, true)}, type, &confirmed);
    // `click()` does nothing on a disabled button, so the same two presses serve the valid and the
    // invalid rows.
    card(p.get(), "MORNING")->click();
    p->findChild<QPushButton *>(QStringLiteral("slotPickerConfirm"))->click();
    if (!time.isValid()) {
        QVERIFY(!card(p.get(), "MORNING")->isEnabled());
        QVERIFY(!p->findChild<QPushButton *>(QStringLiteral("slotPickerConfirm"))->isEnabled());
        QVERIFY(confirmed.isEmpty());
        return;
    }
    QCOMPARE(confirmed.size(), 1);
    QCOMPARE(confirmed[0].time, time);
    QCOMPARE(confirmed[0].hours, hours);
    QVERIFY(p->isVisible()); // the owner decides what follows
}

void TestSlotPicker::onlyOneAvailablePeriodIsSelected()
{
    QList<Confirmed> confirmed;
    auto p = make({period("MORNING", "09:00", true), period("AFTERNOON", "13:00", true)}, "ORVELA_VISIT", &confirmed);
    auto *confirm = p->findChild<QPushButton *>(QStringLiteral("slotPickerConfirm"));
    // Availability alone does not open "Confirm": both periods are free, but none has been picked
    // yet.
    QVERIFY(!confirm->isEnabled());
    card(p.get(), "MORNING")->click();
    // The second pick has to take the check mark away from the first card, not add to it.
    card(p.get(), "AFTERNOON")->click();
    QVERIFY(!card(p.get(), "MORNING")->isChecked());
    QVERIFY(card(p.get(), "AFTERNOON")->isChecked());
    QCOMPARE(p->selectedIndex(), 1);
    confirm->click();
    QCOMPARE(confirmed.size(), 1);
    QCOMPARE(confirmed[0].time, QTime(13, 0));
    QCOMPARE(p->findChild<QLabel *>(QStringLiteral("slotPickerDate"))->text(), QStringLiteral("March 12, 2025"));
}

// A screen reader's or a switch's "toggle" on a card picks it as a tap does: one card
// is checked, "Confirm" opens and confirms that card's start.
void TestSlotPicker::accessibleTogglePicksThePeriod()
{
    QList<Confirmed> confirmed;
    auto p = make({period("MORNING", "09:00", true), period("AFTERNOON", "13:00", true)}, "ORVELA_VISIT", &confirmed);
    auto *confirm = p->findChild<QPushButton *>(QStringLiteral("slotPickerConfirm"));
    // Goes through the accessibility interface and not through `click()`, as assistive technology
    // does. The card must offer an action interface for this.
    const auto toggle = [&](const char *name) {
        QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(card(p.get(), name));
        QVERIFY(iface && iface->actionInterface());
        iface->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
    };
    toggle("MORNING");
    QCOMPARE(p->selectedIndex(), 0);
    QVERIFY(confirm->isEnabled());
    toggle("AFTERNOON");
    QCOMPARE(p->selectedIndex(), 1);
    QVERIFY(!card(p.get(), "MORNING")->isChecked());
    QVERIFY(card(p.get(), "AFTERNOON")->isChecked());
    // The widget's own check mark is not enough: the state reported to a screen reader must say
    // the same.
    QVERIFY(QAccessible::queryAccessibleInterface(card(p.get(), "AFTERNOON"))->state().checked);
    confirm->click();
    QCOMPARE(confirmed.size(), 1);
    QCOMPARE(confirmed[0].time, QTime(13, 0));
}

void TestSlotPicker::nothingAvailableKeepsConfirmOff()
{
    QList<Confirmed> confirmed;
    // The two periods are unavailable in different ways: one says what blocks it, the other gives
    // no reason.
    auto p = make({period("MORNING", "09:00", false, "Booked"), period("AFTERNOON", "13:00", false)}, "ORVELA_VISIT",
                  &confirmed);
    QAbstractButton *morning = card(p.get(), "MORNING");
    QVERIFY(!morning->isEnabled());
    // The reason must be part of the spoken name, since a disabled card cannot be opened to find
    // out more.
    QVERIFY(morning->accessibleName().contains(QStringLiteral("Booked")));
    // Sent as a mouse event this time; a disabled widget drops it, so no index may be set.
    QTest::mouseClick(morning, Qt::LeftButton);
    QVERIFY(!p->selectedIndex());
    auto *confirm = p->findChild<QPushButton *>(QStringLiteral("slotPickerConfirm"));
    QVERIFY(!confirm->isEnabled());
    confirm->click();
    QVERIFY(confirmed.isEmpty());
}

// An empty list stands for "not loaded yet" and not for "nothing free": text and spinner show, and
// "Confirm" stays off.
void TestSlotPicker::emptyListShowsLoading()
{
    QList<Confirmed> confirmed;
    auto p = make({}, "ORVELA_VISIT", &confirmed);
    auto *loading = p->findChild<QLabel *>(QStringLiteral("slotPickerLoading"));
    QVERIFY(loading && loading->isVisible());
    QCOMPARE(loading->text(), QStringLiteral("Loading available periods..."));
    auto *spinner = p->findChild<Spinner *>(QStringLiteral("slotPickerSpinner"));
    QVERIFY(spinner && spinner->isVisible());
    QVERIFY(!p->findChild<QPushButton *>(QStringLiteral("slotPickerConfirm"))->isEnabled());
}

void TestSlotPicker::closeClosesThePanelThenTellsTheOwner()
{
    QWidget window;
    window.resize(390, 800);
    window.show();
    // Counts calls instead of noting one, so that a second call of `onClose` before the check
    // would be seen.
    int closed = 0;
    SlotPickerContent::Config c;
    c.date = QDate(2025, 3, 12);
    c.allPeriods = {period("MORNING", "09:00", true)};
    c.engagementType = QStringLiteral("ORVELA_VISIT");
    c.onClose = [&closed] { ++closed; };
    // The pointer turns null if the panel is deleted, which lets the wait at the end accept a
    // deleted panel as well as a hidden one.
    QPointer<AdaptivePanel> panel = SlotPickerContent::open(&window, c);
    QVERIFY(panel);
    auto *picker = window.findChild<SlotPickerContent *>();
    QVERIFY(picker);
    auto *close = picker->findChild<QPushButton *>(QStringLiteral("slotPickerClose"));
    QCOMPARE(close->accessibleName(), QStringLiteral("Close"));
    close->click();
    // The owner must have been told by the time `click()` returns, while the panel gets time to
    // disappear.
    QCOMPARE(closed, 1);
    QTRY_VERIFY(!panel || !panel->isVisible());
}

// The narrow form is the shared bottom sheet: it opens at 75 % of the window and a drag
// moves it between 50 % and 90 %.
void TestSlotPicker::narrowSheetOpensAtThreeQuartersAndDragsWithinItsRange()
{
    QWidget window;
    // At this width the panel takes the bottom sheet form, which is what the checks on its extent
    // need.
    window.resize(390, 800);
    window.show();
    SlotPickerContent::Config c;
    c.date = QDate(2025, 3, 12);
    c.allPeriods = {period("MORNING", "09:00", true)};
    QPointer<AdaptivePanel> panel = SlotPickerContent::open(&window, c);
    QVERIFY(panel);
    QCOMPARE(panel->form(), PanelForm::BottomSheet);
    const SheetExtent e = panel->sheetExtent();
    QCOMPARE(e.initial, 0.75);
    QCOMPARE(e.min, 0.5);
    QCOMPARE(e.max, 0.9);
    // Values outside the range are held at its ends: 0.95 becomes 0.9 and 0.3 becomes 0.5.
    panel->setSheetFactor(0.95);
    QCOMPARE(panel->sheetFactor(), 0.9);
    panel->setSheetFactor(0.3);
    QCOMPARE(panel->sheetFactor(), 0.5);
    panel->closeWith();
}

QTEST_MAIN(TestSlotPicker)
#include "tst_slot_picker.moc"
