// Every name this code makes up itself is English, so a reader who knows English can follow
// it. The names handed to us with the service and screen descriptions stay as they were
// given (a reader looks for them by those names); their words that are not English are in
// docs/glossary.md with their meaning, each with the names that may hold it. A given type
// may also stand whole inside a longer English name ("PulsoWindow").
//
// A name the glossary writes with its owner ("ChipDoPulso::cor") was given for that class
// alone, so it stays at home: it passes only in the files that hold the owner, and
// elsewhere only where it reaches the owner's own member. The files that hold an owner are
// those that declare it (a class, struct, union, enum or namespace opened there, or a
// function declared there; failing that, the source file of that name, "dashboard_rules"),
// the header or source of the same name beside them, and the test tests/**/tst_<name>.cpp.
// Elsewhere the name passes after ".", "->" or "Owner::" (also through a "using X = Owner;"
// of that file), and in a file that says "using namespace Owner;" or "using Owner::name;".
// The scanner cannot tell whose member "x.cor" is, so it trusts the dot; a local, parameter
// or member of another class named like that is flagged wherever it stands.
//
// The check reads every source file and file name under app/, standin/, host/, tests/ and
// benchmarks/. It gathers the names our sources declare (classes, structs, enums and their
// values, namespaces, functions, variables, parameters, macros), splits each name into
// words and looks every word up in three places: the system's English word list (with
// plurals and the common endings it leaves out), the glossary, and a short list of the
// project's technical words (tests/common/technical_words.txt). Names that only come from
// Qt, the standard library or system headers are not ours to judge and are never gathered.
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QtTest>

namespace {

// Debian's English word list (package wamerican).
const QString kWordList = QStringLiteral("/usr/share/dict/american-english");

// The words of a name: snake_case and camelCase parts, an acronym kept whole ("HTTPServer"
// is "HTTP" and "Server"), digits dropping out ("utf8" is "utf").
QStringList wordsOf(const QString &name)
{
    static const QRegularExpression word(QStringLiteral("[A-Z]+(?=[A-Z][a-z])|[A-Z]?[a-z]+|[A-Z]+"));
    static const QRegularExpression separators(QStringLiteral("[^A-Za-z]+"));
    QStringList out;
    for (const QString &part : name.split(separators, Qt::SkipEmptyParts))
        for (auto it = word.globalMatch(part); it.hasNext();)
            out << it.next().captured();
    return out;
}

QStringList lowered(const QStringList &words)
{
    QStringList out;
    for (const QString &w : words)
        out << w.toLower();
    return out;
}

// The words that tell what a name is rather than what it means: member, static, global and
// constant prefixes, a property's setter and change signal, a test program's prefix, a
// test's table of cases. A name given to us keeps its standing with them ("m_pulso" holds
// the "Pulso").
QStringList coreWords(const QString &name)
{
    QStringList words = lowered(wordsOf(name));
    static const QRegularExpression prefixed(QStringLiteral("^(?:[msg]_|k[A-Z]|tst_)"));
    if (words.size() > 1 && prefixed.match(name).hasMatch())
        words.removeFirst();
    if (words.size() > 1 && words.first() == QLatin1String("set"))
        words.removeFirst();
    if (words.size() > 1 && words.last() == QLatin1String("changed"))
        words.removeLast();
    // A test's table of cases ("pulso_data" for the test "pulso").
    if (words.size() > 1 && name.endsWith(QLatin1String("_data")))
        words.removeLast();
    return words;
}

class Vocabulary
{
public:
    void addEnglish(const QString &word) { m_english.insert(word.toLower()); }
    void addTechnical(const QString &word) { m_technical.insert(word.toLower()); }
    // A word that is not English, allowed only in the given names that hold it. A given type
    // ("Pulso", "AroDoDia") may also stand whole inside a longer name ("PulsoWindow",
    // "paintAroDoDia"): that is how the code names what belongs to it. A given function or
    // field ("_carregar") lends its words to no other name.
    void addGiven(const QString &word, const QString &name)
    {
        m_givenWords.insert(word.toLower());
        m_givenNames.insert(coreWords(name).join(u' '));
        const QString bare = name.mid(name.indexOf(QRegularExpression(QStringLiteral("[^_]"))));
        if (!bare.isEmpty() && bare[0].isUpper() && !m_givenTypes.contains(lowered(wordsOf(name))))
            m_givenTypes << lowered(wordsOf(name));
    }
    // A name given for one class ("cor" of "ChipDoPulso"): it lends its word to no other
    // name, and passes only where it reaches its owner (see ownersOf).
    void addOwned(const QString &word, const QString &owner, const QString &name)
    {
        m_givenWords.insert(word.toLower());
        QStringList &owners = m_owned[coreWords(name).join(u' ')];
        if (!owners.contains(owner))
            owners << owner;
    }
    // The classes a name was given for; empty when it was given for none, or passes anywhere.
    QStringList ownersOf(const QString &name) const
    {
        const QString key = coreWords(name).join(u' ');
        return m_givenNames.contains(key) ? QStringList() : m_owned.value(key);
    }
    QStringList allOwners() const
    {
        QStringList out;
        for (const QStringList &owners : m_owned)
            for (const QString &o : owners)
                if (!out.contains(o))
                    out << o;
        out.sort();
        return out;
    }
    int englishCount() const { return int(m_english.size()); }
    int givenCount() const { return int(m_givenWords.size()); }

