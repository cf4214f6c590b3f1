/*
 * Builds the booking form step that gathers the requester, organization, audience, fronts and
 * dates, and hands them on as JSON. The constructor derives the starting state, then build()
 * creates the widgets. Text fields and combo boxes hold their own values until currentState()
 * reads them, while audiences, fronts, days and the area brief are written into m_state as they
 * change. _submitForm() validates the merged state before it calls onSubmit, and the destructor
 * passes a partial snapshot to onChange. Events get fewer widgets, so code that touches the
 * organization widgets has to allow for null.
 */
#include "screens/booking/base_info_drawer.h"

#include "app_start.h"
#include "l10n/l10n.h"
#include "screens/booking/area_brief_drawer.h"
#include "screens/booking/event_dates_picker.h"
#include "services/booking/verticals.h"
#include "widgets/booking/flow_footer.h"
#include "widgets/booking/flow_panel_shell.h"
#include "widgets/booking/step_controls.h"
#include "widgets/common/adaptive_panel.h"
#include "widgets/common/focus_keeper.h"
#include "widgets/common/icon.h"
#include "widgets/common/keyboard_access.h"
#include "widgets/common/palette_colors.h"
#include "widgets/common/roving_focus.h"
#include "widgets/common/toast_notification.h"
#include "utils/venue_clock.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QStyledItemDelegate>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

#include <utility>

using namespace StepRules;
using namespace std::chrono_literals;

