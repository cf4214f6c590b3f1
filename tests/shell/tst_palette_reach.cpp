#include "utils/commands.h"
#include "widgets/common/overlay_host.h"
#include "widgets/shell/command_palette.h"

#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QWheelEvent>
#include <QtTest>

// Every row of the command palette can be reached when the rows are taller than the
// box: the list scrolls by the wheel and follows the selection.
class TestPaletteReach : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<QWidget> m_window;

    CommandPalette *openFor(const QString &role, int height)
    {
        m_window = std::make_unique<QWidget>();
        m_window->resize(1280, height);
        m_window->show();
        QApplication::setActiveWindow(m_window.get());
        auto *palette = new CommandPalette(OverlayHost::of(m_window.get()), visibleCommandsFor(role));
        QCoreApplication::processEvents();
        return palette;
    }

    // The selected row, in the scroll area's viewport.
    static QRect selectedRowInView(CommandPalette *palette)
    {
        auto *scroll = palette->findChild<QScrollArea *>(QStringLiteral("commandPaletteScroll"));
        const int top = 6 + palette->selectedKey() * CommandPalette::kRowHeight;
        const QRect row(0, top, scroll->widget()->width(), CommandPalette::kRowHeight);
        return row.translated(scroll->widget()->pos());
    }

private Q_SLOTS:
    void cleanup() { m_window.reset(); }

    void everyRowIsReachable_data()
    {
        QTest::addColumn<QString>("role");
        QTest::addColumn<int>("windowHeight");
        QTest::newRow("admin, full window") << "ADMIN" << 820;
        QTest::newRow("manager, short window") << "MANAGER" << 620;
        QTest::newRow("user, short window") << "USER" << 620;
    }
    void everyRowIsReachable()
    {
        QFETCH(QString, role);
        QFETCH(int, windowHeight);
        CommandPalette *palette = openFor(role, windowHeight);
        auto *scroll = palette->findChild<QScrollArea *>(QStringLiteral("commandPaletteScroll"));
        QVERIFY(scroll);
        const int rows = int(palette->visibleSet().size());
        const bool overflows = rows * CommandPalette::kRowHeight + 12 > scroll->viewport()->height();
        QCOMPARE(scroll->verticalScrollBar()->maximum() > 0, overflows);

        // Down through every row and round to the first: the selection is always in view.
        for (int i = 0; i <= rows; ++i) {
            QVERIFY2(scroll->viewport()->rect().contains(selectedRowInView(palette)),
                     qPrintable(QStringLiteral("row %1 out of view").arg(palette->selectedKey())));
            QTest::keyClick(palette->inputField(), Qt::Key_Down);
            QCoreApplication::processEvents();
        }
        // Up from the first lands on the last, in view too.
        QCOMPARE(palette->selectedKey(), 1 % rows);
        QTest::keyClick(palette->inputField(), Qt::Key_Up);
        QTest::keyClick(palette->inputField(), Qt::Key_Up);
        QCOMPARE(palette->selectedKey(), rows - 1);
        QVERIFY(scroll->viewport()->rect().contains(selectedRowInView(palette)));

        if (!overflows)
            return;
        // The wheel scrolls the list as well.
        scroll->verticalScrollBar()->setValue(0);
        const QPointF at = scroll->viewport()->rect().center();
        QWheelEvent wheel(at, scroll->viewport()->mapToGlobal(at), QPoint(), QPoint(0, -120),
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(scroll->viewport(), &wheel);
        QVERIFY(scroll->verticalScrollBar()->value() > 0);
    }
};

QTEST_MAIN(TestPaletteReach)
#include "tst_palette_reach.moc"
