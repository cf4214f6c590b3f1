// The app-wide keyboard rules: Enter presses buttons, cards open from the keyboard and
// show a ring, a modal layer keeps Tab and gives the focus back to its opener, a
// control that goes busy or is rebuilt gets the focus back, and global shortcuts wait
// while a modal layer is open.
#include "l10n/l10n.h"
#include "services/api_service.h"
#include "support/accessibility_tree.h"
#include "widgets/common/adaptive_panel.h"
#include "widgets/common/focus_keeper.h"
#include "widgets/common/input_guard.h"
#include "widgets/common/keyboard_access.h"
#include "widgets/common/palette_colors.h"
#include "widgets/common/overlay_dialogs.h"
#include "widgets/common/overlay_host.h"
#include "widgets/shell/camada_de_atalhos.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>
#include <QSignalSpy>
#include <QtTest>

namespace {

void settle()
{
    for (int i = 0; i < 4; ++i) {
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// A button that paints itself and nothing of the style's focus frame.
class PaintedButton : public QAbstractButton
{
public:
    using QAbstractButton::QAbstractButton;

protected:
    void paintEvent(QPaintEvent *) override { QPainter(this).fillRect(rect(), Qt::darkGray); }
};

// A dialog with a field and two buttons, like the app's confirmations.
class Confirmation : public OverlayDialog
{
public:
    explicit Confirmation(QWidget *context) : OverlayDialog(context)
    {
        setObjectName(QStringLiteral("confirmation"));
        setAccessibleName(QStringLiteral("Sign out"));
        auto *cancel = new QPushButton(QStringLiteral("Cancel"), card());
        cancel->setObjectName(QStringLiteral("confirmationCancel"));
        auto *ok = new QPushButton(QStringLiteral("Sign out"), card());
        ok->setObjectName(QStringLiteral("confirmationOk"));
        cardLayout()->addWidget(cancel);
        cardLayout()->addWidget(ok);
        connect(cancel, &QPushButton::clicked, this, &OverlayDialog::dismiss);
    }
};

} // namespace

class TestKeyboardAccess : public QObject
{
    Q_OBJECT

    QWidget *window = nullptr;
    QPushButton *opener = nullptr;
    QPushButton *behind = nullptr;

    void tab(int times = 1, bool back = false)
    {
        for (int i = 0; i < times; ++i)
            QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : window,
                            back ? Qt::Key_Backtab : Qt::Key_Tab, back ? Qt::ShiftModifier : Qt::NoModifier);
    }

    // Opens a panel the way a screen does, from the focused opener, and returns it.
    AdaptivePanel *openPanel(QWidget *from, PanelBuilder builder)
    {
        from->setFocus(Qt::TabFocusReason);
        AdaptivePanel *panel = AdaptivePanel::open(from, std::move(builder));
        settle();
        return panel;
    }

    static QWidget *panelContent()
    {
        auto *content = new QWidget;
        content->setObjectName(QStringLiteral("panelContent"));
        auto *col = new QVBoxLayout(content);
        auto *field = new QLineEdit(content);
        field->setObjectName(QStringLiteral("panelField"));
        field->setAccessibleName(QStringLiteral("Title"));
        auto *nested = new QPushButton(QStringLiteral("Pick a day"), content);
        nested->setObjectName(QStringLiteral("panelNested"));
        auto *save = new QPushButton(QStringLiteral("Save"), content);
        save->setObjectName(QStringLiteral("panelSave"));
        auto *close = new QPushButton(QStringLiteral("Close"), content);
        close->setObjectName(QStringLiteral("panelClose"));
        col->addWidget(field);
        col->addWidget(nested);
        col->addWidget(save);
        col->addWidget(close);
        QObject::connect(close, &QPushButton::clicked, content, [content] { AdaptivePanel::close(content); });
        QObject::connect(nested, &QPushButton::clicked, nested, [nested] {
            (new Confirmation(nested))->open();
        });
        return content;
    }

    QWidget *inWindow(const QString &name) const
    {
        for (QWidget *w : window->findChildren<QWidget *>(name))
            if (w->isVisible())
                return w;
        return nullptr;
    }

private Q_SLOTS:
    void initTestCase()
    {
        KeyboardAccess::install();
        InputGuard::install();
        Motion::setScale(0);
    }

    void init()
    {
        window = new QWidget;
        window->setObjectName(QStringLiteral("window"));
        window->resize(900, 700);
        auto *col = new QVBoxLayout(window);
        opener = new QPushButton(QStringLiteral("Open"), window);
        opener->setObjectName(QStringLiteral("opener"));
        behind = new QPushButton(QStringLiteral("Profile"), window);
        behind->setObjectName(QStringLiteral("behind"));
        col->addWidget(opener);
        col->addWidget(behind);
        window->show();
        QApplication::setActiveWindow(window);
        QVERIFY(QTest::qWaitForWindowActive(window));
    }

    void cleanup()
    {
        FocusKeeper::setClockForTesting({});
        delete window;
        window = nullptr;
        settle();
    }

    // Enter, Return and Space press every kind of button and card once; a check box
    // keeps Space only.
    void keysPressButtonsAndCards_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("presses");
        for (const char *kind : {"push", "tool", "painted", "own mark", "card"}) {
            QTest::addRow("%s, Enter", kind) << kind << int(Qt::Key_Enter) << 1;
            QTest::addRow("%s, Return", kind) << kind << int(Qt::Key_Return) << 1;
            QTest::addRow("%s, Space", kind) << kind << int(Qt::Key_Space) << 1;
        }
        QTest::newRow("check box, Return") << "check" << int(Qt::Key_Return) << 0;
        QTest::newRow("check box, Space") << "check" << int(Qt::Key_Space) << 1;
    }

