#pragma once

#include "models/user.h"
#include "services/booking/engagement_options.h"

#include <QCoroTask>
#include <QFrame>
#include <QJsonArray>
#include <QPointer>
#include <QStringList>

#include <functional>
#include <optional>

class QAbstractButton;
class QLabel;
class QVBoxLayout;

// The block of a booking that shows how far each approval area has got with its
// sign-off: one card per area with its state and checklist progress, and above them the
// experiences the requester asked for. A user who may act for an area opens its approval
// panel from the card; every save there reloads the cards.
class EngagementReadiness : public QFrame
{
    Q_OBJECT
public:
    // Who is signed in, as seen from `context`. The default reads the app's session.
    using UserSource = std::function<std::optional<User>(QWidget *context)>;
    static void setUserSource(UserSource source);

    EngagementReadiness(QString bookingId, std::optional<QStringList> experienceKeys, QString title,
                        QWidget *parent = nullptr);

    // Loads the area records. A failure keeps what was held; a reload keeps the cards
    // on screen until its reply, and the last reply to arrive wins.
    QCoro::Task<void> _carregar();
    // Opens the area's approval panel when the signed-in user may act for it.
    void openWindow(AreaAprovacao area);

    bool loadingNow() const { return m_loading; }
    const QJsonArray &records() const { return m_records; }
    const QString &bookingId() const { return m_bookingId; }
    const QString &title() const { return m_title; }
    // False when the block shows nothing for the signed-in user.
    bool wasShown() const;
    // The card of an area, when it is on screen.
    QAbstractButton *cardItem(AreaAprovacao area) const;
    QStringList experienceKeys() const { return m_experiences; }

Q_SIGNALS:
    // Each load ends with this, whether it brought records or failed.
    void feedbackLoaded();

protected:
    void changeEvent(QEvent *event) override;
    bool event(QEvent *event) override;

private:
    // Gives the focus back to the area's card once its panel has closed.
    static QCoro::Task<void> focusOnClose(QCoro::Task<void> panel, QPointer<EngagementReadiness> block,
                                           AreaAprovacao area);
    std::optional<User> maybeUser();
    // Follows the session of the window the block sits in: a role or user switch while
    // the details stay open redraws the cards and, once the block concerns the user,
    // loads them.
    void followSession();
    void onChangeSession();
    void render();
    QWidget *buildChips(QWidget *parent, const QColor &text, const QColor &muted, const QColor &border);
    QAbstractButton *buildCard(AreaAprovacao area, const std::optional<User> &user, QWidget *parent);

    QString m_bookingId;
    QStringList m_experiences;
    QString m_title;
    QJsonArray m_records;
    bool m_loading = true;
    bool m_asked = false;
    QPointer<QObject> m_session;
    QFrame *m_box = nullptr;
    QVBoxLayout *m_column = nullptr;
};
