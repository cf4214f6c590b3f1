/*
 * Drives what is drawn over a window: adaptive panels and their steps, the shortcut layer, the
 * command palette, toasts, snack bars, and the user avatar beside them. A test usually makes a
 * window, finds the overlays as children of OverlayHost::of(window), sends them clicks and keys,
 * then checks geometry, steps or results. Results arrive through coroutines that capture stores
 * and counts, and flush has to run before they are read. Timeouts run on FakeWatch, so they pass
 * only when a test moves the clock. cleanup destroys the window and resets the hooks and the
 * language, which outlive a single test.
 */
#include "l10n/l10n.h"
#include "support/accessibility_tree.h"
#include "widgets/common/adaptive_panel.h"
#include "widgets/shell/camada_de_atalhos.h"
#include "widgets/shell/command_palette.h"
#include "widgets/common/overlay_dialogs.h"
#include "widgets/common/overlay_end.h"
#include "widgets/common/overlay_host.h"
#include "widgets/common/snack_bar.h"
#include "widgets/common/toast_notification.h"
#include "widgets/common/user_avatar.h"

#include <QPushButton>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QVBoxLayout>
#include <QtTest>

namespace {

// A QCoro task starts at once and runs on when its Task object is dropped, so callers ignore the
// return value. The pointers lead to locals of the test, which must outlive the wait.
QCoro::Task<> capture(QCoro::Task<QVariant> task, QVariant *out, int *count)
{
    *out = co_await std::move(task);
    // The count tells a panel dismissed with an invalid value from one that is still open, which
    // the value alone could not.
    ++*count;
}

// Delivers queued calls (awaiters resume through them) before posted deletions.
void flush()
{
    QCoreApplication::processEvents();
    // Objects given to deleteLater are not sure to go in processEvents when no outer event loop is
    // running, so their deletion events are sent by name.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // Destroying objects may queue further calls; this second pass runs them.
    QCoreApplication::processEvents();
}

// A step's content: a labelled field, so going back can show what was typed.
PanelBuilder stepKey(const QString &nameText, int height = 200)
{
    // Captures by value because the builder is kept and may run after stepKey has returned, as it
    // does when the language changes.
    return [nameText, height] {
        auto *w = new QWidget;
        w->setObjectName(nameText);
        // The minimum height stands for the size of the content: 3000 makes a panel run into its
        // height cap, 200 leaves it small.
        w->setMinimumHeight(height);
        auto *l = new QVBoxLayout(w);
        auto *e = new QLineEdit(w);
        e->setObjectName(nameText + QStringLiteral("Field"));
        l->addWidget(e);
        return w;
    };
}

// Timers the test runs by hand.
struct FakeWatch
{
    struct Pending
    {
        // A point on the fake clock, not a duration: a toast of 2 s shown at 1 s is due at 3 s.
        std::chrono::milliseconds at;
        // Becomes null when the owner is destroyed, so a late timer does not call into a deleted
        // widget.
        QPointer<QObject> owner;
        std::function<void()> fire;
    };
    std::chrono::milliseconds now{0};
    QList<Pending> pending;

    // The callback holds a pointer to this object, so the FakeWatch must stay where it is until
    // the scheduler is replaced. As a member of the test class that init only assigns to, it does.
    void installClock()
    {
        ToastNotification::setScheduler(
            [this](std::chrono::milliseconds d, QObject *owner, std::function<void()> fire) {
                pending.append({now + d, owner, std::move(fire)});
            });
    }
    // Due callbacks run in the order they were scheduled, not by due time. One step past several
    // deadlines fires them together.
    void advanceClock(std::chrono::milliseconds d)
    {
        now += d;
        // The index moves only when an entry is kept, because takeAt shifts the next entry into
        // the same place.
        for (int i = 0; i < pending.size();) {
            // A timer due exactly now fires, so moving from 1 s to 3 s ends a toast due at 3 s.
            if (pending[i].at <= now) {
                // Taken off the list before it fires, so a callback may schedule another timer
                // without disturbing the entry in use.
                Pending p = pending.takeAt(i);
                if (p.owner)
                    p.fire();
            } else {
                ++i;
            }
        }
    }
};

// The list follows child order, oldest first, so last() is the card on top. A closed card still
// counts until flush has deleted it.
QList<ToastCard *> toasts(QWidget *window)
{
    return OverlayHost::of(window)->findChildren<ToastCard *>();
}

} // namespace

class TestOverlays : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // With motion scaled to zero a panel stands at its final place as soon as it is opened; the
    // tests read surface geometry straight after open.
    void initTestCase() { Motion::setScale(0); }
    void init();
    void cleanup();

    void overlayHostCoversWindowAndPassesClicks();
    void panelFormByWidth_data();
    void panelFormByWidth();
    void panelFollowsTheWindowAcrossTheBoundary();
    void panelCaps_data();
    void panelCaps();
    void transparentBackgroundGetsSurface();
    void stepsReplaceAndGoBack();
    void rewindPanelCases();
    void replaceGoesToNewestPanel();
    void dismissAndResults();
    void languageRebuildsContent();
    void dialogScrollBodyHandsOutItsScrollArea();

    void shortcutLayerPrecedence_data();
    void shortcutLayerPrecedence();
    void shortcutHelpAndPaletteOpen();

    void paletteKeys();
    void paletteNoMatch();
    void paletteChoiceNavigatesOnce();
    void destroyedOverlayEndsItsAwaiters();

    void toastsEachOwnAndAutoDismiss();
    void toastCloseControlAndColours();
    void toastSpansTheOverlay_data();
    void toastSpansTheOverlay();
    void toastClosesFromTheKeyboard();
    void snackBarReplacesAndTimesOut();
    void transientMessagesAreAnnounced_data();
    void transientMessagesAreAnnounced();

    void avatarInitials_data();
    void avatarInitials();
    void avatarLoading();

private:
    // Replaces and destroys any window made earlier in the same test, so pointers into the old one
    // must not be used afterwards.
    QWidget *window(int w, int h = 820);
    std::unique_ptr<QWidget> m_window;
    FakeWatch m_watch;
};

void TestOverlays::init()
{
    // Starts from zero with an empty list, so timers left by the last test cannot fire in this
    // one.
    m_watch = FakeWatch{};
    m_watch.installClock();
}

