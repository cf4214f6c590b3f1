/*
 * Lets the user search for a GIF in a panel and hands the chosen one back to the caller. Typing
 * restarts a timer, the timer starts runSearch(), and show() swaps the tiles of the grid for the
 * new results or for a message. The searches in flight share m_generation, by which a late reply
 * finds out that it is no longer wanted. A click on a tile emits `chosen` and then closes the
 * panel; pick() waits for that close before it reads the choice.
 */
#include "widgets/tickets/gif_picker.h"

#include "app_start.h"
#include "l10n/l10n.h"
#include "utils/error_message.h"
#include "widgets/common/adaptive_panel.h"
#include "widgets/common/focus_keeper.h"
#include "widgets/tickets/chat_image.h"

#include <QEvent>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

GifPicker::GifPicker(QWidget *parent) : QWidget(parent), m_debounce(new QTimer(this))
{
    setObjectName(QStringLiteral("gifPicker"));
    setMinimumSize(320, 420);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(16, 16, 16, 16);
    m_search = new QLineEdit(this);
    m_search->setObjectName(QStringLiteral("gifSearch"));
    m_search->setClearButtonEnabled(true);
    // The picker opens to be searched: what is typed at once goes into the search.
    FocusKeeper::markFirstFocus(m_search);
    column->addWidget(m_search);
    m_message = new QLabel(this);
    m_message->setObjectName(QStringLiteral("gifMessage"));
    m_message->setTextFormat(Qt::PlainText);
    m_message->setWordWrap(true);
    m_message->setAlignment(Qt::AlignCenter);
    column->addWidget(m_message);
    auto *scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    m_grid = new QWidget;
    m_gridLayout = new QGridLayout(m_grid);
    m_gridLayout->setSpacing(6);
    scroll->setWidget(m_grid);
    column->addWidget(scroll, 1);
    m_debounce->setSingleShot(true);
    m_debounce->setInterval(kDebounceMs);
    // A change of the text starts the one-shot timer afresh: with letters typed at 0, 200 and 500
    // ms the search runs once, at 900 ms.
    connect(m_search, &QLineEdit::textChanged, m_debounce, qOverload<>(&QTimer::start));
    connect(m_debounce, &QTimer::timeout, this, [this] { AppStart::runDetached(runSearch()); });
    retranslate();
    // Comes last because the search runs on this stack up to its first wait: where GIF search is
    // not available it reaches show() at once, which needs the grid.
    AppStart::runDetached(runSearch());
}

QCoro::Task<void> GifPicker::runSearch()
{
    QPointer<GifPicker> self(this);
    const int generation = ++m_generation;
    if (!gifsearch::available()) {
        show({}, L10n::tr(QStringLiteral("GIF search is not set up")));
        co_return;
    }
    m_message->setText(L10n::tr(QStringLiteral("Loading...")));
    QList<GifResult> results;
    std::optional<QString> failure;
    try {
        auto pending = gifsearch::search(m_search->text());
        results = co_await std::move(pending);
    } catch (...) {
        // The failure is kept instead of shown here, so that the one check below covers replies
        // and failures alike.
        failure = mensagemDeErro(std::current_exception());
    }
    // Only the newest search shows; an older reply that comes late is dropped.
    if (!self || generation != m_generation)
        co_return;
    if (failure)
        show({}, *failure);
    else
        show(results, results.isEmpty() ? L10n::tr(QStringLiteral("No GIFs found")) : QString());
}

void GifPicker::show(const QList<GifResult> &results, const QString &message)
{
    m_results = results;
    m_message->setText(message);
    m_message->setVisible(!message.isEmpty());
    // takeAt() takes out the layout item alone. The tile is a child of m_grid and would stay on
    // screen if it were not deleted too.
    while (QLayoutItem *item = m_gridLayout->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    for (int i = 0; i < results.size(); ++i) {
        auto *tile = new ChatImage(results[i].previewUrl, QSize(96, 72), 6, m_grid);
        tile->setObjectName(QStringLiteral("gifResult%1").arg(i));
        tile->setAccessibleName(results[i].title.isEmpty() ? L10n::tr(QStringLiteral("GIF")) : results[i].title);
        tile->setToolTip(results[i].title);
        // The click comes long after `results`, a reference, may have ended, so the lambda holds
        // its own copy.
        const GifResult gif = results[i];
        connect(tile, &ChatImage::clicked, this, [this, gif] {
            Q_EMIT chosen(gif);
            AdaptivePanel::close(this, QVariant::fromValue(gif.id));
        });
        // Filled row by row: with three columns, result 7 goes to row 2, column 1.
        m_gridLayout->addWidget(tile, i / kColumns, i % kColumns);
    }
    m_gridLayout->setRowStretch(m_gridLayout->rowCount(), 1);
    Q_EMIT resultsShown();
}

QCoro::Task<std::optional<GifResult>> GifPicker::pick(QWidget *context)
{
    // Shared by this frame and the picker's connection. It stays empty when the panel closes
    // without a choice, and the caller then gets nullopt.
    auto choice = std::make_shared<std::optional<GifResult>>();
    AdaptivePanelOptions options;
    options.desktopMaxWidth = 380;
    // The builder is named before the wait: a lambda with captures inside a co_await
    // expression is destroyed twice by this compiler, which frees what it holds early.
    PanelBuilder builder = [choice]() -> QWidget * {
        auto *picker = new GifPicker;
        QObject::connect(picker, &GifPicker::chosen, picker, [choice](const GifResult &g) { *choice = g; });
        return picker;
    };
    auto shown = showAdaptivePanel(context, std::move(builder), options);
    co_await std::move(shown);
    co_return std::optional<GifResult>(*choice);
}

void GifPicker::retranslate()
{
    setAccessibleName(L10n::tr(QStringLiteral("Choose a GIF")));
    m_search->setPlaceholderText(L10n::tr(QStringLiteral("Search GIFs")));
    m_search->setAccessibleName(L10n::tr(QStringLiteral("Search GIFs")));
}

void GifPicker::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange)
        retranslate();
}
