// Area feedback end to end: who the stand-in lets rate and what it accepts, and the
// feedback card against it: when it takes no room, choosing stars, sending, the
// reload after a send, a refused rating and the mark of a rating on its way.
#include "bookings/review_standin.h"
#include "l10n/l10n.h"
#include "services/api_service.h"
#include "support/standin_app.h"
#include "widgets/areas/area_feedback_card.h"
#include "widgets/common/spinner.h"
#include "widgets/common/toast_notification.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QToolButton>
#include <QApplication>
#include <QtTest>

using standin::HttpResponse;
using testsupport::runTask;

namespace {

// Hands the request straight to the service object, with no network in between, so a test reads
// status and body as soon as it returns. The body argument is used for PUT alone; callers doing a
// GET pass an empty object, which is ignored.
HttpResponse send(standin::StandinService &service, const QByteArray &method, const QByteArray &target,
                  const QJsonObject &body, const QString &session)
{
    standin::HttpRequest r;
    r.method = method;
    r.target = target;
    if (method == "PUT") {
        r.body = QJsonDocument(body).toJson(QJsonDocument::Compact);
        r.headers.append(qMakePair(QByteArray("Content-Type"), QByteArray("application/json")));
    }
    // The session travels as a cookie, so the token passed in decides whose rights the service
    // applies.
    r.headers.append(qMakePair(QByteArray("Cookie"), "auth_session=" + session.toUtf8()));
    // The service may hand back no reply at all. That becomes a 404 here, so callers can compare a
    // plain status; they cannot tell it from a 404 the service wrote itself.
    const auto reply = service.handle(r);
    return reply ? *reply : HttpResponse::json(404, QJsonObject{});
}

// Picks the first entry whose area code matches. When there is none the result is an empty object,
// on which count reads 0 and contains() is false.
QJsonObject areaOf(const QJsonObject &reply, const QString &area)
{
    for (const QJsonValue &v : reply["areas"].toArray())
        if (v.toObject()["area"].toString() == area)
            return v.toObject();
    return {};
}

// A booking of every kind the rating right depends on, and an account whose login is
// an attendee's e-mail.
constexpr const char *kSeed = R"({
 "users": [
  {"id": "u-owner", "email": "olga.owner", "name": "Olga Owner", "password": "Owner#2025x", "roles": ["USER"]},
  {"id": "u-guest", "email": "Paula.Reyes@example.com", "name": "Paula Reyes", "password": "Guest#2025x", "roles": ["USER"]},
  {"id": "u-other", "email": "otto.other", "name": "Otto Other", "password": "Other#2025x", "roles": ["USER"]},
  {"id": "u-boss", "email": "mia.manager", "name": "Mia Manager", "password": "Boss#2025x", "roles": ["MANAGER"]}
 ],
 "bookings": [
  {"id": "b-past", "dayOffset": -3, "status": "APPROVED", "createdById": "u-owner",
   "attendees": [{"name": "Paula Reyes", "email": "paula.reyes@example.com "}]},
  {"id": "b-today", "dayOffset": 0, "status": "APPROVED", "createdById": "u-owner"},
  {"id": "b-ahead", "dayOffset": 2, "status": "APPROVED", "createdById": "u-owner",
   "attendees": [{"name": "Paula Reyes", "email": "paula.reyes@example.com"}]},
  {"id": "b-review", "dayOffset": -3, "status": "UNDER_REVIEW", "createdById": "u-owner"},
  {"id": "b-event", "dayOffset": -3, "status": "APPROVED", "kind": "EVENT", "createdById": "u-owner"}
 ]
})";

} // namespace

// Two kinds of test share this class: some send requests to the service and read its JSON, the
// others open the real card in the running app and look at its widgets. nav, service, fx,
// signInAs, toasts and sentUnder come from StandinApp. QObject has to stay the first base, as moc
// requires.
class TestAreaFeedback : public QObject, testsupport::StandinApp
{
    Q_OBJECT

    QTemporaryDir dir;

    // The card belongs to the current page through its parent, so tests leave its deletion to the
    // page unless they test exactly that. It is not shown here; whether it hides or shows itself
    // is left to the card.
    AreaFeedbackCard *open(const QString &bookingId)
    {
        auto *card = new AreaFeedbackCard(bookingId, nav->currentPage());
        card->resize(560, card->sizeHint().height());
        return card;
    }