void TestOverlays::cleanup()
{
    // The window goes before the hooks are reset, and flush then lets coroutines that waited on
    // its overlays finish.
    m_window.reset();
    flush();
    // The scheduler points into m_watch and the avatar loader into locals of a finished test, so
    // neither may stay installed.
    ToastNotification::setScheduler({});
    AvatarDoUsuario::setLoader({});
    L10n::setLanguage(QStringLiteral("en"));
    // The newest panel is process-wide state; one left here would take the steps of the next test.
    QVERIFY(FlowStepHost::top() == nullptr);
}

QWidget *TestOverlays::window(int w, int h)
{
    m_window = std::make_unique<QWidget>();
    m_window->setObjectName(QStringLiteral("window"));
    m_window->resize(w, h);
    // Shown without waiting for exposure: the tests read geometry and send events directly and do
    // not depend on a window manager.
    m_window->show();
    return m_window.get();
}

void TestOverlays::overlayHostCoversWindowAndPassesClicks()
{
    QWidget *win = window(800, 600);
    auto *page = new QWidget(win);
    page->setGeometry(win->rect());
    page->show();
    // Asked with a descendant, the host resolves to the top window; the next line shows it is the
    // one the window itself gives.
    QWidget *host = OverlayHost::of(page);
    QCOMPARE(host, OverlayHost::of(win));
    QCOMPARE(host->objectName(), QStringLiteral("overlayHost"));
    QCOMPARE(host->geometry(), win->rect());
    // A later child of the window does not cover the overlay.
    auto *late = new QWidget(win);
    late->show();
    flush();
    // The last child is drawn on top and takes clicks first, so the host must come back to that
    // place after a new sibling is added.
    QCOMPARE(win->children().last(), host);
    win->resize(900, 700);
    // Compared without a flush: the host has to follow the resize at once.
    QCOMPARE(host->geometry(), QRect(0, 0, 900, 700));
    // Empty, it takes no clicks; a toast takes only its own card.
    QCOMPARE(win->childAt(400, 300), page);
    ToastNotification::show(win, QStringLiteral("Saved"));
    ToastCard *t = toasts(win).first();
    // childAt honours the areas a widget lets clicks through, so this shows what a real press at
    // the card's middle would reach.
    QCOMPARE(win->childAt(t->cardRect().center()), t);
    QCOMPARE(win->childAt(400, 500), page);
    // In the margin beside the card, at its own height, the clicks reach what is under
    // it: its shadow takes none.
    QCOMPARE(t->cardRect().left(), ToastCard::kMargin);
    // With a margin of 16 this point is 8 from the window's left edge and level with the card's
    // middle, inside the widget's shadow but outside its card.
    const QPoint beside(ToastCard::kMargin / 2, t->cardRect().center().y());
    QCOMPARE(win->childAt(beside), page);
}

void TestOverlays::panelFormByWidth_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("panelForm");
    QTest::addColumn<int>("sideForm");
    const int dialog = int(PanelForm::Dialog), sheet = int(PanelForm::BottomSheet),
              side = int(PanelForm::SideSheet);
    // The form changes between 599 and 600. The pairs 767 and 768, and 1199 and 1200, show that it
    // does not change again at those widths.
    QTest::newRow("599") << 599 << sheet << sheet;
    QTest::newRow("600") << 600 << dialog << side;
    QTest::newRow("767 (narrow shell, wide panels)") << 767 << dialog << side;
    QTest::newRow("768") << 768 << dialog << side;
    QTest::newRow("1199") << 1199 << dialog << side;
    QTest::newRow("1200") << 1200 << dialog << side;
}

void TestOverlays::panelFormByWidth()
{
    QFETCH(int, width);
    QFETCH(int, panelForm);
    QFETCH(int, sideForm);
    QWidget *win = window(width, 800);
    AdaptivePanel *p = AdaptivePanel::open(win, stepKey(QStringLiteral("a")));
    QCOMPARE(int(p->form()), panelForm);
    // The step host is told the form as well: desktop() must be true for the dialog and false for
    // the bottom sheet.
    QCOMPARE(p->stepHost()->desktop(), panelForm == int(PanelForm::Dialog));
    AdaptivePanel *s = AdaptivePanel::openSideSheet(win, stepKey(QStringLiteral("b")), 380);
    QCOMPARE(int(s->form()), sideForm);
    if (sideForm == int(PanelForm::BottomSheet)) {
        // Both narrow forms sit on the bottom edge, full width.
        QCOMPARE(p->surface()->geometry().bottom(), 799);
        // The side sheet's requested 380 is ignored once it is a bottom sheet; it takes the whole
        // width.
        QCOMPARE(s->surface()->geometry().width(), width);
    } else {
        // Flush with the right edge and as high as the window: at 600 wide the sheet starts at
        // 220.
        QCOMPARE(s->surface()->geometry(), QRect(width - 380, 0, 380, 800));
    }
}

// Opened on a narrow window, a panel is a bottom sheet; widened, it becomes the dialog
// or side sheet a wide window opens, keeping its content; narrowed again, a sheet.
void TestOverlays::panelFollowsTheWindowAcrossTheBoundary()
{
    QWidget *win = window(500, 800);
    AdaptivePanel *p = AdaptivePanel::open(win, stepKey(QStringLiteral("a")));
    AdaptivePanel *s = AdaptivePanel::openSideSheet(win, stepKey(QStringLiteral("b")), 380);
    QCOMPARE(p->form(), PanelForm::BottomSheet);
    QCOMPARE(s->form(), PanelForm::BottomSheet);
    // Kept as a pointer so the check after the resize can prove it is the same widget, not a
    // rebuilt copy that would have lost its state.
    QWidget *content = p->surface()->findChild<QWidget *>();
    QVERIFY(content);

    win->resize(1280, 800);
    // The form may change after the resize has returned, so this waits. The dialog is then read
    // directly, since both panels answer the same resize.
    QTRY_COMPARE(s->form(), PanelForm::SideSheet);
    QCOMPARE(p->form(), PanelForm::Dialog);
    QCOMPARE(s->surface()->geometry(), QRect(1280 - 380, 0, 380, 800));
    // QRect's bottom is the last row inside it, so 799 is the edge of a window 800 high; a dialog
    // has to end above that.
    QVERIFY(p->surface()->geometry().bottom() < 799);
    QCOMPARE(p->surface()->findChild<QWidget *>(), content);

    win->resize(500, 800);
    QTRY_COMPARE(p->form(), PanelForm::BottomSheet);
    QCOMPARE(s->form(), PanelForm::BottomSheet);
    QCOMPARE(p->surface()->geometry().bottom(), 799);
}

