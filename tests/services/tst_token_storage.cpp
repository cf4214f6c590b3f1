#include "services/token_storage.h"
#include "support/standin_fixture.h"
#include "support/fake_credential_store.h"

#include <QEventLoop>
#include <QtTest>

#include <exception>
#include <type_traits>

#include <array>

namespace {

using testsupport::runTask;

using Op = FakeCredentialStore::Operation;

// The two entries, reached through their own operations, so every case runs for both.
struct Entry
{
    const char *key;
    QCoro::Task<void> (TokenStorage::*save)(const QString &);
    QCoro::Task<std::optional<QString>> (TokenStorage::*read)();
    QCoro::Task<void> (TokenStorage::*remove)();
};

const std::array kEntries{
    Entry{"auth_token", &TokenStorage::saveToken, &TokenStorage::readToken, &TokenStorage::deleteToken},
    Entry{"session_cookie", &TokenStorage::saveSessionCookie, &TokenStorage::readSessionCookie,
          &TokenStorage::deleteSessionCookie},
};

TokenStorage &storage()
{
    return TokenStorage::instance();
}

void save(const Entry &entry, const QString &value)
{
    runTask((storage().*entry.save)(value));
}

std::optional<QString> read(const Entry &entry)
{
    return runTask((storage().*entry.read)());
}

void remove(const Entry &entry)
{
    runTask((storage().*entry.remove)());
}

enum class Action { Save, Read, Remove };

// Runs one operation and gives the failure text it threw, or none.
std::optional<QString> failureOf(const Entry &entry, Action action)
{
    try {
        switch (action) {
        case Action::Save: save(entry, QStringLiteral("value")); break;
        case Action::Read: read(entry); break;
        case Action::Remove: remove(entry); break;
        }
    } catch (const CredentialStoreError &error) {
        return QString::fromUtf8(error.what());
    }
    return std::nullopt;
}

} // namespace

Q_DECLARE_METATYPE(Action)

class TestTokenStorage : public QObject
{
    Q_OBJECT

private:
    std::shared_ptr<FakeCredentialStore> m_store;

    static void addEntryColumn()
    {
        QTest::addColumn<int>("entry");
    }

private slots:
    void init()
    {
        m_store = std::make_shared<FakeCredentialStore>();
        storage().setStore(m_store);
    }

    void savesReadsAndDeletesInTheStore_data()
    {
        addEntryColumn();
        QTest::newRow("token") << 0;
        QTest::newRow("session cookie") << 1;
    }
    void savesReadsAndDeletesInTheStore()
    {
        QFETCH(int, entry);
        const Entry &e = kEntries[entry];
        const QString key = QLatin1String(e.key);

        QCOMPARE(read(e), std::nullopt);

        save(e, QStringLiteral("sid=abc; theme=dark"));
        QCOMPARE(m_store->entry(key), QStringLiteral("sid=abc; theme=dark"));
        QCOMPARE(read(e), QStringLiteral("sid=abc; theme=dark"));

        save(e, QStringLiteral("sid=def"));
        QCOMPARE(read(e), QStringLiteral("sid=def"));

        remove(e);
        QVERIFY(!m_store->entries().contains(key));
        QCOMPARE(read(e), std::nullopt);
        // Deleting again is harmless (sign-out after an expired session).
        remove(e);

        // Everything went to the store under the entry's own key, nothing to memory.
        QVERIFY(!storage().usingMemory());
        for (const auto &call : m_store->calls())
            QCOMPARE(call.key, key);
        QCOMPARE(m_store->callCount(Op::Write), 2);
        QCOMPARE(m_store->callCount(Op::Remove), 2);
    }

    void tokenAndCookieAreIndependent_data()
    {
        QTest::addColumn<bool>("inMemory");
        QTest::newRow("protected store") << false;
        QTest::newRow("memory") << true;
    }
    void tokenAndCookieAreIndependent()
    {
        QFETCH(bool, inMemory);
        if (inMemory)
            m_store->failAlways(QStringLiteral("keyring unavailable: no secret service"));
        const Entry &token = kEntries[0];
        const Entry &cookie = kEntries[1];

        save(token, QStringLiteral("tok"));
        save(cookie, QStringLiteral("sid=1"));
        QCOMPARE(storage().usingMemory(), inMemory);
        // Session expiry clears the cookie only.
        remove(cookie);
        QCOMPARE(read(token), QStringLiteral("tok"));
        QCOMPARE(read(cookie), std::nullopt);
        save(cookie, QStringLiteral("sid=2"));
        remove(token);
        QCOMPARE(read(token), std::nullopt);
        QCOMPARE(read(cookie), QStringLiteral("sid=2"));
    }

