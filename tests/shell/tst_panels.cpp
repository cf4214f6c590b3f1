/*
 * Drives overlay panels, toasts, icon labels, text colours and pull-to-refresh through real
 * widgets and simulated input. Before a test function runs, init() builds a fresh RootNavigator on
 * a FakeSession and signs a manager in; cleanup() takes both down again. Panel tests open content
 * through AdaptivePanel, call settle() to let posted events and deferred deletions happen, then
 * compare the navigator's overlay count with the panels and geometry that are left. Process-wide
 * state such as language, motion scale and user source is set once in initTestCase(), and the
 * theme singleton also carries over from test to test.
 */
#include "router/fake_session.h"
#include "l10n/l10n.h"
#include "providers/theme_provider.h"
#include "services/ui/router/root_navigator.h"
#include "services/ui/router/route_table.h"
#include "services/ui/router/router_animations.h"
#include "widgets/common/adaptive_panel.h"
#include "widgets/common/adaptive_panel_modal.h"
#include "widgets/common/contrast.h"
#include "widgets/common/icon.h"
#include "widgets/common/overlay_dialogs.h"
#include "widgets/common/pull_to_refresh.h"
#include "widgets/common/toast_notification.h"
#include "widgets/profile/profile_role_switcher.h"
#include "widgets/shell/app_layout.h"

#include <QAccessible>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>
#include <QtTest>

#include <memory>

namespace {

// A panel content with two fields and a button, so focus has somewhere to go.
QWidget *form(const QString &name)
{
    // The widget has no parent, so whoever receives it must take it over. Child names start with
    // the given name: form("top") holds topField0, topField1 and topButton, which tests find with
    // findChild(). Qt's default tab order follows creation, so the order here, two fields and then
    // the button, is what the focus test relies on.
    auto *w = new QWidget;
    w->setObjectName(name);
    auto *l = new QVBoxLayout(w);
    for (int i = 0; i < 2; ++i) {
        auto *e = new QLineEdit(w);
        e->setObjectName(name + QStringLiteral("Field%1").arg(i));
        l->addWidget(e);
    }
    auto *b = new QPushButton(QStringLiteral("OK"), w);
    b->setObjectName(name + QStringLiteral("Button"));
    l->addWidget(b);
    return w;
}

} // namespace

class TestPanels : public QObject
{
    Q_OBJECT

private:
    // The navigator is given a raw pointer to the session. Members are destroyed in reverse order
    // of declaration, so keeping nav below session lets the navigator go first.
    std::unique_ptr<FakeSession> session;
    std::unique_ptr<RootNavigator> nav;

