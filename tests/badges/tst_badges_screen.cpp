// The badges screen of a booking: title, carousel and page line, the four actions with
// the platform's print and share layers faked, and the access badge's own actions.
#include "app_start.h"
#include "badges/badge_fakes.h"
#include "config/guest_pages_config.h"
#include "l10n/l10n.h"
#include "screens/badges/badges_screen.h"
#include "support/standin_fixture.h"
#include "widgets/badges/access_badge.h"
#include "widgets/common/theme.h"
#include "utils/error_message.h"
#include "widgets/common/adaptive_panel_modal.h"
#include "widgets/common/toast_notification.h"

#include <QJsonArray>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPrintDialog>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QPushButton>
#include <QToolButton>
#include <QSignalSpy>
#include <QWheelEvent>
#include <QtTest>

#include <algorithm>
#include <cmath>

namespace {

// Everything but the attendees and the organisation is fixed, and the tests spell out names made
// from these values, such as the date 2026-03-10 in a file name. Without the organisation its key
// is left out altogether, which makes the badges fall back to "Harbour Ltd".
Booking bookingWith(const QJsonArray &attendees, bool withOrganisation = true)
{
    QJsonObject o{{"id", "bk-1234567890"}, {"date", "2026-03-10T00:00:00.000Z"}, {"startTime", "14:00"},
                  {"duration", "TWO_HOURS"}, {"status", "APPROVED"}, {"companyName", "Harbour Ltd"},
                  {"createdById", "u-user"}, {"createdAt", "2026-01-01T00:00:00.000Z"},
                  {"updatedAt", "2026-01-01T00:00:00.000Z"}, {"attendees", attendees}};
    if (withOrganisation)
        o.insert("organizationName", "Harbour Group");
    return Booking::fromJson(o);
}

// The short code AN1 is what ends Ann's public link (/b/AN1) in the copy and share checks.
const QJsonObject kAnn{{"id", "a-1"}, {"shortCode", "AN1"}, {"name", "Ann Marie One"}, {"email", "a@x.example"}};
// Ben has a role, which his badge shows as the position "Guest".
const QJsonObject kBen{{"id", "a-2"}, {"name", "Ben Two"}, {"email", "b@x.example"}, {"role", "Guest"}};

// The toast text of a local failure: the one error function's words for it.
QString failureText(const char *prefix, const char *what)
{
    // The text of what must match the words the fake layer fails with. It goes through the same
    // error function as the screen's own message, so the tests need not repeat that function's
    // wording.
    return L10n::trArgs(prefix, {mensagemDeErro(std::runtime_error(what), ServiceMessage::asItStands)});
}

// The search starts at the top-level window and not at w, so a toast is found wherever in the
// window it was placed, even outside the widget that caused it.
QStringList toastsOn(QWidget *w)
{
    QStringList out;
    for (ToastCard *card : w->window()->findChildren<ToastCard *>())
        out << card->message();
    return out;
}

// Drives one action to its end, so the caller can read the fakes' records on the next line. It
// does not suit an action that waits for a click the test itself has yet to make; those are
// started with AppStart::runDetached. A task can only be moved, hence the std::move.
void run(QCoro::Task<void> task)
{
    testsupport::runTask(std::move(task));
}

} // namespace

// Qt Test calls init before and cleanup after each test and each data row, so every row has its
// own window and fakes. A test opens a screen on the window, runs its actions or clicks its
// buttons, then reads what the fakes recorded. Tests of the system print dialog take the fake
// printer out again by setting a null instance.
class TestBadgesScreen : public QObject
{
    Q_OBJECT

    std::shared_ptr<FakePrinter> printer;
    // The test holds the same object as the installed layer, so it can read the records and can
    // turn on fail halfway through a test.
    std::shared_ptr<FakeShare> share;
    // Parent of the screens and badges the tests create, and so their owner: resetting it deletes
    // them.
    std::unique_ptr<QWidget> window;

