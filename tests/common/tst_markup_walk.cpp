// Text typed by users or written by the service never renders as markup: the stand-in
// is seeded with markup in every text field a person can fill, and every screen and
// panel is walked with those records. A label that would render the seeded markup (or
// one that opted in to markup and let it through unescaped) fails the walk.
#include "app_start.h"
#include "models/booking.h"
#include "providers/auth_provider.h"
#include "screens/areas/area_approval_panel.h"
#include "screens/booking/fit_assessment_drawer.h"
#include "screens/booking/questionnaire_drawer.h"
#include "screens/root_view.h"
#include "services/api_service.h"
#include "services/booking/engagement_options.h"
#include "services/ui/router/root_navigator.h"
#include "standin_service.h"
#include "support/test_support.h"
#include "support/program_fixture.h"
#include "support/standin_app.h"
#include "widgets/areas/agenda_builder.h"
#include "widgets/areas/area_ui.h"
#include "widgets/areas/budget_panel.h"
#include "screens/bookings/reschedule_drawer.h"
#include "widgets/common/adaptive_panel.h"
#include "widgets/common/plain_text.h"

#include <QAccessible>
#include <QApplication>
#include <QJsonArray>
#include <QJsonObject>
#include <QFrame>
#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QStackedWidget>
#include <QToolTip>
#include <QtTest>

#include <algorithm>
#include <memory>

using testsupport::runTask;

namespace {

// What the seed carries in every text field: a heading, bold text and a picture that
// would be loaded from disk if any of it were rendered.
const QString kMarkup = QStringLiteral("<b>mk</b><h1>mk</h1><img src=\"orvela-walk-missing.png\">");
const QString kRawSign = QStringLiteral("<b>mk</b>");

// Fields a person (or the service speaking for one) writes: names of people,
// organisations and companies, titles, purposes, notes, questions, comments, messages
// and reasons. Identifiers, codes, dates and wire values keep their form.
const QStringList kTextKeys = {
    QStringLiteral("name"), QStringLiteral("companyName"), QStringLiteral("organizationName"),
    QStringLiteral("contactName"), QStringLiteral("requesterName"), QStringLiteral("accountName"),
    QStringLiteral("partnerName"), QStringLiteral("eventName"), QStringLiteral("title"),
    QStringLiteral("purpose"), QStringLiteral("notes"), QStringLiteral("notas"), QStringLiteral("note"),
    QStringLiteral("question"), QStringLiteral("helpText"), QStringLiteral("placeholder"),
    QStringLiteral("options"), QStringLiteral("comment"), QStringLiteral("content"),
    QStringLiteral("description"), QStringLiteral("message"), QStringLiteral("editRequestMessage"),
    QStringLiteral("rescheduleRequestMessage"), QStringLiteral("cancellationReason"),
    QStringLiteral("rejectionReason"), QStringLiteral("accessRejectionReason"), QStringLiteral("interestArea"),
    QStringLiteral("objectiveInterest"), QStringLiteral("organizationDescription"), QStringLiteral("position"),
    QStringLiteral("techStack"), QStringLiteral("q1"), QStringLiteral("q2"),
};

QJsonValue marked(const QJsonValue &value, const QString &key)
{
    if (value.isObject()) {
        QJsonObject out = value.toObject();
        for (auto it = out.begin(); it != out.end(); ++it)
            *it = marked(*it, it.key());
        return out;
    }
    if (value.isArray()) {
        QJsonArray out;
        for (const QJsonValue &v : value.toArray())
            out.append(marked(v, key));
        return out;
    }
    if (value.isString() && kTextKeys.contains(key))
        return value.toString() + QLatin1Char(' ') + kMarkup;
    return value;
}

} // namespace

class TestMarkupWalk : public QObject, testsupport::SignedInProgram
{
    Q_OBJECT

    QJsonObject seed;
    QStringList offenders;
    QMap<QString, int> seenPerStop;

