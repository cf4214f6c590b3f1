// User administration by keys alone, in the whole signed-in window against the
// stand-in: the users page is reached from the side menu, one user's roles are changed
// in their dialog and saved, and a user is deleted through the confirmation. Each dialog
// keeps the keyboard while open and gives it back to the button of the same user that
// opened it.
#include "app_start.h"
#include "providers/locale_provider.h"
#include "providers/theme_provider.h"
#include "screens/admin/activity_logs_screen.h"
#include "screens/admin/users_screen.h"
#include "services/ui/router/root_navigator.h"
#include "support/key_walk.h"
#include "support/program_fixture.h"
#include "support/standin_app.h"
#include "widgets/admin/approve_user_dialog.h"
#include "widgets/admin/create_user_dialog.h"
#include "widgets/admin/delete_user_dialog.h"
#include "widgets/admin/manage_roles_dialog.h"
#include "widgets/admin/one_time_password_dialog.h"
#include "widgets/admin/admin_dialog.h"
#include "widgets/common/adaptive_panel_modal.h"
#include "widgets/common/keyboard_access.h"

#include <QCheckBox>
#include <QJsonArray>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QtTest>

using testsupport::focusDescription;
using testsupport::focusIsOn;
using testsupport::press;
using testsupport::reach;
using testsupport::tabStaysIn;

class TestAdminKeyboard : public QObject, public testsupport::SignedInProgram
{
    Q_OBJECT

    bool m_wasDark = false;

    UsersScreen *openUsers()
    {
        QWidget *item = reach(QStringLiteral("sideMenuItem"), nullptr, QStringLiteral("Users"));
        if (!item)
            return nullptr;
        press(Qt::Key_Return);
        UsersScreen *screen = nullptr;
        [&] {
            QTRY_COMPARE(nav()->currentLocation(), QStringLiteral("/app/users"));
            QTRY_VERIFY((screen = shown<UsersScreen>()) && !screen->users().isEmpty());
        }();
        settle();
        return screen;
    }

    QString idOf(UsersScreen *screen, const QString &login) const
    {
        for (const User &u : screen->users())
            if (u.email().startsWith(login))
                return u.id();
        return {};
    }

    // The user a control belongs to (the card around it).
    static QString userOf(const QWidget *w)
    {
        for (; w; w = w->parentWidget())
            if (w->objectName() == u"userCard")
                return w->property("userId").toString();
        return {};
    }

    // Reaches the action `name` on the card of user `id` as a keyboard user does: the
    // cards' actions are one Tab stop, Down goes from card to card, Home and Right along
    // a card's row.
    static QWidget *reachOnCard(const QString &name, const QString &id)
    {
        static const QStringList actions{QStringLiteral("approveButton"),       QStringLiteral("rejectButton"),
                                         QStringLiteral("manageRolesButton"),   QStringLiteral("manageAreasButton"),
                                         QStringLiteral("resetPasswordButton"), QStringLiteral("deleteUserButton")};
        const auto focus = [] { return QApplication::focusWidget(); };
        for (int i = 0; i < 80 && !(focus() && actions.contains(focus()->objectName())); ++i)
            press(Qt::Key_Tab);
        for (int i = 0; i < 60 && focus() && userOf(focus()) != id; ++i)
            press(Qt::Key_Down);
        press(Qt::Key_Home);
        for (int i = 0; i < 8 && focus() && focus()->objectName() != name; ++i)
            press(Qt::Key_Right);
        QWidget *f = focus();
        if (f && f->objectName() == name && userOf(f) == id)
            return f;
        [&] { QFAIL(qPrintable(name + QStringLiteral(" of ") + id + QStringLiteral(" not reached: ") + focusDescription())); }();
        return nullptr;
    }

private Q_SLOTS:
    void initTestCase()
    {
        // Animations, page transitions and drawer delays end at once.
        testsupport::switchOffDelays();
        KeyboardAccess::install();
        m_wasDark = ThemeProvider::instance().isDark();
    }
    void init()
    {
        startProgram();
        signIn(QStringLiteral("ana.admin"));
    }
    void cleanup()
    {
        stopProgram();
        useTheme(m_wasDark);
        LocaleProvider::instance().setLocale(QStringLiteral("en"));
    }

