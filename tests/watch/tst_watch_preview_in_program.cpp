// The watch preview in the assembled program, opened from the profile panel: the keys
// a person presses on the window reach the watch's faces through the painted device
// (they turn the faces, reach a face's controls with the focus ring showing and open
// the menu), and a language chosen in the watch's menu keeps the preview running on the
// face the person was on.
#include "journeys/journey_driver.h"
#include "providers/locale_provider.h"
#include "screens/watch/watch_app.h"
#include "screens/watch/watch_screen.h"
#include "l10n/date_format.h"
#include "services/watch/hora.h"
#include "widgets/watch/pulso_label.h"
#include "widgets/watch/chip_do_pulso.h"
#include "widgets/watch/titulo_de_face.h"
#include "widgets/watch/watch_device.h"
#include "widgets/watch/watch_intro.h"
#include "widgets/watch/watch_overlays.h"
#include "widgets/watch/watch_pager.h"

#include <QLabel>

using namespace journeys;

class TestWatchPreviewInProgram : public QObject, public JourneyProgram
{
    Q_OBJECT

    QPointer<WatchPreviewScreen> preview;

    WatchApp *app() const { return preview ? preview->app() : nullptr; }

    // A key pressed on the program's window, delivered the way the platform delivers
    // it: to whatever holds the window's keyboard.
    void key(Qt::Key k)
    {
        QTest::keyClick(window->windowHandle(), k);
        QCoreApplication::processEvents();
    }

    // Signs in, opens "My watch" from the profile panel and waits until its film is
    // over and its data in.
    void openWatchFromProfile(const QString &login = QStringLiteral("ana.admin"))
    {
        signIn(login);
        JOURNEY_STOP_ON_FAILURE();
        use(QStringLiteral("profileButton"));
        QWidget *profile = nullptr;
        QTRY_VERIFY((profile = named(QStringLiteral("profileDrawer"))));
        use(QStringLiteral("profileMyWatch"), {}, profile);
        QVERIFY(waitForRoute(QStringLiteral("/watch")));
        QTRY_VERIFY((preview = qobject_cast<WatchPreviewScreen *>(named(QStringLiteral("watchPreview")))));
        QSignalSpy loads(app(), &WatchApp::finishedLoading);
        QTRY_VERIFY_WITH_TIMEOUT(!app()->naIntro(), 10000);
        QTRY_VERIFY(loads.size() >= 5);
        settle();
    }

    int requestsTo(const QString &path) const
    {
        int n = 0;
        for (const standin::HttpRequest &r : fx->server().receivedRequests())
            n += r.path() == path ? 1 : 0;
        return n;
    }

    ChipDoPulso *chipLabelled(QWidget *within, const QString &label) const
    {
        for (auto *chip : within->findChildren<ChipDoPulso *>())
            if (chip->isVisible() && chip->fieldValues().rotulo == label)
                return chip;
        return nullptr;
    }

    // The watch's picker titled `title`, once it stands (the one before it may still be
    // leaving).
    SelectionScreen *picker(const QString &title) const
    {
        for (auto *p : app()->findChildren<SelectionScreen *>())
            if (p->isVisible() && p->accessibleName() == title)
                return p;
        return nullptr;
    }

    // A click on a chip of the watch, through the picture of the device, once the chip
    // is scrolled into view (as a person drags a long list).
    void tap(ChipDoPulso *chip)
    {
        QVERIFY(chip);
        for (QWidget *p = chip->parentWidget(); p; p = p->parentWidget())
            if (auto *area = qobject_cast<QScrollArea *>(p); area && area->widget() && area->widget()->isAncestorOf(chip))
                area->ensureWidgetVisible(chip, 8, 8);
        WatchDevice *device = preview->device();
        const QPoint inApp = chip->mapTo(app(), chip->rect().center());
        QTest::mouseClick(device->viewport(), Qt::LeftButton, {}, device->toViewport(inApp));
    }

private Q_SLOTS:
    void init() { startProgram(); }
    void cleanup() { stopProgram(); }

