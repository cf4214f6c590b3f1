// A change of language while the user is half-way through a form keeps their work. The
// whole root view runs against the stand-in; each row opens a real form (a page or a
// panel), types into it, leaves the keyboard in a field, switches to Tamil and back:
// the texts, choices and focus stay, the labels follow the language, and the switch
// itself sends nothing. A nested dialog keeps working for the form rebuilt under it.
#include "app_start.h"
#include "l10n/l10n.h"
#include "providers/auth_provider.h"
#include "providers/locale_provider.h"
#include "providers/theme_provider.h"
#include "screens/areas/area_approval_panel.h"
#include "screens/booking/booking_entry_panel.h"
#include "screens/root_view.h"
#include "screens/rooms/rooms_screen.h"
#include "services/booking/draft_store.h"
#include "services/ui/router/root_navigator.h"
#include "standin_service.h"
#include "support/program_fixture.h"
#include "support/test_support.h"
#include "support/standin_app.h"
#include "widgets/common/adaptive_panel.h"
#include "widgets/common/form_state.h"
#include "widgets/common/keyboard_access.h"
#include "widgets/common/theme.h"
#include "widgets/profile/profile_drawer.h"
#include "widgets/rooms/room_booking_form.h"
#include "widgets/rooms/rooms_ui.h"
#include "utils/venue_clock.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QDateEdit>
#include <QDoubleSpinBox>
#include <QRadioButton>
#include <QSlider>
#include <QSpinBox>
#include <QTabWidget>
#include <QTextEdit>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QtTest>

using testsupport::runTask;

namespace {

// What a control holds, in the table's words: "!1"/"!0" for a check, "#n" for a
// combo's choice, else its text.
QString valueOf(const QWidget *w)
{
    if (auto *e = qobject_cast<const QLineEdit *>(w))
        return e->text();
    if (auto *e = qobject_cast<const QPlainTextEdit *>(w))
        return e->toPlainText();
    if (auto *e = qobject_cast<const QTextEdit *>(w))
        return e->toPlainText();
    if (auto *e = qobject_cast<const QComboBox *>(w))
        return e->isEditable() ? e->currentText() : u'#' + QString::number(e->currentIndex());
    if (auto *e = qobject_cast<const QSpinBox *>(w))
        return QString::number(e->value());
    if (auto *e = qobject_cast<const QDoubleSpinBox *>(w))
        return QString::number(e->value());
    if (auto *e = qobject_cast<const QDateEdit *>(w))
        return e->date().toString(Qt::ISODate);
    if (auto *e = qobject_cast<const QSlider *>(w))
        return QString::number(e->value());
    if (auto *e = qobject_cast<const QTabWidget *>(w))
        return u'#' + QString::number(e->currentIndex());
    if (auto *e = qobject_cast<const QAbstractButton *>(w))
        return e->isChecked() ? QStringLiteral("!1") : QStringLiteral("!0");
    return QStringLiteral("?");
}

// Puts a value into a control the way valueOf reads it back.
void setValueOf(QWidget *w, const QString &v)
{
    if (auto *e = qobject_cast<QLineEdit *>(w))
        e->setText(v);
    else if (auto *e = qobject_cast<QPlainTextEdit *>(w))
        e->setPlainText(v);
    else if (auto *e = qobject_cast<QTextEdit *>(w))
        e->setPlainText(v);
    else if (auto *e = qobject_cast<QComboBox *>(w); e && e->isEditable())
        e->setCurrentText(v);
    else if (auto *e = qobject_cast<QComboBox *>(w))
        e->setCurrentIndex(v.mid(1).toInt());
    else if (auto *e = qobject_cast<QAbstractButton *>(w))
        e->setChecked(v == u"!1");
    else if (auto *e = qobject_cast<QSpinBox *>(w))
        e->setValue(v.toInt());
    else if (auto *e = qobject_cast<QDoubleSpinBox *>(w))
        e->setValue(v.toDouble());
    else if (auto *e = qobject_cast<QDateEdit *>(w))
        e->setDate(QDate::fromString(v, Qt::ISODate));
    else if (auto *e = qobject_cast<QSlider *>(w))
        e->setValue(v.toInt());
    else if (auto *e = qobject_cast<QTabWidget *>(w))
        e->setCurrentIndex(v.mid(1).toInt());
}

// One form with a control of every kind. Each build differs from the last the way a
// real rebuild can: the combo's items come in the other order and one more control
// shares the name "dup".
QWidget *buildKinds(int build)
{
    auto *form = new QWidget;
    form->setObjectName(QStringLiteral("kinds"));
    auto *col = new QVBoxLayout(form);
    auto add = [&](QWidget *w, const char *name) {
        w->setObjectName(QLatin1String(name));
        col->addWidget(w);
        return w;
    };
    add(new QLineEdit, "line");
    add(new QPlainTextEdit, "plain");
    add(new QTextEdit, "rich");
    auto *byData = static_cast<QComboBox *>(add(new QComboBox, "byData"));
    QStringList items{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")};
    if (build % 2)
        std::reverse(items.begin(), items.end());
    for (const QString &i : items)
        byData->addItem(i.toUpper(), i);
    auto *free = static_cast<QComboBox *>(add(new QComboBox, "editable"));
    free->setEditable(true);
    free->addItems({QStringLiteral("One"), QStringLiteral("Two")});
    auto *box = new QWidget;
    box->setObjectName(QStringLiteral("choice"));
    auto *boxLayout = new QHBoxLayout(box);
    for (const char *name : {"first", "second"}) {
        auto *r = new QRadioButton(QLatin1String(name), box);
        r->setObjectName(QLatin1String(name));
        boxLayout->addWidget(r);
    }
    box->findChild<QRadioButton *>(QStringLiteral("first"))->setChecked(true);
    col->addWidget(box);
    add(new QCheckBox, "check");
    add(new QSpinBox, "spin");
    add(new QDoubleSpinBox, "real");
    add(new QDateEdit(QDate(2026, 1, 1)), "date");
    add(new QSlider(Qt::Horizontal), "slider");
    auto *tabs = static_cast<QTabWidget *>(add(new QTabWidget, "tabs"));
    tabs->addTab(new QWidget, QStringLiteral("A"));
    tabs->addTab(new QWidget, QStringLiteral("B"));
    static_cast<QLineEdit *>(add(new QLineEdit, "readOnly"))->setReadOnly(true);
    add(new QLineEdit, "disabled")->setEnabled(false);
    for (int i = 0; i < 2 + build; ++i)
        add(new QLineEdit, "dup");
    return form;
}

} // namespace

class TestFormState : public QObject, testsupport::SignedInProgram
{
    Q_OBJECT