    // Every label in the application that shows seeded text, judged.
    void inspect(const QString &stop)
    {
        settle();
        int seen = 0;
        const QWidgetList all = QApplication::allWidgets();
        for (QWidget *w : all) {
            auto *label = qobject_cast<QLabel *>(w);
            if (!label)
                continue;
            const QString text = label->text();
            const bool raw = text.contains(kRawSign);
            if (!raw && !text.contains(QStringLiteral("&lt;b&gt;mk")))
                continue;
            ++seen;
            if (PlainText::allowsMarkup(label) ? raw : testsupport::rendersMarkup(label))
                offenders << QStringLiteral("%1: %2 shows \"%3\"").arg(stop, testsupport::widgetPath(label), text.left(80));
        }
        for (QWidget *w : all) {
            if (w->isVisible() && w->toolTip().contains(kRawSign)) {
                QToolTip::showText(w->mapToGlobal(QPoint(2, 2)), w->toolTip(), w);
                const auto tips = QApplication::allWidgets();
                for (QWidget *t : tips) {
                    auto *tip = qobject_cast<QLabel *>(t);
                    if (tip && tip->inherits("QTipLabel") && tip->isVisible() && testsupport::rendersMarkup(tip))
                        offenders << QStringLiteral("%1: tooltip of %2 renders markup").arg(stop, testsupport::widgetPath(w));
                }
                QToolTip::hideText();
                break;
            }
        }
        seenPerStop[stop] += seen;
    }

    // Tab stops that are bare containers with nothing to call them by.
    QStringList unnamedContainers()
    {
        QStringList out;
        QWidget *start = window.get();
        QWidget *w = start->nextInFocusChain();
        for (int guard = 0; w && w != start && guard < 5000; ++guard, w = w->nextInFocusChain()) {
            if (!(w->focusPolicy() & Qt::TabFocus) || !w->isVisibleTo(window.get()) || !w->isEnabled())
                continue;
            const QMetaObject *type = w->metaObject();
            const bool container = type == &QWidget::staticMetaObject || type == &QFrame::staticMetaObject
                                   || type == &QScrollArea::staticMetaObject
                                   || type == &QStackedWidget::staticMetaObject;
            QAccessibleInterface *a = QAccessible::queryAccessibleInterface(w);
            if (container && (!a || a->text(QAccessible::Name).trimmed().isEmpty()))
                out << QStringLiteral("%1 (%2x%3)").arg(testsupport::widgetPath(w)).arg(w->width()).arg(w->height());
        }
        return out;
    }

    QString userIdOf(const QString &login) const
    {
        return service->userByLogin(login).value(QStringLiteral("id")).toString();
    }

    // The shown labels that carry seeded text (escaped or not).
    QList<QPointer<QLabel>> seededLabels() const
    {
        QList<QPointer<QLabel>> out;
        for (QWidget *w : QApplication::allWidgets()) {
            auto *label = qobject_cast<QLabel *>(w);
            if (!label || !label->isVisible())
                continue;
            const QString text = label->text();
            if (text.contains(kRawSign) || text.contains(QStringLiteral("&lt;b&gt;mk")))
                out << label;
        }
        return out;
    }

    // Whether a label shows seeded text that none of `before` showed: the page (or the
    // drawer) opened since has its records on screen.
    bool showsNewSeededText(const QList<QPointer<QLabel>> &before) const
    {
        const auto now = seededLabels();
        return std::any_of(now.cbegin(), now.cend(), [&before](const QPointer<QLabel> &l) { return !before.contains(l); });
    }

    // Opens `path` and judges it; a page known to show seeded text is judged once it
    // does, however long its records take to arrive and be laid out.
    void visit(const QString &path, bool showsSeeded = false)
    {
        const auto before = seededLabels();
        nav()->go(path);
        if (showsSeeded)
            QTRY_VERIFY2_WITH_TIMEOUT(showsNewSeededText(before),
                                      qPrintable(path + QStringLiteral(" shows no seeded text")), 20000);
        inspect(path);
        nav()->closeAllOverlays();
    }