    // Waits for the card's first load to end.
    static bool loaded(AreaFeedbackCard *card)
    {
        // Returns at once when the load is already over, otherwise runs the event loop until the
        // signal comes or ten seconds pass. The signal is expected after a failed load too:
        // takesNoRoom uses this helper for its 500 reply.
        QSignalSpy spy(card, &AreaFeedbackCard::feedbackLoaded);
        return !card->isLoading() || spy.wait(10000);
    }

    // Finds the block of one area by its object name, for example feedbackArea_MARKETING. Gives
    // nullptr when the card has built no such block.
    static QWidget *area(AreaFeedbackCard *card, const QString &code)
    {
        return card->findChild<QWidget *>(QStringLiteral("feedbackArea_") + code);
    }
    // Searches inside one area's block because the blocks repeat the same child names: a search
    // from the card for feedbackSend would find the first area's button. Returns nullptr if the
    // block or the child is missing, so a caller that dereferences the result at once needs both
    // to exist.
    template<typename T>
    static T *in(AreaFeedbackCard *card, const QString &code, const QString &name)
    {
        QWidget *a = area(card, code);
        return a ? a->findChild<T *>(name) : nullptr;
    }
    // Reads the card's chosen value and not the painted stars. No choice reads as 0, which cannot
    // be mistaken for a rating because ratings start at 1.
    static int filledStars(AreaFeedbackCard *card, const QString &code)
    {
        const std::optional<int> n = card->chosenNote(code);
        return n.value_or(0);
    }
    // Collects the author label of the comments by other people in one area, so the size of the
    // list is the number of such comments. The area's block must exist.
    static QStringList others(AreaFeedbackCard *card, const QString &code)
    {
        QStringList out;
        for (auto *l : area(card, code)->findChildren<QLabel *>(QStringLiteral("feedbackOtherAuthor")))
            out << l->text();
        return out;
    }

private Q_SLOTS:
    // Runs once for the whole class. What it sets is global to the process (test paths, language,
    // toast scheduler), and the seed file it writes is read again by each row of whoMayRate.
    void initTestCase()
    {
        QStandardPaths::setTestModeEnabled(true);
        L10n::setLanguage(QStringLiteral("en"));
        // This scheduler drops the callback it is given, so nothing a toast schedules for later
        // happens. Toasts therefore cannot vanish on a timer between the action and the check that
        // compares their texts.
        ToastNotification::setScheduler([](auto, QObject *, std::function<void()>) {});
        QVERIFY(dir.isValid());
        // The file is closed, and with that flushed, when this function returns, before the first
        // test builds a service from it.
        QFile seed(dir.filePath(QStringLiteral("seed.json")));
        QVERIFY(seed.open(QIODevice::WriteOnly));
        seed.write(kSeed);
    }

    // QtTest calls this before each test function and before each data row. The count checks
    // depend on it: a rating stored by one row must not be there when the next row starts.
    void init()
    {
        startApp(QStringLiteral("USER"));
    }

    // Also runs when a test stopped at a failed check, so the app is taken down before the next
    // one starts.
    void cleanup()
    {
        stopApp();
    }

