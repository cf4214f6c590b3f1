// What each watch face shows for the data the app holds: which items, in which order,
// with which texts, colours, empty states and taps.
#include "l10n/l10n.h"
#include "services/watch/hora.h"
#include "support/fakes/fake_platform.h"
#include "utils/venue_clock.h"
#include "widgets/watch/watch_faces.h"
#include "widgets/watch/chip_do_pulso.h"
#include "widgets/watch/pilula_de_contagem.h"
#include "widgets/watch/pulso_label.h"
#include "widgets/watch/watch_kit.h"

#include <QJsonArray>
#include <QScopeGuard>
#include <QtTest>

namespace {

// The faces that take a time are built against this instant, so expected texts such as "45m" for a
// 10:45 start do not depend on the machine's clock. Moving it shifts which items in the data rows
// count as today, remaining or coming.
const QDateTime kNow(QDate(2030, 5, 6), QTime(10, 0)); // a Monday

// The defaults give an own, confirmed "visit" with an id and no room, so a row spells out just
// what matters to it. Passing std::nullopt as the id builds an item without one. The result is a
// shared pointer to a const copy, which lets a test check by address that a tap hands back the
// very same item.
ItemPtr item(const QString &title, const QString &day, const QString &start, std::optional<QString> end = {},
             bool mine = true, const QString &kind = QStringLiteral("visit"), bool pending = false,
             std::optional<QString> id = QStringLiteral("i"), std::optional<QString> room = std::nullopt)
{
    ItemDoPulso i;
    i.titulo = title;
    i.dia = day;
    i.inicio = start;
    i.fim = end;
    i.meu = mine;
    i.tipo = kind;
    i.pendente = pending;
    i.id = id;
    i.sala = room;
    return std::make_shared<const ItemDoPulso>(i);
}

// The chips of a face, in order, as "label | detail".
QStringList chipTexts(const QList<QWidget *> &parts)
{
    // findChildren leaves out the widget it is called on, so a part that is itself a chip is added
    // first and its descendants after it. A chip without a detail gives "label | " with nothing
    // behind the bar.
    QStringList out;
    for (QWidget *w : parts) {
        QList<ChipDoPulso *> chips;
        if (auto *c = qobject_cast<ChipDoPulso *>(w))
            chips << c;
        chips << w->findChildren<ChipDoPulso *>();
        for (ChipDoPulso *c : chips)
            out << c->fieldValues().rotulo + QStringLiteral(" | ") + c->fieldValues().detalhe.value_or(QString());
    }
    return out;
}

// Takes the parts that are chips themselves and does not search inside them, unlike chipTexts().
// The order of the parts is kept, so an index into the result is the chip's place on the face.
QList<ChipDoPulso *> chips(const QList<QWidget *> &parts)
{
    QList<ChipDoPulso *> out;
    for (QWidget *w : parts)
        if (auto *c = qobject_cast<ChipDoPulso *>(w))
            out << c;
    return out;
}

// Looks at the given widgets but not at their children, so a caller holding a whole face has to
// flatten it first, as nowFace() does. Without an empty state the result is an empty string, which
// equals the "" in the data rows.
QString emptyText(const QList<QWidget *> &parts)
{
    for (QWidget *w : parts)
        if (w->objectName() == u"watchEmpty")
            return w->property("icone").toString() + QStringLiteral(": ") + w->accessibleName();
    return {};
}

// A label that was never created adds no separator. That is how "Hi|Mon 10:05" is told from a row
// with a title and no time.
QString textsOf(QWidget *w)
{
    QStringList out;
    for (auto *l : w->findChildren<PulsoLabel *>())
        out << l->text();
    return out.join(QLatin1Char('|'));
}

// The lists returned by the Faces functions belong to the test. Call this last: the chips and
// labels found in the parts are deleted with them.
void destroy(QList<QWidget *> parts)
{
    qDeleteAll(parts);
}

} // namespace

// Lets a list of items be a column of a data table. The macro has to stand at global scope, hence
// its place after the unnamed namespace.
Q_DECLARE_METATYPE(QList<ItemPtr>)