    // The window owns the screen, so callers do not delete it, except where the deletion is the
    // thing being tested. It can be called only between init and cleanup, while the window exists.
    BadgesScreen *open(const Booking &booking)
    {
        auto *screen = new BadgesScreen(booking, window.get());
        screen->resize(480, 860);
        window->show();
        return screen;
    }

private Q_SLOTS:
    void initTestCase()
    {
        AppTheme::installFonts();
        Motion::setScale(0); // animations end at once unless a test times them
    }
    void init()
    {
        // The language is global and the tests compare English texts, so it is set anew for each
        // one.
        L10n::setLanguage(QStringLiteral("en"));
        printer = std::make_shared<FakePrinter>();
        share = std::make_shared<FakeShare>();
        DocumentPrinter::setInstance(printer);
        Share::setInstance(share);
        window = std::make_unique<QWidget>();
        window->resize(480, 860);
    }
    void cleanup()
    {
        // The window goes first, so the screens are destroyed while the print and share layers
        // they were opened with are still installed.
        window.reset();
        DocumentPrinter::setInstance(nullptr);
        Share::setInstance(nullptr);
    }

    // With a single badge there is nothing to page through and no "all" to download, so the dots
    // and that button are not created at all. The file name takes the person's name with the space
    // turned into a hyphen: "Ben Two" gives badge-Ben-Two.pdf.
    void oneAttendee()
    {
        BadgesScreen *screen = open(bookingWith({kBen}, false));
        QCOMPARE(screen->findChild<QLabel *>("badgesTitle")->text(), QStringLiteral("Badge"));
        QVERIFY(!screen->findChild<QWidget *>("badgePageDots"));
        QVERIFY(!screen->findChild<QPushButton *>("badgesDownloadAll"));
        QCOMPARE(screen->badges().size(), 1);
        QCOMPARE(screen->badges().first()->badge().company, QStringLiteral("Harbour Ltd"));
        QCOMPARE(BadgeRules::positionText(screen->badges().first()->badge()), QStringLiteral("Guest"));
        run(screen->downloadCurrent());
        QCOMPARE(share->fileNames, QStringList{QStringLiteral("badge-Ben-Two.pdf")});
    }

    void twoAttendeesFollowTheSwipe()
    {
        BadgesScreen *screen = open(bookingWith({kAnn, kBen}));
        QCOMPARE(screen->findChild<QLabel *>("badgesTitle")->text(), QStringLiteral("Badges (2)"));
        QVERIFY(screen->findChild<QWidget *>("badgePageDots"));
        QCOMPARE(screen->findChild<QLabel *>("badgesCurrentName")->text(), QStringLiteral("Ann Marie One"));
        QCOMPARE(screen->findChild<QLabel *>("badgesPosition")->text(), QStringLiteral("1 of 2"));
        QCOMPARE(screen->findChild<QPushButton *>("badgesPrintAll")->text(), QStringLiteral("Print all (2)"));
        // The current badge is the larger one.
        QVERIFY(screen->badges()[0]->width() > screen->badges()[1]->width());

        // The key goes to the screen itself, so this test needs neither an active window nor the
        // focus on a badge.
        QTest::keyClick(screen, Qt::Key_Right);
        QCOMPARE(screen->currentIndex(), 1);
        QCOMPARE(screen->findChild<QLabel *>("badgesPosition")->text(), QStringLiteral("2 of 2"));
        QVERIFY(screen->badges()[1]->width() > screen->badges()[0]->width());
        run(screen->printCurrent());
        // A single badge prints under the general job name "Document", unlike its download, which
        // carries the person's name.
        QCOMPARE(printer->jobs, QStringList{QStringLiteral("Document")});
        run(screen->downloadCurrent());
        // Ben's name and not Ann's shows that the action follows the page in front and not the
        // first attendee.
        QCOMPARE(share->fileNames, QStringList{QStringLiteral("badge-Ben-Two.pdf")});
        QTest::keyClick(screen, Qt::Key_Right); // past the last page stays on it
        QCOMPARE(screen->currentIndex(), 1);
    }

