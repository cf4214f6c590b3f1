#pragma once

// The watch companion: five faces over the day ring on a round black display, a tick
// every minute and a full reload every tenth, and a menu reached from the last face.
// It fills whatever it is given: the whole screen on a watch, the painted device's
// screen in the desktop preview.

#include "services/watch/pulso.h"
#include "services/watch/watch_records.h"
#include "utils/venue_clock.h"
#include "widgets/watch/acoes_do_pulso.h"
#include "widgets/watch/watch_overlays.h"

#include <QCoroTask>
#include <QDateTime>
#include <QPointer>
#include <QStringList>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <optional>

class AroDoDiaWidget;
class AuthProvider;
class EntradaEmCascata;
class WatchPages;
class PoeiraAmbiente;
class PagePoints;
class QTimer;
class QVariantAnimation;
class WatchIntro;

class WatchApp : public QWidget
{
    Q_OBJECT
public:
    // What the app takes from its surroundings; tests replace the clock, shorten the
    // tick and skip the film. The clock is the venue's: the service writes the watch's
    // days and times on the venue's wall clock and judges "today" and "past" by it, so a
    // machine in another zone still shows the right day, countdowns and free rooms.
    struct Ambient
    {
        std::function<QDateTime()> agora = [] { return VenueClock::now(); };
        int tickMs = 60000;
        bool intro = true;
        // The owner of the session the watch acts in; a role switched on the watch goes
        // to it. None: the switch reaches the service only.
        AuthProvider *session = nullptr;
    };

    explicit WatchApp(QWidget *parent = nullptr);
    explicit WatchApp(Ambient ambient, QWidget *parent = nullptr);
    ~WatchApp() override;

    static constexpr int kFaces = 5;
    static constexpr int kReloadEvery = 10; // ticks

    // ---- State, as the faces read it.
    int pageIndex() const { return m_page; }
    QDateTime watch() const { return m_watch; }
    const std::optional<Pulso> &pulso() const { return m_pulso; }
    const std::optional<QList<SalaDoPulso>> &salas() const { return m_rooms; }
    const std::optional<QList<WatchNotice>> &alerts() const { return m_notices; }
    const std::optional<WatchSummary> &summary() const { return m_summary; }
    const std::optional<WatchProfile> &profile() const { return m_profile; }
    bool agendaFailed() const { return m_agendaFailed; }
    bool naIntro() const { return m_naIntro; }
    int ticks() const { return m_ticks; }
    double abertura() const;
    bool activeEnergy() const;

    QStringList roles() const;
    std::optional<QString> activeRole() const;
    bool isManager() const;
    int unread() const;
    int roomsInUse() const;

    // The room record of an item: the first room whose label matches its room, case
    // ignored.
    std::optional<SalaDoPulso> roomOf(const ItemDoPulso &item) const;
    // The record of the last load behind a chip drawn from an earlier one: the own item
    // with the same id, the room with the same code; the shown one when the last load no
    // longer has it.
    ItemPtr currentItem(const ItemPtr &shown) const;
    SalaDoPulso currentRoom(const SalaDoPulso &shown) const;

    // The menu's options for the present state, in menu order.
    QList<OpcaoDoPulso> menuOptions() const;
    static QString languageName(const QString &code);

    // ---- What the user can do.
    void loadAll();
    void reload() { loadAll(); }
    void goToRooms();
    void goToPage(int page, bool animate = true);
    QCoro::Task<void> openMenu();
    QCoro::Task<void> openMyReservations(QList<ItemPtr> items);
    // A fresh set of quick actions on the watch display, on the app's clock.
    AcoesDoPulso pulsoActions();
    QCoro::Task<void> pickLanguage();
    QCoro::Task<void> pickTimeFormat();
    QCoro::Task<void> markRead();
    // Runs one tick now (tests; the timer calls it).
    void tick();

    WatchPages *pages() const { return m_pages; }
    AroDoDiaWidget *rim() const { return m_rim; }
    QWidget *face(int i) const;

Q_SIGNALS:
    // One load applied its reply or its failure ("agenda", "salas", "avisos",
    // "resumo", "perfil").
    void finishedLoading(const QString &baseFont);
    void rebuilt();

protected:
    void resizeEvent(QResizeEvent *) override;
    void paintEvent(QPaintEvent *) override;
    void changeEvent(QEvent *) override;
    bool event(QEvent *) override;

private:
    QCoro::Task<void> loadAgenda();
    QCoro::Task<void> loadRooms();
    QCoro::Task<void> loadNotices();
    QCoro::Task<void> loadSummary();
    QCoro::Task<void> loadProfile();
    void applied(const QString &baseFont);
    void rebuild();
    void retranslate();
    void updateRim();
    void onChangePage(int page);
    void introEnd();
    void copySystemFormat();
    void placeChildren();
    void startEnergy();
    // Runs one action and reloads when it succeeded.
    QCoro::Task<void> actAndReload(QCoro::Task<bool> shortcutAction);

    Ambient m_ambient;
    QPointer<AuthProvider> m_session;
    // The quick action under way, for every action the watch starts.
    std::shared_ptr<PendingWatchAction> m_pendingAction = std::make_shared<PendingWatchAction>();
    int m_page = 0;
    QDateTime m_watch;
    std::optional<Pulso> m_pulso;
    std::optional<QList<SalaDoPulso>> m_rooms;
    std::optional<QList<WatchNotice>> m_notices;
    std::optional<WatchSummary> m_summary;
    std::optional<WatchProfile> m_profile;
    bool m_agendaFailed = false;
    bool m_naIntro = true;
    int m_ticks = 0;

    QTimer *m_timer = nullptr;
    QVariantAnimation *m_opening = nullptr;
    QVariantAnimation *m_energy = nullptr;
    bool m_open = false;

    QWidget *m_dial = nullptr;
    PoeiraAmbiente *m_dust = nullptr;
    AroDoDiaWidget *m_rim = nullptr;
    WatchPages *m_pages = nullptr;
    PagePoints *m_points = nullptr;
    QList<EntradaEmCascata *> m_contents;
    QList<QWidget *> m_titles;
    QList<bool> m_withContent;
    // What each face shows now, to leave a face that did not change as it is.
    QList<QString> m_signOffs;
    // A rebuild put off while a finger holds a chip.
    QTimer m_redo;
    struct FaceFocus
    {
        int itemIndex = -1;
        QString nameText;
        QString objectKey;
    };
    static QString signOffOf(const QList<QWidget *> &children);
    static FaceFocus focusIn(QWidget *face);
    static void returnFocus(QWidget *face, const FaceFocus &faceFocus);
    QPointer<WatchIntro> m_intro;
};
