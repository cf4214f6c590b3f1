// Names and texts from the service never render as markup on the support, dashboard,
// administration, kiosk, wall TV and watch screens: the stand-in is seeded with a
// heading, bold text and a picture in every text a person writes (ticket titles,
// messages and file names, user names, audit descriptions, room and company names),
// every screen is walked with those records, and no label may render them nor any
// picture named in them be read from the disk.
#include "app_start.h"
#include "providers/auth_provider.h"
#include "screens/root_view.h"
#include "services/api_service.h"
#include "services/ui/router/root_navigator.h"
#include "standin_service.h"
#include "support/test_support.h"
#include "support/program_fixture.h"
#include "support/standin_app.h"
#include "screens/admin/users_screen.h"
#include "widgets/admin/admin_dialog.h"
#include "widgets/common/plain_text.h"
#include "widgets/tickets/audio_message_player.h"
#include "widgets/tickets/fullscreen_audio_player.h"
#include "widgets/tickets/media_fullscreen_viewer.h"
#include "widgets/tickets/ticket_reference_chip.h"
#include "widgets/tickets/video_message_preview.h"

#include <QAbstractButton>
#include <QApplication>
#include <QImage>
#include <QJsonArray>
#include <QJsonObject>
#include <QLabel>
#include <QTemporaryDir>
#include <QToolTip>
#include <QVBoxLayout>
#include <QtTest>

#ifdef Q_OS_LINUX
#include <sys/inotify.h>
#include <unistd.h>
#endif

namespace {

const QString kBold = QStringLiteral("<b>mk</b>");

// Texts a person writes, by the keys the seed gives them; identifiers, codes, addresses
// and wire values keep their form.
const QStringList kWrittenKeys = {
    QStringLiteral("name"),        QStringLiteral("title"),       QStringLiteral("description"),
    QStringLiteral("content"),     QStringLiteral("fileName"),    QStringLiteral("companyName"),
    QStringLiteral("organizationName"), QStringLiteral("requesterName"), QStringLiteral("purpose"),
    QStringLiteral("message"),     QStringLiteral("notes"),       QStringLiteral("eventName"),
    QStringLiteral("comment"),     QStringLiteral("reason"),      QStringLiteral("position"),
};

// Tells whether anything opened a file of one folder. Qt reads a rendered <img src>
// as it lays the label out, so an open of the seeded picture is a label that rendered.
class OpenWatch
{
public:
    explicit OpenWatch(const QString &folder)
    {
#ifdef Q_OS_LINUX
        m_fd = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        if (m_fd >= 0)
            inotify_add_watch(m_fd, QFile::encodeName(folder).constData(), IN_OPEN | IN_ACCESS);
#else
        Q_UNUSED(folder);
#endif
    }
    ~OpenWatch()
    {
#ifdef Q_OS_LINUX
        if (m_fd >= 0)
            ::close(m_fd);
#endif
    }
    bool active() const { return m_fd >= 0; }
    // Names of files opened since the last call.
    QStringList opened()
    {
        QStringList names;
#ifdef Q_OS_LINUX
        alignas(inotify_event) char buffer[4096];
        for (;;) {
            const ssize_t n = ::read(m_fd, buffer, sizeof buffer);
            if (n <= 0)
                break;
            for (ssize_t i = 0; i < n;) {
                const auto *event = reinterpret_cast<const inotify_event *>(buffer + i);
                if (event->len > 0)
                    names << QString::fromLocal8Bit(event->name);
                i += ssize_t(sizeof(inotify_event) + event->len);
            }
        }
#endif
        return names;
    }

private:
    int m_fd = -1;
};

} // namespace

class TestMarkupWalkMore : public QObject, testsupport::SignedInProgram
{
    Q_OBJECT

    QTemporaryDir pictures;
    QString markup;
    std::unique_ptr<OpenWatch> watch;
    QJsonObject seed;
    QStringList offenders;
    QMap<QString, int> seen;

    QJsonValue mark(const QJsonValue &value, const QString &key) const
    {
        if (value.isObject()) {
            QJsonObject out = value.toObject();
            for (auto it = out.begin(); it != out.end(); ++it)
                *it = mark(*it, it.key());
            return out;
        }
        if (value.isArray()) {
            QJsonArray out;
            for (const QJsonValue &v : value.toArray())
                out.append(mark(v, key));
            return out;
        }
        if (value.isString() && kWrittenKeys.contains(key) && !value.toString().isEmpty())
            return value.toString() + QLatin1Char(' ') + markup;
        return value;
    }

