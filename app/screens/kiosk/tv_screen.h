#pragma once

#include "services/kiosk/tv_rules.h"
#include "services/ui/router/retranslatable_page.h"

#include <QCoroTask>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <functional>

class Spinner;
class QPushButton;
class QSvgRenderer;

// The wall TV: a header with the date and time over one scene at a time, cycling
// through this week, today, the venue film, coming up and the rooms today. It loads
// the kiosk agenda every minute, keeps its own clock and has no controls: a passer-by
// can change nothing on it.
class TvScreen : public QWidget, public RetranslatablePage
{
    Q_OBJECT
public:
    explicit TvScreen(QWidget *parent = nullptr);
    ~TvScreen() override;

    bool isLoading() const { return m_loading; }
    Tv::Scene currentScene() const { return m_currentScene; }
    int counterText() const { return m_counter; }
    const Tv::TvData &flowData() const { return m_sceneData; }
    QWidget *body() const { return m_body; }
    QTimer *reloadTimer() { return &m_reload; }
    QTimer *clockTimer() { return &m_clock; }
    QTimer *sceneTimer() { return &m_scene; }
    // The pills of the indicator: one per scene of the list, and which one is current
    // (-1 for none); empty when fewer than two scenes.
    QList<Tv::Scene> indicatorScenes() const;
    // The header's date and time as last painted, and whether the date showed whole.
    QRectF dateBox() const { return m_dateBox; }
    QRectF timeBox() const { return m_timeBox; }
    bool dateWhole() const { return m_dateWhole; }

    QCoro::Task<void> loadAll();
    void nextSceneAfter();
    // A language change redraws the texts in place: the scene, its film and the cycle
    // go on where they are.
    void retranslate() override;

Q_SIGNALS:
    void loadFinished();
    void sceneChanged();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void scheduleNextScene();
    void onClockTick();
    void refresh();          // hands the current data to the shown body
    void showBody(bool animate);
    QWidget *makeBody(Tv::Scene currentScene);
    QRect bodyRect() const;
    qreal headerScale() const;
    void paintIndicator(QPainter &p, const QRectF &strip);

    Tv::TvData m_sceneData;
    bool m_loading = true;
    Tv::Scene m_currentScene = Tv::Scene::semana;
    int m_counter = 0;
    QTimer m_reload;
    QTimer m_clock;
    QTimer m_scene;
    Spinner *m_spinner = nullptr;
    QPointer<QWidget> m_body;
    QPointer<QWidget> m_leaving;
    QSvgRenderer *m_mark = nullptr;
    // The indicator's pills move from one current scene to the next over 400 ms.
    qreal m_indicatorT = 1.0;
    int m_previousIndex = -1;
    QRectF m_dateBox;
    QRectF m_timeBox;
    bool m_dateWhole = true;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};
