#pragma once

#include "http_types.h"

#include <QString>
#include <QStringList>

#include <span>

namespace standin {
class StandinServer;
}

// The wire contract with the real scheduling service: every request the client may
// send and every realtime frame it sends or handles, as data. The stand-in of every test
// program checks what it receives against it, so a request, a query key, a body field or
// a header that the service does not define fails the suite, unless its row declares the
// departure with its reason.
namespace wire {

// One request the client sends.
struct Request
{
    // Who sends it and why, in words.
    const char *source;
    // "GET", "HEAD", "POST", "PUT", "PATCH", "DELETE"; "WS" for a websocket handshake.
    const char *method;
    // Segments after the address; ":name" stands for one segment (which may be empty),
    // ":name.ext" for one that ends in ".ext", a last "*" for any rest.
    const char *path;
    // The query keys, blank-separated; "key?" may be left out. "" allows no query.
    const char *query;
    // The body: "" none; "{}" an empty JSON object; "*" any JSON object (a map the caller
    // builds from what the user edits); "multipart:file" a form with one file part; or the
    // fields of a JSON object, blank-separated, as "key:type", "key?:type" when it may be
    // left out. Types joined by "|": string, int, number, bool, null, object, array.
    // Where rows share a method and path with different bodies, a field may pin its value:
    // "key:type=text" holds exactly that text (or number), "key:type=@rule" what the
    // value rule of that name accepts; so the fields of one row go together, and a body
    // that mixes two rows' fields matches neither.
    const char *body;
    // The set of headers the client adds beside the transport's own (see headerSet).
    const char *headers;
    // Empty when the row is the service's own request; otherwise why the client departs.
    const char *departure = "";
};

// One realtime frame.
struct Frame
{
    const char *source;
    // "realtime" (bookings and notifications) or "tickets".
    const char *channel;
    // "out": the client sends it; "in": the service sends it and the client handles it.
    const char *direction;
    // The "type" of the frame.
    const char *type;
    // The other keys of an outgoing frame, as for a request's body.
    const char *fields;
    const char *departure = "";
};

// What a pinned field ("key:type=@name") may hold: its text form matches `pattern`
// whole, or is one of `texts` ("|"-separated English source texts) in any language of
// the app's translation table. `example` is a value it accepts.
struct ValueRule
{
    const char *name;
    const char *meaning;
    const char *pattern;
    const char *texts;
    const char *example;
};

// Something the client does on the wire that no request row can say (a request it
// leaves out, a reading of a reply), declared with its reason.
struct ClientDeparture
{
    const char *what;
    const char *reason;
};

// A header the client adds to some requests although the service does not define it.
struct HeaderDeparture
{
    const char *header;
    const char *method;
    const char *reason;
};

std::span<const Request> requests();
std::span<const Frame> frames();
std::span<const HeaderDeparture> headerDepartures();
std::span<const ValueRule> valueRules();
std::span<const ClientDeparture> clientDepartures();

// Empty when the request matches a row; otherwise which request it was and what of it
// the contract does not know, with the rows that came closest.
QString check(const standin::HttpRequest &request);
// The same for a frame (`fromClient`: the client sent it).
QString checkFrame(bool fromClient, const QString &text);

// Checks every request and frame the server receives from now on. A violation fails the
// running test function, or the program at its end when no test function runs.
void watch(standin::StandinServer &server);

// While one lives, the requests a test sends off the contract on purpose are not checked:
// those whose path begins with one of `paths` (a transport test's own paths), or every
// request when none is given (a test that sends the stand-in what no client sends, to
// see it refused). The reason is for whoever reads the test.
class OffContract
{
public:
    explicit OffContract(const char *reason, QStringList paths = {});
    ~OffContract();
    OffContract(const OffContract &) = delete;
    OffContract &operator=(const OffContract &) = delete;

private:
    QStringList m_paths;
};

} // namespace wire
