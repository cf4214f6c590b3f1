#include "screens/booking/attendees_drawer.h"

#include "l10n/l10n.h"
#include "l10n/plural.h"
#include "models/attendee.h"
#include "widgets/booking/flow_footer.h"
#include "widgets/booking/flow_panel_shell.h"
#include "widgets/booking/step_controls.h"
#include "widgets/common/icon.h"
#include "widgets/common/keyboard_access.h"
#include "widgets/common/palette_colors.h"

#include <QApplication>
#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>
#include <QPointer>
#include <QTimer>
#include <QScrollArea>

#include <memory>
#include <utility>

using namespace StepRules;

namespace {

// Fictional guests for the developer quick fill; addresses at a reserved example domain.
const QList<Participant> &samples()
{
    static const QList<Participant> list = {
        {QStringLiteral("Helena Strand"), QStringLiteral("helena.strand@example.com"), QStringLiteral("Chief Operating Officer")},
        {QStringLiteral("Kofi Mensah"), QStringLiteral("kofi.mensah@example.org"), QStringLiteral("Head Of Data")},
        {QStringLiteral("Inês Barata"), QStringLiteral("ines.barata@example.net"), QStringLiteral("Innovation Lead")},
    };
    return list;
}

// Capitalises words as a phone keyboard does while typing: a letter typed at the start
// of a word comes out in upper case, and nothing else is touched. Text already in the
// field, pasted text and the rest of the words keep their case ("Diretora de Inovação"
// stays as written), and a capital the person takes back (Backspace, then the small
// letter again) stays small.
void capitalizeWords(QLineEdit *e)
{
    struct Typing
    {
        QString before;
        int lastRaised = -1; // where the last capital was put
        int keepSmallAt = -1; // where a raised capital was taken back
    };
    auto typing = std::make_shared<Typing>();
    typing->before = e->text();
    QObject::connect(e, &QLineEdit::textChanged, e, [typing, e](const QString &text) {
        if (!e->isModified() || text.isEmpty())
            typing->before = text;
    });
    QObject::connect(e, &QLineEdit::textEdited, e, [typing, e](const QString &text) {
        const QString before = std::exchange(typing->before, text);
        qsizetype at = 0;
        while (at < before.size() && at < text.size() && before[at] == text[at])
            ++at;
        const bool oneTyped = text.size() == before.size() + 1 && text.mid(at + 1) == before.mid(at);
        const bool oneRemoved = text.size() + 1 == before.size() && text.mid(at) == before.mid(at + 1);
        if (oneRemoved) {
            typing->keepSmallAt = at == typing->lastRaised ? int(at) : -1;
            typing->lastRaised = -1;
            return;
        }
        const int keepSmallAt = std::exchange(typing->keepSmallAt, -1);
        typing->lastRaised = -1;
        if (!oneTyped || !text[at].isLower() || (at > 0 && !text[at - 1].isSpace()) || at == keepSmallAt)
            return;
        QString out = text;
        out[at] = out[at].toUpper();
        const int pos = e->cursorPosition();
        e->setText(out);
        e->setCursorPosition(pos);
        typing->before = out;
        typing->lastRaised = int(at);
    });
}

// Out of the form at once; deleted after the click that removed it has returned.
void retire(QWidget *card)
{
    card->hide();
    card->setParent(nullptr);
    card->deleteLater();
}

} // namespace

Participant AttendeesDrawer::Row::valor() const
{
    return {name->text(), email->text(), position->text()};
}

