// "My area" under the header's theme switch, in the whole signed-in window against the
// stand-in, as the technology and design approver: the switch only restyles the page.
// The filter, the unfolded explainer, the reader's place and the keyboard on a row of
// the same booking's card stay, the cards take the new theme's colours, and nothing is
// asked of the service again. A change of language keeps the page as well.
#include "providers/locale_provider.h"
#include "providers/theme_provider.h"
#include "screens/areas/area_queue_screen.h"
#include "services/ui/router/root_navigator.h"
#include "standin_service.h"
#include "support/program_fixture.h"
#include "support/standin_app.h"
#include "widgets/areas/process_explainer.h"
#include "widgets/common/keyboard_access.h"

#include <QAbstractButton>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <QtTest>

namespace {

// The title of the queue card that holds `w`, if any.
QString cardOf(const QWidget *w)
{
    for (; w; w = w->parentWidget())
        if (w->objectName() == u"areaQueueCard")
            return w->property("title").toString();
    return {};
}

} // namespace

class TestAreaQueueTheme : public QObject, public testsupport::SignedInProgram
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
        LocaleProvider::instance().setLocale(QStringLiteral("en"));
    }

    // A change of language sets the page's texts again on the queue it holds: the
    // filter the reader chose and the cards it shows stay, and the queue is not asked
    // for again.
    void queueKeepsFilterOnLanguageChange_data()
    {
        QTest::addColumn<QString>("language");
        QTest::newRow("pt") << "pt";
        QTest::newRow("ml") << "ml";
    }
    void queueKeepsFilterOnLanguageChange()
    {
        QFETCH(QString, language);
        startFollowingChanges(QSize(900, 700));
        signIn(QStringLiteral("tiago.tech"));
        nav()->go(QStringLiteral("/app/my-area"));
        QPointer<AreaQueueScreen> screen;
        QTRY_VERIFY((screen = shown<AreaQueueScreen>()) && !screen->loadingNow());
        settle();
        auto *signedOff = screen->findChild<QPushButton *>(QStringLiteral("areaCounterSigned"));
        QVERIFY(signedOff);
        QTest::mouseClick(signedOff, Qt::LeftButton);
        QTRY_COMPARE(screen->filter(), AreaQueue::QueueFilter::signedOff);
        settle();
        const QStringList titles = screen->cardTitles();
        QVERIFY(!titles.isEmpty());
        auto *title = screen->findChild<QLabel *>(QStringLiteral("areaQueueTitle"));
        QVERIFY(title);
        const QString englishTitle = title->text();
        const qsizetype before = requestCount();

        LocaleProvider::instance().setLocale(language);
        settle();

        QCOMPARE(shown<AreaQueueScreen>(), screen.data());
        QCOMPARE(screen->filter(), AreaQueue::QueueFilter::signedOff);
        QCOMPARE(screen->cardTitles(), titles);
        title = screen->findChild<QLabel *>(QStringLiteral("areaQueueTitle"));
        QVERIFY(title);
        QVERIFY2(title->text() != englishTitle, qPrintable(title->text()));
        QVERIFY2(sentSince(before).isEmpty(), qPrintable(sentSince(before).join(QStringLiteral(", "))));
    }

    void queueKeepsFilterPlaceAndKeyboard_data()
    {
        addThemeDirections();
    }
    void queueKeepsFilterPlaceAndKeyboard()
    {
        QFETCH(bool, startDark);
        useTheme(startDark);
        testsupport::ProgramStart start;
        start.themeProvider = &ThemeProvider::instance();
        start.size = QSize(1280, 640);
        startProgram(start);
        signIn(QStringLiteral("tiago.tech"));
        nav()->go(QStringLiteral("/app/my-area"));
        QPointer<AreaQueueScreen> screen;
        QTRY_VERIFY((screen = shown<AreaQueueScreen>()) && !screen->loadingNow() && screen->explainer());
        settle();

        // Every request of the area, with the explanation unfolded.
        auto *signedOff = screen->findChild<QPushButton *>(QStringLiteral("areaCounterSigned"));
        QVERIFY(signedOff);
        QPointer<QPushButton> clicked(signedOff);
        QTest::mouseClick(signedOff, Qt::LeftButton);
        QTRY_COMPARE(screen->filter(), AreaQueue::QueueFilter::signedOff);
        // The page is drawn anew once the click is done with: wait for that drawing, or
        // the explanation and rows below would be the old page's.
        QTRY_VERIFY(!clicked);
        QPointer<ProcessExplainer> explainer = screen->explainer();
        if (!explainer->isOpen())
            QTest::mouseClick(explainer->header(), Qt::LeftButton);
        QTRY_VERIFY(explainer->isOpen());
        settle();
        const QStringList titles = screen->cardTitles();
        QVERIFY2(titles.size() >= 2, qPrintable(titles.join(QStringLiteral(", "))));

        // The keyboard on the last card's row (every card has a row of the same area),
        // scrolled into view down the page.
        auto *list = screen->findChild<QScrollArea *>(QStringLiteral("areaQueueList"));
        QVERIFY(list);
        QList<QPushButton *> rows;
        for (QPushButton *b : list->widget()->findChildren<QPushButton *>())
            if (b->objectName().startsWith(u"areaQueueRow_"))
                rows << b;
        QVERIFY(rows.size() >= 2);
        QPushButton *row = rows.last();
        const QString rowName = row->objectName();
        const QString owner = cardOf(row);
        QCOMPARE(owner, titles.last());
        row->setFocus(Qt::TabFocusReason);
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget *>(row));
        QScrollBar *bar = list->verticalScrollBar();
        // Asked again until it holds: on a busy machine the unfolded explanation may not
        // have grown the page yet, and the row is then still in view at the top.
        QTRY_VERIFY((list->ensureWidgetVisible(row), bar->value() > 0));
        const int place = bar->value();
        const qsizetype before = requestCount();

        switchTheme();
        settle();

        QVERIFY2(sentSince(before).isEmpty(), qPrintable(sentSince(before).join(QStringLiteral(", "))));
        QCOMPARE(shown<AreaQueueScreen>(), screen.data());
        QCOMPARE(screen->filter(), AreaQueue::QueueFilter::signedOff);
        QCOMPARE(screen->cardTitles(), titles);
        QCOMPARE(screen->explainer(), explainer.data());
        QVERIFY(explainer->isOpen());
        QTRY_COMPARE(bar->value(), place);
        QWidget *focus = QApplication::focusWidget();
        QVERIFY(focus);
        QCOMPARE(focus->objectName(), rowName);
        QCOMPARE(cardOf(focus), owner);

        // The cards and the explanation are filled with the new theme's surface, and
        // the card titles read in its text colour.
        const QColor surface = startDark ? QColor(0xF9, 0xFA, 0xFB) : QColor(0x18, 0x18, 0x1B);
        auto *card = list->widget()->findChild<QFrame *>(QStringLiteral("areaQueueCard"));
        QVERIFY(card);
        QCOMPARE(card->grab().toImage().pixelColor(card->width() - 4, card->height() / 2), surface);
        QCOMPARE(explainer->grab().toImage().pixelColor(explainer->width() - 4, explainer->height() / 2), surface);
        auto *name = card->findChild<QLabel *>(QStringLiteral("areaQueueCardTitle"));
        QVERIFY(name);
        QCOMPARE(name->palette().color(QPalette::WindowText),
                 startDark ? QColor(0x11, 0x18, 0x27) : QColor(Qt::white));
        settle();
        QCOMPARE(bar->value(), place);
    }
};

QTEST_MAIN(TestAreaQueueTheme)
#include "tst_area_queue_theme.moc"
