#pragma once

#include <QCoroTask>
#include <QImage>
#include <QJsonObject>
#include <QPointer>
#include <QWidget>

#include <optional>

class QLabel;
class QPushButton;
class QStackedWidget;
class QVariantAnimation;
class QVBoxLayout;

// The public page of an event invitation ("/e/<code>"): title, days and hours, venue,
// the programme day by day, and buttons that add the event to a web calendar.
class EventInviteScreen : public QWidget
{
    Q_OBJECT
public:
    enum class View { loading, shown, notFound, failed };

    explicit EventInviteScreen(QString code, QWidget *parent = nullptr);

    View view() const { return m_view; }
    std::optional<QString> linkGoogle() const;
    std::optional<QString> linkOutlook() const;
    // Progress of the entrance, 0 to 1 (1 at once when motion is reduced).
    double filmProgress() const { return m_film; }

    // The event picture as the page draws it behind its content, `width` logical pixels
    // wide: faint, and fading out towards its lower edge.
    static QImage backdrop(int width, qreal dpr = 1.0);

Q_SIGNALS:
    void viewChanged(EventInviteScreen::View view);

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    QCoro::Task<void> loadAll();
    void show(View view);
    void buildEvent();
    void applyFilm(double t);
    void retranslate();

    QString m_code;
    View m_view = View::loading;
    QJsonObject m_event;
    double m_film = 0;
    QImage m_backdrop;
    int m_backdropWidth = 0;
    QPointer<QVariantAnimation> m_filmAnimation;
    QStackedWidget *m_body = nullptr;
    QLabel *m_message = nullptr;
    QWidget *m_messagePage = nullptr;
    QWidget *m_eventPage = nullptr;
    QList<QWidget *> m_items;
    QList<QPair<QLabel *, QString>> m_translated; // labels whose text is a source text
};
