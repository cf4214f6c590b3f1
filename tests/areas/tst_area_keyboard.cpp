// Signing off an area by keys alone, against the stand-in: the checklist items are
// check boxes that Space flips, Tab leaves the notes, a budget item and an agenda block
// go in through their dialogs (digits typed into the time picker), the focus stays in
// every open panel and comes back to where the user was after each action.
#include "l10n/l10n.h"
#include "screens/areas/area_approval_panel.h"
#include "screens/areas/area_queue_screen.h"
#include "services/areas/approval_areas.h"
#include "support/accessibility_tree.h"
#include "support/key_walk.h"
#include "support/standin_app.h"
#include "widgets/areas/agenda_builder.h"
#include "widgets/areas/budget_panel.h"
#include "widgets/areas/time_of_day_field.h"
#include "widgets/common/adaptive_panel.h"
#include "widgets/common/keyboard_access.h"
#include "widgets/common/toast_notification.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QAccessible>
#include <QSpinBox>
#include <QToolButton>
#include <QtTest>

#include <tuple>

using testsupport::press;
using testsupport::tabTo;
using testsupport::type;

class TestAreaKeyboard : public QObject, testsupport::StandinApp
{
    Q_OBJECT

    QString userId;

    // The time field the keyboard is in, if it is in one.
    static TimeOfDayField *timeFieldOfFocus()
    {
        for (QWidget *w = QApplication::focusWidget(); w; w = w->parentWidget())
            if (auto *field = qobject_cast<TimeOfDayField *>(w))
                return field;
        return nullptr;
    }

    QWidget *tabIn(QWidget *layer, const QString &name, const QString &spoken = QString())
    {
        QString where;
        QWidget *w = tabTo(name, layer, spoken, false, 120, &where);
        [&] { QVERIFY2(w, qPrintable(name + QStringLiteral(": ") + where)); }();
        return w;
    }

    AdaptivePanel *topPanel() const { return testsupport::topPanel(nav.get()); }

