/*
 * Gives widget tests shared helpers: wheel input through the window system's entry, a markup check
 * for labels, theme switching, screenshots, widget names for messages, a future weekday and PNG
 * bytes. The functions do not call one another and keep no state here; the theme lives in
 * ThemeProvider and the zone comes from VenueClock. turnWheel and saveScreenshot process pending
 * events, so slots of the program under test may run before they return.
 */
#include "support/test_support.h"

#include "providers/theme_provider.h"
#include "utils/venue_clock.h"

#include <QApplication>
#include <QBuffer>
#include <QImage>
#include <QDir>
#include <QLabel>
#include <QTest>
#include <QStringList>
#include <QWindow>

// Qt's entry for input from the window system. Its header is not among the installed
// ones; the one function a test needs is declared here as the library exports it.
class QWindowSystemInterface
{
public:
    static bool handleWheelEvent(QWindow *window, const QPointF &local, const QPointF &global, QPoint pixelDelta,
                                 QPoint angleDelta, Qt::KeyboardModifiers mods, Qt::ScrollPhase phase,
                                 Qt::MouseEventSource source);
};

namespace testsupport {

void turnWheel(QWidget *w, int notches, QPoint at)
{
    if (at == QPoint(-1, -1))
        at = w->rect().center();
    QWidget *top = w->window();
    QWindow *handle = top->windowHandle();
    // A window without a native handle, such as one never shown, gets no event, and the call
    // returns without a sign of it.
    if (!handle)
        return;
    const QPoint local = w->mapTo(top, at);
    // Qt counts wheel angles in eighths of a degree and a usual step is 15 degrees, hence 120: two
    // notches towards the user send -240.
    QWindowSystemInterface::handleWheelEvent(handle, local, top->mapToGlobal(local), QPoint(), QPoint(0, 120 * notches),
                                             Qt::NoModifier, Qt::NoScrollPhase, Qt::MouseEventNotSynthesized);
    QCoreApplication::processEvents();
}

bool rendersMarkup(const QLabel *label)
{
    if (label->textFormat() == Qt::RichText || label->textFormat() == Qt::MarkdownText)
        return true;
    return label->textFormat() == Qt::AutoText && Qt::mightBeRichText(label->text());
}

void setDarkTheme(bool dark)
{
    // toggleTheme flips whatever is set, so it may run only when the theme differs; applyTo runs
    // either way.
    if (ThemeProvider::instance().isDark() != dark)
        ThemeProvider::instance().toggleTheme();
    ThemeProvider::instance().applyTo(*qApp);
}

bool saveScreenshot(QWidget *w, const QString &name)
{
    QCoreApplication::processEvents();
    QTest::qWait(30);
    const QString dir = qEnvironmentVariableIsSet("ORVELA_SCREENSHOT_DIR") ? qEnvironmentVariable("ORVELA_SCREENSHOT_DIR")
                                                                            : QCoreApplication::applicationDirPath();
    QDir().mkpath(dir);
    return w->grab().save(dir + QStringLiteral("/") + name);
}

QString widgetPath(const QWidget *w)
{
    QStringList chain;
    for (; w && chain.size() < 4; w = w->parentWidget())
        chain << (w->objectName().isEmpty() ? QString::fromLatin1(w->metaObject()->className()) : w->objectName());
    return chain.join(QStringLiteral(" < "));
}

QString sourceDir()
{
    return QStringLiteral(ORVELA_SOURCE_DIR);
}

QDateTime weekdayAhead(int dayOfWeek)
{
    // From the real clock, not the venue clock a test may have set already.
    QDate d = QDateTime::currentDateTimeUtc().toTimeZone(VenueClock::zone()).date().addDays(21);
    // Adding 21 days keeps today's weekday, so this moves on by 0 to 6 days: from a Thursday, a
    // wanted Tuesday lies 26 days ahead. dayOfWeek must be 1 to 7 for a day to match.
    while (d.dayOfWeek() != dayOfWeek)
        d = d.addDays(1);
    return QDateTime(d, QTime(10, 10), VenueClock::zone());
}

QByteArray pngBytes(QSize size, const QColor &fill)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(fill);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

} // namespace testsupport
