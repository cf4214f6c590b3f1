// Renders the booking screens and dialogs into PNGs next to the test binary (wide and
// narrow, dark and light, English and Portuguese) for a look by eye. Checks that every
// glyph they draw exists in the icon font.
#include "bookings/review_standin.h"
#include "l10n/l10n.h"
#include "providers/theme_provider.h"
#include "router/fake_session.h"
#include "screens/bookings/approvals_screen.h"
#include "screens/bookings/booking_details_screen.h"
#include "screens/bookings/image_viewer_screen.h"
#include "screens/bookings/my_bookings_screen.h"
#include "screens/bookings/reschedule_drawer.h"
#include "services/api_service.h"
#include "services/shell/ui/drawer_service.h"
#include "services/token_storage.h"
#include "services/ui/router/root_navigator.h"
#include "services/ui/router/route_table.h"
#include "services/ui/router/router_animations.h"
#include "support/test_support.h"
#include "support/fake_credential_store.h"
#include "support/standin_fixture.h"
#include "widgets/bookings/add_to_calendar_sheet.h"
#include "widgets/calendar/slot_picker_content.h"
#include "widgets/common/adaptive_panel.h"
#include "widgets/common/adaptive_panel_modal.h"
#include "widgets/common/icon.h"
#include "widgets/common/reason_dialog.h"
#include "widgets/common/theme.h"
#include "widgets/common/toast_notification.h"

#include <QToolButton>
#include <QAbstractButton>
#include <QApplication>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QtTest>

using testsupport::runTask;

// Walks through the booking screens in one long pass per language, theme and width, saving a PNG
// at each stop, and separately measures the icon glyphs. One server and one service are set up in
// initTestCase and shared by all rows, so a change to a stored booking would show in later
// pictures. Within a pass each overlay is opened, waited for, saved, closed and waited out before
// the next one, because a leftover panel would cover the following picture. The pictures are not
// compared with anything; the test fails only when a widget does not appear or go away, or a file
// cannot be saved.
class TestReviewScreenshots : public QObject
{
    Q_OBJECT

    std::unique_ptr<testsupport::StandinFixture> fx;
    // Shared with the server as its handler, and kept here so that tests can sign in and read
    // bookings without going through HTTP.
    std::shared_ptr<standin::StandinService> service;

    // The provider offers a toggle, so it is called only when the mode differs. The theme is
    // applied in either case, which also covers a first row whose mode already matches.
    void setDark(bool dark)
    {
        if (ThemeProvider::instance().isDark() != dark)
            ThemeProvider::instance().toggleTheme();
        ThemeProvider::instance().applyTo(*qApp);
    }

    // Changes only the user the service sees. The router's FakeSession keeps its own role.
    void signInAs(const QString &login)
    {
        const QString token = reviewtest::signIn(*service, login);
        runTask(ApiService::instance().setSessionCookie(QStringLiteral("auth_session=") + token));
    }

private Q_SLOTS:
    void initTestCase()
    {
        QStandardPaths::setTestModeEnabled(true);
        Motion::setScale(0);
        RouterAnimations::setEnabled(false);
        AppTheme::installFonts();
        ToastNotification::setScheduler([](auto, QObject *, std::function<void()>) {});
        // Replaces the credential store with a fake one, so the run does not touch credentials
        // saved on the machine.
        TokenStorage::instance().setStore(std::make_shared<FakeCredentialStore>());
        fx = std::make_unique<testsupport::StandinFixture>();
        service = std::make_shared<standin::StandinService>();
        fx->server().setHandler(service);
        ApiService::instance().resetForTesting();
    }

    void glyphsExist()
    {
        // If the icon font is not there, the widths below would be measured in some other font and
        // mean nothing.
        QVERIFY(Icon::available());
        const QFontMetrics fm(Icon::font(24));
        for (const char *n : {"meeting_room", "info_outline", "watch", "check_circle_outline", "history", "event_note",
                              "error_outline", "inbox", "refresh", "event", "mail_outline", "file_download",
                              "chevron_right", "close", "image"}) {
            const QString g = Icon::glyph(QString::fromLatin1(n));
            // At size 24 a single icon is about as wide as its size, so 40 leaves room for it,
            // while a name drawn as separate letters would be wider.
            QVERIFY2(fm.horizontalAdvance(g) < 40, n);
        }
    }