    // Every label showing seeded text is judged, tooltips with it are shown and judged,
    // and no file of the picture's folder may have been opened.
    void inspect(const QString &stop)
    {
        settle(300);
        const QWidgetList all = QApplication::allWidgets();
        for (QWidget *w : all) {
            auto *label = qobject_cast<QLabel *>(w);
            if (!label)
                continue;
            const QString text = label->text();
            const bool raw = text.contains(kBold);
            if (!raw && !text.contains(QStringLiteral("&lt;b&gt;mk")))
                continue;
            ++seen[stop];
            if (PlainText::allowsMarkup(label) ? raw : testsupport::rendersMarkup(label))
                offenders << QStringLiteral("%1: %2 shows \"%3\"").arg(stop, testsupport::widgetPath(label), text.left(80));
        }
        for (QWidget *w : all) {
            // Painted rows and cards show the text too; their names and tips say so.
            auto *button = qobject_cast<QAbstractButton *>(w);
            if ((button && button->text().contains(kBold)) || w->accessibleName().contains(kBold)
                || w->toolTip().contains(kBold))
                ++seen[stop];
            if (!w->isVisible() || !w->toolTip().contains(kBold))
                continue;
            QToolTip::showText(w->mapToGlobal(QPoint(2, 2)), w->toolTip(), w);
            for (QWidget *t : QApplication::allWidgets()) {
                auto *tip = qobject_cast<QLabel *>(t);
                if (tip && tip->inherits("QTipLabel") && tip->isVisible() && testsupport::rendersMarkup(tip))
                    offenders << QStringLiteral("%1: tooltip of %2 renders markup").arg(stop, testsupport::widgetPath(w));
            }
            QToolTip::hideText();
        }
        // Painting runs too: a text drawn through a rich-text document would read the
        // picture here.
        if (window && window->isVisible())
            window->grab();
        QApplication::processEvents();
        for (const QString &file : watch->opened())
            offenders << QStringLiteral("%1: the picture %2 named in a text was read").arg(stop, file);
    }

    void visit(const QString &path)
    {
        nav()->go(path);
        inspect(path);
        nav()->closeAllOverlays();
    }

    QStringList idsOf(const QString &list) const
    {
        QStringList ids;
        for (const QJsonValue &v : seed.value(list).toArray())
            ids << v.toObject().value(QStringLiteral("id")).toString();
        ids.removeAll(QString());
        return ids;
    }

    void verifyClean() { QVERIFY2(offenders.isEmpty(), qPrintable(offenders.join(QLatin1Char('\n')))); }

private Q_SLOTS:
    void initTestCase()
    {
        // Each step is done when its loads are: nothing waits out an animation or a delay.
        testsupport::switchOffDelays();
        // A real picture: were any text rendered, Qt would read it and the watch sees it.
        const QString picture = pictures.filePath(QStringLiteral("walk.png"));
        QImage image(8, 8, QImage::Format_RGB32);
        image.fill(Qt::red);
        QVERIFY(image.save(picture));
        markup = QStringLiteral("<b>mk</b><h1>mk</h1><img src=\"%1\">").arg(picture);
        watch = std::make_unique<OpenWatch>(pictures.path());
        QVERIFY2(watch->active(), "no file watch on this machine");
        watch->opened();

        seed = mark(standin::StandinService::demoSeed(), QString()).toObject();
        testsupport::ProgramStart start;
        start.service = std::make_shared<standin::StandinService>(seed);
        startProgram(start);
    }

    void cleanupTestCase()
    {
        for (auto it = seen.cbegin(); it != seen.cend(); ++it)
            qInfo().noquote() << "seeded texts seen at" << it.key() << it.value();
        stopProgram();
        // A task still waiting when the program ends is leaked with all it holds: the
        // closed windows end their panels and loads, and those tasks finish here.
        QTRY_COMPARE(AppStart::detachedRunning(), 0);
    }

    // The walk's own checks: a label that renders the seeded text is caught, and so is
    // the read of the picture it names.
    void checkerCatchesARenderedLabel()
    {
        QWidget host;
        auto *rich = new QLabel(&host);
        rich->setProperty(PlainText::kMarkupProperty, true);
        rich->setTextFormat(Qt::RichText);
        rich->setText(QStringLiteral("Lena ") + markup);
        host.show();
        QVERIFY(QTest::qWaitForWindowExposed(&host));
        offenders.clear();
        inspect(QStringLiteral("checker"));
        QVERIFY2(offenders.size() >= 2, qPrintable(offenders.join(QLatin1Char('\n'))));
        QVERIFY(offenders.first().contains(QLatin1String("QLabel")));
        QVERIFY(offenders.join(QLatin1Char('\n')).contains(QLatin1String("walk.png")));
        offenders.clear();
    }

    // The support lists and each ticket's page as staff and as the one who asked.
    void supportScreens_data()
    {
        QTest::addColumn<QString>("login");
        QTest::newRow("support") << QStringLiteral("sofia.support");
        QTest::newRow("requester") << QStringLiteral("ueli.user");
        QTest::newRow("admin") << QStringLiteral("ana.admin");
    }

    void supportScreens()
    {
        QFETCH(QString, login);
        signIn(login);
        visit(QStringLiteral("/app/support"));
        visit(QStringLiteral("/app/support/create"));
        const QString list = QStringLiteral("/app/support");
        const int listSeen = seen.value(list);
        int chatSeen = 0;
        for (const QString &id : idsOf(QStringLiteral("tickets"))) {
            const QString stop = QStringLiteral("/app/support/") + id;
            visit(stop);
            chatSeen += seen.value(stop);
        }
        signOut();
        verifyClean();
        QVERIFY2(listSeen > 0, "the ticket list showed no seeded text");
        QVERIFY2(chatSeen > 0, "no ticket page showed seeded text");
    }

