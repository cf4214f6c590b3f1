/*
 * Lets the user pick a calendar in a sheet, then carries out the choice after the sheet has
 * closed. A row's click emits `chosen`, which closes the panel with the option number; the waiting
 * coroutine gets that number back and either opens a web link built from the appointment data or
 * fetches the ICS file. Everything after a wait goes through guarded pointers, because the window
 * may have gone in the meantime. Failures come back as false or as text, and the coroutine that
 * showed the sheet turns them into a toast.
 */
#include "widgets/bookings/add_to_calendar_sheet.h"

#include "config/api_config.h"
#include "l10n/l10n.h"
#include "platform/ui/file_opener.h"
#include "providers/theme_provider.h"
#include "services/api_service.h"
#include "services/shell/ui/drawer_service.h"
#include "services/ui/router/root_navigator.h"
#include "widgets/common/adaptive_panel.h"
#include "widgets/common/focus_keeper.h"
#include "widgets/common/icon.h"
#include "utils/download_file.h"
#include "utils/error_message.h"
#include "utils/session_end.h"
#include "widgets/common/toast_notification.h"
#include "services/session_files.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace detail {

Sheet::Sheet(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("addToCalendarSheet"));
    const bool dark = ThemeProvider::instance().isDark();
    const QString text = dark ? QStringLiteral("#FAFAFA") : QStringLiteral("#111827");
    const QString muted = dark ? QStringLiteral("#A1A1AA") : QStringLiteral("#6B7280");
    // The only placeholder is the border colour. The hover rule leaves out the focused button, so
    // pointing at it does not change its border to green.
    setStyleSheet(QStringLiteral("QLabel { background: transparent; }"
                                 " QPushButton { text-align: left; background: transparent; border: 1px solid %1;"
                                 " border-radius: 12px; padding: 0; }"
                                 " QPushButton:hover:!focus { border-color: #10B981; } QPushButton:focus { outline: none; }")
                      .arg(dark ? QStringLiteral("#27272A") : QStringLiteral("#E5E7EB")));
    setAccessibleName(L10n::tr(QStringLiteral("Add to your calendar")));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(24, 22, 24, 24);
    column->setSpacing(10);
    auto *title = new QLabel(L10n::tr(QStringLiteral("Add to your calendar")), this);
    title->setObjectName(QStringLiteral("calendarSheetTitle"));
    title->setStyleSheet(QStringLiteral("color: %1; font-size: 19px; font-weight: 600;").arg(text));
    column->addWidget(title);
    auto *line = new QLabel(L10n::tr(QStringLiteral("Once it is in, your calendar shows the time as busy.")), this);
    line->setWordWrap(true);
    line->setStyleSheet(QStringLiteral("color: %1;").arg(muted));
    column->addWidget(line);
    column->addSpacing(6);

    // Texts stay as source strings in the table and go through L10n::tr in the loop below, so each
    // sheet is built in the language current at that moment.
    struct Row { Option option; const char *icon; const char *label; const char *line; const char *name; };
    // The rows must stand in the order of the Option values, because optionButton() finds a button
    // by its number and not by its name.
    const Row rows[] = {
        {Google, "event", ORV_TR_NOOP("Google Calendar"), ORV_TR_NOOP("Opens ready to save."), "googleCalendarOption"},
        {Outlook, "mail_outline", ORV_TR_NOOP("Outlook"), ORV_TR_NOOP("Opens ready to save."), "outlookOption"},
        {Ics, "file_download", ORV_TR_NOOP("Apple, Outlook desktop or other"), ORV_TR_NOOP("Downloads an .ics file."),
         "icsOption"},
    };
    for (const Row &r : rows) {
        auto *button = new QPushButton(this);
        button->setObjectName(QString::fromLatin1(r.name));
        button->setCursor(Qt::PointingHandCursor);
        button->setAccessibleName(L10n::tr(QString::fromUtf8(r.label)));
        button->setAccessibleDescription(L10n::tr(QString::fromUtf8(r.line)));
        // The button has no text of its own: icon, labels and chevron sit in a layout inside it.
        // That is why the accessible name and description are set by hand above.
        auto *h = new QHBoxLayout(button);
        h->setContentsMargins(14, 12, 14, 12);
        h->setSpacing(12);
        auto *icon = Icon::label(QString::fromLatin1(r.icon), 22, QColor(0x10, 0xB9, 0x81), button);
        icon->setFixedSize(40, 40);
        icon->setAlignment(Qt::AlignCenter);
        icon->setStyleSheet(QStringLiteral("background: rgba(16,185,129,30); border-radius: 10px;"));
        h->addWidget(icon);
        auto *texts = new QVBoxLayout;
        texts->setSpacing(2);
        auto *label = new QLabel(L10n::tr(QString::fromUtf8(r.label)), button);
        label->setStyleSheet(QStringLiteral("color: %1; font-weight: 600;").arg(text));
        auto *small = new QLabel(L10n::tr(QString::fromUtf8(r.line)), button);
        small->setStyleSheet(QStringLiteral("color: %1; font-size: 12px;").arg(muted));
        texts->addWidget(label);
        texts->addWidget(small);
        h->addLayout(texts, 1);
        h->addWidget(Icon::label(QStringLiteral("chevron_right"), 20, QColor(muted), button));
        // A push button takes its size hint from its own text, which is empty here, and not from
        // the layout inside it. Without this minimum the row would be too low for its two lines.
        button->setMinimumHeight(66);
        // The labels cover most of the button, so they let mouse events through and the click and
        // hover land on the button itself.
        for (QLabel *l : button->findChildren<QLabel *>())
            l->setAttribute(Qt::WA_TransparentForMouseEvents);
        // Copied out of the row because the lambda outlives the local table.
        const int option = r.option;
        connect(button, &QPushButton::clicked, this, [this, option] { Q_EMIT chosen(option); });
        column->addWidget(button);
        m_options << button;
    }
    // The keyboard starts on the first choice, so Enter picks it and Tab moves on at once.
    FocusKeeper::markFirstFocus(m_options.first());
}

