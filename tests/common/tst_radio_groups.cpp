// Every group of exclusive choices outside the booking flow, by keys alone in the whole
// signed-in window against the stand-in: the group is one Tab stop, Tab enters on the
// chosen item (the first open one when none is chosen) and leaves the group at once,
// the arrow keys move among the items (Left and Right swapped right to left), and they
// choose as they move unless choosing asks the service for something, where Space
// chooses. A screen reader hears each item as a radio button with its checked state.
#include "app_start.h"
#include "screens/dashboards/dashboard_screen.h"
#include "screens/kiosk/kiosk_screen.h"
#include "screens/rooms/rooms_screen.h"
#include "services/kiosk/kiosk_clock.h"
#include "services/ui/router/root_navigator.h"
#include "support/key_walk.h"
#include "support/test_support.h"
#include "support/program_fixture.h"
#include "support/standin_app.h"
#include "widgets/areas/agenda_builder.h"
#include "widgets/areas/area_feedback_card.h"
#include "widgets/common/adaptive_panel.h"
#include "widgets/common/keyboard_access.h"
#include "widgets/dashboards/dashboard_advanced.h"
#include "widgets/profile/profile_drawer.h"
#include "widgets/rooms/rooms_ui.h"
#include "utils/venue_clock.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QtTest>

using testsupport::focusDescription;
using testsupport::press;
using testsupport::reach;

namespace {

bool checked(const QWidget *w)
{
    QAccessibleInterface *iface = w ? QAccessible::queryAccessibleInterface(const_cast<QWidget *>(w)) : nullptr;
    return iface && iface->state().checked;
}

bool isOpen(const QWidget *w)
{
    return w->isVisible() && w->isEnabled();
}

} // namespace

class TestRadioGroups : public QObject, public testsupport::SignedInProgram
{
    Q_OBJECT

    QString m_scope;
    QStringList m_names;

    // The scope the group's items are looked up in (an area's card of the feedback,
    // whose stars share their names with the other areas').
    QWidget *scope() const
    {
        if (m_scope.isEmpty())
            return window.get();
        for (QWidget *w : window->findChildren<QWidget *>(m_scope))
            if (w->isVisible())
                return w;
        return nullptr;
    }

    // The group's items as shown now, in order; looked up anew each time, since a group
    // may be drawn again when the choice changes.
    QList<QAbstractButton *> items() const
    {
        QList<QAbstractButton *> out;
        QWidget *root = scope();
        if (!root)
            return out;
        const bool prefix = m_names.size() == 1 && m_names.first().endsWith(u'*');
        for (QAbstractButton *b : root->findChildren<QAbstractButton *>()) {
            if (!b->isVisible())
                continue;
            if (prefix ? b->objectName().startsWith(m_names.first().chopped(1)) : m_names.contains(b->objectName()))
                out << b;
        }
        if (!prefix) // in the order named
            std::sort(out.begin(), out.end(), [this](QAbstractButton *a, QAbstractButton *b) {
                return m_names.indexOf(a->objectName()) < m_names.indexOf(b->objectName());
            });
        return out;
    }

    QAbstractButton *item(const QString &name) const
    {
        for (QAbstractButton *b : items())
            if (b->objectName() == name)
                return b;
        return nullptr;
    }

    QAbstractButton *focusedItem() const
    {
        for (QAbstractButton *b : items())
            if (b == QApplication::focusWidget())
                return b;
        return nullptr;
    }

    bool focusOn(const QString &name) const
    {
        const QAbstractButton *f = focusedItem();
        return f && f->objectName() == name;
    }

    QString chosenName() const
    {
        for (QAbstractButton *b : items())
            if (checked(b))
                return b->objectName();
        return {};
    }

    int requestsUnder(const QString &prefix) const
    {
        int n = 0;
        for (const auto &r : fx->server().receivedRequests())
            n += r.path().startsWith(prefix);
        return n;
    }

    // The dashboard draws its tabs' content again as each of its loads answers, which can
    // take the focus off the tab row; a walk waits until the shown tab has all it loads
    // (a quiet spell on the wire is no such sign on a slower build).
    bool dashboardLoaded() const
    {
        auto *dashboard = shown<DashboardScreen>();
        if (!dashboard)
            return true;
        if (!dashboard->statistics() && !dashboard->errorText())
            return false;
        Dashboards::DashboardAdvanced *advanced = dashboard->advancedPanel();
        if (dashboard->selectedTab() != 1 || !advanced)
            return true;
        return !advanced->loadingNow() && (advanced->supportMetrics() || advanced->supportError());
    }