    // Pages slide to the new one (220 ms) and the dots follow (200 ms).
    void carouselSlides()
    {
        Motion::setScale(1);
        BadgesScreen *screen = open(bookingWith({kAnn, kBen}));
        QTest::keyClick(screen, Qt::Key_Right);
        QCOMPARE(screen->currentIndex(), 1);
        // Read straight after the key, before the event loop has had time to finish the animation:
        // the index is already 1 while the slide and the dots are still on their way from 0 to 1.
        QVERIFY(screen->slidePosition() < 1.0);
        QVERIFY(screen->dotPosition() < 1.0);
        QTRY_COMPARE(screen->slidePosition(), 1.0);
        QTRY_COMPARE(screen->dotPosition(), 1.0);
        QVERIFY(screen->badges()[1]->width() > screen->badges()[0]->width());
        // The scale is set once for the whole class, not in init, so it has to be put back here
        // for the tests that follow.
        Motion::setScale(0);
    }

    // The file is the job name plus the booking's date: "badges-Harbour Group" becomes
    // "badges-Harbour Group-2026-03-10.pdf". The space inside the name stays here, whereas the
    // file of a single badge has hyphens.
    void allBadgesUseTheOrganisation_data()
    {
        QTest::addColumn<bool>("withOrganisation");
        QTest::addColumn<QString>("job");
        QTest::addColumn<QString>("file");
        QTest::newRow("organisation") << true << "badges-Harbour Group" << "badges-Harbour Group-2026-03-10.pdf";
        QTest::newRow("company only") << false << "badges-Harbour Ltd" << "badges-Harbour Ltd-2026-03-10.pdf";
    }
    void allBadgesUseTheOrganisation()
    {
        QFETCH(bool, withOrganisation);
        QFETCH(QString, job);
        QFETCH(QString, file);
        BadgesScreen *screen = open(bookingWith({kAnn, kBen}, withOrganisation));
        run(screen->printAll());
        run(screen->downloadAll());
        QCOMPARE(printer->jobs, QStringList{job});
        QCOMPARE(share->fileNames, QStringList{file});
        // A PDF begins with these four characters, so a real document reached the share layer and
        // not just a file name.
        QVERIFY(share->files.first().startsWith("%PDF"));
    }

    void busyDisablesTheActions()
    {
        BadgesScreen *screen = open(bookingWith({kAnn, kBen}));
        QSignalSpy busy(screen, &BadgesScreen::busyChanged);
        bool sawDisabled = false;
        // The buttons must be looked at inside the signal, because by the time run returns they
        // are enabled again. The slot runs within the emit, so they have to be disabled already
        // when it is called with true.
        connect(screen, &BadgesScreen::busyChanged, this, [&](bool on) {
            if (on)
                sawDisabled = !screen->findChild<QPushButton *>("badgesPrint")->isEnabled()
                              && !screen->findChild<QPushButton *>("badgesDownloadAll")->isEnabled();
        });
        run(screen->printAll());
        // Exactly two signals: one as the action begins and one as it ends.
        QCOMPARE(busy.size(), 2);
        QVERIFY(sawDisabled);
        QVERIFY(screen->findChild<QPushButton *>("badgesPrint")->isEnabled());
    }

    void failuresAreShown()
    {
        BadgesScreen *screen = open(bookingWith({kAnn, kBen}));
        printer->fail = true;
        share->fail = true;
        run(screen->printAll());
        run(screen->downloadAll());
        run(screen->printCurrent());
        run(screen->downloadCurrent());
        const QStringList toasts = toastsOn(screen);
        // printAll and printCurrent fail with the same message, and so do the two downloads. Four
        // failures therefore give two pairs of equal toasts, and a count of 1 would mean that one
        // action failed in silence.
        QCOMPARE(toasts.count(failureText("Could not print badges: %s", "printer on fire")), 2);
        QCOMPARE(toasts.count(failureText("Could not export badges: %s", "disk full")), 2);
        QVERIFY(!screen->isBusy());
    }

