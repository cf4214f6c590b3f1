#pragma once

#include "models/activity_log.h"
#include "services/ui/router/retranslatable_page.h"

#include <QCoroTask>
#include <QPointer>
#include <QWidget>

#include <optional>

class PullToRefresh;
class RovingFocus;
class QAction;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;
class QStackedWidget;
class QVBoxLayout;
class Spinner;

// The audit log: what users did, twenty records at a time with "Load More", filtered
// by action, resource and a text in the description. It only reads.
class ActivityLogsScreen : public QWidget, public RetranslatablePage
{
    Q_OBJECT
public:
    explicit ActivityLogsScreen(QWidget *parent = nullptr);

    // The first page (replacing the list) or, with `append`, the next one. Only the
    // latest load started may change the page.
    QCoro::Task<void> _loadLogs(bool append = false);
    // Starts the next page when one is due; does nothing while any page is loading.
    void _loadMore();
    void _clearFilters();

    void setActionFilter(std::optional<ActivityAction> action);
    void setResourceFilter(std::optional<ActivityResource> resource);

    bool isLoading() const { return m_loading; }
    bool isLoadingMore() const { return m_loadingMore; }
    const std::optional<QString> &error() const { return m_error; }
    const QList<ActivityLog> &logs() const { return m_logs; }
    int total() const { return m_total; }
    QLineEdit *searchField() const { return m_search; }
    QComboBox *actionBox() const { return m_action; }
    QComboBox *resourceBox() const { return m_resource; }
    QLabel *countLabel() const { return m_count; }
    QPushButton *clearButton() const { return m_clear; }
    // The "Load More" button while it is shown, else null.
    QPushButton *loadMoreButton() const;

    void retranslate() override;

Q_SIGNALS:
    void loaded();

protected:
    void changeEvent(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void render();
    void renderHeader();
    QWidget *_buildLogCard(const ActivityLog &log, bool dark);
    void reloadLater();
    // Restyles the page for the theme now in force, keeping all it holds.
    void applyTheme();
    bool dark() const;

    QList<ActivityLog> m_logs;
    bool m_loading = true;
    bool m_loadingMore = false;
    std::optional<QString> m_error;
    int m_total = 0;
    int m_offset = 0;
    std::optional<QString> m_actionFilter;
    std::optional<QString> m_resourceFilter;
    int m_loadSerial = 0;
    bool m_scrollToTop = false;

    QWidget *m_header = nullptr;
    QAction *m_searchIcon = nullptr;
    QVBoxLayout *m_headerLayout = nullptr;
    QPushButton *m_clear = nullptr;
    QLineEdit *m_search = nullptr;
    QComboBox *m_action = nullptr;
    QComboBox *m_resource = nullptr;
    QLabel *m_count = nullptr;
    QStackedWidget *m_body = nullptr;
    QWidget *m_loadingPage = nullptr;
    QWidget *m_emptyPage = nullptr;
    QLabel *m_emptyText = nullptr;
    QWidget *m_errorPage = nullptr;
    QLabel *m_errorText = nullptr;
    QPushButton *m_retry = nullptr;
    QScrollArea *m_listPage = nullptr;
    // The list on screen: its cards for the first `m_shownCards` records, then the
    // footer with its spinner and "Load More" button.
    QPointer<QWidget> m_listBody;
    QVBoxLayout *m_listColumn = nullptr;
    QWidget *m_footer = nullptr;
    Spinner *m_footerSpinner = nullptr;
    QPushButton *m_loadMoreButton = nullptr;
    // The cards are one Tab stop, walked by the arrows.
    RovingFocus *m_cardKeys = nullptr;
    // The cards on screen and the records they show, in the same order.
    QList<QPointer<QWidget>> m_cards;
    QList<ActivityLog> m_cardLogs;
    qsizetype m_shownCards = 0;
    int m_listSide = 0;
    bool m_listDark = false;
    bool m_redrawList = false;
    PullToRefresh *m_pull = nullptr;
};