    // Opens what holds the group: a route, then the steps a user takes to it.
    void openGroup(const QString &route, const QString &setup)
    {
        if (!route.isEmpty()) {
            nav()->go(route);
            QTRY_COMPARE(nav()->currentLocation(), route);
            settle();
            QTRY_VERIFY(dashboardLoaded());
        }
        if (setup == QLatin1String("dashboard") || setup == QLatin1String("dashboardFilters")) {
            QVERIFY(reach(QStringLiteral("dashboardTabSimple")));
            press(Qt::Key_Right);
            press(Qt::Key_Space);
            settle();
            QTRY_VERIFY(dashboardLoaded());
            if (setup == QLatin1String("dashboardFilters")) {
                QVERIFY(reach(QStringLiteral("dashboardFiltersButton")));
                press(Qt::Key_Return);
                settle();
            }
        } else if (setup == QLatin1String("notifications")) {
            QVERIFY(reach(QStringLiteral("notificationBellButton")));
            press(Qt::Key_Return);
            QTRY_VERIFY(topPanel() && testsupport::focusWithin(topPanel()));
            settle();
        } else if (setup == QLatin1String("emoji")) {
            QVERIFY(reach(QStringLiteral("ticketChatEmojiButton")));
            press(Qt::Key_Space);
            settle();
        } else if (setup == QLatin1String("profile")) {
            QVERIFY(reach(QStringLiteral("profileButton")));
            press(Qt::Key_Return);
            QTRY_VERIFY(shown<ProfileDrawer>());
            QTRY_VERIFY(testsupport::focusWithin(topPanel()));
            settle();
        } else if (setup == QLatin1String("agenda")) {
            auto *agenda = new AgendaBuilder(QStringLiteral("b-approved"), true, nav()->currentPage());
            agenda->resize(560, 700);
            agenda->show();
            QTRY_VERIFY(!agenda->isLoading());
            QPushButton *add = nullptr;
            QTRY_VERIFY((add = agenda->findChild<QPushButton *>(QStringLiteral("agendaAdd"))) && add->isVisible());
            add->setFocus(Qt::TabFocusReason);
            press(Qt::Key_Return);
            QTRY_VERIFY(topPanel() && topPanel()->findChild<QWidget *>(QStringLiteral("agendaTitle")));
            settle();
        } else if (setup == QLatin1String("feedback")) {
            auto *card = new AreaFeedbackCard(QStringLiteral("b-feedback-done"), nav()->currentPage());
            card->resize(560, 900);
            QSignalSpy loaded(card, &AreaFeedbackCard::feedbackLoaded);
            QVERIFY(!card->isLoading() || loaded.wait(10000));
            QTRY_VERIFY(card->isVisible());
        } else if (setup == QLatin1String("rooms")) {
            RoomsScreen *rooms = nullptr;
            QTRY_VERIFY((rooms = shown<RoomsScreen>()) && !rooms->isLoading());
        } else if (setup == QLatin1String("kiosk")) {
            KioskScreen *kiosk = nullptr;
            QTRY_VERIFY((kiosk = shown<KioskScreen>()) && !kiosk->isLoading());
        }
    }

private Q_SLOTS:
    void initTestCase()
    {
        // Animations, page transitions and drawer delays end at once.
        testsupport::switchOffDelays();
        KeyboardAccess::install();
        AgendaBuilder::setPickers({}, {});
    }

    void cleanup()
    {
        stopProgram();
        VenueClock::setClock({});
        QApplication::setLayoutDirection(Qt::LeftToRight);
        QTRY_COMPARE(AppStart::detachedRunning(), 0);
    }