namespace {

// `vertical` and `type` hold the keys stored as combo box data, not the visible labels, because
// _fillMockData() looks them up with findData(). `audiences` holds untranslated labels, the form
// m_state.audiences uses.
struct Profile
{
    const char *name;
    const char *employeeId;
    const char *vertical;
    const char *organization;
    const char *type;
    QStringList audiences;
};

// Fictional people and organisations for the developer quick fill.
const QList<Profile> &profiles()
{
    // Built on the first call and kept for the life of the program, so a reference to one entry
    // stays valid after the function returns.
    static const QList<Profile> list = {
        {"Marta Quintela", "204518", "MANUFACTURING", "Brasshollow Works", "EXISTING_CUSTOMER", {"C-Level", "Technology Leaders"}},
        {"Jonas Ferreira", "318802", "BFSI", "Larkspur Mutual", "PROSPECT", {"Business Leaders", "Innovation Team"}},
        {"Priya Raman", "420931", "RETAIL_CPG", "Tidewater Goods", "EXISTING_CUSTOMER", {"C-Level", "Innovation Team", "Technical Team"}},
        {"Lucas Morel", "117640", "LIFE_SCIENCES_HEALTHCARE", "Kestrel Care Group", "PARTNER", {"Technology Leaders", "Technical Team"}},
        {"Anika Varghese", "562017", "ERU", "Northquay Energy", "PROSPECT", {"C-Level", "Business Leaders"}},
        {"Tomás Aranda", "683355", "PUBLIC_SERVICES", "City of Vellmoor", "GOVERNMENTAL_INSTITUTION", {"Business Leaders", "Technical Team"}},
        {"Claire Dubois", "741206", "TRAVEL_HOSPITALITY", "Silverfern Stays", "EXISTING_CUSTOMER", {"C-Level", "Innovation Team"}},
        {"Ravi Menon", "859014", "HI_TECH", "Quillstone Systems", "PARTNER", {"Technology Leaders", "Innovation Team", "Technical Team"}},
    };
    return list;
}

// These stay in the source language here and pass through L10n::tr() when _fillMockData() picks
// one. The draw there uses a literal 3, for this list and for kGoals, so adding or removing an
// entry means changing that number too.
const char *const kDescriptions[] = {
    ORV_TR_NOOP("Regional group with plants in three countries, growing its digital operations."),
    ORV_TR_NOOP("Mid-sized firm that serves both consumers and businesses."),
    ORV_TR_NOOP("Long-standing client starting a new round of modernisation."),
};
const char *const kGoals[] = {
    ORV_TR_NOOP("See working demos and agree on a first pilot."),
    ORV_TR_NOOP("Understand how peers in the industry use data and automation."),
    ORV_TR_NOOP("Align leadership on a shared innovation roadmap."),
};
// Used untranslated as event names. The draw in _fillMockData() uses a literal 8, which must match
// the number of entries.
const char *const kEvents[] = {"All Hands", "Graduation", "Tech Talk", "Partner Day",
                                "Design Review", "Quarterly Kick-off", "Hack Night", "Open House"};

// The edit is created without a parent; addLine() passes it on to a StepField.
QLineEdit *makeLine(const QString &name, const QString &hint)
{
    auto *e = new QLineEdit;
    e->setObjectName(name);
    e->setPlaceholderText(hint);
    return e;
}

QPlainTextEdit *multiLine(const QString &name, const QString &hint)
{
    auto *e = new QPlainTextEdit;
    e->setObjectName(name);
    e->setPlaceholderText(hint);
    // Tab moves on to the next field instead of typing a tab character, so the keyboard is not
    // trapped in the box.
    e->setTabChangesFocus(true);
    const int line = e->fontMetrics().lineSpacing();
    // Room for three text lines plus 18 pixels around them: a line spacing of 16 gives 16 * 3 + 18
    // = 66. The height is fixed, so longer text scrolls instead of stretching the form.
    e->setFixedHeight(line * 3 + 18);
    return e;
}

// Qt::UserRole itself is taken: addItem() stores the key there, and findData() and currentData()
// read it by default. The description therefore needs the next role.
constexpr int kDescriptionRole = Qt::UserRole + 1;

// The vertical list shows each label with its description below it, one line each;
// the closed box shows the label only.
class VerticalDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // Must agree with paint(), which insets the row by 6 pixels above and below and then draws two
    // lines. With a line spacing of 16 the row is 46 high, leaving 34 for 32 pixels of text.
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &) const override
    {
        return QSize(option.rect.width(), option.fontMetrics.lineSpacing() * 2 + 14);
    }
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        QStyleOptionViewItem o = option;
        initStyleOption(&o, index);
        // With the text cleared, the style paints the background and the selection or hover state
        // but no label, which would otherwise lie under the two lines drawn below.
        o.text.clear();
        (o.widget ? o.widget->style() : QApplication::style())->drawControl(QStyle::CE_ItemViewItem, &o, painter, o.widget);
        const QRect r = option.rect.adjusted(12, 6, -12, -6);
        const int line = option.fontMetrics.lineSpacing();
        // The painter is shared with the other rows, so the font and pen changes are undone by
        // restore() before it goes back to the view.
        painter->save();
        QFont bold = option.font;
        bold.setWeight(QFont::DemiBold);
        painter->setFont(bold);
        painter->setPen(option.palette.color(QPalette::Text));
        // The label is shortened with the metrics of the bold font because that font draws it; the
        // regular metrics could let a long label run past the edge.
        painter->drawText(QRect(r.left(), r.top(), r.width(), line), Qt::AlignLeft | Qt::AlignVCenter,
                          QFontMetrics(bold).elidedText(index.data(Qt::DisplayRole).toString(), Qt::ElideRight, r.width()));
        // The muted tone is the text color at 60% opacity, so it follows the palette in light and
        // dark themes alike.
        QColor muted = option.palette.color(QPalette::Text);
        muted.setAlphaF(0.6);
        painter->setFont(option.font);
        painter->setPen(muted);
        painter->drawText(QRect(r.left(), r.top() + line, r.width(), line), Qt::AlignLeft | Qt::AlignVCenter,
                          option.fontMetrics.elidedText(index.data(kDescriptionRole).toString(), Qt::ElideRight, r.width()));
        painter->restore();
    }
};

// A box that opens the audience dialog when clicked.
class ClickBox : public QFrame
{
public:
    // May be empty; the mouse handler and the keyboard handler set up in build() both test it
    // before calling.
    std::function<void()> onClick;
    using QFrame::QFrame;

protected:
    // A plain frame or label inside the box does not handle the release, so Qt passes it up to
    // here and a click on a chip's text opens the dialog too. The chip's remove button keeps its
    // own clicks.
    void mouseReleaseEvent(QMouseEvent *e) override
    {
        if (e->button() == Qt::LeftButton && onClick)
            onClick();
        QFrame::mouseReleaseEvent(e);
    }
};

} // namespace

