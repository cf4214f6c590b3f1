#pragma once

#include "services/areas/area_checklist.h"

#include <QCoroTask>
#include <QJsonArray>
#include <QJsonObject>
#include <QObject>
#include <QString>

#include <optional>

// The work of one holder on one area of one booking while its panel is open: the
// record as loaded, the checklist as edited, the local draft of unsaved work and the
// save. It outlives a rebuild of the panel's widgets (a language change), so nothing
// typed is lost; when it ends, unsaved work that differs from the service's record is
// kept as a draft for the next visit.
class AreaApprovalSession : public QObject
{
    Q_OBJECT
public:
    // `userId` empty: nobody is signed in.
    AreaApprovalSession(QString bookingId, AreaAprovacao area, QString userId, QObject *parent = nullptr);
    ~AreaApprovalSession() override;

    // The panel closed: unsaved work that differs from the service's record is kept as
    // the draft now, and a reply still on its way changes nothing any more (a late
    // save must not take away the draft written here). Runs once; the destructor runs
    // it for a session that was never closed.
    void closeSession();
    bool closed() const { return m_closed; }

    // "area:" + user (or "anon") + ":" + booking + ":" + area code.
    static QString draftIdFor(const QString &userId, const QString &bookingId, AreaAprovacao area);

    QString bookingId() const { return m_bookingId; }
    AreaAprovacao area() const { return m_checklist.area(); }
    QString draftId() const { return m_draftId; }

    bool loading() const { return m_loading; }
    const std::optional<QString> &error() const { return m_error; }
    bool saving() const { return m_saving; }
    bool statusReady() const { return m_statusReady; }
    bool signedByMe() const { return m_signedByMe; }
    bool restored() const { return m_restored; }
    const QJsonObject &brief() const { return m_brief; }
    const QJsonArray &signers() const { return m_signers; }
    const QJsonArray &waiting() const { return m_waiting; }
    int total() const { return m_total; }
    bool noHolder() const { return m_noHolder; }
    const std::optional<QString> &confirmedBy() const { return m_confirmedBy; }
    const std::optional<QString> &requester() const { return m_requester; }
    bool hasServerSnapshot() const { return m_serverSnapshot.has_value(); }

    const ApprovalChecklist &checklist() const { return m_checklist; }
    // Edits; they tell `changed` so every view of the panel follows.
    void toggleItem(const QString &key);
    void setField(const QString &key, const QString &value);
    void setNotes(const QString &notes);

    // Fetches the record and puts back a draft that differs from it.
    QCoro::Task<void> loadAll();
    // Throws the draft away and loads the service's record again.
    QCoro::Task<void> discard();
    // Sends the whole checklist with `status` (none: a plain save). Returns whether it
    // succeeded; on failure `lastSaveError` holds the user's message, none when the
    // failure ended the user's sign-in. A session that ended meanwhile returns false
    // and changes nothing.
    QCoro::Task<bool> save(std::optional<QString> status);
    QString lastSaveError() const { return m_saveError; }

Q_SIGNALS:
    void changed();

private:
    void apply(const QJsonObject &record);

    QString m_bookingId;
    QString m_userId;
    QString m_draftId;
    ApprovalChecklist m_checklist;
    bool m_loading = true;
    std::optional<QString> m_error;
    bool m_saving = false;
    bool m_statusReady = false;
    bool m_signedByMe = false;
    bool m_restored = false;
    QJsonObject m_brief;
    QJsonArray m_signers;
    QJsonArray m_waiting;
    int m_total = 0;
    bool m_noHolder = false;
    std::optional<QString> m_confirmedBy;
    std::optional<QString> m_requester;
    std::optional<QJsonObject> m_serverSnapshot;
    QString m_saveError;
    bool m_closed = false;
};
