#include <QProcess>
#include <QTcpServer>
#include <QtTest>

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
};

QTEST_GUILESS_MAIN(TestStandinProgram)
#include "tst_standin_program.moc"
