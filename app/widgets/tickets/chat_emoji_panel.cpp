/*
 * Fills a grid with emoji buttons from one of three sources: the recent picks, a category of a
 * built-in table, or a word search through that table. showCategory and search each build a list
 * of strings and hand it to fill, which replaces the buttons. The category last opened is
 * remembered, so clearing the search or changing the skin tone can build the right list again. The
 * recent picks are one list for the whole process, shared between panels, and a click in the grid
 * updates it before picked goes out.
 */
#include "widgets/tickets/chat_emoji_panel.h"

#include "widgets/common/roving_focus.h"

#include "widgets/common/keyboard_access.h"

#include "l10n/l10n.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The colour emoji font first (installed with the app's fonts); the widget's own font
// after it for anything that font lacks.
QFont emojiFont(QFont base, int pixelSize)
{
    base.setFamilies({QStringLiteral("Noto Color Emoji"), base.family()});
    base.setPixelSize(pixelSize);
    return base;
}

// One entry of the table: text is UTF-8, words holds the lower-case English words a search looks
// through, and tone tells whether a skin tone modifier may follow the emoji.
struct Emoji
{
    const char *text;
    const char *words;
    bool tone;
};

struct Category
{
    const char *icon;   // an emoji standing for the category
    const char *name;   // accessible name, translated
    QList<Emoji> emojis;
};

const QList<Category> &categories()
{
    // Built on the first call and then kept. Positions here are one lower than the category
    // buttons' ids, because id 0 is the recent list: Gestures is entry 1 of the table and button 2
    // of the bar.
    static const QList<Category> list = {
        {"\U0001F600", "Smileys",
         {{"\U0001F600", "grinning smile happy", false}, {"\U0001F603", "smile happy", false},
          {"\U0001F604", "smile laugh", false}, {"\U0001F601", "grin", false}, {"\U0001F606", "laugh", false},
          {"\U0001F605", "sweat smile", false}, {"\U0001F602", "joy tears laugh", false},
          {"\U0001F642", "slight smile", false}, {"\U0001F609", "wink", false}, {"\U0001F60A", "blush smile", false},
          {"\U0001F60D", "love heart eyes", false}, {"\U0001F618", "kiss", false}, {"\U0001F914", "thinking", false},
          {"\U0001F610", "neutral", false}, {"\U0001F611", "expressionless", false}, {"\U0001F644", "eye roll", false},
          {"\U0001F62E", "surprised open mouth", false}, {"\U0001F62D", "cry sob", false}, {"\U0001F622", "cry sad", false},
          {"\U0001F621", "angry", false}, {"\U0001F631", "scream fear", false}, {"\U0001F634", "sleep", false},
          {"\U0001F973", "party", false}, {"\U0001F60E", "cool sunglasses", false}, {"\U0001F643", "upside down", false},
          {"\U0001F607", "innocent halo", false}, {"\U0001F615", "confused", false}, {"\U0001F61E", "disappointed", false}}},
        {"\U0001F44D", "Gestures",
         {{"\U0001F44D", "thumbs up yes ok", true}, {"\U0001F44E", "thumbs down no", true}, {"\U0001F44C", "ok hand", true},
          {"\U0001F44F", "clap applause", true}, {"\U0001F64F", "pray thanks please", true}, {"\U0001F44B", "wave hello", true},
          {"\u270C\uFE0F", "victory peace", false}, {"\U0001F91D", "handshake deal", false}, {"\U0001F4AA", "muscle strong", true},
          {"\U0001F446", "point up", true}, {"\U0001F447", "point down", true}, {"\U0001F449", "point right", true},
          {"\U0001F448", "point left", true}, {"\u270B", "raised hand stop", true}}},
        {"\u2764\uFE0F", "Symbols",
         {{"\u2764\uFE0F", "heart love red", false}, {"\U0001F49B", "yellow heart", false}, {"\U0001F49A", "green heart", false},
          {"\U0001F499", "blue heart", false}, {"\u2705", "check done yes", false}, {"\u274C", "cross no wrong", false},
          {"\u26A0\uFE0F", "warning", false}, {"\u2753", "question", false}, {"\u2757", "exclamation", false},
          {"\U0001F4AF", "hundred", false}, {"\u2728", "sparkles", false}, {"\U0001F525", "fire hot", false},
          {"\u2B50", "star", false}, {"\U0001F389", "tada party celebrate", false}}},
        {"\U0001F4BB", "Objects",
         {{"\U0001F4BB", "laptop computer", false}, {"\U0001F5A5\uFE0F", "desktop computer", false},
          {"\U0001F4F1", "phone mobile", false}, {"\U0001F4C5", "calendar date", false}, {"\U0001F4CE", "paperclip attachment", false},
          {"\U0001F4DD", "memo note", false}, {"\U0001F4E7", "email", false}, {"\U0001F511", "key", false},
          {"\U0001F512", "lock", false}, {"\U0001F6E0\uFE0F", "tools fix", false}, {"\u2615", "coffee", false},
          {"\U0001F4F7", "camera photo", false}, {"\U0001F3A4", "microphone", false}, {"\u23F0", "alarm clock time", false}}},
    };
    return list;
}

