#include <QDir>
#include <QDirIterator>
#include <QHttpMultiPart>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>

// The stand-in as the run script starts it: what it says, and when it refuses to run.
class TestStandinProgram : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void refusesToStart_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<bool>("holdRealtimePort");
        QTest::addColumn<QStringList>("said");
        // On 127.0.0.1 the app reaches the live channels at port 7777; without it the app
        // would talk to whatever holds that port.
        QTest::newRow("realtime port taken")
            << QStringList{"--address", "127.0.0.1", "--port", "0"} << true
            << QStringList{"cannot listen on 127.0.0.1:7777", "another stand-in"};
        // The warning about a non-loopback address comes before the bind fails (TEST-NET
        // is on no interface here, so nothing is ever opened).
        QTest::newRow("address beyond this machine")
            << QStringList{"--address", "192.0.2.1", "--port", "0"} << false
            << QStringList{"warning: 192.0.2.1 is not a loopback address", "cannot listen on 192.0.2.1"};
        QTest::newRow("bad port") << QStringList{"--port", "70000"} << false
                                  << QStringList{"invalid address or port"};
    }
    void refusesToStart()
    {
        QFETCH(QStringList, arguments);
        QFETCH(bool, holdRealtimePort);
        QFETCH(QStringList, said);
        // Held here, or already held by a stand-in someone else runs: taken either way.
        QTcpServer holder;
        if (holdRealtimePort)
            holder.listen(QHostAddress::LocalHost, 7777);

        QProcess standin;
        standin.start(QStringLiteral(ORVELA_STANDIN_PROGRAM), arguments);
        QVERIFY(standin.waitForStarted(10000));
        QVERIFY2(standin.waitForFinished(30000), "the stand-in kept running");
        QCOMPARE(standin.exitStatus(), QProcess::NormalExit);
        QVERIFY(standin.exitCode() != 0);
        const QString err = QString::fromUtf8(standin.readAllStandardError());
        for (const QString &words : said)
            QVERIFY2(err.contains(words), qPrintable(err));
    }

    // Stopped the way the run script stops it (or by Ctrl+C), the stand-in ends its
    // event loop and takes the files people uploaded with it.
    void stopSignalRemovesUploads_data()
    {
        QTest::addColumn<int>("signal");
        QTest::newRow("SIGTERM") << int(SIGTERM);
        QTest::newRow("SIGINT") << int(SIGINT);
    }
    void stopSignalRemovesUploads()
    {
        QFETCH(int, signal);
        QTemporaryDir temp;
        QVERIFY(temp.isValid());
        QProcess standin;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("TMPDIR"), temp.path());
        standin.setProcessEnvironment(env);
        // Not on 127.0.0.1, which would also take the fixed realtime port.
        standin.start(QStringLiteral(ORVELA_STANDIN_PROGRAM), {"--address", "127.0.0.2", "--port", "0"});
        QVERIFY(standin.waitForStarted(10000));
        auto stop = qScopeGuard([&standin] {
            if (standin.state() != QProcess::NotRunning) {
                standin.kill();
                standin.waitForFinished(10000);
            }
        });
        QString banner;
        QVERIFY2(QTest::qWaitFor([&] {
            banner += QString::fromUtf8(standin.readAllStandardOutput());
            return banner.contains(QRegularExpression(QStringLiteral("\\n  ueli\\.user +\\S+")))
                   || standin.state() == QProcess::NotRunning;
        }, 60000), qPrintable(banner));
        const QString base = QRegularExpression(QStringLiteral("at (http://\\S+)")).match(banner).captured(1);
        const QString password =
            QRegularExpression(QStringLiteral("\\n  ueli\\.user +(\\S+)")).match(banner).captured(1);
        QVERIFY2(!base.isEmpty() && !password.isEmpty(), qPrintable(banner));

        QNetworkAccessManager net;
        // The status of a reply once it is whole (0 when it never finished).
        const auto finish = [](QNetworkReply *reply) {
            const bool finished = QTest::qWaitFor([reply] { return reply->isFinished(); }, 30000);
            reply->deleteLater();
            return finished ? reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() : 0;
        };
        QNetworkRequest signIn(QUrl(base + QStringLiteral("/api/auth/login")));
        signIn.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
        QCOMPARE(finish(net.post(signIn, QJsonDocument(QJsonObject{{"email", "ueli.user"}, {"password", password}})
                                             .toJson(QJsonDocument::Compact))),
                 200);
        auto *form = new QHttpMultiPart(QHttpMultiPart::FormDataType);
        QHttpPart file;
        file.setHeader(QNetworkRequest::ContentDispositionHeader,
                       QStringLiteral("form-data; name=\"file\"; filename=\"notes.txt\""));
        file.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("text/plain"));
        file.setBody(QByteArray("what the venue needs on the day"));
        form->append(file);
        QNetworkReply *upload = net.post(QNetworkRequest(QUrl(base + QStringLiteral("/api/upload/attachment"))), form);
        form->setParent(upload);
        QCOMPARE(finish(upload), 200);

        // The uploaded file is in the stand-in's own folder under the temporary one.
        const auto held = [&temp] {
            QStringList files;
            QDirIterator it(temp.path(), QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot,
                            QDirIterator::Subdirectories);
            while (it.hasNext())
                files << it.next();
            return files;
        };
        QVERIFY(!held().isEmpty());

        QCOMPARE(::kill(pid_t(standin.processId()), signal), 0);
        QVERIFY(standin.waitForFinished(30000));
        QCOMPARE(standin.exitStatus(), QProcess::NormalExit);
        QCOMPARE(standin.exitCode(), 0);
        QCOMPARE(held(), QStringList());
        QCOMPARE(QDir(temp.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList());
    }
};

QTEST_GUILESS_MAIN(TestStandinProgram)
#include "tst_standin_program.moc"