    // The service alone says who may rate: a person who took part, once the approved
    // engagement's day has come. Its rating request follows the same right.
    void whoMayRate_data()
    {
        // A row gives the login, the booking, and what both requests must answer. Reading and
        // rating are separate rights, which is why a row can expect 200 for the GET and 403 for
        // the PUT.
        QTest::addColumn<QString>("login");
        QTest::addColumn<QByteArray>("booking");
        QTest::addColumn<int>("getStatus");
        QTest::addColumn<bool>("canRate");
        QTest::addColumn<int>("putStatus");
        QTest::newRow("creator, past") << "olga.owner" << QByteArray("b-past") << 200 << true << 200;
        // The boundary of the date rule: with dayOffset 0 the right is already there, while
        // b-ahead with dayOffset 2 is still refused below.
        QTest::newRow("creator, the day itself") << "olga.owner" << QByteArray("b-today") << 200 << true << 200;
        // The seeded login has capitals and the attendee entry is in lower case with a blank at
        // its end, so the match must ignore both case and surrounding blanks.
        QTest::newRow("attendee by e-mail, any case") << "Paula.Reyes@example.com" << QByteArray("b-past") << 200 << true << 200;
        QTest::newRow("creator, day ahead") << "olga.owner" << QByteArray("b-ahead") << 200 << false << 403;
        QTest::newRow("attendee, day ahead") << "Paula.Reyes@example.com" << QByteArray("b-ahead") << 200 << false << 403;
        // Same creator and same past day as the first row; only the status differs, so the refusal
        // can come from nothing else.
        QTest::newRow("creator, not approved") << "olga.owner" << QByteArray("b-review") << 200 << false << 403;
        QTest::newRow("reviewer sees, may not rate") << "mia.manager" << QByteArray("b-past") << 200 << false << 403;
        // A stranger learns no more than for an unknown booking.
        QTest::newRow("a stranger sees nothing") << "otto.other" << QByteArray("b-past") << 404 << false << 404;
        // The event can be read, but its list of areas is empty. Rating MARKETING there names an
        // area the booking does not have, hence 404 and not 403.
        QTest::newRow("an event has no areas") << "olga.owner" << QByteArray("b-event") << 200 << false << 404;
        QTest::newRow("unknown booking") << "olga.owner" << QByteArray("b-nope") << 404 << false << 404;
    }
    void whoMayRate()
    {
        QFETCH(QString, login);
        QFETCH(QByteArray, booking);
        QFETCH(int, getStatus);
        QFETCH(bool, canRate);
        QFETCH(int, putStatus);
        // A service of its own, built anew from the seed for each row and separate from the app's.
        // No feedback is seeded, so a count above 0 can only come from this row's PUT.
        standin::StandinService own(dir.filePath(QStringLiteral("seed.json")));
        const QString token = reviewtest::signIn(own, login);
        // Without this check a failed login would send an empty session, and the rows that expect
        // 404 or 403 would be judged on the wrong grounds.
        QVERIFY(!token.isEmpty());
        const HttpResponse got = send(own, "GET", "/api/area-feedback/" + booking, {}, token);
        QCOMPARE(got.status, getStatus);
        const QJsonObject reply = QJsonDocument::fromJson(got.body).object();
        // Only a real JSON true counts. A missing field or another type compares as false, so the
        // 404 rows can be checked by the same line.
        QCOMPARE(reply["canRate"] == QJsonValue(true), canRate);
        if (getStatus == 200)
            QCOMPARE(reply["areas"].toArray().size(), booking == "b-event" ? 0 : 3);
        // The PUT is sent even where the GET already said canRate false, because the service has
        // to enforce the right itself and not rely on the client to hold back.
        QCOMPARE(send(own, "PUT", "/api/area-feedback/" + booking + "/MARKETING", {{"rating", 4}}, token).status,
                 putStatus);
        // A refused rating leaves no trace for anyone.
        if (putStatus != 200 && booking == "b-past") {
            // The count is read as the creator, since the stranger of this booking gets a 404 on
            // reading and could not see whether anything was stored.
            const QString owner = reviewtest::signIn(own, "olga.owner");
            const QJsonObject after = QJsonDocument::fromJson(
                send(own, "GET", "/api/area-feedback/b-past", {}, owner).body).object();
            QCOMPARE(areaOf(after, "MARKETING")["count"].toInt(), 0);
        }
    }