AttendeesDrawer::AttendeesDrawer(Inputs inputs, QWidget *parent)
    : QWidget(parent)
    , m_inputs(std::move(inputs))
{
    setObjectName(QStringLiteral("attendeesDrawer"));
    auto *body = new StepBody;
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(20, 16, 20, 20);
    column->setSpacing(14);
    m_rows = new QVBoxLayout;
    m_rows->setSpacing(12);
    column->addLayout(m_rows);
    // Every attendee a booking already has stays; the row limit is for adding. The rows
    // are made before the button under them, so Tab meets them first.
    const QList<QJsonObject> initial = m_inputs.initial.value_or(QList<QJsonObject>());
    for (const QJsonObject &m : initial)
        appendRow(Participant::from(m));
    if (_entries.isEmpty())
        appendRow({});
    m_add = new QPushButton(L10n::tr("Add another attendee"), body);
    m_add->setObjectName(QStringLiteral("addAttendeeButton"));
    m_add->setAccessibleName(m_add->text());
    m_add->setProperty("stepChip", true);
    m_add->setIcon(QIcon(Icon::pixmap(QStringLiteral("person_add"), 18, Palette::colour(Palette::kEmerald), devicePixelRatioF())));
    connect(m_add, &QPushButton::clicked, this, [this] { _add(); });
    column->addWidget(m_add, 0, Qt::AlignLeft);
    column->addStretch(1);

    FlowPanelShell::Options o;
    o.title = L10n::tr("Who is coming?");
    o.stepLabel = m_inputs.stepLabel;
    o.step = m_inputs.step;
    o.total = m_inputs.total;
    o.subtitle = L10n::tr("One access badge is generated per person.");
    o.onBack = m_inputs.onBack;
    o.body = body;
    o.scroll = m_inputs.scroll;
    if (m_inputs.quickFill) {
        auto *bolt = new QToolButton;
        bolt->setObjectName(QStringLiteral("attendeesQuickFill"));
        bolt->setText(Icon::glyph(QStringLiteral("bolt")));
        bolt->setFont(Icon::font(20));
        bolt->setAutoRaise(true);
        bolt->setToolTip(L10n::tr("Fill with mock data"));
        bolt->setAccessibleName(L10n::tr("Fill with mock data"));
        connect(bolt, &QToolButton::clicked, this, [this] { _fillMockData(); });
        o.trailing = bolt;
    }
    m_footer = new FlowFooter(L10n::tr("Continue"), [this] { _submit(); });
    o.footer = m_footer;
    o.mobileHeightFactor = 0.85;
    auto *l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    l->addWidget(new FlowPanelShell(std::move(o)));
    refresh();
}

AttendeesDrawer::~AttendeesDrawer()
{
    if (!m_inputs.onChange)
        return;
    const QList<QJsonObject> list = itemList();
    if (!list.isEmpty())
        m_inputs.onChange(list);
}

QList<QJsonObject> AttendeesDrawer::itemList() const
{
    QList<Participant> rows;
    for (const Row &r : _entries)
        rows << r.valor();
    return filledParticipants(rows);
}

void AttendeesDrawer::appendRow(const Participant &p)
{
    Row r;
    auto *card = new QFrame;
    card->setObjectName(QStringLiteral("attendeeCard"));
    card->setProperty("stepCard", true);
    auto *cl = new QVBoxLayout(card);
    cl->setContentsMargins(14, 10, 14, 14);
    cl->setSpacing(10);
    auto *head = new QHBoxLayout;
    auto *number = new QLabel(card);
    number->setObjectName(QStringLiteral("attendeeNumber"));
    number->setStyleSheet(QStringLiteral("color: #10B981; font-weight: 600;"));
    head->addWidget(number, 1);
    r.remove = new QPushButton(card);
    r.remove->setObjectName(QStringLiteral("attendeeRemove"));
    r.remove->setFlat(true);
    r.remove->setIcon(QIcon(Icon::pixmap(QStringLiteral("delete_outline"), 18, QColor(0xEF, 0x44, 0x44), devicePixelRatioF())));
    r.remove->setToolTip(L10n::tr("Remove"));
    r.remove->setAccessibleName(L10n::tr("Remove"));
    head->addWidget(r.remove);
    cl->addLayout(head);
    r.name = new QLineEdit(p.name);
    r.name->setObjectName(QStringLiteral("attendeeName"));
    r.name->setMaxLength(Attendee::kNameMax);
    capitalizeWords(r.name);
    r.nameField = new StepField(L10n::tr("Full name*"), r.name, card);
    cl->addWidget(r.nameField);
    r.email = new QLineEdit(p.email);
    r.email->setObjectName(QStringLiteral("attendeeEmail"));
    r.email->setInputMethodHints(Qt::ImhEmailCharactersOnly);
    r.emailField = new StepField(L10n::tr("Email*"), r.email, card);
    cl->addWidget(r.emailField);
    r.position = new QLineEdit(p.position);
    r.position->setObjectName(QStringLiteral("attendeePosition"));
    capitalizeWords(r.position);
    cl->addWidget(new StepField(L10n::tr("Position (shown on the badge)"), r.position, card));
    r.card = card;
    for (QLineEdit *e : {r.name, r.email, r.position})
        connect(e, &QLineEdit::textChanged, this, [this] { refresh(); });
    connect(r.remove, &QPushButton::clicked, this, [this, card] {
        for (int i = 0; i < _entries.size(); ++i)
            if (_entries[i].card == card) {
                _remove(i);
                return;
            }
    });
    _entries << r;
    m_rows->addWidget(card);
    // A row made after the buttons below it still comes before them in Tab order.
    if (m_add) {
        QWidget::setTabOrder(r.position, m_add);
        if (m_footer)
            QWidget::setTabOrder(m_add, m_footer->button());
    }
}

