#pragma once

#include "services/ui/router/retranslatable_page.h"
#include "services/ui/router/route_values_page.h"

#include <QJsonObject>
#include <QPointer>
#include <QWidget>

#include <optional>

class BookingSection;
class QBoxLayout;
class QLabel;
class QPushButton;
class QScrollArea;
class QStackedLayout;

// What my bookings and approvals share: the two sections side by side from 1024
// logical pixels of window width and stacked below, the progress, error and empty
// views, the five realtime listeners and the drawer the route's query asks for. A new
// query of its own route (the drawer's address written and removed) reaches the same
// screen, so the lists, their scroll positions and the tapped card stay; a new language
// is put in place too (the loaded lists stay, the cards are drawn again).
class BookingListScreen : public QWidget, public RouteValuesPage, public RetranslatablePage
{
    Q_OBJECT
public:
    static inline constexpr int kSideBySideWidth = 1024;

    ~BookingListScreen() override;

    std::optional<QString> bookingId() const { return m_bookingId; }
    std::optional<QString> roomBookingId() const { return m_roomBookingId; }
    // The router gives the screen new query values; a changed id opens its drawer again.
    void setRouteIds(std::optional<QString> bookingId, std::optional<QString> roomBookingId);
    bool takeRouteValues(const RouteMatch &match) override;

    BookingSection *newRequestsSection() const { return m_newSection; }
    BookingSection *historySection() const { return m_historySection; }
    bool sideBySide() const { return m_sideBySide; }
    // Which view shows: "loading", "error", "lists" or "empty".
    QString shownView() const;

protected:
    BookingListScreen(std::optional<QString> bookingId, std::optional<QString> roomBookingId, QWidget *parent);

    // Called by the realtime listeners (room events only while shown).
    virtual void onRealtime() = 0;
    void startListening();
    void openBookingDrawer(const QString &id, std::function<void()> afterClose = {});
    void openRoomBookingDrawer(const QString &id, std::function<void()> afterClose = {});

    enum class View { Loading, Error, Lists, Empty };
    void showView(View view);
    QWidget *listsPage() const { return m_lists; }
    QStackedLayout *stack() const { return _stack; }
    // Pages the subclass fills.
    QWidget *errorPage() const { return m_errorPage; }
    // Lays out the error page both lists show: an icon, a title and the failure's text
    // (the subclass sets them) and Retry (the subclass wires it).
    struct ErrorParts
    {
        QLabel *title;
        QLabel *text;
        QPushButton *retry;
    };
    ErrorParts fillErrorPage();
    QWidget *emptyPage() const { return m_emptyPage; }
    // A banner above the lists (approvals show failures there).
    QWidget *bannerSlot() const { return m_bannerSlot; }
    void setStackedScrolling(bool newRequestsScrolls);
    // The texts both lists share (the section heads and their empty notes) in the
    // language now in force.
    void retranslateLists();

    void resizeEvent(QResizeEvent *event) override;

    static QString failureText(std::exception_ptr failure);

private:
    void openRouteDrawer();
    void relayoutSections();

    std::optional<QString> m_bookingId;
    std::optional<QString> m_roomBookingId;
    QStackedLayout *_stack = nullptr;
    QWidget *m_loadingPage = nullptr;
    QWidget *m_errorPage = nullptr;
    QWidget *m_emptyPage = nullptr;
    QWidget *m_lists = nullptr;
    QScrollArea *m_listsScroll = nullptr;
    QWidget *m_bannerSlot = nullptr;
    QBoxLayout *m_sections = nullptr;
    BookingSection *m_newSection = nullptr;
    BookingSection *m_historySection = nullptr;
    bool m_sideBySide = true;
    bool m_newRequestsScrollsWhenStacked = true;
    bool m_listening = false;
};