    void keysPressButtonsAndCards()
    {
        QFETCH(QString, kind);
        QFETCH(int, key);
        QFETCH(int, presses);
        int count = 0;
        QWidget *control = nullptr;
        if (kind == u"card") {
            control = new QWidget(window);
            KeyboardAccess::makeActivatable(control, [&count] { ++count; });
        } else {
            QAbstractButton *button = kind == u"push" ? static_cast<QAbstractButton *>(new QPushButton(window))
                                      : kind == u"tool" ? static_cast<QAbstractButton *>(new QToolButton(window))
                                      : kind == u"check" ? static_cast<QAbstractButton *>(new QCheckBox(window))
                                                         : new PaintedButton(window);
            button->setFocusPolicy(Qt::StrongFocus);
            button->setStyleSheet(QStringLiteral("border: none; outline: none;"));
            // A button that draws its own focus mark presses like any other.
            if (kind == u"own mark")
                KeyboardAccess::setOwnFocusMark(button);
            connect(button, &QAbstractButton::clicked, this, [&count] { ++count; });
            control = button;
        }
        control->setGeometry(10, 200, 120, 40);
        control->show();
        control->setFocus(Qt::TabFocusReason);
        QCOMPARE(QApplication::focusWidget(), control);
        QTest::keyClick(control, Qt::Key(key));
        QCOMPARE(count, presses);
        QCOMPARE(QApplication::focusWidget(), control);
    }

    // The ring follows the keyboard, not the mouse; painting with it never fails.
    void ringShowsForKeyboardFocusOnly()
    {
        auto *card = new QWidget(window);
        card->setObjectName(QStringLiteral("card"));
        card->setAccessibleName(QStringLiteral("Conference room"));
        card->setMinimumHeight(80);
        KeyboardAccess::makeActivatable(card, [] {});
        window->layout()->addWidget(card);
        settle();
        opener->setFocus(Qt::TabFocusReason);
        QVERIFY(KeyboardAccess::focusRingShown(opener));
        tab(2);
        QCOMPARE(QApplication::focusWidget(), card);
        QVERIFY(KeyboardAccess::focusRingShown(card));
        QVERIFY(!KeyboardAccess::focusRingShown(opener));
        QVERIFY(!card->grab().isNull());
        QTest::mouseClick(behind, Qt::LeftButton);
        QCOMPARE(QApplication::focusWidget(), behind);
        QVERIFY(!KeyboardAccess::focusRingShown(behind));
        QVERIFY(!KeyboardAccess::focusRingShown(card));
    }

