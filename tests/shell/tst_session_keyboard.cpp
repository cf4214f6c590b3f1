// The panels of the whole root view, as a reviewer tries them at the keyboard against
// the stand-in: each keeps Tab inside and names its controls, follows a change of
// language while open (its texts in the new language, the keyboard still inside), and
// goes, with whatever was opened over it, when the user signs out: nothing of the
// previous user stays on screen or holds the keyboard.
#include "app_start.h"
#include "l10n/l10n.h"
#include "providers/auth_provider.h"
#include "providers/locale_provider.h"
#include "screens/areas/area_approval_panel.h"
#include "screens/booking/booking_entry_panel.h"
#include "screens/booking/fit_assessment_drawer.h"
#include "screens/bookings/booking_details_screen.h"
#include "screens/root_view.h"
#include "screens/rooms/rooms_screen.h"
#include "services/ui/router/root_navigator.h"
#include "support/accessibility_tree.h"
#include "support/key_walk.h"
#include "support/program_fixture.h"
#include "support/standin_app.h"
#include "widgets/common/adaptive_panel.h"
#include "widgets/common/keyboard_access.h"
#include "widgets/shell/camada_de_atalhos.h"

#include <QAbstractButton>
#include <QPushButton>
#include <QVBoxLayout>
#include <QtTest>

using testsupport::focusWithin;
using testsupport::press;

class TestSessionKeyboard : public QObject, testsupport::SignedInProgram
{
    Q_OBJECT

    int openLayers() const
    {
        int n = 0;
        for (QWidget *w : QApplication::allWidgets())
            if (auto *m = qobject_cast<ModalOverlay *>(w); m && m->isVisible() && !m->isClosing())
                ++n;
        return n;
    }

    // Opens the row's panel from the page the user is on; returns the control inside
    // it that says which panel it is.
    void open(const QString &which)
    {
        QWidget *page = nav()->currentPage();
        QVERIFY(page);
        if (which == u"flow") {
            showEngagementCalendarPanel(page);
            QTRY_VERIFY(nav()->findChild<FitAssessmentDrawer *>());
        } else if (which == u"area") {
            const QString me = view->auth()->currentUser()->id();
            AppStart::runDetached(showAreaApprovalPanel(page, AreaAprovacao::techDesign, QStringLiteral("b-area-1"), {},
                                                        QStringLiteral("Harbour visit"), me));
            QTRY_VERIFY(nav()->findChild<AreaApprovalPanel *>());
        } else if (which == u"details") {
            QVERIFY(openBookingDetails(QStringLiteral("b-area-1")));
        } else if (which == u"rooms") {
            AppStart::runDetached([](QPointer<QWidget> at) -> QCoro::Task<void> {
                if (at)
                    co_await showRoomsPanel(at);
            }(QPointer<QWidget>(page)));
            QTRY_VERIFY(nav()->findChild<RoomsScreen *>());
        }
        QTRY_VERIFY(topPanel());
        settle();
    }

private Q_SLOTS:
    void initTestCase()
    {
        // Animations, page transitions and drawer delays end at once.
        testsupport::switchOffDelays();
        KeyboardAccess::install();
    }

    void init()
    {
        LocaleProvider::instance().setLocale(QStringLiteral("en"));
        testsupport::ProgramStart start;
        start.localeProvider = &LocaleProvider::instance();
        startProgram(start);
        signIn(QStringLiteral("mira.multi"));
        QVERIFY(nav()->currentLocation().startsWith(QStringLiteral("/app")));
    }

    void cleanup()
    {
        stopProgram();
        LocaleProvider::instance().setLocale(QStringLiteral("en"));
    }

    void panels_data()
    {
        QTest::addColumn<QString>("which");
        QTest::newRow("booking flow step") << "flow";
        QTest::newRow("area sign-off panel") << "area";
        QTest::newRow("booking details drawer") << "details";
        QTest::newRow("rooms panel") << "rooms";
    }

