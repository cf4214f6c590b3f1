#pragma once

#include "services/kiosk/tv_rules.h"
#include "widgets/kiosk/kiosk_paint.h"

#include <QMap>
#include <QStringList>
#include <QWidget>

// The body of one of the TV's drawn scenes: this week, today, coming up or the rooms
// today. Nothing on the TV scrolls: what does not fit is cut off at the bottom.
class TvSceneView : public QWidget
{
    Q_OBJECT
public:
    TvSceneView(Tv::Scene currentScene, const Tv::TvData &flowData, QWidget *parent = nullptr);

    Tv::Scene currentScene() const { return m_currentScene; }
    void setSceneData(const Tv::TvData &flowData);

    // The title row's count ("" for none) and what the scene lists, for tests.
    QString contagem() const;
    static QString title(Tv::Scene currentScene);
    // Coming up: how many entries stand in the left column (all of them in one column).
    int leftColumnCount() const;
    // Rooms today: the booking lines of a room's card that stand inside the card at
    // the last paint.
    QStringList shownSpans(RoomType room) const { return m_shownSpans.value(room); }
    // This week and rooms today: the cards of the last paint and the pieces drawn in them.
    QList<QRectF> drawnCards() const { return m_cards; }
    QList<KioskPaint::DrawnBox> drawnBoxes() const { return m_drawn; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    qreal paintTitle(QPainter &p, const QString &title, const QColor &colour, const QString &count);
    void paintWeek(QPainter &p, qreal top);
    void paintToday(QPainter &p, qreal top);
    void paintNext(QPainter &p, qreal top);
    void paintRooms(QPainter &p, qreal top);

    Tv::Scene m_currentScene;
    Tv::TvData m_sceneData;
    QMap<RoomType, QStringList> m_shownSpans;
    QList<QRectF> m_cards;
    QList<KioskPaint::DrawnBox> m_drawn;
};