    // On a control filled with the accent (a chosen chip) the ring still shows: a line
    // of the page's colour runs inside it.
    void ringShowsOnAControlFilledWithTheAccent()
    {
        const QColor accent = Palette::colour(Palette::kAccent);
        auto *chip = new QPushButton(QStringLiteral("Year"), window);
        chip->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: white; border: none;"
                                           " border-radius: 8px; }")
                                .arg(accent.name()));
        chip->setFixedSize(120, 40);
        window->layout()->addWidget(chip);
        settle();
        const QImage plain = chip->grab().toImage();
        chip->setFocus(Qt::TabFocusReason);
        QVERIFY(KeyboardAccess::focusRingShown(chip));
        const QImage ringed = chip->grab().toImage();
        const int mid = ringed.height() / 2;
        // Just inside the ring, where the fill was the accent.
        QCOMPARE(QColor(plain.pixel(2, mid)), accent);
        QVERIFY2(QColor(ringed.pixel(2, mid)) != accent, qPrintable(QColor(ringed.pixel(2, mid)).name()));
        QCOMPARE(QColor(ringed.pixel(1, mid)), accent);
    }

    // A card is heard as a button with its name, and its press action opens it.
    void cardIsAButtonOnTheAccessibilityBus()
    {
        int opened = 0;
        auto *card = new QWidget(window);
        card->setAccessibleName(QStringLiteral("Conference room"));
        KeyboardAccess::makeActivatable(card, [&opened] { ++opened; });
        QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(card);
        QVERIFY(iface);
        QCOMPARE(iface->role(), QAccessible::Button);
        QCOMPARE(iface->text(QAccessible::Name), QStringLiteral("Conference room"));
        QVERIFY(iface->state().focusable);
        QVERIFY(iface->actionInterface());
        iface->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        QCOMPARE(opened, 1);
    }

    // A panel is heard by what it shows, also after the language changed under it: its
    // frame's own names, made in the language it opened in, are never taken for it.
    void panelIsHeardByWhatItShowsInAnyLanguage()
    {
        L10n::setLanguage(QStringLiteral("en"));
        AdaptivePanel *panel = openPanel(opener, [] { return panelContent(); });
        QVERIFY(panel);
        QCOMPARE(QAccessible::queryAccessibleInterface(panel)->text(QAccessible::Name), QStringLiteral("Title"));
        L10n::setLanguage(QStringLiteral("ta"));
        QCoreApplication::processEvents();
        QCOMPARE(QAccessible::queryAccessibleInterface(panel)->text(QAccessible::Name), QStringLiteral("Title"));
        L10n::setLanguage(QStringLiteral("en"));
    }

    // Tab goes round a panel and never reaches the window behind, also after a nested
    // dialog closed; each layer gives the focus back to what opened it.
    void panelsKeepTheFocusAndReturnIt()
    {
        AdaptivePanel *panel = openPanel(opener, [] { return panelContent(); });
        QVERIFY(panel);
        QCOMPARE(QAccessible::queryAccessibleInterface(panel)->role(), QAccessible::Dialog);
        for (int i = 0; i < 9; ++i) {
            tab(1, i % 3 == 2);
            QVERIFY2(panel->isAncestorOf(QApplication::focusWidget()),
                     qPrintable(QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString()));
        }
        // The nested dialog opens from the keyboard and keeps Tab as well.
        auto *nested = panel->findChild<QPushButton *>(QStringLiteral("panelNested"));
        nested->setFocus(Qt::TabFocusReason);
        QTest::keyClick(nested, Qt::Key_Return);
        settle();
        auto *dialog = window->findChild<Confirmation *>();
        QVERIFY(dialog);
        QCOMPARE(QApplication::focusWidget(), dialog);
        for (int i = 0; i < 5; ++i) {
            tab();
            QVERIFY(dialog->isAncestorOf(QApplication::focusWidget()));
        }
        QCOMPARE(QApplication::focusWidget()->objectName(), QStringLiteral("confirmationCancel"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
        settle();
        QVERIFY(!window->findChild<Confirmation *>());
        QCOMPARE(QApplication::focusWidget(), nested);
        tab(4);
        QVERIFY(panel->isAncestorOf(QApplication::focusWidget()));

        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        settle();
        QCOMPARE(QApplication::focusWidget(), opener);
    }

    // A screen reader moving the focus (its "set focus" action) onto a control a modal
    // layer covers does not hand the keyboard to the page behind: the layer takes it
    // back, and Tab and Enter then act inside the layer; a press on a card of the page
    // does nothing.
    void aCoveredControlCannotKeepTheFocus_data()
    {
        QTest::addColumn<bool>("dialogOnTop");
        QTest::addColumn<QString>("covered");
        QTest::newRow("the window behind a panel") << false << QStringLiteral("behind");
        QTest::newRow("the window behind a dialog over a panel") << true << QStringLiteral("behind");
    }

    void aCoveredControlCannotKeepTheFocus()
    {
        QFETCH(bool, dialogOnTop);
        QFETCH(QString, covered);
        int pressedBehind = 0;
        connect(behind, &QPushButton::clicked, this, [&pressedBehind] { ++pressedBehind; });
        auto *card = new QWidget(window);
        card->setObjectName(QStringLiteral("behindCard"));
        card->setAccessibleName(QStringLiteral("Conference room"));
        card->setMinimumHeight(40);
        KeyboardAccess::makeActivatable(card, [&pressedBehind] { ++pressedBehind; });
        window->layout()->addWidget(card);
        settle();
        AdaptivePanel *panel = openPanel(opener, [] { return panelContent(); });
        QVERIFY(panel);
        QWidget *top = panel;
        if (dialogOnTop) {
            auto *nested = panel->findChild<QPushButton *>(QStringLiteral("panelNested"));
            nested->setFocus(Qt::TabFocusReason);
            QTest::keyClick(nested, Qt::Key_Return);
            settle();
            top = window->findChild<Confirmation *>();
            QVERIFY(top);
        }
        QVERIFY(top->isAncestorOf(QApplication::focusWidget()) || QApplication::focusWidget() == top);
        // Nor does its press reach a card of the page.
        QAccessible::queryAccessibleInterface(card)->actionInterface()->doAction(
            QAccessibleActionInterface::pressAction());
        settle();
        QCOMPARE(pressedBehind, 0);
        QWidget *target = inWindow(covered);
        QVERIFY(target);
        QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(target);
        QVERIFY(iface && iface->actionInterface());
        iface->actionInterface()->doAction(QAccessibleActionInterface::setFocusAction());
        settle();
        QWidget *focus = QApplication::focusWidget();
        QVERIFY2(focus && (focus == top || top->isAncestorOf(focus)),
                 qPrintable(focus ? focus->objectName() : QStringLiteral("nothing")));
        for (int i = 0; i < 6; ++i) {
            tab();
            focus = QApplication::focusWidget();
            QVERIFY2(focus && top->isAncestorOf(focus), qPrintable(focus ? focus->objectName() : QString()));
        }
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        settle();
        QCOMPARE(pressedBehind, 0);
    }

    // A dialog opened from a panel that closes while the dialog stays (a result shown
    // once its form has gone) gives the keyboard back to the panel's opener.
    void aDialogOutlivingItsPanelReturnsToThePanelsOpener()
    {
        AdaptivePanel *panel = openPanel(opener, [] { return panelContent(); });
        auto *nested = panel->findChild<QPushButton *>(QStringLiteral("panelNested"));
        nested->setFocus(Qt::TabFocusReason);
        QTest::keyClick(nested, Qt::Key_Return);
        settle();
        auto *dialog = window->findChild<Confirmation *>();
        QVERIFY(dialog);
        AdaptivePanel::close(panel->findChild<QWidget *>(QStringLiteral("panelContent")));
        settle();
        QTRY_VERIFY(!window->findChild<AdaptivePanel *>());
        QVERIFY(dialog->isVisible());
        dialog->dismiss();
        settle();
        QTRY_COMPARE(QApplication::focusWidget(), opener);
    }

    // A button that goes busy parks the focus on its panel (not on the next button,
    // where Space would close the panel) and gets it back when it is ready again; a
    // row rebuilt after an action gives the focus to the row that replaced it.
    void busyAndRebuiltControlsGetTheFocusBack()
    {
        AdaptivePanel *panel = openPanel(opener, [] { return panelContent(); });
        auto *save = panel->findChild<QPushButton *>(QStringLiteral("panelSave"));
        save->setFocus(Qt::TabFocusReason);
        save->setEnabled(false);
        settle();
        QCOMPARE(QApplication::focusWidget(), panel);
        QTest::keyClick(panel, Qt::Key_Space);
        settle();
        QVERIFY(panel->isVisible());
        save->setEnabled(true);
        settle();
        QCOMPARE(QApplication::focusWidget(), save);

        auto *content = panel->findChild<QWidget *>(QStringLiteral("panelContent"));
        auto makeRow = [content](const QString &name) {
            auto *b = new QPushButton(QStringLiteral("Remove"), content);
            b->setObjectName(QStringLiteral("rowRemove"));
            b->setAccessibleName(name);
            content->layout()->addWidget(b);
            return b;
        };
        makeRow(QStringLiteral("Remove Lunch"));
        QPushButton *keynote = makeRow(QStringLiteral("Remove Keynote"));
        settle();
        keynote->setFocus(Qt::TabFocusReason);
        // The list is drawn again from the reply: old rows go, new ones come.
        for (auto *b : content->findChildren<QPushButton *>(QStringLiteral("rowRemove")))
            delete b;
        settle();
        QCOMPARE(QApplication::focusWidget(), panel);
        makeRow(QStringLiteral("Remove Lunch"));
        QPushButton *again = makeRow(QStringLiteral("Remove Keynote"));
        settle();
        QCOMPARE(QApplication::focusWidget(), again);
    }

    // A control busy for less than a turn of the event loop (an answer already there)
    // is ready again before the keeper looks at where the keyboard went: it still gets
    // the keyboard back from the control Qt handed it to.
    void aControlBackAtOnceGetsTheFocusBack_data()
    {
        QTest::addColumn<bool>("inPanel");
        QTest::newRow("page") << false;
        QTest::newRow("panel") << true;
    }
    void aControlBackAtOnceGetsTheFocusBack()
    {
        QFETCH(bool, inPanel);
        QWidget *control = opener;
        if (inPanel) {
            AdaptivePanel *panel = openPanel(opener, [] { return panelContent(); });
            control = panel->findChild<QPushButton *>(QStringLiteral("panelSave"));
        }
        control->setFocus(Qt::TabFocusReason);
        QCOMPARE(QApplication::focusWidget(), control);
        control->setEnabled(false);
        QVERIFY(QApplication::focusWidget() != control);
        control->setEnabled(true);
        settle();
        QCOMPARE(QApplication::focusWidget(), control);
    }

    // A control busy for a moment while a layer opens, with Qt handing its keyboard to
    // the layer's field: the keyboard stays in the layer, not even passing by the control.
    void aLayerOpenedMeanwhileKeepsTheFocus()
    {
        auto *layer = new QWidget(window);
        layer->setObjectName(QStringLiteral("layer"));
        layer->setProperty("focusLayer", true);
        auto *field = new QLineEdit(layer);
        field->setObjectName(QStringLiteral("layerField"));
        layer->setGeometry(0, 0, 300, 100);
        layer->show();
        behind->setEnabled(false); // Qt's next control is then the layer's field
        opener->setFocus(Qt::TabFocusReason);
        QCOMPARE(QApplication::focusWidget(), opener);
        QSignalSpy moves(qApp, &QApplication::focusChanged);
        opener->setEnabled(false);
        QCOMPARE(QApplication::focusWidget(), field);
        opener->setEnabled(true);
        settle();
        QCOMPARE(QApplication::focusWidget(), field);
        QCOMPARE(moves.size(), 1);
    }

    // On a page, a row deleted under the keyboard leaves it in the list that held the
    // row (marked as a holder), where Space presses nothing; a rebuilt twin of the row
    // still gets it back, and a list that is not marked keeps Qt's way.
    void aRemovedRowLeavesTheKeyboardInItsList()
    {
        auto *list = new QWidget(window);
        list->setObjectName(QStringLiteral("list"));
        auto *rows = new QVBoxLayout(list);
        window->layout()->addWidget(list);
        auto makeRow = [list, rows](const QString &name) {
            auto *b = new QPushButton(name, list);
            b->setObjectName(QStringLiteral("rowDelete"));
            b->setAccessibleName(name);
            rows->addWidget(b);
            b->show();
            return b;
        };
        FocusKeeper::markHolder(list);
        QPushButton *lunch = makeRow(QStringLiteral("Delete Lunch"));
        makeRow(QStringLiteral("Delete Keynote"));
        settle();
        lunch->setFocus(Qt::TabFocusReason);
        delete lunch;
        settle();
        QCOMPARE(QApplication::focusWidget(), list);
        int presses = 0;
        for (auto *b : list->findChildren<QPushButton *>())
            connect(b, &QPushButton::clicked, this, [&presses] { ++presses; });
        QTest::keyClick(list, Qt::Key_Space);
        QTest::keyClick(list, Qt::Key_Return);
        QCOMPARE(presses, 0);
        tab();
        QCOMPARE(QApplication::focusWidget()->objectName(), QStringLiteral("rowDelete"));

        // The row comes back rebuilt (a reload): the keyboard goes to it.
        QPushButton *keynote = list->findChild<QPushButton *>(QStringLiteral("rowDelete"));
        keynote->setFocus(Qt::TabFocusReason);
        delete keynote;
        settle();
        QCOMPARE(QApplication::focusWidget(), list);
        QPushButton *again = makeRow(QStringLiteral("Delete Keynote"));
        settle();
        QCOMPARE(QApplication::focusWidget(), again);

        // Unmarked, nothing is made up.
        list->setProperty("keyboardHolder", false);
        again->setFocus(Qt::TabFocusReason);
        delete again;
        settle();
        QCOMPARE(QApplication::focusWidget(), nullptr);
    }

    // On a page, a control rebuilt under a new spoken name (a header redrawn after a
    // change of name or language) gets the keyboard back when it was and is the only
    // one of its object name; among several of that name none is guessed.
    void aRenamedControlOnAPageGetsTheFocusBack_data()
    {
        QTest::addColumn<int>("others");
        QTest::addColumn<bool>("back");
        QTest::newRow("the only one") << 0 << true;
        QTest::newRow("one of two") << 1 << false;
    }

    void aRenamedControlOnAPageGetsTheFocusBack()
    {
        QFETCH(int, others);
        QFETCH(bool, back);
        auto make = [this](const QString &spoken) {
            auto *b = new QPushButton(spoken, window);
            b->setObjectName(QStringLiteral("profileButton"));
            b->setAccessibleName(spoken);
            window->layout()->addWidget(b);
            b->show();
            return b;
        };
        for (int i = 0; i < others; ++i)
            make(QStringLiteral("Profile of someone else"));
        QPushButton *before = make(QStringLiteral("Profile of Ueli"));
        settle();
        before->setFocus(Qt::TabFocusReason);
        delete before;
        settle();
        QPushButton *after = make(QStringLiteral("Profile of Ueli Keys"));
        settle();
        QCOMPARE(QApplication::focusWidget() == after, back);
    }

    // A user who moves on while a control is busy keeps their way.
    void theUserMovingOnWins()
    {
        AdaptivePanel *panel = openPanel(opener, [] { return panelContent(); });
        auto *save = panel->findChild<QPushButton *>(QStringLiteral("panelSave"));
        auto *field = panel->findChild<QLineEdit *>(QStringLiteral("panelField"));
        save->setFocus(Qt::TabFocusReason);
        save->setEnabled(false);
        settle();
        QTest::mouseClick(field, Qt::LeftButton);
        QCOMPARE(QApplication::focusWidget(), field);
        save->setEnabled(true);
        settle();
        QCOMPARE(QApplication::focusWidget(), field);
    }

    // A control stays away as long as its request runs, up to the request's time-out:
    // an answer that comes late still gives it the keyboard back, the control itself
    // (busy) or the row drawn anew from the answer. In a panel the keyboard is parked on
    // the panel meanwhile, where nothing else can take it, so the control is waited for
    // as long as the panel stays open (a lost answer may be asked for again, one
    // time-out after another). On a page the keyboard stands on Qt's next control, and
    // a control back after the wait takes nothing from it. Time runs on the keeper's
    // clock, not for real.
    void aSlowAnswerStillGivesTheKeyboardBack_data()
    {
        QTest::addColumn<bool>("inPanel");
        QTest::addColumn<bool>("rebuilt");
        QTest::addColumn<qint64>("laterMs");
        QTest::addColumn<bool>("back");
        const qint64 timeout = ApiService::kRequestTimeout.count();
        const qint64 wait = FocusKeeper::waitForLostPlace().count();
        QTest::newRow("panel, busy, answered just before the time-out") << true << false << timeout - 1000 << true;
        QTest::newRow("panel, busy, failed at the time-out") << true << false << timeout << true;
        QTest::newRow("panel, busy, asked again") << true << false << 3 * wait << true;
        QTest::newRow("panel, rebuilt, failed at the time-out") << true << true << timeout << true;
        QTest::newRow("panel, rebuilt, asked again") << true << true << 3 * wait << true;
        QTest::newRow("page, busy, answered just before the time-out") << false << false << timeout - 1000 << true;
        QTest::newRow("page, busy, failed at the time-out") << false << false << timeout << true;
        QTest::newRow("page, busy, back after the wait") << false << false << wait << false;
    }

    void aSlowAnswerStillGivesTheKeyboardBack()
    {
        QFETCH(bool, inPanel);
        QFETCH(bool, rebuilt);
        QFETCH(qint64, laterMs);
        QFETCH(bool, back);
        qint64 nowMs = 1'000'000;
        FocusKeeper::setClockForTesting([&nowMs] { return std::chrono::milliseconds(nowMs); });

        if (!inPanel) {
            opener->setFocus(Qt::TabFocusReason);
            opener->setEnabled(false);
            settle();
            QCOMPARE(QApplication::focusWidget(), behind);
            nowMs += laterMs;
            opener->setEnabled(true);
            settle();
            QCOMPARE(QApplication::focusWidget(), back ? opener : behind);
            return;
        }

        AdaptivePanel *panel = openPanel(opener, [] { return panelContent(); });
        auto *content = panel->findChild<QWidget *>(QStringLiteral("panelContent"));
        auto *save = panel->findChild<QPushButton *>(QStringLiteral("panelSave"));
        save->setFocus(Qt::TabFocusReason);
        if (rebuilt)
            delete save;
        else
            save->setEnabled(false);
        settle();
        QCOMPARE(QApplication::focusWidget(), panel);

        nowMs += laterMs;
        QPushButton *ready = save;
        if (rebuilt) {
            ready = new QPushButton(QStringLiteral("Save"), content);
            ready->setObjectName(QStringLiteral("panelSave"));
            content->layout()->addWidget(ready);
        } else {
            save->setEnabled(true);
        }
        settle();
        QCOMPARE(QApplication::focusWidget(), back ? static_cast<QWidget *>(ready) : panel);
    }

    // Tab in a confirmation on the window never reaches the window's own controls.
    void dialogOnTheWindowKeepsTab()
    {
        opener->setFocus(Qt::TabFocusReason);
        auto *dialog = new Confirmation(opener);
        dialog->open();
        settle();
        for (int i = 0; i < 6; ++i) {
            tab(1, i == 3);
            QVERIFY(dialog->isAncestorOf(QApplication::focusWidget()));
        }
        dialog->dismiss();
        settle();
        QCOMPARE(QApplication::focusWidget(), opener);
    }

    // Global shortcuts wait while a modal layer is open, and work again after.
    void shortcutsWaitForModalLayers()
    {
        QStringList went;
        CamadaDeAtalhos layer(window, [&went](const QString &r) { went << r; });
        layer.setActiveRole(QStringLiteral("USER"));
        QPointer<AdaptivePanel> panel = openPanel(opener, [] { return panelContent(); });
        auto *field = panel->findChild<QLineEdit *>(QStringLiteral("panelField"));
        field->setFocus(Qt::TabFocusReason);
        QTest::keyClick(field, Qt::Key_B, Qt::ControlModifier);
        QCOMPARE(went, QStringList{});
        QTest::keyClick(field, Qt::Key_Escape);
        settle();
        QVERIFY(!panel);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_B, Qt::ControlModifier);
        QCOMPARE(went, QStringList{QStringLiteral("/app/my-bookings")});
    }

    // The calendar's grid of days keeps the arrows; Tab leaves it.
    void tabLeavesTheCalendar()
    {
        auto *calendar = new QCalendarWidget(window);
        calendar->setObjectName(QStringLiteral("calendar"));
        window->layout()->addWidget(calendar);
        settle();
        QWidget *grid = calendar->findChild<QAbstractItemView *>();
        QVERIFY(grid);
        grid->setFocus(Qt::TabFocusReason);
        const QDate before = calendar->selectedDate();
        QTest::keyClick(grid, Qt::Key_Right);
        QCOMPARE(calendar->selectedDate(), before.addDays(1));
        QTest::keyClick(grid, Qt::Key_Tab);
        QVERIFY(!calendar->isAncestorOf(QApplication::focusWidget()));
    }

    // What the shared rules tell the accessibility bus: a combo box by its name with its
    // value, a header's open state, a drawn choice's state, a list of cards and an error
    // line marked as an alert.
    void busRolesAndStates_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("role");
        QTest::addColumn<QString>("name");
        QTest::newRow("combo box") << "combo" << int(QAccessible::ComboBox) << "Hour";
        QTest::newRow("section header") << "header" << int(QAccessible::Button) << "Account";
        QTest::newRow("tab") << "tab" << int(QAccessible::PageTab) << "Advanced";
        QTest::newRow("list of cards") << "list" << int(QAccessible::List) << "Bookings";
        QTest::newRow("alert") << "alert" << int(QAccessible::AlertMessage) << "Could not load the rooms.";
    }

    void busRolesAndStates()
    {
        QFETCH(QString, kind);
        QFETCH(int, role);
        QFETCH(QString, name);
        QWidget *w = nullptr;
        std::function<void(bool)> change;
        std::function<void(QAccessibleInterface *, bool)> check;
        if (kind == u"combo") {
            auto *combo = new QComboBox(window);
            combo->addItems({QStringLiteral("09"), QStringLiteral("10")});
            combo->setAccessibleName(name);
            change = [combo](bool on) { combo->setCurrentIndex(on ? 1 : 0); };
            check = [](QAccessibleInterface *i, bool on) {
                QCOMPARE(i->text(QAccessible::Value), on ? QStringLiteral("10") : QStringLiteral("09"));
                QVERIFY(i->state().hasPopup);
            };
            w = combo;
        } else if (kind == u"header") {
            auto *b = new QPushButton(name, window);
            KeyboardAccess::setExpandedState(b, false);
            change = [b](bool on) { KeyboardAccess::setExpandedState(b, on); };
            check = [](QAccessibleInterface *i, bool on) {
                QVERIFY(i->state().expandable);
                QCOMPARE(bool(i->state().expanded), on);
                QCOMPARE(bool(i->state().collapsed), !on);
            };
            w = b;
        } else if (kind == u"tab") {
            auto *b = new PaintedButton(window);
            b->setAccessibleName(name);
            KeyboardAccess::setChoiceRole(b, QAccessible::PageTab);
            change = [b](bool on) { KeyboardAccess::setChoiceState(b, on); };
            check = [](QAccessibleInterface *i, bool on) {
                QCOMPARE(bool(i->state().selected), on);
                QCOMPARE(bool(i->state().checked), on);
            };
            w = b;
        } else if (kind == u"list") {
            auto *list = new QWidget(window);
            list->setAccessibleName(name);
            auto *col = new QVBoxLayout(list);
            KeyboardAccess::setAccessibleRole(list, QAccessible::List);
            auto *card = new QWidget(list);
            card->setAccessibleName(QStringLiteral("Lakeside Bank"));
            col->addWidget(card);
            change = [card](bool) { KeyboardAccess::makeActivatable(card, [] {}, QAccessible::ListItem); };
            check = [card](QAccessibleInterface *i, bool) {
                QCOMPARE(i->childCount(), 1);
                QCOMPARE(i->child(0)->role(), QAccessible::ListItem);
                QCOMPARE(i->child(0)->object(), card);
            };
            w = list;
        } else {
            auto *label = new QLabel(name, window);
            // Its interface is made before it is marked, as when a screen reader listens.
            QAccessible::queryAccessibleInterface(label);
            label->setAccessibleDescription(QStringLiteral("alert"));
            change = [](bool) {};
            check = [](QAccessibleInterface *i, bool) { QVERIFY(i->text(QAccessible::Description).isEmpty()); };
            w = label;
        }
        window->layout()->addWidget(w);
        settle();
        for (bool on : {false, true}) {
            change(on);
            QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(w);
            QVERIFY(iface);
            QCOMPARE(int(iface->role()), role);
            QCOMPARE(iface->text(QAccessible::Name), name);
            check(iface, on);
        }
    }

    // The accessibility tree walker names what it finds wrong.
    void treeCheckFindsUnnamedControls()
    {
        auto *unnamed = new QToolButton(window);
        unnamed->setObjectName(QStringLiteral("unnamedTool"));
        unnamed->setFocusPolicy(Qt::StrongFocus);
        auto *identifier = new QPushButton(window);
        identifier->setAccessibleName(QStringLiteral("chevron_right"));
        window->layout()->addWidget(unnamed);
        window->layout()->addWidget(identifier);
        settle();
        const QStringList problems = testsupport::accessibilityProblems(window);
        QCOMPARE(problems.size(), 2);
        delete unnamed;
        delete identifier;
        QCOMPARE(testsupport::accessibilityProblems(window), QStringList{});
    }
};

QTEST_MAIN(TestKeyboardAccess)
#include "tst_keyboard_access.moc"