BaseInfoDrawer::BaseInfoDrawer(Inputs inputs, QWidget *parent)
    : QWidget(parent)
    , m_inputs(std::move(inputs))
{
    setObjectName(QStringLiteral("baseInfoDrawer"));
    // Has to be set before initialState() and build(), which both depend on it; _fillMockData()
    // and _submitForm() read it again later.
    _escolhePeriodo = StepRules::picksPeriod(m_inputs.kind, m_inputs.engagementType);
    m_state = initialState(m_inputs.initial, _escolhePeriodo);

    auto *body = new StepBody;
    build(body);

    FlowPanelShell::Options o;
    o.title = L10n::tr("Base Information");
    o.stepLabel = m_inputs.stepLabel;
    o.step = m_inputs.step;
    o.total = m_inputs.total;
    o.subtitle = L10n::tr("Who is requesting, and for which organization.");
    o.onBack = m_inputs.onBack;
    o.body = body;
    o.scroll = m_inputs.scroll;
    if (m_inputs.quickFill) {
        auto *bolt = new QToolButton;
        bolt->setObjectName(QStringLiteral("baseInfoQuickFill"));
        bolt->setText(Icon::glyph(QStringLiteral("bolt")));
        bolt->setFont(Icon::font(20));
        bolt->setAutoRaise(true);
        bolt->setToolTip(L10n::tr("Fill with mock data"));
        bolt->setAccessibleName(L10n::tr("Fill with mock data"));
        connect(bolt, &QToolButton::clicked, this, [this] { _fillMockData(); });
        o.trailing = bolt;
    }
    // setBusy() uses m_footer without a null test, so the footer must exist before a submit can
    // start. Its callback is the way into _submitForm().
    m_footer = new FlowFooter(L10n::tr("Next"), [this] { _submitForm(); });
    o.footer = m_footer;
    o.mobileHeightFactor = 0.75;
    auto *l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    l->addWidget(new FlowPanelShell(std::move(o)));
}