    void oneStopArrowsMove_data()
    {
        QTest::addColumn<QString>("login");
        QTest::addColumn<QString>("route");
        QTest::addColumn<QString>("setup");
        QTest::addColumn<QString>("scope");
        QTest::addColumn<QStringList>("names"); // the items in order, or one prefix ending in '*'
        QTest::addColumn<QString>("chosen");    // chosen at the start; empty: none, Tab enters on the first
        QTest::addColumn<bool>("choosesOnMove");
        QTest::addColumn<QString>("sends");     // the service path a choice asks, when it asks one
        QTest::addColumn<bool>("rightToLeft");

        QTest::newRow("calendar view") << "marco.manager" << "/app/book/engagement?draftId=none" << "" << ""
                                       << QStringList{"calendarMonthToggle", "calendarYearToggle"}
                                       << "calendarMonthToggle" << true << "" << false;
        QTest::newRow("invitation filters") << "ana.admin" << "/app/invitations" << "" << ""
                                            << QStringList{"invitationFilter_*"} << "invitationFilter_all" << true
                                            << "" << false;
        QTest::newRow("invitation filters, right to left")
            << "ana.admin" << "/app/invitations" << "" << "" << QStringList{"invitationFilter_*"}
            << "invitationFilter_all" << true << "" << true;
        QTest::newRow("area queue counters") << "mira.multi" << "/app/my-area" << "" << ""
                                             << QStringList{"areaCounterWaiting", "areaCounterSigned"}
                                             << "areaCounterWaiting" << true << "" << false;
        QTest::newRow("agenda block room") << "mira.multi" << "" << "agenda" << "agendaBlockDialog"
                                           << QStringList{"agendaRoom_*"} << "agendaRoom_none" << true << "" << false;
        QTest::newRow("feedback stars, unrated") << "ueli.user" << "" << "feedback" << "feedbackArea_MARKETING"
                                                 << QStringList{"feedbackStar*"} << "" << true << "" << false;
        QTest::newRow("feedback stars, rated") << "ueli.user" << "" << "feedback" << "feedbackArea_BUSINESS"
                                               << QStringList{"feedbackStar*"} << "feedbackStar5" << true << ""
                                               << false;
        QTest::newRow("kiosk start times") << "kiosk.lobby" << "/kiosk/BRIEFING_ROOM" << "kiosk" << ""
                                           << QStringList{"kioskSlot_*"} << "" << true << "" << false;
        QTest::newRow("kiosk durations") << "kiosk.lobby" << "/kiosk/BRIEFING_ROOM" << "kiosk" << ""
                                         << QStringList{"kioskDuration_*"} << "kioskDuration_30" << true << ""
                                         << false;
        // Choosing asks the service: the arrows only move, Space chooses.
        QTest::newRow("dashboard kind") << "ana.admin" << "/app/dashboard" << "dashboardFilters" << ""
                                        << QStringList{"kindChip_*"} << "kindChip_all" << false
                                        << "/api/dashboard/stats" << false;
        QTest::newRow("dashboard period") << "ana.admin" << "/app/dashboard" << "dashboardFilters" << ""
                                          << QStringList{"periodChip_*"} << "periodChip_6months" << false
                                          << "/api/dashboard/stats" << false;
        QTest::newRow("area metrics period") << "ana.admin" << "/app/dashboard" << "dashboard" << ""
                                             << QStringList{"areaPeriodChip_*"} << "areaPeriodChip_180" << false
                                             << "/api/area-feedback/metrics/summary" << false;
        // A Tuesday: the days before it and Saturday cannot be chosen.
        QTest::newRow("room days") << "ueli.user" << "/app/book/rooms" << "rooms" << "roomsScreen"
                                   << QStringList{"dayCell*"} << "dayCell2" << false << "/api/rooms/availability/"
                                   << false;
        QTest::newRow("dashboard tabs") << "ana.admin" << "/app/dashboard" << "" << ""
                                        << QStringList{"dashboardTabSimple", "dashboardTabAdvanced"}
                                        << "dashboardTabSimple" << false << "/api/dashboard/stats" << false;
        // Rows of tabs that only show what is loaded choose as the arrows move.
        QTest::newRow("area tabs") << "mira.multi" << "/app/my-area" << "" << "" << QStringList{"areaTab_*"}
                                   << "areaTab_MARKETING" << true << "" << false;
        QTest::newRow("notification kinds") << "mira.multi" << "" << "notifications" << ""
                                            << QStringList{"tab_*"} << "tab_ALL" << true << "" << false;
        QTest::newRow("emoji categories") << "ueli.user" << "/app/support/t-1" << "emoji" << ""
                                          << QStringList{"emojiCategory*"} << "emojiCategory0" << true << ""
                                          << false;
        QTest::newRow("profile role") << "mira.multi" << "" << "profile" << ""
                                      << QStringList{"roleSegment_*"} << "roleSegment_MANAGER" << false
                                      << "/api/auth/switch-role" << false;
    }

