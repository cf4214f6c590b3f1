#include "widgets/common/adaptive_panel.h"
#include "widgets/shell/command_palette.h"
#include "widgets/common/icon.h"
#include "widgets/common/overlay_host.h"
#include "widgets/common/palette_colors.h"
#include "widgets/common/toast_notification.h"
#include "widgets/common/user_avatar.h"

#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>
#include <QtTest>

// Renders the overlay pieces into PNGs next to the test binary, for a look by eye.
// Checks only that every glyph the pieces draw exists in the icon font.
class TestScreenshots : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        // Set before any overlay is built, because save() runs the event loop once and does not
        // wait for a movement to end.
        Motion::setScale(0);
        // This scheduler drops the callback it is given, so nothing a toast hands over for later
        // can change it between show and grab.
        ToastNotification::setScheduler([](auto, QObject *, std::function<void()>) {});
        QPalette pal;
        pal.setColor(QPalette::Window, Palette::colour(Palette::kBackground));
        pal.setColor(QPalette::WindowText, Qt::white);
        pal.setColor(QPalette::Base, Palette::colour(Palette::kSurface));
        pal.setColor(QPalette::Text, Qt::white);
        QApplication::setPalette(pal);
        QFont f(QStringLiteral("Noto Sans"));
        f.setPixelSize(14);
        QApplication::setFont(f);
    }

    void glyphsExist();
    void wide();
    void narrow();

private:
    static QWidget *page(int w, int h);
    static QWidget *profileContent();
    static void save(QWidget *w, const QString &name);
};

void TestScreenshots::glyphsExist()
{
    QVERIFY(Icon::available());
    // The fixed names are joined by the icon of each command in the list, so a new command is
    // covered without a change here.
    QStringList names = {"check_circle", "error", "info", "warning", "close", "search"};
    for (const Comando &c : todosOsComandos())
        names << c.icon;
    // The font size and the limit in the loop belong together: at 24 one square glyph fits in 24,
    // while check_circle drawn as twelve letters would be wider. Change both or neither.
    const QFontMetrics fm(Icon::font(24));
    for (const QString &n : std::as_const(names)) {
        // A ligature draws one square glyph; a missing name falls back to its letters.
        QVERIFY2(fm.horizontalAdvance(Icon::glyph(n)) <= 24, qPrintable(n));
    }
}

// The window has no parent, so the caller owns it; both tests hold it in a unique_ptr.
QWidget *TestScreenshots::page(int w, int h)
{
    auto *win = new QWidget;
    win->setObjectName(QStringLiteral("window"));
    win->setAutoFillBackground(true);
    win->resize(w, h);
    auto *l = new QVBoxLayout(win);
    l->setContentsMargins(32, 28, 32, 28);
    auto *title = new QLabel(QStringLiteral("My Bookings"), win);
    title->setStyleSheet(QStringLiteral("font-size: 26px; font-weight: 700; color: white;"));
    l->addWidget(title);
    for (int i = 0; i < 5; ++i) {
        // The first card reads "Engagement 1 · Room 3", the last "Engagement 5 · Room 7".
        auto *card = new QLabel(QStringLiteral("Engagement %1 · Room %2 · 10:00–12:00").arg(i + 1).arg(i + 3), win);
        card->setStyleSheet(QStringLiteral("background: #18181B; border: 1px solid #27272A; border-radius: 12px;"
                                           " padding: 18px; color: #A1A1AA; font-size: 14px;"));
        l->addWidget(card);
    }
    l->addStretch(1);
    win->show();
    return win;
}

// Returned without a parent, for the panel that receives it to take in. The children are created
// bare too and get their parent when the layouts are attached.
QWidget *TestScreenshots::profileContent()
{
    auto *w = new QWidget;
    auto *l = new QVBoxLayout(w);
    l->setContentsMargins(24, 28, 24, 24);
    l->setSpacing(14);
    auto *avatarRow = new QHBoxLayout;
    avatarRow->addWidget(new AvatarDoUsuario(QString(), QStringLiteral("Ana Maria Souza")));
    auto *name = new QLabel(QStringLiteral("Ana Maria Souza\nManager"));
    name->setStyleSheet(QStringLiteral("color: white; font-size: 15px; font-weight: 600;"));
    avatarRow->addWidget(name, 1);
    l->addLayout(avatarRow);
    auto *field = new QLineEdit(QStringLiteral("Ana Maria Souza"));
    field->setStyleSheet(QStringLiteral("background: #18181B; border: 1px solid #27272A; border-radius: 10px;"
                                        " padding: 10px; color: white;"));
    l->addWidget(field);
    l->addStretch(1);
    return w;
}

// A failed QVERIFY leaves only this function, so the calling test still goes on to its next
// picture.
void TestScreenshots::save(QWidget *w, const QString &name)
{
    // Lets posted layout and show events run first, so the grab has the overlay in its final
    // place.
    QCoreApplication::processEvents();
    const QString path = QCoreApplication::applicationDirPath() + QLatin1Char('/') + name;
    QVERIFY(w->grab().save(path));
    qInfo("wrote %s", qPrintable(path));
}

void TestScreenshots::wide()
{
    std::unique_ptr<QWidget> win(page(1280, 820));
    AdaptivePanel::openSideSheet(win.get(), &TestScreenshots::profileContent, 380);
    ToastNotification::show(win.get(), QStringLiteral("Booking created."), ToastType::success);
    save(win.get(), QStringLiteral("shell_side_sheet_toast.png"));
    // A fresh page leaves the earlier overlays behind. The argument is evaluated first, so the new
    // window exists before the old one is deleted.
    win.reset(page(1280, 820));
    ToastNotification::show(win.get(), QStringLiteral("Booking created."), ToastType::success);
    save(win.get(), QStringLiteral("shell_toast_success.png"));
    ToastNotification::show(win.get(), QStringLiteral("Could not reach the server. Check your connection and try again."), ToastType::error);
    save(win.get(), QStringLiteral("shell_toast_error.png"));
    ToastNotification::show(win.get(), QStringLiteral("Your session will end in five minutes."), ToastType::warning);
    save(win.get(), QStringLiteral("shell_toast_warning.png"));
    ToastNotification::show(win.get(), QStringLiteral("Draft saved."));
    save(win.get(), QStringLiteral("shell_toast_info.png"));
    win.reset(page(1280, 820));
    // The pointer p is for use with this window only; it must not be touched after the next reset.
    auto *p = new CommandPalette(OverlayHost::of(win.get()), visibleCommandsFor(QStringLiteral("ADMIN")));
    p->moveFunction(1);
    save(win.get(), QStringLiteral("shell_palette.png"));
    QTest::keyClicks(p->inputField(), QStringLiteral("agenda"));
    save(win.get(), QStringLiteral("shell_palette_search.png"));
    win.reset(page(1280, 820));
    // The lambda is needed to pass the second PanelSheet argument, which narrow() leaves at its
    // default.
    AdaptivePanel::open(win.get(), [] { return new PanelSheet(profileContent(), false); });
    save(win.get(), QStringLiteral("shell_dialog.png"));
}

void TestScreenshots::narrow()
{
    std::unique_ptr<QWidget> win(page(500, 820));
    AdaptivePanel::open(win.get(), [] { return new PanelSheet(profileContent()); });
    // Shown while the sheet is open, so one picture tells how the two share a 500 pixel wide
    // window.
    ToastNotification::show(win.get(), QStringLiteral("Could not reach the server."), ToastType::error);
    save(win.get(), QStringLiteral("shell_narrow_bottom_sheet.png"));
}

QTEST_MAIN(TestScreenshots)
#include "tst_screenshots.moc"