    void editsAUsersRolesByKeys()
    {
        UsersScreen *screen = openUsers();
        QVERIFY(screen);
        const QString ueli = idOf(screen, QStringLiteral("ueli.user"));
        QVERIFY(!ueli.isEmpty());

        QWidget *opener = reachOnCard(QStringLiteral("manageRolesButton"), ueli);
        QVERIFY(opener);
        QVERIFY(KeyboardAccess::focusRingShown(opener));
        shot(QStringLiteral("admin-roles-button"));
        press(Qt::Key_Space);
        AdminUi::AdminDialog *dialog = nullptr;
        QTRY_VERIFY((dialog = shown<AdminUi::ManageRolesDialog>()));
        QTRY_VERIFY2(testsupport::focusWithin(dialog), qPrintable(focusDescription()));
        tabStaysIn(dialog);

        // The roles are one Tab stop: the dialog opens on the first, Down walks to SUPPORT.
        QVERIFY2(focusIsOn(QStringLiteral("roleTick_ADMIN")) || reach(QStringLiteral("roleTick_ADMIN"), dialog),
                 qPrintable(focusDescription()));
        press(Qt::Key_Down);
        press(Qt::Key_Down);
        auto *tick = qobject_cast<QCheckBox *>(QApplication::focusWidget());
        QVERIFY2(tick && tick->objectName() == u"roleTick_SUPPORT", qPrintable(focusDescription()));
        QVERIFY(!tick->isChecked());
        press(Qt::Key_Space);
        QVERIFY(tick->isChecked());
        QVERIFY(reach(QStringLiteral("adminDialogConfirm"), dialog));
        const QString path = QStringLiteral("/api/auth/users/") + ueli + QStringLiteral("/roles");
        press(Qt::Key_Return);
        QTRY_COMPARE(sent("POST", path).size(), 1);
        const QJsonArray roles = QJsonDocument::fromJson(sent("POST", path).first().body).object()["roles"].toArray();
        QVERIFY(roles.contains(QStringLiteral("SUPPORT")));
        QTRY_VERIFY(!shown<AdminUi::ManageRolesDialog>());
        settle();
        // The list was reloaded: the keyboard is on the same user's button again.
        QTRY_VERIFY2(QApplication::focusWidget() && QApplication::focusWidget()->objectName() == u"manageRolesButton"
                         && userOf(QApplication::focusWidget()) == ueli,
                     qPrintable(focusDescription() + QStringLiteral(" of ") + userOf(QApplication::focusWidget())));
    }