    // The rows sit on both sides of each limit: ratings 0 and 6 just outside 1 to 5, comments of
    // 2000 and 2001 characters around the longest one accepted.
    void ratingBodyIsChecked_data()
    {
        QTest::addColumn<QJsonObject>("body");
        QTest::addColumn<int>("status");
        QTest::newRow("4") << QJsonObject{{"rating", 4}} << 200;
        QTest::newRow("with comment") << QJsonObject{{"rating", 1}, {"comment", "Late start"}} << 200;
        QTest::newRow("comment of 2000") << QJsonObject{{"rating", 5}, {"comment", QString(2000, u'x')}} << 200;
        QTest::newRow("comment of 2001") << QJsonObject{{"rating", 5}, {"comment", QString(2001, u'x')}} << 400;
        QTest::newRow("comment not a text") << QJsonObject{{"rating", 5}, {"comment", 7}} << 400;
        QTest::newRow("0") << QJsonObject{{"rating", 0}} << 400;
        QTest::newRow("6") << QJsonObject{{"rating", 6}} << 400;
        // A fraction inside the range is refused, not rounded to 4 or 5.
        QTest::newRow("4.5") << QJsonObject{{"rating", 4.5}} << 400;
        // A number written as a string is refused too; the service does not convert it.
        QTest::newRow("a text") << QJsonObject{{"rating", "4"}} << 400;
        QTest::newRow("missing") << QJsonObject{{"comment", "no stars"}} << 400;
    }
    void ratingBodyIsChecked()
    {
        QFETCH(QJsonObject, body);
        QFETCH(int, status);
        // From here on the app's own service and its built-in data are used, not the seed above.
        // TECH_DESIGN of b-feedback-done starts with one rating by somebody else and none by this
        // user.
        const QString ueli = reviewtest::signIn(*service, "ueli.user");
        QCOMPARE(send(*service, "PUT", "/api/area-feedback/b-feedback-done/TECH_DESIGN", body, ueli).status, status);
        // FINANCE is no area of this booking. The answer must be 404 for bad bodies as well, for
        // example a rating of 0, so the area has to be checked before the body.
        QCOMPARE(send(*service, "PUT", "/api/area-feedback/b-feedback-done/FINANCE", body, ueli).status, 404);
        const QJsonObject tech = areaOf(QJsonDocument::fromJson(
            send(*service, "GET", "/api/area-feedback/b-feedback-done", {}, ueli).body).object(), "TECH_DESIGN");
        // One rating was there before. An accepted body makes it 2; a refused one leaves it at 1
        // and must not leave a myFeedback entry behind either.
        QCOMPARE(tech["count"].toInt(), status == 200 ? 2 : 1);
        QCOMPARE(tech.contains("myFeedback"), status == 200);
    }

    // One feedback per person and area: a second rating replaces the first, and a
    // comment left out clears the old one. Others see it with the author's name.
    void secondRatingUpdates()
    {
        // Two sessions are needed: one writes, and the other reads the same area as an outsider to
        // that feedback. The rating already stored belongs to neither of them.
        const QString ueli = reviewtest::signIn(*service, "ueli.user");
        const QString ana = reviewtest::signIn(*service, "ana.admin");
        QCOMPARE(send(*service, "PUT", "/api/area-feedback/b-feedback-done/TECH_DESIGN",
                      {{"rating", 2}, {"comment", "  Demo froze  "}}, ueli).status, 200);
        QJsonObject tech = areaOf(QJsonDocument::fromJson(
            send(*service, "GET", "/api/area-feedback/b-feedback-done", {}, ana).body).object(), "TECH_DESIGN");
        QCOMPARE(tech["count"].toInt(), 2);
        // The rating already there is a 3: with the new 2 the average is (3 + 2) / 2 = 2.5. After
        // the change to 5 below it is (3 + 5) / 2 = 4.0, while adding a third rating would have
        // given 10 / 3.
        QCOMPARE(tech["average"].toDouble(), 2.5);
        QVERIFY(!tech.contains("myFeedback"));
        // The feedback just sent is read at index 0, ahead of the older one, so the position in
        // the list is part of what is checked.
        QCOMPARE(tech["feedbacks"].toArray()[0].toObject()["author"].toObject()["name"].toString(), QStringLiteral("Ueli User"));
        // The blanks around the comment were sent as typed, so it is the service that trims them
        // here; the card's own trimming is tested in chooseThenSend.
        QCOMPARE(tech["feedbacks"].toArray()[0].toObject()["comment"].toString(), QStringLiteral("Demo froze"));
        // This body has no comment key. The service must treat that as no comment and not keep the
        // earlier text, which the last check of this test reads back.
        QCOMPARE(send(*service, "PUT", "/api/area-feedback/b-feedback-done/TECH_DESIGN", {{"rating", 5}}, ueli).status, 200);
        tech = areaOf(QJsonDocument::fromJson(
            send(*service, "GET", "/api/area-feedback/b-feedback-done", {}, ueli).body).object(), "TECH_DESIGN");
        QCOMPARE(tech["count"].toInt(), 2);
        QCOMPARE(tech["average"].toDouble(), 4.0);
        QCOMPARE(tech["myFeedback"].toObject()["rating"].toInt(), 5);
        QVERIFY(!tech["myFeedback"].toObject().contains("comment"));
    }