class TestWatchFaces : public QObject
{
    Q_OBJECT

private slots:
    // Language and hour format are process-wide, and the expected texts ("Mon 6 May · 10:00",
    // "14:00") depend on both. They are set once, so a test that changes one must put it back
    // itself.
    void initTestCase()
    {
        L10n::setLanguage(QStringLiteral("en"));
        Hora::setFormat24H(true);
    }
    // An empty optional drops the explicit 12 or 24 hour choice.
    void cleanupTestCase() { Hora::setFormat24H(std::nullopt); }

    // An empty string in the empty, countdown or range column means that the widget must be absent
    // or without text, so one table covers both what shows and what does not.
    void nowFace_data()
    {
        QTest::addColumn<bool>("failed");
        QTest::addColumn<QList<ItemPtr>>("ownItems");
        QTest::addColumn<int>("inUse");
        QTest::addColumn<QString>("empty");     // icon: text of the empty state, or ""
        QTest::addColumn<QString>("countdown"); // the pill's text, or ""
        QTest::addColumn<QString>("range");
        QTest::addColumn<bool>("dateLine");

        QTest::newRow("failed first load") << true << QList<ItemPtr>{} << 0
                                           << "cloud_off: Could not load this section." << "" << "" << false;
        // The item ended at 09:00, an hour before kNow, so it is no longer a candidate for the
        // next item and the face falls back to its empty state.
        QTest::newRow("nothing left today") << false << QList<ItemPtr>{item("a", "2030-05-06", "08:00", "09:00")} << 0
                                            << "done_all: Nothing today." << "" << "" << false;
        // From 10:00 to 10:45 is 45 minutes. This row also has rooms in use, so it is the one in
        // which the footer must appear, reading "2 Rooms in use".
        QTest::newRow("in 45 minutes") << false << QList<ItemPtr>{item("Sync", "2030-05-06", "10:45", "11:30")} << 2
                                       << "" << "45m" << "10:45–11:30" << false;
        // The boundary case: a start equal to now still has a pill, at "0m". With no end time the
        // range is the start alone, without a dash.
        QTest::newRow("starts this minute") << false << QList<ItemPtr>{item("Sync", "2030-05-06", "10:00")} << 0 << ""
                                            << "0m" << "10:00" << false;
        // Started at 09:00 but not over until 11:00, so the item stays on the face while the pill
        // goes: there is nothing left to count down to.
        QTest::newRow("already started") << false << QList<ItemPtr>{item("Sync", "2030-05-06", "09:00", "11:00")} << 0
                                         << "" << "" << "09:00–11:00" << false;
        // An item on another day is told by its date line instead of a countdown, even though its
        // start is less than 24 hours away.
        QTest::newRow("tomorrow: no pill, a date") << false << QList<ItemPtr>{item("Sync", "2030-05-07", "09:00")} << 0
                                                   << "" << "" << "09:00" << true;
        // A failure after a good load keeps the items: the next item still shows.
        QTest::newRow("failed with items kept") << true << QList<ItemPtr>{item("Sync", "2030-05-06", "12:00")} << 0
                                                << "" << "2h" << "12:00" << false;
    }
    // Builds the face once per row and finds its pieces by type or object name. A missing pill or
    // time label is read as an empty string, so absence is compared like a text.
    void nowFace()
    {
        QFETCH(bool, failed);
        QFETCH(QList<ItemPtr>, ownItems);
        QFETCH(int, inUse);
        QFETCH(QString, empty);
        QFETCH(QString, countdown);
        QFETCH(QString, range);
        QFETCH(bool, dateLine);
        Pulso p;
        p.meus = ownItems;
        std::unique_ptr<QWidget> face(Faces::agora(failed, p, kNow, inUse));
        // The Now face is one widget rather than a list of parts, so its descendants are passed as
        // the list in which to look for the empty state.
        QCOMPARE(emptyText(face->findChildren<QWidget *>()), empty);
        auto *pill = face->findChild<PilulaDeContagem *>();
        QCOMPARE(pill ? pill->text() : QString(), countdown);
        auto *time = face->findChild<PulsoLabel *>(QStringLiteral("watchNextTime"));
        QCOMPARE(time ? time->text() : QString(), range);
        QCOMPARE(face->findChild<PulsoLabel *>(QStringLiteral("watchNextDate")) != nullptr, dateLine);
        auto *footer = face->findChild<QWidget *>(QStringLiteral("watchFooter"));
        // The footer must exist exactly when the count is above zero; a "0 Rooms in use" line
        // would fail here.
        QCOMPARE(footer != nullptr, inUse > 0);
        if (footer)
            QCOMPARE(footer->accessibleName(), QStringLiteral("%1 Rooms in use").arg(inUse));
        QCOMPARE(face->findChild<PulsoLabel *>(QStringLiteral("watchClockLine"))->text(),
                 QStringLiteral("Mon 6 May · 10:00"));
        // The mark is the ring and the dot, 21 px high: as wide as it is high (the mark
        // with the word beside it is four times wider).
        QCOMPARE(face->findChild<QWidget *>(QStringLiteral("watchMark"))->size(), QSize(21, 21));
    }