// A position here is also the row of the skin tone box, which is filled from this array, and
// withTone uses the current row to look the modifier up. Row 0 leaves the emoji plain.
const char *const kTones[] = {"", "\U0001F3FB", "\U0001F3FC", "\U0001F3FD", "\U0001F3FE", "\U0001F3FF"};

// Newest first, without duplicates and at most 28 long; the click handler in fill keeps it so.
// Entries are stored as they were picked, skin tone included.
QStringList &recentList()
{
    static QStringList list;
    return list;
}

// Compares whole strings, so an emoji that already carries a modifier is not found here and cannot
// be given a second one.
bool toneable(const QString &emoji)
{
    for (const Category &c : categories())
        for (const Emoji &e : c.emojis)
            if (e.tone && emoji == QString::fromUtf8(e.text))
                return true;
    return false;
}

} // namespace

ChatEmojiPanel::ChatEmojiPanel(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("ticketChatEmojiPanel"));
    setFixedHeight(kHeight);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(8, 6, 8, 6);
    column->setSpacing(4);
    auto *bar = new QHBoxLayout;
    m_categories = new QButtonGroup(this);
    auto addCategory = [&](const QString &icon, int index) {
        auto *b = new QToolButton(this);
        b->setText(icon);
        b->setCheckable(true);
        // The categories are the panel's tabs.
        KeyboardAccess::setChoiceRole(b, QAccessible::PageTab);
        b->setAutoRaise(true);
        b->setObjectName(QStringLiteral("emojiCategory%1").arg(index));
        b->setFont(emojiFont(b->font(), 18));
        m_categories->addButton(b, index);
        bar->addWidget(b);
    };
    // Id 0 is the recent list and the table's categories follow from 1. showCategory and
    // retranslate both count on this numbering.
    addCategory(QStringLiteral("\U0001F552"), 0);
    for (int i = 0; i < categories().size(); ++i)
        addCategory(QString::fromUtf8(categories()[i].icon), i + 1);
    bar->addStretch(1);
    m_tone = new QComboBox(this);
    m_tone->setObjectName(QStringLiteral("emojiSkinTone"));
    // The rows go in before the box's signal is connected further down. The first row becoming
    // current would otherwise run the handler while the grid does not exist yet.
    for (const char *t : kTones)
        m_tone->addItem(QStringLiteral("\u270B") + QString::fromUtf8(t));
    bar->addWidget(m_tone);
    column->addLayout(bar);
    m_search = new QLineEdit(this);
    m_search->setObjectName(QStringLiteral("emojiSearch"));
    m_search->setClearButtonEnabled(true);
    column->addWidget(m_search);
    auto *scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    m_grid = new QWidget;
    m_gridLayout = new QGridLayout(m_grid);
    m_gridLayout->setSpacing(2);
    m_gridLayout->setContentsMargins(0, 0, 0, 0);
    // The scroll area takes ownership of the grid, which was made without a parent.
    scroll->setWidget(m_grid);
    column->addWidget(scroll, 1);
    m_empty = new QLabel(this);
    m_empty->setObjectName(QStringLiteral("emojiEmpty"));
    m_empty->setAlignment(Qt::AlignCenter);
    m_empty->setTextFormat(Qt::PlainText);
    column->addWidget(m_empty);
    // The categories are one Tab stop; a category only shows other emoji, so the arrows
    // choose as they move, as along any row of tabs.
    m_categoryKeys = new RovingFocus(this);
    {
        QList<QWidget *> tabs;
        for (QAbstractButton *b : m_categories->buttons())
            tabs << b;
        m_categoryKeys->setItems(tabs);
    }
    m_categoryKeys->setChoosesOnMove(true);
    // idClicked follows clicks and not setChecked, so showCategory can check a button without
    // being called again by it.
    connect(m_categories, &QButtonGroup::idClicked, this, &ChatEmojiPanel::showCategory);
    connect(m_search, &QLineEdit::textChanged, this, &ChatEmojiPanel::search);
    // A new tone changes the strings themselves, so the list has to be built again: the category
    // when the search field is blank, the search results otherwise.
    connect(m_tone, &QComboBox::currentIndexChanged, this, [this] {
        if (m_search->text().trimmed().isEmpty())
            showCategory(m_category);
        else
            search(m_search->text());
    });
    retranslate();
    showCategory(0);
}

QStringList ChatEmojiPanel::recents()
{
    return recentList();
}

void ChatEmojiPanel::clearRecentsForTesting()
{
    recentList().clear();
}