    void settle()
    {
        // processEvents() does not deliver deleteLater() requests when no event loop is running,
        // so DeferredDelete events are sent by hand. The rounds repeat because handling one event
        // can post another, for example a deletion that leads to a new layout request.
        for (int i = 0; i < 3; ++i) {
            QCoreApplication::processEvents();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
    }
    QList<AdaptivePanel *> openPanels() const
    {
        // A panel that has begun to close can still be a child of the overlay host until it is
        // deleted, so isClosing() filters it out.
        QList<AdaptivePanel *> open;
        for (auto *p : nav->overlayHost()->findChildren<AdaptivePanel *>())
            if (!p->isClosing())
                open << p;
        return open;
    }
    AdaptivePanel *openPanel(const QString &name, bool side = false)
    {
        // The builder captures the name by value, so it does not depend on the caller's string
        // staying alive. The 380 applies to the side sheet alone.
        AdaptivePanel *p = side ? AdaptivePanel::openSideSheet(nav.get(), [name] { return form(name); }, 380)
                                : AdaptivePanel::open(nav.get(), [name] { return form(name); });
        settle();
        return p;
    }

private Q_SLOTS:
    void initTestCase()
    {
        // Sends QStandardPaths to test locations, so a run does not touch the user's own settings
        // and data.
        QStandardPaths::setTestModeEnabled(true);
        Icon::installAccessibility();
        // With motion scaled to 0 and route animations off, tests can read final geometry right
        // after settle() instead of waiting for a transition.
        Motion::setScale(0);
        RouterAnimations::setEnabled(false);
        L10n::setLanguage(QStringLiteral("en"));
        // The source follows the session only as far as whether somebody is signed in; the user it
        // returns is the same manager whatever role the session was given. Without a session or
        // user it returns nullopt.
        AppLayout::setUserSource([](SessionSource *s) -> std::optional<User> {
            if (!s || !s->user())
                return std::nullopt;
            return User::fromJson({{"id", "1"}, {"email", "m@example.org"}, {"name", "Mia"}, {"role", "MANAGER"}});
        });
    }
    void init()
    {
        // The session must exist before the navigator that takes its pointer. The window size
        // matters to later numbers: panelGrowsWithItsContent() derives its cap from the height of
        // 820.
        session = std::make_unique<FakeSession>();
        nav = std::make_unique<RootNavigator>(session.get(), appRouterConfig());
        nav->resize(1280, 820);
        nav->show();
        QVERIFY(QTest::qWaitForWindowExposed(nav.get()));
        session->signIn(QStringLiteral("MANAGER"));
        settle();
    }
    void cleanup()
    {
        // Reverse order of init(): the navigator still points at the session while it is being
        // destroyed. The final settle() runs deletions that were left pending, so they do not
        // spill into the next test.
        nav.reset();
        session.reset();
        settle();
    }

    // Panels are overlay routes: the navigator counts them, pop closes the newest, and
    // the awaiting caller still gets its result.
    void panelsAreOverlayRoutes()
    {
        AdaptivePanel *first = openPanel(QStringLiteral("first"));
        AdaptivePanel *second = openPanel(QStringLiteral("second"), true);
        QVERIFY(first && second);
        QCOMPARE(nav->overlayCount(), 2);
        // The spy has to be attached before pop(), or the signal would be missed. It keeps its own
        // record, so it can be read after settle() even if the panel has been deleted.
        QSignalSpy secondDone(second, &ModalOverlay::finished);
        nav->pop();
        settle();
        QCOMPARE(secondDone.size(), 1);
        QCOMPARE(nav->overlayCount(), 1);
        QCOMPARE(openPanels(), QList<AdaptivePanel *>{first});
        // A panel closed by its own content leaves the list too.
        AdaptivePanel::close(first->surface());
        settle();
        QCOMPARE(nav->overlayCount(), 0);
        QVERIFY(openPanels().isEmpty());
    }

    // Nothing of one user's session stays on screen once the signed-in shell goes.
    void leavingTheShellClosesEveryPanel_data()
    {
        QTest::addColumn<int>("how");
        QTest::newRow("sign-out") << 0;
        QTest::newRow("access withdrawn: a page outside the shell") << 1;
    }
    void leavingTheShellClosesEveryPanel()
    {
        QFETCH(int, how);
        openPanel(QStringLiteral("first"));
        AdaptivePanel *side = openPanel(QStringLiteral("profile"), true);
        QSignalSpy done(side, &ModalOverlay::finished);
        QCOMPARE(nav->overlayCount(), 2);
        // This dialog is opened directly on the overlay host, after the count of 2 was checked. A
        // QPointer watches it because it turns null when the object is destroyed.
        auto *message = new OverlayDialog(nav->overlayHost());
        message->open();
        const QPointer<OverlayDialog> messageLeft(message);
        if (how == 0)
            session->signOut();
        else
            session->signIn(QStringLiteral("MANAGER"), QStringLiteral("PENDING"));
        settle();
        QCOMPARE(done.size(), 1);
        QCOMPARE(nav->overlayCount(), 0);
        QVERIFY(nav->overlayHost()->findChildren<AdaptivePanel *>().isEmpty());
        // Retries for a while, since the dialog may be deleted later than the rounds in settle()
        // reach.
        QTRY_VERIFY(!messageLeft);
    }

    // Escape closes only the top panel, even with the keyboard in one of its fields;
    // Tab goes round the panel's own controls.
    void escapeAndTabStayWithTheTopPanel()
    {
        openPanel(QStringLiteral("under"));
        AdaptivePanel *top = openPanel(QStringLiteral("top"));
        QTRY_VERIFY(top->isAncestorOf(QApplication::focusWidget()) || QApplication::focusWidget() == top);
        auto *f0 = top->findChild<QLineEdit *>(QStringLiteral("topField0"));
        auto *button = top->findChild<QPushButton *>(QStringLiteral("topButton"));
        f0->setFocus();
        QTRY_COMPARE(QApplication::focusWidget(), f0);
        // Six presses are two full rounds of the three controls, so focus has to pass the wrap
        // point more than once without slipping into the panel underneath.
        for (int i = 0; i < 6; ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QVERIFY2(top->isAncestorOf(QApplication::focusWidget()),
                     qPrintable(QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QStringLiteral("none")));
        }
        button->setFocus();
        QTest::keyClick(button, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), f0);   // wrapped round
        QTest::keyClick(f0, Qt::Key_Backtab);
        QCOMPARE(QApplication::focusWidget(), button);

        // The key goes to the line edit itself, so Escape has to get past a text field before it
        // closes the panel.
        QTest::keyClick(f0, Qt::Key_Escape);
        settle();
        QCOMPARE(nav->overlayCount(), 1);
        QCOMPARE(openPanels().size(), 1);
        QCOMPARE(openPanels().first()->findChild<QWidget *>(QStringLiteral("under")) != nullptr, true);
    }

