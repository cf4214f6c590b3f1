// The sign-in screens' layout on the machine of someone who reads Malayalam: there the
// system's fonts are chosen for Malayalam, and their lines are taller than the Latin
// faces' in every language. Texts and inputs must still be drawn whole.
#include "screens/sign_in/change_password_screen.h"
#include "sign_in/sign_in_test_support.h"
#include "l10n/l10n.h"

#include <QApplication>
#include <QLineEdit>
#include <QtTest>

using testsupport::runTask;

namespace {

QLineEdit *edit(QWidget *root, const char *name)
{
    return root->findChild<QLineEdit *>(QLatin1String(name));
}

} // namespace

class TestSignInLayout : public QObject
{
    Q_OBJECT

    std::unique_ptr<SignInWorld> w;

private Q_SLOTS:
    void init() { w = std::make_unique<SignInWorld>(); }
    void cleanup()
    {
        w.reset();
        L10n::setLanguage(QStringLiteral("en"));
    }

    // Each input is drawn whole, its 48-pixel box with its lower edge, in every language
    // in the default window and a small one (the column scrolls when it must).
    void changePasswordFieldsAreWhole_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QSize>("size");
        for (const L10n::Language &language : L10n::supportedLanguages())
            for (const QSize size : {QSize(1280, 820), QSize(900, 700)})
                QTest::addRow("%s, %dx%d", qPrintable(language.code), size.width(), size.height())
                    << language.code << size;
    }
    void changePasswordFieldsAreWhole()
    {
        QFETCH(QString, language);
        QFETCH(QSize, size);
        L10n::setLanguage(language);
        const auto look = programLook();
        runTask(w->auth->login(QStringLiteral("carla.change"), w->passwordOf(QStringLiteral("carla.change"))));
        auto *screen = new ChangePasswordScreen(w->auth.get(), &w->navigator, w->window.get());
        w->window->resize(size);
        screen->resize(size);
        w->window->show();
        QVERIFY(QTest::qWaitForWindowExposed(w->window.get()));
        edit(screen, "newPasswordInput")->setText(QStringLiteral("Abc1"));
        QApplication::processEvents();
        auto *card = screen->findChild<QWidget *>(QStringLiteral("passwordCard"));
        QVERIFY(card);
        for (const char *name : {"newPasswordInputField", "confirmPasswordInputField"}) {
            auto *field = screen->findChild<QWidget *>(QLatin1String(name));
            QVERIFY(field);
            auto *box = field->findChild<QWidget *>(QStringLiteral("fieldBox"));
            QCOMPARE(box->height(), 48);
            // No widget between the box and the card cuts it.
            QRect shown = box->geometry();
            for (QWidget *p = field; p != card; p = p->parentWidget()) {
                QVERIFY2(p->rect().contains(shown),
                         qPrintable(QStringLiteral("%1: %2 is %3 high, the box needs %4")
                                        .arg(QLatin1String(name), p->objectName())
                                        .arg(p->height())
                                        .arg(shown.bottom() + 1)));
                shown.translate(p->pos());
            }
            QVERIFY(card->contentsRect().contains(shown));
        }
        const QStringList cut = cutLabels(screen);
        QVERIFY2(cut.isEmpty(), qPrintable(cut.join(u'\n')));
    }

};

int main(int argc, char **argv)
{
    // The system language fontconfig chooses faces for, as a Malayalam desktop sets it.
    qputenv("FC_LANG", "ml");
    QApplication app(argc, argv);
    app.setAttribute(Qt::AA_Use96Dpi, true);
    TestSignInLayout test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_sign_in_layout.moc"