    // Uses 09:00 as now so that the 09:30 item is still ahead. The expected "9:30 AM" has no
    // leading zero, unlike the 24 hour form of the same time.
    void nowFaceFollowsTheHourChoice()
    {
        Hora::setFormat24H(false);
        Pulso p;
        p.meus = {item("Sync", "2030-05-06", "09:30")};
        std::unique_ptr<QWidget> face(Faces::agora(false, p, QDateTime(kNow.date(), QTime(9, 0)), 0));
        QCOMPARE(face->findChild<PulsoLabel *>(QStringLiteral("watchNextTime"))->text(), QStringLiteral("9:30 AM"));
        // initTestCase() does not run again between tests, so the 24 hour format is restored here
        // for the ones that follow.
        Hora::setFormat24H(true);
    }

    void subtitleAndPending()
    {
        Pulso p;
        // An own item of kind "room", still pending, with an id and a room name. The room should
        // join the title after a dot, and the pending state should turn the title orange, as it
        // does for a pending chip on the Today face.
        p.meus = {item("Sync", "2030-05-06", "11:00", "12:00", true, "room", true, "x", QStringLiteral("Agile Space"))};
        std::unique_ptr<QWidget> face(Faces::agora(false, p, kNow, 0));
        auto *title = face->findChild<PulsoLabel *>(QStringLiteral("watchNextTitle"));
        QCOMPARE(title->text(), QStringLiteral("Sync · Agile Space"));
        QCOMPARE(title->colour(), OrvelaWatch::orange());
    }

    // No value means that nothing has arrived yet, which differs from an empty list: roomsFace()
    // expects a failure text for an empty list, while here one loading widget is expected and
    // nothing beside it.
    void loadingWithoutData()
    {
        std::unique_ptr<QWidget> now(Faces::agora(false, std::nullopt, kNow, 0));
        QCOMPARE(now->objectName(), QStringLiteral("watchLoading"));
        for (const QList<QWidget *> &parts : {Faces::hoje({}, std::nullopt, kNow), Faces::salas({}, kNow, std::nullopt),
                                               Faces::avisos({}, std::nullopt, 0), Faces::resumo({}, std::nullopt)}) {
            QCOMPARE(parts.size(), 1);
            QCOMPARE(parts.first()->objectName(), QStringLiteral("watchLoading"));
            destroy(parts);
        }
    }

