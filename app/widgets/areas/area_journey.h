#pragma once

#include <QCoroTask>
#include <QJsonArray>
#include <QJsonObject>
#include <QStringList>
#include <QWidget>

#include <optional>

class QVBoxLayout;

// The card inside a booking's details that shows how far each area has come in signing
// off its part: overall progress on top, then one row per area with its status, its
// people and their signatures. From a row not yet signed off anyone can ping the area's
// people in a Teams chat; when Teams does not open, their addresses are copied instead.
// It loads its own data the first time it is shown.
class AreaJourney : public QWidget
{
    Q_OBJECT
public:
    AreaJourney(QString bookingId, bool ehSolicitante, QWidget *parent = nullptr);

    const QString &bookingId() const { return m_bookingId; }
    // Another booking loads at once when the card has started loading; what is shown
    // stays until its reply arrives.
    void setBookingId(const QString &bookingId);
    bool ehSolicitante() const { return m_isRequester; }
    void setIsRequester(bool ehSolicitante);

    bool isLoading() const { return m_loading; }
    const std::optional<QString> &error() const { return m_error; }
    const QJsonArray &entries() const { return _entries; }
    int readyCount() const { return m_ready; }
    int total() const { return m_total; }
    bool everythingReady() const { return _tudoPronto; }

    // Opens a chat with `emails`; when that fails, copies them and says so.
    void _chamarNoTeams(const QStringList &emails);

Q_SIGNALS:
    // A load ended, with data or with a failure.
    void feedbackLoaded();

protected:
    void showEvent(QShowEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    QCoro::Task<void> loadAll();
    void apply(const QJsonObject &reply);
    void rebuild();
    QWidget *headerWidget(QWidget *parent);
    QWidget *_linhaFrente(const QJsonObject &entry, bool isFirst, QWidget *parent);

    QString m_bookingId;
    bool m_isRequester;
    bool m_loading = true;
    bool m_started = false;
    // Hidden by itself for a reply without areas, not by its owner.
    bool m_hiddenWhenEmpty = false;
    std::optional<QString> m_error;
    QJsonArray _entries;
    int m_ready = 0;
    int m_total = 0;
    bool _tudoPronto = false;
    // Only the reply to the latest request counts; one for an earlier booking is late.
    quint64 m_latestRequest = 0;
    QVBoxLayout *m_column = nullptr;
};
