// The desktop's file choosers (a file for a new ticket or for a conversation, a profile
// picture) are windows of their own, window-modal over the program's window. Once one
// closes, with a file chosen or not, the window is active again and the keyboard is back
// on the control that opened the chooser, so Tab and typing go on from there. The
// choosers are the real ones, answered by keys (a path typed into the name field, whose
// completion list pops up meanwhile, then Enter); the desktop hands the focus back to
// the window when the chooser goes, as a window manager does.
#include "l10n/l10n.h"
#include "platform/ui/file_picker.h"
#include "platform/ui/image_picker.h"
#include "screens/tickets/create_ticket_screen.h"
#include "services/web_socket_service.h"
#include "standin_websockets.h"
#include "support/key_walk.h"
#include "support/program_fixture.h"
#include "support/standin_app.h"
#include "widgets/common/adaptive_panel.h"
#include "widgets/common/keyboard_access.h"
#include "widgets/tickets/ticket_inbox.h"

#include <QFileDialog>
#include <QImage>
#include <QTemporaryDir>
#include <QWindow>
#include <QtTest>

using testsupport::focusDescription;
using testsupport::reach;

namespace {

// What a window manager does when a window goes: the window it stood over gets the focus.
class Desktop : public QObject
{
public:
    Desktop() { qApp->installEventFilter(this); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Hide && watched->isWidgetType()) {
            auto *w = static_cast<QWidget *>(watched);
            if (w->isWindow() && qobject_cast<QDialog *>(w) && w->parentWidget())
                if (QWindow *under = w->parentWidget()->window()->windowHandle())
                    under->requestActivate();
        }
        return false;
    }
};

// Where the keyboard sends a key: to the open pop-up when there is one (it holds the
// keyboard), else to the focus, else to the active window.
QWidget *keyboardTarget()
{
    if (QWidget *popup = QApplication::activePopupWidget())
        return popup->focusWidget() ? popup->focusWidget() : popup;
    return QApplication::focusWidget() ? QApplication::focusWidget() : QApplication::activeWindow();
}

void key(Qt::Key code)
{
    QWidget *target = keyboardTarget();
    QVERIFY(target);
    QTest::keyClick(target, code);
}

void typeInto(const QString &text)
{
    for (const QChar c : text) {
        QWidget *target = keyboardTarget();
        QVERIFY(target);
        QTest::keyClicks(target, QString(c));
    }
}

QFileDialog *shownChooser()
{
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *d = qobject_cast<QFileDialog *>(w); d && d->isVisible())
            return d;
    return nullptr;
}

} // namespace

class TestChooserKeyboard : public QObject, public testsupport::SignedInProgram
{
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> dir;
    std::unique_ptr<Desktop> desktop;
    std::unique_ptr<standin::StandinWebSockets> sockets;

    QString pngFile(const QString &name)
    {
        QImage image(64, 48, QImage::Format_RGB32);
        image.fill(QColor(0x33, 0x66, 0x99));
        const QString path = dir->filePath(name);
        image.save(path, "PNG");
        return path;
    }

    // Answers the chooser on screen by keys: the file's path typed into its name field
    // and Enter, or Escape.
    void answerChooser(const QString &path)
    {
        QFileDialog *chooser = nullptr;
        QTRY_VERIFY((chooser = shownChooser()));
        QTRY_COMPARE(QApplication::activeWindow(), chooser);
        QTRY_VERIFY(QApplication::focusWidget() && chooser->isAncestorOf(QApplication::focusWidget()));
        if (path.isEmpty()) {
            key(Qt::Key_Escape);
        } else {
            typeInto(path);
            // The name field's completion list comes up with what was typed.
            QTRY_VERIFY(QApplication::activePopupWidget());
            key(Qt::Key_Return);
            if (shownChooser())
                key(Qt::Key_Return);
        }
        QTRY_VERIFY(!shownChooser());
    }

    // The window is the active one and the keyboard on `opener`; Tab moves it on.
    void keyboardIsBackOn(QWidget *opener)
    {
        QTRY_COMPARE(QApplication::activeWindow(), window.get());
        QTRY_VERIFY2(QApplication::focusWidget() == opener, qPrintable(focusDescription()));
        QVERIFY(KeyboardAccess::focusRingShown(opener));
        testsupport::press(Qt::Key_Tab);
        QVERIFY2(QApplication::focusWidget() && QApplication::focusWidget() != opener, qPrintable(focusDescription()));
    }

private Q_SLOTS:
    void initTestCase()
    {
        testsupport::switchOffDelays();
        KeyboardAccess::install();
    }