    void todayFace_data()
    {
        QTest::addColumn<QList<ItemPtr>>("ownItems");
        QTest::addColumn<QList<ItemPtr>>("office");
        QTest::addColumn<QStringList>("chips");
        QTest::addColumn<QString>("empty");
        QTest::addColumn<bool>("nothingLine");

        // Given out of order and with one item already over, so the row fails if the face forgets
        // either to sort or to drop what has ended. The office item at 11:00 must also be merged
        // in ahead of the 15:00 one.
        const QList<ItemPtr> remaining = {item("late", "2030-05-06", "15:00"), item("ended", "2030-05-06", "08:00", "09:00")};
        const QList<ItemPtr> office = {item("office", "2030-05-06", "11:00", std::nullopt, false)};
        QTest::newRow("today's remaining, sorted") << remaining << office
                                                   << QStringList{"office | 11:00", "late | 15:00"} << "" << false;
        QList<ItemPtr> week;
        // Five items, from Tuesday the 7th to Saturday the 11th, one more than the face may list,
        // so Saturday must be cut. The day is padded to two digits to keep the date in ISO form: 7
        // becomes "2030-05-07".
        for (int d = 7; d <= 11; ++d)
            week << item(QStringLiteral("day %1").arg(d), QStringLiteral("2030-05-%1").arg(d, 2, 10, QLatin1Char('0')),
                         QStringLiteral("09:00"));
        QTest::newRow("nothing today, four coming")
            << week << QList<ItemPtr>{}
            << QStringList{"day 7 | Tue · 09:00", "day 8 | Wed · 09:00", "day 9 | Thu · 09:00", "day 10 | Fri · 09:00"}
            << "" << true;
        // Yesterday's item is neither remaining nor coming. The empty state already says that
        // there is nothing, so the separate "nothing today" line must not appear with it.
        QTest::newRow("nothing at all") << QList<ItemPtr>{item("gone", "2030-05-05", "09:00")} << QList<ItemPtr>{}
                                        << QStringList{} << "done_all: Nothing today." << false;
    }
    void todayFace()
    {
        QFETCH(QList<ItemPtr>, ownItems);
        QFETCH(QList<ItemPtr>, office);
        // Inside this function the fetched column hides the chips() helper of the same name; the
        // comparison goes through chipTexts().
        QFETCH(QStringList, chips);
        QFETCH(QString, empty);
        QFETCH(bool, nothingLine);
        Pulso p;
        p.meus = ownItems;
        p.escritorio = office;
        const QList<QWidget *> parts = Faces::hoje({}, p, kNow);
        QCOMPARE(chipTexts(parts), chips);
        QCOMPARE(emptyText(parts), empty);
        bool line = false;
        for (QWidget *w : parts)
            line = line || w->objectName() == u"watchNothingToday";
        QCOMPARE(line, nothingLine);
        destroy(parts);
    }

    // A chip reacts when its item is the user's own room booking and has an id. The four items
    // cover a confirmed booking, a pending one, somebody else's visit and an own booking without
    // an id; all start after kNow, so four chips are expected.
    void todayOnlyOwnRoomBookingsReact()
    {
        Pulso p;
        const ItemPtr own = item("own room", "2030-05-06", "11:00", "12:00", true, "room", false, "rb1");
        const ItemPtr pending = item("pending room", "2030-05-06", "11:30", "12:00", true, "room", true, "rb2");
        const ItemPtr visit = item("office visit", "2030-05-06", "11:00", std::nullopt, false);
        const ItemPtr noId = item("own, no id", "2030-05-06", "12:00", std::nullopt, true, "room", false, std::nullopt);
        p.meus = {own, pending, noId};
        p.escritorio = {visit};
        ItemPtr tapped;
        const QList<QWidget *> parts = Faces::hoje([&tapped](ItemPtr i) { tapped = i; }, p, kNow);
        const auto cs = chips(parts);
        QCOMPARE(cs.size(), 4);
        // Two of the items start at 11:00, so chips are looked up by label and the test does not
        // depend on how a tie is ordered. The labels must stay distinct, or one entry would
        // replace another.
        QHash<QString, ChipDoPulso *> byLabel;
        for (auto *c : cs)
            byLabel.insert(c->fieldValues().rotulo, c);
        QVERIFY(byLabel["own room"]->fieldValues().seta && byLabel["own room"]->fieldValues().aoTocar);
        QVERIFY(!byLabel["office visit"]->fieldValues().seta && !byLabel["office visit"]->fieldValues().aoTocar);
        QVERIFY(!byLabel["own, no id"]->fieldValues().aoTocar);
        // Colour carries the state: blue for an own confirmed booking, orange for a pending one,
        // dim white for what belongs to the office.
        QCOMPARE(byLabel["own room"]->fieldValues().cor, OrvelaWatch::blue());
        QCOMPARE(byLabel["pending room"]->fieldValues().cor, OrvelaWatch::orange());
        QCOMPARE(byLabel["office visit"]->fieldValues().cor, OrvelaWatch::branco(0.35));
        byLabel["own room"]->fieldValues().aoTocar();
        // Compares addresses, so the callback has to pass on the same shared item and not an equal
        // copy.
        QCOMPARE(tapped, own);
        destroy(parts);
    }