    QStringList seedIds(const QString &list) const
    {
        QStringList ids;
        for (const QJsonValue &v : seed.value(list).toArray())
            ids << v.toObject().value(QStringLiteral("id")).toString();
        return ids;
    }

    template<typename W>
    void panel(const QString &stop, W *w)
    {
        w->resize(560, 900);
        w->show();
        // A panel that loads its records is judged once it has them on screen.
        if constexpr (requires { w->isLoading(); })
            QTRY_VERIFY_WITH_TIMEOUT(!w->isLoading(), 20000);
        inspect(stop);
        delete w;
    }

    std::optional<Booking> bookingOf(const QString &id)
    {
        try {
            return runTask(ApiService::instance().getBookingRecord(id));
        } catch (...) {
            return std::nullopt;
        }
    }

private Q_SLOTS:
    void initTestCase()
    {
        // Nothing waits out an animation or a drawer's opening delay: each stop is judged
        // once what it loads has come.
        testsupport::switchOffDelays();
        seed = marked(standin::StandinService::demoSeed(), QString()).toObject();
        testsupport::ProgramStart start;
        start.service = std::make_shared<standin::StandinService>(seed);
        startProgram(start);
    }

    void cleanupTestCase()
    {
        stopProgram();
        // A task still waiting when the program ends is leaked with all it holds: the
        // closed windows end their panels and loads, and those tasks finish here.
        QTRY_COMPARE(AppStart::detachedRunning(), 0);
    }

    // The checker itself: a label that renders the seeded markup is caught, an escaped
    // opt-in is not.
    void checkerCatchesARenderedLabel()
    {
        QWidget host;
        auto *rich = new QLabel(&host);
        rich->setProperty(PlainText::kMarkupProperty, true);
        rich->setTextFormat(Qt::RichText);
        rich->setText(QStringLiteral("Lena ") + kMarkup);
        auto *escaped = new QLabel(&host);
        PlainText::allowMarkup(escaped, QStringLiteral("<b>%1</b>").arg((QStringLiteral("Lena ") + kMarkup).toHtmlEscaped()));
        host.show();
        offenders.clear();
        inspect(QStringLiteral("checker"));
        QCOMPARE(offenders.size(), 1);
        QVERIFY(offenders.first().contains(QLatin1String("QLabel")));
        offenders.clear();
    }

    // The labels the area panels are built of (a budget item's note among them) are
    // plain from the moment they hold text. Inside a parent with a style sheet of its own
    // (each budget item's frame) the application's guard first reaches a new label when
    // it is polished, which is later than a reader of the label may look.
    void areaLabelsArePlainFromTheStart_data()
    {
        QTest::addColumn<bool>("inFrame");
        QTest::addColumn<bool>("frameShown");
        QTest::newRow("alone") << false << false;
        QTest::newRow("in a styled frame") << true << false;
        QTest::newRow("in a styled frame on screen") << true << true;
    }

    void areaLabelsArePlainFromTheStart()
    {
        QFETCH(bool, inFrame);
        QFETCH(bool, frameShown);
        QFrame frame;
        frame.setObjectName(QStringLiteral("budgetItem"));
        frame.setStyleSheet(QStringLiteral("QFrame#budgetItem{border:1px solid gray;border-radius:10px;}"));
        if (frameShown) {
            frame.show();
            QVERIFY(QTest::qWaitForWindowExposed(&frame));
        }
        QLabel *note = AreaUi::label(QStringLiteral("Lena ") + kMarkup, Qt::gray, 12, 400, inFrame ? &frame : nullptr);
        const std::unique_ptr<QLabel> alone(inFrame ? nullptr : note);
        QCOMPARE(note->textFormat(), Qt::PlainText);
        QVERIFY(!testsupport::rendersMarkup(note));
    }