    // A new account by keys: the form keeps the keyboard, Enter in a field does not send
    // it, the one-time password shows in its own dialog with the keyboard inside, and
    // Done gives the keyboard back to the New User button.
    void createsAUserByKeys()
    {
        UsersScreen *screen = openUsers();
        QVERIFY(screen);
        QWidget *opener = reach(QStringLiteral("newUserButton"));
        QVERIFY(opener);
        QVERIFY(KeyboardAccess::focusRingShown(opener));
        press(Qt::Key_Return);
        AdminUi::AdminDialog *dialog = nullptr;
        QTRY_VERIFY((dialog = shown<AdminUi::CreateUserDialog>()));
        QTRY_VERIFY2(testsupport::focusWithin(dialog), qPrintable(focusDescription()));
        tabStaysIn(dialog);
        QVERIFY(reach(QStringLiteral("createUserName"), dialog));
        testsupport::type(QStringLiteral("Kai Keys"));
        press(Qt::Key_Return);
        QVERIFY(sent("POST", QStringLiteral("/api/auth/users")).isEmpty());
        QVERIFY(reach(QStringLiteral("createUserNickname"), dialog));
        testsupport::type(QStringLiteral("kai.keys"));
        QVERIFY(reach(QStringLiteral("adminDialogConfirm"), dialog));
        press(Qt::Key_Space);
        QTRY_COMPARE(sent("POST", QStringLiteral("/api/auth/users")).size(), 1);

        QWidget *password = nullptr;
        QTRY_VERIFY((password = shown<AdminUi::OneTimePasswordDialog>()));
        // The keyboard starts on the copy button and stays there while the form closes.
        QTRY_VERIFY2(QApplication::focusWidget() && QApplication::focusWidget()->objectName() == u"oneTimePasswordCopy",
                     qPrintable(focusDescription()));
        settle();
        QVERIFY2(QApplication::focusWidget() && QApplication::focusWidget()->objectName() == u"oneTimePasswordCopy",
                 qPrintable(focusDescription()));
        tabStaysIn(password, 6);
        QVERIFY(reach(QStringLiteral("oneTimePasswordDone"), password));
        press(Qt::Key_Return);
        QTRY_VERIFY(!shown<AdminUi::OneTimePasswordDialog>());
        settle();
        // The form that opened it has gone: the keyboard is back on the form's opener.
        QTRY_VERIFY2(QApplication::focusWidget() == opener, qPrintable(focusDescription()));
        QTRY_VERIFY(!idOf(screen, QStringLiteral("kai.keys")).isEmpty());
    }