    void init()
    {
        dir = std::make_unique<QTemporaryDir>();
        // The desktop's own choosers, not the fakes.
        FilePicker::setInstance(nullptr);
        ImagePicker::setInstance(nullptr);
        CreateTicketScreen::setUploaderForTesting({});
        startProgram();
        sockets = std::make_unique<standin::StandinWebSockets>(service);
        sockets->attach(fx->server());
        desktop = std::make_unique<Desktop>();
        signIn(QStringLiteral("ueli.user"));
        QTRY_COMPARE(QApplication::activeWindow(), window.get());
    }

    void cleanup()
    {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *d = qobject_cast<QFileDialog *>(w); d && d->isVisible())
                d->reject();
        desktop.reset();
        stopProgram();
        WebSocketService::instance().resetForTesting();
        sockets.reset();
        dir.reset();
    }

    void keyboardComesBackAfterTheChooser_data()
    {
        QTest::addColumn<QString>("where");
        QTest::addColumn<bool>("choose");
        for (const char *where : {"new ticket", "conversation", "profile picture"}) {
            QTest::addRow("%s, file chosen", where) << QString::fromLatin1(where) << true;
            QTest::addRow("%s, chooser refused", where) << QString::fromLatin1(where) << false;
        }
    }
    void keyboardComesBackAfterTheChooser()
    {
        QFETCH(QString, where);
        QFETCH(bool, choose);
        const QString path = choose ? pngFile(QStringLiteral("shot.png")) : QString();
        QWidget *opener = nullptr;
        if (where == u"new ticket") {
            nav()->go(QStringLiteral("/app/support/create"));
            CreateTicketScreen *form = nullptr;
            QTRY_VERIFY((form = shown<CreateTicketScreen>()) && form->detectionDone());
            QVERIFY((opener = reach(QStringLiteral("createTicketAddMedia"))));
            testsupport::press(Qt::Key_Return);
            QTRY_VERIFY(topPanel());
            QVERIFY(reach(QStringLiteral("pickImage"), topPanel()));
            testsupport::press(Qt::Key_Return);
            answerChooser(path);
            if (choose)
                QTRY_COMPARE(form->pickedFiles().size(), 1);
            else
                QCOMPARE(form->pickedFiles().size(), 0);
            // Back on the form, or still in the panel that offered the kinds of file.
            if (!choose) {
                QTRY_VERIFY(topPanel());
                opener = topPanel()->findChild<QWidget *>(QStringLiteral("pickImage"));
            } else {
                QTRY_VERIFY(!topPanel());
                // The same control, which now says "Add More".
                opener = form->findChild<QWidget *>(QStringLiteral("createTicketAddMedia"));
            }
        } else if (where == u"conversation") {
            nav()->go(QStringLiteral("/app/support"));
            TicketInbox *inbox = nullptr;
            QTRY_VERIFY((inbox = shown<TicketInbox>()) && !inbox->isLoading() && !inbox->tickets().isEmpty());
            QVERIFY(reach(QStringLiteral("ticketRow_") + inbox->tickets().first().id()));
            testsupport::press(Qt::Key_Return);
            QTRY_VERIFY(inbox->selectedTicket());
            settle();
            QVERIFY((opener = reach(QStringLiteral("ticketChatAttachButton"))));
            testsupport::press(Qt::Key_Space);
            QTRY_VERIFY(topPanel());
            QVERIFY(reach(QStringLiteral("pickImage"), topPanel()));
            testsupport::press(Qt::Key_Return);
            answerChooser(path);
            if (!choose) {
                QTRY_VERIFY(topPanel());
                opener = topPanel()->findChild<QWidget *>(QStringLiteral("pickImage"));
            } else {
                QTRY_VERIFY(!topPanel());
            }
        } else {
            QVERIFY(reach(QStringLiteral("profileButton")));
            testsupport::press(Qt::Key_Return);
            QTRY_VERIFY(topPanel());
            QVERIFY((opener = reach(QStringLiteral("profileAvatarUpload"), topPanel())));
            testsupport::press(Qt::Key_Return);
            answerChooser(path);
            if (choose)
                QTRY_COMPARE(sent("POST", QStringLiteral("/api/upload/avatar")).size(), 1);
        }
        QVERIFY(opener);
        keyboardIsBackOn(opener);
        settle();
    }
};

QTEST_MAIN(TestChooserKeyboard)
#include "tst_chooser_keyboard.moc"