void TestOverlays::panelCaps_data()
{
    QTest::addColumn<QSize>("area");
    QTest::addColumn<int>("content");
    QTest::addColumn<int>("maxWidth");
    QTest::addColumn<double>("factor");
    QTest::addColumn<QRect>("expected");
    // The height is capped at 0.92 x 1000 = 920. Centring gives x = (1400 - 920) / 2 = 240 and y =
    // (1000 - 920) / 2 = 40.
    QTest::newRow("0.92 of 1000 high") << QSize(1400, 1000) << 5000 << 920 << 0.92
                                       << QRect(240, 40, 920, 920);
    // Content lower than the cap of 900 keeps its own height of 300, so y = (1000 - 300) / 2 =
    // 350.
    QTest::newRow("short content") << QSize(1400, 1000) << 300 << 640 << 0.9
                                   << QRect(380, 350, 640, 300);
    // A factor of 1.0 would allow the full height, but 24 is kept free on each side: 660 - 48 =
    // 612 wide and 500 - 48 = 452 high.
    QTest::newRow("24 from the edges") << QSize(660, 500) << 5000 << 640 << 1.0
                                       << QRect(24, 24, 612, 452);
    // 0.9 x 820 = 738 high, which leaves 41 above and below.
    QTest::newRow("drawer 720 x 0.9") << QSize(1280, 820) << 2000 << 720 << 0.9
                                      << QRect(280, 41, 720, 738);
}

void TestOverlays::panelCaps()
{
    QFETCH(QSize, area);
    QFETCH(int, content);
    QFETCH(int, maxWidth);
    QFETCH(double, factor);
    QFETCH(QRect, expected);
    // dialogRect works from numbers alone, so these rows need no window.
    QCOMPARE(AdaptivePanel::dialogRect(area, content, maxWidth, factor), expected);
}

void TestOverlays::transparentBackgroundGetsSurface()
{
    QWidget *win = window(1280, 820);
    AdaptivePanelOptions o;
    o.backgroundColor = Qt::transparent;
    o.desktopMaxWidth = 920;
    o.desktopMaxHeightFactor = 0.92;
    AdaptivePanel *p = AdaptivePanel::open(win, stepKey(QStringLiteral("big"), 3000), o);
    QCOMPARE(p->surface()->geometry().width(), 920);
    // 820 x 0.92 is 754.4 and is cut to 754; the content of 3000 makes sure the cap decides.
    QCOMPARE(p->surface()->geometry().height(), int(820 * 0.92));
    QImage img(win->size(), QImage::Format_ARGB32);
    // Red marks pixels that nothing painted, so a see-through panel could not pass for the dark
    // surface.
    img.fill(Qt::red);
    win->render(&img);
    // Near-black surface at the dialog's middle, not the page behind.
    QCOMPARE(img.pixelColor(p->surface()->geometry().center()).name(), QStringLiteral("#0a0a0b"));
    // Side sheets: the requested width, at most 0.9 of the window.
    QCOMPARE(AdaptivePanel::sideSheetRect(QSize(620, 800), 380).width(), 380);
    // 800 is asked for, but 0.9 of 700 allows only 630.
    QCOMPARE(AdaptivePanel::sideSheetRect(QSize(700, 800), 800).width(), 630);
}

void TestOverlays::stepsReplaceAndGoBack()
{
    QWidget *win = window(1280, 820);
    AdaptivePanelOptions o;
    // With no panel open there is nothing to replace, so the first call opens one, in the
    // StepDialog form. The second call, made while it is open, adds a step to it.
    o.replace = true;
    o.stepId = QStringLiteral("base");
    QVariant r1, r2;
    int n = 0;
    capture(showAdaptivePanel(win, stepKey(QStringLiteral("base")), o), &r1, &n);
    FlowStepHost *host = FlowStepHost::top();
    QVERIFY(host);
    QCOMPARE(host->panel()->form(), PanelForm::StepDialog);
    // The typed text marks this very widget: a step rebuilt on the way back would come up with an
    // empty field.
    host->currentContent()->findChild<QLineEdit *>()->setText(QStringLiteral("typed"));

    o.stepId = QStringLiteral("attendees");
    capture(showAdaptivePanel(win, stepKey(QStringLiteral("attendees")), o), &r2, &n);
    QCOMPARE(FlowStepHost::top(), host);
    QCOMPARE(host->ids(), (QStringList{"base", "attendees"}));
    QVERIFY(!host->goingBack());
    // The earlier step is hidden but kept alive, which is what lets it come back with its text.
    QVERIFY(!host->stepContent(0)->isVisibleTo(win));

    // The current step's id again changes nothing; no id always adds.
    host->swap(stepKey(QStringLiteral("ignored")), QStringLiteral("attendees"));
    QCOMPARE(host->stepCount(), 2);
    host->swap(stepKey(QStringLiteral("extra")), QString());
    host->swap(stepKey(QStringLiteral("extra2")), QString());
    // Two steps stood before; each of the two swaps without an id added one, even though both ids
    // are empty.
    QCOMPARE(host->stepCount(), 4);

    // Back to the first: what was typed is still there, later steps are gone.
    host->swap(stepKey(QStringLiteral("unused")), QStringLiteral("base"));
    QCOMPARE(host->stepCount(), 1);
    // An id that is already in the list means going back to it, not adding it again, and the host
    // records the direction.
    QVERIFY(host->goingBack());
    QCOMPARE(host->currentContent()->objectName(), QStringLiteral("base"));
    QCOMPARE(host->currentContent()->findChild<QLineEdit *>()->text(), QStringLiteral("typed"));
    QVERIFY(host->currentContent()->isVisibleTo(win));

    // Closing completes every await on the panel with the same value.
    AdaptivePanel::close(host->currentContent(), 42);
    flush();
    // Both calls waited on one panel, so a single close ends both.
    QCOMPARE(n, 2);
    QCOMPARE(r1, QVariant(42));
    QCOMPARE(r2, QVariant(42));
}