    // Tab never stops on a scroll area: only on the controls inside it.
    void scrollAreasAreNoTabStops()
    {
        AdaptivePanel *p = AdaptivePanel::open(nav.get(), [] {
            return new DialogScrollBody([](QScrollArea *scroll) {
                auto *inner = form(QStringLiteral("scrolled"));
                scroll->setWidget(inner);
                return scroll;
            });
        });
        settle();
        for (auto *area : p->findChildren<QAbstractScrollArea *>()) {
            // StrongFocus and WheelFocus both contain the TabFocus bit, so masking rejects them
            // too, while ClickFocus and NoFocus pass.
            QCOMPARE(area->focusPolicy() & Qt::TabFocus, 0);
            QVERIFY(!area->accessibleName().isEmpty());
        }
        p->findChild<QLineEdit *>(QStringLiteral("scrolledField0"))->setFocus();
        for (int i = 0; i < 4; ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QVERIFY(!qobject_cast<QAbstractScrollArea *>(QApplication::focusWidget()));
        }
    }

    // A narrow sheet takes the heights its content names and a drag moves it between
    // them; a drag well below the least closes it.
    void bottomSheetFollowsItsContentsExtent()
    {
        nav->resize(500, 800);
        settle();
        AdaptivePanel *p = AdaptivePanel::open(nav.get(), [] {
            auto *w = form(QStringLiteral("sheet"));
            // The three shares of the window height are the opening, least and greatest extent. At
            // a height of 800 they give 600, 400 and 720.
            AdaptivePanel::setSheetExtent(w, {0.75, 0.5, 0.9});
            return w;
        });
        settle();
        QCOMPARE(p->form(), PanelForm::BottomSheet);
        QCOMPARE(p->surface()->height(), 600);
        // QRect::bottom() is top + height - 1, so 799 means the sheet sits flush with the lower
        // edge of an 800 pixel window.
        QCOMPARE(p->surface()->geometry().bottom(), 799);

        // A point halfway across the 500 wide sheet and 4 pixels below its top edge. It is worked
        // out anew before the next drags because resizing moves that edge.
        const QPoint grab = p->surface()->geometry().topLeft() + QPoint(250, 4);
        QTest::mousePress(p, Qt::LeftButton, {}, grab);
        QTest::mouseMove(p, grab - QPoint(0, 400));   // far up: held at 90 %
        QTest::mouseRelease(p, Qt::LeftButton, {}, grab - QPoint(0, 400));
        settle();
        QCOMPARE(p->surface()->height(), 720);
        QCOMPARE(p->surface()->geometry().bottom(), 799);

        const QPoint top = p->surface()->geometry().topLeft() + QPoint(250, 4);
        QTest::mousePress(p, Qt::LeftButton, {}, top);
        // Down by 240 from 720 leaves 480. That lies between 400 and 720, so the sheet keeps the
        // height after release.
        QTest::mouseMove(p, top + QPoint(0, 240));    // to 60 %
        QTest::mouseRelease(p, Qt::LeftButton, {}, top + QPoint(0, 240));
        settle();
        QCOMPARE(p->surface()->height(), 480);
        QVERIFY(!p->isClosing());

        const QPoint again = p->surface()->geometry().topLeft() + QPoint(250, 4);
        QTest::mousePress(p, Qt::LeftButton, {}, again);
        // From 480 down by 400 would leave 80, a tenth of the window and far under the least
        // extent of 400, so the release closes the panel.
        QTest::mouseMove(p, again + QPoint(0, 400));  // well below 50 %
        QTest::mouseRelease(p, Qt::LeftButton, {}, again + QPoint(0, 400));
        settle();
        QCOMPARE(nav->overlayCount(), 0);
    }