    // Tab stays in the panel and names what it reaches; a change of language while it is
    // open shows it in the new language with the keyboard still inside; sign-out takes
    // it and everything over it away.
    void panels()
    {
        QFETCH(QString, which);
        open(which);
        AdaptivePanel *panel = topPanel();
        QVERIFY(panel);
        // The keyboard is in the panel, and Tab goes round it.
        QTRY_VERIFY(focusWithin(panel));
        for (int i = 0; i < 40; ++i) {
            press(Qt::Key_Tab);
            QVERIFY2(focusWithin(panel), qPrintable(testsupport::focusDescription()));
        }
        const QStringList problems = testsupport::accessibilityProblems(panel);
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join(u'\n')));

        // A change of language with the panel open.
        // Every panel has a way out ("Close" or "Back"); its name follows the language.
        auto wayOut = [this](const QString &language) {
            const auto in = [&language](const QString &source) {
                return language == u"en" ? source : L10n::translation(language, source);
            };
            const QStringList names{in(QStringLiteral("Close")), in(QStringLiteral("Back"))};
            int n = 0;
            for (QAbstractButton *b : topPanel()->findChildren<QAbstractButton *>())
                n += b->isVisible() && names.contains(b->accessibleName());
            return n;
        };
        QVERIFY(wayOut(QStringLiteral("en")) > 0);
        LocaleProvider::instance().setLocale(QStringLiteral("pt"));
        settle();
        QVERIFY(topPanel());
        QTRY_VERIFY(wayOut(QStringLiteral("pt")) > 0);
        QStringList english;
        for (QWidget *w : topPanel()->findChildren<QWidget *>())
            if (w->isVisible() && (w->accessibleName() == u"Back" || w->accessibleName() == u"Cancel"))
                english << w->objectName();
        QVERIFY2(english.isEmpty(), qPrintable(english.join(u' ')));
        QTRY_VERIFY(focusWithin(topPanel()));
        press(Qt::Key_Tab);
        QVERIFY(topPanel()->isAncestorOf(QApplication::focusWidget()));

        // Sign-out: every layer goes, nothing of this user remains or keeps the keyboard.
        QPointer<AdaptivePanel> gone(topPanel());
        signOut();
        QTRY_VERIFY(!gone);
        QTRY_COMPARE(openLayers(), 0);
        QVERIFY(!nav()->findChild<AreaApprovalPanel *>());
        QVERIFY(!nav()->findChild<BookingDetailsScreen *>());
        QVERIFY(!nav()->findChild<RoomsScreen *>());
        QVERIFY(!nav()->findChild<FitAssessmentDrawer *>());
        QVERIFY(!nav()->currentLocation().startsWith(QStringLiteral("/app")));
        QWidget *f = QApplication::focusWidget();
        QVERIFY2(!f || f->isVisible(), qPrintable(testsupport::focusDescription()));
    }

    void theShortcutsListsCloseShowsTheSharedRingOnly_data()
    {
        QTest::addColumn<bool>("dark");
        QTest::addColumn<bool>("tabbedOnPage");
        QTest::newRow("dark") << true << false;
        QTest::newRow("light") << false << false;
        // Once Tab has moved the keyboard anywhere in the window, the style marks every
        // focused control as reached by the keyboard.
        QTest::newRow("dark, after Tab on the page") << true << true;
        QTest::newRow("light, after Tab on the page") << false << true;
    }

    // The list of shortcuts opens with the keyboard on its Close button, which shows the
    // shared focus ring and nothing of its own, even with the pointer resting on it:
    // inside the ring the button looks as it does with neither the keyboard nor the
    // pointer on it.
    void theShortcutsListsCloseShowsTheSharedRingOnly()
    {
        QFETCH(bool, dark);
        QFETCH(bool, tabbedOnPage);
        useTheme(dark);
        settle();
        if (tabbedOnPage) {
            QWidget *before = QApplication::focusWidget();
            press(Qt::Key_Tab);
            press(Qt::Key_Tab);
            QVERIFY2(QApplication::focusWidget() && QApplication::focusWidget() != before,
                     qPrintable(testsupport::focusDescription()));
        }
        press(Qt::Key_Question, Qt::ShiftModifier, QStringLiteral("?"));
        ShortcutsHelp *help = nullptr;
        QTRY_VERIFY((help = window->findChild<ShortcutsHelp *>()) && help->isVisible());
        auto *close = help->findChild<QPushButton *>(QStringLiteral("ajudaFechar"));
        QVERIFY(close);
        QTRY_VERIFY(close->hasFocus());
        // Tab goes round the list's one control, as a keyboard user finds it.
        press(Qt::Key_Tab);
        QVERIFY2(close->hasFocus(), qPrintable(testsupport::focusDescription()));
        QVERIFY(KeyboardAccess::focusRingShown(close));
        const QString drawn = testsupport::drawnInsideTheRing(close, help);
        QVERIFY2(drawn.isEmpty(), qPrintable(drawn));
    }

    // A button on any panel over the window, drawn by a style sheet of its own that says
    // nothing of the style's focus frame, shows the shared ring alone once Tab has been
    // used in the window.
    void aPanelsOwnButtonShowsTheSharedRingOnly()
    {
        settle();
        press(Qt::Key_Tab);
        press(Qt::Key_Tab);
        QPointer<QPushButton> button;
        AdaptivePanel::open(nav()->currentPage(), [&button]() -> QWidget * {
            auto *root = new QWidget;
            auto *column = new QVBoxLayout(root);
            button = new QPushButton(QStringLiteral("Done"), root);
            button->setObjectName(QStringLiteral("panelOwnButton"));
            button->setStyleSheet(QStringLiteral("QPushButton { background: transparent; border: none;"
                                                 " padding: 8px 14px; font-weight: 600; }"));
            column->addWidget(button);
            return root;
        });
        QTRY_VERIFY(button && button->isVisible() && topPanel());
        settle();
        QVERIFY(testsupport::reach(QStringLiteral("panelOwnButton"), topPanel()));
        QVERIFY(KeyboardAccess::focusRingShown(button));
        const QString drawn = testsupport::drawnInsideTheRing(button, topPanel());
        QVERIFY2(drawn.isEmpty(), qPrintable(drawn));
    }
};

QTEST_MAIN(TestSessionKeyboard)
#include "tst_session_keyboard.moc"