    template<typename T>
    static T *visibleChild(QWidget *root, const QString &name)
    {
        for (T *w : root->findChildren<T *>(name))
            if (w->isVisible())
                return w;
        return nullptr;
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

    void init()
    {
        testsupport::NavigatorStart start;
        start.role = QStringLiteral("MANAGER");
        start.login = QStringLiteral("mira.multi");
        start.active = true;
        startApp(start);
        userId = service->userByLogin(start.login).value(QStringLiteral("id")).toString();
        QVERIFY(!userId.isEmpty());
        AgendaBuilder::setPickers({}, {});
    }

    void cleanup()
    {
        stopApp();
    }

    // The checklist, the notes and the sign-off, opened from a page button by Enter.
    void signsOffByKeysAlone()
    {
        auto *opener = new QPushButton(QStringLiteral("Open the area"), nav->currentPage());
        opener->setObjectName(QStringLiteral("openArea"));
        opener->show();
        int saved = 0;
        connect(opener, &QPushButton::clicked, this, [this, opener, &saved] {
            showAreaApprovalPanel(opener, AreaAprovacao::techDesign, QStringLiteral("b-area-1"), [&saved] { ++saved; },
                                  QStringLiteral("Harbour visit"), userId);
        });
        opener->setFocus(Qt::TabFocusReason);
        press(Qt::Key_Return);
        QTRY_VERIFY(nav->findChild<AreaApprovalPanel *>());
        auto *area = nav->findChild<AreaApprovalPanel *>();
        QTRY_VERIFY(!area->session().loading());
        QTRY_VERIFY(area->itemRow(QStringLiteral("owner_assigned"))->isVisible());
        AdaptivePanel *panel = AdaptivePanel::of(area);
        QVERIFY(panel);
        QVERIFY2(testsupport::accessibilityProblems(panel).isEmpty(),
                 qPrintable(testsupport::accessibilityProblems(panel).join(u'\n')));

        // Items are check boxes with their state; Space flips them.
        QAbstractButton *owner = area->itemRow(QStringLiteral("owner_assigned"));
        QAccessibleInterface *item = QAccessible::queryAccessibleInterface(owner);
        QCOMPARE(item->role(), QAccessible::CheckBox);
        QVERIFY(item->state().checkable);
        QVERIFY(!item->state().checked);
        for (const char *key : {"owner_assigned", "hardware_checked", "content_loaded", "fallback_ready"}) {
            QVERIFY(tabIn(panel, QStringLiteral("areaItem_") + QLatin1String(key)));
            press(Qt::Key_Space);
        }
        QVERIFY(QAccessible::queryAccessibleInterface(owner)->state().checked);
        QCOMPARE(area->counter()->text(), QStringLiteral("5 / 5"));

        // Tab leaves the notes; the tab character never goes in.
        auto *notes = tabIn(panel, QStringLiteral("areaNotes"));
        if (notes) {
            type(QStringLiteral("All set"));
            press(Qt::Key_Tab);
            QVERIFY(QApplication::focusWidget() != notes);
            QCOMPARE(qobject_cast<QPlainTextEdit *>(notes)->toPlainText(), QStringLiteral("All set"));
        }
        // Ctrl+B waits while the panel is open.
        const QString before = nav->currentLocation();
        press(Qt::Key_B, Qt::ControlModifier);
        QCOMPARE(nav->currentLocation(), before);
        QVERIFY(panel->isVisible());

        QVERIFY(tabIn(panel, area->fieldInput(QStringLiteral("build_owner"))->objectName()));
        type(QStringLiteral("Squad B"));
        QVERIFY(tabIn(panel, area->signButton()->objectName()));
        press(Qt::Key_Return);
        QTRY_COMPARE(saved, 1);
        QVERIFY(toasts().contains(QStringLiteral("Your sign-off was recorded")));
    }

    // Signing off from "My area" by keys: the booking leaves the queue with the row that
    // opened its panel, and the keyboard goes on to the row that takes its place instead
    // of being dropped, so the next Enter opens the next engagement.
    void signingOffFromTheQueueKeepsTheKeyboardInIt()
    {
        nav->go(QStringLiteral("/app/my-area"));
        AreaQueueScreen *queue = nullptr;
        QTRY_VERIFY((queue = nav->findChild<AreaQueueScreen *>()) && !queue->loadingNow());
        queue->selectArea(QStringLiteral("TECH_DESIGN"));
        const auto rowOf = [queue](const QString &bookingId) -> QPushButton * {
            for (QWidget *card : queue->findChildren<QWidget *>(QStringLiteral("areaQueueCard")))
                if (card->isVisible() && card->property("bookingId").toString() == bookingId)
                    return card->findChild<QPushButton *>(QStringLiteral("areaQueueRow_TECH_DESIGN"));
            return nullptr;
        };
        QTRY_VERIFY(rowOf(QStringLiteral("b-area-1")));
        const int cards = queue->cardTitles().size();
        QVERIFY2(cards > 1, "the queue holds another engagement to go on to");
        rowOf(QStringLiteral("b-area-1"))->setFocus(Qt::TabFocusReason);
        press(Qt::Key_Return);
        AreaApprovalPanel *area = nullptr;
        QTRY_VERIFY((area = nav->findChild<AreaApprovalPanel *>()) && !area->session().loading());
        AdaptivePanel *panel = AdaptivePanel::of(area);
        QVERIFY(panel);
        for (const char *key : {"owner_assigned", "hardware_checked", "content_loaded", "fallback_ready"}) {
            QVERIFY(tabIn(panel, QStringLiteral("areaItem_") + QLatin1String(key)));
            press(Qt::Key_Space);
        }
        QVERIFY(tabIn(panel, area->signButton()->objectName()));
        press(Qt::Key_Return);
        QTRY_VERIFY(toasts().contains(QStringLiteral("Your sign-off was recorded")));
        QTRY_VERIFY(!nav->findChild<AreaApprovalPanel *>());
        QTRY_COMPARE(queue->cardTitles().size(), cards - 1);
        QVERIFY(!rowOf(QStringLiteral("b-area-1")));
        // The keyboard is on a row of the queue, shown, and Enter opens that row's panel.
        QTRY_VERIFY(QApplication::focusWidget()
                    && QApplication::focusWidget()->objectName() == u"areaQueueRow_TECH_DESIGN"
                    && QApplication::focusWidget()->isVisible());
        press(Qt::Key_Return);
        QTRY_VERIFY(nav->findChild<AreaApprovalPanel *>());
    }

    // A budget item and an agenda block by keys: each dialog keeps the focus, the
    // time picker takes digits, and the focus is back on the button that opened it.
    void budgetItemAndAgendaBlockByKeys()
    {
        auto *budget = new BudgetPanel(QStringLiteral("b-approved"), QStringLiteral("TECH_DESIGN"), nav->currentPage());
        budget->resize(560, 700);
        budget->show();
        QTRY_VERIFY(!budget->isLoading());
        const qsizetype items = budget->items().size();
        QVERIFY2(testsupport::accessibilityProblems(budget).isEmpty(),
                 qPrintable(testsupport::accessibilityProblems(budget).join(u'\n')));
        QStringList removes;
        for (auto *b : budget->findChildren<QPushButton *>(QStringLiteral("budgetRemove")))
            removes << b->accessibleName();
        QCOMPARE(QSet<QString>(removes.begin(), removes.end()).size(), removes.size());

        QPushButton *declare = nullptr;
        QTRY_VERIFY((declare = visibleChild<QPushButton>(budget, QStringLiteral("budgetDeclare"))));
        declare->setFocus(Qt::TabFocusReason);
        QCOMPARE(QApplication::focusWidget(), declare);
        QVERIFY(declare->isEnabled());
        press(Qt::Key_Return);
        QTRY_VERIFY(topPanel() && topPanel()->findChild<QLineEdit *>(QStringLiteral("budgetDescription")));
        AdaptivePanel *dialog = topPanel();
        QVERIFY(tabIn(dialog, QStringLiteral("budgetDescription")));
        type(QStringLiteral("Projector"));
        QVERIFY(tabIn(dialog, QStringLiteral("areaFormConfirm")));
        press(Qt::Key_Return);
        QTRY_COMPARE(budget->items().size(), items + 1);
        QTRY_VERIFY(!budget->isBusy());
        QTRY_COMPARE(QApplication::focusWidget(), visibleChild<QPushButton>(budget, QStringLiteral("budgetDeclare")));

        // Removing the new item leaves the focus on the list, never on another control
        // outside it.
        auto *remove = tabTo(QStringLiteral("budgetRemove"), nullptr, QStringLiteral("Remove Projector"));
        QVERIFY(remove);
        press(Qt::Key_Return);
        QTRY_COMPARE(budget->items().size(), items);
        delete budget;

        auto *agenda = new AgendaBuilder(QStringLiteral("b-approved"), true, nav->currentPage());
        agenda->resize(560, 700);
        agenda->show();
        QTRY_VERIFY(!agenda->isLoading());
        QPushButton *add = nullptr;
        QTRY_VERIFY((add = visibleChild<QPushButton>(agenda, QStringLiteral("agendaAdd"))));
        add->setFocus(Qt::TabFocusReason);
        press(Qt::Key_Return);
        QTRY_VERIFY(topPanel() && topPanel()->findChild<QLineEdit *>(QStringLiteral("agendaTitle")));
        dialog = topPanel();
        QVERIFY2(testsupport::accessibilityProblems(dialog).isEmpty(),
                 qPrintable(testsupport::accessibilityProblems(dialog).join(u'\n')));
        QVERIFY(tabIn(dialog, QStringLiteral("agendaTitle")));
        type(QStringLiteral("Keynote"));
        // The day field is a button: Tab goes past it.
        QVERIFY(tabIn(dialog, QStringLiteral("agendaDayField")));
        press(Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget()->objectName(), QStringLiteral("agendaStart"));
        press(Qt::Key_Return);
        QTRY_VERIFY(timeFieldOfFocus());
        auto *time = timeFieldOfFocus();
        type(QStringLiteral("1030"));
        QCOMPARE(time->time(), QTime(10, 30));
        QVERIFY(tabIn(AdaptivePanel::of(time), QStringLiteral("areaFormConfirm")));
        press(Qt::Key_Return);
        auto *start = dialog->findChild<QPushButton *>(QStringLiteral("agendaStart"));
        QTRY_COMPARE(QApplication::focusWidget(), start);
        QCOMPARE(start->text(), QStringLiteral("10:30"));
        // The name says the field and the time picked in it.
        QCOMPARE(start->accessibleName(), QStringLiteral("Starts, 10:30"));
        press(Qt::Key_Tab);
        press(Qt::Key_Return);
        QTRY_VERIFY(timeFieldOfFocus());
        type(QStringLiteral("1130"));
        QVERIFY(tabIn(AdaptivePanel::of(QApplication::focusWidget()), QStringLiteral("areaFormConfirm")));
        press(Qt::Key_Return);
        QTRY_COMPARE(dialog->findChild<QPushButton *>(QStringLiteral("agendaEnd"))->text(), QStringLiteral("11:30"));
        QTRY_COMPARE(QApplication::focusWidget(), dialog->findChild<QPushButton *>(QStringLiteral("agendaEnd")));
        QVERIFY(tabIn(dialog, QStringLiteral("areaFormConfirm")));
        const qsizetype blocks = agenda->blocks().size();
        press(Qt::Key_Return);
        QTRY_COMPARE(agenda->blocks().size(), blocks + 1);
        QTRY_VERIFY(!agenda->isBusy());
        QTRY_COMPARE(QApplication::focusWidget(), visibleChild<QPushButton>(agenda, QStringLiteral("agendaAdd")));
        QVERIFY(agenda->findChild<QToolButton *>(QStringLiteral("agendaEdit")));
        QStringList edits;
        for (auto *b : agenda->findChildren<QToolButton *>(QStringLiteral("agendaEdit")))
            edits << b->accessibleName();
        QVERIFY2(edits.contains(QStringLiteral("Edit Keynote")), qPrintable(edits.join(u'|')));
    }

    // A change made from a row (removing a budget item or an agenda block) draws the
    // list anew: the keyboard stays in the list, on the row's own control when the row
    // is still there and on the list's first action when it went.
    void rowActionsKeepTheKeyboard_data()
    {
        QTest::addColumn<QString>("list");
        QTest::addColumn<QString>("spoken");
        QTest::addColumn<QString>("landsOn");
        QTest::newRow("budget item removed") << "budget" << "Remove LED wall" << "budgetDeclare";
        QTest::newRow("agenda block removed") << "agenda" << "Remove Keynote" << "agendaAdd";
    }

    void rowActionsKeepTheKeyboard()
    {
        QFETCH(QString, list);
        QFETCH(QString, spoken);
        QFETCH(QString, landsOn);
        QWidget *view = nullptr;
        std::function<qsizetype()> count;
        if (list == u"budget") {
            auto *budget = new BudgetPanel(QStringLiteral("b-approved"), QStringLiteral("TECH_DESIGN"), nav->currentPage());
            QTRY_VERIFY(!budget->isLoading());
            view = budget;
            count = [budget] { return budget->items().size(); };
        } else {
            auto *agenda = new AgendaBuilder(QStringLiteral("b-approved"), true, nav->currentPage());
            QTRY_VERIFY(!agenda->isLoading());
            agenda->saveBlock(std::nullopt, QStringLiteral("Keynote"), QStringLiteral("2026-12-21"), QStringLiteral("10:00"),
                              QStringLiteral("11:00"), std::nullopt);
            QTRY_COMPARE(agenda->blocks().size(), 1);
            QTRY_VERIFY(!agenda->isBusy());
            view = agenda;
            count = [agenda] { return agenda->blocks().size(); };
        }
        view->resize(560, 700);
        view->show();
        const qsizetype before = count();
        QVERIFY(tabTo(list == u"budget" ? QStringLiteral("budgetRemove") : QStringLiteral("agendaRemove"), nullptr, spoken));
        press(Qt::Key_Return);
        QTRY_COMPARE(count(), before - 1);
        // The list drawn anew shows its controls from the event loop's next turn, so
        // the target is looked up again until it shows and holds the keyboard.
        const auto landed = [&] {
            QWidget *focus = QApplication::focusWidget();
            return focus && focus == visibleChild<QWidget>(view, landsOn);
        };
        const auto focusName = [] {
            return QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QStringLiteral("no focus");
        };
        QTRY_VERIFY2_WITH_TIMEOUT(landed(), qPrintable(focusName()), 10000);
        delete view;
    }

    // The time picker takes a time as people type it, the arrows step each part, and
    // a screen reader hears each part's number under its name (the toolkit's time field
    // spoke a value of 0 whatever it showed).
    void timePickerTakesTypedTimesAndSpeaksThem_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("arrowsUp"); // pressed after typing
        QTest::addColumn<QString>("shown");
        QTest::newRow("four digits") << "1230" << 0 << "12:30";
        QTest::newRow("with a colon") << "12:30" << 0 << "12:30";
        QTest::newRow("one-digit hour") << "930" << 0 << "09:30";
        QTest::newRow("leading zeros") << "0705" << 0 << "07:05";
        QTest::newRow("hour 2 then colon") << "2:45" << 0 << "02:45";
        QTest::newRow("minutes stepped round") << "1058" << 3 << "10:01";
        QTest::newRow("last minute of the day") << "2359" << 0 << "23:59";
    }
    void timePickerTakesTypedTimesAndSpeaksThem()
    {
        QFETCH(QString, typed);
        QFETCH(int, arrowsUp);
        auto *agenda = new AgendaBuilder(QStringLiteral("b-approved"), true, nav->currentPage());
        agenda->resize(560, 700);
        agenda->show();
        QTRY_VERIFY(!agenda->isLoading());
        QPushButton *add = nullptr;
        QTRY_VERIFY((add = visibleChild<QPushButton>(agenda, QStringLiteral("agendaAdd"))));
        add->setFocus(Qt::TabFocusReason);
        press(Qt::Key_Return);
        QTRY_VERIFY(topPanel() && topPanel()->findChild<QPushButton *>(QStringLiteral("agendaStart")));
        auto *start = topPanel()->findChild<QPushButton *>(QStringLiteral("agendaStart"));
        QVERIFY(tabIn(topPanel(), QStringLiteral("agendaStart")));
        press(Qt::Key_Return);
        QTRY_VERIFY(timeFieldOfFocus());
        TimeOfDayField *field = timeFieldOfFocus();
        QVERIFY(field->hours()->hasFocus());
        type(typed);
        for (int i = 0; i < arrowsUp; ++i)
            press(Qt::Key_Up);
        QFETCH(QString, shown);
        QCOMPARE(field->time().toString(QStringLiteral("HH:mm")), shown);
        // The fields show the time they hold, while the keyboard is still in them.
        QCOMPARE(field->hours()->text() + u':' + field->minutes()->text(), shown);
        // What a screen reader reads of each part: its name and its number.
        const auto spoken = [](QSpinBox *box) {
            QAccessibleInterface *a = QAccessible::queryAccessibleInterface(box);
            return a->text(QAccessible::Name) + u'=' + a->valueInterface()->currentValue().toString();
        };
        QCOMPARE(spoken(field->hours()), QStringLiteral("Starts, Hour=") + QString::number(field->time().hour()));
        QCOMPARE(spoken(field->minutes()), QStringLiteral("Starts, Minute=") + QString::number(field->time().minute()));
        press(Qt::Key_Return);
        QTRY_COMPARE(start->text(), shown);
        QCOMPARE(start->accessibleName(), QStringLiteral("Starts, ") + shown);
        delete agenda;
    }