    // A panel whose content grows after it opened grows with it, up to its cap.
    void panelGrowsWithItsContent()
    {
        // Declared outside the builder, which captures it by reference and fills it in; the test
        // needs the content widget later to change its minimum height.
        QPointer<QWidget> content;
        AdaptivePanel *p = AdaptivePanel::open(nav.get(), [&content] {
            auto *w = new QWidget;
            w->setObjectName(QStringLiteral("growing"));
            w->setMinimumHeight(100);
            content = w;
            return w;
        });
        settle();
        QCOMPARE(p->surface()->height(), 100);
        content->setMinimumHeight(300);
        // Growth arrives through posted layout events, so the height is polled rather than read
        // once.
        QTRY_COMPARE(p->surface()->height(), 300);
        content->setMinimumHeight(5000);
        // The content asks for 5000 but the panel stops at nine tenths of the window: 820 * 0.9 =
        // 738.
        QTRY_COMPARE(p->surface()->height(), int(820 * 0.9));
    }

    // A theme change while a panel is open repaints it in the new surface colour.
    void themeChangeRestylesAnOpenPanel()
    {
        // The provider outlives a single test, so the starting theme is not known here and is
        // forced to dark first.
        auto &theme = ThemeProvider::instance();
        if (!theme.isDark())
            theme.toggleTheme();
        settle();
        AdaptivePanel *p = openPanel(QStringLiteral("themed"), true);
        QCOMPARE(p->surfaceColour(), QColor(0x0A, 0x0A, 0x0B));
        auto grabSurface = [&] {
            settle();
            // Reads what was actually painted, near the bottom left corner of the surface.
            // Checking surfaceColour() alone would not notice a panel that knows the new colour
            // but was not repainted.
            return p->grab(p->surface()->geometry()).toImage().pixelColor(2, p->surface()->height() - 2);
        };
        QCOMPARE(grabSurface(), QColor(0x0A, 0x0A, 0x0B));
        theme.toggleTheme();   // the shell marks the window light
        QCOMPARE(grabSurface(), QColor(Qt::white));
        QCOMPARE(p->surfaceColour(), QColor(Qt::white));
        // Back to dark, so the light theme does not carry over into the tests that follow.
        theme.toggleTheme();
    }

    // A toast is an alert to a screen reader, with its text, its kind in words and a
    // named close button.
    void toastIsAnnounced()
    {
        ToastNotification::show(nav.get(), QStringLiteral("Saved"), ToastType::error);
        auto *card = nav->overlayHost()->findChild<ToastCard *>();
        QVERIFY(card);
        QAccessibleInterface *a = QAccessible::queryAccessibleInterface(card);
        QVERIFY(a);
        QCOMPARE(a->role(), QAccessible::AlertMessage);
        QCOMPARE(a->text(QAccessible::Name), QStringLiteral("Saved"));
        // The kind is a translated word, so this relies on the English set in initTestCase().
        QCOMPARE(a->text(QAccessible::Description), QStringLiteral("Error"));
        // Stays null when the card has no child with the button role, and the check after the loop
        // then ends the test before the pointer is used.
        QAccessibleInterface *close = nullptr;
        for (int i = 0; i < a->childCount(); ++i)
            if (a->child(i)->role() == QAccessible::Button)
                close = a->child(i);
        QVERIFY(close);
        QCOMPARE(close->text(QAccessible::Name), QStringLiteral("Close"));
        // Presses the button through its accessibility action, the way assistive technology does,
        // with no mouse event involved.
        close->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        settle();
        QTRY_VERIFY(!nav->overlayHost()->findChild<ToastCard *>());
    }

    // An icon drawn from the icon font is a picture to a screen reader, never the
    // glyph's name ("lock", "person_outline").
    void iconGlyphsAreNotText()
    {
        QWidget host;
        auto *glyph = Icon::glyphLabel(QStringLiteral("lock"), 16, &host);
        auto *picture = Icon::label(QStringLiteral("person_outline"), 20, Qt::white, &host);
        // Same text as the first glyph label, which shows that the word itself does not decide
        // whether a label counts as a picture.
        auto *words = new QLabel(QStringLiteral("lock"), &host);
        for (QWidget *w : {static_cast<QWidget *>(glyph), static_cast<QWidget *>(picture)}) {
            QAccessibleInterface *a = QAccessible::queryAccessibleInterface(w);
            QVERIFY(a);
            QCOMPARE(a->role(), QAccessible::Graphic);
            QVERIFY2(a->text(QAccessible::Name).isEmpty(), qPrintable(a->text(QAccessible::Name)));
        }
        // A plain label in the text font keeps its words.
        QCOMPARE(QAccessible::queryAccessibleInterface(words)->text(QAccessible::Name), QStringLiteral("lock"));
    }