    // The card takes no room until a reply lets the user rate at least one area; a
    // failed first load leaves it so, without a message.
    void takesNoRoom_data()
    {
        QTest::addColumn<QString>("login");
        QTest::addColumn<int>("scriptedStatus"); // 0: the service answers
        QTest::addColumn<QByteArray>("scriptedBody");
        // This user may read the booking but not rate it, so the refusal comes from the real
        // service; the rows below replace its reply with a scripted one.
        QTest::newRow("canRate false with areas") << "mira.multi" << 0 << QByteArray();
        QTest::newRow("canRate missing") << "ueli.user" << 200 << QByteArray(R"({"areas":[{"area":"BUSINESS"}]})");
        QTest::newRow("areas empty") << "ueli.user" << 200 << QByteArray(R"({"canRate":true,"areas":[]})");
        QTest::newRow("areas missing") << "ueli.user" << 200 << QByteArray(R"({"canRate":true})");
        QTest::newRow("load fails") << "ueli.user" << 500 << QByteArray(R"({"message":"boom"})");
    }
    void takesNoRoom()
    {
        QFETCH(QString, login);
        QFETCH(int, scriptedStatus);
        QFETCH(QByteArray, scriptedBody);
        signInAs(login);
        // The script must be in place before the card is opened, because the card is already
        // loading when open() returns.
        if (scriptedStatus) {
            HttpResponse r;
            r.status = scriptedStatus;
            r.body = scriptedBody;
            r.headers.append(qMakePair(QByteArray("Content-Type"), QByteArray("application/json")));
            fx->server().scriptNextReply("GET", "/api/area-feedback/b-feedback-done", r);
        }
        auto *card = open(QStringLiteral("b-feedback-done"));
        // While loading it is hidden too.
        QVERIFY(card->isLoading());
        QVERIFY(card->isHidden());
        QVERIFY(loaded(card));
        QVERIFY(card->isHidden());
        QVERIFY(!card->showing());
        QVERIFY(toasts().isEmpty());
    }

    // A saved rating shows its stars, the saved line, its comment and "Update rating";
    // averages print as the service wrote them; others' comments leave the user's out.
    void showsWhatIsSaved()
    {
        signInAs("ueli.user");
        auto *card = open(QStringLiteral("b-feedback-done"));
        QVERIFY(loaded(card));
        QVERIFY(!card->isHidden());
        // The page may not have laid the card out yet, so either a real height or a size hint
        // above zero counts as taking room.
        QVERIFY(card->height() > 0 || card->sizeHint().height() > 0);
        QCOMPARE(card->findChild<QLabel *>("feedbackTitle")->text(), QStringLiteral("How did each team do?"));
        // Collects the visible blocks in the order of the widget tree and compares that order with
        // the expected one. Filtering by visibility keeps a block that exists but is hidden out of
        // the list.
        QStringList order;
        for (auto *w : card->findChildren<QFrame *>())
            if (w->objectName().startsWith("feedbackArea_") && w->isVisibleTo(card))
                order << w->property("area").toString();
        QCOMPARE(order, (QStringList{"BUSINESS", "MARKETING", "TECH_DESIGN"}));

        QCOMPARE(filledStars(card, "BUSINESS"), 5);
        QVERIFY(in<QLabel>(card, "BUSINESS", "feedbackSaved")->isVisibleTo(card));
        QCOMPARE(in<QLabel>(card, "BUSINESS", "feedbackSaved")->text(), QStringLiteral("Your rating is saved"));
        QCOMPARE(in<QPlainTextEdit>(card, "BUSINESS", "feedbackComment")->toPlainText(),
                 QStringLiteral("The outcomes were agreed before lunch; the follow-up plan was clear."));
        QCOMPARE(in<QPushButton>(card, "BUSINESS", "feedbackSend")->text(), QStringLiteral("Update rating"));
        QCOMPARE(in<QLabel>(card, "BUSINESS", "feedbackAverage")->text(), QStringLiteral("4.5"));
        QCOMPARE(in<QLabel>(card, "BUSINESS", "feedbackCount")->text(), QStringLiteral("(2)"));
        QCOMPARE(others(card, "BUSINESS"), QStringList{"Ana Admin"});

        // Never rated: stars only, no input, no button.
        QCOMPARE(filledStars(card, "MARKETING"), 0);
        // isVisibleTo(card) asks whether the part would be seen if the card were, so the answer
        // does not depend on the window being on screen. The parts exist in an unrated area and
        // are only hidden.
        QVERIFY(!in<QLabel>(card, "MARKETING", "feedbackSaved")->isVisibleTo(card));
        QVERIFY(!in<QPlainTextEdit>(card, "MARKETING", "feedbackComment")->isVisibleTo(card));
        QVERIFY(!in<QPushButton>(card, "MARKETING", "feedbackSend")->isVisibleTo(card));
        QCOMPARE(in<QLabel>(card, "MARKETING", "feedbackAverage")->text(), QStringLiteral("4.3"));
        QCOMPARE(in<QLabel>(card, "MARKETING", "feedbackCount")->text(), QStringLiteral("(3)"));
        // The rating without words adds no comment line.
        QCOMPARE(others(card, "MARKETING").size(), 2);
        QCOMPARE(in<QToolButton>(card, "MARKETING", "feedbackStar3")->toolTip(), QStringLiteral("3"));
        QCOMPARE(in<QToolButton>(card, "MARKETING", "feedbackStar3")->accessibleName(), QStringLiteral("3 stars"));
        QCOMPARE(in<QToolButton>(card, "MARKETING", "feedbackStar1")->accessibleName(), QStringLiteral("1 star"));
        // Focus policies are bit flags, so the test is for the Tab bit; a star that can also be
        // focused by a click passes as well.
        QVERIFY(in<QToolButton>(card, "MARKETING", "feedbackStar1")->focusPolicy() & Qt::TabFocus);
    }

