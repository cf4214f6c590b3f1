// The baselines of the start-up benchmark: a bare Qt Widgets program that shows one
// window of the app's size (with `--text`, also one line of text in the default font) and
// prints, at its first painted frame, the time since the
// moment the benchmark put in ORVELA_BENCH_T0_NS (CLOCK_MONOTONIC) and to its `main`,
// its peak resident memory and its minor page faults. It links Qt Widgets only, so none of the app's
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

qint64 monotonicNs()
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return qint64(ts.tv_sec) * 1'000'000'000 + ts.tv_nsec;
}

// When `main` was entered: before it, the process was made and the loader mapped,
// relocated and initialised the program and its libraries.
qint64 mainEnteredNs = 0;

void report()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    const qint64 now = monotonicNs();
    const qint64 start = qgetenv("ORVELA_BENCH_T0_NS").toLongLong();
    auto since = [start](qint64 t) { return start > 0 ? double(t - start) / 1e6 : -1.0; };
    std::printf("startup_ms=%.2f peak_kb=%lld minor_faults=%ld main_ms=%.2f\n", since(now), peakKb(),
                minorFaults(), since(mainEnteredNs));
    std::fflush(stdout);
    QTimer::singleShot(0, qApp, &QCoreApplication::quit);
}

class BareWindow : public QWidget
{
public:
    explicit BareWindow(bool withText) : m_withText(withText) {}

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), Qt::black);
        // A window that shows a word has set up the font system on the way: read the
        // font configuration, listed the installed fonts, opened and shaped one face.
        if (m_withText) {
            painter.setPen(Qt::white);
            painter.drawText(rect(), Qt::AlignCenter, QStringLiteral("Sign in"));
        }
        QTimer::singleShot(0, this, report);
    }

private:
    bool m_withText;
};

} // namespace

int main(int argc, char **argv)
{
    mainEnteredNs = monotonicNs();
    QApplication app(argc, argv);
    BareWindow window(QCoreApplication::arguments().contains(QStringLiteral("--text")));
    window.setWindowTitle(QStringLiteral("Bare window"));
    window.resize(1280, 820);
    window.show();
    return app.exec();
}