    // The keys pressed on the window reach the dial once the film is over: the arrows and
    // Page Up/Down turn the faces, with the ring round the dial; Tab reaches the face's controls with the ring showing, Space opens the
    // menu and Escape closes it; a turn from a control leaves the keyboard on the dial.
    void keysTurnTheFacesAndReachTheirControls()
    {
        openWatchFromProfile();
        JOURNEY_STOP_ON_FAILURE();
        WatchPages *pages = app()->pages();
        QCOMPARE(app()->pageIndex(), 0);
        key(Qt::Key_Right);
        QTRY_COMPARE(app()->pageIndex(), 1);
        QVERIFY(pages->hasFocus());
        QVERIFY(pages->showsFocusRing());
        key(Qt::Key_PageDown);
        QTRY_COMPARE(app()->pageIndex(), 2);
        key(Qt::Key_Left);
        QTRY_COMPARE(app()->pageIndex(), 1);
        key(Qt::Key_PageUp);
        QTRY_COMPARE(app()->pageIndex(), 0);
        for (int page = 1; page <= 4; ++page) {
            key(Qt::Key_PageDown);
            QTRY_COMPARE(app()->pageIndex(), page);
        }

        auto *menu = app()->face(4)->findChild<ChipDoPulso *>(QStringLiteral("watchMenuChip"));
        QVERIFY(menu);
        const QImage idle = menu->grab().toImage();
        for (int i = 0; i < 6 && !menu->hasFocus(); ++i)
            key(Qt::Key_Tab);
        QVERIFY2(menu->hasFocus(), qPrintable(testsupport::focusDescription()));
        // The ring: the capsule's top edge, in the accent.
        const QImage focused = menu->grab().toImage();
        const QColor edge = focused.pixelColor(focused.width() / 2, 3);
        QVERIFY2(edge.red() > 200 && edge.green() < 140, qPrintable(edge.name()));
        QVERIFY(idle.pixelColor(idle.width() / 2, 3).red() < 120);
        key(Qt::Key_Space);
        QTRY_VERIFY(picker(JourneyProgram::tr("Menu")));
        key(Qt::Key_Escape);
        QTRY_VERIFY(!picker(JourneyProgram::tr("Menu")));
        QCOMPARE(nav()->currentLocation(), QStringLiteral("/watch"));

        QVERIFY(menu->hasFocus());
        key(Qt::Key_Left);
        QTRY_COMPARE(app()->pageIndex(), 3);
        QVERIFY(pages->hasFocus());
        QVERIFY(pages->showsFocusRing());
    }

    // The keys pressed on the window work the watch's picker as they work its faces: Tab
    // goes round the picker's options and Enter, like Space, chooses the one with the
    // ring ("Rooms" moves to the Rooms face).
    void keysChooseInTheWatchsPicker_data()
    {
        QTest::addColumn<Qt::Key>("press");
        QTest::newRow("Enter") << Qt::Key_Return;
        QTest::newRow("Space") << Qt::Key_Space;
    }
    void keysChooseInTheWatchsPicker()
    {
        QFETCH(Qt::Key, press);
        openWatchFromProfile();
        JOURNEY_STOP_ON_FAILURE();
        for (int page = 1; page <= 4; ++page) {
            key(Qt::Key_PageDown);
            QTRY_COMPARE(app()->pageIndex(), page);
        }
        auto *menu = app()->face(4)->findChild<ChipDoPulso *>(QStringLiteral("watchMenuChip"));
        QVERIFY(menu);
        for (int i = 0; i < 6 && !menu->hasFocus(); ++i)
            key(Qt::Key_Tab);
        QVERIFY2(menu->hasFocus(), qPrintable(testsupport::focusDescription()));
        key(press);
        SelectionScreen *shown = nullptr;
        QTRY_VERIFY((shown = picker(JourneyProgram::tr("Menu"))));
        ChipDoPulso *rooms = chipLabelled(shown, JourneyProgram::tr("Rooms"));
        QVERIFY(rooms);
        for (int i = 0; i < 12 && !rooms->hasFocus(); ++i) {
            key(Qt::Key_Tab);
            QWidget *focused = app()->focusWidget();
            QVERIFY2(focused && (focused == shown || shown->isAncestorOf(focused)),
                     qPrintable(testsupport::focusDescription()));
        }
        QVERIFY2(rooms->hasFocus(), qPrintable(testsupport::focusDescription()));
        key(press);
        QTRY_VERIFY(!picker(JourneyProgram::tr("Menu")));
        QTRY_COMPARE(app()->pageIndex(), 2);
    }