    void noAttendeesOffersNothing()
    {
        BadgesScreen *screen = open(bookingWith({}));
        QVERIFY(screen->findChild<QWidget *>("badgesEmpty"));
        QVERIFY(!screen->findChild<QPushButton *>("badgesPrint"));
        // Called directly, since there is no button to click: the action itself must also finish
        // without a job when the booking has no attendees.
        run(screen->printAll());
        QVERIFY(printer->jobs.isEmpty());
    }

    void badgeActionsShareCopyAndPrint()
    {
        // The address ends in a slash on purpose: the link expected below has a single slash
        // before "b/AN1", so the two must not be joined into a double one.
        qputenv("ORVELA_PUBLIC_WEB_URL", "https://guests.example/");
        const Booking booking = bookingWith({kAnn});
        auto *badge = new AccessBadge(BadgeRules::forAttendee(booking.attendees()->first(), booking), false, true,
                                      window.get());
        badge->resize(400, int(AccessBadge::alturaPara(400)));
        window->show();
        QCOMPARE(AccessBadge::alturaPara(200), 289.0);
        // Width 200 gives 289, but the height does not simply grow with the width: a width of 0
        // still gets 58, and 900, which at the same rate would give 1300.5, stops at 520.
        QCOMPARE(AccessBadge::alturaPara(0), 58.0);
        QCOMPARE(AccessBadge::alturaPara(900), 520.0);

        QTest::mouseClick(badge->findChild<QPushButton *>("badgeCopyButton"), Qt::LeftButton);
        QCOMPARE(share->copied, QStringList{QStringLiteral("https://guests.example/b/AN1")});
        QTest::mouseClick(badge->findChild<QPushButton *>("badgeShareButton"), Qt::LeftButton);
        QCOMPARE(share->texts, QStringList{QStringLiteral("Orvela Access Ticket\nAnn Marie One - Harbour Group\n"
                                                          "https://guests.example/b/AN1")});
        // Print goes through the preview of both sides: its close prints nothing,
        // "Print now" prints the badge.
        const auto preview = [this] { return window->findChild<QWidget *>(QStringLiteral("badgePrintPreview")); };
        // handlePrint waits for an answer from the preview, and the answer is a click made further
        // down. Started detached, it lets the test go on to that click.
        AppStart::runDetached(badge->handlePrint());
        QTRY_VERIFY(preview());
        QVERIFY(preview()->findChild<AccessBadge *>(QStringLiteral("badgePreviewFront")));
        QVERIFY(preview()->findChild<QWidget *>(QStringLiteral("badgeBackSide")));
        preview()->findChild<QToolButton *>(QStringLiteral("badgePreviewClose"))->click();
        QTRY_VERIFY(!preview() || !preview()->isVisible());
        // Gives a print started by mistake a moment to be recorded; checked at once, an empty list
        // would prove little.
        QTest::qWait(50);
        QVERIFY(printer->jobs.isEmpty());
        // The old preview must be deleted, not just hidden, before the next print: preview()
        // searches by name and could otherwise return the closed one.
        QTRY_VERIFY(!preview());
        AppStart::runDetached(badge->handlePrint());
        QTRY_VERIFY(preview());
        preview()->findChild<QPushButton *>(QStringLiteral("badgePrintNow"))->click();
        QTRY_COMPARE(printer->jobs, QStringList{QStringLiteral("Document")});

        // Turned on only now, as the copy and share above had to succeed.
        share->fail = true;
        QTest::mouseClick(badge->findChild<QPushButton *>("badgeCopyButton"), Qt::LeftButton);
        QVERIFY(toastsOn(badge).contains(failureText("Error copying link: %s", "clipboard busy")));
        // The environment belongs to the whole process, so the address would otherwise reach the
        // tests that run later.
        qunsetenv("ORVELA_PUBLIC_WEB_URL");
    }