// Widgets are added in the order they appear on screen. The keys used for m_fields have to match
// those dataErrors() returns, because _submitForm() finds the field for each message by key; an
// error with an unknown key would show up as the general toast alone.
void BaseInfoDrawer::build(QWidget *body)
{
    const bool event = m_inputs.kind == TipoAgendamento::event;
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(20, 16, 20, 20);
    column->setSpacing(16);

    // One key serves three purposes: `employeeId` names the widget `employeeIdEdit`, finds the
    // edit in m_edits and finds its field, where errors appear, in m_fields.
    const auto addLine = [&](const QString &key, const QString &caption, const QString &hint, const QString &value) {
        QLineEdit *e = makeLine(key + QStringLiteral("Edit"), hint);
        e->setText(value);
        auto *f = new StepField(caption, e, body);
        m_edits.insert(key, e);
        m_fields.insert(key, f);
        column->addWidget(f);
        return f;
    };

    if (event) {
        addLine(QStringLiteral("eventName"), L10n::tr("Event name"), L10n::tr("All Hands, Graduation, Tech Talk…"),
                m_state.eventName);
    }
    addLine(QStringLiteral("requesterName"), L10n::tr("Your Name"), L10n::tr("Enter your full name"), m_state.requesterName);
    addLine(QStringLiteral("employeeId"), L10n::tr("Employee ID"), L10n::tr("Enter your employee ID"), m_state.employeeId);

    // For an event none of these widgets is created: the box and text pointers stay null, and
    // m_edits has no entry for the organization lines.
    if (!event) {
        m_vertical = new QComboBox;
        m_vertical->setObjectName(QStringLiteral("verticalBox"));
        m_vertical->setPlaceholderText(L10n::tr("Select"));
        for (const Vertical &v : verticals()) {
            // The visible text is translated while the key goes in as item data, so the stored
            // value does not depend on the language.
            m_vertical->addItem(L10n::tr(v.label), v.keyText());
            m_vertical->setItemData(m_vertical->count() - 1, L10n::tr(v.description), Qt::ToolTipRole);
            m_vertical->setItemData(m_vertical->count() - 1, L10n::tr(v.description), kDescriptionRole);
        }
        // setItemDelegate() does not take ownership, so the delegate is parented to the box and
        // goes away with it.
        m_vertical->setItemDelegate(new VerticalDelegate(m_vertical));
        // Index -1 means no choice and shows the placeholder. findData() also returns -1 for a key
        // it does not find, so a stored vertical that is no longer listed appears as unselected.
        m_vertical->setCurrentIndex(m_state.vertical ? m_vertical->findData(*m_state.vertical) : -1);
        auto *vf = new StepField(L10n::tr("Vertical"), m_vertical, body);
        m_fields.insert(QStringLiteral("vertical"), vf);
        column->addWidget(vf);

        addLine(QStringLiteral("organizationName"), L10n::tr("Organization Name"),
                L10n::tr("Enter the organization/company name"), m_state.organizationName);

        m_orgType = new QComboBox;
        m_orgType->setObjectName(QStringLiteral("organizationTypeBox"));
        m_orgType->setPlaceholderText(L10n::tr("Select"));
        for (const OrganizationTypeOption &t : organizationTypes())
            m_orgType->addItem(L10n::tr(t.label), QString::fromLatin1(t.key));
        m_orgType->setCurrentIndex(m_state.organizationType ? m_orgType->findData(*m_state.organizationType) : -1);
        auto *tf = new StepField(L10n::tr("Organization Type"), m_orgType, body);
        m_fields.insert(QStringLiteral("organizationType"), tf);
        column->addWidget(tf);
        addLine(QStringLiteral("organizationTypeOther"), L10n::tr("Specify Organization Type"),
                L10n::tr("Please specify the type"), m_state.organizationTypeOther);
        // Connected after the starting index is set, so the direct call below gives the first
        // visibility. Both must come after the `organizationTypeOther` line is added, because
        // refreshOrgType() looks that field up in m_fields and does nothing when it is absent.
        connect(m_orgType, &QComboBox::currentIndexChanged, this, [this] { refreshOrgType(); });
        refreshOrgType();

        m_description = multiLine(QStringLiteral("organizationDescriptionEdit"), L10n::tr("Brief description of the organization"));
        m_description->setPlainText(m_state.organizationDescription);
        // This field and the objective below are left out of m_fields, so _submitForm() never puts
        // an error on them.
        column->addWidget(new StepField(L10n::tr("Organization Description (optional)"), m_description, body));
        m_objective = multiLine(QStringLiteral("objectiveInterestEdit"), L10n::tr("What do you hope to learn or achieve?"));
        m_objective->setPlainText(m_state.objectiveInterest);
        column->addWidget(new StepField(L10n::tr("Objective / Interest in Orvela (optional)"), m_objective, body));
    }

    // Audience.
    auto *box = new ClickBox;
    box->setObjectName(QStringLiteral("targetAudienceBox"));
    box->setFocusPolicy(Qt::StrongFocus);
    box->setCursor(Qt::PointingHandCursor);
    // The selector names this one object because a bare QFrame rule would also draw the border
    // around the chips inside, which are frames themselves.
    box->setStyleSheet(QStringLiteral("QFrame#targetAudienceBox { border: 1px solid #52525B; border-radius: 4px; }"));
    // A click handler cannot wait for a coroutine, so the task is handed to runDetached() and the
    // dialog's outcome is dealt with inside the coroutine.
    box->onClick = [this] { AppStart::runDetached(_showTargetAudienceDialog()); };
    // The keyboard opens it with Enter or Space, and a screen reader hears a button
    // that says what is chosen.
    KeyboardAccess::makeActivatable(box, [box] {
        if (box->onClick)
            box->onClick();
    });
    // The layout must be on the box before refreshAudience() runs below, since that method fetches
    // it through m_audienceChips->layout() and uses it without a null test.
    auto *bl = new StepFlowLayout(box, 6);
    bl->setContentsMargins(8, 6, 8, 6);
    m_audienceBox = box;
    // Both pointers name the same widget: this one serves as the parent of the chips, the other
    // carries the focus and the accessible text.
    m_audienceChips = box;
    box->setAccessibleName(event ? L10n::tr("Target Audience") : L10n::tr("Target Audience *"));
    auto *af = new StepField(event ? L10n::tr("Target Audience") : L10n::tr("Target Audience *"), box, body);
    m_fields.insert(QStringLiteral("targetAudience"), af);
    column->addWidget(af);
    refreshAudience();

    // Tech domains.
    column->addWidget(stepHeading(L10n::tr("Which fronts does the client want to attack?"), body));
    column->addWidget(stepNote(L10n::tr("Optional. Tech & Design answers with the full proposal of what will be built and shown."), body));
    auto *domainBox = new QWidget(body);
    auto *domains = new StepFlowLayout(domainBox);
    for (const OpcaoCatalogo &d : domainsCatalogue()) {
        auto *chip = new StepChip(L10n::tr(d.label), d.icon, body);
        chip->setObjectName(QStringLiteral("domainChip_") + d.key);
        chip->setMarked(m_state.techDomains.contains(d.key));
        // Copied so that the lambda owns its key and does not refer to the loop variable after the
        // loop has ended.
        const QString key = d.key;
        connect(chip, &StepChip::clicked, this, [this, key] {
            if (m_state.techDomains.contains(key))
                m_state.techDomains.removeAll(key);
            else
                m_state.techDomains << key;
            // The mark is derived from m_state after the toggle rather than flipped on its own, so
            // the chip cannot drift from the stored list.
            m_domainChips.value(key)->setMarked(m_state.techDomains.contains(key));
        });
        m_domainChips.insert(key, chip);
        domains->addWidget(chip);
    }
    // The fronts are one Tab stop: the arrows walk them, Space or Enter ticks the one
    // the keyboard is on. Ticking only marks a chip, so Tab comes back to that chip.
    QList<QWidget *> domainOrder;
    // Walks the catalogue again because the chip map is keyed and does not keep insertion order;
    // the arrows have to follow the order on screen.
    for (const OpcaoCatalogo &d : domainsCatalogue())
        domainOrder << m_domainChips.value(d.key);
    (new RovingFocus(domainBox))->setItems(domainOrder);
    column->addWidget(domainBox);

    // Days and hours.
    EventDatesPicker::Args a;
    a.dias = m_state.dias;
    a.janela = m_state.janela;
    a.kind = kindOf(m_inputs.kind);
    a.engagementType = m_inputs.engagementType;
    a.umDiaSo = _escolhePeriodo;
    // Keeps m_state in step with the picker, so currentState() gets the days and hours from its
    // copy of m_state and never asks the picker.
    a.aoMudar = [this](const QList<QDate> &days, const std::optional<JanelaDeHorario> &window) {
        m_state.dias = days;
        m_state.janela = window;
    };
    m_picker = new EventDatesPicker(std::move(a), body);
    column->addWidget(m_picker);

    m_brief = new AreaBriefDrawer(m_state.areaBrief, kindOf(m_inputs.kind), m_inputs.quickFill,
                                  [this](const QJsonObject &brief) { m_state.areaBrief = brief; }, body);
    column->addWidget(m_brief);
    // Takes up spare height at the bottom, so the fields stay together at the top of a tall panel.
    column->addStretch(1);
}