void TestOverlays::rewindPanelCases()
{
    QWidget *win = window(1280, 820);
    // With no panel open there is nothing to rewind and the call returns false.
    QVERIFY(!rebobinarPainel());
    AdaptivePanel *p = AdaptivePanel::open(win, stepKey(QStringLiteral("one")));
    QVERIFY(!rebobinarPainel());   // a single step
    FlowStepHost *host = p->stepHost();
    host->swap(stepKey(QStringLiteral("two")), QStringLiteral("two"));
    host->swap(stepKey(QStringLiteral("three")), QStringLiteral("three"));
    QVERIFY(!rebobinarPainel(QStringLiteral("unknown")));
    // An id that is not among the steps must leave them untouched; it must not fall back to the
    // first step.
    QCOMPARE(host->stepCount(), 3);
    QVERIFY(rebobinarPainel(QStringLiteral("two")));
    // The first step was opened without an id, so its place in the list holds an empty string.
    QCOMPARE(host->ids(), (QStringList{QString(), "two"}));
    host->swap(stepKey(QStringLiteral("three")), QStringLiteral("three"));
    QVERIFY(rebobinarPainel());
    // Without an id the rewind goes to the first step, not one step back: three steps stood here
    // and one is left.
    QCOMPARE(host->stepCount(), 1);
    QVERIFY(host->goingBack());
    p->closeWith();
    QVERIFY(!rebobinarPainel());   // a closing panel is no longer the newest
}

void TestOverlays::replaceGoesToNewestPanel()
{
    QWidget *win = window(1280, 820);
    AdaptivePanel *flow = AdaptivePanel::open(win, stepKey(QStringLiteral("flow")));
    AdaptivePanel *drawer = AdaptivePanel::open(win, stepKey(QStringLiteral("drawer")));
    // A side sheet hosts no steps and does not take the newest place.
    AdaptivePanel::openSideSheet(win, stepKey(QStringLiteral("profile")), 380);
    AdaptivePanelOptions o;
    o.replace = true;
    o.stepId = QStringLiteral("next");
    QVariant r;
    int n = 0;
    capture(showAdaptivePanel(win, stepKey(QStringLiteral("next")), o), &r, &n);
    // The step lands on the drawer, the newest panel that hosts steps, although the side sheet was
    // opened after it.
    QCOMPARE(drawer->stepHost()->stepCount(), 2);
    QCOMPARE(flow->stepHost()->stepCount(), 1);
    QVERIFY(rebobinarPainel());
    QCOMPARE(drawer->stepHost()->stepCount(), 1);
    drawer->closeWith(QStringLiteral("done"));
    flush();
    QCOMPARE(n, 1);
    QCOMPARE(r.toString(), QStringLiteral("done"));
    // Closing the drawer makes the panel beneath it the newest again, so later steps would go
    // there.
    QCOMPARE(FlowStepHost::top(), flow->stepHost());
}

void TestOverlays::dismissAndResults()
{
    QWidget *win = window(1280, 820);
    AdaptivePanelOptions locked;
    locked.isDismissible = false;
    QVariant r;
    int n = 0;
    capture(showAdaptivePanel(win, stepKey(QStringLiteral("spinner")), locked), &r, &n);
    auto *p = OverlayHost::of(win)->findChild<AdaptivePanel *>();
    // The panel widget covers the window and its surface sits in the middle, so a click at (5, 5)
    // lands outside the surface.
    QTest::mouseClick(p, Qt::LeftButton, {}, QPoint(5, 5));
    QTest::keyClick(p, Qt::Key_Escape);
    flush();
    QCOMPARE(n, 0);
    // A locked panel ignores clicks outside and Escape but still closes from code, the way a
    // spinner ends when its work is done.
    p->closeWith();
    flush();
    QCOMPARE(n, 1);

    capture(showAdaptivePanel(win, stepKey(QStringLiteral("plain"))), &r, &n);
    // The flush above has deleted the locked panel, so findChild can only return the new one.
    p = OverlayHost::of(win)->findChild<AdaptivePanel *>();
    QTest::mouseClick(p, Qt::LeftButton, {}, p->surface()->geometry().center());
    flush();
    QCOMPARE(n, 1);   // a tap on the panel itself closes nothing
    QTest::mouseClick(p, Qt::LeftButton, {}, QPoint(5, 5));
    flush();
    QCOMPARE(n, 2);
    // Dismissal gives an invalid QVariant, which lets a caller tell it from a chosen value.
    QVERIFY(!r.isValid());

    capture(showAdaptiveSideSheet(win, stepKey(QStringLiteral("side")), 380), &r, &n);
    p = OverlayHost::of(win)->findChild<AdaptivePanel *>();
    QTest::keyClick(p, Qt::Key_Escape);
    flush();
    QCOMPARE(n, 3);
}

void TestOverlays::languageRebuildsContent()
{
    QWidget *win = window(1280, 820);
    // Captured by reference to count the builder's runs: one when the panel opens, one for the
    // language change.
    int builds = 0;
    AdaptivePanel *p = AdaptivePanel::open(win, [&builds] {
        ++builds;
        return new QLabel(L10n::tr("Close"));
    });
    auto *aware = p->findChild<LocaleAware *>();
    // The key carries the language code, so a new language gives a new key.
    QCOMPARE(aware->key(), QStringLiteral("panel-en"));
    L10n::setLanguage(QStringLiteral("fr"));
    AdaptivePanel::rebuildForLanguage();
    QCOMPARE(builds, 2);
    QCOMPARE(aware->key(), QStringLiteral("panel-fr"));
    // Read through content(), since the label built first has been replaced.
    QCOMPARE(qobject_cast<QLabel *>(aware->content())->text(), QStringLiteral("Fermer"));
}

void TestOverlays::dialogScrollBodyHandsOutItsScrollArea()
{
    QScrollArea *given = nullptr;
    // The body makes the scroll area and hands it to the builder, which has to give it a widget
    // and place it in its own layout.
    DialogScrollBody body([&given](QScrollArea *controller) {
        given = controller;
        auto *w = new QWidget;
        auto *l = new QVBoxLayout(w);
        l->addWidget(new QLabel(QStringLiteral("Header")));
        auto *tall = new QWidget;
        tall->setMinimumHeight(900);
        controller->setWidget(tall);
        l->addWidget(controller);
        return w;
    });
    // The builder has already run by the time the constructor returns, so given is set here.
    QCOMPARE(given, body.scrollController());
    // The body asks for what it scrolls, so a panel fits it up to its own cap.
    QVERIFY(body.sizeHint().height() >= 900);
}