    // Tapping a star only chooses it on screen; the button sends it with the trimmed
    // comment, the reload shows it saved, and a toast thanks the user. The typed text
    // of another unrated area survives that reload.
    void chooseThenSend()
    {
        signInAs("ueli.user");
        auto *card = open(QStringLiteral("b-feedback-done"));
        QVERIFY(loaded(card));
        // Leaves unsent work in two other areas before MARKETING is sent. TECH_DESIGN has no saved
        // rating and BUSINESS has one; the last checks show that the reload treats them
        // differently.
        in<QToolButton>(card, "TECH_DESIGN", "feedbackStar2")->click();
        in<QPlainTextEdit>(card, "TECH_DESIGN", "feedbackComment")->setPlainText(QStringLiteral("half typed"));
        in<QPlainTextEdit>(card, "BUSINESS", "feedbackComment")->setPlainText(QStringLiteral("edited, not sent"));

        in<QToolButton>(card, "MARKETING", "feedbackStar3")->click();
        QCOMPARE(filledStars(card, "MARKETING"), 3);
        auto *comment = in<QPlainTextEdit>(card, "MARKETING", "feedbackComment");
        auto *button = in<QPushButton>(card, "MARKETING", "feedbackSend");
        QVERIFY(comment->isVisibleTo(card));
        QCOMPARE(button->text(), QStringLiteral("Send rating"));
        QCOMPARE(comment->placeholderText(), QStringLiteral("What worked, what to improve…"));
        // No PUT may have gone out after the taps above: choosing a star is local until the button
        // is pressed.
        QVERIFY(sentUnder("PUT", "/api/area-feedback/").isEmpty());

        comment->setPlainText(QStringLiteral("  Lunch was great  "));
        // Created after the first load has ended, so it counts only the reload that follows the
        // send.
        QSignalSpy reloads(card, &AreaFeedbackCard::feedbackLoaded);
        // Sent from the keyboard: the focus stays with this area while the button is
        // busy and comes back to it, instead of jumping to the next control.
        card->window()->activateWindow();
        // A widget has keyboard focus only in the active window, so without this wait the
        // hasFocus() checks would fail whatever the card does.
        QVERIFY(QTest::qWaitForWindowActive(card->window()));
        button->setFocus(Qt::TabFocusReason);
        QTRY_VERIFY(button->hasFocus());
        // Space presses a focused push button. The next check runs before the event loop does,
        // while the button is still busy; Qt moves the focus on from a widget that gets disabled,
        // so the card has to keep it in the area.
        QTest::keyClick(button, Qt::Key_Space);
        QVERIFY(area(card, "MARKETING")->isAncestorOf(QApplication::focusWidget())
                || area(card, "MARKETING") == QApplication::focusWidget());
        QTRY_COMPARE(toasts(), QStringList{"Thanks for the feedback"});
        QVERIFY(button->hasFocus());
        // Checked right after the toast with no wait of its own, so the card must have finished
        // the reload before it thanks the user.
        QCOMPARE(reloads.size(), 1);
        const auto puts = sentUnder("PUT", "/api/area-feedback/b-feedback-done/MARKETING");
        QCOMPARE(puts.size(), 1);
        // The whole object is compared, so an extra key would fail as well. The blanks typed
        // around the text must be gone.
        QCOMPARE(QJsonDocument::fromJson(puts[0].body).object(),
                 (QJsonObject{{"rating", 3}, {"comment", "Lunch was great"}}));
        QVERIFY(!card->sending());
        QVERIFY(in<QLabel>(card, "MARKETING", "feedbackSaved")->isVisibleTo(card));
        QCOMPARE(button->text(), QStringLiteral("Update rating"));
        QCOMPARE(comment->toPlainText(), QStringLiteral("Lunch was great"));
        // The count went from 3 to 4. The card reads it from the reloaded reply, which shows that
        // the service stored the rating.
        QCOMPARE(in<QLabel>(card, "MARKETING", "feedbackCount")->text(), QStringLiteral("(4)"));
        // Unsent work elsewhere: kept where nothing is saved, replaced where it is.
        QCOMPARE(filledStars(card, "TECH_DESIGN"), 2);
        QCOMPARE(in<QPlainTextEdit>(card, "TECH_DESIGN", "feedbackComment")->toPlainText(), QStringLiteral("half typed"));
        QCOMPARE(in<QPlainTextEdit>(card, "BUSINESS", "feedbackComment")->toPlainText(),
                 QStringLiteral("The outcomes were agreed before lunch; the follow-up plan was clear."));
    }

