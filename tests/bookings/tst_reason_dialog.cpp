// The reason dialog: what it judges from the text, what it shows, and what it hands back.
#include "l10n/l10n.h"
#include "providers/theme_provider.h"
#include "router/fake_session.h"
#include "services/bookings/reason_rules.h"
#include "services/ui/router/root_navigator.h"
#include "services/ui/router/route_table.h"
#include "widgets/common/adaptive_panel.h"
#include "widgets/common/adaptive_panel_modal.h"
#include "widgets/common/reason_dialog.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QtTest>

// The tests go from the inside out: ReasonRules on plain strings, then a ReasonDialog standing
// alone, then the dialog opened through show() over a RootNavigator with a coroutine awaiting its
// answer. Language and theme are process-wide, so a test that needs another one sets it itself,
// and those that switch to Portuguese go back to English for the tests after them.
class TestReasonDialog : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        QStandardPaths::setTestModeEnabled(true);
        // No animation time, so panels open and close without delaying the waits below.
        Motion::setScale(0);
        L10n::setLanguage(QStringLiteral("en"));
    }

    void rules_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("max");
        QTest::addColumn<bool>("required");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<QString>("guidance");
        QTest::addColumn<bool>("error");
        QTest::addColumn<QString>("counter");
        // Text is judged and counted after trimming, so blanks and a line break count as 0. An
        // empty required reason is invalid but not yet drawn as an error: it only gets the neutral
        // hint.
        QTest::newRow("required, blank") << "  \n " << 1000 << true << false << "At least 10 characters" << false << "0/1000";
        QTest::newRow("optional, empty") << "" << 1000 << false << true << "Optional" << false << "0/1000";
        // Seven characters are trimmed to three, and 10 - 3 = 7 are still needed. From the first
        // real character on, a reason that is too short is an error.
        QTest::newRow("three letters in blanks") << "  abc  " << 1000 << true << false << "7 more characters needed"
                                                 << true << "3/1000";
        // Optional excuses only an empty reason; once something is typed, the minimum of 10 holds
        // here too.
        QTest::newRow("short even when optional") << "abc" << 1000 << false << false << "7 more characters needed"
                                                  << true << "3/1000";
        QTest::newRow("nine: singular") << "123456789" << 1000 << true << false << "1 more character needed" << true
                                        << "9/1000";
        // Twelve characters with the blanks, ten without: the minimum itself is enough, and the
        // guidance goes away.
        QTest::newRow("ten") << " 1234567890 " << 1000 << true << true << "" << false << "10/1000";
        // The maximum is inclusive, so 500 of 500 is valid. The next row is 503 - 500 = 3 over.
        QTest::newRow("exactly the room maximum") << QString(500, u'x') << 500 << true << true << "" << false
                                                  << "500/500";
        QTest::newRow("over the maximum") << QString(503, u'x') << 500 << true << false
                                          << "3 character(s) over the limit" << true << "503/500";
    }
    void rules()
    {
        QFETCH(QString, text);
        QFETCH(int, max);
        QFETCH(bool, required);
        // The rules need no widget: maximum and required flag go in, and one result carries the
        // validity, the guidance, its error state and the counter.
        const auto v = ReasonRules{max, required}.evaluate(text);
        QTEST(v.valid, "valid");
        QTEST(v.guidance, "guidance");
        QTEST(v.guidanceIsError, "error");
        QTEST(v.counter, "counter");
    }

    // The counting words stay English; the optional and over-the-limit lines translate.
    void guidanceLanguage()
    {
        L10n::setLanguage(QStringLiteral("pt"));
        const ReasonRules required{1000, true};
        const ReasonRules optional{1000, false};
        QCOMPARE(required.evaluate(QString()).guidance, QStringLiteral("At least 10 characters"));
        QCOMPARE(required.evaluate("abc").guidance, QStringLiteral("7 more characters needed"));
        QCOMPARE(optional.evaluate(QString()).guidance, QStringLiteral("Opcional"));
        // 1003 characters against a maximum of 1000 leave the 3 in the text. An optional reason is
        // held to the maximum like a required one.
        QCOMPARE(optional.evaluate(QString(1003, u'x')).guidance, QStringLiteral("3 caractere(s) acima do limite"));
        L10n::setLanguage(QStringLiteral("en"));
    }

    void fieldCutsAtTheMaximumAndDrawsErrors_data()
    {
        QTest::addColumn<bool>("dark");
        QTest::newRow("light") << false;
        QTest::newRow("dark") << true;
    }
    void fieldCutsAtTheMaximumAndDrawsErrors()
    {
        QFETCH(bool, dark);
        // There is only a toggle, so it is used just when the current theme is not the wanted one.
        // This comes before the dialog is built.
        if (ThemeProvider::instance().isDark() != dark)
            ThemeProvider::instance().toggleTheme();
        // A maximum of 20 keeps the texts short while leaving room above the minimum of 10. The
        // reason is required, so confirm starts out disabled.
        ReasonDialog dialog({"Cancel Booking", "Why?", "Reason", "Explain", "Cancel Booking"}, 20, true);
        QVERIFY(!dialog.confirmButton()->isEnabled());
        // The neutral hint has the same grey in both themes; only the error colour checked below
        // depends on the theme.
        QCOMPARE(dialog.guidanceColour(), QColor(0x9C, 0xA3, 0xAF));
        dialog.field()->setPlainText(QStringLiteral("abc"));
        QCOMPARE(dialog.guidanceColour(), dark ? QColor(0xFC, 0xA5, 0xA5) : QColor(0xDC, 0x26, 0x26));
        QCOMPARE(dialog.counterLabel()->text(), QStringLiteral("3/20"));
        // The field cuts 25 characters to the first 20, so the count reads 20/20 and not 25/20.
        // Twenty is within the limits, which enables confirm and clears the guidance.
        dialog.field()->setPlainText(QString(25, u'y'));
        QCOMPARE(dialog.field()->toPlainText(), QString(20, u'y'));
        QCOMPARE(dialog.counterLabel()->text(), QStringLiteral("20/20"));
        QVERIFY(dialog.confirmButton()->isEnabled());
        QVERIFY(dialog.guidanceLabel()->text().isEmpty());
        // Typing into a full field must not add a character either; the cut is not only for text
        // that is set.
        QTest::keyClick(dialog.field(), Qt::Key_Z);
        QCOMPARE(dialog.field()->toPlainText().size(), 20);
    }

    // Opened over the app: confirm hands back the trimmed text, an optional empty
    // reason comes back empty, and Cancel or Escape hand back nothing.
    void answers_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("required");
        QTest::addColumn<QString>("how");
        QTest::addColumn<bool>("answered");
        QTest::addColumn<QString>("answer");
        QTest::newRow("confirm trims") << "  The client moved the date.  " << true << "confirm" << true
                                       << "The client moved the date.";
        // An empty answer still counts as answered, which sets it apart from the cancelled rows
        // below, where there is no answer at all.
        QTest::newRow("optional left blank") << "   " << false << "confirm" << true << "";
        QTest::newRow("cancel with valid text") << "A perfectly good reason" << true << "cancel" << false << "";
        QTest::newRow("escape") << "A perfectly good reason" << true << "escape" << false << "";
    }
    void answers()
    {
        QFETCH(QString, typed);
        QFETCH(bool, required);
        QFETCH(QString, how);
        FakeSession session;
        session.signIn(QStringLiteral("MANAGER"));
        RootNavigator nav(&session, appRouterConfig());
        nav.resize(1024, 700);
        nav.show();
        nav.go(QStringLiteral("/app/book"));

        // Two levels tell three states apart. Outer empty: the dialog is still awaited. Outer set
        // with inner empty: it was dismissed. Both set: it was confirmed, and the string inside
        // may be empty.
        std::optional<std::optional<QString>> result;
        // Everything reaches the coroutine as a parameter, since parameters are copied into its
        // frame while captures would stay in the lambda object. The result that out points to must
        // outlive the task.
        auto run = [](QWidget *ctx, bool req, std::optional<std::optional<QString>> *out) -> QCoro::Task<void> {
            auto dialog = ReasonDialog::show(ctx, QString::fromLatin1("Cancel Booking"), QString::fromLatin1("Sure?"),
                                             QString::fromLatin1("Cancellation Reason *"),
                                             QString::fromLatin1("Explain why this booking is cancelled..."), 1000, req,
                                             QString::fromLatin1("Cancel Booking"));
            *out = co_await std::move(dialog);
        };
        auto task = run(nav.currentPage(), required, &result);
        ReasonDialog *dialog = nullptr;
        // The dialog is looked up below the navigator, as show() hands back only the task and no
        // pointer to the widget.
        QTRY_VERIFY((dialog = nav.findChild<ReasonDialog *>()));
        QVERIFY(AdaptivePanel::of(dialog));
        dialog->field()->setPlainText(typed);
        if (how == u"confirm")
            dialog->confirmButton()->click();
        else if (how == u"cancel")
            dialog->cancelButton()->click();
        else
            QTest::keyClick(dialog->field(), Qt::Key_Escape);
        QTRY_VERIFY(result.has_value());
        QTEST(result->has_value(), "answered");
        // The inner value is only read when there is one; a dismissed dialog has no text to
        // compare.
        if (result->has_value())
            QTEST(**result, "answer");
        // The answer may arrive before the widget is gone, so its removal is waited for
        // separately.
        QTRY_VERIFY(!nav.findChild<ReasonDialog *>());
    }

    // A language change while the dialog is open redraws it in the new language with
    // the reason typed so far still in the field.
    void languageChangeKeepsTheTypedReason()
    {
        FakeSession session;
        session.signIn(QStringLiteral("MANAGER"));
        RootNavigator nav(&session, appRouterConfig());
        nav.resize(1024, 700);
        nav.show();
        nav.go(QStringLiteral("/app/book"));

        std::optional<std::optional<QString>> result;
        auto run = [](QWidget *ctx, std::optional<std::optional<QString>> *out) -> QCoro::Task<void> {
            // Passed as a function and not as finished strings, so the texts can be fetched again
            // in the language of the moment when the dialog is rebuilt.
            auto texts = [] {
                return ReasonDialog::Texts{L10n::tr(QStringLiteral("Cancel Booking")), QString::fromLatin1("Sure?"),
                                           L10n::tr(QStringLiteral("Cancellation Reason")), QString(),
                                           L10n::tr(QStringLiteral("Cancel Booking"))};
            };
            auto dialog = ReasonDialog::show(ctx, texts, 1000, true);
            *out = co_await std::move(dialog);
        };
        auto task = run(nav.currentPage(), &result);
        ReasonDialog *dialog = nullptr;
        QTRY_VERIFY((dialog = nav.findChild<ReasonDialog *>()));
        const QString typed = QStringLiteral("The client moved the whole event");
        // Typed key by key like a user would, so the text to be kept exists only in the field of
        // the first dialog.
        QTest::keyClicks(dialog->field(), typed);

        L10n::setLanguage(QStringLiteral("pt"));
        AdaptivePanel::rebuildForLanguage();
        // The rebuild puts another ReasonDialog in place of the first. The old pointer is only
        // compared, not followed, and is then replaced by the new one.
        QTRY_VERIFY(nav.findChild<ReasonDialog *>() && nav.findChild<ReasonDialog *>() != dialog);
        dialog = nav.findChild<ReasonDialog *>();
        // English is back before the checks, so a failing one does not leave Portuguese behind.
        // The title was already drawn in Portuguese, which is why it is compared with the
        // Portuguese entry by name and not with tr().
        L10n::setLanguage(QStringLiteral("en"));
        QCOMPARE(dialog->field()->toPlainText(), typed);
        QCOMPARE(dialog->findChild<QLabel *>(QStringLiteral("reasonTitle"))->text(),
                 L10n::translation(QStringLiteral("pt"), QStringLiteral("Cancel Booking")));
        // Confirm is enabled without another key press: the 32 characters carried over were judged
        // again in the new dialog.
        QVERIFY(dialog->confirmButton()->isEnabled());
        dialog->confirmButton()->click();
        // The coroutine still waits on the show() of the first dialog, so this also proves that
        // the rebuilt one answers the same task.
        QTRY_VERIFY(result.has_value());
        // A dismissed dialog would give an empty string here and fail the comparison.
        QCOMPARE(result->value_or(QString()), typed);
    }
};

QTEST_MAIN(TestReasonDialog)
#include "tst_reason_dialog.moc"