// Child widgets are destroyed later, by the QWidget destructor, so the fields can still be read
// here. This runs however the drawer goes away, after a successful submit too, and an empty
// snapshot is not reported.
BaseInfoDrawer::~BaseInfoDrawer()
{
    if (!m_inputs.onChange)
        return;
    const QJsonObject snapshot = partialSnapshot(currentState());
    if (!snapshot.isEmpty())
        m_inputs.onChange(snapshot);
}

// Starts from a copy of m_state, which holds what the callbacks wrote, and lays the current widget
// values over it. m_state itself is not changed, so its text values remain those the drawer
// started with.
DataState BaseInfoDrawer::currentState() const
{
    DataState s = m_state;
    // A line that was not built gives an empty string, not the starting value: `eventName` is
    // empty outside events, and `organizationName` is empty for an event.
    const auto text = [this](const char *key) {
        QLineEdit *e = m_edits.value(QLatin1String(key));
        return e ? e->text() : QString();
    };
    s.requesterName = text("requesterName");
    s.employeeId = text("employeeId");
    s.organizationName = text("organizationName");
    s.organizationTypeOther = text("organizationTypeOther");
    s.eventName = text("eventName");
    s.organizationDescription = m_description ? m_description->toPlainText() : QString();
    s.objectiveInterest = m_objective ? m_objective->toPlainText() : QString();
    // Unlike the text fields, a missing box leaves the starting value from m_state in place. With
    // the box present, index -1 becomes an unset optional, so no choice is kept apart from an
    // empty key.
    if (m_vertical)
        s.vertical = m_vertical->currentIndex() >= 0 ? std::optional(m_vertical->currentData().toString()) : std::nullopt;
    if (m_orgType)
        s.organizationType = m_orgType->currentIndex() >= 0 ? std::optional(m_orgType->currentData().toString()) : std::nullopt;
    return s;
}

// With nothing selected, currentData() is an invalid variant whose string is empty, so the extra
// field is hidden. Hiding does not clear it: text typed there earlier is still returned by
// currentState().
void BaseInfoDrawer::refreshOrgType()
{
    const bool other = m_orgType && m_orgType->currentData().toString() == u"OTHER";
    if (StepField *f = m_fields.value(QStringLiteral("organizationTypeOther")))
        f->setVisible(other);
}

// Takes untranslated labels and replaces the whole list. The dialog and the quick fill both come
// through here, so the chips are rebuilt along with the state.
void BaseInfoDrawer::setAudiences(const QStringList &labels)
{
    m_state.audiences = labels;
    refreshAudience();
}

