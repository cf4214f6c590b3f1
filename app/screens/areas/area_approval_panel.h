#pragma once

#include "services/areas/area_approval_session.h"

#include <QCoroTask>
#include <QHash>
#include <QList>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>

class QAbstractButton;
class QFrame;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QScrollArea;
class QVBoxLayout;
class AreaProgressBar;
class AreaTeamBars;

// The panel where a holder of one area works through its checklist for one booking,
// records figures and notes, and signs off or withdraws the sign-off. It checks no
// rights itself: the service refuses what the user may not do.
class AreaApprovalPanel : public QWidget
{
    Q_OBJECT
public:
    AreaApprovalPanel(std::shared_ptr<AreaApprovalSession> session, QString title, std::function<void()> onSaved,
                      QWidget *parent = nullptr);

    AreaApprovalSession &session() const { return *m_session; }
    QAbstractButton *itemRow(const QString &key) const { return m_itemRows.value(key); }
    QLineEdit *fieldInput(const QString &key) const { return m_inputs.value(key); }
    QPushButton *roomChip(const QString &field, const QString &room) const;
    QPushButton *signButton() const { return m_sign; }
    QPushButton *withdrawButton() const { return m_withdraw; }
    QPushButton *saveButton() const { return m_save; }
    QLabel *counter() const { return m_counter; }
    QFrame *readyPill() const { return m_readyPill; }
    QLabel *missingNote() const { return m_missing; }
    QWidget *restoreNotice() const { return m_notice; }
    QPushButton *discardButton() const { return m_discard; }
    QLabel *timelineText() const { return m_teamText; }
    QPlainTextEdit *notesInput() const { return m_notes; }

    // Saves with `status` (none: progress only), then tells the user; a sign-off or a
    // withdrawal closes the panel.
    QCoro::Task<void> save(std::optional<QString> status);

    // Tall enough for the whole body, so the dialog grows to its cap before scrolling.
    QSize sizeHint() const override;

protected:
    void changeEvent(QEvent *event) override;

private:
    void buildHeader(QVBoxLayout *column);
    void rebuildBody();
    void buildLoaded(QVBoxLayout *body);
    QWidget *buildProposal();
    QWidget *buildActions();
    void refresh();
    void retranslate();

    std::shared_ptr<AreaApprovalSession> m_session;
    QString m_title;
    std::function<void()> m_onSaved;
    bool m_shownLoaded = false;
    bool m_shownError = false;

    QWidget *m_header = nullptr;
    QLabel *m_areaLabel = nullptr;
    QLabel *m_titleLabel = nullptr;
    QFrame *m_readyPill = nullptr;
    QLabel *m_readyText = nullptr;
    QPushButton *m_close = nullptr;
    QScrollArea *m_scroll = nullptr;
    QWidget *m_content = nullptr;

    QLabel *m_counter = nullptr;
    AreaProgressBar *m_bar = nullptr;
    QLabel *m_confirmed = nullptr;
    QWidget *m_notice = nullptr;
    QPushButton *m_discard = nullptr;
    QHash<QString, QAbstractButton *> m_itemRows;
    QHash<QString, QLineEdit *> m_inputs;
    QHash<QString, QLabel *> m_requiredPills;
    QHash<QString, QList<QPushButton *>> m_chips;
    QPlainTextEdit *m_notes = nullptr;
    QLabel *m_notesCounter = nullptr;
    AreaTeamBars *m_teamBars = nullptr;
    QLabel *m_teamText = nullptr;
    QLabel *m_teamHelp = nullptr;
    QWidget *m_missingBox = nullptr;
    QLabel *m_missing = nullptr;
    QPushButton *m_sign = nullptr;
    QPushButton *m_withdraw = nullptr;
    QPushButton *m_save = nullptr;
};

// Opens the panel over `context` and completes when it closes. `userId` is the signed-in
// user (empty when nobody is); `onSaved` runs after every successful save.
QCoro::Task<void> showAreaApprovalPanel(QWidget *context, AreaAprovacao area, QString bookingId,
                                        std::function<void()> onSaved, QString title, QString userId);