    // English or technical, on its own, with an ending the word list leaves out, or in the
    // British spelling this code is written in (the word list is American). One or two
    // letters are an abbreviation (x, dy, id, ui, qr, tv); a name made up in another
    // language always holds a longer word too.
    bool isEnglish(const QString &word) const
    {
        const QString w = word.toLower();
        if (w.size() <= 2 || withEnding(w))
            return true;
        static const QList<std::pair<QRegularExpression, QString>> british = {
            {QRegularExpression(QStringLiteral("our")), QStringLiteral("or")},         // colour
            {QRegularExpression(QStringLiteral("is(e|ed|es|ing|ation|er)")), QStringLiteral("iz\\1")}, // initialise
            {QRegularExpression(QStringLiteral("tre$")), QStringLiteral("ter")},        // centre
            {QRegularExpression(QStringLiteral("tred$")), QStringLiteral("tered")},     // centred
            {QRegularExpression(QStringLiteral("tres$")), QStringLiteral("ters")},      // centres
            {QRegularExpression(QStringLiteral("ll(ed|ing|er)")), QStringLiteral("l\\1")},  // cancelled
            {QRegularExpression(QStringLiteral("yse")), QStringLiteral("yze")},         // analyse
            {QRegularExpression(QStringLiteral("ogue")), QStringLiteral("og")},         // catalogue
            {QRegularExpression(QStringLiteral("ence$")), QStringLiteral("ense")},      // licence
            {QRegularExpression(QStringLiteral("grey")), QStringLiteral("gray")}};
        for (const auto &[from, to] : british) {
            QString american = w;
            american.replace(from, to);
            if (american != w && withEnding(american))
                return true;
        }
        return false;
    }

    // The words of a name that are out of place: not English, and not a word a given name
    // holds (or the name is not one of those that may hold it).
    QStringList outOfPlace(const QString &name) const
    {
        const QStringList words = lowered(wordsOf(name));
        QList<bool> bad(words.size(), false);
        bool any = false;
        for (qsizetype i = 0; i < words.size(); ++i) {
            bad[i] = !isEnglish(words[i]);
            any = any || bad[i];
        }
        if (!any || m_givenNames.contains(coreWords(name).join(u' ')))
            return {};
        for (const QStringList &type : m_givenTypes)
            for (qsizetype i = 0; i + type.size() <= words.size(); ++i)
                if (words.mid(i, type.size()) == type)
                    for (qsizetype k = i; k < i + type.size(); ++k)
                        bad[k] = false;
        QStringList out;
        for (qsizetype i = 0; i < words.size(); ++i)
            if (bad[i] && !out.contains(words[i]))
                out << words[i];
        return out;
    }

private:
    bool withEnding(const QString &w) const
    {
        if (known(w))
            return true;
        // A stem shorter than three letters makes too many chance words.
        auto stem = [this](const QString &s) { return s.size() >= 3 && known(s); };
        auto ends = [&w](const char *suffix) { return w.endsWith(QLatin1String(suffix)); };
        auto cut = [&w](qsizetype n) { return w.left(w.size() - n); };
        if (ends("s") && stem(cut(1)))
            return true;
        if (ends("es") && stem(cut(2)))
            return true;
        if (ends("ies") && stem(cut(3) + u'y'))
            return true;
        for (const char *suffix : {"ed", "ing", "er"}) {
            if (!ends(suffix))
                continue;
            const QString s = cut(qstrlen(suffix));
            // "used", "stopped", "copied", "loader", "making"
            if (stem(s) || stem(s + u'e') || (s.size() >= 2 && s.back() == s[s.size() - 2] && stem(s.chopped(1)))
                || (qstrcmp(suffix, "ing") != 0 && s.endsWith(u'i') && stem(s.chopped(1) + u'y')))
                return true;
        }
        if (ends("ly") && (stem(cut(2)) || (ends("ily") && stem(cut(3) + u'y')) || (ends("ally") && stem(cut(4)))))
            return true;
        return false;
    }

    bool known(const QString &w) const { return m_english.contains(w) || m_technical.contains(w); }