    // Every text of the shell's panels reads at 4.5:1 or better on its background, in
    // both themes.
    void textContrast_data()
    {
        QTest::addColumn<QColor>("text");
        QTest::addColumn<QColor>("background");
        // Two themes with two segment states and four toast kinds each make 12 rows.
        for (bool dark : {true, false}) {
            const QString theme = dark ? QStringLiteral("dark") : QStringLiteral("light");
            for (bool active : {true, false}) {
                // The active segment is drawn on the opposite of the theme, white in dark and near
                // black in light; the inactive one lies on the track.
                const QColor behind = active ? (dark ? QColor(Qt::white) : QColor(0x09, 0x09, 0x0B))
                                             : detail::RoleSegment::trackColour(dark);
                QTest::addRow("%s role segment, %s", qPrintable(theme), active ? "active" : "inactive")
                    << detail::RoleSegment::textColour(active, dark) << behind;
            }
            for (ToastType t : {ToastType::success, ToastType::error, ToastType::info, ToastType::warning}) {
                const ToastStyle st = toastStyle(t, dark);
                QTest::addRow("%s toast %s", qPrintable(theme), qPrintable(toString(t))) << st.text << st.background;
            }
        }
    }
    void textContrast()
    {
        QFETCH(QColor, text);
        QFETCH(QColor, background);
        const double ratio = Contrast::contrastRatio(text, background);
        QVERIFY2(ratio >= Contrast::kMinText,
                 qPrintable(QStringLiteral("%1 on %2: %3").arg(text.name(), background.name()).arg(ratio)));
    }

    void contrastRatioKnownValues()
    {
        // Black on white is (1 + 0.05) / (0 + 0.05) = 21, the highest ratio, and equal colours
        // give 1, the lowest. Scaling by 100 and rounding compares two decimals without floating
        // point noise.
        QCOMPARE(qRound(Contrast::contrastRatio(Qt::black, Qt::white) * 100), 2100);
        QCOMPARE(qRound(Contrast::contrastRatio(Qt::white, Qt::white) * 100), 100);
        // The old inactive segment of the light theme: zinc 400 on zinc 100.
        QVERIFY(Contrast::contrastRatio(QColor(0xA1, 0xA1, 0xAA), QColor(0xF4, 0xF4, 0xF5)) < 2.5);
    }

    // A pull past the threshold at the top of a list reloads; a short one, or one
    // that starts below the top, does not.
    void pullToRefresh_data()
    {
        QTest::addColumn<bool>("atTop");
        QTest::addColumn<int>("distance");
        QTest::addColumn<int>("reloads");
        QTest::newRow("past the threshold") << true << 120 << 1;
        QTest::newRow("short pull") << true << 40 << 0;
        QTest::newRow("not at the top") << false << 120 << 0;
    }
    void pullToRefresh()
    {
        QFETCH(bool, atTop);
        QFETCH(int, distance);
        QFETCH(int, reloads);
        QWidget area;
        area.resize(300, 400);
        auto *child = new QPushButton(QStringLiteral("card"), &area);
        child->setGeometry(10, 10, 280, 60);
        int count = 0;
        auto *pull = new PullToRefresh(&area, [atTop] { return atTop; }, [&count] { ++count; });
        area.show();
        QVERIFY(QTest::qWaitForWindowExposed(&area));
        QSignalSpy clicked(child, &QPushButton::clicked);
        // Input goes to the button, not to the area, so the pull has to be noticed although it
        // starts on a child. The position is in the button's coordinates.
        QTest::mousePress(child, Qt::LeftButton, {}, QPoint(100, 20));
        // Moves in steps of 10 like a real drag: a distance of 120 gives 12 moves, ending at y =
        // 140 in the button's coordinates.
        for (int d = 10; d <= distance; d += 10)
            QTest::mouseMove(child, QPoint(100, 20 + d));
        // Checked while the button is still held, because the indicator must be hidden again after
        // the release.
        if (atTop && distance >= PullToRefresh::kThreshold) {
            QVERIFY(pull->indicator()->isVisible());
            QCOMPARE(pull->indicator()->accessibleName(), QStringLiteral("Release to refresh"));
        }
        QTest::mouseRelease(child, Qt::LeftButton, {}, QPoint(100, 20 + distance));
        settle();
        QCOMPARE(count, reloads);
        QVERIFY(!pull->indicator()->isVisible());
        // A pull is not a tap on the card it started on.
        if (atTop && distance > PullToRefresh::kStartSlop)
            QCOMPARE(clicked.size(), 0);
    }
};

// Supplies main() with an application object and runs the private slots. The moc include below is
// needed because the Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(TestPanels)
#include "tst_panels.moc"