// Rebuilds the chip row from m_state.audiences each time, and updates what a screen reader hears.
// Call it after every change to that list.
void BaseInfoDrawer::refreshAudience()
{
    QLayout *grid = m_audienceChips->layout();
    while (QLayoutItem *item = grid->takeAt(0)) {
        // Out of the tree at once (a finder must not see it), deleted once its own
        // signal, if any, has returned.
        if (QWidget *old = item->widget()) {
            old->hide();
            old->setParent(nullptr);
            old->deleteLater();
        }
        // takeAt() gives up ownership of the layout item. Deleting the item does not delete its
        // widget, which is why the widget is handled separately above.
        delete item;
    }
    QStringList chosen;
    for (const QString &label : std::as_const(m_state.audiences))
        chosen << L10n::tr(label);
    m_audienceBox->setAccessibleDescription(chosen.isEmpty() ? L10n::tr("Select target audience")
                                                             : chosen.join(QStringLiteral(", ")));
    // An empty list shows a hint in place of the chips; the next rebuild removes it the same way
    // as a chip.
    if (m_state.audiences.isEmpty()) {
        auto *hint = stepNote(L10n::tr("Select target audience"), m_audienceChips);
        hint->setObjectName(QStringLiteral("targetAudienceHint"));
        grid->addWidget(hint);
        return;
    }
    for (const QString &label : std::as_const(m_state.audiences)) {
        auto *chip = new QFrame(m_audienceChips);
        chip->setObjectName(QStringLiteral("audienceChip"));
        chip->setStyleSheet(QStringLiteral("QFrame#audienceChip { border: 1px solid #10B981; border-radius: 14px; }"));
        auto *cl = new QHBoxLayout(chip);
        cl->setContentsMargins(10, 2, 2, 2);
        cl->addWidget(new QLabel(L10n::tr(label), chip));
        auto *del = new QToolButton(chip);
        del->setObjectName(QStringLiteral("audienceChipRemove"));
        del->setText(Icon::glyph(QStringLiteral("close")));
        del->setFont(Icon::font(14));
        del->setAutoRaise(true);
        del->setProperty("stepChipClose", true);
        del->setToolTip(L10n::tr("Remove"));
        del->setAccessibleName(L10n::tr("Remove") + QStringLiteral(" ") + L10n::tr(label));
        // `label` is captured by value: a reference would point into the very list that
        // removeAll() changes.
        connect(del, &QToolButton::clicked, this, [this, label, del] {
            // Read before the rebuild, because hiding the button takes its focus away and the
            // answer would then be false. The button outlives this handler thanks to
            // deleteLater().
            const bool keyboard = del->hasFocus();
            m_state.audiences.removeAll(label);
            refreshAudience();
            // The chip goes with its button: the keyboard stays on the field.
            if (keyboard)
                m_audienceBox->setFocus(Qt::OtherFocusReason);
        });
        cl->addWidget(del);
        grid->addWidget(chip);
    }
}

// Lets the user tick audiences on a working copy and applies it to the drawer when the dialog
// closes with a true result.
QCoro::Task<void> BaseInfoDrawer::_showTargetAudienceDialog()
{
    // The drawer may be destroyed while the dialog is open. The pointer then reads null, and the
    // coroutine ends without touching it.
    QPointer<BaseInfoDrawer> self(this);
    // Shared by the coroutine, the builder and the checkbox handlers, so it lives as long as any
    // of them needs it. Ticks change this copy alone, which is what lets Cancel leave m_state as
    // it was.
    auto copy = std::make_shared<QStringList>(m_state.audiences);
    AdaptivePanelOptions o;
    o.desktopMaxWidth = 420;
    // The builder is named before the wait: a lambda with captures inside a co_await
    // expression is destroyed twice by this compiler, which frees what it holds early.
    PanelBuilder builder = [copy]() -> QWidget * {
        auto *w = new StepBody;
        w->setObjectName(QStringLiteral("targetAudienceDialog"));
        auto *l = new QVBoxLayout(w);
        l->setContentsMargins(24, 20, 24, 20);
        l->setSpacing(10);
        l->addWidget(stepHeading(L10n::tr("Select Target Audience"), w));
        bool first = true;
        for (const AudienceChoice &p : targetAudiences()) {
            // The untranslated label is what gets stored and compared; the checkbox text is its
            // translation.
            const QString label = QString::fromLatin1(p.label);
            auto *c = new QCheckBox(L10n::tr(p.label), w);
            c->setObjectName(QStringLiteral("audienceOption"));
            // The keyboard's ring goes round the whole choice with room to spare; the
            // style's own faint dotted mark is left out.
            c->setStyleSheet(QStringLiteral("QCheckBox { padding: 5px 8px; outline: none; }"));
            KeyboardAccess::setFocusRingShape(c, QMarginsF(), 8);
            // The dialog's keyboard starts on the first choice, so Space ticks it at once.
            if (std::exchange(first, false))
                FocusKeeper::markFirstFocus(c);
            c->setAccessibleName(c->text());
            c->setChecked(copy->contains(label));
            // The contains() test prevents duplicates, and a new tick goes to the end, so chips
            // follow the order of ticking. From {C-Level, Technical Team}, unticking C-Level and
            // ticking it again gives {Technical Team, C-Level}.
            QObject::connect(c, &QCheckBox::toggled, w, [copy, label](bool on) {
                if (on && !copy->contains(label))
                    copy->append(label);
                else if (!on)
                    copy->removeAll(label);
            });
            l->addWidget(c);
        }
        auto *row = new QHBoxLayout;
        row->addStretch(1);
        auto *cancel = new QPushButton(L10n::tr("Cancel"), w);
        cancel->setObjectName(QStringLiteral("audienceCancel"));
        cancel->setAccessibleName(cancel->text());
        auto *done = new QPushButton(L10n::tr("Done"), w);
        done->setObjectName(QStringLiteral("audienceDone"));
        done->setAccessibleName(done->text());
        row->addWidget(cancel);
        row->addWidget(done);
        l->addLayout(row);
        QObject::connect(cancel, &QPushButton::clicked, w, [w] { AdaptivePanel::close(w); });
        // The `true` is the result the coroutine waits for. Cancel passes none, so the two buttons
        // differ in this value and not in what they do to the copy.
        QObject::connect(done, &QPushButton::clicked, w, [w] { AdaptivePanel::close(w, true); });
        return w;
    };
    auto shown = showAdaptivePanel(this, std::move(builder), o);
    const QVariant result = co_await std::move(shown);
    // `self` is tested first because it is used just below. An invalid or false result counts as
    // cancelled and drops the copy.
    if (!self || !result.toBool())
        co_return;
    self->setAudiences(*copy);
}