    void roomsFace()
    {
        SalaDoPulso busy;
        busy.sala = QStringLiteral("CONFERENCE_ROOM");
        busy.rotulo = QStringLiteral("Conference Room");
        // This booking spans kNow, so the room is busy and its detail names the end, "→ 11:00".
        busy.ocupadas = {{"09:30", "11:00"}};
        SalaDoPulso freeUntil;
        freeUntil.rotulo = QStringLiteral("Agile Space");
        // The booking lies ahead of kNow, so the room is free now and its detail is the time at
        // which that stops, 14:00. A room without bookings reads "Free" instead.
        freeUntil.ocupadas = {{"14:00", "15:00"}};
        SalaDoPulso freeAllDay;
        freeAllDay.rotulo = QStringLiteral("Thinking Space");
        const QString tappedBefore;
        QString tapped;
        const QList<QWidget *> parts =
            Faces::salas([&tapped](const SalaDoPulso &s) { tapped = s.rotulo; }, kNow, QList<SalaDoPulso>{busy, freeUntil, freeAllDay});
        QCOMPARE(chipTexts(parts), (QStringList{"Conference Room | → 11:00", "Agile Space | 14:00", "Thinking Space | Free"}));
        const auto cs = chips(parts);
        QCOMPARE(cs[0]->fieldValues().cor, OrvelaWatch::orange());
        QCOMPARE(cs[1]->fieldValues().cor, OrvelaWatch::green());
        QVERIFY(cs[2]->fieldValues().seta);
        cs[1]->fieldValues().aoTocar();
        QCOMPARE(tapped, QStringLiteral("Agile Space"));
        PulsoLabel *total = nullptr;
        for (QWidget *w : parts)
            if (w->objectName() == u"watchFreeRooms")
                total = static_cast<PulsoLabel *>(w);
        QVERIFY(total);
        // The room that is free until 14:00 counts as free just like the one without bookings; the
        // busy one does not.
        QCOMPARE(total->text(), QStringLiteral("2 Free"));
        destroy(parts);

        // No rooms is a failure to show, never "0 Free".
        const QList<QWidget *> none = Faces::salas({}, kNow, QList<SalaDoPulso>{});
        QCOMPARE(emptyText(none), QStringLiteral("cloud_off: Could not load this section."));
        // The failure text stands alone, without the total line that the filled face carries.
        QCOMPARE(none.size(), 1);
        destroy(none);
    }