// Puts the chosen modifier after the emoji, where Unicode expects it: with row 2 chosen, U+1F44D
// becomes U+1F44D U+1F3FC. Emoji not marked for tones come back unchanged.
QString ChatEmojiPanel::withTone(const QString &emoji) const
{
    const int tone = m_tone->currentIndex();
    if (tone <= 0 || !toneable(emoji))
        return emoji;
    return emoji + QString::fromUtf8(kTones[tone]);
}

// Also called from code and not just by a click, so it checks the button and moves the keyboard
// stop itself. The index is remembered for search and the tone box to come back to.
void ChatEmojiPanel::showCategory(int index)
{
    m_category = index;
    if (QAbstractButton *b = m_categories->button(index)) {
        b->setChecked(true);
        m_categoryKeys->setStop(b);
    }
    // Index 0 is the recent list and index 2, for example, reads entry 1 of the table. An index
    // past the last category leaves the list empty.
    QStringList list;
    if (index == 0) {
        // Recent entries are shown as stored: the tone chosen now is not applied to them.
        list = recentList();
    } else if (index - 1 < categories().size()) {
        for (const Emoji &e : categories()[index - 1].emojis)
            list << withTone(QString::fromUtf8(e.text));
    }
    fill(list);
    m_empty->setText(list.isEmpty() && index == 0 ? L10n::tr(QStringLiteral("No Recents")) : QString());
    m_empty->setVisible(list.isEmpty());
}

// The term is lower-cased because the table's words are. A blank term goes back to the remembered
// category, which a search never changes.
void ChatEmojiPanel::search(const QString &term)
{
    const QString t = term.trimmed().toLower();
    if (t.isEmpty()) {
        showCategory(m_category);
        return;
    }
    QStringList list;
    // The term may match anywhere in the words, across spaces too, but in their order: "heart"
    // finds five emoji in two categories, while "happy smile" finds none although "smile happy" is
    // there. Results keep the table's order.
    for (const Category &c : categories())
        for (const Emoji &e : c.emojis)
            if (QString::fromLatin1(e.words).contains(t))
                list << withTone(QString::fromUtf8(e.text));
    fill(list);
    m_empty->setText(list.isEmpty() ? L10n::tr(QStringLiteral("No emoji found")) : QString());
    m_empty->setVisible(list.isEmpty());
}

void ChatEmojiPanel::fill(const QStringList &emojis)
{
    // takeAt only takes the item out of the layout; the button is still a child of the grid and
    // would stay on screen if it were not deleted as well.
    while (QLayoutItem *item = m_gridLayout->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    m_shown = emojis;
    for (int i = 0; i < emojis.size(); ++i) {
        auto *b = new QToolButton(m_grid);
        b->setText(emojis[i]);
        b->setAutoRaise(true);
        b->setObjectName(QStringLiteral("emoji%1").arg(i));
        b->setAccessibleName(emojis[i]);
        b->setFixedSize(40, 40);
        b->setFont(emojiFont(b->font(), 28));
        // The click handler outlives this call, so it needs its own copy and not a reference into
        // the caller's list.
        const QString emoji = emojis[i];
        connect(b, &QToolButton::clicked, this, [this, emoji] {
            QStringList &recent = recentList();
            // Removing the emoji first keeps a repeated pick from standing twice. The limit of 28
            // fills four rows of seven. The grid is not rebuilt here, since that would delete the
            // button whose click is being handled.
            recent.removeAll(emoji);
            recent.prepend(emoji);
            while (recent.size() > 28)
                recent.removeLast();
            Q_EMIT picked(emoji);
        });
        // Fills row by row: with seven columns, emoji 9 goes to row 1, column 2.
        m_gridLayout->addWidget(b, i / kColumns, i % kColumns);
    }
    m_gridLayout->setRowStretch(m_gridLayout->rowCount(), 1);
}

// Needs the whole category bar in place, as it looks the buttons up by id. It sets names and hints
// only; the text under the grid is set by showCategory and search.
void ChatEmojiPanel::retranslate()
{
    setAccessibleName(L10n::tr(QStringLiteral("Emoji panel")));
    m_search->setPlaceholderText(L10n::tr(QStringLiteral("Search")));
    m_search->setAccessibleName(L10n::tr(QStringLiteral("Search emoji")));
    m_tone->setAccessibleName(L10n::tr(QStringLiteral("Skin tone")));
    m_categories->button(0)->setAccessibleName(L10n::tr(QStringLiteral("Recently used")));
    m_categories->button(0)->setToolTip(L10n::tr(QStringLiteral("Recently used")));
    for (int i = 0; i < categories().size(); ++i) {
        const QString name = L10n::tr(QString::fromLatin1(categories()[i].name));
        m_categories->button(i + 1)->setAccessibleName(name);
        m_categories->button(i + 1)->setToolTip(name);
    }
}

void ChatEmojiPanel::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange) {
        retranslate();
        // Opening the category again renews the "No Recents" text in the new language.
        if (m_search->text().trimmed().isEmpty())
            showCategory(m_category);
    }
}
