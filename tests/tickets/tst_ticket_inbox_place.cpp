// The support list keeps the reader's place when it is drawn again in the whole
// signed-in window against the stand-in, for staff and for a requester: after the
// header's theme switch or a language change made in place, the list is still scrolled
// where it was, the keyboard is on the same row and the open conversation is the same
// one, still open. Nothing is asked of the service again.
#include "l10n/l10n.h"
#include "providers/locale_provider.h"
#include "providers/theme_provider.h"
#include "services/ui/router/root_navigator.h"
#include "services/web_socket_service.h"
#include "support/key_walk.h"
#include "support/program_fixture.h"
#include "support/standin_app.h"
#include "widgets/common/keyboard_access.h"
#include "widgets/tickets/ticket_inbox.h"
#include "widgets/tickets/ticket_list_rows.h"

#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QtTest>

using testsupport::focusDescription;
using testsupport::press;
using testsupport::reach;

class TestTicketInboxPlace : public QObject, public testsupport::SignedInProgram
{
    Q_OBJECT

    bool m_wasDark = true;

private Q_SLOTS:
    void initTestCase()
    {
        testsupport::switchOffDelays();
        KeyboardAccess::install();
        m_wasDark = ThemeProvider::instance().isDark();
    }

    void cleanup()
    {
        stopProgram();
        WebSocketService::instance().resetForTesting();
        LocaleProvider::instance().setLocale(QStringLiteral("en"));
        useTheme(m_wasDark);
    }

    void listKeepsItsPlace_data()
    {
        QTest::addColumn<QString>("account");
        QTest::addColumn<QString>("change"); // "theme" or a language code
        QTest::newRow("staff, theme") << "sofia.support" << "theme";
        QTest::newRow("staff, language") << "sofia.support" << "pt";
        QTest::newRow("requester, theme") << "ueli.user" << "theme";
        QTest::newRow("requester, language") << "ueli.user" << "ta";
    }
    void listKeepsItsPlace()
    {
        QFETCH(QString, account);
        QFETCH(QString, change);
        startFollowingChanges(QSize(900, 700));
        signIn(account);
        nav()->go(QStringLiteral("/app/support"));
        QPointer<TicketInbox> inbox;
        QTRY_VERIFY((inbox = shown<TicketInbox>()) && !inbox->isLoading() && inbox->tickets().size() > 2);
        settle();
        QVERIFY2(!inbox->isNarrow(), "the list and the conversation stand side by side");

        // The first conversation open beside the list.
        const QString first = inbox->tickets().first().id();
        TicketRow *firstRow = inbox->rowFor(first);
        QVERIFY(firstRow);
        QTest::mouseClick(firstRow, Qt::LeftButton);
        QTRY_VERIFY(inbox->selectedTicket() && inbox->selectedTicket()->id() == first && inbox->chatArea());
        settle();
        QPointer<QWidget> chat = inbox->chatArea();

        // By keys down the list to the first row that scrolls it (a place the list keeps
        // even when a new language makes the archived heading at its end shorter).
        QVERIFY(reach(QStringLiteral("ticketRow_") + first));
        auto *scroll = inbox->findChild<QScrollArea *>(QStringLiteral("ticketListScroll"));
        QVERIFY(scroll);
        QScrollBar *bar = scroll->verticalScrollBar();
        for (qsizetype i = 0; i < inbox->tickets().size() && bar->value() == 0; ++i) {
            press(Qt::Key_Down);
            QCoreApplication::processEvents();
        }
        QVERIFY2(bar->value() > 0, qPrintable(focusDescription()));
        QWidget *focused = QApplication::focusWidget();
        QVERIFY(focused && scroll->widget()->isAncestorOf(focused));
        const QString focusedName = focused->objectName();
        QVERIFY(focusedName != QStringLiteral("ticketRow_") + first);
        const int place = bar->value();
        const QString englishStatus = Ticket::statusLabel(inbox->tickets().first().status());
        const qsizetype before = requestCount();

        if (change == u"theme")
            switchTheme();
        else
            LocaleProvider::instance().setLocale(change);
        settle();

        QCOMPARE(shown<TicketInbox>(), inbox.data());
        QTRY_COMPARE(bar->value(), place);
        QVERIFY2(testsupport::focusIsOn(focusedName), qPrintable(focusDescription()));
        QVERIFY(KeyboardAccess::focusRingShown(QApplication::focusWidget()));
        QVERIFY(inbox->selectedTicket() && inbox->selectedTicket()->id() == first);
        QCOMPARE(inbox->chatArea(), chat.data());
        QVERIFY(chat && chat->isVisible());
        QVERIFY2(sentSince(before).isEmpty(), qPrintable(sentSince(before).join(QStringLiteral(", "))));
        // The rows took the change: the open conversation's row reads in the new language.
        if (change != u"theme") {
            const QString status = Ticket::statusLabel(inbox->tickets().first().status());
            QVERIFY(status != englishStatus);
            QVERIFY2(inbox->rowFor(first)->accessibleName().contains(status),
                     qPrintable(inbox->rowFor(first)->accessibleName()));
        }

        // The arrows go on from the same row.
        press(Qt::Key_Home);
        QTRY_VERIFY2(testsupport::focusIsOn(QStringLiteral("ticketRow_") + first), qPrintable(focusDescription()));
        QTRY_COMPARE(bar->value(), 0);
    }
};

QTEST_MAIN(TestTicketInboxPlace)
#include "tst_ticket_inbox_place.moc"