    void oneStopArrowsMove()
    {
        QFETCH(QString, login);
        QFETCH(QString, route);
        QFETCH(QString, setup);
        QFETCH(QString, scope);
        QFETCH(QStringList, names);
        QFETCH(QString, chosen);
        QFETCH(bool, choosesOnMove);
        QFETCH(QString, sends);
        QFETCH(bool, rightToLeft);
        m_scope = scope;
        m_names = names;

        testsupport::ProgramStart start;
        if (setup == QLatin1String("kiosk") || setup == QLatin1String("rooms")) {
            const QDateTime now = testsupport::weekdayAhead();
            VenueClock::setClock([now] { return now; });
            start.service = std::make_shared<standin::StandinService>();
            start.service->setClock([now] { return now.toUTC(); });
        }
        startProgram(start);
        if (rightToLeft)
            QApplication::setLayoutDirection(Qt::RightToLeft);
        signIn(login);
        openGroup(route, setup);
        if (QTest::currentTestFailed())
            return;

        // A group shown with what it loads (the notifications' kinds) appears when that answers.
        QTRY_VERIFY2(items().size() >= 2, qPrintable(QString::number(items().size())));
        QList<QAbstractButton *> group = items();
        for (QAbstractButton *b : group) {
            QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(b);
            // A row of tabs is one Tab stop walked by the arrows too.
            QVERIFY2(iface->role() == QAccessible::RadioButton || iface->role() == QAccessible::PageTab,
                     qPrintable(b->objectName()));
            QVERIFY2(iface->state().checkable, qPrintable(b->objectName()));
            QVERIFY2(!iface->text(QAccessible::Name).isEmpty(), qPrintable(b->objectName()));
        }
        QCOMPARE(chosenName(), chosen);
        // By name: a group drawn anew after a choice has new items of the same names.
        QStringList opened;
        for (QAbstractButton *b : group)
            if (isOpen(b))
                opened << b->objectName();
        QVERIFY(opened.size() >= 2);
        const QString entry = chosen.isEmpty() ? opened.first() : chosen;

        // One Tab stop: a walk round the window (or the open panel) meets the group once,
        // on the chosen item.
        QStringList met;
        for (int i = 0; i < 160; ++i) {
            press(Qt::Key_Tab);
            if (QAbstractButton *f = focusedItem(); f && !met.contains(f->objectName()))
                met << f->objectName();
        }
        QCOMPARE(met, QStringList{entry});
        for (int i = 0; i < 160 && !focusOn(entry); ++i)
            press(Qt::Key_Tab);
        // Tab leaves the group at once; Shift+Tab comes back on the same item.
        QVERIFY2(focusOn(entry), qPrintable(focusDescription()));
        press(Qt::Key_Tab);
        QVERIFY2(!focusedItem(), qPrintable(focusDescription()));
        press(Qt::Key_Tab, Qt::ShiftModifier);
        QVERIFY2(focusOn(entry), qPrintable(focusDescription()));
        // The keyboard's mark is on it (the shared ring, or the item's own mark).
        QVERIFY(KeyboardAccess::focusRingShown(focusedItem()) || focusedItem()->property("ownFocusMark").toBool());

        const int before = sends.isEmpty() ? 0 : requestsUnder(sends);
        const int forward = rightToLeft ? Qt::Key_Left : Qt::Key_Right;
        // End and Home go to the ends of the group, past the items that cannot be chosen.
        const QString last = opened.last();
        const QString first = opened.first();
        press(Qt::Key_End);
        QTRY_VERIFY2(focusOn(last), qPrintable(focusDescription()));
        if (choosesOnMove)
            QTRY_COMPARE(chosenName(), last);
        press(Qt::Key_Home);
        QTRY_VERIFY2(focusOn(first), qPrintable(focusDescription()));
        if (choosesOnMove)
            QTRY_COMPARE(chosenName(), first);
        // An arrow steps to the next item.
        QString target = first;
        if (chosenName() == first) {
            target = opened.at(1);
            press(forward);
            QTRY_VERIFY2(focusOn(target), qPrintable(focusDescription()));
            // A step the other way at the start stays put.
            press(rightToLeft ? Qt::Key_Right : Qt::Key_Left);
            QTRY_VERIFY2(focusOn(first), qPrintable(focusDescription()));
            press(forward);
            QTRY_VERIFY2(focusOn(target), qPrintable(focusDescription()));
        }
        // The arrows' moves show the keyboard's mark as Tab does.
        QVERIFY2(KeyboardAccess::focusRingShown(focusedItem()) || focusedItem()->property("ownFocusMark").toBool(),
                 qPrintable(focusDescription()));
        shot(QString::fromLatin1(QTest::currentDataTag()).replace(QRegularExpression(QStringLiteral("[^a-z]+")),
                                                                 QStringLiteral("-")));
        if (choosesOnMove) {
            QTRY_COMPARE(chosenName(), target);
        } else {
            // Moving asked nothing of the service; Space chooses.
            settle();
            QCOMPARE(chosenName(), chosen);
            QCOMPARE(requestsUnder(sends), before);
            press(Qt::Key_Space);
            QTRY_VERIFY(requestsUnder(sends) > before);
            settle();
            QTRY_VERIFY(dashboardLoaded());
        }
        // Where the group stays after the choice, the stop went with the choice: Tab
        // away and back lands on the item chosen.
        if (!item(target))
            return;
        QTRY_COMPARE(chosenName(), target);
        QTRY_VERIFY2(focusOn(target), qPrintable(focusDescription()));
        press(Qt::Key_Tab);
        QVERIFY2(!focusedItem(), qPrintable(focusDescription()));
        press(Qt::Key_Tab, Qt::ShiftModifier);
        QVERIFY2(focusOn(target), qPrintable(focusDescription()));
    }
};

QTEST_MAIN(TestRadioGroups)
#include "tst_radio_groups.moc"
