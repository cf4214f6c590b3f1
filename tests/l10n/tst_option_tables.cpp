#include "l10n/l10n.h"
#include "services/areas/approval_areas.h"
#include "services/areas/area_checklist.h"
#include "services/booking/booking_form_rules.h"
#include "services/booking/engagement_options.h"
#include "services/booking/fit_rules.h"
#include "services/booking/step_rules.h"
#include "services/booking/verticals.h"

#include <QRegularExpression>
#include <QtTest>

#include <algorithm>

// The fixed tables of the booking flow and of the area sign-off hold English source
// texts that screens look up when they draw them. The completeness test of the table
// only sees literals marked in the code; these tables are walked through their public
// functions instead, so an entry added later without its four translations fails here
// however it was written.
class TestOptionTables : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void cleanup() { L10n::setLanguage(QStringLiteral("en")); }

    void everyVisibleTextIsTranslated_data();
    void everyVisibleTextIsTranslated();
    void signOffHintShowsTheChosenLanguage_data();
    void signOffHintShowsTheChosenLanguage();
};

namespace {

QString text(const char *source)
{
    return QString::fromUtf8(source);
}

QStringList checklistTexts(AreaAprovacao area)
{
    QStringList out;
    for (const GrupoChecklist &g : checklistOf(area)) {
        out << g.title;
        for (const ItemChecklist &i : g.items) {
            out << i.label;
            if (i.detail)
                out << *i.detail;
        }
        for (const CampoChecklist &c : g.fields) {
            out << c.label;
            if (c.hint)
                out << *c.hint;
        }
    }
    return out;
}

QStringList catalogueTexts(const QList<OpcaoCatalogo> &list)
{
    QStringList out;
    for (const OpcaoCatalogo &o : list)
        out << o.label << o.description;
    return out;
}

// The script a language is written in, to catch a text filed under the wrong language.
// A text made only of the source's own words (names and acronyms kept as they are)
// needs no script of its own.
bool writtenIn(const QString &language, const QString &translated, const QString &source)
{
    static const QRegularExpression separators(QStringLiteral("[^\\w]+"), QRegularExpression::UseUnicodePropertiesOption);
    const QStringList sourceWords = source.split(separators, Qt::SkipEmptyParts);
    const QStringList words = translated.split(separators, Qt::SkipEmptyParts);
    const bool keptAsItIs = std::all_of(words.begin(), words.end(),
                                        [&](const QString &w) { return sourceWords.contains(w); });
    const auto hasRange = [&translated](char16_t from, char16_t to) {
        for (const QChar c : translated)
            if (c.unicode() >= from && c.unicode() <= to)
                return true;
        return false;
    };
    if (language == u"ta")
        return hasRange(0x0B80, 0x0BFF) || (keptAsItIs && !hasRange(0x0D00, 0x0D7F));
    if (language == u"ml")
        return hasRange(0x0D00, 0x0D7F) || (keptAsItIs && !hasRange(0x0B80, 0x0BFF));
    return !hasRange(0x0B80, 0x0BFF) && !hasRange(0x0D00, 0x0D7F);
}

QStringList placeholders(const QString &s)
{
    static const QRegularExpression mark(QStringLiteral("%s|%%"));
    QStringList marks;
    auto m = mark.globalMatch(s);
    while (m.hasNext())
        marks << m.next().captured(0);
    return marks;
}

} // namespace

void TestOptionTables::everyVisibleTextIsTranslated_data()
{
    QTest::addColumn<QStringList>("texts");

    QTest::newRow("experience catalogue") << catalogueTexts(experiencesCatalogue());
    QTest::newRow("domain catalogue") << catalogueTexts(domainsCatalogue());
    for (const AreaChecklist &c : checklistPorArea()) {
        const QByteArray name = "checklist " + AreaAprovacaoX::code(c.area).toLatin1();
        QTest::newRow(name.constData()) << checklistTexts(c.area);
    }

    QStringList areas;
    for (const ApprovalAreaInfo &info : areasInfo()) {
        areas << text(info.label) << text(info.scope);
        for (const SinalDeProposta &s : sinaisPorArea(info.area))
            areas << text(s.label);
    }
    QTest::newRow("area labels and signals") << areas;

    QStringList brief;
    for (const StepRules::AreaCard &c : StepRules::areaCards()) {
        brief << text(c.label) << text(c.hint);
        for (const StepRules::SinalDeProposta &s : c.proposalSignals)
            brief << text(s.label);
    }
    QTest::newRow("area brief cards") << brief;

    QStringList verticalTexts;
    for (const Vertical &v : verticals())
        verticalTexts << text(v.label) << text(v.description);
    QTest::newRow("verticals") << verticalTexts;

    QStringList baseInfo;
    for (const StepRules::OrganizationTypeOption &t : StepRules::organizationTypes())
        baseInfo << text(t.label);
    for (const StepRules::AudienceChoice &p : StepRules::targetAudiences())
        baseInfo << text(p.label);
    QTest::newRow("organization types and audiences") << baseInfo;

    QStringList form;
    for (const auto *list : {&ReservationForm::verticalChoices(), &ReservationForm::organizationTypes(),
                             &ReservationForm::questionList()})
        for (const FormChoice &e : *list)
            form << text(e.label);
    QTest::newRow("edit form choices and questions") << form;

    QStringList fit;
    for (const FitQuestion &q : FitRules::questionList()) {
        fit << text(q.label) << text(q.question) << text(q.explanation);
        for (const FitOption &o : q.options)
            fit << text(o.text);
    }
    QTest::newRow("fit questions") << fit;

    // The call sign is shown as it is in every language, so it is left out.
    QStringList verdicts;
    for (const char *key : {"NOT_READY", "QUALIFYING", "RACE", "CHAMPIONSHIP"}) {
        const VeredictoFit *v = FitRules::verdictOf(QLatin1String(key));
        if (!v) {
            verdicts << QStringLiteral("(no verdict %1)").arg(QLatin1String(key));
            continue;
        }
        verdicts << text(v->headline) << text(v->path) << text(v->body);
        for (const char *move : v->nextMoves)
            verdicts << text(move);
    }
    QTest::newRow("fit verdicts") << verdicts;
}