    // Dashboards (both tabs), user administration and the audit log.
    void adminScreens()
    {
        signIn(QStringLiteral("ana.admin"));
        nav()->go(QStringLiteral("/app/dashboard"));
        inspect(QStringLiteral("dashboard"));
        for (const char *tab : {"dashboardTabAdvanced", "dashboardTabSimple"}) {
            auto *button = view->findChild<QAbstractButton *>(QString::fromLatin1(tab));
            QVERIFY2(button, tab);
            button->click();
            inspect(QStringLiteral("dashboard ") + QString::fromLatin1(tab));
        }
        visit(QStringLiteral("/app/users"));
        // Each dialog about one person, for an approved and a waiting account.
        nav()->go(QStringLiteral("/app/users"));
        settle(300);
        auto *users = qobject_cast<UsersScreen *>(nav()->currentPage());
        QVERIFY(users);
        QList<User> people;
        if (!users->users().isEmpty())
            people << users->users().first();
        if (!users->pendingUsers().isEmpty())
            people << users->pendingUsers().first();
        QVERIFY(!people.isEmpty());
        using Opener = AdminUi::AdminDialog *(UsersScreen::*)(const User &);
        const std::pair<const char *, Opener> dialogs[] = {
            {"approve", &UsersScreen::_showApproveDialog},      {"reject", &UsersScreen::_showRejectConfirmation},
            {"roles", &UsersScreen::_showManageRolesDialog},    {"areas", &UsersScreen::_showManageAreasDialog},
            {"password", &UsersScreen::_showResetPasswordDialog}, {"delete", &UsersScreen::_showDeleteConfirmation},
        };
        for (const User &person : std::as_const(people)) {
            for (const auto &[name, open] : dialogs) {
                QPointer<AdminUi::AdminDialog> dialog = (users->*open)(person);
                inspect(QStringLiteral("user dialog ") + QString::fromLatin1(name));
                nav()->closeAllOverlays();
                delete dialog.data();
            }
        }
        visit(QStringLiteral("/app/audit"));
        signOut();
        verifyClean();
        QVERIFY2(seen.value(QStringLiteral("/app/users")) > 0, "the user list showed no seeded name");
        QVERIFY2(seen.value(QStringLiteral("/app/audit")) > 0, "the audit log showed no seeded text");
    }

    // The lobby kiosk (all rooms and one room) and the wall TV, painted.
    void kioskAndTv()
    {
        signIn(QStringLiteral("kiosk.lobby"));
        visit(QStringLiteral("/tv"));
        visit(QStringLiteral("/kiosk"));
        for (const QJsonValue &room : seed.value(QStringLiteral("rooms")).toArray()) {
            const QString type = room.toObject().value(QStringLiteral("type")).toString();
            if (!type.isEmpty()) {
                visit(QStringLiteral("/kiosk/") + type.toLower());
                break;
            }
        }
        signOut();
        // These screens paint their texts (plain by nature) and name no control after
        // them, so what is judged is that nothing rendered and no picture was read.
        verifyClean();
    }

    // The media pieces of a chat with a sender's file name that carries markup: the
    // viewer of every kind, the players, the video tile and the ticket chip.
    void mediaPieces()
    {
        const QString name = QStringLiteral("clip ") + markup;
        QWidget host;
        host.resize(900, 700);
        auto *col = new QVBoxLayout(&host);
        col->addWidget(new AudioMessagePlayer(QStringLiteral("http://127.0.0.2:1/a.m4a"), name, 4000, true, false, &host));
        col->addWidget(new FullscreenAudioPlayer(QStringLiteral("http://127.0.0.2:1/b.m4a"), name, &host));
        col->addWidget(new VideoMessagePreview(QStringLiteral("http://127.0.0.2:1/c.mp4"), name, 200, 200, false, &host));
        col->addWidget(new TicketReferenceChip(QStringLiteral("SUP-") + kBold, false, &host));
        host.show();
        inspect(QStringLiteral("media pieces"));
        for (const char *mime : {"video/mp4", "audio/mpeg", "application/zip", "image/png", "application/pdf"}) {
            auto *v = new MediaFullscreenViewer(QStringLiteral("http://127.0.0.2:1/d"), name, QString::fromLatin1(mime), &host);
            v->setGeometry(host.rect());
            v->show();
            inspect(QStringLiteral("viewer ") + QString::fromLatin1(mime));
            delete v;
        }
        verifyClean();
        QVERIFY(seen.value(QStringLiteral("media pieces")) > 0);
        QVERIFY(seen.value(QStringLiteral("viewer application/zip")) > 0);
    }

    // The watch preview of a signed-in user.
    void watchPreview()
    {
        signIn(QStringLiteral("marco.manager"));
        visit(QStringLiteral("/watch"));
        signOut();
        verifyClean();
    }
};

QTEST_MAIN(TestMarkupWalkMore)
#include "tst_markup_walk_more.moc"
