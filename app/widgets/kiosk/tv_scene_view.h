#pragma once

#include "services/kiosk/tv_rules.h"

#include <QMap>
#include <QStringList>
#include <QWidget>

// The body of one of the TV's drawn scenes: this week, today, coming up or the rooms
// today. Nothing on the TV scrolls: what does not fit is cut off at the bottom.
class TvSceneView : public QWidget
{
    Q_OBJECT
public:
    TvSceneView(Tv::Cena cena, const Tv::Dados &dados, QWidget *parent = nullptr);

    Tv::Cena cena() const { return m_cena; }
    void setDados(const Tv::Dados &dados);

    // The title row's count ("" for none) and what the scene lists, for tests.
    QString contagem() const;
    static QString titulo(Tv::Cena cena);
    // Coming up: how many entries stand in the left column (all of them in one column).
    int leftColumnCount() const;
    // Rooms today: the booking lines of a room's card that stand inside the card at
    // the last paint.
    QStringList shownSpans(RoomType room) const { return m_shownSpans.value(room); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    qreal paintTitle(QPainter &p, const QString &title, const QColor &colour, const QString &count);
    void paintSemana(QPainter &p, qreal top);
    void paintHoje(QPainter &p, qreal top);
    void paintProximos(QPainter &p, qreal top);
    void paintSalas(QPainter &p, qreal top);

    Tv::Cena m_cena;
    Tv::Dados m_dados;
    QMap<RoomType, QStringList> m_shownSpans;
};