// Option numbers start at 1 and the list at 0, so Google (1) is entry 0 and Ics (3) is entry 2. A
// number outside the list gives a null pointer.
QPushButton *Sheet::optionButton(Option option) const
{
    return m_options.value(int(option) - 1);
}

} // namespace detail

// An empty result covers three endings: the file was opened, the caller went away during the
// fetch, or the failure ended the session. Only a returned text is meant to be shown.
QCoro::Task<std::optional<QString>> abrirIcsDoBooking(QPointer<QWidget> caller, QString bookingId)
{
    try {
        auto call = ApiService::instance().getBookingCalendarFile(bookingId);
        const QByteArray file = co_await std::move(call);
        // The user left the booking meanwhile (or signed out): nothing opens.
        if (!caller)
            co_return std::nullopt;
        // The file belongs to the session: the user's own cache, removed at sign-out.
        const QString path = SessionFiles::write(QStringLiteral("orvela-") + bookingId + QStringLiteral(".ics"), file);
        if (!FileOpener::instance()->openFile(path).ok)
            co_return L10n::tr(QStringLiteral("Could not open the calendar file."));
    } catch (...) {
        // A failure that ended the session has nothing to say: the sign-in page says it all.
        if (sessionEnd(std::current_exception()))
            co_return std::nullopt;
        co_return mensagemDeErro(std::current_exception(), ServiceMessage::asItStands);
    }
    co_return std::nullopt;
}

namespace {
// Folds an exception and a refused open into the same false, so the caller has one failure to
// report.
bool openWindow(const QString &link)
{
    try {
        return FileOpener::instance()->openUrl(link).ok;
    } catch (...) {
        return false;
    }
}
} // namespace

QCoro::Task<void> mostrarAdicionarAoCalendario(QWidget *context, QString bookingId, DadosDoCompromisso flowData)
{
    // The raw `context` is used only before the first wait. Later code goes through these two
    // pointers, which turn null when their widgets are destroyed.
    QPointer<QWidget> caller(context);
    QPointer<RootNavigator> navigator(rootNavigatorOf(context));
    AdaptivePanelOptions options;
    options.desktopMaxWidth = 460;
    // Shared by the desktop and the narrow layout, so both close with the same kind of result: the
    // option number passed to AdaptivePanel::close.
    auto build = [] {
        auto *sheetWidget = new detail::Sheet;
        QObject::connect(sheetWidget, &detail::Sheet::chosen, sheetWidget,
                         [sheetWidget](int option) { AdaptivePanel::close(sheetWidget, option); });
        return sheetWidget;
    };
    options.desktopBuilder = [build]() -> QWidget * { return build(); };
    // Narrow windows get the rounded sheet with its handle under the options.
    auto shown = showAdaptivePanel(
        context, [build]() -> QWidget * { return new PanelSheet(build()); }, options);
    const QVariant choice = co_await std::move(shown);
    // An invalid result means the panel closed without a choice, so nothing runs.
    if (!choice.isValid())
        co_return;
    // The sheet is gone by now: its failures are told over the caller's window, where
    // they stay readable.
    QWidget *where = caller ? caller.data() : static_cast<QWidget *>(navigator.data());
    // `where` is null when both the caller and the navigator are gone. The link is still opened
    // then; only the toast is left out.
    switch (choice.toInt()) {
    case detail::Sheet::Google:
    case detail::Sheet::Outlook: {
        const QString link = choice.toInt() == detail::Sheet::Google ? CalendarLinks::linkGoogle(flowData)
                                                                      : CalendarLinks::linkOutlook(flowData);
        if (!openWindow(link) && where)
            ToastNotification::show(where, L10n::tr(QStringLiteral("Could not open the calendar.")), ToastType::error);
        break;
    }
    case detail::Sheet::Ics: {
        auto fetched = abrirIcsDoBooking(caller, bookingId);
        const std::optional<QString> failure = co_await std::move(fetched);
        // Looked up afresh, since the fetch was another wait and the widget found before it may be
        // gone.
        QWidget *still = caller ? caller.data() : static_cast<QWidget *>(navigator.data());
        if (failure && still)
            ToastNotification::show(still, *failure, ToastType::error);
        break;
    }
    }
}