    void unavailableStoreFallsBackToMemory_data()
    {
        addEntryColumn();
        QTest::addColumn<QString>("failure");
        QTest::addColumn<Action>("firstAction");
        const QString keyring = QStringLiteral("keyring unavailable: The name org.freedesktop.secrets was not provided");
        const QString libsecret = QStringLiteral("libsecret: Could not connect: No such file or directory");
        QTest::newRow("token, keyring, on save") << 0 << keyring << Action::Save;
        QTest::newRow("cookie, keyring, on save") << 1 << keyring << Action::Save;
        QTest::newRow("cookie, libsecret, on save") << 1 << libsecret << Action::Save;
        QTest::newRow("cookie, keyring, on read") << 1 << keyring << Action::Read;
        QTest::newRow("token, libsecret, on delete") << 0 << libsecret << Action::Remove;
    }
    void unavailableStoreFallsBackToMemory()
    {
        QFETCH(int, entry);
        QFETCH(QString, failure);
        QFETCH(Action, firstAction);
        const Entry &e = kEntries[entry];

        // The store fails once; from then on this process keeps the session in memory.
        m_store->failNext(failure);
        QCOMPARE(failureOf(e, firstAction), std::nullopt);
        QVERIFY(storage().usingMemory());
        QCOMPARE(m_store->calls().size(), 1);
        QVERIFY(m_store->calls().constFirst().failed);

        // The failed save itself was kept in memory.
        QCOMPARE(read(e), firstAction == Action::Save ? std::optional(QStringLiteral("value")) : std::nullopt);
        save(e, QStringLiteral("sid=kept"));
        QCOMPARE(read(e), QStringLiteral("sid=kept"));
        save(e, QStringLiteral("sid=newer"));
        QCOMPARE(read(e), QStringLiteral("sid=newer"));
        remove(e);
        QCOMPARE(read(e), std::nullopt);

        // Nothing reached the store after the failure, and nothing was kept there.
        QCOMPARE(m_store->calls().size(), 1);
        QVERIFY(m_store->entries().isEmpty());
    }

    void otherFailurePropagates_data()
    {
        addEntryColumn();
        QTest::addColumn<Action>("action");
        QTest::addColumn<QString>("failure");
        const QString denied = QStringLiteral("Access to keychain denied");
        QTest::newRow("read token") << 0 << Action::Read << denied;
        QTest::newRow("delete token") << 0 << Action::Remove << denied;
        QTest::newRow("read cookie, locked") << 1 << Action::Read
                                             << QStringLiteral("Cannot create an item in a locked collection");
        QTest::newRow("delete cookie") << 1 << Action::Remove << QStringLiteral("Could not delete entry");
    }
    void otherFailurePropagates()
    {
        QFETCH(int, entry);
        QFETCH(Action, action);
        QFETCH(QString, failure);
        const Entry &e = kEntries[entry];
        m_store->setEntry(QLatin1String(e.key), QStringLiteral("stored"));

        m_store->failNext(failure);
        QCOMPARE(failureOf(e, action), failure);
        QVERIFY(!storage().usingMemory());

        // The store stays in charge: the next call reaches it and sees the stored value.
        QCOMPARE(read(e), QStringLiteral("stored"));
        QCOMPARE(m_store->callCount(Op::Read), action == Action::Read ? 2 : 1);
    }

    // A save the store refuses comes after the service granted the session: the session
    // goes on from memory for this run (with what was already saved), the store is left
    // holding none of it, and the caller sees no failure.
    void refusedSaveKeepsTheSessionInMemory()
    {
        const Entry &token = kEntries[0];
        const Entry &cookie = kEntries[1];
        // An older session's cookie, which the next start must not pick up.
        m_store->setEntry(QLatin1String(cookie.key), QStringLiteral("sid=older"));
        save(token, QStringLiteral("tok"));
        QVERIFY(!storage().usingMemory());

        m_store->failNext(QStringLiteral("Cannot create an item in a locked collection"));
        QCOMPARE(failureOf(cookie, Action::Save), std::nullopt);
        QVERIFY(storage().usingMemory());
        QCOMPARE(read(cookie), QStringLiteral("value"));
        QCOMPARE(read(token), QStringLiteral("tok"));
        QVERIFY(m_store->entries().isEmpty());

        // The rest of the run stays in memory.
        const int calls = int(m_store->calls().size());
        save(token, QStringLiteral("tok2"));
        QCOMPARE(read(token), QStringLiteral("tok2"));
        QCOMPARE(m_store->calls().size(), calls);
    }

    void setStoreForgetsMemoryCopies()
    {
        m_store->failAlways(QStringLiteral("keyring unavailable"));
        save(kEntries[0], QStringLiteral("tok"));
        save(kEntries[1], QStringLiteral("sid=1"));
        QVERIFY(storage().usingMemory());

        // Like the next start of the program: the memory copies are gone and the new
        // store is asked again.
        auto next = std::make_shared<FakeCredentialStore>();
        storage().setStore(next);
        QVERIFY(!storage().usingMemory());
        QCOMPARE(read(kEntries[0]), std::nullopt);
        QCOMPARE(read(kEntries[1]), std::nullopt);
        QCOMPARE(next->callCount(Op::Read), 2);
    }

    void lastCompletedSaveWins()
    {
        // Overlapping saves of one key: a slow write finishing last decides the value.
        m_store->setLatency(std::chrono::milliseconds(20));
        const Entry &cookie = kEntries[1];
        auto first = (storage().*cookie.save)(QStringLiteral("sid=first"));
        m_store->setLatency(std::chrono::milliseconds(1));
        auto second = (storage().*cookie.save)(QStringLiteral("sid=second"));
        runTask(std::move(second));
        runTask(std::move(first));
        QCOMPARE(m_store->entry(QLatin1String(cookie.key)), QStringLiteral("sid=first"));
        QCOMPARE(read(cookie), QStringLiteral("sid=first"));
    }
};

QTEST_GUILESS_MAIN(TestTokenStorage)
#include "tst_token_storage.moc"
