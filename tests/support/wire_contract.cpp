#include "support/wire_contract.h"

#include "l10n/l10n.h"
#include "standin_server.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QObject>
#include <QRegularExpression>
#include <QSet>
#include <QUrl>
#include <QtTest>

#include <cstdio>
#include <cstdlib>

namespace wire {

namespace {

// Headers that the HTTP and websocket layers add to every request; the contract speaks
// of the ones the client itself chooses.
const QStringList kTransportHeaders{
    QStringLiteral("host"),           QStringLiteral("connection"),
    QStringLiteral("content-length"), QStringLiteral("accept-encoding"),
    QStringLiteral("accept-language"), QStringLiteral("user-agent"),
    QStringLiteral("upgrade"),        QStringLiteral("sec-websocket-key"),
    QStringLiteral("sec-websocket-version"), QStringLiteral("origin"),
    QStringLiteral("mime-version"),
};

// One header a set allows. A header that is sent must start with valuePrefix whether or not it is
// required; required only decides whether its absence is a problem.
struct HeaderRule
{
    const char *name;
    const char *valuePrefix; // empty: any value
    bool required;
};

// A named list of rules. A set with no rules still checks something: it refuses any header that is
// neither a transport header nor a listed departure.
struct HeaderSet
{
    const char *name;
    std::initializer_list<HeaderRule> rules;
};

// The sets a row names. "api": the API client's verbs and hand-built requests;
// "upload": its multipart uploads; "plain": a request of the platform's plain client
// (no session, no headers of its own); "media": a file the app fetches to show or play;
// the two websocket handshakes.
const HeaderSet kHeaderSets[] = {
    {"api", {{"content-type", "application/json", true}, {"cookie", "", false}}},
    {"upload", {{"content-type", "multipart/form-data", true}, {"accept", "application/json", true}, {"cookie", "", false}}},
    {"plain", {}},
    {"media", {{"cookie", "", false}, {"accept", "", false}, {"range", "bytes=", false}, {"if-none-match", "", false}}},
    {"ws-realtime", {}},
    {"ws-tickets", {{"authorization", "Bearer ", true}, {"cookie", "auth_session=", true}, {"sec-websocket-protocol", "websocket", true}}},
};

// Returns nullptr for a name that is not in the table, which checkHeaders reports as a problem of
// the row instead of letting the request pass.
const HeaderSet *headerSet(const char *name)
{
    for (const HeaderSet &set : kHeaderSets)
        if (qstrcmp(set.name, name) == 0)
            return &set;
    return nullptr;
}

QString jsonType(const QJsonValue &v)
{
    switch (v.type()) {
    case QJsonValue::Null: return QStringLiteral("null");
    case QJsonValue::Bool: return QStringLiteral("bool");
    case QJsonValue::Double: {
        const double d = v.toDouble();
        // JSON has a single number type, so the value decides: 3 and 3.0 both become "int", 2.5
        // becomes "number".
        return d == double(qint64(d)) ? QStringLiteral("int") : QStringLiteral("number");
    }
    case QJsonValue::String: return QStringLiteral("string");
    case QJsonValue::Array: return QStringLiteral("array");
    case QJsonValue::Object: return QStringLiteral("object");
    default: return QStringLiteral("undefined");
    }
}

bool typeAllowed(const QString &actual, const QStringList &allowed)
{
    // A whole number is a number too.
    return allowed.contains(actual) || (actual == u"int" && allowed.contains(QStringLiteral("number")));
}

// One field of a specification, as fieldRules reads it from the form key:types, with optional
// marks for absence, a pinned value and inner fields. A query key uses the same form.
struct FieldRule
{
    QString key;
    QStringList types;
    bool optional = false;
    // The value the field is pinned to ("text", or "@rule"); empty when any will do.
    QString pin;
    // The fields of an object, or of each object of an array, when the row names them
    // ("array{name:string,email:string}"), in the same notation with commas.
    QString inner;
};

// Reads a specification whose items are separated by spaces. For example,
// "state?:string|null=open" gives the key "state", optional, the types "string" and "null", and
// the pin "open". No item may hold a space, which is why inner fields are written with commas.
QList<FieldRule> fieldRules(const QString &spec)
{
    QList<FieldRule> rules;
    for (const QString &item : spec.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        FieldRule rule;
        QString key = item.section(QLatin1Char(':'), 0, 0);
        QString types = item.mid(key.size() + 1);
        // The braces come out first, so that a "=" or "|" of an inner field is not taken for one
        // of the outer field. "guests:array{name:string,age?:int}|null" leaves the types
        // "array|null" and the inner specification "name:string age?:int".
        if (const qsizetype brace = types.indexOf(QLatin1Char('{')); brace >= 0) {
            rule.inner = types.mid(brace + 1, types.lastIndexOf(QLatin1Char('}')) - brace - 1);
            rule.inner.replace(QLatin1Char(','), QLatin1Char(' '));
            types = types.left(brace) + types.mid(types.lastIndexOf(QLatin1Char('}')) + 1);
        }
        // The pin is cut off before the types are split, so a "|" after the "=" belongs to the pin
        // and not to the list of types.
        if (const qsizetype eq = types.indexOf(QLatin1Char('=')); eq >= 0) {
            rule.pin = types.mid(eq + 1);
            types = types.left(eq);
        }
        rule.types = types.split(QLatin1Char('|'), Qt::SkipEmptyParts);
        // The mark is part of the key until here; it must go, since rules are found by comparing
        // keys with the names that were sent.
        if (key.endsWith(QLatin1Char('?'))) {
            rule.optional = true;
            key.chop(1);
        }
        rule.key = key;
        rules << rule;
    }
    return rules;
}

QList<FieldRule> fieldRules(const char *spec)
{
    return fieldRules(QString::fromUtf8(spec));
}

// Declared ahead because checkInner and checkFields call each other, one level of nesting at a
// time.
QString checkFields(const QJsonObject &object, const QString &spec, const QString &what);

// The text a pin is compared with. Whole numbers take the integer path because QString::number
// gives a double six significant digits: 1234567 would otherwise read "1.23457e+06" and miss its
// pin. Booleans become "true" or "false", and null becomes an empty text.
QString textForm(const QJsonValue &v)
{
    if (v.isDouble()) {
        const double d = v.toDouble();
        return d == double(qint64(d)) ? QString::number(qint64(d)) : QString::number(d);
    }
    return v.toVariant().toString();
}

// Finds the rule behind a pin such as "@name", looked up without its "@". nullptr means the table
// has no such rule, and checkPin then reports the pin itself.
const ValueRule *valueRule(const QString &name)
{
    for (const ValueRule &r : valueRules())
        if (name == QLatin1String(r.name))
            return &r;
    return nullptr;
}

// "" when the value holds what its pin asks, else what it asks.
QString checkPin(const QJsonValue &value, const FieldRule &rule)
{
    if (rule.pin.isEmpty())
        return QString();
    const QString text = textForm(value);
    // A pin without "@" is a literal, compared as text, so the pin "5" accepts the number 5 as
    // well as the string "5". The types checked earlier tell the two apart.
    if (!rule.pin.startsWith(QLatin1Char('@')))
        return text == rule.pin ? QString() : QStringLiteral("\"%1\"").arg(rule.pin);
    const ValueRule *named = valueRule(rule.pin.mid(1));
    if (!named)
        return QStringLiteral("the unknown value rule %1").arg(rule.pin);
    // A named rule is met by its pattern or by one of its texts. An empty pattern is skipped,
    // since anchored it would accept an empty value. Anchoring makes the pattern cover the whole
    // text, and the option lets "." match line breaks too.
    if (qstrlen(named->pattern) > 0
        && QRegularExpression(QRegularExpression::anchoredPattern(QString::fromUtf8(named->pattern)),
                              QRegularExpression::DotMatchesEverythingOption)
               .match(text)
               .hasMatch())
        return QString();
    for (const QString &source : QString::fromUtf8(named->texts).split(QLatin1Char('|'), Qt::SkipEmptyParts)) {
        if (text == source)
            return QString();
        // The value may also be the text's translation in any language that has a table, so the
        // result does not depend on the language a test runs in.
        for (const QString &language : L10n::tableLanguages())
            if (L10n::hasTranslation(language, source) && text == L10n::translation(language, source))
                return QString();
    }
    return QString::fromUtf8(named->meaning);
}

// The inner fields of a value whose rule names them.
QString checkInner(const QJsonValue &value, const FieldRule &rule, const QString &what)
{
    if (rule.inner.isEmpty())
        return QString();
    const QString here = QStringLiteral("%1 field \"%2\"'s").arg(what, rule.key);
    // A single object is checked directly; otherwise the value is read as an array. A null allowed
    // by the row's types turns into an empty array here and yields no problem.
    if (value.isObject())
        return checkFields(value.toObject(), rule.inner, here);
    QStringList problems;
    for (const QJsonValue &item : value.toArray()) {
        if (!item.isObject()) {
            problems << QStringLiteral("%1 item is %2, the contract says object").arg(here, jsonType(item));
            continue;
        }
        const QString p = checkFields(item.toObject(), rule.inner, here + QStringLiteral(" item"));
        // The message carries no index, so fifty items that lack the same field give one line
        // instead of fifty.
        if (!p.isEmpty() && !problems.contains(p))
            problems << p;
    }
    return problems.join(QStringLiteral("; "));
}

// Every field of `object` against the rules: "" when they agree, else what differs.
QString checkFields(const QJsonObject &object, const char *spec, const QString &what)
{
    return checkFields(object, QString::fromUtf8(spec), what);
}

// Goes over the fields both ways: first what was sent against the rules, which finds unknown and
// wrong fields, then the rules against what was sent, which finds missing ones. All problems are
// gathered into one message.
QString checkFields(const QJsonObject &object, const QString &spec, const QString &what)
{
    const QList<FieldRule> rules = fieldRules(spec);
    QStringList problems;
    for (auto it = object.begin(); it != object.end(); ++it) {
        const auto rule = std::find_if(rules.begin(), rules.end(), [&](const FieldRule &r) { return r.key == it.key(); });
        if (rule == rules.end()) {
            problems << QStringLiteral("%1 field \"%2\" is not in the contract").arg(what, it.key());
            continue;
        }
        const QString actual = jsonType(it.value());
        // The order matters: inner fields and pins are looked at only once the type fits, so a
        // field of the wrong type is reported for that alone.
        if (!typeAllowed(actual, rule->types))
            problems << QStringLiteral("%1 field \"%2\" is %3, the contract says %4")
                            .arg(what, it.key(), actual, rule->types.join(QLatin1Char('|')));
        else if (const QString inner = checkInner(it.value(), *rule, what); !inner.isEmpty())
            problems << inner;
        else if (const QString pinned = checkPin(it.value(), *rule); !pinned.isEmpty())
            problems << QStringLiteral("%1 field \"%2\" is \"%3\", the contract says %4")
                            .arg(what, it.key(), textForm(it.value()), pinned);
    }
    for (const FieldRule &rule : rules)
        if (!rule.optional && !object.contains(rule.key))
            problems << QStringLiteral("%1 field \"%2\" is missing").arg(what, rule.key);
    return problems.join(QStringLiteral("; "));
}

// Reads the row's body notation: an empty one means no body, "multipart:file" an upload, "*" any
// JSON object, "{}" an empty object, and anything else is a list of fields. The special forms must
// be tested before the list, which would read them as field names.
QString checkBody(const standin::HttpRequest &request, const char *spec)
{
    // A large body is in its file while the request is handled; its start holds what the
    // contract reads of an upload (the part's headers).
    const QByteArray body = request.bodyFile.isEmpty() ? request.body : request.bodyStart(64 * 1024);
    const QString wanted = QString::fromUtf8(spec);
    if (wanted.isEmpty())
        return body.isEmpty() ? QString() : QStringLiteral("a body where the contract has none");
    // An upload is not JSON, so it is settled before the parser sees it; only the name of the part
    // is looked for.
    if (wanted == u"multipart:file")
        return body.contains("name=\"file\"") ? QString() : QStringLiteral("no multipart part named \"file\"");
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(body, &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        return QStringLiteral("the body is no JSON object");
    if (wanted == u"*")
        return QString();
    // With an empty specification no field has a rule, so checkFields names each one that was sent
    // as not in the contract.
    if (wanted == u"{}")
        return doc.object().isEmpty() ? QString()
                                      : checkFields(doc.object(), "", QStringLiteral("body"));
    return checkFields(doc.object(), spec, QStringLiteral("body"));
}

// Uses the notation of the body's fields, so "page?" is an optional key. Only the names are
// compared; types and pins written in the row have no effect on a query.
QString checkQuery(const standin::HttpRequest &request, const char *spec)
{
    const QList<FieldRule> keys = fieldRules(spec);
    QStringList problems;
    const auto items = request.query().queryItems();
    for (const auto &item : items)
        if (std::none_of(keys.begin(), keys.end(), [&](const FieldRule &k) { return k.key == item.first; }))
            problems << QStringLiteral("query key \"%1\" is not in the contract").arg(item.first);
    for (const FieldRule &k : keys)
        if (!k.optional && std::none_of(items.begin(), items.end(), [&](const auto &i) { return i.first == k.key; }))
            problems << QStringLiteral("query key \"%1\" is missing").arg(k.key);
    return problems.join(QStringLiteral("; "));
}

// Tells whether headerDepartures lists this header for this method. The header's case does not
// matter but the method must match exactly, and it is the verb as sent, not the "WS" that methodOf
// gives a handshake.
bool departedHeader(const QString &name, const QByteArray &method)
{
    for (const HeaderDeparture &d : headerDepartures())
        if (name.compare(QLatin1String(d.header), Qt::CaseInsensitive) == 0 && method == d.method)
            return true;
    return false;
}

QString checkHeaders(const standin::HttpRequest &request, const char *setName)
{
    const HeaderSet *set = headerSet(setName);
    if (!set)
        return QStringLiteral("the row names an unknown header set \"%1\"").arg(QLatin1String(setName));
    QStringList problems;
    for (const auto &header : request.headers) {
        const QString name = QString::fromLatin1(header.first).toLower();
        // Both kinds are passed over before the rules are searched, or each would be reported as a
        // header outside the contract.
        if (kTransportHeaders.contains(name) || departedHeader(name, request.method))
            continue;
        const auto rule = std::find_if(set->rules.begin(), set->rules.end(),
                                       [&](const HeaderRule &r) { return name == QLatin1String(r.name); });
        if (rule == set->rules.end()) {
            problems << QStringLiteral("header \"%1\" is not in the contract").arg(QString::fromLatin1(header.first));
            continue;
        }
        // A prefix is enough, so "application/json; charset=utf-8" meets "application/json". An
        // empty prefix accepts any value.
        if (!header.second.startsWith(rule->valuePrefix))
            problems << QStringLiteral("header \"%1\" is \"%2\", the contract says \"%3...\"")
                            .arg(QString::fromLatin1(header.first), QString::fromLatin1(header.second),
                                 QLatin1String(rule->valuePrefix));
    }
    // A header that was not sent never comes up in the loop above, so the required ones are looked
    // up separately.
    for (const HeaderRule &rule : set->rules)
        if (rule.required && request.header(rule.name).isNull())
            problems << QStringLiteral("header \"%1\" is missing").arg(QLatin1String(rule.name));
    return problems.join(QStringLiteral("; "));
}

// The path's segments as sent (still encoded), so an encoded "/" stays inside its segment.
QStringList segments(const standin::HttpRequest &request)
{
    // The query is cut off before the split, as it may hold slashes too. "/files/a%20b?x=1" gives
    // "files" and "a b"; mid(1) drops the empty piece before the leading slash. A trailing slash
    // leaves an empty last segment, which counts in the comparison.
    const QByteArray target = request.target.left(request.target.indexOf('?') < 0 ? request.target.size()
                                                                                   : request.target.indexOf('?'));
    QStringList out;
    for (const QByteArray &s : target.split('/').mid(1))
        out << QUrl::fromPercentEncoding(s);
    return out;
}

// Compares segment by segment: a plain one must be equal, one that starts with ":" takes what
// stands in its place, and a final "*" takes the rest.
bool pathMatches(const QStringList &sent, const char *pattern)
{
    const QStringList wanted = QString::fromUtf8(pattern).split(QLatin1Char('/')).mid(1);
    for (qsizetype i = 0; i < wanted.size(); ++i) {
        const QString &w = wanted[i];
        if (w == u"*" && i == wanted.size() - 1)
            return sent.size() >= wanted.size();
        if (i >= sent.size())
            return false;
        if (w.startsWith(QLatin1Char(':'))) {
            // A placeholder may fix an ending: ":id.png" accepts "7.png" and refuses "7.jpg". The
            // ending starts at the first dot.
            const qsizetype dot = w.indexOf(QLatin1Char('.'));
            if (dot >= 0 && !sent[i].endsWith(w.mid(dot)))
                return false;
            continue;
        }
        if (w != sent[i])
            return false;
    }
    // The loop ends with the pattern, so a longer path is refused only here.
    return sent.size() == wanted.size();
}

// A websocket handshake arrives as an ordinary GET with an Upgrade header. Giving it a method of
// its own keeps it from matching a GET row with the same path.
QString methodOf(const standin::HttpRequest &request)
{
    const bool upgrade = request.header("Upgrade").toLower() == "websocket";
    return upgrade ? QStringLiteral("WS") : QString::fromLatin1(request.method);
}

QString describe(const standin::HttpRequest &request)
{
    return methodOf(request) + QLatin1Char(' ') + QString::fromUtf8(request.target);
}

// ---- Reporting

int g_offContract = 0;
// Path prefixes exempted by the living OffContract objects. A path that two of them name stands
// here twice, so the end of one does not end the other's exemption.
QStringList g_ownPaths;

// A plain prefix test with no regard for segments: "/pay" exempts "/pay/1" and "/payments" alike.
bool ownPath(const standin::HttpRequest &request)
{
    const QString path = request.path();
    return std::any_of(g_ownPaths.begin(), g_ownPaths.end(), [&](const QString &p) { return path.startsWith(p); });
}
QStringList g_unreported;
bool g_exitHookInstalled = false;

// Prints what was found while no test function could take the blame, and makes the process fail
// for it.
void reportAtExit()
{
    if (g_unreported.isEmpty())
        return;
    std::fprintf(stderr, "FAIL!  : the wire contract: %d request(s) or frame(s) outside any test function:\n",
                 int(g_unreported.size()));
    for (const QString &m : std::as_const(g_unreported))
        std::fprintf(stderr, "   %s\n", qPrintable(m));
    // _Exit does not promise to flush streams, hence the explicit flush. It sets the exit status
    // even when the test run counted no failure, and it skips the remaining exit handlers and
    // static destructors; calling exit from an exit handler is undefined.
    std::fflush(stderr);
    std::_Exit(1);
}

// Findings already reported, keyed by test function, data row and message. It is never cleared:
// the function and row in the key are what let the same finding be reported again in another test.
QSet<QString> g_reported;

void violation(const QString &message)
{
    // A page that polls repeats its request: each finding once per test function.
    const QString key = QLatin1String(QTest::currentTestFunction()) + u'/' + QLatin1String(QTest::currentDataTag())
        + u'\n' + message;
    if (g_reported.contains(key))
        return;
    g_reported.insert(key);
    if (QTest::currentTestFunction()) {
        // qFail records the failure and comes back, so the slot returns normally and the test
        // function goes on.
        QTest::qFail(qPrintable(QStringLiteral("wire contract: ") + message), __FILE__, __LINE__);
        return;
    }
    g_unreported << message;
    // Registered once, with the first such finding. By then g_unreported has been constructed, so
    // the handler runs before that list is destroyed.
    if (!std::exchange(g_exitHookInstalled, true))
        std::atexit(reportAtExit);
}

} // namespace

// Returns an empty string as soon as one row agrees in full. Several rows may share a method and
// path, for instance with different bodies, so the problems of each are kept and shown together
// only when none fits.
QString check(const standin::HttpRequest &request)
{
    const QString method = methodOf(request);
    const QStringList sent = segments(request);
    QStringList near;
    for (const Request &row : requests()) {
        if (method != QLatin1String(row.method) || !pathMatches(sent, row.path))
            continue;
        QStringList problems;
        for (const QString &p : {checkQuery(request, row.query), checkBody(request, row.body),
                                 checkHeaders(request, row.headers)})
            if (!p.isEmpty())
                problems << p;
        if (problems.isEmpty())
            return QString();
        near << QStringLiteral("as \"%1\" (%2 %3): %4")
                    .arg(QLatin1String(row.source), QLatin1String(row.method), QLatin1String(row.path),
                         problems.join(QStringLiteral("; ")));
    }
    // Tells an unknown path from a known one used wrongly: near is filled only by rows whose
    // method and path matched.
    if (near.isEmpty())
        return QStringLiteral("%1: no request of the contract has this method and path").arg(describe(request));
    return describe(request) + QStringLiteral(" ") + near.join(QStringLiteral(" | "));
}

QString checkFrame(bool fromClient, const QString &text)
{
    const QJsonDocument doc = QJsonDocument::fromJson(text.toUtf8());
    const QString direction = fromClient ? QStringLiteral("out") : QStringLiteral("in");
    const QString what = fromClient ? QStringLiteral("frame the client sent") : QStringLiteral("frame the service sent");
    if (!doc.isObject())
        return QStringLiteral("%1 is no JSON object: %2").arg(what, text.left(200));
    QJsonObject frame = doc.object();
    // take removes the type from the frame; left in, checkFields would report it as a field the
    // row does not list. A missing type reads as an empty text.
    const QString type = frame.take(QStringLiteral("type")).toString();
    QStringList near;
    for (const Frame &row : frames()) {
        if (direction != QLatin1String(row.direction) || type != QLatin1String(row.type))
            continue;
        // A frame from the service needs only a known type; its fields are not compared. A frame
        // from the client is held to the row's fields.
        if (!fromClient)
            return QString();
        const QString problem = checkFields(frame, row.fields, QStringLiteral("frame"));
        if (problem.isEmpty())
            return QString();
        near << QStringLiteral("as \"%1\": %2").arg(QLatin1String(row.source), problem);
    }
    if (near.isEmpty())
        return QStringLiteral("%1 of type \"%2\" is not in the contract").arg(what, type);
    return QStringLiteral("%1 of type \"%2\" ").arg(what, type) + near.join(QStringLiteral(" | "));
}

// Connects both signals with the server as context, so the connections end with it. The slots
// capture nothing and work on the shared state.
void watch(standin::StandinServer &server)
{
    QObject::connect(&server, &standin::StandinServer::requestReceived, &server,
                     [](const standin::HttpRequest &request) {
                         // The exemptions are looked up for each request as it arrives, so an
                         // OffContract object must be alive at that moment, not just when the
                         // server was set up. Frames are checked without regard to them.
                         if (g_offContract > 0 || ownPath(request))
                             return;
                         const QString problem = check(request);
                         if (!problem.isEmpty())
                             violation(problem);
                     });
    QObject::connect(&server, &standin::StandinServer::webSocketFrame, &server,
                     [](bool fromClient, const QString &text) {
                         const QString problem = checkFrame(fromClient, text);
                         if (!problem.isEmpty())
                             violation(problem);
                     });
}

// Exempts requests from the check while the object lives: all of them when no paths are given,
// otherwise those under the given prefixes. The count lets such objects nest, with the check
// resuming when the last one ends. The reason is neither stored nor reported.
OffContract::OffContract(const char *reason, QStringList paths) : m_paths(std::move(paths))
{
    Q_UNUSED(reason)
    if (m_paths.isEmpty())
        ++g_offContract;
    else
        g_ownPaths.append(m_paths);
}

// Undoes exactly what the constructor did, choosing by the same m_paths. removeOne takes out a
// single entry per path, which leaves the entry of another living object in place.
OffContract::~OffContract()
{
    if (m_paths.isEmpty())
        --g_offContract;
    else
        for (const QString &p : std::as_const(m_paths))
            g_ownPaths.removeOne(p);
}

} // namespace wire