    // A comment of blanks goes out as the rating alone.
    void blankCommentIsLeftOut()
    {
        signInAs("ueli.user");
        auto *card = open(QStringLiteral("b-feedback-done"));
        QVERIFY(loaded(card));
        in<QToolButton>(card, "TECH_DESIGN", "feedbackStar4")->click();
        in<QPlainTextEdit>(card, "TECH_DESIGN", "feedbackComment")->setPlainText(QStringLiteral("  \n  "));
        in<QPushButton>(card, "TECH_DESIGN", "feedbackSend")->click();
        QTRY_COMPARE(toasts(), QStringList{"Thanks for the feedback"});
        const auto puts = sentUnder("PUT", "/api/area-feedback/b-feedback-done/TECH_DESIGN");
        QCOMPARE(puts.size(), 1);
        // The comment key must be absent altogether; an empty string under it would not compare
        // equal to this object.
        QCOMPARE(QJsonDocument::fromJson(puts[0].body).object(), (QJsonObject{{"rating", 4}}));
    }

    // While an area's rating is on its way its stars and button are off and the button
    // spins; other areas stay usable. A refused rating shows the service's words and
    // keeps the stars and the text for another try.
    void sendingMarkAndRefusal()
    {
        signInAs("ueli.user");
        auto *card = open(QStringLiteral("b-feedback-done"));
        QVERIFY(loaded(card));
        HttpResponse refusal = HttpResponse::json(400, QJsonObject{{"message", "Feedback is closed for this engagement"}});
        // The script is used up by one PUT. It replaces the service's answer, so nothing is
        // stored.
        fx->server().scriptNextReply("PUT", "/api/area-feedback/b-feedback-done/MARKETING", refusal);
        in<QToolButton>(card, "MARKETING", "feedbackStar2")->click();
        in<QPlainTextEdit>(card, "MARKETING", "feedbackComment")->setPlainText(QStringLiteral("Room too cold"));
        auto *button = in<QPushButton>(card, "MARKETING", "feedbackSend");
        button->click();

        // These checks follow the click without running the event loop, so the reply cannot have
        // been handled yet. They have to stay ahead of the first QTRY macro.
        QCOMPARE(card->sending().value_or(QString()), QStringLiteral("MARKETING"));
        QVERIFY(!button->isEnabled());
        QVERIFY(button->text().isEmpty());
        QVERIFY(button->findChild<Spinner *>("feedbackSending")->isVisibleTo(card));
        // The five stars of the busy area must be off while the same five of another area stay on.
        for (int i = 1; i <= 5; ++i) {
            QVERIFY(!in<QToolButton>(card, "MARKETING", QStringLiteral("feedbackStar%1").arg(i))->isEnabled());
            QVERIFY(in<QToolButton>(card, "TECH_DESIGN", QStringLiteral("feedbackStar%1").arg(i))->isEnabled());
        }
        // A tap that slips through while sending changes nothing.
        card->pick(QStringLiteral("MARKETING"), 5);
        QCOMPARE(filledStars(card, "MARKETING"), 2);

        QTRY_COMPARE(toasts(), QStringList{"Feedback is closed for this engagement"});
        QVERIFY(!card->sending());
        QVERIFY(button->isEnabled());
        QCOMPARE(button->text(), QStringLiteral("Send rating"));
        // The spinner stays in the button as a hidden child and is not deleted; the search must
        // still find it here.
        QVERIFY(!button->findChild<Spinner *>("feedbackSending")->isVisibleTo(card));
        QCOMPARE(filledStars(card, "MARKETING"), 2);
        QCOMPARE(in<QPlainTextEdit>(card, "MARKETING", "feedbackComment")->toPlainText(), QStringLiteral("Room too cold"));
        QVERIFY(!in<QLabel>(card, "MARKETING", "feedbackSaved")->isVisibleTo(card));
        // No reload after a refusal.
        QCOMPARE(sentUnder("GET", "/api/area-feedback/").size(), 1);
    }