    // The shown control of that name (a page being retired may still hold a hidden one).
    QWidget *live(const QString &name) const
    {
        QWidget *found = nullptr;
        for (QWidget *w : nav()->findChildren<QWidget *>(name))
            if (w->isVisible())
                found = w;
        return found;
    }

    int openPanels() const
    {
        int n = 0;
        for (AdaptivePanel *p : nav()->findChildren<AdaptivePanel *>())
            n += p->isVisible() && !p->isClosing();
        return n;
    }

    QList<standin::HttpRequest> writesSince(qsizetype from) const
    {
        QList<standin::HttpRequest> out;
        const auto all = fx->server().receivedRequests();
        for (qsizetype i = from; i < all.size(); ++i)
            if (all[i].method != "GET")
                out << all[i];
        return out;
    }

    void switchLanguage(const QString &code)
    {
        LocaleProvider::instance().setLocale(code);
        QCOMPARE(L10n::language(), code);
        settle();
    }

    void openArea()
    {
        const QString me = view->auth()->currentUser()->id();
        AppStart::runDetached(showAreaApprovalPanel(nav()->currentPage(), AreaAprovacao::marketing,
                                                    QStringLiteral("b-area-1"), {}, QStringLiteral("Harbour visit"), me));
        QTRY_VERIFY(nav()->findChild<AreaApprovalPanel *>());
        QTRY_VERIFY(!nav()->findChild<AreaApprovalPanel *>()->session().loading());
        settle();
    }