    QSet<QString> m_english;
    QSet<QString> m_technical;
    QSet<QString> m_givenWords;
    QSet<QString> m_givenNames;
    QHash<QString, QStringList> m_owned;
    QList<QStringList> m_givenTypes;
};

// The text with comments, string, character and number literals and preprocessor lines
// blanked out (line breaks kept, so offsets still give line numbers).
QString codeOnly(const QString &text)
{
    QString out = text;
    const qsizetype n = text.size();
    auto blank = [&](qsizetype from, qsizetype to) {
        for (qsizetype k = from; k < to && k < n; ++k)
            if (out[k] != u'\n')
                out[k] = u' ';
    };
    bool lineStart = true;
    qsizetype i = 0;
    while (i < n) {
        const QChar c = text[i];
        const QChar next = i + 1 < n ? text[i + 1] : QChar();
        if (c == u'\n') {
            lineStart = true;
            ++i;
            continue;
        }
        if (c.isSpace()) {
            ++i;
            continue;
        }
        if (lineStart && c == u'#') {
            // The directive runs to the end of the line, or further after a backslash.
            qsizetype end = i;
            while (end < n && text[end] != u'\n')
                end = text[end] == u'\\' && end + 1 < n && text[end + 1] == u'\n' ? end + 2 : end + 1;
            blank(i, end);
            i = end;
            continue;
        }
        lineStart = false;
        if (c.isLetter() || c == u'_') {
            qsizetype k = i;
            while (k < n && (text[k].isLetterOrNumber() || text[k] == u'_'))
                ++k;
            static const QStringList rawPrefixes = {QStringLiteral("R"), QStringLiteral("u8R"), QStringLiteral("uR"),
                                                    QStringLiteral("UR"), QStringLiteral("LR")};
            if (k < n && text[k] == u'"' && rawPrefixes.contains(text.mid(i, k - i))) {
                // R"delimiter( ... )delimiter"
                const qsizetype open = text.indexOf(u'(', k + 1);
                const QString delimiter = u')' + text.mid(k + 1, open - k - 1) + u'"';
                qsizetype end = open < 0 ? -1 : text.indexOf(delimiter, open);
                end = end < 0 ? n : end + delimiter.size();
                blank(k + 1, end - 1);
                i = end;
            } else {
                // A name, or a literal's prefix (u8"...", L'x'): the literal follows.
                i = k;
            }
        } else if (c == u'/' && next == u'/') {
            qsizetype end = text.indexOf(u'\n', i);
            end = end < 0 ? n : end;
            blank(i, end);
            i = end;
        } else if (c == u'/' && next == u'*') {
            qsizetype end = text.indexOf(QStringLiteral("*/"), i + 2);
            end = end < 0 ? n : end + 2;
            blank(i, end);
            i = end;
        } else if (c == u'"' || c == u'\'') {
            qsizetype k = i + 1;
            while (k < n && text[k] != c && text[k] != u'\n') {
                if (text[k] == u'\\')
                    ++k;
                ++k;
            }
            blank(i + 1, k);
            i = k + 1;
        } else if (c.isDigit() || (c == u'.' && next.isDigit())) {
            // A number with its digit separators and suffix ("1'000", "0x1Fu", "2.5e-3f").
            qsizetype k = i + 1;
            while (k < n
                   && (text[k].isLetterOrNumber() || text[k] == u'_' || text[k] == u'.'
                       || (text[k] == u'\'' && k + 1 < n && text[k + 1].isLetterOrNumber())
                       || ((text[k] == u'+' || text[k] == u'-') && QStringLiteral("eEpP").contains(text[k - 1]))))
                ++k;
            blank(i, k);
            i = k;
        } else {
            ++i;
        }
    }
    return out;
}

struct Token
{
    QString text;
    qsizetype at;
    bool name() const { return text[0].isLetter() || text[0] == u'_'; }
};

QList<Token> tokensOf(const QString &code)
{
    static const QRegularExpression token(
        QStringLiteral("[A-Za-z_][A-Za-z0-9_]*|::|->|&&|\\|\\||>>|<<|\\.\\.\\.|[^\\sA-Za-z0-9_]"));
    QList<Token> out;
    for (auto it = token.globalMatch(code); it.hasNext();) {
        const auto m = it.next();
        out << Token{m.captured(), m.capturedStart()};
    }
    return out;
}

const QSet<QString> &keywords()
{
    static const QSet<QString> k = [] {
        QSet<QString> s;
        for (const char *w :
             {"alignas", "alignof", "and", "asm", "auto", "bool", "break", "case", "catch", "char", "char8_t",
              "char16_t", "char32_t", "class", "co_await", "co_return", "co_yield", "concept", "const", "consteval",
              "constexpr", "constinit", "const_cast", "continue", "decltype", "default", "delete", "do", "double",
              "dynamic_cast", "else", "emit", "enum", "explicit", "export", "extern", "false", "final", "float",
              "for", "friend", "goto", "if", "inline", "int", "long", "mutable", "namespace", "new", "noexcept",
              "not", "nullptr", "operator", "or", "override", "private", "protected", "public", "register",
              "reinterpret_cast", "requires", "return", "short", "signed", "signals", "sizeof", "slots", "static",
              "static_assert", "static_cast", "struct", "switch", "template", "this", "thread_local", "throw",
              "true", "try", "typedef", "typeid", "typename", "union", "unsigned", "using", "virtual", "void",
              "volatile", "wchar_t", "while", "xor"})
            s.insert(QString::fromLatin1(w));
        return s;
    }();
    return k;
}

// Words before a name that make it an expression, not a declaration.
bool endsStatement(const QString &word)
{
    static const QSet<QString> words = {
        QStringLiteral("return"), QStringLiteral("co_return"), QStringLiteral("co_yield"),
        QStringLiteral("co_await"), QStringLiteral("throw"), QStringLiteral("new"), QStringLiteral("delete"),
        QStringLiteral("else"), QStringLiteral("case"), QStringLiteral("goto"), QStringLiteral("sizeof"),
        QStringLiteral("alignof"), QStringLiteral("emit"), QStringLiteral("Q_EMIT"), QStringLiteral("operator"),
        QStringLiteral("public"), QStringLiteral("private"), QStringLiteral("protected"), QStringLiteral("do"),
        QStringLiteral("and"), QStringLiteral("or"), QStringLiteral("not")};
    return words.contains(word);
}

// Names from outside: Qt's own (QWidget, Q_OBJECT, qDebug, qint64) and keywords.
bool foreignName(const QString &name)
{
    static const QRegularExpression qt(QStringLiteral("^(?:Q[A-Z]|Q_|q[A-Z]|q(?:u?int|real|sizetype)\\d*$)"));
    return keywords().contains(name) || qt.match(name).hasMatch();
}

struct Declared
{
    QString name;
    qsizetype at;
};

// The names a piece of code declares, by their place: after class/struct/enum/namespace,
// the second of two names in a row (type, then name) when a declaration's punctuation
// follows, the values of an enum, the names of a structured binding, a property's name and
// a macro's name.
QList<Declared> declaredIn(const QString &code)
{
    const QList<Token> t = tokensOf(code);
    QList<Declared> out;
    auto add = [&](qsizetype k) {
        if (!foreignName(t[k].text))
            out << Declared{t[k].text, t[k].at};
    };
    static const QSet<QString> typeEnds = {QStringLiteral(">"), QStringLiteral(">>"), QStringLiteral("*"),
                                           QStringLiteral("&"), QStringLiteral("&&"), QStringLiteral("...")};
    static const QSet<QString> declarationFollows = {
        QStringLiteral("("), QStringLiteral("="), QStringLiteral(";"), QStringLiteral("{"), QStringLiteral(","),
        QStringLiteral(")"), QStringLiteral("["), QStringLiteral(":"), QStringLiteral(">")};
    static const QSet<QString> typeOpens = {QStringLiteral("class"), QStringLiteral("struct"),
                                            QStringLiteral("union"), QStringLiteral("enum"),
                                            QStringLiteral("namespace"), QStringLiteral("concept")};
    const qsizetype n = t.size();
    for (qsizetype k = 0; k < n; ++k) {
        if (!t[k].name())
            continue;
        const QString &prev = k > 0 ? t[k - 1].text : QString();
        const QString next = k + 1 < n ? t[k + 1].text : QString();
        if (typeOpens.contains(prev)) {
            // Not "using namespace std;", nor a type named in passing ("struct tm *t").
            if (prev == QLatin1String("namespace") && k > 1 && t[k - 2].text == QLatin1String("using"))
                continue;
            if (next == QLatin1String("{") || next == QLatin1String(":") || next == QLatin1String(";")
                || next == QLatin1String("final") || next == QLatin1String("=") || next == QLatin1String(">")
                || next == QLatin1String(",") || (prev == QLatin1String("namespace") && next == QLatin1String("::")))
                add(k);
        } else if (k > 0 && declarationFollows.contains(next)
                   && ((t[k - 1].name() && !endsStatement(prev)) || typeEnds.contains(prev))) {
            add(k);
        }
        // namespace outer::inner { (the outer name is found above)
        if (t[k].text == QLatin1String("namespace") && !(k > 0 && t[k - 1].text == QLatin1String("using")))
            for (qsizetype j = k + 2; j + 1 < n && t[j].text == QLatin1String("::") && t[j + 1].name(); j += 2)
                add(j + 1);
        // enum [class] Name [: type] { A, B = 2, C }
        if (t[k].text == QLatin1String("enum")) {
            qsizetype j = k + 1;
            while (j < n && t[j].text != u'{' && t[j].text != u';' && t[j].text != u'(' && t[j].text != u')')
                ++j;
            if (j < n && t[j].text == u'{') {
                bool expectName = true;
                int depth = 0;
                for (++j; j < n; ++j) {
                    const QString &x = t[j].text;
                    if (x == u'(' || x == u'{')
                        ++depth;
                    else if (x == u')' || (x == u'}' && depth > 0))
                        --depth;
                    else if (x == u'}')
                        break;
                    else if (x == u',' && depth == 0)
                        expectName = true;
                    else if (expectName && t[j].name()) {
                        add(j);
                        expectName = false;
                    }
                }
            }
        }
        // auto [a, b] = ...; auto &[a, b] : ...
        if (t[k].text == QLatin1String("auto")) {
            qsizetype j = k + 1;
            while (j < n && (t[j].text == u'&' || t[j].text == QLatin1String("&&")))
                ++j;
            if (j < n && t[j].text == u'[')
                for (++j; j < n && t[j].text != u']'; ++j)
                    if (t[j].name())
                        add(j);
        }
        // Q_PROPERTY(Type name READ ...)
        if (t[k].text == QLatin1String("Q_PROPERTY")) {
            for (qsizetype j = k + 2; j + 1 < n && t[j].text != u')'; ++j)
                if (t[j].name() && (t[j + 1].text == QLatin1String("READ") || t[j + 1].text == QLatin1String("MEMBER"))) {
                    add(j);
                    break;
                }
        }
    }
    return out;
}

QStringList declaredMacros(const QString &source)
{
    static const QRegularExpression define(QStringLiteral("^\\s*#\\s*define\\s+(\\w+)"),
                                           QRegularExpression::MultilineOption);
    QStringList out;
    for (auto it = define.globalMatch(source); it.hasNext();)
        out << it.next().captured(1);
    return out;
}

int lineAt(const QString &text, qsizetype offset)
{
    return int(text.left(offset).count(u'\n')) + 1;
}

QString readText(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(f.readAll());
}

// "- **word**: meaning. Names: `Name`, `Owner::name`": the word and the names that may hold
// it, a name written with its owner being given for that class alone.
void readGlossary(const QString &text, Vocabulary &v, QString *problem)
{
    static const QRegularExpression entry(QStringLiteral("^- \\*\\*([a-z]+)\\*\\*: (.*)$"));
    static const QRegularExpression quoted(
        QStringLiteral("`(?:([A-Za-z_][A-Za-z0-9_]*)::)?([A-Za-z_][A-Za-z0-9_]*)`"));
    for (const QString &line : text.split(u'\n')) {
        const auto m = entry.match(line);
        if (!m.hasMatch())
            continue;
        const qsizetype namesAt = m.captured(2).indexOf(QLatin1String("Names:"));
        if (namesAt < 0 && problem)
            *problem += QStringLiteral("glossary: %1 has no \"Names:\"\n").arg(m.captured(1));
        int names = 0;
        for (auto it = quoted.globalMatch(m.captured(2).mid(std::max<qsizetype>(namesAt, 0))); it.hasNext(); ++names) {
            const auto q = it.next();
            const QString owner = q.captured(1);
            const QString name = q.captured(2);
            if (!lowered(wordsOf(name)).contains(m.captured(1)) && problem)
                *problem += QStringLiteral("glossary: %1 is not a word of %2\n").arg(m.captured(1), name);
            if (owner.isEmpty())
                v.addGiven(m.captured(1), name);
            else
                v.addOwned(m.captured(1), owner, name);
        }
        if (names == 0 && problem)
            *problem += QStringLiteral("glossary: %1 names no name that holds it\n").arg(m.captured(1));
    }
}

void readTechnical(const QString &text, Vocabulary &v)
{
    for (QString line : text.split(u'\n')) {
        line = line.section(u'#', 0, 0).trimmed();
        if (!line.isEmpty())
            v.addTechnical(line);
    }
}

void readWordList(const QString &text, Vocabulary &v)
{
    for (const QString &line : text.split(u'\n'))
        if (!line.isEmpty() && !line.contains(u'\''))
            v.addEnglish(line);
}

struct Source
{
    QString path; // relative to the checkout: "app/widgets/watch/chip_do_pulso.h"
    QString text;
    QString code;
};

// The name of a file before its extensions ("chip_do_pulso" for chip_do_pulso.h).
QString stemOf(const QString &path)
{
    return path.section(u'/', -1).section(u'.', 0, 0);
}

// Where each owner a glossary name is given for lives: the files that declare it, their
// header or source of the same name, and their test tests/**/tst_<name>.cpp. An owner no
// file declares may be a source file's own name (a free function given with no class).
class Owners
{
public:
    explicit Owners(const QList<Source> &sources)
    {
        static const QSet<QString> opens = {QStringLiteral("class"), QStringLiteral("struct"),
                                            QStringLiteral("union"), QStringLiteral("enum"),
                                            QStringLiteral("namespace")};
        static const QSet<QString> bodies = {QStringLiteral("{"), QStringLiteral(":"), QStringLiteral("final")};
        static const QSet<QString> typeEnds = {QStringLiteral(">"), QStringLiteral(">>"), QStringLiteral("*"),
                                               QStringLiteral("&"), QStringLiteral("&&")};
        for (const Source &s : sources) {
            const QString folder = s.path.section(u'/', 0, -2);
            m_besides[folder + u'/' + stemOf(s.path)] << s.path;
            if (s.path.startsWith(QLatin1String("tests/")))
                m_tests[stemOf(s.path)] << s.path;
            else
                m_byStem[stemOf(s.path)] << s.path;
            const QList<Token> t = tokensOf(s.code);
            for (qsizetype k = 1; k + 1 < t.size(); ++k) {
                if (!t[k].name())
                    continue;
                const QString &prev = t[k - 1].text;
                const QString &next = t[k + 1].text;
                const bool type = opens.contains(prev) && bodies.contains(next);
                const bool function = next == u'(' && !keywords().contains(t[k].text)
                                      && ((t[k - 1].name() && !endsStatement(prev)) || typeEnds.contains(prev));
                if (type || function)
                    m_declared[t[k].text].insert(s.path);
            }
        }
    }

