#pragma once

#include "services/areas/area_queue_rules.h"
#include "services/booking/engagement_options.h"
#include "services/ui/router/retranslatable_page.h"

#include <QCoroTask>
#include <QJsonArray>
#include <QJsonObject>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class ProcessExplainer;
class QLabel;
class QPushButton;
class QScrollArea;
class QStackedWidget;
class QVBoxLayout;
class SessionSource;

// "My area": the engagements on which one of the viewer's approval areas has to sign
// off, with counters that filter them and a tab per area held. A row of a card opens
// the area's approval panel; every save there reloads the queue.
// The page holds the queue it loaded, the chosen filter and tab and the reader's place:
// a language change sets its texts again instead of building it anew.
class AreaQueueScreen : public QWidget, public RetranslatablePage
{
    Q_OBJECT
public:
    struct Config
    {
        QPointer<SessionSource> session;
        // The local date; tests fix it.
        std::function<QDate()> today;
        // Opens a row's panel; tests replace it. Default: the area approval panel.
        std::function<void(AreaAprovacao area, const QString &bookingId, const QString &title)> openPanel;
    };

    explicit AreaQueueScreen(Config config = {}, QWidget *parent = nullptr);

    // Loads the queue and applies the reply (or records the failure).
    QCoro::Task<void> _carregar();

    bool loadingNow() const { return _carregando; }
    const std::optional<QString> &erro() const { return _erro; }
    const QStringList &areas() const { return _areas; }
    const std::optional<QString> &selectedArea() const { return _areaSelecionada; }
    AreaQueue::QueueFilter filter() const { return m_filter; }
    void setFilter(AreaQueue::QueueFilter filter);
    void selectArea(const QString &area);
    ProcessExplainer *explainer() const { return m_explainer; }
    // The titles of the cards on screen, in order.
    QStringList cardTitles() const;
    QDate today() const;

    void retranslate() override;

Q_SIGNALS:
    void loaded();

protected:
    void changeEvent(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void apply(const QJsonObject &reply);
    void render();
    // Draws the page anew once the event at hand is handled: a control of the page
    // must not be deleted inside its own click or key.
    void renderSoon();
    // Restyles the page for the theme now in force from what it holds: the queue, the
    // filter, the tab, the reader's place and the keyboard stay.
    void applyTheme();
    QWidget *buildCounters();
    QWidget *buildTabs();
    QWidget *buildCard(const QJsonObject &booking, const QStringList &visible);
    void openRow(AreaAprovacao area, const QString &bookingId, const QString &title);
    // The area rows on screen, in the order the arrows walk them.
    QList<QWidget *> rows() const;
    // The keyboard goes to the row now at the place of the one it was on (the next one
    // when that one left the queue, the last when it was the last), else to the page's
    // first control.
    void focusRowInPlace();
    QString userId() const;

    Config m_config;
    QStringList _areas;
    QJsonArray _bookings;
    QJsonObject _resumo;
    bool _carregando = true;
    std::optional<QString> _erro;
    std::optional<QString> _areaSelecionada;
    AreaQueue::QueueFilter m_filter = AreaQueue::QueueFilter::waitingMe;
    bool m_everLoaded = false;
    int m_pending = 0;
    bool m_renderQueued = false;

    QStackedWidget *m_stack = nullptr;
    QLabel *m_loading = nullptr;
    QWidget *m_centre = nullptr;
    QLabel *m_centreTitle = nullptr;
    QLabel *m_centreText = nullptr;
    QScrollArea *m_scroll = nullptr;
    ProcessExplainer *m_explainer = nullptr;
    QPushButton *m_refresh = nullptr;
    // The place in the queue of the row that last had the keyboard.
    int m_rowIndex = 0;
};