    void alertsFace_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("unreadFrom"); // alerts from this index on are unread
        QTest::addColumn<int>("rows");
        QTest::addColumn<bool>("markAll");
        // Alerts 0 to 7 are read and 8 to 11 unread, while eight rows are shown. The first unread
        // alert lies past the last row, so the chip must follow the unread count and not the rows
        // on screen.
        QTest::newRow("twelve, ninth unread") << 12 << 8 << 8 << true;
        // The index lies past the end of the list, so no alert is unread and the chip has no
        // reason to show.
        QTest::newRow("all read") << 3 << 99 << 3 << false;
        QTest::newRow("none") << 0 << 0 << 0 << false;
    }
    void alertsFace()
    {
        QFETCH(int, count);
        QFETCH(int, unreadFrom);
        QFETCH(int, rows);
        QFETCH(bool, markAll);
        QJsonArray alerts;
        int unread = 0;
        for (int i = 0; i < count; ++i) {
            // The alerts go in as JSON and through WatchNotice::listOf(), so the field names and
            // the wrapping "avisos" key are tested along with the face.
            alerts.append(QJsonObject{{"title", QStringLiteral("Alert %1").arg(i)},
                                      {"createdAt", "2030-05-06T08:15:00.000Z"},
                                      {"isRead", i < unreadFrom}});
            unread += i < unreadFrom ? 0 : 1;
        }
        int marked = 0;
        const QList<QWidget *> parts =
            Faces::avisos([&marked] { ++marked; }, WatchNotice::listOf(QJsonObject{{"avisos", alerts}}), unread);
        int found = 0;
        ChipDoPulso *chip = nullptr;
        for (QWidget *w : parts) {
            found += w->objectName() == u"watchAlertRow" ? 1 : 0;
            // The chip sits inside one of the parts, so each part is searched until it is found;
            // findChild does not consider the part itself.
            if (!chip)
                chip = w->findChild<ChipDoPulso *>(QStringLiteral("watchMarkAllRead"));
        }
        QCOMPARE(found, rows);
        QCOMPARE(chip != nullptr, markAll);
        if (chip) {
            chip->fieldValues().aoTocar();
            QCOMPARE(marked, 1);
        }
        if (count == 0)
            QCOMPARE(emptyText(parts), QStringLiteral("notifications_none: All caught up!"));
        else
            QVERIFY(parts.first()->property("lido").toBool() == (0 < unreadFrom));
        destroy(parts);
    }

    // The fields deliberately mix types: two whole numbers, a number written as text and a
    // fraction. The cards are collected part by part, so their order is checked along with their
    // counts.
    void summaryFace()
    {
        bool menu = false;
        const QList<QWidget *> parts = Faces::resumo([&menu] { menu = true; },
                                                     WatchSummary::fromJson(QJsonObject{
                                                         {"livres", "3"}, {"reunioes", 2}, {"aguardam", 1.5}, {"pessoas", 40}}));
        QStringList cards;
        for (QWidget *w : parts)
            for (auto *c : w->findChildren<QWidget *>(QStringLiteral("watchCard")))
                cards << c->accessibleName();
        // A text or a fraction counts 0.
        QCOMPARE(cards, (QStringList{"0 Free", "2 Meeting", "0 Pending", "40 At Orvela"}));
        ChipDoPulso *chip = nullptr;
        for (QWidget *w : parts)
            if (w->objectName() == u"watchMenuChip")
                chip = static_cast<ChipDoPulso *>(w);
        QVERIFY(chip && chip->fieldValues().seta);
        chip->fieldValues().aoTocar();
        QVERIFY(menu);
        destroy(parts);
    }

    // An alert's time is shown on the watch's one clock, the venue's, like the Now face's
    // time and every countdown, whatever the machine's zone: a venue across the date line
    // shows the next day's weekday.
    void alertTimesFollowTheWatchsClock_data()
    {
        QTest::addColumn<QString>("zone");
        QTest::addColumn<QDate>("day");
        QTest::addColumn<QString>("time");
        // The same instant, 13:05 UTC, in three zones: three hours back gives 10:05, and fourteen
        // hours ahead gives 03:05 on the 7th.
        QTest::newRow("the venue's own zone") << "America/Sao_Paulo" << QDate(2030, 5, 6) << "10:05";
        QTest::newRow("east of the date line") << "Pacific/Kiritimati" << QDate(2030, 5, 7) << "03:05";
        QTest::newRow("UTC") << "UTC" << QDate(2030, 5, 6) << "13:05";
    }
    void alertTimesFollowTheWatchsClock()
    {
        QFETCH(QString, zone);
        QFETCH(QDate, day);
        QFETCH(QString, time);
        // The zone is shared by the whole process. The guard is set right after the change because
        // a failing QCOMPARE returns from the function at once, and the zone must be reset then
        // too.
        VenueClock::setZone(QTimeZone(zone.toLatin1()));
        const auto restore = qScopeGuard([] { VenueClock::setZone(QTimeZone()); });
        const QList<QWidget *> parts = Faces::avisos(
            {}, QList<WatchNotice>{WatchNotice::fromJson({{"title", "Hi"}, {"createdAt", "2030-05-06T13:05:00.000Z"}})}, 1);
        // The weekday and time are formatted by Hora on both sides of the comparison, so this
        // tests the conversion to the venue's zone and not the wording.
        QCOMPARE(textsOf(parts.first()), QStringLiteral("Hi|") + Hora::diaDaSemanaCurto(day) + u' ' + Hora::mostrar(time));
        destroy(parts);
    }

    void alertRowShowsWhen()
    {
        // The time cannot be parsed, yet the alert must still get its row; the tags in the title
        // must come through as literal characters.
        const QList<QWidget *> parts =
            Faces::avisos({}, QList<WatchNotice>{WatchNotice::fromJson({{"title", "<b>Hi</b>"}, {"createdAt", "not a date"}})}, 1);
        QCOMPARE(textsOf(parts.first()), QStringLiteral("<b>Hi</b>")); // plain text, no time
        destroy(parts);
    }
};

// Supplies main() with a QApplication, which the widgets need. The moc output is included below
// because the Q_OBJECT class is defined in this source file.
QTEST_MAIN(TestWatchFaces)
#include "tst_watch_faces.moc"
