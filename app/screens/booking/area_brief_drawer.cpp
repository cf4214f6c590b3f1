/*
 * Lets a user flag signals and write a note for each approval area, and hands the result on as one
 * JSON brief. m_state is the single source: a chip click or a fill changes it first, sync() then
 * copies it to the widgets, and _emitir() passes the whole map to the callback. Typing in a note
 * goes the other way, from the widget into m_state and then straight to the report. m_syncing
 * keeps these two directions from feeding each other.
 */
#include "screens/booking/area_brief_drawer.h"

#include "l10n/l10n.h"
#include "widgets/booking/step_controls.h"
#include "widgets/common/icon.h"
#include "widgets/common/palette_colors.h"
#include "widgets/common/roving_focus.h"
#include "widgets/common/text_limit.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace StepRules;

namespace {
constexpr int kNoteLimit = 1000;
}

// m_state is filled in the initializer list because the chips and notes built below read their
// first values from it. Building reports nothing to onChange, since a note gets its text before
// its textChanged is connected.
AreaBriefDrawer::AreaBriefDrawer(const QJsonObject &initial, const QString &, bool quickFill,
                                 std::function<void(const QJsonObject &)> onChange, QWidget *parent)
    : QWidget(parent)
    , m_state(initialBrief(initial))
    , m_onChange(std::move(onChange))
{
    setObjectName(QStringLiteral("areaBriefDrawer"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    auto *head = new QHBoxLayout;
    head->addWidget(stepHeading(L10n::tr("Initial proposal to each team"), this), 1);
    if (quickFill) {
        auto *fill = new QPushButton(L10n::tr("Fill for testing"), this);
        fill->setObjectName(QStringLiteral("areaBriefQuickFill"));
        fill->setAccessibleName(fill->text());
        fill->setProperty("stepChip", true);
        connect(fill, &QPushButton::clicked, this, [this] { _preencherRapido(); });
        head->addWidget(fill);
    }
    column->addLayout(head);
    column->addWidget(stepNote(L10n::tr("Just flag what you already know. Each team turns this into the detailed plan with you afterwards — you do not need numbers or suppliers here."),
                               this));
    for (const AreaCard &c : areaCards()) {
        // The area code is the shared key of m_state, m_chips and m_notes, so sync() can go from a
        // widget to its state by key alone.
        const QString code = AreaAprovacaoX::code(c.area);
        auto *card = new QFrame(this);
        card->setObjectName(QStringLiteral("areaBriefCard_") + code);
        card->setProperty("stepCard", true);
        auto *cl = new QVBoxLayout(card);
        cl->setContentsMargins(14, 12, 14, 14);
        cl->setSpacing(10);
        auto *title = new QHBoxLayout;
        title->addWidget(Icon::label(QString::fromLatin1(c.icon), 18, Palette::colour(Palette::kEmerald), card));
        auto *label = stepHeading(L10n::tr(c.label), card);
        title->addWidget(label, 1);
        cl->addLayout(title);
        auto *chipBox = new QWidget(card);
        auto *chips = new StepFlowLayout(chipBox);
        QList<QWidget *> order;
        for (const StepRules::SinalDeProposta &s : c.proposalSignals) {
            const QString key = QString::fromLatin1(s.key);
            auto *chip = new StepChip(L10n::tr(s.label), QString::fromLatin1(s.icon), card);
            chip->setObjectName(QStringLiteral("briefChip_") + key);
            chip->setMarked(m_state[code].items.value(key, false));
            // Code and key are captured by value, because both are loop locals that are gone by
            // the time of a click.
            connect(chip, &StepChip::clicked, this, [this, code, key] { toggleKey(code, key); });
            chips->addWidget(chip);
            m_chips[code].insert(key, chip);
            order << chip;
        }
        // Each team's signals are one Tab stop: the arrows walk them, Space or Enter
        // ticks the one the keyboard is on. A tick (or a fill) only marks the chips, so
        // Tab comes back to the chip the keyboard left.
        (new RovingFocus(chipBox))->setItems(order);
        cl->addWidget(chipBox);
        auto *note = new QPlainTextEdit(card);
        note->setObjectName(QStringLiteral("briefNote_") + code);
        note->setPlaceholderText(L10n::tr(c.hint));
        note->setAccessibleName(L10n::tr(c.label) + QStringLiteral(": ") + L10n::tr(c.hint));
        // Tab leaves the note instead of typing a tab character, so the keyboard can reach the
        // next card.
        note->setTabChangesFocus(true);
        note->setPlainText(m_state[code].scores);
        // The note stays between two and four text lines high, plus 16 pixels: with a line spacing
        // of 17 that is 50 to 84.
        const int line = note->fontMetrics().lineSpacing();
        note->setMinimumHeight(line * 2 + 16);
        note->setMaximumHeight(line * 4 + 16);
        TextLimit::hold(note, kNoteLimit);   // before the report, which hears the kept text
        connect(note, &QPlainTextEdit::textChanged, this, [this, code, note] {
            if (m_syncing)
                return;
            m_state[code].scores = note->toPlainText();
            _emitir();
        });
        m_notes.insert(code, note);
        cl->addWidget(note);
        column->addWidget(card);
    }
}

void AreaBriefDrawer::toggleKey(const QString &area, const QString &key)
{
    // A key with no entry yet is created as false, so its first toggle makes it true. The flip has
    // to come before sync(), which marks the chip from m_state.
    bool &tick = m_state[area].items[key];
    tick = !tick;
    sync();
    _emitir();
}

void AreaBriefDrawer::setNote(const QString &area, const QString &text)
{
    // An area without a note field gives a null pointer here, and the call does nothing.
    if (QPlainTextEdit *note = m_notes.value(area))
        note->setPlainText(text);   // reports through textChanged
}

void AreaBriefDrawer::_preencherRapido()
{
    // The keys must match the area codes and signal keys used for the cards, or the samples land
    // in m_state with no widget to show them.
    const QMap<QString, QPair<QStringList, QString>> samples = {
        {QStringLiteral("TECH_DESIGN"),
         {{QStringLiteral("needs_build"), QStringLiteral("needs_partner")},
          QStringLiteral("A short demo of a working prototype on the client's own sample data.")}},
        {QStringLiteral("MARKETING"),
         {{QStringLiteral("needs_food"), QStringLiteral("needs_travel")},
          QStringLiteral("Lunch for the group; two guests fly in the evening before.")}},
        {QStringLiteral("BUSINESS"),
         {{QStringLiteral("deal_in_play"), QStringLiteral("exec_sponsor")},
          QStringLiteral("They want to decide on a pilot this quarter.")}},
    };
    for (auto it = samples.begin(); it != samples.end(); ++it) {
        // Earlier ticks go first, otherwise they would stay mixed in with the sample ones. An area
        // not listed in samples keeps its state.
        m_state[it.key()].items.clear();
        for (const QString &k : it.value().first)
            m_state[it.key()].items.insert(k, true);
        m_state[it.key()].scores = it.value().second;
    }
    sync();
    _emitir();
}

void AreaBriefDrawer::replace(const QJsonObject &brief)
{
    // The old state is dropped as a whole, so a tick or note that the new brief lacks does not
    // survive.
    m_state = initialBrief(brief);
    sync();
    _emitir();
}

void AreaBriefDrawer::sync()
{
    // While this is set, the textChanged handler returns early. Without it, a fill that changes
    // three notes would report four times instead of once.
    m_syncing = true;
    for (auto it = m_chips.begin(); it != m_chips.end(); ++it)
        for (auto c = it.value().begin(); c != it.value().end(); ++c)
            c.value()->setMarked(m_state[it.key()].items.value(c.key(), false));
    // Text that already matches is left alone, because setPlainText resets the cursor and the undo
    // history; toggling a chip must not disturb a note being written.
    for (auto it = m_notes.begin(); it != m_notes.end(); ++it)
        if (it.value()->toPlainText() != m_state[it.key()].scores)
            it.value()->setPlainText(m_state[it.key()].scores);
    m_syncing = false;
}

void AreaBriefDrawer::_emitir()
{
    // Calling an empty std::function throws, so a drawer made without a callback skips the report.
    if (m_onChange)
        m_onChange(map());
}