// Keeps the flag that blocks a second submit and the state of the footer in step; change the busy
// state through here rather than setting m_busy alone.
void BaseInfoDrawer::setBusy(bool busy)
{
    m_busy = busy;
    m_footer->setBusy(busy);
}

// Checks the required fields first, then the days and hours, and calls onSubmit when both pass.
// Each failure shows a toast and returns with the drawer still open.
void BaseInfoDrawer::_submitForm()
{
    // Drops a submit that arrives while an earlier one is still running, for example if onSubmit
    // lets events through.
    if (m_busy)
        return;
    setBusy(true);
    // onSubmit may close and destroy this drawer, so the cleanup goes through a guarded pointer
    // instead of `this`.
    QPointer<BaseInfoDrawer> self(this);
    // Every way out of the submit clears the busy state, a thrown one included.
    struct Clear
    {
        // A reference is enough here: `self` is declared before `clear`, and locals are destroyed
        // in reverse order, so it is still alive when the destructor runs.
        QPointer<BaseInfoDrawer> &s;
        ~Clear()
        {
            if (s)
                s->setBusy(false);
        }
    } clear{self};

    const DataState s = currentState();
    const QMap<QString, QString> errors = dataErrors(s, m_inputs.kind);
    // Visits every registered field, not just the failing ones: an empty string clears the message
    // left by an earlier attempt once the field has been corrected.
    for (auto it = m_fields.begin(); it != m_fields.end(); ++it)
        it.value()->setError(errors.contains(it.key()) ? L10n::tr(errors.value(it.key())) : QString());
    if (!errors.isEmpty()) {
        ToastNotification::show(this, L10n::tr("Please fill in all required fields"), ToastType::error);
        return;
    }
    // The picker has no entry in m_fields, so what is missing from the days or hours is reported
    // by toast. This is reached once the field errors are gone, so the user sees one kind of
    // problem at a time.
    if (const auto missing = missingWhen(s.dias, s.janela)) {
        ToastNotification::show(this, L10n::tr(*missing), ToastType::error);
        return;
    }
    if (m_inputs.onSubmit)
        m_inputs.onSubmit(dataMap(s, m_inputs.kind, _escolhePeriodo));
}