    // Tab never stops on a container that has no name (the sign-in form's column, the
    // signed-in page area).
    void tabStopsAreNamed()
    {
        nav()->go(QStringLiteral("/login"));
        settle();
        QStringList found = unnamedContainers();
        signIn(QStringLiteral("marco.manager"));
        for (const QString &path : {QStringLiteral("/app/book"), QStringLiteral("/app/my-bookings")}) {
            nav()->go(path);
            settle();
            found << unnamedContainers();
        }
        signOut();
        QVERIFY2(found.isEmpty(), qPrintable(found.join(QLatin1Char('\n'))));
    }

    void signedOutPages()
    {
        visit(QStringLiteral("/login"));
        visit(QStringLiteral("/request-access"));
        for (const QJsonValue &v : seed.value(QStringLiteral("publicEvents")).toArray())
            visit(QStringLiteral("/e/") + v.toObject().value(QStringLiteral("code")).toString());
        // A rejected account reads the reason someone typed. Signing in on a guest page
        // would leave the user there, so from the sign-in page.
        nav()->go(QStringLiteral("/login"));
        try {
            signIn(QStringLiteral("rita.rejected"));
            QCOMPARE(nav()->currentLocation(), QStringLiteral("/pending-approval"));
        } catch (const std::exception &) {
            // The sign-in screen itself turns to the refusal.
        }
        QTRY_VERIFY_WITH_TIMEOUT(!seededLabels().isEmpty(), 20000);
        inspect(QStringLiteral("pending approval (rejected)"));
        if (view->auth()->currentUser())
            signOut();
        QVERIFY2(offenders.isEmpty(), qPrintable(offenders.join(QLatin1Char('\n'))));
        QVERIFY(seenPerStop.value(QStringLiteral("pending approval (rejected)")) > 0);
    }

    void reviewerScreens()
    {
        signIn(QStringLiteral("marco.manager"));
        // The stops whose seeded text the walk counts on seeing.
        const QStringList showing = {QStringLiteral("/app/pending"), QStringLiteral("/app/my-area"),
                                     QStringLiteral("/app/booking/b-approved"), QStringLiteral("/app/agenda")};
        const QStringList routes = {
            QStringLiteral("/app/book"),       QStringLiteral("/app/book/engagement"), QStringLiteral("/app/book/rooms"),
            QStringLiteral("/app/agenda"),     QStringLiteral("/app/invitations"),     QStringLiteral("/app/pending"),
            QStringLiteral("/app/my-area"),    QStringLiteral("/app/my-bookings"),     QStringLiteral("/app/notifications"),
        };
        for (const QString &route : routes)
            visit(route, showing.contains(route));
        for (const QString &id : seedIds(QStringLiteral("bookings"))) {
            visit(QStringLiteral("/app/booking/") + id, showing.contains(QStringLiteral("/app/booking/") + id));
            visit(QStringLiteral("/app/booking/") + id + QStringLiteral("/badges"));
        }
        for (const QString &id : seedIds(QStringLiteral("roomBookings")))
            visit(QStringLiteral("/app/pending?roomBookingId=") + id);
        signOut();
        QVERIFY2(offenders.isEmpty(), qPrintable(offenders.join(QLatin1Char('\n'))));
        for (const QString &stop : showing)
            QVERIFY2(seenPerStop.value(stop) > 0, qPrintable(stop + QStringLiteral(" showed no seeded text")));
    }

    void requesterScreens()
    {
        signIn(QStringLiteral("ueli.user"));
        visit(QStringLiteral("/app/my-bookings"), true);
        for (const QString &id : seedIds(QStringLiteral("bookings")))
            visit(QStringLiteral("/app/booking/") + id);
        for (const QString &id : seedIds(QStringLiteral("roomBookings")))
            visit(QStringLiteral("/app/my-bookings?roomBookingId=") + id);
        signOut();
        QVERIFY2(offenders.isEmpty(), qPrintable(offenders.join(QLatin1Char('\n'))));
        QVERIFY(seenPerStop.value(QStringLiteral("/app/my-bookings")) > 0);
    }

