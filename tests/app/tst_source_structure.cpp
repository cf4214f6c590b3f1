/*
 * Reads the project's own source tree as text and fails when its structure drifts. One part turns
 * the quoted includes under the app folder into a graph of units, finds the loops in it and limits
 * their size; a small hand-made graph checks the loop finder itself. The other part compares each
 * feature's map with the files on disk, in both directions, and gathers the faults so that one run
 * reports them together. Nothing is compiled or changed, and the tests share no state.
 */
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QtTest>

#include <algorithm>
#include <functional>

namespace {

// A unit is a header and its source together: "screens/rooms/rooms_screen" stands for
// both files, since a loop through either ties their compiles and their meanings.
using IncludeGraph = QHash<QString, QSet<QString>>;

IncludeGraph includeGraph(const QDir &appRoot)
{
    // Only quoted includes match, so system and library headers in angle brackets stay out. The
    // backslash before the last quote is needed: a bare quote right after the closing bracket
    // would end the raw string early.
    static const QRegularExpression include(QStringLiteral(R"(^\s*#\s*include\s+"([^"]+)\")"),
                                            QRegularExpression::MultilineOption);
    IncludeGraph graph;
    QDirIterator it(appRoot.path(), {QStringLiteral("*.h"), QStringLiteral("*.cpp")}, QDir::Files,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QString relative = appRoot.relativeFilePath(path);
        const QString unit = relative.left(relative.lastIndexOf(QLatin1Char('.')));
        // Asking for the entry creates it, so a unit without includes is still a node, and a
        // header and its source add to the same set.
        QSet<QString> &targets = graph[unit];
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            continue;
        const QString text = QString::fromUtf8(file.readAll());
        for (auto m = include.globalMatch(text); m.hasNext();) {
            const QString target = m.next().captured(1);
            // A target counts only if it exists relative to the app root, which drops library
            // headers and generated .moc files. A source that includes its own header yields an
            // edge from the unit to itself.
            if (QFileInfo::exists(appRoot.filePath(target)))
                targets.insert(target.left(target.lastIndexOf(QLatin1Char('.'))));
        }
    }
    return graph;
}

// The strongly connected parts of the graph (Tarjan), largest first.
QList<QStringList> includeLoops(const IncludeGraph &graph)
{
    // The index is the order of first visit; low is the smallest index on the stack that a unit is
    // known to lead back to.
    QHash<QString, int> index, low;
    QStringList stack;
    QSet<QString> onStack;
    QList<QStringList> loops;
    int next = 0;
    // A std::function, because the lambda must call itself by name. The calls nest as deep as the
    // chain of unvisited includes.
    std::function<void(const QString &)> visit = [&](const QString &unit) {
        index[unit] = low[unit] = next++;
        stack.append(unit);
        onStack.insert(unit);
        for (const QString &target : graph.value(unit)) {
            if (!index.contains(target)) {
                visit(target);
                low[unit] = std::min(low[unit], low[target]);
            } else if (onStack.contains(target)) {
                low[unit] = std::min(low[unit], index[target]);
            }
        }
        // Equal numbers mean the unit leads back to nothing earlier, so all above it on the stack
        // is its part. With a, b, c numbered 0, 1, 2 and c including a, low of c and then of b
        // falls to 0; only a keeps its own number and takes all three off.
        if (low[unit] == index[unit]) {
            QStringList loop;
            QString member;
            do {
                member = stack.takeLast();
                onStack.remove(member);
                loop.append(member);
            } while (member != unit);
            // A part of one unit is no loop, even when the unit includes its own header.
            if (loop.size() > 1)
                loops.append(loop);
        }
    };
    for (auto it = graph.cbegin(); it != graph.cend(); ++it) {
        if (!index.contains(it.key()))
            visit(it.key());
    }
    // The size check looks at the first loop only, so it depends on this order.
    std::sort(loops.begin(), loops.end(),
              [](const QStringList &a, const QStringList &b) { return a.size() > b.size(); });
    return loops;
}

} // namespace

class TestSourceStructure : public QObject
{
    Q_OBJECT
private slots:
    void includeLoopsStaySmall();
    void loopFinderSeesALoop();
    void featureMapsNameWhatIsThere();
};

// A loop of includes ties every unit in it to every other: touching one recompiles them
// all and none can be read alone. The route table, which includes every screen, once
// pulled 133 units into one; only the root view may include it.
void TestSourceStructure::includeLoopsStaySmall()
{
    constexpr int kLargestLoop = 20;
    const QDir appRoot(QStringLiteral(ORVELA_SOURCE_DIR "/app"));
    QVERIFY(appRoot.exists());
    const IncludeGraph graph = includeGraph(appRoot);
    // An empty graph would have no loops and pass, so a wrong source path must fail here.
    QVERIFY2(graph.size() > 100, "the app's sources were not found");
    const QList<QStringList> loops = includeLoops(graph);
    if (!loops.isEmpty() && loops.first().size() > kLargestLoop) {
        QStringList members = loops.first();
        members.sort();
        QFAIL(qPrintable(QStringLiteral("an include loop of %1 units: %2")
                             .arg(members.size())
                             .arg(members.join(QStringLiteral(", ")))));
    }
    const QStringList unitsIncludingRouteTable = [&] {
        QStringList units;
        for (auto it = graph.cbegin(); it != graph.cend(); ++it) {
            if (it.value().contains(QStringLiteral("services/ui/router/route_table"))
                && it.key() != QStringLiteral("services/ui/router/route_table"))
                units.append(it.key());
        }
        return units;
    }();
    QCOMPARE(unitsIncludingRouteTable, QStringList{QStringLiteral("screens/root_view")});
}

void TestSourceStructure::loopFinderSeesALoop()
{
    // The edge from c to d runs one way, so a, b, c and d, e stay two loops; f, with no edges,
    // must not appear at all.
    const IncludeGraph graph{
        {QStringLiteral("a"), {QStringLiteral("b")}},
        {QStringLiteral("b"), {QStringLiteral("c")}},
        {QStringLiteral("c"), {QStringLiteral("a"), QStringLiteral("d")}},
        {QStringLiteral("d"), {QStringLiteral("e")}},
        {QStringLiteral("e"), {QStringLiteral("d")}},
        {QStringLiteral("f"), {}},
    };
    const QList<QStringList> loops = includeLoops(graph);
    QCOMPARE(loops.size(), 2);
    QCOMPARE(loops.at(0).size(), 3);
    QCOMPARE(loops.at(1).size(), 2);
}

// A feature's map (docs/features/<feature>.md) is where a newcomer starts: every file it
// names must exist, every file in the feature's folders must be named there (a header and
// its source count as one), and its list of test programs must be the folder's.
void TestSourceStructure::featureMapsNameWhatIsThere()
{
    const QDir root(QStringLiteral(ORVELA_SOURCE_DIR));
    static const QRegularExpression namedPath(
        QStringLiteral(R"(`((?:app|standin|tests|assets|benchmarks|cmake|host|scripts|docs)/[A-Za-z0-9_./-]+)`)"));
    // The first capture is the test folder, the second the rest of the line, from which the test
    // names are then picked.
    static const QRegularExpression testsLine(QStringLiteral(R"(^- `(tests/[a-z_/]+/)`: (.*)$)"),
                                              QRegularExpression::MultilineOption);
    static const QRegularExpression testName(QStringLiteral(R"(`(tst_[a-z0-9_]+)`)"));
    const auto stem = [](const QString &path) { return path.left(path.lastIndexOf(QLatin1Char('.'))); };

    QStringList faults;
    const QStringList maps = QDir(root.filePath(QStringLiteral("docs/features")))
                                 .entryList({QStringLiteral("*.md")}, QDir::Files);
    QVERIFY(maps.size() > 10);
    for (const QString &mapFile : maps) {
        QFile file(root.filePath(QStringLiteral("docs/features/") + mapFile));
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(file.readAll());
        const QString feature = mapFile.chopped(3);

        QSet<QString> namedStems;
        for (auto m = namedPath.globalMatch(text); m.hasNext();) {
            const QString path = m.next().captured(1);
            if (!QFileInfo::exists(root.filePath(path)))
                faults << mapFile + QStringLiteral(" names a missing ") + path;
            // A named folder is kept with its slash and so never equals a file's stem: naming a
            // folder does not cover the files inside it.
            namedStems.insert(path.endsWith(QLatin1Char('/')) ? path : stem(path));
        }
        for (const char *layer : {"app/screens/", "app/services/", "app/widgets/"}) {
            const QString folder = QLatin1String(layer) + feature;
            // A feature need not have a folder in each layer.
            if (!QFileInfo(root.filePath(folder)).isDir())
                continue;
            QDirIterator it(root.filePath(folder), QDir::Files, QDirIterator::Subdirectories);
            while (it.hasNext()) {
                const QString path = root.relativeFilePath(it.next());
                if (!namedStems.contains(stem(path)))
                    faults << mapFile + QStringLiteral(" does not name ") + path;
            }
        }
        for (auto m = testsLine.globalMatch(text); m.hasNext();) {
            const auto line = m.next();
            QSet<QString> named;
            for (auto t = testName.globalMatch(line.captured(2)); t.hasNext();)
                named.insert(t.next().captured(1));
            QSet<QString> present;
            for (const QString &source : QDir(root.filePath(line.captured(1)))
                                             .entryList({QStringLiteral("tst_*.cpp")}, QDir::Files))
                present.insert(source.chopped(4));
            // The two set differences catch both kinds of drift: a test on disk that the map
            // omits, and a listed one that is gone.
            for (const QString &t : present - named)
                faults << mapFile + QStringLiteral(" does not list the test ") + line.captured(1) + t;
            for (const QString &t : named - present)
                faults << mapFile + QStringLiteral(" lists a missing test ") + line.captured(1) + t;
        }
    }
    // Sets and folder walks have no fixed order; sorting keeps the report the same from run to
    // run.
    faults.sort();
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
}

QTEST_MAIN(TestSourceStructure)
#include "tst_source_structure.moc"