    // A button the keyboard reached shows the shared focus ring and nothing of its own,
    // also with the pointer resting on it: inside the ring it looks as it does with
    // neither the keyboard nor the pointer on it (its hover tint would draw a box inside
    // the ring).
    void aButtonWithTheKeyboardShowsTheRingAlone_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<bool>("dark");
        for (const char *button : {"newUserButton", "adminDialogCancel", "adminDialogConfirm"})
            for (const bool dark : {false, true})
                QTest::addRow("%s %s", button, dark ? "dark" : "light") << QString::fromLatin1(button) << dark;
    }
    void aButtonWithTheKeyboardShowsTheRingAlone()
    {
        QFETCH(QString, button);
        QFETCH(bool, dark);
        useTheme(dark);
        UsersScreen *screen = openUsers();
        QVERIFY(screen);
        QWidget *scope = screen;
        QVERIFY(reach(QStringLiteral("newUserButton")));
        if (button != u"newUserButton") {
            press(Qt::Key_Return);
            AdminUi::AdminDialog *dialog = nullptr;
            QTRY_VERIFY((dialog = shown<AdminUi::CreateUserDialog>()));
            QTRY_VERIFY2(testsupport::focusWithin(dialog), qPrintable(focusDescription()));
            scope = dialog;
            QVERIFY(reach(button, dialog));
        }
        auto *target = qobject_cast<QPushButton *>(QApplication::focusWidget());
        QVERIFY2(target && target->objectName() == button, qPrintable(focusDescription()));
        QVERIFY(KeyboardAccess::focusRingShown(target));
        const QString drawn = testsupport::drawnInsideTheRing(target, scope);
        QVERIFY2(drawn.isEmpty(), qPrintable(drawn));
    }

    // The floating New User button lies over no part of a user's card (a role badge, an
    // action), wherever the list is scrolled: what the list shows stays readable and
    // pressable, on a small window as on a large one.
    void theNewUserButtonCoversNoCard_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::newRow("900x700") << QSize(900, 700);
        QTest::newRow("1600x1000") << QSize(1600, 1000);
    }
    void theNewUserButtonCoversNoCard()
    {
        QFETCH(QSize, size);
        window->resize(size);
        UsersScreen *screen = openUsers();
        QVERIFY(screen);
        auto *list = screen->findChild<QScrollArea *>(QStringLiteral("usersList"));
        auto *button = screen->findChild<QPushButton *>(QStringLiteral("newUserButton"));
        QVERIFY(list && list->widget() && button && button->isVisible());
        QScrollBar *bar = list->verticalScrollBar();
        const auto globalRect = [](const QWidget *w) { return QRect(w->mapToGlobal(QPoint(0, 0)), w->size()); };
        for (int step = 0; step <= 8; ++step) {
            bar->setValue(bar->minimum() + (bar->maximum() - bar->minimum()) * step / 8);
            QCoreApplication::processEvents();
            const QRect covered = globalRect(button);
            const QRect shown = globalRect(list->viewport());
            QList<QWidget *> parts;
            for (QLabel *label : list->widget()->findChildren<QLabel *>())
                parts << label;
            for (QAbstractButton *action : list->widget()->findChildren<QAbstractButton *>())
                parts << action;
            QVERIFY(!parts.isEmpty());
            for (QWidget *part : std::as_const(parts)) {
                if (!part->isVisible())
                    continue;
                const QRect seen = globalRect(part).intersected(shown);
                QVERIFY2(seen.isEmpty() || !seen.intersects(covered),
                         qPrintable(QStringLiteral("%1 \"%2\" of %3 lies under the button at scroll %4 of %5")
                                        .arg(part->objectName(), part->accessibleName(), userOf(part))
                                        .arg(bar->value()).arg(bar->maximum())));
            }
        }
    }

    // A language or theme change draws the list anew in place: the reader stays where
    // they scrolled to, on the action the keyboard was on, and nothing is asked again.
    void aLanguageOrThemeChangeKeepsThePlace_data()
    {
        QTest::addColumn<QString>("change"); // "theme" or a language code
        QTest::newRow("language") << "ta";
        QTest::newRow("theme") << "theme";
    }
    void aLanguageOrThemeChangeKeepsThePlace()
    {
        QFETCH(QString, change);
        stopProgram();
        startFollowingChanges(QSize(900, 700));
        signIn(QStringLiteral("ana.admin"));
        UsersScreen *screen = openUsers();
        QVERIFY(screen);
        auto *list = screen->findChild<QScrollArea *>(QStringLiteral("usersList"));
        QVERIFY(list && list->widget());
        QScrollBar *bar = list->verticalScrollBar();
        QVERIFY2(bar->maximum() > 0, "the list scrolls");
        // By keys into the actions, then down the cards until the list has scrolled.
        QVERIFY(reach(QStringLiteral("approveButton")) || reach(QStringLiteral("manageRolesButton")));
        for (int i = 0; i < 40 && bar->value() < bar->maximum() / 2; ++i) {
            press(Qt::Key_Down);
            QCoreApplication::processEvents();
        }
        QVERIFY2(bar->value() > 0, qPrintable(focusDescription()));
        QWidget *focused = QApplication::focusWidget();
        QVERIFY(focused && list->widget()->isAncestorOf(focused));
        const QString focusedName = focused->objectName();
        const QString focusedUser = userOf(focused);
        const int place = bar->value();
        const qsizetype before = requestCount();

        if (change == u"theme")
            switchTheme();
        else
            LocaleProvider::instance().setLocale(change);
        settle();

        QCOMPARE(shown<UsersScreen>(), screen);
        QTRY_COMPARE(bar->value(), place);
        QWidget *now = QApplication::focusWidget();
        QVERIFY2(now && now->objectName() == focusedName && userOf(now) == focusedUser, qPrintable(focusDescription()));
        QVERIFY(KeyboardAccess::focusRingShown(now));
        QVERIFY2(sentSince(before).isEmpty(), qPrintable(sentSince(before).join(QStringLiteral(", "))));
    }

    // Each group of ticks in the administration dialogs is one Tab stop: Tab meets one
    // tick of it, the arrows walk the ticks with the ring on the one reached, Space ticks
    // it, and Tab comes back to that tick, also after the service refused the dialog
    // (its ticks were closed while it was asked).
    void ticksAreOneTabStopPerGroup_data()
    {
        QTest::addColumn<QString>("dialog");
        QTest::addColumn<QString>("group");
        QTest::addColumn<int>("downs");
        QTest::addColumn<QString>("walkTo");
        QTest::addColumn<int>("groups");
        // Ticking MANAGER on an approval brings the approval areas, a group of their own.
        QTest::newRow("approve") << "approve" << "approveRoles" << 1 << "roleTick_MANAGER" << 2;
        QTest::newRow("new user") << "create" << "createUserRoles" << 1 << "roleTick_MANAGER" << 1;
        QTest::newRow("manage roles") << "roles" << "manageRoles" << 2 << "roleTick_SUPPORT" << 1;
        QTest::newRow("approval areas") << "areas" << "manageAreas" << 2 << "areaTick_TECH_DESIGN" << 1;
    }
    void ticksAreOneTabStopPerGroup()
    {
        QFETCH(QString, dialog);
        QFETCH(QString, group);
        QFETCH(int, downs);
        QFETCH(QString, walkTo);
        QFETCH(int, groups);
        UsersScreen *screen = openUsers();
        QVERIFY(screen);
        const QString ueli = idOf(screen, QStringLiteral("ueli.user"));
        QString path;
        if (dialog == u"approve") {
            QVERIFY(reach(QStringLiteral("approveButton")));
            path = QStringLiteral("/api/auth/users/") + screen->pendingUsers().at(0).id() + QStringLiteral("/approve");
        } else if (dialog == u"create") {
            QVERIFY(reach(QStringLiteral("newUserButton")));
            path = QStringLiteral("/api/auth/users");
        } else {
            QVERIFY(reachOnCard(dialog == u"roles" ? QStringLiteral("manageRolesButton") : QStringLiteral("manageAreasButton"),
                                ueli));
            path = QStringLiteral("/api/auth/users/") + ueli + u'/' + dialog;
        }
        press(Qt::Key_Space);
        AdminUi::AdminDialog *shownDialog = nullptr;
        QTRY_VERIFY((shownDialog = shown<AdminUi::AdminDialog>()));
        QPointer<AdminUi::AdminDialog> d(shownDialog);
        QTRY_VERIFY2(testsupport::focusWithin(d), qPrintable(focusDescription()));
        if (dialog == u"create") {
            QVERIFY(focusIsOn(QStringLiteral("createUserName")));
            testsupport::type(QStringLiteral("Kai Keys"));
            QVERIFY(reach(QStringLiteral("createUserNickname"), d));
            testsupport::type(QStringLiteral("kai.keys"));
        }
        QWidget *ticks = d->findChild<QWidget *>(group);
        QVERIFY(ticks);
        const auto inGroup = [ticks] {
            QWidget *f = QApplication::focusWidget();
            return f && qobject_cast<QCheckBox *>(f) && f->parentWidget() == ticks;
        };
        for (int i = 0; i < 12 && !inGroup(); ++i)
            press(Qt::Key_Tab);
        QVERIFY2(inGroup(), qPrintable(focusDescription()));
        QList<QCheckBox *> boxes;
        for (QCheckBox *b : ticks->findChildren<QCheckBox *>())
            boxes << b;
        // A fresh group is entered on its first tick.
        QCOMPARE(QApplication::focusWidget(), boxes.constFirst());

        for (int i = 0; i < downs; ++i)
            press(Qt::Key_Down);
        auto *tick = qobject_cast<QCheckBox *>(QApplication::focusWidget());
        QVERIFY2(tick && tick->objectName() == walkTo, qPrintable(focusDescription()));
        QVERIFY(KeyboardAccess::focusRingShown(tick));
        const bool was = tick->isChecked();
        press(Qt::Key_Space);
        QCOMPARE(tick->isChecked(), !was);
        QCOMPARE(QApplication::focusWidget(), tick);
        // Up walks back, and back again to the tick.
        press(Qt::Key_Up);
        QCOMPARE(QApplication::focusWidget(), boxes.at(boxes.indexOf(tick) - 1));
        press(Qt::Key_Down);
        QCOMPARE(QApplication::focusWidget(), tick);

        // Once round the dialog: every group of ticks is met once, at the keyboard's tick.
        const QList<QWidget *> round = testsupport::tabRound(40);
        QMap<QWidget *, QList<QWidget *>> ticksMet;
        for (QWidget *w : round)
            if (qobject_cast<QCheckBox *>(w))
                ticksMet[w->parentWidget()] << w;
        QCOMPARE(ticksMet.size(), groups);
        for (const QList<QWidget *> &met : std::as_const(ticksMet))
            QCOMPARE(met.size(), 1);
        QCOMPARE(ticksMet.value(ticks), QList<QWidget *>{tick});

        // The service refuses: the dialog stays, and Shift+Tab from its button comes back
        // to the keyboard's tick.
        fx->server().scriptNextReply("POST", path,
                                     standin::HttpResponse::json(409, QJsonObject{{"error", "Not now"}}));
        QVERIFY(reach(QStringLiteral("adminDialogConfirm"), d));
        press(Qt::Key_Space);
        QTRY_COMPARE(sent("POST", path).size(), 1);
        QTRY_VERIFY(d && !d->isBusy());
        QVERIFY(!d->isClosing());
        QTRY_VERIFY2(focusIsOn(QStringLiteral("adminDialogConfirm")), qPrintable(focusDescription()));
        for (int i = 0; i < 12 && !inGroup(); ++i)
            press(Qt::Key_Backtab, Qt::ShiftModifier);
        QVERIFY2(QApplication::focusWidget() == tick, qPrintable(focusDescription()));
        QCOMPARE(tick->isChecked(), !was);
    }

    // An access request approved by keys: its row goes, and the keyboard goes on to
    // the next request's "Approve"; after the last one it stays on a named control of the list.
    void approvesRequestsByKeys()
    {
        UsersScreen *screen = openUsers();
        QVERIFY(screen);
        const qsizetype requests = screen->pendingUsers().size();
        QVERIFY(requests >= 2);
        const auto pendingOf = [](const QWidget *w) {
            for (; w; w = w->parentWidget())
                if (w->objectName() == u"pendingUserCard")
                    return w->property("userId").toString();
            return QString();
        };
        const QString first = screen->pendingUsers().at(0).id();
        QWidget *opener = reach(QStringLiteral("approveButton"));
        QVERIFY(opener);
        QCOMPARE(pendingOf(opener), first);
        for (qsizetype left = requests; left > 0; --left) {
            const QString approving = pendingOf(QApplication::focusWidget());
            QVERIFY(!approving.isEmpty());
            press(Qt::Key_Space);
            AdminUi::AdminDialog *dialog = nullptr;
            QTRY_VERIFY((dialog = shown<AdminUi::ApproveUserDialog>()));
            QTRY_VERIFY2(testsupport::focusWithin(dialog), qPrintable(focusDescription()));
            QVERIFY(reach(QStringLiteral("adminDialogConfirm"), dialog));
            press(Qt::Key_Space);
            QTRY_VERIFY(!shown<AdminUi::ApproveUserDialog>());
            QTRY_COMPARE(screen->pendingUsers().size(), left - 1);
            settle();
            QWidget *focus = QApplication::focusWidget();
            if (left > 1) {
                QTRY_VERIFY2((focus = QApplication::focusWidget()) && focus->objectName() == u"approveButton"
                                 && !pendingOf(focus).isEmpty() && pendingOf(focus) != approving,
                             qPrintable(focusDescription()));
            } else {
                QTRY_VERIFY2(testsupport::focusWithin(screen), qPrintable(focusDescription()));
                focus = QApplication::focusWidget();
                QVERIFY2(!focus->accessibleName().isEmpty(), qPrintable(focusDescription()));
            }
        }
    }

    // Escape backs out of the confirmation with the keyboard on its opener; the second
    // time the confirmation deletes the user and the keyboard stays on the page.
    // The audit log by keys: its cards are one Tab stop after the filters, walked by the
    // arrows, each heard by what it says, shown with the ring and brought into view;
    // "Load More" follows them. A next page and a reload keep the keyboard's card.
    void readsTheAuditLogByKeys()
    {
        const auto records = [](int from, int count) {
            QJsonArray out;
            for (int i = from; i < from + count; ++i)
                out.append(QJsonObject{{"id", QString::number(i)}, {"action", "UPDATE"}, {"resource", "BOOKING"},
                                       {"description", QStringLiteral("Record %1").arg(i)},
                                       {"createdAt", "2026-03-01T10:00:00.000Z"}});
            return out;
        };
        const auto page = [](const QJsonArray &logs) {
            return standin::HttpResponse::json(200, QJsonObject{{"logs", logs}, {"total", 45}});
        };
        fx->server().scriptNextReply("GET", "/api/audit", page(records(0, 20)));
        fx->server().scriptNextReply("GET", "/api/audit", page(records(20, 20)));
        fx->server().scriptNextReply("GET", "/api/audit", page(records(0, 40)));
        QVERIFY(reach(QStringLiteral("sideMenuItem"), nullptr, QStringLiteral("Audit")));
        press(Qt::Key_Return);
        ActivityLogsScreen *screen = nullptr;
        QTRY_VERIFY((screen = shown<ActivityLogsScreen>()) && screen->logs().size() == 20);
        settle();
        auto *list = screen->findChild<QScrollArea *>(QStringLiteral("auditList"));
        const auto description = [](const QWidget *card) {
            const QLabel *l = card ? card->findChild<QLabel *>(QStringLiteral("logDescription")) : nullptr;
            return l ? l->text() : QString();
        };
        const auto inView = [list](QWidget *card) {
            const QRect r(card->mapTo(list->viewport(), QPoint(0, 0)), card->size());
            return list->viewport()->rect().contains(r);
        };

        // Tab goes from the filters to the first card, not past the list.
        QVERIFY(reach(QStringLiteral("auditResourceFilter")));
        press(Qt::Key_Tab);
        QWidget *card = QApplication::focusWidget();
        QVERIFY2(card && card->objectName() == u"logCard", qPrintable(focusDescription()));
        QCOMPARE(description(card), QStringLiteral("Record 0"));
        QVERIFY(card->accessibleName().contains(QStringLiteral("Record 0")));
        QVERIFY(card->accessibleName().contains(QStringLiteral("UPDATE")));
        QVERIFY(KeyboardAccess::focusRingShown(card));
        // Down walks the cards, each brought into view with the ring on it.
        for (int i = 0; i < 15; ++i)
            press(Qt::Key_Down);
        card = QApplication::focusWidget();
        QCOMPARE(description(card), QStringLiteral("Record 15"));
        QVERIFY(KeyboardAccess::focusRingShown(card));
        QTRY_VERIFY(inView(card));
        press(Qt::Key_End);
        QCOMPARE(description(QApplication::focusWidget()), QStringLiteral("Record 19"));
        // One Tab leaves the cards for "Load More"; Shift+Tab comes back to the same card.
        press(Qt::Key_Tab);
        QVERIFY2(focusIsOn(QStringLiteral("auditLoadMore")), qPrintable(focusDescription()));
        press(Qt::Key_Backtab);
        QCOMPARE(description(QApplication::focusWidget()), QStringLiteral("Record 19"));
        shot(QStringLiteral("audit-card"));

        // The next page comes below: the keyboard stays on its card, and Down reaches the new ones.
        press(Qt::Key_Tab);
        press(Qt::Key_Return);
        QTRY_COMPARE(screen->logs().size(), 40);
        settle();
        QVERIFY2(focusIsOn(QStringLiteral("auditLoadMore")), qPrintable(focusDescription()));
        press(Qt::Key_Backtab);
        QCOMPARE(description(QApplication::focusWidget()), QStringLiteral("Record 19"));
        press(Qt::Key_Down);
        QCOMPARE(description(QApplication::focusWidget()), QStringLiteral("Record 20"));
        press(Qt::Key_Down);

        // A reload draws the list anew: the keyboard is on the same record's card, in view.
        press(Qt::Key_F5);
        QTRY_COMPARE(sent("GET", QStringLiteral("/api/audit")).size(), 3);
        QTRY_VERIFY(!screen->isLoading());
        settle();
        card = QApplication::focusWidget();
        QVERIFY2(card && card->objectName() == u"logCard", qPrintable(focusDescription()));
        QCOMPARE(description(card), QStringLiteral("Record 21"));
        QVERIFY(KeyboardAccess::focusRingShown(card));
        QTRY_VERIFY(inView(card));
    }

    void deletesAUserThroughTheConfirmation()
    {
        UsersScreen *screen = openUsers();
        QVERIFY(screen);
        const QString ivo = idOf(screen, QStringLiteral("ivo.inactive"));
        QVERIFY(!ivo.isEmpty());
        QWidget *opener = reachOnCard(QStringLiteral("deleteUserButton"), ivo);
        QVERIFY(opener);
        press(Qt::Key_Return);
        AdminUi::AdminDialog *dialog = nullptr;
        QTRY_VERIFY((dialog = shown<AdminUi::DeleteUserDialog>()));
        QTRY_VERIFY2(testsupport::focusWithin(dialog), qPrintable(focusDescription()));
        // Global shortcuts wait while the dialog is open: the page stays.
        press(Qt::Key_B, Qt::ControlModifier);
        QCOMPARE(nav()->currentLocation(), QStringLiteral("/app/users"));
        QVERIFY(testsupport::focusWithin(dialog));
        press(Qt::Key_Escape);
        QTRY_VERIFY(!shown<AdminUi::DeleteUserDialog>());
        QTRY_COMPARE(QApplication::focusWidget(), opener);
        QVERIFY(sent("DELETE", QStringLiteral("/api/auth/users/") + ivo).isEmpty());

        press(Qt::Key_Space);
        QTRY_VERIFY((dialog = shown<AdminUi::DeleteUserDialog>()));
        QTRY_VERIFY2(testsupport::focusWithin(dialog), qPrintable(focusDescription()));
        QVERIFY(reach(QStringLiteral("adminDialogConfirm"), dialog));
        press(Qt::Key_Space);
        QTRY_COMPARE(sent("DELETE", QStringLiteral("/api/auth/users/") + ivo).size(), 1);
        QTRY_VERIFY(!shown<AdminUi::DeleteUserDialog>());
        settle();
        QTRY_VERIFY(idOf(screen, QStringLiteral("ivo.inactive")).isEmpty());
        // The keyboard stays in the list, where Space presses nothing, and Tab goes on
        // to its rows.
        QTRY_VERIFY2(testsupport::focusWithin(screen), qPrintable(focusDescription()));
        QWidget *list = QApplication::focusWidget();
        press(Qt::Key_Space);
        press(Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), list);
        QVERIFY(!shown<AdminUi::AdminDialog>());
        press(Qt::Key_Tab);
        QVERIFY2(testsupport::focusWithin(screen) && QApplication::focusWidget() != list, qPrintable(focusDescription()));
    }
};

QTEST_MAIN(TestAdminKeyboard)
#include "tst_admin_keyboard.moc"
