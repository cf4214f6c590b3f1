// The approvals queue under the header's theme switch, in the whole signed-in window
// against the stand-in: the switch only restyles it. The cards stay the same cards,
// drawn in the new theme's colours, the new requests keep their place and the keyboard
// stays on the card it was on; nothing is asked of the service again.
#include "bookings/review_standin.h"
#include "bookings/section_place.h"
#include "providers/theme_provider.h"
#include "screens/bookings/approvals_screen.h"
#include "services/ui/router/root_navigator.h"
#include "standin_service.h"
#include "support/program_fixture.h"
#include "support/standin_app.h"
#include "widgets/bookings/booking_section.h"
#include "widgets/bookings/review_card.h"
#include "widgets/common/keyboard_access.h"

#include <QJsonArray>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <QtTest>

namespace {

// The colour a card is filled with, as drawn: a point inside its border, left of its row.
QColor fillOf(QWidget *card)
{
    return card->grab().toImage().pixelColor(4, card->height() / 2);
}

} // namespace

class TestApprovalsTheme : public QObject, public testsupport::SignedInProgram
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
        useTheme(m_wasDark);
    }

    void queueKeepsItsCardsAndPlace_data()
    {
        addThemeDirections();
    }
    void queueKeepsItsCardsAndPlace()
    {
        QFETCH(bool, startDark);
        useTheme(startDark);
        testsupport::ProgramStart start;
        start.service = reviewtest::serviceWithRequests(12);
        start.themeProvider = &ThemeProvider::instance();
        start.size = QSize(1280, 700);
        startProgram(start);
        signIn(QStringLiteral("marco.manager"));
        nav()->go(QStringLiteral("/app/pending"));
        QPointer<ApprovalsScreen> screen;
        QTRY_VERIFY((screen = shown<ApprovalsScreen>()) && !screen->isLoading()
                    && screen->shownView() == u"lists");
        settle();
        BookingSection *requests = screen->newRequestsSection();
        const QList<QWidget *> cards = requests->cards();
        const QList<QWidget *> history = screen->historySection()->cards();
        QVERIFY(cards.size() > 12);
        QVERIFY(!history.isEmpty());
        // The keyboard on a card in view, down the list.
        const reviewtest::SectionPlace at = reviewtest::scrollHalfway(requests);
        QVERIFY(at.bar);
        QScrollBar *bar = at.bar;
        const int place = at.place;
        QWidget *card = at.card;
        QVERIFY(card);
        card->setFocus(Qt::TabFocusReason);
        QTRY_COMPARE(QApplication::focusWidget(), card);
        const qsizetype before = requestCount();

        switchTheme();
        settle();

        QVERIFY2(sentSince(before).isEmpty(), qPrintable(sentSince(before).join(QStringLiteral(", "))));
        QCOMPARE(shown<ApprovalsScreen>(), screen.data());
        QCOMPARE(requests->cards(), cards);
        QCOMPARE(screen->historySection()->cards(), history);
        QCOMPARE(QApplication::focusWidget(), card);
        QCOMPARE(bar->value(), place);
        // A request waiting for a decision is drawn on the raised surface of the new
        // theme, a decided one on its muted surface; the sections' titles read in the
        // new theme's text colour.
        QCOMPARE(fillOf(card), startDark ? QColor(Qt::white) : QColor(0x18, 0x18, 0x1B));
        QCOMPARE(fillOf(history.first()), startDark ? QColor(0xF3, 0xF4, 0xF6) : QColor(0x0A, 0x0A, 0x0B));
        auto *title = requests->findChild<QLabel *>(QStringLiteral("sectionTitle"));
        QVERIFY(title);
        QCOMPARE(title->palette().color(QPalette::WindowText),
                 startDark ? QColor(0x11, 0x18, 0x27) : QColor(0xFA, 0xFA, 0xFA));
        auto *cardTitle = static_cast<ReviewCard *>(card)->titleLabel();
        QCOMPARE(cardTitle->palette().color(QPalette::WindowText),
                 startDark ? QColor(0x11, 0x18, 0x27) : QColor(0xFA, 0xFA, 0xFA));
        settle();
        QCOMPARE(bar->value(), place);
    }
};

QTEST_MAIN(TestApprovalsTheme)
#include "tst_approvals_theme.moc"
