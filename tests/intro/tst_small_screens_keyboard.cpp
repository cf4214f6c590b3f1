// The small full-window screens by keys alone, in the whole window against the stand-in:
// the intro film, the intro loop and the watch preview. On each, Tab reaches every control
// a pointer can press (each with the focus ring or its own mark), Enter and Space press
// them, and the screen's way out works from the keyboard.
#include "app_start.h"
#include "platform/single_instance.h"
#include "screens/intro/intro_loop_screen.h"
#include "services/ui/router/root_navigator.h"
#include "support/key_walk.h"
#include "support/program_fixture.h"
#include "support/standin_app.h"
#include "widgets/common/adaptive_panel_modal.h"
#include "widgets/common/keyboard_access.h"

#include <QAbstractButton>
#include <QSet>
#include <QtTest>

using testsupport::focusDescription;
using testsupport::press;
using testsupport::reach;
using testsupport::tabStaysIn;

class TestSmallScreensKeyboard : public QObject, public testsupport::SignedInProgram
{
    Q_OBJECT

    // What a pointer can press on the page: buttons and cards that are shown.
    static QList<QWidget *> pressables(QWidget *page)
    {
        QList<QWidget *> out;
        for (QWidget *w : page->findChildren<QWidget *>()) {
            if (!w->isVisible() || !w->isEnabled() || w->testAttribute(Qt::WA_TransparentForMouseEvents))
                continue;
            const bool button = qobject_cast<QAbstractButton *>(w) || w->property("keyboardActivatable").toBool();
            if (button)
                out << w;
        }
        return out;
    }

private Q_SLOTS:
    void initTestCase()
    {
        // Animations, page transitions and drawer delays end at once.
        testsupport::switchOffDelays();
        KeyboardAccess::install();
    }
    void cleanup()
    {
        stopProgram();
    }

    void everyControlAndTheWayOut_data()
    {
        QTest::addColumn<QString>("login");
        QTest::addColumn<QString>("route");
        QTest::addColumn<QString>("exitControl"); // pressed to leave; empty: Escape
        QTest::addColumn<QString>("leadsTo");     // where the way out leads; empty: no way out
        QTest::newRow("intro film") << QString() << "/intro" << "introSkipButton" << "/login";
        QTest::newRow("intro loop") << QString() << "/intro-loop" << QString() << QString();
        QTest::newRow("watch preview") << "ueli.user" << "/watch" << "wayBackButton" << "/app";
        QTest::newRow("watch preview, Escape") << "ueli.user" << "/watch" << QString() << "/app";
    }

    void everyControlAndTheWayOut()
    {
        QFETCH(QString, login);
        QFETCH(QString, route);
        QFETCH(QString, exitControl);
        QFETCH(QString, leadsTo);
        startProgram({nullptr, {1280, 860}});
        if (!login.isEmpty())
            signIn(login);
        nav()->go(route);
        QTRY_COMPARE(nav()->currentLocation(), route);
        QWidget *page = nullptr;
        QTRY_VERIFY((page = nav()->currentPage()) && page->isVisible());
        QTest::qWait(300);

        const QList<QWidget *> all = pressables(page);
        QVERIFY(!all.isEmpty());
        QSet<QWidget *> reached;
        for (int i = 0; i < 3 * int(all.size()) + 12; ++i) {
            press(Qt::Key_Tab);
            QWidget *f = QApplication::focusWidget();
            QVERIFY2(f && f->isVisible(), qPrintable(focusDescription()));
            QVERIFY2(f == page || page->isAncestorOf(f), qPrintable(QStringLiteral("left the page: ") + focusDescription()));
            if (qobject_cast<QAbstractButton *>(f) || f->property("keyboardActivatable").toBool())
                QVERIFY2(KeyboardAccess::focusRingShown(f) || f->property("ownFocusMark").toBool(),
                         qPrintable(QStringLiteral("no ring on ") + focusDescription()));
            reached.insert(f);
        }
        QStringList missed;
        for (QWidget *w : all)
            if (!reached.contains(w) && w->isVisible())
                missed << w->objectName() + QStringLiteral(" '") + w->accessibleName() + QStringLiteral("'");
        QVERIFY2(missed.isEmpty(), qPrintable(QStringLiteral("not reached by Tab: ") + missed.join(u", ")));

        if (leadsTo.isEmpty())
            return;
        if (exitControl.isEmpty()) {
            press(Qt::Key_Escape);
        } else {
            QVERIFY(reach(exitControl));
            press(Qt::Key_Return);
        }
        QTRY_VERIFY2(nav()->currentLocation().startsWith(leadsTo), qPrintable(nav()->currentLocation()));
    }

    // The loop's buttons press with Enter and Space alike.
    // Started on the intro loop's address, the program lands on the loop with the
    // keyboard on it: the first U records, without a click first.
    void theLoopHoldsTheKeyboardFromTheStart()
    {
        IncomingLinks::instance()->deliver(QStringLiteral("orvela://intro-loop"));
        startProgram({nullptr, {1280, 860}});
        IntroLoopScreen *loop = nullptr;
        QTRY_VERIFY((loop = shown<IntroLoopScreen>()));
        QCOMPARE(nav()->currentLocation(), QStringLiteral("/intro-loop"));
        // Whatever the start does to the focus once the page is up has been done.
        settle();
        press(Qt::Key_U, 0, QStringLiteral("u"));
        QVERIFY2(loop->isRecording(), qPrintable(focusDescription()));
        QTRY_VERIFY_WITH_TIMEOUT(!loop->isRecording(), 30000);
    }

    void theLoopPausesByEnterAndSpace()
    {
        startProgram({nullptr, {1280, 860}});
        nav()->go(QStringLiteral("/intro-loop"));
        IntroLoopScreen *loop = nullptr;
        QTRY_VERIFY((loop = shown<IntroLoopScreen>()));
        QVERIFY(reach(QStringLiteral("introLoopPauseButton")));
        const bool before = loop->paused();
        press(Qt::Key_Return);
        QCOMPARE(loop->paused(), !before);
        QVERIFY2(QApplication::focusWidget()->objectName() == u"introLoopPauseButton", qPrintable(focusDescription()));
        press(Qt::Key_Space);
        QCOMPARE(loop->paused(), before);
    }
};

QTEST_MAIN(TestSmallScreensKeyboard)
#include "tst_small_screens_keyboard.moc"
