// The baseline of the start-up benchmark: a bare Qt Widgets program that shows one
// window of the app's size and prints, at its first painted frame, the time since the
// moment the benchmark put in ORVELA_BENCH_T0_NS (CLOCK_MONOTONIC), its peak resident
// memory and its minor page faults. It links Qt Widgets only, so none of the app's
// libraries weigh on it.

#include <QApplication>
#include <QFile>
#include <QPainter>
#include <QTimer>
#include <QWidget>

#include <cstdio>
#include <ctime>
#include <sys/resource.h>

namespace {

qint64 peakKb()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    return -1;
}

long minorFaults()
{
    rusage usage{};
    return getrusage(RUSAGE_SELF, &usage) == 0 ? usage.ru_minflt : -1;
}

void report()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    const qint64 now = qint64(ts.tv_sec) * 1'000'000'000 + ts.tv_nsec;
    const qint64 start = qgetenv("ORVELA_BENCH_T0_NS").toLongLong();
    std::printf("startup_ms=%.2f peak_kb=%lld minor_faults=%ld\n", start > 0 ? double(now - start) / 1e6 : -1.0,
                peakKb(), minorFaults());
    std::fflush(stdout);
    QTimer::singleShot(0, qApp, &QCoreApplication::quit);
}

class BareWindow : public QWidget
{
protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter(this).fillRect(rect(), Qt::black);
        QTimer::singleShot(0, this, report);
    }
};

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    BareWindow window;
    window.setWindowTitle(QStringLiteral("Bare window"));
    window.resize(1280, 820);
    window.show();
    return app.exec();
}