    // The system print dialog: cancelling it, or the dialog going without an answer,
    // leaves the screen ready again; the screen going (sign-out) closes its dialog, so
    // nobody prints the previous user's badges.
    void printDialogEndsEveryWay_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("cancelled") << "cancel";
        QTest::newRow("dialog destroyed") << "destroy";
        QTest::newRow("screen closed") << "screen";
    }
    void printDialogEndsEveryWay()
    {
        QFETCH(QString, how);
        DocumentPrinter::setInstance(nullptr); // the system layer
        // A QPointer turns null when the screen is deleted, which the last row does; the checks at
        // the end depend on that.
        QPointer<BadgesScreen> screen = open(bookingWith({kAnn, kBen}));
        bool done = false;
        // The screen and the flag are parameters, not captures: parameters are copied into the
        // coroutine's frame, while captures live in the lambda object, a temporary that is gone
        // once the coroutine has first suspended. After the wait only the flag is touched, since
        // the screen may no longer exist.
        AppStart::runDetached([](QPointer<BadgesScreen> s, bool *flag) -> QCoro::Task<void> {
            auto printing = s->printCurrent();
            co_await std::move(printing);
            *flag = true;
        }(screen, &done));
        QPointer<QPrintDialog> dialog;
        // The assignment is repeated on each try until the dialog turns up; the inner pair of
        // brackets marks it as an intended assignment and not a comparison.
        QTRY_VERIFY((dialog = window->findChild<QPrintDialog *>(QStringLiteral("documentPrintDialog"))));
        QVERIFY(screen->isBusy());
        if (how == u"cancel")
            dialog->reject();
        else if (how == u"destroy")
            delete dialog.data();
        else
            delete screen.data();
        // Whichever way it ends, the waiting print must resume and finish, even when the screen
        // that started it has been deleted.
        QTRY_VERIFY(done);
        QTRY_VERIFY(!dialog);
        // In the "screen closed" row there is no screen left to look at; the other two must find
        // it idle, with its button enabled and the progress hidden.
        if (screen) {
            QVERIFY(!screen->isBusy());
            QVERIFY(screen->findChild<QPushButton *>("badgesPrint")->isEnabled());
            QVERIFY(!screen->findChild<QWidget *>("badgesProgress")->isVisible());
        }
    }

    // "Print all" names the job after the organisation, whole: a name ending in "S.A."
    // keeps its letters when the dialog proposes a file for it.
    void printAllProposesTheWholeName()
    {
        DocumentPrinter::setInstance(nullptr); // the system layer
        // Built by hand because bookingWith has fixed names, and this test needs one with dots and
        // accented letters.
        QJsonObject o{{"id", "bk-1234567890"}, {"date", "2026-03-10T00:00:00.000Z"}, {"startTime", "14:00"},
                      {"duration", "TWO_HOURS"}, {"status", "APPROVED"}, {"companyName", "Ribeirão Têxtil S.A."},
                      {"organizationName", "Ribeirão Têxtil S.A."}, {"createdById", "u-user"},
                      {"createdAt", "2026-01-01T00:00:00.000Z"}, {"updatedAt", "2026-01-01T00:00:00.000Z"},
                      {"attendees", QJsonArray{kAnn, kBen}}};
        QPointer<BadgesScreen> screen = open(Booking::fromJson(o));
        bool done = false;
        AppStart::runDetached([](QPointer<BadgesScreen> s, bool *flag) -> QCoro::Task<void> {
            auto printing = s->printAll();
            co_await std::move(printing);
            *flag = true;
        }(screen, &done));
        QPointer<QPrintDialog> dialog;
        QTRY_VERIFY((dialog = window->findChild<QPrintDialog *>(QStringLiteral("documentPrintDialog"))));
        QCOMPARE(dialog->printer()->docName(), QStringLiteral("badges-Ribeirão Têxtil S.A."));
        // The field is found by its object name inside the dialog, so this needs a dialog made of
        // Qt widgets.
        auto *file = dialog->findChild<QLineEdit *>(QStringLiteral("filename"));
        QVERIFY(file);
        // The two dots are right: one ends "S.A." and the other begins the extension. Taking the
        // name only up to its first dot would propose "badges-Ribeirão Têxtil S.pdf".
        QCOMPARE(QFileInfo(file->text()).fileName(), QStringLiteral("badges-Ribeirão Têxtil S.A..pdf"));
        dialog->reject();
        // The print must end before the test returns, because the coroutine writes to the local
        // done.
        QTRY_VERIFY(done);
    }

    // What the system print dialog sends to the printer (a high-resolution device, here
    // told to write a file) reads exactly like the document "Download" saves: letter-
    // spaced captions stay whole words at the printer's resolution, on the front and on
    // the back (printed upside down above the fold).
    void printedSheetReadsLikeTheDownload_data()
    {
        QTest::addColumn<bool>("all");
        QTest::newRow("Print") << false;
        QTest::newRow("Print all") << true;
    }
    void printedSheetReadsLikeTheDownload()
    {
        QFETCH(bool, all);
        // The check needs this external tool. Without it the run stops with qFatal rather than
        // skipping, so a missing install cannot pass for a success.
        const QString pdftotext = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
        if (pdftotext.isEmpty())
            qFatal("pdftotext is missing: install poppler-utils (scripts/install-deps)");
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        // One face of the sheet: the front below the fold, the back above it.
        const auto textOf = [&](const QString &pdf, int top) {
            QProcess p;
            // An A4 page is about 595 by 842 points, so 421 is half its height: top 0 cuts out the
            // upper half and 421 the lower. The final "-" sends the text to standard output.
            p.start(pdftotext, {QStringLiteral("-raw"), QStringLiteral("-x"), QStringLiteral("0"), QStringLiteral("-y"),
                                QString::number(top), QStringLiteral("-W"), QStringLiteral("596"), QStringLiteral("-H"),
                                QStringLiteral("421"), pdf, QStringLiteral("-")});
            if (!p.waitForFinished(60000) || p.exitCode() != 0)
                qFatal("pdftotext failed on %s", qPrintable(pdf));
            return QString::fromUtf8(p.readAllStandardOutput());
        };
        // Each word of a face with its box, in points: letters that drift apart in print
        // widen a word's box even where the text still reads the same. (pdftotext gives
        // the boxes of the whole page, so the face is picked out here.)
        const auto wordsOf = [&](const QString &pdf, int top) {
            QProcess p;
            p.start(pdftotext, {QStringLiteral("-bbox"), pdf, QStringLiteral("-")});
            if (!p.waitForFinished(60000) || p.exitCode() != 0)
                qFatal("pdftotext failed on %s", qPrintable(pdf));
            // Five captures: the four edges of the box, then the word. The pattern is static, so
            // it is built once for all the calls.
            static const QRegularExpression word(QStringLiteral(
                R"re(<word xMin="([-\d.]+)" yMin="([-\d.]+)" xMax="([-\d.]+)" yMax="([-\d.]+)">([^<]*)</word>)re"));
            QList<std::pair<QString, QRectF>> out;
            // Splitting at each page keeps the words of different pages apart, as positions start
            // again on every page. The piece before the first page holds no words and adds
            // nothing.
            const QStringList pages = QString::fromUtf8(p.readAllStandardOutput()).split(QStringLiteral("<page "));
            for (const QString &page : pages) {
                QList<std::pair<QString, QRectF>> words;
                for (const QRegularExpressionMatch &m : word.globalMatch(page)) {
                    const QRectF box(QPointF(m.captured(1).toDouble(), m.captured(2).toDouble()),
                                     QPointF(m.captured(3).toDouble(), m.captured(4).toDouble()));
                    // A word belongs to the half its centre lies in, and the range leaves out its
                    // lower end, so none counts twice: a box from 410 to 430 has its centre at 420
                    // and goes to the upper half.
                    if (box.center().y() >= top && box.center().y() < top + 421)
                        words.append({m.captured(5), box});
                }
                // In reading order: the printer may write a page's words in another order.
                std::sort(words.begin(), words.end(), [](const auto &a, const auto &b) {
                    // Tops are rounded to whole points so that words on one line stay together:
                    // 100.1 and 100.4 both become 100, and the left edge then decides. Unrounded,
                    // the tiny difference would put them out of order.
                    const qreal ay = std::round(a.second.top()), by = std::round(b.second.top());
                    return ay != by ? ay < by : a.second.left() < b.second.left();
                });
                out += words;
            }
            return out;
        };

        QPointer<BadgesScreen> screen = open(bookingWith({kAnn, kBen}));
        // The download comes first, through the fake share layer, and gives the document the
        // printed one is measured against.
        run(all ? screen->downloadAll() : screen->downloadCurrent());
        QCOMPARE(share->files.size(), 1);
        const QString saved = dir.filePath(QStringLiteral("saved.pdf"));
        {
            // The inner block closes the file, and so writes out its last bytes, before pdftotext
            // opens it.
            QFile f(saved);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(share->files.first());
        }

        DocumentPrinter::setInstance(nullptr); // the system layer
        bool done = false;
        AppStart::runDetached([](QPointer<BadgesScreen> s, bool everyone, bool *flag) -> QCoro::Task<void> {
            auto printing = everyone ? s->printAll() : s->printCurrent();
            co_await std::move(printing);
            *flag = true;
        }(screen, all, &done));
        QPointer<QPrintDialog> dialog;
        QTRY_VERIFY((dialog = window->findChild<QPrintDialog *>(QStringLiteral("documentPrintDialog"))));
        // Letter spacing goes wrong only at a printer's fine resolution, so the test first makes
        // sure the dialog really has a high-resolution printer.
        QCOMPARE(dialog->printer()->resolution(), QPrinter(QPrinter::HighResolution).resolution());
        const QString printed = dir.filePath(QStringLiteral("printed.pdf"));
        // With an output file set, the printer writes there and needs no real device. It has to be
        // set before the dialog is accepted, as printing starts after that.
        dialog->printer()->setOutputFileName(printed);
        // Ends the dialog with the accepted result directly, without a click on its print button.
        dialog->done(QDialog::Accepted);
        QTRY_VERIFY(done);
        QVERIFY(QFileInfo(printed).size() > 0);

        struct Face
        {
            const char *name;
            // Upper edge of the face's half of the page, in points, passed on to textOf and
            // wordsOf.
            int top;
            QList<const char *> captions;
        };
        // The front is in the lower half and the back in the upper one, so their tops are 421 and
        // 0.
        const QList<Face> faces = {
            {"front", 421, {"ACCESS TICKET", "VISITOR", "AUTHORIZED ACCESS", "POSITION", "COMPANY"}},
            {"back", 0, {"VISITOR INSTRUCTIONS", "Orvela São Paulo", "Present this badge at reception"}},
        };
        for (const Face &face : faces) {
            const QString printedText = textOf(printed, face.top);
            // The face's captions read as words (the upside-down back comes one word a
            // line), and the face reads as the saved one's.
            for (const char *caption : face.captions)
                QVERIFY2(printedText.simplified().contains(QString::fromUtf8(caption)),
                         qPrintable(QString::fromLatin1(face.name) + u' ' + QString::fromUtf8(caption) + u'\n' + printedText));
            const QString savedText = textOf(saved, face.top);
            // Here the text is compared as it stands, line breaks included, and both versions are
            // shown when they differ.
            QVERIFY2(printedText == savedText, qPrintable(QString::fromLatin1(face.name) + u'\n' + printedText + QStringLiteral("\n---\n") + savedText));
            // Word for word in the same places (within what a printer's dots round off).
            const auto printedWords = wordsOf(printed, face.top), savedWords = wordsOf(saved, face.top);
            const auto joined = [](const QList<std::pair<QString, QRectF>> &words) {
                QStringList out;
                for (const auto &w : words)
                    out << w.first;
                return out.join(u' ');
            };
            // Comparing the joined text first makes a missing or extra word fail here, before the
            // loop below reads the two lists side by side by the same index.
            QCOMPARE(joined(printedWords), joined(savedWords));
            for (qsizetype i = 0; i < printedWords.size(); ++i) {
                const auto &[word, box] = printedWords[i];
                const QRectF &want = savedWords[i].second;
                // The largest shift of the four edges decides: a box 0.1 points off on the left
                // and 0.3 on the right counts as 0.3 and fails the limit of 0.25.
                const qreal off = std::max({std::abs(box.left() - want.left()), std::abs(box.right() - want.right()),
                                            std::abs(box.top() - want.top()), std::abs(box.bottom() - want.bottom())});
                QVERIFY2(word == savedWords[i].first && off < 0.25,
                         qPrintable(QStringLiteral("%1: \"%2\" printed at %3..%4, saved \"%5\" at %6..%7")
                                        .arg(QString::fromLatin1(face.name), word)
                                        .arg(box.left())
                                        .arg(box.right())
                                        .arg(savedWords[i].first)
                                        .arg(want.left())
                                        .arg(want.right())));
            }
        }
    }

    // A tap on the badge opens the full-screen view once; taps on the badge inside it do
    // nothing, and a tap on its background closes it.
    void fullScreenBadgeTaps()
    {
        BadgesScreen *screen = open(bookingWith({kAnn}));
        AccessBadge *badge = screen->badges().first();
        // Lets pending events run, so the badge has its final place before the click is aimed at
        // its centre.
        QTest::qWait(0);
        QTest::mouseClick(badge, Qt::LeftButton, {}, badge->rect().center());
        const auto views = [this] { return window->findChildren<ModalOverlay *>(QStringLiteral("badgeFullScreen")); };
        QTRY_COMPARE(views().size(), 1);
        // The view may be deleted once it closes, and the last check has to be able to see that.
        QPointer<ModalOverlay> view = views().first();
        view->resize(window->size());
        auto *copy = view->findChild<AccessBadge *>(QStringLiteral("badgeFullScreenCard"));
        QVERIFY(copy);
        QVERIFY(!copy->opensFullScreen());
        QTest::mouseClick(copy, Qt::LeftButton, {}, copy->rect().center());
        // Gives a second view opened by mistake the time to appear before they are counted again.
        QTest::qWait(10);
        QCOMPARE(views().size(), 1);
        QVERIFY(!view->isClosing());
        // The copy zooms up to four times and pans no further than its edges.
        for (int i = 0; i < 40; ++i) {
            QWheelEvent wheel(copy->rect().center(), copy->mapToGlobal(copy->rect().center()), {}, QPoint(0, 120),
                              Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
            QApplication::sendEvent(copy, &wheel);
        }
        QCOMPARE(copy->zoom(), AccessBadge::kMaxZoom);
        QTest::mousePress(copy, Qt::LeftButton, {}, copy->rect().center());
        // Built by hand to carry the held left button along with a position 5000 pixels beyond the
        // centre on both axes. The pan must follow, so it is above 0, but must stop at the edge,
        // so it stays below 5000.
        QMouseEvent drag(QEvent::MouseMove, QPointF(copy->rect().center()) + QPointF(5000, 5000), copy->mapToGlobal(QPointF(copy->rect().center())),
                         Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(copy, &drag);
        QTest::mouseRelease(copy, Qt::LeftButton, {}, copy->rect().center());
        QVERIFY(copy->pan().x() > 0 && copy->pan().x() < 5000);
        QVERIFY(copy->pan().y() > 0 && copy->pan().y() < 5000);
        // Pressing, dragging and releasing must not count as a tap that opens another view.
        QCOMPARE(views().size(), 1);
        QTest::mouseDClick(copy, Qt::LeftButton, {}, copy->rect().center());
        // A double click undoes both at once: the zoom returns to 1 and the pan to the origin.
        QCOMPARE(copy->zoom(), 1.0);
        QCOMPARE(copy->pan(), QPointF());
        // The background: the layer's own corner, beside the badge.
        QWidget *backdrop = view->card();
        // Four pixels from the left edge at half height is beside the badge, so the tap lands on
        // the background.
        QTest::mouseClick(backdrop, Qt::LeftButton, {}, QPoint(4, backdrop->height() / 2));
        // The view may already be deleted or still be closing; both count as closed, and the null
        // test must come first.
        QTRY_VERIFY(!view || view->isClosing());
    }
};

QTEST_MAIN(TestBadgesScreen)
#include "tst_badges_screen.moc"
