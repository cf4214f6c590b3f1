#include "l10n/l10n.h"
#include "l10n/plural.h"
#include "services/api_exceptions.h"
#include "utils/error_message.h"

#include <QBuffer>
#include <QImageReader>
#include <QNetworkReply>
#include <QSet>
#include <QtTest>

#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

// Texts are looked up on other threads than the window's: Qt's network thread words a
// socket's failure through the installed translators, a decoder's reader its own error,
// and a failure met there is told in the app's words. Each of those reads one whole
// language while the window's thread changes it, over and over.
class TestL10nThreads : public QObject
{
    Q_OBJECT

public:
    enum class Reader {
        socketError,
        decoderError,
        appText,
        textInContext,
        errorText,
        countedText,
        locale,
    };
    Q_ENUM(Reader)

private Q_SLOTS:
    void cleanup() { L10n::setLanguage(QStringLiteral("en")); }

    void readersSeeOneWholeLanguage_data();
    void readersSeeOneWholeLanguage();
};

namespace {

// Languages whose texts differ from each other in every reader below (Qt ships its own
// catalogues for these two besides English).
const QStringList kLanguages = {QStringLiteral("en"), QStringLiteral("pt"), QStringLiteral("fr")};

QString read(TestL10nThreads::Reader reader)
{
    using R = TestL10nThreads::Reader;
    switch (reader) {
    case R::socketError:
        return QCoreApplication::translate("QNativeSocketEngine", "The remote host closed the connection");
    case R::decoderError: {
        QByteArray bytes("not a picture at all");
        QBuffer source(&bytes);
        source.open(QIODevice::ReadOnly);
        QImageReader image(&source);
        image.read();
        return image.errorString();
    }
    case R::appText:
        return L10n::tr(QStringLiteral("Pending"));
    case R::textInContext:
        return L10n::trIn(QStringLiteral("menu"), QStringLiteral("Pending"));
    case R::errorText:
        return mensagemDeErro(ConnectionFailedException(QNetworkReply::RemoteHostClosedError));
    case R::countedText:
        return Plural::tr(3, ORV_TR_NOOP("%s sign-off is in."), ORV_TR_NOOP("All %s sign-offs are in."));
    case R::locale:
        return L10n::intlLocale();
    }
    return {};
}

} // namespace

void TestL10nThreads::readersSeeOneWholeLanguage_data()
{
    QTest::addColumn<Reader>("reader");
    QTest::newRow("a socket's error on the network thread") << Reader::socketError;
    QTest::newRow("a decoder's error") << Reader::decoderError;
    QTest::newRow("an app text") << Reader::appText;
    QTest::newRow("a text in its context") << Reader::textInContext;
    QTest::newRow("the error text") << Reader::errorText;
    QTest::newRow("a counted text") << Reader::countedText;
    QTest::newRow("the locale of dates and numbers") << Reader::locale;
}

void TestL10nThreads::readersSeeOneWholeLanguage()
{
    QFETCH(Reader, reader);
    // What each language says, read while nothing changes.
    QSet<QString> answers;
    for (const QString &language : kLanguages) {
        L10n::setLanguage(language);
        answers.insert(read(reader));
    }
    L10n::setLanguage(kLanguages.first());
    // Otherwise no change of language would reach what the readers read.
    QVERIFY2(answers.size() == kLanguages.size(), qPrintable(QStringList(answers.values()).join(QLatin1String(" | "))));

    constexpr int kReaders = 3;
    constexpr int kChanges = 2000;
    constexpr int kReads = 2000;
    std::atomic<bool> stop{false};
    std::atomic<int> reads{0};
    std::atomic<int> wrong{0};
    std::mutex firstWrongLock;
    QString firstWrong;
    std::vector<std::thread> readers;
    for (int i = 0; i < kReaders; ++i) {
        readers.emplace_back([&] {
            while (!stop.load()) {
                const QString answer = read(reader);
                if (!answers.contains(answer)) {
                    if (wrong.fetch_add(1) == 0) {
                        const std::lock_guard lock(firstWrongLock);
                        firstWrong = answer;
                    }
                }
                reads.fetch_add(1);
            }
        });
    }
    // The language changes until the readers have read many times while it did, and
    // many times over.
    const int readsBefore = reads.load();
    int changes = 0;
    while (changes < kChanges || reads.load() - readsBefore < kReads) {
        L10n::setLanguage(kLanguages.at(changes % kLanguages.size()));
        ++changes;
    }
    stop = true;
    for (std::thread &t : readers)
        t.join();
    QVERIFY2(wrong.load() == 0, qPrintable(QStringLiteral("%1 of %2 answers belong to no language, the first: %3")
                                               .arg(wrong.load())
                                               .arg(reads.load())
                                               .arg(firstWrong)));
}

QTEST_GUILESS_MAIN(TestL10nThreads)
#include "tst_l10n_threads.moc"
