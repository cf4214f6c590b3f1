// The empty day agenda in an area's sign-off panel, in the whole signed-in window against
// the stand-in, as a manager opens it from "My area": its outline stands out from the
// panel as much as the solid outlines beside it do, in the light and the dark theme.
#include "providers/theme_provider.h"
#include "screens/areas/area_approval_panel.h"
#include "screens/areas/area_queue_screen.h"
#include "services/ui/router/root_navigator.h"
#include "support/program_fixture.h"
#include "support/standin_app.h"
#include "widgets/areas/agenda_builder.h"

#include <QFrame>
#include <QPushButton>
#include <QScrollArea>
#include <QtTest>

#include <algorithm>
#include <cmath>

namespace {

double luminance(const QColor &c)
{
    const auto channel = [](double v) {
        return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
}

double contrast(const QColor &a, const QColor &b)
{
    const double la = luminance(a);
    const double lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// `w` as the panel shows it, once wholly in view: the scroll is asked again while the
// panel still lays itself out (a slow machine draws it in several turns). Empty if it
// never came into view.
QImage shownIn(QWidget *panel, QWidget *w)
{
    QScrollArea *scroll = nullptr;
    for (QWidget *up = w->parentWidget(); up && !scroll; up = up->parentWidget())
        scroll = qobject_cast<QScrollArea *>(up);
    QWidget *view = scroll ? scroll->viewport() : panel;
    const auto inView = [&] {
        if (scroll)
            scroll->ensureWidgetVisible(w, 0, 0);
        return !w->size().isEmpty() && view->rect().contains(QRect(w->mapTo(view, QPoint(0, 0)), w->size()));
    };
    if (!QTest::qWaitFor(inView))
        return {};
    return panel->grab(QRect(w->mapTo(panel, QPoint(0, 0)), w->size())).toImage();
}

} // namespace

class TestAgendaEmptyOutline : public QObject, public testsupport::SignedInProgram
{
    Q_OBJECT

    bool m_wasDark = true;

private Q_SLOTS:
    void initTestCase()
    {
        testsupport::switchOffDelays();
        m_wasDark = ThemeProvider::instance().isDark();
    }
    void cleanup()
    {
        stopProgram();
        useTheme(m_wasDark);
    }

    void outlineAsStrongAsTheSolidOnes_data()
    {
        QTest::addColumn<bool>("dark");
        QTest::newRow("light") << false;
        QTest::newRow("dark") << true;
    }
    void outlineAsStrongAsTheSolidOnes()
    {
        QFETCH(bool, dark);
        useTheme(dark);
        testsupport::ProgramStart start;
        start.themeProvider = &ThemeProvider::instance();
        startProgram(start);
        signIn(QStringLiteral("marco.manager"));
        nav()->go(QStringLiteral("/app/my-area"));
        QPointer<AreaQueueScreen> queue;
        QTRY_VERIFY((queue = shown<AreaQueueScreen>()) && !queue->loadingNow());
        settle();

        // The first request waiting on the business area; its day has no agenda yet.
        QPushButton *row = nullptr;
        for (QPushButton *b : queue->findChildren<QPushButton *>(QStringLiteral("areaQueueRow_BUSINESS")))
            if (b->isVisible() && !row)
                row = b;
        QVERIFY(row);
        QTest::mouseClick(row, Qt::LeftButton);
        AreaApprovalPanel *panel = nullptr;
        QTRY_VERIFY((panel = shown<AreaApprovalPanel>()) && !panel->session().loading());
        AgendaBuilder *agenda = nullptr;
        QTRY_VERIFY((agenda = panel->findChild<AgendaBuilder *>()) && !agenda->isLoading());
        settle();
        auto *empty = agenda->findChild<QFrame *>(QStringLiteral("agendaEmpty"));
        QVERIFY(empty);
        auto *declare = panel->findChild<QPushButton *>(QStringLiteral("budgetDeclare"));
        QVERIFY(declare && declare->isVisible());

        // The solid outline next to it: the budget's button, its top edge at the middle.
        const QImage button = shownIn(panel, declare);
        QVERIFY(!button.isNull());
        const QColor around = button.pixelColor(6, button.height() / 2);
        const QColor solid = button.pixelColor(button.width() / 2, 0);
        const double solidContrast = contrast(solid, around);
        QVERIFY2(solidContrast > 1.05, qPrintable(solid.name() + QLatin1Char(' ') + around.name()));

        // The empty agenda's top edge, clear of the rounded corners, against its inside.
        const QImage box = shownIn(panel, empty);
        QVERIFY(!box.isNull());
        const QColor inside = box.pixelColor(box.width() - 6, box.height() / 2);
        double strongest = 1.0;
        int drawn = 0;
        const int from = 16;
        const int to = box.width() - 16;
        for (int x = from; x < to; ++x) {
            const double c = contrast(box.pixelColor(x, 0), inside);
            strongest = std::max(strongest, c);
            drawn += c > 1.02;
        }
        QVERIFY2(strongest >= solidContrast * 0.97,
                 qPrintable(QStringLiteral("dashed %1 against solid %2").arg(strongest).arg(solidContrast)));
        // Dashes, not sparse dots: most of the edge is drawn.
        QVERIFY2(drawn * 2 >= to - from, qPrintable(QStringLiteral("%1 of %2 pixels").arg(drawn).arg(to - from)));
    }
};

QTEST_MAIN(TestAgendaEmptyOutline)
#include "tst_agenda_empty_outline.moc"
