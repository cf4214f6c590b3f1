// Check boxes reached by keys, in the whole signed-in window against the stand-in: the
// booking edit form's audience ticks, the user administration's role ticks and the
// budget's partner box each show the app's accent ring round the whole box, with room
// between the ring and the tick and its text, and nothing else of a focus mark (the
// style's faint dotted line round the text) inside the ring. In both themes.
#include "l10n/l10n.h"
#include "models/booking.h"
#include "models/user.h"
#include "providers/theme_provider.h"
#include "screens/admin/users_screen.h"
#include "screens/booking/booking_form_screen.h"
#include "services/api_service.h"
#include "services/calendar/ui/calendar_hooks.h"
#include "services/ui/router/root_navigator.h"
#include "support/key_walk.h"
#include "support/program_fixture.h"
#include "support/standin_app.h"
#include "support/test_support.h"
#include "widgets/admin/manage_roles_dialog.h"
#include "widgets/areas/budget_panel.h"
#include "widgets/common/adaptive_panel.h"
#include "widgets/common/keyboard_access.h"
#include "widgets/common/palette_colors.h"
#include "widgets/common/toast_notification.h"

#include <QCheckBox>
#include <QImage>
#include <QPushButton>
#include <QtTest>

using testsupport::focusDescription;
using testsupport::press;
using testsupport::reach;
using testsupport::runTask;

class TestTickFocusRing : public QObject, public testsupport::SignedInProgram
{
    Q_OBJECT

    // How far in from the box's edges the ring reaches: its 2 px line and the thin line
    // of the page's colour inside it.
    static constexpr int kRingBand = 4;
    // Past the ring's round corners too.
    static constexpr int kClearOfCorners = 6;

    static QWidget *focused() { return QApplication::focusWidget(); }

    // The booking edit form, opened as the calendar opens it, and its audience dialog
    // opened by keys; the keyboard on one of its ticks.
    QCheckBox *audienceTick()
    {
        const Booking booking = Booking::fromJson(runTask(ApiService::instance().getBookingById(QStringLiteral("b-created"))));
        CalendarHooks::instance().openForm(window.get(), booking, QTime(9, 0), [](bool) {});
        BookingFormScreen *form = nullptr;
        [&] { QTRY_VERIFY((form = shown<BookingFormScreen>())); }();
        if (!form)
            return nullptr;
        settle();
        if (!reach(QStringLiteral("formTargetAudience"), form))
            return nullptr;
        press(Qt::Key_Return);
        QWidget *dialog = nullptr;
        [&] {
            QTRY_VERIFY((dialog = window->findChild<QWidget *>(QStringLiteral("targetAudienceDialog")))
                        && dialog->isVisible());
        }();
        return dialog ? qobject_cast<QCheckBox *>(reach(QStringLiteral("audience_PARTNERS"), dialog)) : nullptr;
    }

    // The users page from the side menu, a user's roles dialog opened from the card's
    // button by keys, the keyboard on one of its ticks.
    QCheckBox *roleTick()
    {
        if (!reach(QStringLiteral("sideMenuItem"), nullptr, QStringLiteral("Users")))
            return nullptr;
        press(Qt::Key_Return);
        [&] {
            QTRY_COMPARE(nav()->currentLocation(), QStringLiteral("/app/users"));
            QTRY_VERIFY(shown<UsersScreen>() && !shown<UsersScreen>()->users().isEmpty());
        }();
        settle();
        // The cards' actions are one Tab stop; Down goes from card to card, Home and
        // Right along a card's row (a pending user's card has no roles button).
        const QStringList actions{QStringLiteral("approveButton"),       QStringLiteral("rejectButton"),
                                  QStringLiteral("manageRolesButton"),   QStringLiteral("manageAreasButton"),
                                  QStringLiteral("resetPasswordButton"), QStringLiteral("deleteUserButton")};
        const QString opener = QStringLiteral("manageRolesButton");
        const auto on = [&](const QString &name) { return focused() && focused()->objectName() == name; };
        for (int i = 0; i < 80 && !(focused() && actions.contains(focused()->objectName())); ++i)
            press(Qt::Key_Tab);
        for (int card = 0; card < 20 && !on(opener); ++card) {
            press(Qt::Key_Home);
            for (int i = 0; i < 8 && !on(opener); ++i)
                press(Qt::Key_Right);
            if (!on(opener))
                press(Qt::Key_Down);
        }
        [&] { QVERIFY2(on(opener), qPrintable(focusDescription())); }();
        if (!on(opener))
            return nullptr;
        press(Qt::Key_Return);
        AdminUi::ManageRolesDialog *dialog = nullptr;
        [&] { QTRY_VERIFY((dialog = shown<AdminUi::ManageRolesDialog>())); }();
        if (!dialog)
            return nullptr;
        // The roles are one Tab stop, walked by the arrows: from the first down to SUPPORT.
        QWidget *first = focused() && focused()->objectName() == u"roleTick_ADMIN"
                             ? focused()
                             : reach(QStringLiteral("roleTick_ADMIN"), dialog);
        if (!first)
            return nullptr;
        press(Qt::Key_Down);
        press(Qt::Key_Down);
        return focused() && focused()->objectName() == u"roleTick_SUPPORT" ? qobject_cast<QCheckBox *>(focused())
                                                                         : nullptr;
    }

