#pragma once

#include "services/areas/feedback_rules.h"

#include <QCoroTask>
#include <QHash>
#include <QJsonArray>
#include <QWidget>

#include <optional>

class QLabel;

namespace detail {
class PoloCard;
}

// Lets a person who took part in an engagement rate each area that prepared it, with
// one to five stars and an optional comment, and shows each area's average and a few
// comments of others. The service alone says who may rate: until a reply says so the
// card takes no room.
class AreaFeedbackCard : public QWidget
{
    Q_OBJECT
public:
    explicit AreaFeedbackCard(const QString &bookingId, QWidget *parent = nullptr);
    ~AreaFeedbackCard() override;

    QString bookingId() const { return m_bookingId; }
    bool isLoading() const { return m_loading; }
    bool canAssess() const { return m_canAssess; }
    // True when the card shows anything at all.
    bool showing() const;
    std::optional<QString> sending() const { return m_sending; }
    std::optional<int> chosenNote(const QString &area) const;
    QString commentText(const QString &area) const;

    // A tap on the n-th star of an area: chosen on screen, nothing is sent.
    void pick(const QString &area, int rating);
    // Sends an area's chosen rating and comment, then reloads.
    void send(const QString &area);

Q_SIGNALS:
    // A load finished, whether it succeeded or not.
    void feedbackLoaded();

protected:
    void changeEvent(QEvent *event) override;

private:
    QCoro::Task<void> _carregar();
    QCoro::Task<void> _enviar(QString area);
    void apply(const QJsonObject &reply);
    void rebuild();
    void refreshNow(detail::PoloCard *cardItem);
    void updateAll();
    void retranslate();
    void applyTheme();
    void readComments();

    QString m_bookingId;
    bool m_loading = true;
    bool m_canAssess = false;
    QJsonArray _areas;
    FeedbackRules::AreasState m_state;
    std::optional<QString> m_sending;

    QWidget *m_content = nullptr;
    QLabel *m_icon = nullptr;
    QLabel *m_title = nullptr;
    QLabel *m_subtitle = nullptr;
    QWidget *m_list = nullptr;
    // One card per area code, kept across reloads so a comment being typed stays.
    QHash<QString, detail::PoloCard *> m_cards;
};