    // Opens the row's form where a user finds it.
    void open(const QString &form)
    {
        if (form == u"ticket") {
            nav()->go(QStringLiteral("/app/support/create"));
            QTRY_VERIFY(live(QStringLiteral("createTicketTitle")));
        } else if (form == u"search") {
            nav()->go(QStringLiteral("/app/support"));
            QTRY_VERIFY(live(QStringLiteral("ticketSearchField")));
        } else if (form == u"flow") {
            showEngagementCalendarPanel(nav()->currentPage());
            QTRY_VERIFY(live(QStringLiteral("fitCompanyField")));
        } else if (form == u"invitations") {
            nav()->go(QStringLiteral("/app/invitations"));
            QTRY_VERIFY(live(QStringLiteral("invitationFilter_used")));
        } else if (form == u"area") {
            openArea();
            QTRY_VERIFY(live(QStringLiteral("areaNotes")));
        } else if (form == u"agenda") {
            openArea();
            QTRY_VERIFY(live(QStringLiteral("agendaAdd")) && live(QStringLiteral("agendaAdd"))->isEnabled());
            static_cast<QAbstractButton *>(live(QStringLiteral("agendaAdd")))->click();
            QTRY_VERIFY(live(QStringLiteral("agendaTitle")));
        } else if (form == u"rooms") {
            nav()->go(QStringLiteral("/app/book/rooms"));
            QTRY_VERIFY(nav()->findChild<RoomsScreen *>());
            auto *screen = nav()->findChild<RoomsScreen *>();
            QTRY_VERIFY(!screen->isLoading());
            screen->showRoomDetail(RoomType::AGILE_SPACE);
            QTRY_VERIFY(live(QStringLiteral("bookRoom")));
            static_cast<QAbstractButton *>(live(QStringLiteral("bookRoom")))->click();
            QTRY_VERIFY(live(QStringLiteral("purpose")));
            // A later end than the form starts with: the picked times are carried too.
            auto *f = nav()->findChild<RoomBookingForm *>();
            f->setPicked(false, f->endMinute() + 60);
        } else if (form == u"profile") {
            QPointer<AuthProvider> auth(view->auth());
            AdaptivePanel::openSideSheet(nav(), [auth]() -> QWidget * { return new ProfileDrawer(auth.data()); }, 400);
            QTRY_VERIFY(nav()->findChild<ProfileDrawer *>());
            auto *drawer = nav()->findChild<ProfileDrawer *>();
            // A wide window opens the account by itself.
            for (auto id : {ProfileDrawer::SectionId::account, ProfileDrawer::SectionId::security})
                if (!drawer->isExpanded(id))
                    drawer->toggleSection(id);
            QTRY_VERIFY(live(QStringLiteral("profileNameFieldEdit")));
            QTRY_VERIFY(live(QStringLiteral("profileNewPasswordEdit")));
        }
        settle();
    }