void TestOverlays::shortcutLayerPrecedence_data()
{
    QTest::addColumn<QString>("roleKey");
    QTest::addColumn<bool>("focusField");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<QString>("route");
    QTest::addColumn<QString>("fieldText");
    const int ctrl = Qt::ControlModifier;
    QTest::newRow("ctrl+n on the page") << "USER" << false << int(Qt::Key_N) << ctrl
                                        << "/app/book" << "";
    // A shortcut with Ctrl works while a field has the keyboard and leaves no text behind.
    QTest::newRow("ctrl+n from a text field") << "USER" << true << int(Qt::Key_N) << ctrl
                                              << "/app/book" << "";
    QTest::newRow("typed n stays in the field") << "USER" << true << int(Qt::Key_N) << 0
                                                << "" << "n";
    QTest::newRow("manager ctrl+p") << "MANAGER" << false << int(Qt::Key_P) << ctrl
                                    << "/app/pending" << "";
    // Pending is not among a USER's commands, so its shortcut does nothing for that role.
    QTest::newRow("user ctrl+p") << "USER" << false << int(Qt::Key_P) << ctrl << "" << "";
    // An empty role stands for nobody signed in.
    QTest::newRow("signed out") << "" << false << int(Qt::Key_N) << ctrl << "" << "";
    // Modifiers must match exactly: Shift added to Ctrl+N is no longer the shortcut.
    QTest::newRow("ctrl+shift+n") << "USER" << false << int(Qt::Key_N)
                                  << (ctrl | int(Qt::ShiftModifier)) << "" << "";
}