void TestOptionTables::everyVisibleTextIsTranslated()
{
    QFETCH(QStringList, texts);
    QVERIFY(!texts.isEmpty());

    QStringList problems;
    for (const QString &source : std::as_const(texts)) {
        if (source.trimmed().isEmpty()) {
            problems << QStringLiteral("an empty text in the table");
            continue;
        }
        for (const QString &lang : L10n::tableLanguages()) {
            const QString translated = L10n::translation(lang, source);
            if (!L10n::hasTranslation(lang, source) || translated.trimmed().isEmpty())
                problems << QStringLiteral("%1 lacks \"%2\"").arg(lang, source);
            else if (placeholders(translated) != placeholders(source))
                problems << QStringLiteral("%1 placeholders differ in \"%2\"").arg(lang, source);
            else if (!writtenIn(lang, translated, source))
                problems << QStringLiteral("%1 text of \"%2\" is in another script: %3").arg(lang, source, translated);
        }
    }
    if (!problems.isEmpty())
        qWarning().noquote() << problems.join(QLatin1Char('\n'));
    QVERIFY2(problems.isEmpty(), qPrintable(QStringLiteral("%1 problems").arg(problems.size())));
}

// What holds a sign-off back is built from the table's labels; it must read in the
// chosen language, with the brand-like field name kept as it is.
void TestOptionTables::signOffHintShowsTheChosenLanguage_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("firstOpenItem");
    QTest::addColumn<QString>("requiredField");

    QTest::newRow("pt") << "pt" << "Orçamento aprovado" << "Tavex";
    QTest::newRow("fr") << "fr" << "Budget approuvé" << "Tavex";
    QTest::newRow("ta") << "ta" << "வரவு செலவு அங்கீகரிக்கப்பட்டது" << "Tavex";
    QTest::newRow("ml") << "ml" << "ബജറ്റ് അംഗീകരിച്ചു" << "Tavex";
}

void TestOptionTables::signOffHintShowsTheChosenLanguage()
{
    QFETCH(QString, language);
    QFETCH(QString, firstOpenItem);
    QFETCH(QString, requiredField);

    ApprovalChecklist marketing(AreaAprovacao::marketing);
    L10n::setLanguage(language);
    const QStringList lines = marketing.whatIsMissingToSignOff().split(u'\n');
    QCOMPARE(lines.size(), 2);
    QVERIFY2(lines[0].contains(firstOpenItem), qPrintable(lines[0]));
    QVERIFY2(!lines[0].contains(QLatin1String("Budget approved")), qPrintable(lines[0]));
    QVERIFY2(lines[1].contains(requiredField), qPrintable(lines[1]));

    // The experience items of Tech & Design never hold a sign-off back, but their
    // labels and details are drawn from the same table.
    const GrupoChecklist &experiences = checklistOf(AreaAprovacao::techDesign).first();
    QCOMPARE(L10n::tr(experiences.title), L10n::translation(language, QStringLiteral("Experiences to deliver")));
    for (const ItemChecklist &i : experiences.items) {
        QVERIFY(i.detail.has_value());
        QVERIFY2(L10n::tr(i.label) != i.label, qPrintable(i.label));
        QVERIFY2(L10n::tr(*i.detail) != *i.detail, qPrintable(*i.detail));
    }
}

QTEST_GUILESS_MAIN(TestOptionTables)
#include "tst_option_tables.moc"
