/*
 * Checks the username rules of CorporateUser from two sides. The table tests call sanitize and
 * validate directly on a text and compare the result, while the field tests attach inputFormatters
 * to a QLineEdit and look at its text and caret after input. Both sides rest on the same cleaning:
 * lower case, the domain cut off, unsupported characters dropped.
 */
#include "l10n/l10n.h"
#include "utils/corporate_user.h"

#include <QLineEdit>
#include <QtTest>

class TestCorporateUser : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void sanitize_data();
    void sanitize();
    void validate_data();
    void validate();
    void fieldKeepsSanitizedText_data();
    void fieldKeepsSanitizedText();
    void fieldLeavesCaretOfCleanTextAlone();
};

void TestCorporateUser::sanitize_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("clean");
    QTest::newRow("mixed case, blanks, domain") << "  Ana.Souza@Corp.example " << "ana.souza";
    QTest::newRow("kept punctuation") << "a_b-c.d" << "a_b-c.d";
    // The blank, the accented letter and the symbols all go, which leaves "jo" and "o". The
    // accented letter is removed, not turned into a plain "a".
    QTest::newRow("dropped characters") << "jo ão!#$%" << "joo";
    QTest::newRow("only domain") << "@corp.example" << "";
    QTest::newRow("digits") << "User2024" << "user2024";
}

void TestCorporateUser::sanitize()
{
    QFETCH(QString, text);
    QFETCH(QString, clean);
    QCOMPARE(CorporateUser::sanitize(text), clean);
}

void TestCorporateUser::validate_data()
{
    // An empty optional means no text at all in this column, and a valid name in the message
    // column.
    QTest::addColumn<std::optional<QString>>("text");
    QTest::addColumn<std::optional<QString>>("message");
    const std::optional<QString> valid;
    const std::optional<QString> required(QStringLiteral("Username is required"));
    const std::optional<QString> tooShort(QStringLiteral("At least 3 characters"));
    const std::optional<QString> characters(
        QStringLiteral("Letters, numbers, dots, hyphen and underscore only"));

    QTest::newRow("judged on clean form") << std::optional<QString>(QStringLiteral(" Ana.Souza@corp.example ")) << valid;
    QTest::newRow("none") << std::optional<QString>() << required;
    // Cleaning leaves nothing of "!!!", so the answer is the one for a missing name, not the one
    // about characters.
    QTest::newRow("only junk") << std::optional<QString>(QStringLiteral("!!!")) << required;
    QTest::newRow("two characters") << std::optional<QString>(QStringLiteral("ab")) << tooShort;
    QTest::newRow("three characters") << std::optional<QString>(QStringLiteral("abc")) << valid;
    // A dot is a permitted character, but not at an end of the name; the same message covers both
    // cases.
    QTest::newRow("leading dot") << std::optional<QString>(QStringLiteral(".ana")) << characters;
    QTest::newRow("trailing hyphen") << std::optional<QString>(QStringLiteral("ana-")) << characters;
    QTest::newRow("inner punctuation") << std::optional<QString>(QStringLiteral("a.b_c-d")) << valid;
}

void TestCorporateUser::validate()
{
    QFETCH(std::optional<QString>, text);
    QFETCH(std::optional<QString>, message);
    QCOMPARE(CorporateUser::validate(text), message);
}

void TestCorporateUser::fieldKeepsSanitizedText_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("shown");
    QTest::newRow("capitals and domain") << "Ana@Corp.example" << "ana";
    QTest::newRow("blank inside") << "an a" << "ana";
    // The 66 characters are cut to the first 64, which end in "B"; lower case then gives 63 times
    // "a" and a "b".
    QTest::newRow("long paste cut at 64 before cleaning")
        << (QString(63, QLatin1Char('a')) + QStringLiteral("B@x")) << (QString(63, QLatin1Char('a')) + QLatin1Char('b'));
}

void TestCorporateUser::fieldKeepsSanitizedText()
{
    QFETCH(QString, typed);
    QFETCH(QString, shown);
    QLineEdit field;
    CorporateUser::inputFormatters(&field);
    field.show();
    field.setFocus();
    field.insert(typed); // as a paste
    QCOMPARE(field.text(), shown);
    QCOMPARE(field.cursorPosition(), shown.size());
    QCOMPARE(field.maxLength(), 64);
}

void TestCorporateUser::fieldLeavesCaretOfCleanTextAlone()
{
    QLineEdit typed;
    CorporateUser::inputFormatters(&typed);
    typed.show();
    typed.setFocus();
    // Keys arrive one by one, so the blank is dropped before "A" is typed, and the caret must
    // still be at the end.
    QTest::keyClicks(&typed, QStringLiteral("Jo Ana"));
    QCOMPARE(typed.text(), QStringLiteral("joana"));


    QLineEdit field;
    CorporateUser::inputFormatters(&field);
    field.setText(QStringLiteral("anaclara"));
    field.setCursorPosition(3);
    field.insert(QStringLiteral("x"));
    QCOMPARE(field.text(), QStringLiteral("anaxclara"));
    QCOMPARE(field.cursorPosition(), 4);

    field.setCursorPosition(2);
    // "anYaxclara" has to be rewritten, which sends the caret to the end, position 10, instead of
    // leaving it at 3.
    field.insert(QStringLiteral("Y"));
    QCOMPARE(field.text(), QStringLiteral("anyaxclara"));
    QCOMPARE(field.cursorPosition(), 10);
}

QTEST_MAIN(TestCorporateUser)
#include "tst_corporate_user.moc"