    void screens_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<bool>("dark");
        QTest::addColumn<int>("width");
        QTest::newRow("en dark wide") << "en" << true << 1280;
        QTest::newRow("pt light wide") << "pt" << false << 1280;
        QTest::newRow("en light narrow") << "en" << false << 480;
        QTest::newRow("en dark 900") << "en" << true << 900;
        QTest::newRow("ta dark narrow") << "ta" << true << 480;
    }
    void screens()
    {
        QFETCH(QString, language);
        QFETCH(bool, dark);
        QFETCH(int, width);
        L10n::setLanguage(language);
        setDark(dark);
        // Makes the file names differ between rows: the first row gives "en_dark_1280" and so
        // "bookings_my_en_dark_1280.png".
        const QString tag = QStringLiteral("%1_%2_%3").arg(language, dark ? "dark" : "light").arg(width);
        FakeSession session;
        session.signIn(QStringLiteral("MANAGER"));
        RouterConfig config = appRouterConfig();
        // The details drawer as the app makes it.
        config.shell.drawerContents[DrawerType::bookingDetails] = [](const QString &id, QScrollArea *scroll,
                                                                      std::function<void()> close) -> QWidget * {
            // The viewer is fixed as an admin, whatever role the router session has, so the drawer
            // is drawn as an admin sees it.
            return new BookingDetailsScreen(id, [] { return BookingDetails::Viewer{"ADMIN", "u-admin"}; }, scroll,
                                            std::move(close));
        };
        // The configuration is moved in here, so the drawer entry has to be added before this
        // line.
        RootNavigator nav(&session, std::move(config));
        nav.resize(width, 800);
        nav.show();
        nav.go(QStringLiteral("/app/book"));
        signInAs("ueli.user");
        nav.go(QStringLiteral("/app/my-bookings"));
        // The cast gives null if the router landed on some other kind of page, and the next check
        // then stops the test.
        auto *mine = qobject_cast<BookingListScreen *>(nav.currentPage());
        QVERIFY(mine);
        // Waits only for loading to end. An empty or failed list would pass too and is left to the
        // eye.
        QTRY_VERIFY(mine->shownView() != u"loading");
        QVERIFY(testsupport::saveScreenshot(&nav, QStringLiteral("bookings_my_%1.png").arg(tag)));
        // The new cookie must be set before the page is opened, so that the queue is requested as
        // the admin.
        signInAs("ana.admin");
        nav.go(QStringLiteral("/app/pending"));
        auto *queue = qobject_cast<BookingListScreen *>(nav.currentPage());
        QVERIFY(queue);
        QTRY_VERIFY(queue->shownView() != u"loading");
        QVERIFY(testsupport::saveScreenshot(&nav, QStringLiteral("bookings_approvals_%1.png").arg(tag)));

        // The details drawer over the list, scrolled down: its header stays on top.
        nav.go(QStringLiteral("/app/pending?bookingId=b-approved"));
        BookingDetailsScreen *details = nullptr;
        // The widget appears before its data, so the booking is awaited as well. It is only asked
        // for once the search has found a widget.
        QTRY_VERIFY((details = nav.findChild<BookingDetailsScreen *>()) && details->booking().has_value());
        // The scroll range used next depends on the finished layout, so the event loop gets 300 ms
        // to settle it.
        QTest::qWait(300);
        // A scroll area holds its content inside a viewport, so the area is the parent's parent.
        // If the cast fails, the picture simply shows the top of the drawer.
        if (auto *area = qobject_cast<QScrollArea *>(details->parentWidget() ? details->parentWidget()->parentWidget() : nullptr))
            area->verticalScrollBar()->setValue(area->verticalScrollBar()->maximum() / 2);
        QVERIFY(testsupport::saveScreenshot(&nav, QStringLiteral("bookings_details_drawer_%1.png").arg(tag)));
        nav.pop();
        QTRY_VERIFY(!nav.findChild<BookingDetailsScreen *>());

        auto dialog = ReasonDialog::show(&nav, L10n::tr("Cancel"), QStringLiteral("Cancel this booking. This can be used for approved bookings that need to be cancelled."),
                                         QStringLiteral("Cancellation Reason *"), QStringLiteral("Explain why this booking is cancelled..."),
                                         1000, true, QStringLiteral("Cancel Booking"));
        ReasonDialog *rd = nullptr;
        QTRY_VERIFY((rd = nav.findChild<ReasonDialog *>()));
        rd->field()->setPlainText(QStringLiteral("Too"));
        QVERIFY(testsupport::saveScreenshot(&nav, QStringLiteral("bookings_reason_%1.png").arg(tag)));
        AdaptivePanel::close(rd);
        QTRY_VERIFY(!nav.findChild<ReasonDialog *>());

        DadosDoCompromisso d;
        d.title = QStringLiteral("Orvela Visit");
        d.date = QDate(2025, 3, 7);
        d.start = QStringLiteral("09:30");
        auto sheet = mostrarAdicionarAoCalendario(&nav, QStringLiteral("b-approved"), d);
        detail::Sheet *sheetWidget = nullptr;
        QTRY_VERIFY((sheetWidget = nav.findChild<detail::Sheet *>()));
        QVERIFY(testsupport::saveScreenshot(&nav, QStringLiteral("bookings_calendar_sheet_%1.png").arg(tag)));
        AdaptivePanel::close(sheetWidget);
        QTRY_VERIFY(!nav.findChild<detail::Sheet *>());

        // Read with the requester's own token, while the app's cookie still belongs to ana.admin.
        const QJsonObject raw = reviewtest::object(
            reviewtest::call(*service, "GET", "/api/bookings/b-need-reschedule", {}, reviewtest::signIn(*service, "ueli.user")));
        // The factory holds its own copy of the JSON, so it does not depend on when the panel
        // calls it. No callback is passed, as nothing is confirmed here.
        auto drawerPanel = showAdaptivePanel(&nav, [raw]() -> QWidget * {
            return new RescheduleDrawer(Booking::fromJson(raw), {}, {});
        });
        RescheduleDrawer *rd2 = nullptr;
        QTRY_VERIFY((rd2 = nav.findChild<RescheduleDrawer *>()));
        QVERIFY(testsupport::saveScreenshot(&nav, QStringLiteral("bookings_reschedule_%1.png").arg(tag)));
        // Filled in by hand, so no availability request is needed. One period is available and the
        // other is not, which puts both card states in the same picture.
        SlotPickerContent::Config req;
        req.date = QDate(2025, 3, 7);
        req.subtitle = QStringLiteral("Orvela Visit (2-4h)");
        req.engagementType = QStringLiteral("ORVELA_VISIT");
        req.isDark = dark;
        req.allPeriods = {AvailablePeriod::fromJson({{"period", "MORNING"}, {"label", "Morning"}, {"startTime", "09:00"}, {"available", true}}),
                          AvailablePeriod::fromJson({{"period", "AFTERNOON"}, {"label", "Afternoon"}, {"startTime", "14:00"}, {"available", false}})};
        AdaptivePanel *pickerPanel = SlotPickerContent::open(rd2, req);
        QTRY_VERIFY(nav.findChild<SlotPickerContent *>());
        nav.findChild<QAbstractButton *>("periodCard-MORNING")->click();
        QVERIFY(testsupport::saveScreenshot(&nav, QStringLiteral("bookings_slot_picker_%1.png").arg(tag)));
        // The picker was opened from the drawer, so it is closed first.
        pickerPanel->closeWith();
        AdaptivePanel::close(rd2);
        QTRY_VERIFY(!nav.findChild<RescheduleDrawer *>());

        // Nothing is expected to answer at these loopback addresses, so loading fails without a
        // network. Index 1 is the second picture, and page(1) is awaited until it reports failure,
        // so that the picture shows the error state.
        auto viewer = ImageViewerScreen::show(&nav, {QStringLiteral("http://127.0.0.2:1/missing.png"),
                                                     QStringLiteral("http://127.0.0.2:1/b.jpg"),
                                                     QStringLiteral("http://127.0.0.2:1/c.jpg")}, 1);
        ImageViewerScreen *v = nullptr;
        QTRY_VERIFY((v = nav.findChild<ImageViewerScreen *>()));
        QTRY_VERIFY(v->page(1).failed);
        QVERIFY(testsupport::saveScreenshot(&nav, QStringLiteral("bookings_image_viewer_%1.png").arg(tag)));
        v->closeButton()->click();
        QTRY_VERIFY(!nav.findChild<ImageViewerScreen *>());
        // The language is set for the whole process, so it is put back for whatever runs after the
        // last row.
        L10n::setLanguage(QStringLiteral("en"));
    }
};

QTEST_MAIN(TestReviewScreenshots)
#include "tst_review_screenshots.moc"