    // Empty when no file holds the owner.
    QSet<QString> filesOf(const QString &owner) const
    {
        if (const auto cached = m_files.constFind(owner); cached != m_files.constEnd())
            return *cached;
        QSet<QString> home = m_declared.value(owner);
        if (home.isEmpty())
            home = m_byStem.value(owner);
        QSet<QString> out = home;
        for (const QString &path : std::as_const(home)) {
            for (const QString &beside : m_besides.value(path.section(u'/', 0, -2) + u'/' + stemOf(path)))
                out.insert(beside);
            for (const QString &test : m_tests.value(QStringLiteral("tst_") + stemOf(path)))
                out.insert(test);
        }
        m_files.insert(owner, out);
        return out;
    }

private:
    QHash<QString, QSet<QString>> m_declared;
    QHash<QString, QSet<QString>> m_byStem;
    QHash<QString, QSet<QString>> m_besides;
    QHash<QString, QSet<QString>> m_tests;
    mutable QHash<QString, QSet<QString>> m_files;
};

// What a file brings into reach: "using X = Owner;", "using namespace Owner;" and
// "using Owner::name;".
struct Reach
{
    QHash<QString, QString> aliases;
    QSet<QString> broughtIn;
    QHash<QString, QString> namesFrom; // "name" -> "Owner"
};

Reach reachOf(const QList<Token> &t)
{
    Reach r;
    for (qsizetype k = 0; k + 3 < t.size(); ++k) {
        if (t[k].text != QLatin1String("using"))
            continue;
        qsizetype j = k + 1;
        while (j + 2 < t.size() && t[j].name() && t[j + 1].text == QLatin1String("::"))
            j += 2;
        if (j > k + 1 && j + 1 < t.size() && t[j].name() && t[j + 1].text == u';') {
            r.namesFrom.insert(t[j].text, t[j - 2].text);
            continue;
        }
        if (t[k + 1].text == QLatin1String("namespace")) {
            qsizetype end = k + 2;
            while (end < t.size() && t[end].text != u';')
                ++end;
            r.broughtIn.insert(t[end - 1].text);
        } else if (t[k + 1].name() && t[k + 2].text == u'=' && t[k + 3].name() && k + 4 < t.size()
                   && t[k + 4].text == u';') {
            r.aliases.insert(t[k + 1].text, t[k + 3].text);
        }
    }
    return r;
}

// Every name that holds a word out of place, once for each file where it stands out of place,
// at its first such line: "path:line: name (words)". A name given for an owner stands out of
// place only where it does not reach that owner.
QStringList misplacedNames(const QList<Source> &sources, const Vocabulary &v, int *names = nullptr)
{
    QHash<QString, QStringList> outOfPlace;
    for (const Source &s : sources) {
        QStringList declared = declaredMacros(s.text);
        for (const Declared &d : declaredIn(s.code))
            declared << d.name;
        for (const QString &name : std::as_const(declared))
            if (!outOfPlace.contains(name))
                if (const QStringList bad = v.outOfPlace(name); !bad.isEmpty())
                    outOfPlace.insert(name, bad);
    }
    const Owners owners(sources);
    QStringList problems;
    QSet<QString> named;
    for (const Source &s : sources) {
        const QList<Token> t = tokensOf(s.code);
        const Reach reach = reachOf(t);
        QSet<QString> seen;
        for (qsizetype k = 0; k < t.size(); ++k) {
            if (!t[k].name() || seen.contains(t[k].text))
                continue;
            const auto bad = outOfPlace.constFind(t[k].text);
            if (bad == outOfPlace.constEnd())
                continue;
            const QStringList held = v.ownersOf(t[k].text);
            if (!held.isEmpty()) {
                const QString prev = k > 0 ? t[k - 1].text : QString();
                if (prev == u'.' || prev == QLatin1String("->"))
                    continue;
                if (prev == QLatin1String("::") && k > 1
                    && held.contains(reach.aliases.value(t[k - 2].text, t[k - 2].text)))
                    continue;
                bool reached = false;
                for (const QString &owner : held)
                    reached = reached || owners.filesOf(owner).contains(s.path)
                              || (prev != QLatin1String("::")
                                  && (reach.broughtIn.contains(owner) || reach.namesFrom.value(t[k].text) == owner));
                if (reached)
                    continue;
            }
            seen.insert(t[k].text);
            named.insert(t[k].text);
            problems << QStringLiteral("%1:%2: %3 (%4)")
                            .arg(s.path)
                            .arg(lineAt(s.code, t[k].at))
                            .arg(t[k].text, bad->join(QStringLiteral(", ")));
        }
    }
    if (names)
        *names = int(named.size());
    return problems;
}

const QStringList kFolders = {QStringLiteral("app"), QStringLiteral("standin"), QStringLiteral("host"),
                              QStringLiteral("tests"), QStringLiteral("benchmarks")};

} // namespace

