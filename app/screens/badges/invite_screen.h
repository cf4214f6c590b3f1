#pragma once

#include "services/badges/badge_rules.h"
#include "screens/badges/image_rights_gate.h"
#include "widgets/badges/access_badge.h"

#include <QCoroTask>
#include <QJsonObject>
#include <QPointer>
#include <QWidget>

#include <optional>

class QBoxLayout;
class QLabel;
class QPushButton;
class QScrollArea;
class QStackedWidget;

// The guest's public page for one visit, reached from "/b/<short code>" or
// "/attendee/<id>" without signing in: the image-rights consent first, then a welcome,
// the access badge, and printing or saving it as a PDF.
class InviteScreen : public QWidget
{
    Q_OBJECT
public:
    enum class View { loading, invalid, gate, invitation };

    explicit InviteScreen(QString code, QWidget *parent = nullptr);

    View view() const { return m_view; }
    bool isBusy() const { return m_busy; }
    ImageRightsGate *gate() const { return m_gate; }
    AccessBadge *badge() const { return m_badge; }
    // The row of the monogram, the name and the language selector.
    QBoxLayout *topBar() const { return m_top; }
    // The badge built from the reply; none before a usable reply.
    std::optional<BadgeInfo> badgeInfo() const;

    QCoro::Task<void> load();
    QCoro::Task<void> printBadge();
    QCoro::Task<void> downloadPdf();

Q_SIGNALS:
    void viewChanged(InviteScreen::View view);

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    QCoro::Task<void> authorizeImage();
    void show(View view);
    void buildInvitation();
    void retranslate();
    void setBusy(bool busy);

    QString m_code;
    View m_view = View::loading;
    QJsonObject m_reply;
    bool m_busy = false;

    QBoxLayout *m_top = nullptr;
    QStackedWidget *m_body = nullptr;
    QWidget *m_invalid = nullptr;
    QLabel *m_invalidTitle = nullptr;
    QLabel *m_invalidHint = nullptr;
    QPointer<ImageRightsGate> m_gate;
    QPointer<QScrollArea> m_invitation;
    QPointer<AccessBadge> m_badge;
    QLabel *m_kicker = nullptr;
    QLabel *m_welcome = nullptr;
    QLabel *m_intro = nullptr;
    QPushButton *m_print = nullptr;
    QPushButton *m_download = nullptr;
    QLabel *m_dayLine = nullptr;
    QLabel *m_arrive = nullptr;
};
