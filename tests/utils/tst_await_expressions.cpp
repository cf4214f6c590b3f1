// The compiler that builds this project (GCC 12) destroys some temporaries of a co_await
// expression twice: a lambda with captures written inside it, or an object made by a
// conditional (`c ? a : b`). What they hold (a QPointer, a shared pointer, a string) is
// then released once too often and the heap fails later, far from the cause. The sources
// name such values before the wait; this test reads every source file and points at any
// co_await expression that does not.
//
// It also points at a wait on QTimer's timeout or QObject's objectNameChanged through a
// signal awaiter: those signals are private, and the awaiter's queued call hands its slot
// a null reference for the private tag (undefined behaviour the sanitizer build stops
// on), so such waits use a gate of this code's own (utils/wake_gate.h). Only the
// sanitizer build would catch it otherwise.
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QtTest>

namespace {

// The text with comments, string and character literals blanked out (line breaks kept, so
// offsets still give line numbers).
QString codeOnly(const QString &text)
{
    QString out = text;
    const qsizetype n = text.size();
    auto blank = [&](qsizetype from, qsizetype to) {
        for (qsizetype k = from; k < to && k < n; ++k)
            if (out[k] != u'\n')
                out[k] = u' ';
    };
    qsizetype i = 0;
    while (i < n) {
        const QChar c = text[i];
        const QChar next = i + 1 < n ? text[i + 1] : QChar();
        if (c == u'/' && next == u'/') {
            qsizetype end = text.indexOf(u'\n', i);
            end = end < 0 ? n : end;
            blank(i, end);
            i = end;
        } else if (c == u'/' && next == u'*') {
            qsizetype end = text.indexOf(QStringLiteral("*/"), i + 2);
            end = end < 0 ? n : end + 2;
            blank(i, end);
            i = end;
        } else if (c == u'R' && next == u'"' && (i == 0 || !text[i - 1].isLetterOrNumber())) {
            const qsizetype open = text.indexOf(u'(', i + 2);
            const QString delimiter = u')' + text.mid(i + 2, open - i - 2) + u'"';
            qsizetype end = text.indexOf(delimiter, open);
            end = end < 0 ? n : end + delimiter.size();
            blank(i + 1, end);
            i = end;
        } else if (c == u'"' || (c == u'\'' && !(i > 0 && text[i - 1].isDigit()))) {
            qsizetype k = i + 1;
            while (k < n && text[k] != c && text[k] != u'\n') {
                if (text[k] == u'\\')
                    ++k;
                ++k;
            }
            blank(i + 1, k);
            i = k + 1;
        } else {
            ++i;
        }
    }
    return out;
}

struct Finding
{
    QString file;
    int line;
    QString what;
};

QList<Finding> findingsIn(const QString &file, const QString &source)
{
    static const QRegularExpression await(QStringLiteral("\\bco_await\\b"));
    // A lambda introducer with something captured: `[x]`, `[=]`, `[this, y]` followed by
    // its parameters or body (subscripts like `a[i]` are preceded by a name).
    static const QRegularExpression privateSignal(QStringLiteral("\\bqCoro\\s*\\([^;]*&\\s*(QTimer::timeout|QObject::objectNameChanged)\\b"));
    static const QRegularExpression lambda(
        QStringLiteral("(?<![\\w\\])])\\s*\\[[^\\[\\]]*[^\\s\\[\\]][^\\[\\]]*\\]\\s*(\\(|\\{|mutable\\b|->)"));
    const QString code = codeOnly(source);
    QList<Finding> out;
    for (auto it = await.globalMatch(code); it.hasNext();) {
        const auto m = it.next();
        // The expression runs to the `;` (or the closing bracket) at its own depth.
        qsizetype i = m.capturedEnd();
        int depth = 0;
        for (; i < code.size(); ++i) {
            const QChar c = code[i];
            if (c == u'(' || c == u'[' || c == u'{')
                ++depth;
            else if (c == u')' || c == u']' || c == u'}') {
                if (--depth < 0)
                    break;
            } else if (c == u';' && depth == 0)
                break;
        }
        const QString expression = code.mid(m.capturedEnd(), i - m.capturedEnd());
        const int line = int(code.left(m.capturedStart()).count(u'\n')) + 1;
        if (lambda.match(expression).hasMatch())
            out << Finding{file, line, QStringLiteral("a lambda with captures")};
        // `?` of a conditional; `?:` never appears in this code base otherwise.
        else if (expression.contains(u'?'))
            out << Finding{file, line, QStringLiteral("a conditional")};
        else if (privateSignal.match(expression).hasMatch())
            out << Finding{file, line, QStringLiteral("a private signal")};
    }
    return out;
}

} // namespace