    // Dialogs opened with the mouse take what is typed at once, and Enter in a one-line
    // field presses their main button: a budget item and an agenda block go in by
    // typing alone, and the time picker's "OK" answers Enter.
    void dialogsTakeTypingAndEnterAtOnce()
    {
        auto *budget = new BudgetPanel(QStringLiteral("b-approved"), QStringLiteral("TECH_DESIGN"), nav->currentPage());
        budget->resize(560, 700);
        budget->show();
        QTRY_VERIFY(!budget->isLoading());
        const qsizetype items = budget->items().size();
        QPushButton *declare = nullptr;
        QTRY_VERIFY((declare = visibleChild<QPushButton>(budget, QStringLiteral("budgetDeclare"))));
        QTest::mouseClick(declare, Qt::LeftButton);
        QTRY_VERIFY(topPanel() && topPanel()->findChild<QLineEdit *>(QStringLiteral("budgetDescription")));
        auto *description = topPanel()->findChild<QLineEdit *>(QStringLiteral("budgetDescription"));
        QTRY_COMPARE(QApplication::focusWidget(), description);
        type(QStringLiteral("Projector"));
        QCOMPARE(description->text(), QStringLiteral("Projector"));
        press(Qt::Key_Return);
        QTRY_COMPARE(budget->items().size(), items + 1);
        QTRY_VERIFY(!budget->isBusy());
        delete budget;

        auto *agenda = new AgendaBuilder(QStringLiteral("b-approved"), true, nav->currentPage());
        agenda->resize(560, 700);
        agenda->show();
        QTRY_VERIFY(!agenda->isLoading());
        QPushButton *add = nullptr;
        QTRY_VERIFY((add = visibleChild<QPushButton>(agenda, QStringLiteral("agendaAdd"))));
        QTest::mouseClick(add, Qt::LeftButton);
        QTRY_VERIFY(topPanel() && topPanel()->findChild<QLineEdit *>(QStringLiteral("agendaTitle")));
        AdaptivePanel *dialog = topPanel();
        auto *title = dialog->findChild<QLineEdit *>(QStringLiteral("agendaTitle"));
        QTRY_COMPARE(QApplication::focusWidget(), title);
        type(QStringLiteral("Keynote"));
        QCOMPARE(title->text(), QStringLiteral("Keynote"));
        for (const auto &[field, typed, shown] :
             {std::tuple{"agendaStart", "1030", "10:30"}, std::tuple{"agendaEnd", "1130", "11:30"}}) {
            auto *button = dialog->findChild<QPushButton *>(QLatin1String(field));
            QVERIFY(button);
            QTest::mouseClick(button, Qt::LeftButton);
            QTRY_VERIFY(timeFieldOfFocus());
            type(QLatin1String(typed));
            press(Qt::Key_Return);
            QTRY_COMPARE(button->text(), QLatin1String(shown));
            QTRY_COMPARE(QApplication::focusWidget(), button);
        }
        QTest::mouseClick(title, Qt::LeftButton);
        QCOMPARE(QApplication::focusWidget(), title);
        const qsizetype blocks = agenda->blocks().size();
        press(Qt::Key_Return);
        QTRY_COMPARE(agenda->blocks().size(), blocks + 1);
        QTRY_VERIFY(!agenda->isBusy());
    }
};

QTEST_MAIN(TestAreaKeyboard)
#include "tst_area_keyboard.moc"