    // Types like a user: focus, select what is there, type over it.
    void enter(const QString &name, const QString &value)
    {
        QWidget *w = live(name);
        QVERIFY2(w, qPrintable(name));
        w->setFocus(Qt::TabFocusReason);
        if (value.startsWith(u'!')) {
            auto *b = qobject_cast<QAbstractButton *>(w);
            QVERIFY(b && b->isCheckable());
            if (b->isChecked() != (value == u"!1"))
                b->click();
            return;
        }
        if (value.startsWith(u'#')) {
            auto *c = qobject_cast<QComboBox *>(w);
            QVERIFY(c);
            c->setCurrentIndex(value.mid(1).toInt());
            return;
        }
        QTest::keyClick(w, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(w, Qt::Key_Delete);
        QTest::keyClicks(w, value);
        QCOMPARE(valueOf(w), value);
    }

    void checkKept(const QStringList &edits, const QString &focus)
    {
        for (const QString &pair : edits) {
            const QString name = pair.section(u'=', 0, 0);
            QWidget *w = live(name);
            QVERIFY2(w, qPrintable(name));
            QCOMPARE(valueOf(w), pair.section(u'=', 1));
        }
        QTRY_VERIFY(QApplication::focusWidget());
        QCOMPARE(QApplication::focusWidget()->objectName(), focus);
        QCOMPARE(QApplication::focusWidget(), live(focus));
    }

private Q_SLOTS:
    void initTestCase()
    {
        // Animations, page transitions and drawer delays end at once.
        testsupport::switchOffDelays();
        KeyboardAccess::install();
    }

    void init()
    {
        // The room form needs a day with time left: the service and the screens share
        // one fixed moment.
        auto seeded = std::make_shared<standin::StandinService>();
        const QDateTime now = testsupport::weekdayAhead();
        seeded->setClock([now] { return now.toUTC(); });
        VenueClock::setClock([now] { return now; });
        LocaleProvider::instance().setLocale(QStringLiteral("en"));
        testsupport::ProgramStart start;
        start.service = seeded;
        start.localeProvider = &LocaleProvider::instance();
        start.themeProvider = &ThemeProvider::instance();
        startProgram(start);
        signIn(QStringLiteral("mira.multi"));
    }

    void cleanup()
    {
        // The booking flow keeps its answers as a draft on disk; a later run of the
        // program (a repeat in the same home) must not find it and ask to resume.
        if (view && view->auth()->currentUser())
            DraftStore::limpar(QStringLiteral("fluxo:") + view->auth()->currentUser()->id());
        stopProgram();
        LocaleProvider::instance().setLocale(QStringLiteral("en"));
        VenueClock::setClock({});
    }

    void languageChangeKeepsTheWork_data()
    {
        QTest::addColumn<QString>("form");
        QTest::addColumn<QStringList>("edits");      // control=value, the last one keeps the keyboard
        QTest::addColumn<QString>("labelled");       // a control whose spoken name is...
        QTest::addColumn<QString>("label");          // ...this English text, translated
        QTest::addColumn<QString>("confirm");        // pressed at the end ("" none)
        QTest::addColumn<QString>("confirmPath");    // what that press must send

        QTest::newRow("new ticket") << "ticket"
                                    << QStringList{"createTicketPriority=#2", "createTicketTitle=Projector flickers",
                                                   "createTicketDescription=It flickers when the blinds are down."}
                                    << "createTicketTitle" << "Title" << "" << "";
        QTest::newRow("ticket search") << "search" << QStringList{"ticketSearchField=projector"}
                                       << "ticketSearchField" << "Search tickets" << "" << "";
        // A page the router builds anew: the chosen filter (a chip) stays and still filters.
        QTest::newRow("invitations filter") << "invitations" << QStringList{"invitationFilter_used=!1"}
                                            << "invitationFilter_used" << "Used" << "" << "";
        // The first step of the booking flow, whose answers the flow keeps as a draft too.
        QTest::newRow("booking flow step") << "flow"
                                           << QStringList{"fitVerticalChip_RETAIL_CPG=!1", "fitCompanyField=Harbour Logistics"}
                                           << "fitCompanyField" << "Customer assessed" << "" << "";
        QTest::newRow("area notes") << "area"
                                    << QStringList{"areaField_headcount=24",
                                                   "areaNotes=Vegan options for six; the VIPs land at 8."}
                                    << "areaNotes" << "Internal notes" << "" << "";
        QTest::newRow("agenda block") << "agenda" << QStringList{"agendaTitle=Welcome and kick-off"}
                                      << "agendaTitle" << "What happens here?"
                                      << "areaFormConfirm" << "/api/agenda/b-area-1";
        QTest::newRow("room booking") << "rooms"
                                      << QStringList{"vertical=#1", "purpose=Partner sync", "attendees=4"}
                                      << "purpose" << "Purpose" << "submitBooking" << "/api/rooms";
        QTest::newRow("profile") << "profile"
                                 << QStringList{"profileNewPasswordEdit=Harbour#2026x", "profileNameFieldEdit=Mira M. Multi"}
                                 << "profileNameFieldEdit" << "Full Name" << "" << "";
    }

    void languageChangeKeepsTheWork()
    {
        QFETCH(QString, form);
        QFETCH(QStringList, edits);
        QFETCH(QString, labelled);
        QFETCH(QString, label);
        QFETCH(QString, confirm);
        QFETCH(QString, confirmPath);

        open(form);
        if (QTest::currentTestFailed())
            return;
        for (const QString &pair : edits) {
            enter(pair.section(u'=', 0, 0), pair.section(u'=', 1));
            if (QTest::currentTestFailed())
                return;
        }
        const QString focus = edits.constLast().section(u'=', 0, 0);
        QCOMPARE(QApplication::focusWidget(), live(focus));
        // The field is scrolled into view, wherever its form scrolls.
        int scrolled = -1;
        for (QWidget *w = live(focus); w; w = w->parentWidget()) {
            if (auto *area = qobject_cast<QScrollArea *>(w)) {
                area->ensureWidgetVisible(live(focus));
                scrolled = area->verticalScrollBar()->value();
                break;
            }
        }
        const auto *form0 = nav()->findChild<RoomBookingForm *>();
        const QPoint times = form0 ? form0->pickedTimes() : QPoint();
        const int panels = openPanels();
        const qsizetype before = fx->server().receivedRequests().size();

        shot(form + QStringLiteral("-en"));
        switchLanguage(QStringLiteral("ta"));
        shot(form + QStringLiteral("-ta"));
        const QString tamil = L10n::translation(QStringLiteral("ta"), label);
        QVERIFY(!tamil.isEmpty() && tamil != label);
        QTRY_VERIFY(live(labelled));
        QCOMPARE(live(labelled)->accessibleName(), tamil);
        checkKept(edits, focus);
        if (scrolled > 0) {
            QScrollArea *area = nullptr;
            for (QWidget *w = live(focus); w && !area; w = w->parentWidget())
                area = qobject_cast<QScrollArea *>(w);
            QVERIFY(area);
            QTRY_COMPARE(area->verticalScrollBar()->value(), scrolled);
        }
        if (form0)
            QCOMPARE(nav()->findChild<RoomBookingForm *>()->pickedTimes(), times);
        QCOMPARE(openPanels(), panels);
        QVERIFY2(writesSince(before).isEmpty(), qPrintable(writesSince(before).value(0).path()));

        switchLanguage(QStringLiteral("en"));
        QCOMPARE(live(labelled)->accessibleName(), label);
        checkKept(edits, focus);
        QCOMPARE(openPanels(), panels);
        QVERIFY(writesSince(before).isEmpty());

        // What the form sends still goes out, from the forms built anew.
        if (!confirm.isEmpty()) {
            auto *button = qobject_cast<QAbstractButton *>(live(confirm));
            QVERIFY(button);
            button->click();
            QTRY_VERIFY(!writesSince(before).isEmpty());
            QCOMPARE(writesSince(before).constFirst().path(), confirmPath);
        }
    }

    // On a narrow window the profile is a bottom sheet sized for its open sections; the
    // rebuilt sheet keeps that height instead of dropping back to the closed one.
    void narrowSheetKeepsItsHeight()
    {
        window->resize(480, 900);
        open(QStringLiteral("profile"));
        auto *drawer = nav()->findChild<ProfileDrawer *>();
        QVERIFY(drawer && drawer->isNarrow());
        QTRY_COMPARE(drawer->sheetFactor(), ProfileDrawer::kSheetExpanded);

        const QPointer<ProfileDrawer> before(drawer);
        switchLanguage(QStringLiteral("ta"));
        QVERIFY(!before);
        drawer = nav()->findChild<ProfileDrawer *>();
        QVERIFY(drawer);
        QVERIFY(drawer->isExpanded(ProfileDrawer::SectionId::security));
        QCOMPARE(drawer->sheetFactor(), ProfileDrawer::kSheetExpanded);
        QCOMPARE(AdaptivePanel::of(drawer)->sheetFactor(), ProfileDrawer::kSheetExpanded);
    }

    // Each kind of control carries its value into the new build of a panel content;
    // a value only the program set, or one that cannot be placed for sure, does not.
    void eachKindOfControlIsCarried_data()
    {
        QTest::addColumn<QString>("control");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("after");

        QTest::newRow("line edit") << "line" << "Half a sentence" << "Half a sentence";
        QTest::newRow("plain text") << "plain" << "Two\nlines" << "Two\nlines";
        QTest::newRow("rich text") << "rich" << "Formatted" << "Formatted";
        // The list came in the other order: the same item stays chosen.
        QTest::newRow("combo by item") << "byData" << "#0" << "#2";
        QTest::newRow("editable combo") << "editable" << "Three" << "Three";
        QTest::newRow("radio in a row") << "second" << "!1" << "!1";
        QTest::newRow("check box") << "check" << "!1" << "!1";
        QTest::newRow("spin box") << "spin" << "7" << "7";
        QTest::newRow("double spin box") << "real" << "2.5" << "2.5";
        QTest::newRow("date") << "date" << "2026-03-04" << "2026-03-04";
        QTest::newRow("slider") << "slider" << "30" << "30";
        QTest::newRow("tab") << "tabs" << "#1" << "#1";
        QTest::newRow("read-only field") << "readOnly" << "Set by the program" << "";
        QTest::newRow("disabled field") << "disabled" << "Set by the program" << "";
        // Two fields shared the name, the new build has three: which is which is unknown.
        QTest::newRow("name shared by more") << "dup" << "Mine" << "";
    }

    void eachKindOfControlIsCarried()
    {
        QFETCH(QString, control);
        QFETCH(QString, value);
        QFETCH(QString, after);
        int build = 0;
        QWidget host;
        auto *l = new QVBoxLayout(&host);
        auto *content = new LocaleAware([&build] { return buildKinds(build++); }, &host);
        l->addWidget(content);
        host.show();
        QWidget *w = content->content()->findChild<QWidget *>(control);
        QVERIFY(w);
        setValueOf(w, value);
        QCOMPARE(valueOf(w), value);

        // The old control is gone (its address may well be reused by its twin).
        const QPointer<QWidget> before(w);
        content->rebuild();
        QCOMPARE(build, 2);
        QVERIFY(!before);
        QWidget *twin = content->content()->findChild<QWidget *>(control);
        QVERIFY(twin);
        QCOMPARE(valueOf(twin), after);
        if (control == u"second")
            QCOMPARE(valueOf(content->content()->findChild<QWidget *>(QStringLiteral("first"))), QStringLiteral("!0"));
    }

    // A pointer held by a nested dialog leads to the rebuilt twin of what it pointed at,
    // and to nothing once that is gone for good.
    void followedPointerFindsTheTwin()
    {
        QWidget host;
        auto *l = new QVBoxLayout(&host);
        int build = 0;
        auto *content = new LocaleAware([&build] { return buildKinds(build++); }, &host);
        l->addWidget(content);
        const Followed<QLineEdit> line(content->content()->findChild<QLineEdit *>(QStringLiteral("line")));
        QLineEdit *first = line;
        QVERIFY(first);
        content->rebuild();
        QVERIFY(line.data());
        QCOMPARE(line.data(), content->content()->findChild<QLineEdit *>(QStringLiteral("line")));
        content->rebuild();
        QCOMPARE(line.data(), content->content()->findChild<QLineEdit *>(QStringLiteral("line")));
        delete content;
        QVERIFY(!line.data());
    }

    void keysTellEachControlApart_data()
    {
        QTest::addColumn<QString>("form");
        QTest::newRow("new ticket") << "ticket";
        QTest::newRow("area") << "area";
        QTest::newRow("agenda block") << "agenda";
        QTest::newRow("room booking") << "rooms";
        QTest::newRow("profile") << "profile";
    }

    // Two controls that hold a value under one path would be told apart by their order
    // only, which a form that builds its parts in another order breaks.
    void keysTellEachControlApart()
    {
        QFETCH(QString, form);
        open(form);
        AdaptivePanel *panel = testsupport::topPanel(nav());
        QWidget *root = panel ? static_cast<QWidget *>(panel) : nav()->currentPage();
        QVERIFY(root);
        const QStringList keys = FormState::capture(root).valueKeys();
        QVERIFY(!keys.isEmpty());
        QStringList clashes;
        for (const QString &k : keys)
            if (k.contains(u'#'))
                clashes << k;
        QVERIFY2(clashes.isEmpty(), qPrintable(clashes.join(u' ')));
    }
};

QTEST_MAIN(TestFormState)
#include "tst_form_state.moc"