// Fills the form from one random profile and overwrites what is there, except a requester name
// already typed. Widgets and m_state are both updated, since currentState() reads some values from
// each.
void BaseInfoDrawer::_fillMockData()
{
    const bool event = m_inputs.kind == TipoAgendamento::event;
    const Profile &p = profiles()[randomDraw(int(profiles().size()))];
    // A name made of spaces counts as empty and is replaced. This edit and the employee ID exist
    // for every kind of booking, so neither is tested for null, unlike the organization fields
    // below.
    if (QLineEdit *name = m_edits.value(QStringLiteral("requesterName")); name->text().trimmed().isEmpty())
        name->setText(QString::fromUtf8(p.name));
    m_edits.value(QStringLiteral("employeeId"))->setText(QString::fromLatin1(p.employeeId));
    if (m_vertical)
        m_vertical->setCurrentIndex(m_vertical->findData(QString::fromLatin1(p.vertical)));
    if (QLineEdit *org = m_edits.value(QStringLiteral("organizationName")))
        org->setText(QString::fromUtf8(p.organization));
    // Changing the index emits the signal that runs refreshOrgType(). No profile uses OTHER, so
    // the field for a custom type ends up hidden.
    if (m_orgType)
        m_orgType->setCurrentIndex(m_orgType->findData(QString::fromLatin1(p.type)));
    if (m_description)
        m_description->setPlainText(L10n::tr(kDescriptions[randomDraw(3)]));
    if (m_objective)
        m_objective->setPlainText(L10n::tr(kGoals[randomDraw(3)]));

    QJsonObject brief;
    // Builds the entry for one area: keys {needs_build, client_data} become {"itens":
    // {"client_data": true, "needs_build": true}, "notas": note}.
    const auto area = [](QStringList keys, const QString &note) {
        QJsonObject items;
        for (const QString &k : keys)
            items.insert(k, true);
        return QJsonObject{{QStringLiteral("itens"), items}, {QStringLiteral("notas"), note}};
    };
    // The first key of each area is always present; a nonzero draw adds the second, so repeated
    // fills give different mixes.
    QStringList tech{QStringLiteral("needs_build")};
    if (randomDraw(2))
        tech << QStringLiteral("client_data");
    QStringList mkt{QStringLiteral("needs_food")};
    if (randomDraw(2))
        mkt << QStringLiteral("needs_travel");
    QStringList biz{QStringLiteral("deal_in_play")};
    if (randomDraw(2))
        biz << QStringLiteral("exec_sponsor");
    brief.insert(QStringLiteral("TECH_DESIGN"), area(tech, QStringLiteral("Show a short prototype on sample data.")));
    brief.insert(QStringLiteral("MARKETING"), area(mkt, QStringLiteral("Coffee on arrival and a light lunch.")));
    brief.insert(QStringLiteral("BUSINESS"), area(biz, QStringLiteral("They want to choose a first pilot.")));
    m_brief->replace(brief);

    const QDate day = businessDayForMock(VenueClock::today(), m_inputs.engagementType, randomDraw(20));
    // setArgs() takes a complete set of arguments, so the kind, the engagement type and the
    // callback are given again along with the new day and window.
    EventDatesPicker::Args a;
    a.dias = {day};
    a.janela = defaultWindow(_escolhePeriodo);
    a.kind = kindOf(m_inputs.kind);
    a.engagementType = m_inputs.engagementType;
    a.umDiaSo = _escolhePeriodo;
    a.aoMudar = [this](const QList<QDate> &days, const std::optional<JanelaDeHorario> &window) {
        m_state.dias = days;
        m_state.janela = window;
    };
    // Copied before `a` is moved into the picker, after which its contents can no longer be relied
    // on. Writing m_state here also means the new dates do not depend on the picker calling
    // aoMudar.
    m_state.dias = a.dias;
    m_state.janela = a.janela;
    m_picker->setArgs(std::move(a));

    QStringList pool;
    for (const OpcaoCatalogo &d : domainsCatalogue())
        pool << d.key;
    m_state.techDomains.clear();
    const int n = 1 + randomDraw(3);
    // takeAt() removes each key as it is drawn, so no front is picked twice: from {a, b, c, d},
    // drawing index 1 twice gives b and then c. The pool test ends the loop early if the catalogue
    // is shorter than `n`.
    for (int i = 0; i < n && !pool.isEmpty(); ++i)
        m_state.techDomains << pool.takeAt(randomDraw(int(pool.size())));
    // Every chip is visited, so marks left from an earlier choice are taken off as well as new
    // ones set.
    for (auto it = m_domainChips.begin(); it != m_domainChips.end(); ++it)
        it.value()->setMarked(m_state.techDomains.contains(it.key()));

    // The toast names the organization, or for an event the drawn event name, which also goes into
    // the form.
    QString shown = QString::fromUtf8(p.organization);
    if (event) {
        shown = QString::fromLatin1(kEvents[randomDraw(8)]);
        m_edits.value(QStringLiteral("eventName"))->setText(shown);
    }
    setAudiences(p.audiences);
    ToastNotification::show(this, QStringLiteral("✅ ") + shown, ToastType::success, 1s);
}
