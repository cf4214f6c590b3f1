#pragma once

#include <QCoroTask>
#include <QJsonObject>
#include <QList>
#include <QPointer>
#include <QWidget>

#include <memory>

class AuthProvider;
class QVBoxLayout;

// The watches paired to this account, each with a way to end its session: a watch
// signs in as its user, so the user must be able to see and take back every one.
// Hidden while there is none. It asks the service only while `session` holds a
// signed-in user: once the session ends (a sign-out under way included) the list
// empties and nothing more is sent in the ended session's name.
class PairedWatchesList : public QWidget
{
    Q_OBJECT
public:
    explicit PairedWatchesList(AuthProvider *session, QWidget *parent = nullptr);
    ~PairedWatchesList() override;

    QCoro::Task<void> loadAll();
    QCoro::Task<void> closeSession(QString id);
    int count() const { return int(m_watches.size()); }

Q_SIGNALS:
    void loaded();

private:
    void render();
    bool sessionStands() const;
    void sessionChanged();

    QList<QJsonObject> m_watches;
    QVBoxLayout *m_rows = nullptr;
    bool m_busy = false;
    // The disconnection under way: the watch and the request id its retry reuses.
    struct Disconnecting
    {
        QString watchId;
        QString requestId;
    };
    Disconnecting m_disconnecting;
    QPointer<AuthProvider> m_session;
    // The user the list was loaded for.
    QString m_userId;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};