    // A screen reader finds the watch's screen inside the preview page, once: the device
    // lists it, it leads back to the device, and the program has no second window for it.
    void theWatchScreenIsReadInsideThePage()
    {
        openWatchFromProfile();
        JOURNEY_STOP_ON_FAILURE();
        QHash<QAccessible::Id, int> counts;
        const QStringList wrong = testsupport::readAsScreenReader(window.get(), counts);
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join(u'\n')));
        QAccessibleInterface *device = QAccessible::queryAccessibleInterface(preview->device());
        QVERIFY(device);
        QCOMPARE(device->childCount(), 1);
        QAccessibleInterface *screen = device->child(0);
        QVERIFY(screen);
        QCOMPARE(screen->object(), app());
        QCOMPARE(screen->parent(), device);
        QAccessibleInterface *program = QAccessible::queryAccessibleInterface(qApp);
        QVERIFY(program);
        for (int i = 0; i < program->childCount(); ++i) {
            QAccessibleInterface *top = program->child(i);
            QVERIFY(top);
            QVERIFY2(top->object() != app(), "the watch's screen is listed as a window of the program");
            QCOMPARE(program->indexOfChild(top), i);
            QCOMPARE(top->parent(), program);
        }
    }

    // A language chosen in the watch's menu is set in place: the preview and its watch
    // app stay, on the same face, with no film again, and every text takes the language.
    void languageChosenOnTheWatchKeepsItsFace()
    {
        openWatchFromProfile();
        JOURNEY_STOP_ON_FAILURE();
        const QPointer<WatchApp> running = app();
        running->goToPage(4, false);
        QTRY_COMPARE(running->pageIndex(), 4);

        tap(running->face(4)->findChild<ChipDoPulso *>(QStringLiteral("watchMenuChip")));
        SelectionScreen *shown = nullptr;
        QTRY_VERIFY((shown = picker(JourneyProgram::tr("Menu"))));
        tap(chipLabelled(shown, JourneyProgram::tr("Language")));
        QTRY_VERIFY((shown = picker(JourneyProgram::tr("Language"))));
        tap(chipLabelled(shown, QStringLiteral("മലയാളം")));
        QTRY_COMPARE(L10n::language(), QStringLiteral("ml"));
        settle();

        QVERIFY2(preview && running, "the preview was built anew");
        QCOMPARE(nav()->currentPage(), preview.data());
        QCOMPARE(running->pageIndex(), 4);
        QVERIFY(!running->naIntro());
        QVERIFY(!running->findChild<WatchIntro *>());
        QCOMPARE(preview->findChild<QLabel *>(QStringLiteral("watchPreviewTitle"))->text(), JourneyProgram::tr("Wear OS preview"));
        auto *title = running->face(4)->findChild<TituloDeFace *>();
        QVERIFY(title);
        QCOMPARE(title->text(), JourneyProgram::tr("Your day"));
        QVERIFY(JourneyProgram::tr("Your day") != QStringLiteral("Your day"));
    }

    // Signing out through the profile panel ends the session for good: no request after
    // the sign-out carries the old session, and the panel's paired watches are not asked
    // for again, also when the panel is drawn anew (a language chosen) while the service
    // has not yet answered the sign-out.
    void nothingCarriesTheSessionAfterSignOut_data()
    {
        QTest::addColumn<bool>("redrawnMeanwhile");
        QTest::newRow("plain sign-out") << false;
        QTest::newRow("the panel drawn anew while signing out") << true;
    }
    void nothingCarriesTheSessionAfterSignOut()
    {
        QFETCH(bool, redrawnMeanwhile);
        signIn(QStringLiteral("ana.admin"));
        JOURNEY_STOP_ON_FAILURE();
        use(QStringLiteral("profileButton"));
        QWidget *profile = nullptr;
        QTRY_VERIFY((profile = named(QStringLiteral("profileDrawer"))));
        settle();
        const int listed = requestsTo(QStringLiteral("/api/watch/sessions"));
        QCOMPARE(listed, 1);
        standin::HttpResponse slow = standin::HttpResponse::json(200, QJsonObject{{"success", true}});
        slow.delayMs = 600;
        if (redrawnMeanwhile)
            fx->server().scriptNextReply("POST", QStringLiteral("/api/auth/logout"), slow);
        use(QStringLiteral("signOutCard"), {}, profile);
        use(QStringLiteral("confirmLogoutButton"));
        if (redrawnMeanwhile) {
            QTRY_VERIFY(view()->auth()->isSigningOut());
            LocaleProvider::instance().setLocale(QStringLiteral("pt"));
        }
        QTRY_VERIFY_WITH_TIMEOUT(!view()->auth()->currentUser(), 10000);
        settle(500);
        LocaleProvider::instance().setLocale(QStringLiteral("en"));
        settle();
        const auto sent = fx->server().receivedRequests();
        qsizetype signOut = -1;
        QString session;
        for (qsizetype i = 0; i < sent.size(); ++i)
            if (sent[i].method == "POST" && sent[i].path() == u"/api/auth/logout") {
                signOut = i;
                session = sent[i].cookie(QLatin1String(standin::StandinService::kSessionCookieName)).value_or(QString());
            }
        QVERIFY(signOut >= 0);
        QVERIFY(!session.isEmpty());
        QStringList after;
        for (qsizetype i = signOut + 1; i < sent.size(); ++i)
            if (sent[i].cookie(QLatin1String(standin::StandinService::kSessionCookieName)) == session
                || sent[i].path() == u"/api/watch/sessions")
                after << QString::fromLatin1(sent[i].method) + u' ' + sent[i].path();
        QVERIFY2(after.isEmpty(), qPrintable(after.join(u", ")));
        // Nor was it asked for between the press and the service's answer.
        QCOMPARE(requestsTo(QStringLiteral("/api/watch/sessions")), listed);
    }

    // A role chosen in the watch's menu is the desktop's role too: the preview hands it
    // to the session's owner, although the watch inside the painted device has no
    // parents to find the desktop by.
    void roleChosenOnTheWatchIsTheDesktops()
    {
        openWatchFromProfile(QStringLiteral("mira.multi"));
        JOURNEY_STOP_ON_FAILURE();
        QCOMPARE(view()->auth()->currentUser()->role(), UserRole::MANAGER);
        QSignalSpy changed(view()->auth(), &AuthProvider::changed);
        const QPointer<WatchApp> running = app();
        running->goToPage(4, false);
        QTRY_COMPARE(running->pageIndex(), 4);
        tap(running->face(4)->findChild<ChipDoPulso *>(QStringLiteral("watchMenuChip")));
        SelectionScreen *shown = nullptr;
        QTRY_VERIFY((shown = picker(JourneyProgram::tr("Menu"))));
        tap(chipLabelled(shown, JourneyProgram::tr("Role")));
        QTRY_VERIFY((shown = picker(JourneyProgram::tr("Role"))));
        tap(chipLabelled(shown, JourneyProgram::tr("User")));
        QTRY_VERIFY_WITH_TIMEOUT(running && running->findChild<QWidget *>(QStringLiteral("watchToast")), 10000);
        QTRY_COMPARE(view()->auth()->currentUser()->role(), UserRole::USER);
        QVERIFY(changed.size() >= 1);
        settle();
        QCOMPARE(nav()->currentLocation(), QStringLiteral("/watch"));
    }

    // The watch keeps the venue's clock, as the service that writes its days and times
    // does: late in the venue's evening its Now face shows the venue's day and time and
    // it asks for that day's free rooms, whatever the machine's own clock and zone say.
    void theWatchKeepsTheVenuesDayAndTime()
    {
        stopProgram();
        const QDateTime venueEvening(QDate(2025, 3, 11), QTime(22, 30)); // the venue's wall clock
        startProgram([venueEvening] { return venueEvening; });
        openWatchFromProfile();
        JOURNEY_STOP_ON_FAILURE();
        app()->goToPage(0, false);
        QTRY_COMPARE(app()->pageIndex(), 0);

        QStringList roomDays;
        for (const standin::HttpRequest &r : fx->server().receivedRequests())
            if (r.path().startsWith(QStringLiteral("/api/rooms/availability/")))
                roomDays << r.path().section(u'/', -1);
        QVERIFY(!roomDays.isEmpty());
        QCOMPARE(roomDays.last(), QStringLiteral("2025-03-11"));

        PulsoLabel *clock = nullptr;
        QTRY_VERIFY((clock = app()->face(0)->findChild<PulsoLabel *>(QStringLiteral("watchClockLine"))));
        QCOMPARE(clock->text(), DateFormat::format(venueEvening.date(), QStringLiteral("EEE d MMM")) + QStringLiteral(" · ")
                                    + Hora::mostrar(QStringLiteral("22:30")));
    }
};

QTEST_MAIN(TestWatchPreviewInProgram)
#include "tst_watch_preview_in_program.moc"
