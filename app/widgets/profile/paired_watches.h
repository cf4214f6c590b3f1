#pragma once

#include <QCoroTask>
#include <QJsonObject>
#include <QList>
#include <QWidget>

#include <memory>

class QVBoxLayout;

// The watches paired to this account, each with a way to end its session: a watch
// signs in as its user, so the user must be able to see and take back every one.
// Hidden while there is none.
class PairedWatchesList : public QWidget
{
    Q_OBJECT
public:
    explicit PairedWatchesList(QWidget *parent = nullptr);
    ~PairedWatchesList() override;

    QCoro::Task<void> loadAll();
    QCoro::Task<void> closeSession(QString id);
    int count() const { return int(m_watches.size()); }

Q_SIGNALS:
    void loaded();

private:
    void render();

    QList<QJsonObject> m_watches;
    QVBoxLayout *m_rows = nullptr;
    bool m_busy = false;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};