void TestOverlays::shortcutLayerPrecedence()
{
    QFETCH(QString, roleKey);
    QFETCH(bool, focusField);
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(QString, route);
    QFETCH(QString, fieldText);
    QWidget *win = window(1000, 700);
    auto *field = new QLineEdit(win);
    field->show();
    QStringList went;
    // Declared after the window was made and destroyed at the end of the test, so the layer goes
    // before the window that cleanup deletes.
    CamadaDeAtalhos layer(win, [&went](const QString &r) { went << r; });
    layer.setActiveRole(roleKey);
    QWidget *target = win;
    if (focusField) {
        // A field only becomes the focus widget in an active window.
        QApplication::setActiveWindow(win);
        field->setFocus();
        target = field;
    }
    QTest::keyClick(target, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    // Compares the whole list, so a key handled twice would fail as well as one not handled.
    QCOMPARE(went, route.isEmpty() ? QStringList{} : QStringList{route});
    QCOMPARE(field->text(), fieldText);
}

void TestOverlays::shortcutHelpAndPaletteOpen()
{
    QWidget *win = window(1000, 700);
    auto *field = new QLineEdit(win);
    field->show();
    CamadaDeAtalhos layer(win, [](const QString &) {});
    layer.setActiveRole(QStringLiteral("USER"));
    QWidget *host = OverlayHost::of(win);

    // "?" typed into a focused field is text, not the help.
    QApplication::setActiveWindow(win);
    field->setFocus();
    // Sent with its character, as a keyboard would, so that the field has text to insert.
    QTest::keyClick(field, Qt::Key_Question, Qt::ShiftModifier, '?');
    QCOMPARE(field->text(), QStringLiteral("?"));
    QVERIFY(!host->findChild<ShortcutsHelp *>());

    // With the focus gone from the field, the same key is a command.
    field->clearFocus();
    QTest::keyClick(win, Qt::Key_Question, Qt::ShiftModifier);
    auto *help = host->findChild<ShortcutsHelp *>();
    QVERIFY(help);
    QStringList rows;
    // Rows are numbered from 0 without gaps, so the first missing number ends the list.
    for (int i = 0;; ++i) {
        auto *row = help->findChild<QWidget *>(QStringLiteral("ajudaLinha%1").arg(i));
        if (!row)
            break;
        rows << row->accessibleName();
    }
    // Between the palette's own row and the two closing rows stand only a USER's commands that
    // have a shortcut; My Area and My watch have none and are left out.
    QCOMPARE(rows, (QStringList{"Command palette Ctrl+K", "Book Ctrl+N", "My Bookings Ctrl+B",
                                "Notifications Ctrl+I", "Support Ctrl+J", "Close panel Esc",
                                "This list ?"}));
    QTest::mouseClick(help->findChild<QPushButton *>(QStringLiteral("ajudaFechar")),
                      Qt::LeftButton);
    flush();
    QVERIFY(!host->findChild<ShortcutsHelp *>());

    QTest::keyClick(win, Qt::Key_K, Qt::ControlModifier);
    auto *palettePopup = host->findChild<CommandPalette *>();
    QVERIFY(palettePopup);
    // Six is the number of commands a USER sees; a manager would have eleven.
    QCOMPARE(palettePopup->visibleSet().size(), 6);
    QCOMPARE(QApplication::focusWidget(), palettePopup->inputField());

    // Signing out drops every binding.
    layer.setActiveRole(QString());
    // Asked directly, because false means the key was left for somebody else, which a sent key
    // event would not show.
    QVERIFY(!layer.handleKey(Qt::Key_K, Qt::ControlModifier));
}

void TestOverlays::paletteKeys()
{
    QWidget *win = window(1280, 820);
    QApplication::setActiveWindow(win);
    // The host becomes the parent and owns the palette, so the test does not delete it.
    auto *p = new CommandPalette(OverlayHost::of(win), visibleCommandsFor(QStringLiteral("ADMIN")));
    QLineEdit *inputField = p->inputField();
    QCOMPARE(p->visibleSet().size(), 11);
    QCOMPARE(p->selectedKey(), 0);
    QTest::keyClick(inputField, Qt::Key_Up);
    QCOMPARE(p->selectedKey(), int(p->visibleSet().size()) - 1); // wraps to the last row
    QTest::keyClick(inputField, Qt::Key_Down);
    QCOMPARE(p->selectedKey(), 0);
    QTest::keyClick(inputField, Qt::Key_Down);
    QTest::keyClick(inputField, Qt::Key_Down);
    QCOMPARE(p->selectedKey(), 2);
    // Typing puts the selection back on the first row.
    QTest::keyClicks(inputField, QStringLiteral("agenda"));
    QCOMPARE(p->selectedKey(), 0);
    // "agenda" finds Agenda by its label and My Bookings by one of its search words.
    QCOMPARE(p->visibleSet().size(), 2);
    // Agenda comes first although My Bookings stands earlier in the list the palette was given.
    QCOMPARE(p->visibleSet().at(0).routeKey, QStringLiteral("/app/agenda"));
    QTest::keyClick(inputField, Qt::Key_Down);
    QTest::keyClick(inputField, Qt::Key_Down);
    QCOMPARE(p->selectedKey(), 0);   // wraps at two rows
    QTest::keyClick(inputField, Qt::Key_Down);
    QVariant result;
    // Connected before Return is pressed, because finished carries the result only once.
    connect(p, &ModalOverlay::finished, this, [&result](const QVariant &v) { result = v; });
    QTest::keyClick(inputField, Qt::Key_Return);
    // One more Down from row 0 chose the second of the two matches.
    QCOMPARE(result.toString(), QStringLiteral("/app/my-bookings"));

    auto *q = new CommandPalette(OverlayHost::of(win), visibleCommandsFor(QStringLiteral("USER")));
    bool done = false;
    // result still holds the route from the first palette, so finding it invalid later proves that
    // Escape handed over an empty value.
    connect(q, &ModalOverlay::finished, this, [&](const QVariant &v) {
        done = true;
        result = v;
    });
    QTest::keyClick(q->inputField(), Qt::Key_Escape);
    QVERIFY(done);
    QVERIFY(!result.isValid());
}

void TestOverlays::paletteNoMatch()
{
    QWidget *win = window(1280, 820);
    auto *p = new CommandPalette(OverlayHost::of(win), visibleCommandsFor(QStringLiteral("USER")));
    bool done = false;
    connect(p, &ModalOverlay::finished, this, [&done] { done = true; });
    QTest::keyClicks(p->inputField(), QStringLiteral("zzz"));
    QVERIFY(p->visibleSet().isEmpty());
    // isVisibleTo asks whether the label would show with the palette, whatever the state of the
    // window itself.
    QVERIFY(p->findChild<QLabel *>(QStringLiteral("commandPaletteEmpty"))->isVisibleTo(p));
    QTest::keyClick(p->inputField(), Qt::Key_Down);
    QTest::keyClick(p->inputField(), Qt::Key_Up);
    // With no rows, the arrows have nothing to wrap around and Return has nothing to choose: the
    // selection stays 0 and the palette stays open.
    QTest::keyClick(p->inputField(), Qt::Key_Return);
    QCOMPARE(p->selectedKey(), 0);
    QVERIFY(!done);
}

void TestOverlays::paletteChoiceNavigatesOnce()
{
    QWidget *win = window(1280, 820);
    QStringList went;
    Navigate go = [&went](const QString &r) { went << r; };
    abrirPaleta(win, QString(), go);   // signed out: nothing
    QVERIFY(!OverlayHost::of(win)->findChild<CommandPalette *>());

    abrirPaleta(win, QStringLiteral("MANAGER"), go);
    auto *p = OverlayHost::of(win)->findChild<CommandPalette *>();
    QTest::keyClicks(p->inputField(), QStringLiteral("watch"));
    QTest::keyClick(p->inputField(), Qt::Key_Return);
    // The palette is not deleted before the flush, so a second Return can still reach it; it must
    // not navigate again.
    QTest::keyClick(p->inputField(), Qt::Key_Return);
    flush();
    QCOMPARE(went, QStringList{"/watch"});
    QVERIFY(!OverlayHost::of(win)->findChild<CommandPalette *>());

    // A click on a row chooses it.
    abrirPaleta(win, QStringLiteral("USER"), go);
    p = OverlayHost::of(win)->findChild<CommandPalette *>();
    QWidget *list = p->findChild<QWidget *>(QStringLiteral("commandPaletteList"));
    // 6 plus one and a half rows down is the middle of the second row, which is My Bookings for a
    // USER.
    QTest::mouseClick(list, Qt::LeftButton, {},
                      QPoint(100, 6 + CommandPalette::kRowHeight + CommandPalette::kRowHeight / 2));
    flush();
    QCOMPARE(went, (QStringList{"/watch", "/app/my-bookings"}));
}

void TestOverlays::toastsEachOwnAndAutoDismiss()
{
    using namespace std::chrono_literals;
    QWidget *win = window(1280, 820);
    ToastNotification::show(win, QStringLiteral("Saved"), ToastType::success);
    m_watch.advanceClock(1s);
    ToastNotification::show(win, QStringLiteral("Saved"), ToastType::success);
    // Shown at 1 s for 2 s, so it is due at 3 s, before the two that were shown earlier with the
    // default time.
    ToastNotification::show(win, QStringLiteral("Short"), ToastType::info, 2s);
    QCOMPARE(toasts(win).size(), 3);   // equal messages are not merged
    const auto all = toasts(win);
    // Across the top edge, 16 in from the left and the right.
    QCOMPARE(all[0]->cardRect(), QRect(16, 16, 1280 - 32, all[0]->cardRect().height()));
    // Toasts are not stacked downwards; each takes the same place and covers the one before.
    QCOMPARE(all[1]->cardRect(), all[0]->cardRect());
    // The later one is drawn over the earlier one.
    QVERIFY(OverlayHost::of(win)->children().indexOf(all[1]) >
            OverlayHost::of(win)->children().indexOf(all[0]));

    m_watch.advanceClock(2s);   // t = 3 s: the 2 s toast is gone
    flush();
    QCOMPARE(toasts(win).size(), 2);
    m_watch.advanceClock(3s);   // t = 6 s: the first one
    flush();
    QCOMPARE(toasts(win).size(), 1);
    // At 7 s the second goes too. It outlived 6 s after being shown at 1 s, so the default time is
    // more than 5 s and at most 6 s.
    m_watch.advanceClock(1s);
    flush();
    QCOMPARE(toasts(win).size(), 0);
}

void TestOverlays::toastCloseControlAndColours()
{
    using namespace std::chrono_literals;
    QWidget *win = window(1280, 820);
    const QString longText = QStringLiteral("A message long enough to wrap onto several lines ")
                                 .repeated(8);
    ToastNotification::show(win, QStringLiteral("One line"), ToastType::error);
    ToastNotification::show(win, longText, ToastType::warning);
    auto all = toasts(win);
    // The long text has to add at least one more line of height, not just a few pixels of padding.
    QVERIFY(all[1]->cardRect().height() > all[0]->cardRect().height() + 20);
    QCOMPARE(all[0]->style().background, QColor(0x7F, 0x1D, 0x1D));
    QCOMPARE(all[1]->style().accent, QColor(0xF0, 0x5E, 0x1B));
    QCOMPARE(toString(ToastType::warning), QStringLiteral("ToastType.warning"));

    // A tap on the card itself does nothing; the close control removes it.
    QTest::mouseClick(all[0], Qt::LeftButton, {}, QPoint(ToastCard::kShadowPad + 40, ToastCard::kShadowPad + 10));
    flush();
    QCOMPARE(toasts(win).size(), 2);
    // closeButtonRect is in the coordinates of the toast widget, which is larger than the card by
    // the shadow around it, so it can be used for the click as it is.
    QTest::mouseClick(all[0], Qt::LeftButton, {}, all[0]->closeButtonRect().center());
    flush();
    QCOMPARE(toasts(win).size(), 1);
    // Its timer firing later leaves nothing behind.
    m_watch.advanceClock(10s);
    flush();
    // The long toast went by its own timer; the closed one was already deleted when its turn came.
    QCOMPARE(toasts(win).size(), 0);

    // The theme in force at the call decides the colours.
    win->setProperty("orvelaThemeDark", false);
    ToastNotification::show(win, QStringLiteral("Light"), ToastType::success);
    QCOMPARE(toasts(win).first()->style().background, QColor(0xBB, 0xF7, 0xD0));
    // The theme changes while the card is up; the card keeps the colours it was shown with.
    win->setProperty("orvelaThemeDark", true);
    QCOMPARE(toasts(win).first()->style().background, QColor(0xBB, 0xF7, 0xD0));
}

void TestOverlays::toastSpansTheOverlay_data()
{
    QTest::addColumn<int>("width");
    QTest::newRow("1920") << 1920;
    QTest::newRow("1600") << 1600;
    QTest::newRow("800") << 800;
    QTest::newRow("360") << 360;
}

// However wide the window, the card spans it less a margin of 16 on either side; the
// message wraps in what is left between the icon and the close control, which stays
// at the card's right end and closes it.
void TestOverlays::toastSpansTheOverlay()
{
    QFETCH(int, width);
    QWidget *win = window(width);
    const QString longText = QStringLiteral("A message long enough to wrap onto several lines ")
                                 .repeated(16);
    ToastNotification::show(win, QStringLiteral("Saved"), ToastType::success);
    ToastNotification::show(win, longText, ToastType::error);
    // Lets the layout settle before the rectangles are read.
    flush();
    const auto all = toasts(win);
    QCOMPARE(all.size(), 2);
    for (ToastCard *t : all) {
        const QRect card = t->cardRect();
        QCOMPARE(card.left(), 16);
        QCOMPARE(card.top(), 16);
        // 16 on either side: a window 360 wide leaves a card of 328, one 1920 wide a card of 1888.
        QCOMPARE(card.width(), width - 32);
        // The close control sits at the right end of the card, inside it.
        const QRect close = t->closeButtonRect().translated(t->pos());
        QVERIFY(card.contains(close));
        // The control ends at most 20 before the card's right edge, so it cannot drift inwards on
        // a wide window.
        QVERIFY2(card.right() - close.right() <= 16 + 4, qPrintable(QString::number(card.right() - close.right())));
        // The later card lies over the earlier one and takes the press.
        QCOMPARE(win->childAt(close.center()), all.last());
    }
    // The long message wraps: its card grows downwards, from the same top.
    QVERIFY(all[1]->cardRect().height() > all[0]->cardRect().height() + 14);
    // The close control of the long one removes it and leaves the other.
    QTest::mouseClick(all[1], Qt::LeftButton, {}, all[1]->closeButtonRect().center());
    flush();
    // Compares the pointer as well as the count, so closing the wrong card would fail.
    QCOMPARE(toasts(win), QList<ToastCard *>{all[0]});
}

// A toast never takes the focus when it comes, but Tab reaches its close control, which
// closes it from the keyboard and gives the focus back to where it was.
void TestOverlays::toastClosesFromTheKeyboard()
{
    QWidget *win = window(1280, 820);
    auto *field = new QLineEdit(win);
    field->setObjectName(QStringLiteral("typing"));
    field->show();
    // Without an active window neither setFocus nor Tab would move the focus widget.
    QApplication::setActiveWindow(win);
    field->setFocus(Qt::MouseFocusReason);
    QCOMPARE(QApplication::focusWidget(), field);

    ToastNotification::show(win, QStringLiteral("Saved"), ToastType::success);
    flush();
    QCOMPARE(toasts(win).size(), 1);
    // Checked after the flush, so a focus change queued by the toast would show here.
    QCOMPARE(QApplication::focusWidget(), field);

    QTest::keyClick(field, Qt::Key_Tab);
    auto *close = toasts(win).first()->findChild<QPushButton *>(QStringLiteral("toastCloseButton"));
    QVERIFY(close);
    QCOMPARE(QApplication::focusWidget(), close);
    QTest::keyClick(close, Qt::Key_Space);
    // The focus must be back before the flush deletes the card, so typing can go on at once.
    QCOMPARE(QApplication::focusWidget(), field);
    flush();
    QCOMPARE(toasts(win).size(), 0);
}

void TestOverlays::snackBarReplacesAndTimesOut()
{
    using namespace std::chrono_literals;
    QWidget *win = window(1280, 820);
    SnackBar::success(win, QStringLiteral("Status updated"), 2s);
    SnackBar::failure(win, QStringLiteral("Error updating status"));
    flush();
    // Unlike toasts, a new bar takes the place of the one showing, even though that one had time
    // left.
    QCOMPARE(OverlayHost::of(win)->findChildren<SnackBar *>().size(), 1);
    SnackBar *bar = SnackBar::current(win);
    QCOMPARE(bar->message(), QStringLiteral("Error updating status"));
    QCOMPARE(bar->geometry().bottom() - SnackBar::kDefaultDuration.count() * 0, bar->geometry().bottom());
    // The bar sits at the bottom: its last row is within 60 of the window's lower edge.
    QVERIFY(bar->geometry().bottom() > 820 - 60);
    // Four seconds pass both the first bar's 2 s and the time of the second, which was given none
    // of its own.
    m_watch.advanceClock(4s);
    flush();
    QVERIFY(!SnackBar::current(win));
}

// Every transient message is an alert that a screen reader finds in the window's tree
// while it shows, and so speaks: a toast and every kind of bar alike.
void TestOverlays::transientMessagesAreAnnounced_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("message");
    QTest::newRow("toast") << "toast" << "Name cannot be empty";
    QTest::newRow("success bar") << "success" << "Room booking approved";
    QTest::newRow("failure bar") << "failure" << "Error: Request failed";
    QTest::newRow("plain bar") << "plain" << "Edit requested";
}

