#pragma once

#include "models/room_booking.h"
#include "services/ui/router/retranslatable_page.h"
#include "widgets/common/adaptive_panel_modal.h"

#include <QCoroTask>
#include <QJsonObject>
#include <QList>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class KioskRoomCard;
class QAbstractButton;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;
class QSvgRenderer;
class RovingFocus;
class Spinner;

// The lobby kiosk: the four rooms with their state for today, and a room's free
// half-hour starts, where a walk-in visitor books up to two hours by typing a name.
// `/kiosk` opens on the overview, `/kiosk/:room` stays on one room.
class KioskScreen : public QWidget, public RetranslatablePage
{
    Q_OBJECT
public:
    static inline constexpr int kRefreshMs = 45'000;
    static inline constexpr int kIdleMs = 90'000;
    static inline constexpr int kSwitchMs = 320;

    explicit KioskScreen(std::optional<RoomType> fixedRoom, QWidget *parent = nullptr);
    ~KioskScreen() override;

    std::optional<RoomType> fixedRoom() const { return m_fixed; }
    std::optional<RoomType> openRoom() const { return m_open; }
    bool isLoading() const { return m_loading; }
    bool isSending() const { return m_sending; }
    bool isCompact() const { return m_compact; }
    const QList<QJsonObject> &todaysList() const { return m_today; }
    std::optional<QString> chosenStart() const { return m_start; }
    int chosenDuration() const { return m_duration; }
    QString title() const;
    QString subtitle() const;
    QTimer *refreshTimer() { return &m_refresh; }
    QTimer *idleTimer() { return &m_idle; }
    KioskRoomCard *card(RoomType room) const;
    QAbstractButton *slotTile(const QString &time) const;
    QAbstractButton *durationChip(int minutes) const;
    QLineEdit *nameField() const { return m_name; }
    QLineEdit *purposeField() const { return m_purpose; }
    QPushButton *bookButton() const { return m_book; }
    QPushButton *backButton() const { return m_back; }
    // The alert or celebration open on the kiosk, if any.
    ModalOverlay *openLayer() const { return m_layer; }

    QCoro::Task<void> loadAll();
    QCoro::Task<void> book();
    void backToStart();
    void markActivity();
    void openRoomScreen(RoomType room);
    void pickStart(const QString &time);
    void pickDuration(int minutes);
    // A language change sets the texts again in place: the open room, the chosen start
    // and duration and what the visitor typed stay.
    void retranslate() override;

Q_SIGNALS:
    void loadFinished();
    void bookingFinished(bool booked);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void build();
    void showAlert(const QString &title, const QString &message);
    void render();
    void relayout();
    void layoutGrid();
    void switchView(bool toDetail);
    void setTexts();
    QRect headerRect() const;
    QRect contentRect() const;

    std::optional<RoomType> m_fixed;
    std::optional<RoomType> m_open;
    QList<QJsonObject> m_today;
    bool m_loading = true;
    std::optional<QString> m_start;
    int m_duration = 30;
    bool m_sending = false;
    bool m_compact = false;
    QTimer m_refresh;
    QTimer m_idle;

    Spinner *m_spinner = nullptr;
    QPushButton *m_back = nullptr;
    QSvgRenderer *m_mark = nullptr;
    QWidget *m_overview = nullptr;
    QList<KioskRoomCard *> m_cards;
    QScrollArea *m_detail = nullptr;
    QLabel *m_timesLabel = nullptr;
    QLabel *m_durationLabel = nullptr;
    QList<QAbstractButton *> m_tiles;
    QList<QAbstractButton *> m_chips;
    // The start times and the durations are one Tab stop each, on the chosen one.
    RovingFocus *m_tileFocus = nullptr;
    RovingFocus *m_chipFocus = nullptr;
    QLabel *m_nameLabel = nullptr;
    QLabel *m_purposeLabel = nullptr;
    QLineEdit *m_name = nullptr;
    QLineEdit *m_purpose = nullptr;
    QPushButton *m_book = nullptr;
    Spinner *m_bookSpinner = nullptr;
    bool m_switching = false;
    // The walk-in last sent and its request id, reused while the booking is the same.
    QJsonObject m_sentBooking;
    QString m_requestId;
    // The alert or celebration open on the kiosk, if any.
    QPointer<ModalOverlay> m_layer;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};