class TestAwaitExpressions : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The reader itself: what it must find and what it must leave alone.
    void reader_data()
    {
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("found");
        QTest::newRow("lambda with a capture") << "auto r = co_await show(this, [copy]() { return 1; });"
                                               << "a lambda with captures";
        QTest::newRow("capture by copy of all") << "co_await run([=] { go(); }, o);" << "a lambda with captures";
        QTest::newRow("conditional argument")
            << "const QByteArray t = co_await getText(flag ? QString(a) : QString(b));" << "a conditional";
        QTest::newRow("lambda without capture") << "co_await run([]() -> QCoro::Task<> { co_return; }());" << "";
        QTest::newRow("named task") << "auto shown = show(this, [copy] { return 1; });\nco_await std::move(shown);"
                                    << "";
        QTest::newRow("subscript") << "co_await send(list[i], map[key]);" << "";
        QTest::newRow("question mark in a string") << "co_await ask(QStringLiteral(\"Sure?\"));" << "";
        QTest::newRow("in a comment") << "// co_await show([x] { });\nint y = c ? 1 : 2;" << "";
        QTest::newRow("timer's private signal") << "co_await qCoro(&gate, &QTimer::timeout);" << "a private signal";
        QTest::newRow("timer's private signal, spaced")
            << "co_await qCoro(gate.get(),\n    & QTimer::timeout);" << "a private signal";
        QTest::newRow("an object's private name signal")
            << "co_await qCoro(&gate, &QObject::objectNameChanged);" << "a private signal";
        QTest::newRow("a public signal") << "co_await qCoro(job.get(), &FetchJob::finished);" << "";
        QTest::newRow("a gate of our own") << "co_await gate;" << "";
    }
    void reader()
    {
        QFETCH(QString, source);
        QFETCH(QString, found);
        const QList<Finding> f = findingsIn(QStringLiteral("x.cpp"), source);
        if (found.isEmpty()) {
            QVERIFY2(f.isEmpty(), qPrintable(f.isEmpty() ? QString() : f.first().what));
        } else {
            QCOMPARE(f.size(), 1);
            QCOMPARE(f.first().what, found);
        }
    }

    void noTemporaryTheCompilerFreesTwice()
    {
        const QDir root(QStringLiteral(ORVELA_SOURCE_DIR));
        QStringList problems;
        int files = 0;
        for (const QString &folder : {QStringLiteral("app"), QStringLiteral("host"), QStringLiteral("standin"),
                                      QStringLiteral("tests"), QStringLiteral("benchmarks")}) {
            QDirIterator it(root.filePath(folder), {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files,
                            QDirIterator::Subdirectories);
            while (it.hasNext()) {
                const QString path = it.next();
                // This file's own examples are text, not code.
                if (path.endsWith(QLatin1String("tst_await_expressions.cpp")))
                    continue;
                QFile f(path);
                QVERIFY(f.open(QIODevice::ReadOnly));
                ++files;
                for (const Finding &x : findingsIn(root.relativeFilePath(path), QString::fromUtf8(f.readAll())))
                    problems << QStringLiteral("%1:%2: co_await over %3; %4")
                                    .arg(x.file)
                                    .arg(x.line)
                                    .arg(x.what,
                                         x.what == QLatin1String("a private signal")
                                             ? QStringLiteral("wait on a WakeGate instead")
                                             : QStringLiteral("name it before the wait"));
            }
        }
        QVERIFY(files > 100);
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join(u'\n')));
    }
};

QTEST_MAIN(TestAwaitExpressions)
#include "tst_await_expressions.moc"