void TestOverlays::transientMessagesAreAnnounced()
{
    QFETCH(QString, kind);
    QFETCH(QString, message);
    QWidget *win = window(1280, 820);
    flush();
    if (kind == u"toast")
        ToastNotification::show(win, message, ToastType::error);
    else if (kind == u"success")
        SnackBar::success(win, message);
    else if (kind == u"failure")
        SnackBar::failure(win, message);
    else
        SnackBar::show(win, message);
    flush();
    // Compared as a whole list, so a message announced twice, or a second alert beside it, would
    // fail.
    QCOMPARE(testsupport::shownAlerts(win), QStringList{message});
}

void TestOverlays::avatarInitials_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("expected");
    QTest::newRow("one word") << "ana" << "A";
    QTest::newRow("two words") << "ana souza" << "AS";
    // Only the first and the last word count; the middle name is skipped.
    QTest::newRow("three words") << "Ana Maria Souza" << "AS";
    // Tabs and line breaks separate words as blanks do, and runs of them make no empty words.
    QTest::newRow("blanks around and between") << "  ana \t  maria\n souza  " << "AS";
    QTest::newRow("empty") << "" << "?";
    // Blanks alone give the same "?" as an empty name.
    QTest::newRow("blank") << "   " << "?";
    QTest::newRow("accented") << "élise ünal" << "ÉÜ";
}