void AttendeesDrawer::refresh()
{
    for (int i = 0; i < _entries.size(); ++i) {
        if (auto *n = _entries[i].card->findChild<QLabel *>(QStringLiteral("attendeeNumber")))
            n->setText(QString::number(i + 1));
        _entries[i].remove->setVisible(_entries.size() >= 2);
        // Each row's button says whom it removes: the typed name, else the row's number.
        const QString who = _entries[i].name->text().trimmed();
        _entries[i].remove->setAccessibleName(
            who.isEmpty() ? L10n::trArgs("Remove attendee %s", {i + 1}) : L10n::trArgs("Remove %s", {who}));
    }
    m_add->setVisible(_entries.size() < kMaxRows);
    int filled = 0;
    for (const Row &r : std::as_const(_entries))
        filled += !r.valor().isBlank();
    m_footer->setHint(Plural::tr(filled, ORV_TR_NOOP("%s badge"), ORV_TR_NOOP("%s badges")));
}

void AttendeesDrawer::_add()
{
    if (_entries.size() >= kMaxRows)
        return;
    appendRow({});
    refresh();
    // The new row is where typing goes on, by mouse or keyboard (the button may be gone
    // at the last row, too), and it is brought into view with its card.
    focusLater(_entries.last().name, _entries.last().card);
}

void AttendeesDrawer::focusLater(QWidget *target, QWidget *shown)
{
    // The row's layout shows it on the next turn of the loop.
    QPointer<QWidget> to(target);
    QPointer<QWidget> whole(shown ? shown : target);
    QPointer<QScrollArea> scroll = m_inputs.scroll;
    QTimer::singleShot(0, this, [to, whole, scroll] {
        if (!to || !to->isVisible())
            return;
        to->setFocus(Qt::OtherFocusReason);
        QScrollArea *area = scroll;
        for (QWidget *w = to->parentWidget(); !area && w; w = w->parentWidget())
            area = qobject_cast<QScrollArea *>(w);
        if (area && whole && area->widget() && area->widget()->isAncestorOf(whole))
            area->ensureWidgetVisible(whole, 24, 24);
    });
}

void AttendeesDrawer::_remove(int index)
{
    if (index < 0 || index >= _entries.size())
        return;
    QWidget *focus = QApplication::focusWidget();
    const bool keyboard = focus && _entries[index].card->isAncestorOf(focus) && KeyboardAccess::lastInputWasKeyboard();
    retire(_entries.takeAt(index).card);
    if (_entries.isEmpty())
        appendRow({});
    refresh();
    // The keyboard goes on to the row that took the removed one's place.
    if (keyboard)
        focusLater(_entries[std::min(index, int(_entries.size()) - 1)].name);
}

bool AttendeesDrawer::validateAll()
{
    bool ok = true;
    QWidget *firstWrong = nullptr;
    for (Row &r : _entries) {
        const ParticipantErrors e = errorsOf(r.valor());
        r.nameField->setError(e.name ? L10n::tr(*e.name) : QString());
        r.emailField->setError(e.email ? L10n::tr(*e.email) : QString());
        if (!firstWrong)
            firstWrong = e.name ? static_cast<QWidget *>(r.nameField) : e.email ? static_cast<QWidget *>(r.emailField) : nullptr;
        ok = ok && e.ok();
    }
    // From the keyboard, the first field in error takes the focus (and so is read out).
    if (firstWrong && KeyboardAccess::lastInputWasKeyboard()) {
        if (auto *e = firstWrong->findChild<QLineEdit *>())
            e->setFocus(Qt::OtherFocusReason);
    }
    // The first field in error is brought into view, so its message is seen.
    if (firstWrong && m_inputs.scroll) {
        QPointer<QScrollArea> scroll = m_inputs.scroll;
        QPointer<QWidget> field = firstWrong;
        QTimer::singleShot(0, this, [scroll, field] {
            if (scroll && field && scroll->widget() && scroll->widget()->isAncestorOf(field))
                scroll->ensureWidgetVisible(field, 24, 48);
        });
    }
    return ok;
}

void AttendeesDrawer::_submit()
{
    const QList<QJsonObject> list = itemList();
    if (list.isEmpty()) {
        validateAll();
        return;
    }
    if (!validateAll())
        return;
    if (m_inputs.onSubmit)
        m_inputs.onSubmit(list);
}

void AttendeesDrawer::_fillMockData()
{
    for (int i = int(_entries.size()) - 1; i >= 0; --i)
        if (_entries[i].valor().isBlank())
            retire(_entries.takeAt(i).card);
    for (const Participant &p : samples()) {
        if (_entries.size() >= kMaxRows)
            break;
        appendRow(p);
    }
    if (_entries.isEmpty())
        appendRow({});
    refresh();
}

void AttendeesDrawer::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        refresh();
    QWidget::changeEvent(event);
}