class TestEnglishNames : public QObject
{
    Q_OBJECT

    Vocabulary m_vocabulary;
    QString m_glossaryProblems;

private Q_SLOTS:
    void initTestCase()
    {
        const QDir root(QStringLiteral(ORVELA_SOURCE_DIR));
        const QString words = readText(kWordList);
        QVERIFY2(!words.isEmpty(), "the English word list is missing: scripts/install-deps installs it");
        readWordList(words, m_vocabulary);
        const QString technical = readText(root.filePath(QStringLiteral("tests/common/technical_words.txt")));
        QVERIFY(!technical.isEmpty());
        readTechnical(technical, m_vocabulary);
        const QString glossary = readText(root.filePath(QStringLiteral("docs/glossary.md")));
        QVERIFY(!glossary.isEmpty());
        readGlossary(glossary, m_vocabulary, &m_glossaryProblems);
        QVERIFY(m_vocabulary.englishCount() > 50000);
        QVERIFY(m_vocabulary.givenCount() > 10);
    }

    void words_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("words");
        QTest::newRow("camel case") << "loadRoomList" << "load Room List";
        QTest::newRow("pascal case") << "BookingFlowRules" << "Booking Flow Rules";
        QTest::newRow("snake case") << "area_queue_screen" << "area queue screen";
        QTest::newRow("member prefix") << "m_nextStep" << "m next Step";
        QTest::newRow("constant prefix") << "kMaxRetries" << "k Max Retries";
        QTest::newRow("acronym, then a word") << "HTTPServer" << "HTTP Server";
        QTest::newRow("acronym at the end") << "parseICS" << "parse ICS";
        QTest::newRow("digits drop out") << "utf8ToWide2" << "utf To Wide";
        QTest::newRow("screaming snake") << "ORVELA_JOBS" << "ORVELA JOBS";
        QTest::newRow("leading underscore") << "_carregar" << "carregar";
        QTest::newRow("file name") << "tst_booking-flow.v2" << "tst booking flow v";
    }
    void words()
    {
        QFETCH(QString, name);
        QFETCH(QString, words);
        QCOMPARE(wordsOf(name).join(u' '), words);
    }

    // Whether a word passes, against a small word list: the endings the list leaves out,
    // the technical words, and the given words only in the names that hold them.
    void classification_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("outOfPlace");
        QTest::newRow("listed words") << "signDate" << "";
        QTest::newRow("plural") << "dates" << "";
        QTest::newRow("plural in -es") << "boxes" << "";
        QTest::newRow("plural in -ies") << "cities" << "";
        QTest::newRow("past with a doubled consonant") << "stopped" << "";
        QTest::newRow("past of a word in -e") << "used" << "";
        QTest::newRow("-ing dropping an e") << "making" << "";
        QTest::newRow("-er") << "loader" << "";
        QTest::newRow("-ly") << "quickly" << "";
        QTest::newRow("-ied") << "copied" << "";
        QTest::newRow("case does not matter") << "LOAD_CITY" << "";
        QTest::newRow("single letters") << "x" << "";
        QTest::newRow("two letters") << "dyCx" << "";
        QTest::newRow("British spelling") << "colourCentred" << "";
        QTest::newRow("British spelling with an ending") << "initialising" << "";
        QTest::newRow("technical word") << "toJson" << "";
        QTest::newRow("made-up word") << "salvarDados" << "salvar dados";
        QTest::newRow("made-up file name") << "painel_novo" << "painel novo";
        QTest::newRow("an ending on a short stem is no word") << "ser" << "ser";
        QTest::newRow("given name") << "AcoesDoPulso" << "";
        QTest::newRow("given name's member") << "m_pulso" << "";
        QTest::newRow("given name's constant") << "kPulso" << "";
        QTest::newRow("given name's setter and signal") << "setPulso" << "";
        QTest::newRow("given name's signal") << "pulsoChanged" << "";
        QTest::newRow("given name's file") << "acoes_do_pulso" << "";
        QTest::newRow("given name's test") << "tst_pulso" << "";
        QTest::newRow("given name's test table") << "pulso_data" << "";
        QTest::newRow("given type inside a made-up name") << "PulsoWindow" << "";
        QTest::newRow("given type inside a made-up name, lower case") << "paintAcoesDoPulso" << "";
        QTest::newRow("part of a given type") << "acoesTime" << "acoes";
        QTest::newRow("given type with a made-up word") << "loadPulsoNovo" << "novo";
        QTest::newRow("given function") << "_carregar" << "";
        QTest::newRow("given function inside a made-up name") << "carregarDados" << "carregar dados";
    }
    void classification()
    {
        QFETCH(QString, name);
        QFETCH(QString, outOfPlace);
        Vocabulary v;
        readWordList(QStringLiteral("sign\ndate\nbox\ncity\nstop\nuse\nmake\nload\nquick\ncopy\ndo\ntime\nse\nto\n"
                                    "set\nchange\ncolor\ncenter\ninitialize\ndata\nwindow\npaint\n"
                                    "city's\n"),
                     v);
        readTechnical(QStringLiteral("# a comment\njson  # a trailing comment\ntst\n"), v);
        QString problem;
        readGlossary(QStringLiteral("# Glossary\n- **pulso**: the wrist. Names: `Pulso`, `AcoesDoPulso`.\n"
                                    "- **acoes**: actions. Names: `AcoesDoPulso`.\n"
                                    "- **carregar**: to load. Names: `_carregar`.\n"),
                     v, &problem);
        QCOMPARE(problem, QString());
        QCOMPARE(v.outOfPlace(name).join(u' '), outOfPlace);
    }

    // The names a piece of code declares, and only those.
    void declarations_data()
    {
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("declared");
        QTest::newRow("function") << "void carregarDados();" << "carregarDados";
        QTest::newRow("coroutine in a class")
            << "class Painel : public QWidget {\n  QCoro::Task<void> carregar(int pagina, const QString &nome);\n};"
            << "Painel carregar nome pagina";
        QTest::newRow("members and initialisers") << "QString m_nome; int m_total{0}; QList<Sala> m_salas = {};"
                                                  << "m_nome m_salas m_total";
        QTest::newRow("enum and its values") << "enum class Estado : int { Aberto = 1, Fechado, Pronto };"
                                             << "Aberto Estado Fechado Pronto";
        QTest::newRow("namespace, not its use") << "namespace Cores { }\nusing namespace std;" << "Cores";
        QTest::newRow("nested namespace") << "namespace telas::novas { }" << "novas telas";
        QTest::newRow("alias and template parameter")
            << "using Lista = QList<int>;\ntemplate <typename Tipo> Tipo primeiro(const Tipo &valor);"
            << "Lista Tipo primeiro valor";
        QTest::newRow("loop variable and binding")
            << "for (const auto &item : lista) { auto [chave, valor] = item; }" << "chave item valor";
        QTest::newRow("lambda and its parameter") << "auto mostrar = [this](bool visivel) { go(visivel); };"
                                                  << "mostrar visivel";
        QTest::newRow("macro") << "#define ORVELA_AJUDA(x) x\nint y;" << "ORVELA_AJUDA y";
        QTest::newRow("property") << "Q_PROPERTY(qreal progresso READ progresso NOTIFY mudou)" << "mudou progresso";
        QTest::newRow("uses are not declarations")
            << "return carregar(x); emit mudou(); throw Falha(); a = b; f(nome); obj->abrir(); new Painel(this);"
               " case Aberto: break;"
            << "";
        QTest::newRow("Qt's names are not ours") << "class QLabel; Q_OBJECT QWidget *w = nullptr;" << "w";
        QTest::newRow("strings and comments are not code")
            << "// void carregar();\nauto s = QStringLiteral(\"void carregar();\"); /* int x; */" << "s";
        QTest::newRow("include paths are not code") << "#include \"widgets/painel_novo.h\"\nint x;" << "x";
    }
    void declarations()
    {
        QFETCH(QString, source);
        QFETCH(QString, declared);
        QStringList names = declaredMacros(source);
        for (const Declared &d : declaredIn(codeOnly(source)))
            names << d.name;
        names.sort();
        names.removeDuplicates();
        QCOMPARE(names.join(u' '), declared);
    }

    void glossaryIsWellFormed() { QVERIFY2(m_glossaryProblems.isEmpty(), qPrintable(m_glossaryProblems)); }

    void fileNamesAreEnglish()
    {
        const QDir root(QStringLiteral(ORVELA_SOURCE_DIR));
        QStringList problems;
        QSet<QString> seenFolders;
        int files = 0;
        for (const QString &folder : kFolders) {
            QDirIterator it(root.filePath(folder), QDir::Files, QDirIterator::Subdirectories);
            while (it.hasNext()) {
                const QString path = root.relativeFilePath(it.next());
                ++files;
                QStringList parts = path.split(u'/');
                // The name before its extensions ("tst_x.cpp", "seed.json").
                parts.last() = parts.last().section(u'.', 0, 0);
                for (qsizetype i = 0; i < parts.size(); ++i) {
                    const QString where = parts.mid(0, i + 1).join(u'/');
                    if (i + 1 < parts.size()) {
                        if (seenFolders.contains(where))
                            continue;
                        seenFolders.insert(where);
                    }
                    const QStringList bad = m_vocabulary.outOfPlace(parts[i]);
                    if (!bad.isEmpty())
                        problems << QStringLiteral("%1: %2 (%3)").arg(i + 1 < parts.size() ? where : path,
                                                                       parts[i], bad.join(QStringLiteral(", ")));
                }
            }
        }
        QVERIFY(files > 500);
        // One line each: Qt Test cuts a long failure message short.
        for (const QString &p : std::as_const(problems))
            qWarning().noquote() << p;
        QVERIFY2(problems.isEmpty(), qPrintable(QStringLiteral("%1 file or folder names hold a word that is not "
                                                               "English (listed above)")
                                                    .arg(problems.size())));
    }

    void declaredNamesAreEnglish()
    {
        const QList<Source> sources = allSources();
        QVERIFY(sources.size() > 500);
        int names = 0;
        const QStringList problems = misplacedNames(sources, m_vocabulary, &names);
        for (const QString &p : problems)
            qWarning().noquote() << p;
        QVERIFY2(problems.isEmpty(), qPrintable(QStringLiteral("%1 names hold a word that is neither English, a "
                                                               "technical word, nor a glossary word of that name "
                                                               "where it stands (listed above)")
                                                    .arg(names)));
    }

    // An owner the glossary names that no file holds would let its names pass nowhere, or
    // point a reader at a class that is gone.
    void glossaryOwnersAreHeld()
    {
        const Owners owners(allSources());
        QStringList lost;
        for (const QString &owner : m_vocabulary.allOwners())
            if (owners.filesOf(owner).isEmpty())
                lost << owner;
        QVERIFY2(lost.isEmpty(), qPrintable(QStringLiteral("no file holds %1").arg(lost.join(QStringLiteral(", ")))));
    }

    // A name given for one class, against a small tree: at home, through its owner, and
    // astray.
    void ownedNames_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("source");
        QTest::addColumn<bool>("flagged");
        QTest::newRow("the owner's header") << "app/widgets/chip.h" << "struct Chip { QColor cor; };" << false;
        QTest::newRow("the owner's source")
            << "app/widgets/chip.cpp" << "void paint(const QColor &cor) { use(cor); }" << false;
        QTest::newRow("the owner's test") << "tests/widgets/tst_chip.cpp" << "void t() { QColor cor; }" << false;
        QTest::newRow("a local elsewhere") << "app/other.cpp" << "void f() { QColor cor = g(); use(cor); }" << true;
        QTest::newRow("a member of another class") << "app/other.h" << "struct Other { QColor cor; };" << true;
        QTest::newRow("a test of something else") << "tests/other/tst_other.cpp" << "void t() { QColor cor; }"
                                                  << true;
        QTest::newRow("the owner's member reached by a dot")
            << "app/other.cpp" << "void f(Chip &c, Chip *d) { c.cor = red; d->cor = red; }" << false;
        QTest::newRow("through the owner") << "app/other.cpp" << "auto x = Chip::cor;" << false;
        QTest::newRow("through an alias of the owner")
            << "app/other.cpp" << "using C = Chip;\nauto x = C::cor;" << false;
        QTest::newRow("through another class") << "app/other.cpp" << "auto x = Palette::cor(red);" << true;
        QTest::newRow("a namespace owner brought in")
            << "app/other.cpp" << "using namespace Kit;\nauto x = branco(0.5);" << false;
        QTest::newRow("a namespace owner, not brought in") << "app/other.cpp" << "auto x = branco(0.5);" << true;
        QTest::newRow("the owner's name brought in")
            << "app/other.cpp" << "using Kit::branco;\nauto x = branco(0.5);" << false;
        QTest::newRow("another class's name brought in")
            << "app/other.cpp" << "using Other::branco;\nauto x = branco(0.5);" << true;
        QTest::newRow("a free function's file") << "app/rules/dashboard_rules.cpp" << "int distribuicao(int n);"
                                                << false;
        QTest::newRow("a free function elsewhere") << "app/other.cpp" << "int distribuicao = 0;" << true;
        QTest::newRow("its forms follow it") << "app/other.cpp" << "int m_cor; void setCor(); void corChanged();"
                                             << true;
    }
    void ownedNames()
    {
        QFETCH(QString, path);
        QFETCH(QString, source);
        QFETCH(bool, flagged);
        Vocabulary v;
        readWordList(QStringLiteral("colour\nuse\npaint\nother\nred\nchip\nkit\nwidgets\nrules\n"), v);
        QString problem;
        readGlossary(QStringLiteral("- **cor**: a colour. Names: `Chip::cor`.\n"
                                    "- **branco**: white. Names: `Kit::branco`.\n"
                                    "- **distribuicao**: a distribution. Names: `dashboard_rules::distribuicao`.\n"),
                     v, &problem);
        QCOMPARE(problem, QString());
        QCOMPARE(v.ownersOf(QStringLiteral("m_cor")), QStringList{QStringLiteral("Chip")});
        auto file = [](const QString &p, const QString &text) { return Source{p, text, codeOnly(text)}; };
        const QList<Source> tree = {
            file(QStringLiteral("app/widgets/chip.h"), QStringLiteral("struct Chip { QColor cor; };")),
            file(QStringLiteral("app/widgets/chip.cpp"), QStringLiteral("Chip::Chip() {}")),
            file(QStringLiteral("app/kit.h"), QStringLiteral("namespace Kit { QColor branco(double a); }")),
            file(QStringLiteral("app/rules/dashboard_rules.h"), QStringLiteral("int other();")),
            file(QStringLiteral("tests/widgets/tst_chip.cpp"), QString()),
        };
        QList<Source> sources;
        for (const Source &s : tree)
            if (s.path != path)
                sources << s;
        sources << file(path, source);
        const QStringList problems = misplacedNames(sources, v);
        QStringList here;
        for (const QString &p : problems)
            if (p.startsWith(path + u':'))
                here << p;
        QVERIFY2(here.isEmpty() != flagged, qPrintable(problems.join(u'\n')));
    }

private:
    QList<Source> allSources() const
    {
        const QDir root(QStringLiteral(ORVELA_SOURCE_DIR));
        QList<Source> sources;
        for (const QString &folder : kFolders) {
            QDirIterator it(root.filePath(folder), {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files,
                            QDirIterator::Subdirectories);
            while (it.hasNext()) {
                const QString path = it.next();
                const QString text = readText(path);
                sources << Source{root.relativeFilePath(path), text, codeOnly(text)};
            }
        }
        return sources;
    }
};

QTEST_GUILESS_MAIN(TestEnglishNames)
#include "tst_english_names.moc"