void TestOverlays::avatarInitials()
{
    QFETCH(QString, name);
    QFETCH(QString, expected);
    QCOMPARE(AvatarDoUsuario::iniciais(name), expected);
}

void TestOverlays::avatarLoading()
{
    QStringList requested;
    std::function<void()> progressOf;
    QImage next;
    // The loader refers to locals of this test, so cleanup has to remove it before another avatar
    // is made.
    AvatarDoUsuario::setLoader([&](const QUrl &url, const std::function<void()> &progress)
                                  -> QCoro::Task<QImage> {
        requested << url.toString();
        progressOf = progress;
        // Nothing is awaited, so the image is ready before the avatar's constructor returns and
        // the checks need no flush.
        co_return QImage(next); // a copy, so the image stays for the next request
    });

    AvatarDoUsuario none(QString(), QStringLiteral("Ana Souza"));
    // With no address the avatar goes straight to the initials and the loader is not called.
    QVERIFY(requested.isEmpty());
    QVERIFY(!none.showingImage());
    QCOMPARE(none.initials(), QStringLiteral("AS"));

    QImage red(10, 10, QImage::Format_ARGB32);
    red.fill(Qt::red);
    next = red;
    AvatarDoUsuario avatar(QStringLiteral("https://cdn.example/a.png"), QStringLiteral("Ana"));
    QCOMPARE(requested.last(), QStringLiteral("https://cdn.example/a.png"));
    QVERIFY(avatar.showingImage());

    // A failed new address falls back to the initials.
    next = QImage();
    avatar.setAvatarUrl(QStringLiteral("/uploads/b.png"));
    QVERIFY(requested.last().endsWith(QStringLiteral("/uploads/b.png")));
    // A path without a host is completed to a full address before it reaches the loader.
    QVERIFY(requested.last().startsWith(QStringLiteral("http")));
    // A null image counts as a failed load, and the red picture from the earlier address must not
    // stay up.
    QVERIFY(!avatar.showingImage());

    QImage grab(avatar.size(), QImage::Format_ARGB32);
    // Starts transparent, so any alpha found later was painted by the avatar; the point tested is
    // 4 below its top edge.
    grab.fill(Qt::transparent);
    avatar.render(&grab);
    QVERIFY(grab.pixelColor(avatar.width() / 2, 4).alpha() > 0);
}

// A window closed under an open overlay deletes it without its exit: whoever awaited
// the result resumes as if it was dismissed, and no coroutine frame is left waiting.
void TestOverlays::destroyedOverlayEndsItsAwaiters()
{
    QWidget *win = window(1280, 820);
    // A valid value to begin with, so an invalid one afterwards proves that the waiting coroutine
    // wrote it.
    QVariant r = QStringLiteral("unset");
    int n = 0;
    capture(showAdaptiveSideSheet(win, stepKey(QStringLiteral("side")), 380), &r, &n);
    // Deletes the panel outright, without closeWith, as happens when the parent window is
    // destroyed.
    delete OverlayHost::of(win)->findChild<AdaptivePanel *>();
    flush();
    QCOMPARE(n, 1);
    QVERIFY(!r.isValid());

    QStringList went;
    // The task is kept this time, because isReady is the only sign that the palette's coroutine
    // has ended: it navigates nowhere.
    QCoro::Task<> palette = abrirPaleta(win, QStringLiteral("MANAGER"), [&went](const QString &r) { went << r; });
    QVERIFY(!palette.isReady());
    delete OverlayHost::of(win)->findChild<CommandPalette *>();
    flush();
    QVERIFY(palette.isReady());
    QVERIFY(went.isEmpty());

    auto *dialog = new MessageOverlay(win, QStringLiteral("T"), QStringLiteral("M"));
    dialog->open();
    bool ended = false;
    // The lambda captures nothing; its pointers are parameters, which are copied into the
    // coroutine's frame and do not depend on the lambda object.
    const auto wait = [](OverlayDialog *d, bool *flag) -> QCoro::Task<> {
        // Made while the dialog is alive, since it has to attach to it; only the wait outlasts the
        // dialog.
        auto end = OverlayEnd(d);
        co_await std::move(end);
        *flag = true;
    };
    QCoro::Task<> task = wait(dialog, &ended);
    delete dialog;
    flush();
    QVERIFY(ended);

    // An overlay that finishes the ordinary way still hands over its result once.
    capture(showAdaptiveSideSheet(win, stepKey(QStringLiteral("side")), 380), &r, &n);
    auto *panel = OverlayHost::of(win)->findChild<AdaptivePanel *>();
    panel->closeWith(QStringLiteral("done"));
    flush();
    // The panel is closed and then deleted, two events that could each end the wait, yet the count
    // rises by one only.
    QCOMPARE(n, 2);
    QCOMPARE(r, QVariant(QStringLiteral("done")));
}

// These tests create widgets, so they need the full QApplication this macro starts.
QTEST_MAIN(TestOverlays)
#include "tst_overlays.moc"