    // A budget item's dialog, opened by keys from the budget's Declare button; the
    // keyboard on its partner box.
    QCheckBox *partnerBox()
    {
        auto *budget = new BudgetPanel(QStringLiteral("b-approved"), QStringLiteral("TECH_DESIGN"), nav()->currentPage());
        budget->resize(560, 700);
        budget->show();
        [&] { QTRY_VERIFY(!budget->isLoading()); }();
        QPushButton *declare = nullptr;
        [&] {
            QTRY_VERIFY((declare = budget->findChild<QPushButton *>(QStringLiteral("budgetDeclare")))
                        && declare->isVisible() && declare->isEnabled());
        }();
        if (!declare)
            return nullptr;
        declare->setFocus(Qt::TabFocusReason);
        press(Qt::Key_Return);
        [&] { QTRY_VERIFY(topPanel() && topPanel()->findChild<QWidget *>(QStringLiteral("budgetNeedsPartner"))); }();
        AdaptivePanel *dialog = topPanel();
        return dialog ? qobject_cast<QCheckBox *>(reach(QStringLiteral("budgetNeedsPartner"), dialog)) : nullptr;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QStandardPaths::setTestModeEnabled(true);
        L10n::setLanguage(QStringLiteral("en"));
        // Animations, page transitions and drawer delays end at once.
        testsupport::switchOffDelays();
        ToastNotification::setScheduler([](auto, QObject *, std::function<void()>) {});
        KeyboardAccess::install();
    }

    void cleanup()
    {
        stopProgram();
        CalendarHooks::reset();
    }

    void ringGoesRoundATickReachedByKeys_data()
    {
        QTest::addColumn<QString>("where");
        QTest::addColumn<QString>("login");
        QTest::addColumn<bool>("dark");
        for (const bool dark : {true, false}) {
            const char *theme = dark ? "dark" : "light";
            QTest::addRow("booking form audience, %s", theme) << QStringLiteral("audience") << QStringLiteral("ueli.user") << dark;
            QTest::addRow("user roles, %s", theme) << QStringLiteral("roles") << QStringLiteral("ana.admin") << dark;
            QTest::addRow("budget partner, %s", theme) << QStringLiteral("partner") << QStringLiteral("mira.multi") << dark;
        }
    }
    void ringGoesRoundATickReachedByKeys()
    {
        QFETCH(QString, where);
        QFETCH(QString, login);
        QFETCH(bool, dark);
        testsupport::ProgramStart start;
        start.themeProvider = &ThemeProvider::instance();
        startProgram(start);
        signIn(login);
        useTheme(dark);
        QTRY_COMPARE(Palette::isDarkTheme(window.get()), dark);
        settle();
        QCheckBox *box = where == u"audience" ? audienceTick() : where == u"roles" ? roleTick() : partnerBox();
        QVERIFY2(box, qPrintable(focusDescription()));
        QCOMPARE(focused(), box);
        QVERIFY(KeyboardAccess::focusRingShown(box));
        shot(QStringLiteral("tick-ring-") + where + (dark ? QStringLiteral("-dark") : QStringLiteral("-light")));

        const QImage ringed = box->grab().toImage();
        press(Qt::Key_Tab);
        QVERIFY(!box->hasFocus());
        const QImage plain = box->grab().toImage();
        QCOMPARE(ringed.size(), plain.size());

        // The ring runs along the box's edge in the accent colour.
        const int mid = ringed.height() / 2;
        QCOMPARE(QColor(ringed.pixel(1, mid)), Palette::colour(Palette::kAccent));
        QCOMPARE(QColor(ringed.pixel(ringed.width() - 2, mid)), Palette::colour(Palette::kAccent));
        // Room round it: the box draws nothing of its own (tick, text) where the ring
        // goes; only the page's colour shows there.
        const QRect inside = box->rect().adjusted(kRingBand, kRingBand, -kRingBand, -kRingBand);
        const QRgb page = plain.pixel(0, 0);
        for (int y = 0; y < plain.height(); ++y)
            for (int x = 0; x < plain.width(); ++x)
                if (!inside.contains(x, y) && plain.pixel(x, y) != page)
                    QFAIL(qPrintable(QStringLiteral("drawn under the ring at %1,%2").arg(x).arg(y)));
        // Inside the ring the box looks as it does without the keyboard: no second mark.
        const QRect clear =
            box->rect().adjusted(kClearOfCorners, kClearOfCorners, -kClearOfCorners, -kClearOfCorners);
        QVERIFY(ringed.copy(clear) == plain.copy(clear));
    }
};

QTEST_MAIN(TestTickFocusRing)
#include "tst_tick_focus_ring.moc"