    // A refusal whose message carries markup is shown as the words it is, on the
    // screens that show the service's message.
    void serviceErrorsStayPlain_data()
    {
        QTest::addColumn<QString>("route");
        QTest::addColumn<QString>("path");
        QTest::newRow("my bookings") << QStringLiteral("/app/my-bookings") << QStringLiteral("/api/bookings");
        QTest::newRow("approvals") << QStringLiteral("/app/pending") << QStringLiteral("/api/bookings");
        QTest::newRow("booking details") << QStringLiteral("/app/booking/b-approved")
                                         << QStringLiteral("/api/bookings/b-approved");
    }

    void serviceErrorsStayPlain()
    {
        QFETCH(QString, route);
        QFETCH(QString, path);
        signIn(QStringLiteral("marco.manager"));
        nav()->go(QStringLiteral("/app/book"));
        settle();
        const QString stop = QStringLiteral("error ") + route;
        fx->server().scriptNextReply("GET", path,
                                     standin::HttpResponse::json(400, QJsonObject{{"error", QStringLiteral("Refused ") + kMarkup}}));
        nav()->go(route);
        // The refusal reaches the screen when its request is over, however long that is.
        QTRY_VERIFY_WITH_TIMEOUT([] {
            for (QWidget *w : QApplication::allWidgets())
                if (auto *l = qobject_cast<QLabel *>(w); l && l->text().contains(kRawSign))
                    return true;
            return false;
        }(), 15000);
        inspect(stop);
        nav()->closeAllOverlays();
        signOut();
        QVERIFY2(offenders.isEmpty(), qPrintable(offenders.join(QLatin1Char('\n'))));
        QVERIFY2(seenPerStop.value(stop) > 0, qPrintable(stop + QStringLiteral(" showed no refusal text")));
    }

    // Panels that open over a page: area sign-off, budget, day agenda, the booking
    // flow's fit and questionnaire steps, and the reschedule drawer.
    void panels()
    {
        signIn(QStringLiteral("ana.admin"));
        nav()->go(QStringLiteral("/app/book"));
        settle();
        QWidget *page = nav()->currentPage();
        const QString admin = userIdOf(QStringLiteral("ana.admin"));
        for (const QString &id : seedIds(QStringLiteral("bookings"))) {
            for (AreaAprovacao area : {AreaAprovacao::business, AreaAprovacao::marketing, AreaAprovacao::techDesign}) {
                const QString code = AreaAprovacaoX::code(area);
                AppStart::runDetached(showAreaApprovalPanel(page, area, id, {}, QStringLiteral("Sign-off"), admin));
                inspect(QStringLiteral("area panel ") + id + QLatin1Char('/') + code);
                nav()->closeAllOverlays();
                panel(QStringLiteral("budget ") + id + QLatin1Char('/') + code, new BudgetPanel(id, code, page));
            }
            panel(QStringLiteral("agenda ") + id, new AgendaBuilder(id, true, page));
            if (const auto booking = bookingOf(id))
                panel(QStringLiteral("reschedule ") + id, new RescheduleDrawer(*booking, {}, {}, page));
        }
        for (const QJsonValue &type : {QJsonValue(QStringLiteral("ORVELA_VISIT")), QJsonValue(QStringLiteral("EVENT"))}) {
            QuestionnaireDrawer::Inputs inputs;
            inputs.engagementType = type.toString();
            panel(QStringLiteral("questionnaire ") + type.toString(), new QuestionnaireDrawer(inputs, page));
        }
        FitAssessmentDrawer::Inputs fit;
        panel(QStringLiteral("fit"), new FitAssessmentDrawer(fit, page));
        signOut();
        QVERIFY2(offenders.isEmpty(), qPrintable(offenders.join(QLatin1Char('\n'))));
        int seen = 0;
        for (auto it = seenPerStop.cbegin(); it != seenPerStop.cend(); ++it)
            if (it.key().startsWith(QLatin1String("area panel")) || it.key().startsWith(QLatin1String("budget")))
                seen += it.value();
        QVERIFY(seen > 0);
    }
};

QTEST_MAIN(TestMarkupWalk)
#include "tst_markup_walk.moc"