    // A reply that lands after the card is gone changes nothing and shows nothing.
    void replyAfterTheCardIsGone()
    {
        signInAs("ueli.user");
        auto *card = open(QStringLiteral("b-feedback-done"));
        QVERIFY(loaded(card));
        in<QToolButton>(card, "MARKETING", "feedbackStar5")->click();
        in<QPushButton>(card, "MARKETING", "feedbackSend")->click();
        // Deleted before the event loop runs again, so the answer to the rating is still to come
        // when the card goes.
        delete card;
        // Waits until the server has received the PUT; the send goes on without the card that
        // started it.
        QTRY_COMPARE(sentUnder("PUT", "/api/area-feedback/b-feedback-done/MARKETING").size(), 1);
        // A second card loads after the first one's rating was answered; the gone card
        // neither reloaded nor thanked anyone.
        auto *again = open(QStringLiteral("b-feedback-done"));
        QVERIFY(loaded(again));
        QVERIFY(in<QLabel>(again, "MARKETING", "feedbackSaved")->isVisibleTo(again));
        // One GET for each of the two cards. A third would mean that the deleted card had
        // reloaded.
        QCOMPARE(sentUnder("GET", "/api/area-feedback/").size(), 2);
        QVERIFY(toasts().isEmpty());
    }

    // Leaves a chosen star and a typed text unsent, then changes the language. The event is sent
    // straight to the card and handled before sendEvent returns, so no wait is needed before the
    // checks.
    void retranslatesInPlace()
    {
        signInAs("ueli.user");
        auto *card = open(QStringLiteral("b-feedback-done"));
        QVERIFY(loaded(card));
        in<QToolButton>(card, "MARKETING", "feedbackStar1")->click();
        in<QPlainTextEdit>(card, "MARKETING", "feedbackComment")->setPlainText(QStringLiteral("kept"));
        L10n::setLanguage(QStringLiteral("pt"));
        QEvent change(QEvent::LanguageChange);
        QCoreApplication::sendEvent(card, &change);
        QCOMPARE(card->findChild<QLabel *>("feedbackTitle")->text(), QStringLiteral("Como foi cada equipe?"));
        QCOMPARE(in<QPushButton>(card, "MARKETING", "feedbackSend")->text(), QStringLiteral("Enviar avaliação"));
        QCOMPARE(in<QToolButton>(card, "MARKETING", "feedbackStar3")->accessibleName(), QStringLiteral("3 estrelas"));
        QCOMPARE(in<QPlainTextEdit>(card, "MARKETING", "feedbackComment")->toPlainText(), QStringLiteral("kept"));
        // The language is global and this class sets it only once, in initTestCase, so it goes
        // back to English for what runs afterwards.
        L10n::setLanguage(QStringLiteral("en"));
    }
};

// Supplies main() with a QApplication, which the widgets need. The moc output is included after it
// because the Q_OBJECT class is declared in a source file and not in a header.
QTEST_MAIN(TestAreaFeedback)
#include "tst_area_feedback.moc"
