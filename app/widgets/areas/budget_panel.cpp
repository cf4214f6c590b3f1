/*
 * Shows one booking's budget list as seen by one area and sends the changes made to it. The
 * service's document is the single source: apply copies its parts into the members, and rebuild
 * throws the drawing away and makes it anew from those members. The first document comes from
 * loadAll, an updated one through answerQuestion, which also emits changed(). Row and footer
 * buttons, and the three dialogs, send their requests through m_changes, and controls are drawn
 * disabled while it is busy. The dialogs hand over raw text; add, requestQuote and send read it
 * again and must report every refusal through the done callback, or the form stays locked.
 */
#include "budget_panel.h"

#include "app_start.h"
#include "l10n/l10n.h"
#include "l10n/plural.h"
#include "services/api_service.h"
#include "services/areas/approval_areas.h"
#include "services/areas/budget_rules.h"
#include "utils/error_message.h"
#include "widgets/areas/area_style.h"
#include "widgets/areas/area_ui.h"
#include "widgets/common/adaptive_panel.h"
#include "widgets/common/form_state.h"
#include "widgets/common/icon.h"
#include "widgets/common/overlay_dialogs.h"
#include "widgets/common/palette_colors.h"
#include "widgets/common/toast_notification.h"

#include <QCheckBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QVBoxLayout>

using BudgetRules::moneyText;
using BudgetRules::intOf;

namespace {

// The declaring area's own mark, the same wherever an area is drawn; none for a code
// that names no area.
QString areaIcon(const QString &code)
{
    const auto area = AreaAprovacaoX::doApi(code);
    return area ? QString::fromLatin1(infoOf(*area).icon) : QString();
}

// No price and a price of zero are different things: a missing, null or text value gives nothing,
// while the number 0 gives 0. Callers rely on this to choose between "Add price" and "Confirm
// price" and to hold back approval.
std::optional<qint64> unitCents(const QJsonObject &item)
{
    const QJsonValue v = item.value(QStringLiteral("unitCents"));
    // isDouble is true for any JSON number, whole ones included.
    if (!v.isDouble())
        return std::nullopt;
    return intOf(v, 0);
}

// A missing, empty or non-text currency counts as BRL. The amounts in the row, the prefix in the
// price dialog and the currency sent with a quote all come from here, so they agree for the same
// item.
QString currencyOf(const QJsonObject &item)
{
    const QString c = item.value(QStringLiteral("currency")).toString();
    return c.isEmpty() ? QStringLiteral("BRL") : c;
}

// Absent and null both give nothing, but an empty string is kept as a present value, so a caller
// that wants visible text must test for emptiness as well, as the footer does with the account.
std::optional<QString> optionalText(const QJsonObject &o, const char *key)
{
    const QJsonValue v = o.value(QLatin1String(key));
    return v.isString() ? std::optional<QString>(v.toString()) : std::nullopt;
}

// Stacks a caption, the line edit and a hidden error label in `body` and returns just the edit;
// markRole finds the error label through a property of it. The widgets start without a parent, so
// `body` has to belong to a widget that takes them over. A `maxLength` of 0 leaves Qt's own limit
// in place.
QLineEdit *inputField(QVBoxLayout *body, const QString &label, const QString &objectName, int maxLength,
                 const QString &hint = {})
{
    const AreaUi::Tones t = AreaUi::tones(nullptr);
    body->addWidget(AreaUi::label(label, t.soft, 12, 600));
    auto *edit = new QLineEdit;
    edit->setObjectName(objectName);
    edit->setAccessibleName(label);
    edit->setPlaceholderText(hint);
    if (maxLength > 0)
        edit->setMaxLength(maxLength);
    edit->setMinimumHeight(36);
    body->addWidget(edit);
    // Where the field says what is wrong with it; hidden while nothing is.
    auto *error = AreaUi::label(QString(), AreaStyle::errorColour(AreaStyle::isDark(nullptr)), 12, 500);
    error->setObjectName(objectName + QStringLiteral("Error"));
    error->setVisible(false);
    body->addWidget(error);
    // Stored as a plain QObject pointer, the type markRole asks for before it narrows it to a
    // label. Change one side and the other finds null.
    edit->setProperty("errorLabel", QVariant::fromValue<QObject *>(error));
    return edit;
}

// Marks the field and says why (`message` empty: clears the mark). Returns whether the
// field is fine.
bool markRole(QLineEdit *edit, const QString &message)
{
    // Null for a line edit that inputField did not make; such a field still gets the border and
    // the description, just no text below it.
    auto *error = qobject_cast<QLabel *>(edit->property("errorLabel").value<QObject *>());
    const bool bad = !message.isEmpty();
    if (error) {
        error->setText(message);
        error->setVisible(bad);
    }
    edit->setProperty("invalid", bad);
    // The message also goes to screen readers, since the label under the field is not tied to it
    // for them; an empty message clears it again.
    edit->setAccessibleDescription(message);
    // Only the border changes; the theme's padding and corners stay.
    edit->setStyleSheet(bad ? QStringLiteral("QLineEdit{border:2px solid %1;}")
                                  .arg(AreaStyle::errorColour(AreaStyle::isDark(edit)).name())
                            : QString());
    // The field marked last keeps the keyboard when several are marked in a row, so the order of
    // the calls decides where the user lands.
    if (bad)
        edit->setFocus(Qt::OtherFocusReason);
    return !bad;
}

// A fixed text in front of what is typed (the currency code): part of the field, not
// a hint, so it stays while the user types.
void prefixField(QLineEdit *edit, const QString &text)
{
    // A child of the edit, outside any layout, so it is placed by hand below and goes away with
    // the field. It is not part of text(): with "12" typed behind "BRL ", the readers see "12".
    auto *prefix = new QLabel(text, edit);
    prefix->setObjectName(edit->objectName() + QStringLiteral("Prefix"));
    prefix->setTextFormat(Qt::PlainText);
    // A click on the prefix falls through to the edit and sets the cursor there.
    prefix->setAttribute(Qt::WA_TransparentForMouseEvents);
    prefix->setForegroundRole(QPalette::PlaceholderText);
    // The prefix stands where the text would start (inside the style's padding) and
    // the text moves right by its width; both follow the field's size and style.
    class Follow : public QObject
    {
    public:
        Follow(QLabel *l, QObject *parent) : QObject(parent), m_label(l) {}
        // Returns false in every case: the filter just watches, and the edit still handles its own
        // events. The cast in it holds because the filter is installed on a line edit and nothing
        // else.
        bool eventFilter(QObject *o, QEvent *e) override
        {
            switch (e->type()) {
            case QEvent::Resize:
            case QEvent::Show:
            // markRole swaps the style sheet, which changes the border width and with it the
            // content rectangle; this event is how the prefix hears of it.
            case QEvent::StyleChange:
            case QEvent::FontChange:
                place(static_cast<QLineEdit *>(o));
                break;
            default:
                break;
            }
            return false;
        }
        // Asks the style where the text of this field begins. The option is filled by hand because
        // QLineEdit's own initStyleOption is protected and cannot be called from here.
        void place(QLineEdit *edit)
        {
            QStyleOptionFrame opt;
            opt.initFrom(edit);
            opt.rect = edit->rect();
            opt.lineWidth = edit->hasFrame() ? edit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &opt, edit) : 0;
            opt.midLineWidth = 0;
            opt.state |= QStyle::State_Sunken;
            const QRect contents = edit->style()->subElementRect(QStyle::SE_LineEditContents, &opt, edit);
            const int width = edit->fontMetrics().horizontalAdvance(m_label->text());
            // New margins ask the layout for a new geometry, which can bring a Resize back into
            // this filter. With the width unchanged nothing is set, so the round ends there.
            if (edit->textMargins().left() != width)
                edit->setTextMargins(width, 0, 0, 0);
            m_label->setFont(edit->font());
            // With contents starting at x = 6 and a prefix 30 pixels wide, the label covers x = 8
            // to 37 and the typed text moves right by 30. The label takes the full height of the
            // field, so its text is centred vertically.
            m_label->setGeometry(contents.left() + 2, 0, width, edit->height());
        }
        QLabel *m_label;
    };
    auto *follow = new Follow(prefix, edit);
    edit->installEventFilter(follow);
    // Placed once directly, so the margin is right before the first of the watched events arrives.
    follow->place(edit);
}

} // namespace

// Draws once before any data is there and again when loadAll ends. loadAll runs detached, with
// nobody waiting for it, so it has to catch its own failures and check for itself that the widget
// still exists.
BudgetPanel::BudgetPanel(const QString &bookingId, const QString &area, QWidget *parent)
    : QWidget(parent), m_bookingId(bookingId), m_area(area)
{
    setObjectName(QStringLiteral("budgetPanel"));
    setAccessibleName(L10n::tr(QStringLiteral("Budget list")));
    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(10);
    rebuild();
    AppStart::runDetached(loadAll());
}

// The ids are captured by value, so the builder does not depend on the caller's strings. The panel
// itself has no margins; the wrapper adds them, and its stretch keeps a short list at the top.
void BudgetPanel::openPanel(QWidget *context, const QString &bookingId, const QString &area)
{
    AdaptivePanel::open(
        context,
        [bookingId, area]() -> QWidget * {
            auto *wrap = new QWidget;
            auto *col = new QVBoxLayout(wrap);
            col->setContentsMargins(20, 20, 20, 20);
            col->addWidget(new BudgetPanel(bookingId, area, wrap));
            col->addStretch();
            return wrap;
        });
}

QCoro::Task<void> BudgetPanel::loadAll()
{
    // Taken before the await, because the widget can be deleted while the request is on its way
    // and `this` would then dangle.
    QPointer<BudgetPanel> self(this);
    std::exception_ptr failure;
    QJsonObject reply;
    try {
        auto call = ApiService::instance().getBudget(m_bookingId);
        reply = co_await std::move(call);
    } catch (...) {
        // Kept rather than handled here, so that success and failure both pass the check for a
        // vanished widget before any member is touched.
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    // Cleared on failure too; otherwise rebuild would go on drawing the busy ring and never reach
    // the error.
    m_loading = false;
    if (failure)
        m_error = mensagemDeErro(failure);
    else {
        apply(reply);
        m_error.reset();
    }
    rebuild();
}

// Replaces each part whole, with no merging: a key missing from `b` empties its member. `b`
// therefore has to be the full budget document, not just the part that changed.
void BudgetPanel::apply(const QJsonObject &b)
{
    m_items = b.value(QStringLiteral("items")).toArray();
    _summary = b.value(QStringLiteral("summary")).toObject();
    m_blockers = b.value(QStringLiteral("blockers")).toArray();
    m_tavexAccount = optionalText(b, "tavexAccount");
    m_submittedAt = optionalText(b, "submittedAt");
    // Just a JSON true counts. A missing key, null or the text "true" leaves sending marked as not
    // yet possible.
    m_canSubmit = b.value(QStringLiteral("canSubmit")) == QJsonValue(true);
}

// The order matters: rebuild reads the members, so apply goes first, and changed() comes last so
// that listeners find the panel already showing the new state.
void BudgetPanel::answerQuestion(const QJsonObject &reply)
{
    apply(reply);
    rebuild();
    Q_EMIT changed();
}

// Texts are translated when their widgets are made, so a new language needs a new drawing. The
// members still hold the document, and nothing is asked of the service again.
void BudgetPanel::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange) {
        setAccessibleName(L10n::tr(QStringLiteral("Budget list")));
        rebuild();
    }
    QWidget::changeEvent(event);
}

// Draws everything from the members and may be called at any time. Whatever is set directly on a
// child widget is lost at the next call, so lasting state belongs in the members.
void BudgetPanel::rebuild()
{
    // Has to come before the clearing, while the focused control and its row still exist. The two
    // early returns below do not reach putBack, so in those states the keyboard is not given to a
    // new control.
    m_focus.take(this);
    AreaUi::clear(m_column);
    const AreaUi::Tones t = AreaUi::tones(this);
    if (m_loading) {
        auto *ring = new BusyRing(this);
        ring->setFixedSize(24, 24);
        m_column->addWidget(ring, 0, Qt::AlignHCenter);
        return;
    }
    if (m_error) {
        auto *e = AreaUi::label(*m_error, t.soft, 13, 400, this);
        e->setObjectName(QStringLiteral("budgetError"));
        m_column->addWidget(e);
        return;
    }

    auto *header = new QHBoxLayout;
    auto *title = AreaUi::label(L10n::tr(QStringLiteral("Budget list")).toUpper(), t.soft, 12, 700, this);
    title->setWordWrap(false);
    header->addWidget(title);
    if (!isOpen())
        header->addWidget(AreaUi::seal(L10n::tr(QStringLiteral("Sent to Tavex")), Palette::colour(Palette::kEmerald),
                                       QStringLiteral("check"), this));
    header->addStretch();
    m_column->addLayout(header);

    QString intro;
    // The roles are asked in this order, so a viewer for whom both quota() and decide() hold reads
    // the first text. The rows test the two separately and would show such a viewer the buttons of
    // both.
    if (quota())
        intro = QStringLiteral("Every team declares what it needs; you confirm the prices and present the proposal.");
    else if (decide())
        intro = QStringLiteral("What each team needs, priced by Marketing. You decide what goes in.");
    else
        intro = QStringLiteral("Declare what your team needs, with your cost estimate. Marketing confirms the prices "
                               "and presents the proposal.");
    m_column->addWidget(AreaUi::label(L10n::tr(intro), t.soft, 13, 400, this));

    if (m_items.isEmpty()) {
        auto *none = AreaUi::label(L10n::tr(QStringLiteral("Nothing declared yet.")), t.muted, 13, 400, this);
        none->setObjectName(QStringLiteral("budgetEmpty"));
        m_column->addWidget(none);
    } else {
        // as_const keeps the loop from detaching, and so copying, the shared array.
        for (const QJsonValue &v : std::as_const(m_items))
            m_column->addWidget(rowLine(v.toObject()));
    }

    if (isOpen()) {
        auto *newOne = AreaUi::outlineButton(L10n::tr(QStringLiteral("Declare what you need")), QStringLiteral("add"),
                                           QStringLiteral("budgetDeclare"), this);
        // Enough to set it here, because the panel is drawn again whenever the busy state changes.
        newOne->setEnabled(!isBusy());
        connect(newOne, &QPushButton::clicked, this, &BudgetPanel::openNewItem);
        m_column->addWidget(newOne);
    }
    m_column->addWidget(footer());
    // The names are tried in this order. Some may be missing: an open list has no "budgetReopen",
    // a sent one has neither of the other two, and the last two need quota().
    m_focus.putBack(this, {QStringLiteral("budgetDeclare"), QStringLiteral("budgetSend"), QStringLiteral("budgetReopen")});
}

// Builds one item's frame from top to bottom: description and amount, badges, notes, then the
// action buttons. Everything is read from `item`; the panel adds just the viewer's role, its area
// and whether the list is open or busy.
QWidget *BudgetPanel::rowLine(const QJsonObject &item)
{
    const AreaUi::Tones t = AreaUi::tones(this);
    const QString status = item.value(QStringLiteral("status")).toString();
    const auto unit = unitCents(item);
    const qint64 quantity = intOf(item.value(QStringLiteral("quantity")), 1);
    const QString currency = currencyOf(item);
    const QString id = item.value(QStringLiteral("id")).toString();

    auto *frame = new QFrame(this);
    frame->setObjectName(QStringLiteral("budgetItem"));
    frame->setProperty("itemId", id);
    // The property FocusPlace reads to find the same row after a redraw. Without it the keyboard
    // could not return to the item the user was working on.
    frame->setProperty("recordId", id);
    QString border = t.borderColour.name();
    QString fill = QStringLiteral("transparent");
    if (status == u"APPROVED")
        border = AreaUi::cssRgba(Palette::colour(Palette::kEmerald), 0.5);
    if (status == u"REJECTED")
        fill = AreaUi::cssRgba(QColor(0xFF9CA3AF), 0.08);
    // The selector names the frame. A bare QFrame rule would also reach the labels inside, since
    // QLabel is a QFrame, and draw a border around each.
    frame->setStyleSheet(QStringLiteral("QFrame#budgetItem{border:1px solid %1;border-radius:10px;background:%2;}")
                             .arg(border, fill));
    auto *col = new QVBoxLayout(frame);
    col->setContentsMargins(12, 10, 12, 8);
    col->setSpacing(6);

    auto *first = new QHBoxLayout;
    const QString requestedBy = item.value(QStringLiteral("requestedBy")).toString();
    if (!areaIcon(requestedBy).isEmpty())
        first->addWidget(Icon::label(areaIcon(requestedBy), 16, t.soft, frame));
    const QString description = item.value(QStringLiteral("description")).toString();
    // Three of "Robot rental" read "3 × Robot rental"; a quantity of 1 shows the description
    // alone. The description is filled in last, so a "%1" typed by a user stays as it is.
    const QString shown = quantity > 1 ? QStringLiteral("%1 × %2").arg(quantity).arg(description) : description;
    auto *desc = AreaUi::label(shown, t.text, 14, 600, frame);
    desc->setObjectName(QStringLiteral("budgetItemDescription"));
    if (status == u"REJECTED") {
        QFont f = desc->font();
        f.setStrikeOut(true);
        desc->setFont(f);
    }
    first->addWidget(desc, 1);
    // A record past what 64 bits hold shows no amount rather than a wrapped one.
    const std::optional<qint64> value = unit ? BudgetRules::itemValue(quantity, *unit) : std::nullopt;
    // The dash stands for two cases: no unit price yet, or a total that itemValue could not give.
    // In the second the unit price still appears in the line below.
    auto *amount = value ? AreaUi::label(moneyText(*value, currency), t.text, 14, 700, frame)
                         : AreaUi::label(QStringLiteral("—"), t.muted, 14, 400, frame);
    amount->setObjectName(QStringLiteral("budgetItemAmount"));
    amount->setWordWrap(false);
    first->addWidget(amount);
    col->addLayout(first);

    auto *second = new QHBoxLayout;
    second->setSpacing(6);
    // Label and colour depend on the price as well as the status. The pencil marks a requested
    // item that already has a figure, the same case in which the button below reads "Confirm
    // price".
    second->addWidget(AreaUi::seal(BudgetRules::statusLabel(status, unit.has_value()),
                                   QColor::fromRgba(BudgetRules::statusColour(status, unit.has_value())),
                                   status == u"REQUESTED" && unit ? QStringLiteral("edit") : QString(), frame));
    if (item.value(QStringLiteral("needsPartner")) == QJsonValue(true)) {
        const QString partner = item.value(QStringLiteral("partnerName")).toString();
        second->addWidget(AreaUi::seal(partner.isEmpty() ? L10n::tr(QStringLiteral("External partner")) : partner,
                                       QColor(0xFFA855F7), QStringLiteral("handshake"), frame));
    }
    // For a single piece the unit price would just repeat the amount above it.
    if (unit && quantity > 1) {
        auto *each = AreaUi::label(L10n::trArgs(QStringLiteral("%s each"), {moneyText(*unit, currency)}), t.muted, 12,
                                    400, frame);
        each->setObjectName(QStringLiteral("budgetItemEach"));
        each->setWordWrap(false);
        second->addWidget(each);
    }
    second->addStretch();
    col->addLayout(second);

    const QString notes = item.value(QStringLiteral("notes")).toString();
    if (!notes.isEmpty())
        col->addWidget(AreaUi::label(notes, t.muted, 12, 400, frame));

    // Once the list is sent its rows can be read but not changed, so none of the buttons below are
    // made.
    if (!isOpen())
        return frame;
    QList<QPushButton *> actions;
    if (quota()) {
        // No price gives "Add price" whatever the status. With a price, REQUESTED gives "Confirm
        // price" and any other status "Change price". All three open the same dialog.
        const QString label = !unit ? QStringLiteral("Add price")
                              : status == u"REQUESTED" ? QStringLiteral("Confirm price")
                                                       : QStringLiteral("Change price");
        auto *b = AreaUi::textButton(L10n::tr(label), QStringLiteral("sell"), {}, QStringLiteral("budgetPrice"), frame);
        // The item is captured by value: m_items is replaced with each new document, and a
        // reference into it would not last.
        connect(b, &QPushButton::clicked, this, [this, item] { openQuote(item); });
        actions << b;
    }
    if (decide()) {
        // A decision can be turned round: an approved item offers just Reject, a rejected one just
        // Approve, and one in any other status offers both.
        if (status != u"APPROVED") {
            auto *b = AreaUi::textButton(L10n::tr(QStringLiteral("Approve")), QStringLiteral("check"),
                                         Palette::colour(Palette::kEmerald), QStringLiteral("budgetApprove"), frame);
            // Read by the loop below, which keeps the button disabled while there is no price.
            // Buttons that lack the property read as false there.
            b->setProperty("needsPrice", !unit.has_value());
            connect(b, &QPushButton::clicked, this, [this, id] {
                // Copied to a local so that the request carries its own strings and does not
                // capture `this`.
                const QString booking = m_bookingId;
                m_changes.send([booking, id] { return ApiService::instance().decideBudgetItem(booking, id, true); });
            });
            actions << b;
        }
        if (status != u"REJECTED") {
            auto *b = AreaUi::textButton(L10n::tr(QStringLiteral("Reject")), QStringLiteral("close"),
                                         Palette::colour(Palette::kRed), QStringLiteral("budgetReject"), frame);
            connect(b, &QPushButton::clicked, this, [this, id] {
                const QString booking = m_bookingId;
                m_changes.send([booking, id] { return ApiService::instance().decideBudgetItem(booking, id, false); });
            });
            actions << b;
        }
    }
    // Removal goes by who declared the item, not by role: an area sees it on its own rows alone,
    // including areas that can neither price nor decide.
    if (requestedBy == m_area) {
        auto *b = AreaUi::textButton(L10n::tr(QStringLiteral("Remove")), QStringLiteral("delete"), {},
                                     QStringLiteral("budgetRemove"), frame);
        connect(b, &QPushButton::clicked, this, [this, id] {
            const QString booking = m_bookingId;
            m_changes.send([booking, id] { return ApiService::instance().deleteBudgetItem(booking, id); });
        });
        actions << b;
    }
    if (!actions.isEmpty()) {
        auto *row = new QHBoxLayout;
        row->setSpacing(2);
        for (QPushButton *b : actions) {
            // The one place where the row's buttons are enabled or disabled, so a new action has
            // to be added to `actions` to follow the busy state.
            b->setEnabled(!isBusy() && !b->property("needsPrice").toBool());
            // Every row has the same buttons: the spoken name says which item.
            b->setAccessibleName(b->objectName() == u"budgetRemove"
                                     ? L10n::trArgs(QStringLiteral("Remove %s"), {description})
                                     : b->text() + QStringLiteral(", ") + description);
            row->addWidget(b);
        }
        row->addStretch();
        col->addLayout(row);
    }
    return frame;
}

// Total, counters and account are drawn for every viewer; the button that sends or reopens the
// list, and the reasons against sending, need quota().
QWidget *BudgetPanel::footer()
{
    const AreaUi::Tones t = AreaUi::tones(this);
    auto *box = new QFrame(this);
    box->setObjectName(QStringLiteral("budgetFooter"));
    box->setStyleSheet(QStringLiteral("QFrame#budgetFooter{background:%1;border:1px solid %2;border-radius:12px;}")
                           .arg(AreaUi::cssRgba(t.text, 0.04), t.borderColour.name()));
    auto *col = new QVBoxLayout(box);
    col->setContentsMargins(14, 12, 14, 12);
    col->setSpacing(6);

    auto *totalRow = new QHBoxLayout;
    totalRow->addWidget(AreaUi::label(L10n::tr(QStringLiteral("Total")), t.soft, 13, 600, box));
    totalRow->addStretch();
    // Taken ready-made from the service's summary rather than added up from the rows, so the rule
    // for what counts lives in one place.
    auto *total = AreaUi::label(moneyText(intOf(_summary.value(QStringLiteral("totalCents")), 0),
                                          QStringLiteral("BRL")),
                                 t.text, 22, 800, box);
    total->setObjectName(QStringLiteral("budgetTotal"));
    total->setWordWrap(false);
    totalRow->addWidget(total);
    col->addLayout(totalRow);
    col->addWidget(AreaUi::label(
        L10n::tr(QStringLiteral("Sum of team estimates and prices confirmed by Marketing — items left out don't count.")),
        t.muted, 12, 400, box));

    // Read here and not inside the counter text because the blocker texts further down need the
    // same number.
    const qint64 waiting = intOf(_summary.value(QStringLiteral("aguardandoCotacao")), 0);
    const qint64 partner = intOf(_summary.value(QStringLiteral("comParceiro")), 0);
    QStringList counters;
    if (waiting > 0)
        counters << L10n::trArgs(QStringLiteral("%s waiting for a quote"), {waiting});
    if (partner > 0)
        counters << Plural::tr(partner, ORV_TR_NOOP("%s needs an external partner"), ORV_TR_NOOP("%s need an external partner"));
    // Counts of zero are left out: 2 waiting and 1 with a partner read "2 waiting for a quote · 1
    // needs an external partner", and with both at zero the line is missing altogether.
    if (!counters.isEmpty()) {
        auto *c = AreaUi::label(counters.join(QStringLiteral(" · ")), t.soft, 12, 400, box);
        c->setObjectName(QStringLiteral("budgetCounters"));
        col->addWidget(c);
    }
    if (m_tavexAccount && !m_tavexAccount->isEmpty()) {
        auto *a = AreaUi::label(L10n::trArgs(QStringLiteral("Tavex: %s"), {*m_tavexAccount}), t.soft, 12, 600, box);
        a->setObjectName(QStringLiteral("budgetAccount"));
        col->addWidget(a);
    }
    if (quota()) {
        QPushButton *b = nullptr;
        if (isOpen()) {
            // While the service says the list cannot go yet (the reasons stand under the
            // button), the button keeps answering a press, the send dialog being where
            // the missing account is given, but it wears the muted look of a step not
            // yet open instead of the green of the next thing to do.
            b = AreaUi::fullButton(L10n::tr(QStringLiteral("Send proposal to Tavex")), QStringLiteral("send"),
                                   m_canSubmit ? Palette::colour(Palette::kEmerald) : t.muted, QStringLiteral("budgetSend"),
                                   box);
            connect(b, &QPushButton::clicked, this, &BudgetPanel::sendToTavex);
            if (!m_canSubmit) {
                QStringList why;
                for (const QJsonValue &v : std::as_const(m_blockers))
                    why << BudgetRules::blockerText(v.toObject(), int(waiting));
                // The same reasons stand as labels below, but the keyboard goes to the button and
                // not to them, so a screen reader gets them here.
                b->setAccessibleDescription(why.join(u' '));
            }
        } else {
            b = AreaUi::outlineButton(L10n::tr(QStringLiteral("Reopen the list")), QStringLiteral("lock_open"),
                                      QStringLiteral("budgetReopen"), box);
            connect(b, &QPushButton::clicked, this, [this] {
                const QString booking = m_bookingId;
                m_changes.send([booking] { return ApiService::instance().reopenBudget(booking); });
            });
        }
        // Depends on the busy state alone, not on m_canSubmit, in keeping with the note above
        // about the muted look.
        b->setEnabled(!isBusy());
        col->addWidget(b);
        if (isOpen() && !m_canSubmit) {
            for (const QJsonValue &v : std::as_const(m_blockers)) {
                auto *row = new QHBoxLayout;
                const QColor orange = Palette::colour(Palette::kAccent);
                row->addWidget(Icon::label(QStringLiteral("info"), 14, orange, box), 0, Qt::AlignTop);
                auto *l = AreaUi::label(BudgetRules::blockerText(v.toObject(), int(waiting)), orange, 12, 400,
                                         box);
                l->setObjectName(QStringLiteral("budgetBlocker"));
                row->addWidget(l, 1);
                col->addLayout(row);
            }
        }
    }
    return box;
}

// Checks the fields for the sake of the marks, then passes the raw text to add, which reads it
// again and does the sending. The form closes or unlocks through the callback from formEnd, not
// through anything done here.
void BudgetPanel::openNewItem()
{
    // The panel opened here outlives a rebuild of this widget (a language change):
    // what it confirms reaches the widget built in its place.
    const Followed<BudgetPanel> self(this);
    AdaptivePanel::open(this, [self]() -> QWidget * {
        auto f = AreaUi::makeForm(L10n::tr(QStringLiteral("Declare what you need")), L10n::tr(QStringLiteral("Add")),
                                    QStringLiteral("budgetDeclareDialog"));
        const AreaUi::Tones t = AreaUi::tones(nullptr);
        auto *description = inputField(f.body, L10n::tr(QStringLiteral("What do you need?")),
                                  QStringLiteral("budgetDescription"), 300,
                                  L10n::tr(QStringLiteral("Robot rental, 4 people travelling…")));
        auto *quantity = inputField(f.body, L10n::tr(QStringLiteral("How many?")), QStringLiteral("budgetQuantity"), 0);
        quantity->setText(QStringLiteral("1"));
        // A hint for on-screen keyboards; other input can still bring letters, so the text is
        // checked when the form is confirmed.
        quantity->setInputMethodHints(Qt::ImhDigitsOnly);
        auto *estimate = inputField(f.body, L10n::tr(QStringLiteral("Estimated unit cost (optional)")),
                               QStringLiteral("budgetEstimate"), 0);
        prefixField(estimate, QStringLiteral("BRL "));
        estimate->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
        f.body->addWidget(AreaUi::label(L10n::tr(QStringLiteral("Marketing confirms the final price.")), t.muted, 11));
        auto *needs = new QCheckBox(L10n::tr(QStringLiteral("Needs an external partner")));
        needs->setObjectName(QStringLiteral("budgetNeedsPartner"));
        needs->setAccessibleName(needs->text());
        f.body->addWidget(needs);
        f.body->addWidget(
            AreaUi::label(L10n::tr(QStringLiteral("Renting or hiring from outside takes longer.")), t.muted, 11));
        // A widget of its own, so that caption and field appear and vanish together. The error
        // label inside was hidden explicitly and stays hidden when the box is shown.
        auto *partnerBox = new QWidget;
        auto *pcol = new QVBoxLayout(partnerBox);
        pcol->setContentsMargins(0, 0, 0, 0);
        auto *partner = inputField(pcol, L10n::tr(QStringLiteral("Partner, if you know it")),
                              QStringLiteral("budgetPartner"), 160);
        // toggled is emitted on a change and not for the starting state, so the box has to be
        // hidden by hand to match the unticked checkbox.
        partnerBox->setVisible(false);
        f.body->addWidget(partnerBox);
        QObject::connect(needs, &QCheckBox::toggled, partnerBox, &QWidget::setVisible);
        QWidget *root = f.root;
        // One item per dialog, however often "Add" is pressed after a failure.
        const auto requestId = std::make_shared<QString>(ApiService::newRequestId());
        // With `root` as context the connection ends with the form, and so do the captured field
        // pointers, which belong to it.
        QObject::connect(f.confirm, &QPushButton::clicked, root, [=] {
            const QString d = description->text(), q = quantity->text(), e = estimate->text(), p = partner->text();
            const bool n = needs->isChecked();
            // A quantity or an estimate that does not read is never guessed: the dialog
            // stays open with the field marked.
            if (d.trimmed().size() >= 2) {
                // Both checks run before either result is tested, so one press marks both fields.
                // Quantity is marked second and gets the keyboard when both are wrong. A
                // description under two characters skips the marks and is refused by add.
                const bool estimateOk = markRole(estimate, BudgetRules::readValue(e).error);
                const bool quantityOk =
                    markRole(quantity, BudgetRules::quantity(q) ? QString() : BudgetRules::amountError());
                if (!quantityOk || !estimateOk)
                    return;
            }
            // With no panel left to follow, nothing could send the item, so the form just closes.
            if (!self) {
                AdaptivePanel::close(root);
                return;
            }
            // formEnd locks the form as soon as it is called, here while the arguments are being
            // built. From this point each path through add must end in a call of `done`.
            self->add(d, q, e, n, p, AreaUi::formEnd(root, f.confirm), *requestId);
        });
        return root;
    });
}

// Takes the text as typed and reads it again, so the rules hold whoever calls. Nothing is sent
// unless the trimmed description has two characters, the quantity reads and the estimate has no
// error; " a " trims to one character and is refused.
void BudgetPanel::add(const QString &description, const QString &quantityText, const QString &estimateText,
                            bool needsPartner, const QString &partnerText, DoneCallback done, const QString &requestId)
{
    const QString d = description.trimmed();
    const std::optional<int> read = BudgetRules::quantity(quantityText);
    const BudgetRules::ValueReading estimate = BudgetRules::readValue(estimateText);
    if (d.size() < 2 || !read || !estimate.error.isEmpty()) {
        if (done)
            done(false);
        return;
    }
    const int quantity = *read;
    const QString partner = partnerText.trimmed();
    // A blank partner is sent as "none given", not as an empty name.
    const std::optional<QString> partnerName = partner.isEmpty() ? std::nullopt : std::optional<QString>(partner);
    const std::optional<qint64> cents = estimate.cents;
    const QString booking = m_bookingId, area = m_area;
    // The dialog passes the same id for each press of "Add", which ties its tries together; a
    // caller without one gets a new id per call.
    const QString id = requestId.isEmpty() ? ApiService::newRequestId() : requestId;
    // The lambda below holds this guarded pointer instead of `this`; it turns null if the panel is
    // deleted.
    QPointer<BudgetPanel> self(this);
    // After a lost answer the budget itself says whether the item is in it.
    const QJsonObject sent{{QStringLiteral("requestedBy"), area},
                           {QStringLiteral("description"), d},
                           {QStringLiteral("quantity"), quantity}};
    // Uses sendBy because an addition needs the second look of sendCreation. If the answer is
    // lost, the budget is read again and searched by area, description and quantity, say this
    // area's "Robot rental" times 2. Price and partner are not part of that comparison.
    m_changes.sendBy(
        [=]() -> QCoro::Task<std::optional<QJsonObject>> {
            // A plain return, so this lambda is not a coroutine itself: it passes on the task of
            // sendCreation, which takes its arguments by value and does not lean on the captures
            // here.
            return AreaUi::sendCreation(
                self,
                [=] {
                    return ApiService::instance().addBudgetItem(booking, area, d, quantity, needsPartner, partnerName,
                                                                cents, id);
                },
                [booking] { return ApiService::instance().getBudget(booking); }, QStringLiteral("items"), sent,
                {{QStringLiteral("requestedBy"), QStringLiteral("requestedBy")},
                 {QStringLiteral("description"), QStringLiteral("description")},
                 {QStringLiteral("quantity"), QStringLiteral("quantity")}});
        },
        std::move(done));
}

// Works on a copy of the item as it was when the dialog opened, so a redraw of the list behind it
// does not change what is being priced.
void BudgetPanel::openQuote(const QJsonObject &item)
{
    // The panel opened here outlives a rebuild of this widget (a language change):
    // what it confirms reaches the widget built in its place.
    const Followed<BudgetPanel> self(this);
    AdaptivePanel::open(this, [self, item]() -> QWidget * {
        auto f = AreaUi::makeForm(L10n::tr(QStringLiteral("Price this item")), L10n::tr(QStringLiteral("Save")),
                                    QStringLiteral("budgetPriceDialog"));
        const AreaUi::Tones t = AreaUi::tones(nullptr);
        f.body->addWidget(AreaUi::label(item.value(QStringLiteral("description")).toString(), t.text, 14, 700));
        auto *price = inputField(f.body, L10n::tr(QStringLiteral("Unit price")), QStringLiteral("budgetUnitPrice"), 0);
        // requestQuote sends the currency that currencyOf gives for this same item, so the prefix
        // shows the one the price is saved in.
        prefixField(price, currencyOf(item) + u' ');
        price->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
        // An existing figure, such as a team's estimate, is filled in, so confirming it takes one
        // press. Without a price the field stays empty.
        if (const auto unit = unitCents(item))
            price->setText(BudgetRules::editablePrice(*unit));
        auto *supplier = inputField(f.body, L10n::tr(QStringLiteral("Supplier or partner")),
                               QStringLiteral("budgetSupplier"), 160);
        supplier->setText(item.value(QStringLiteral("partnerName")).toString());
        QWidget *root = f.root;
        QObject::connect(f.confirm, &QPushButton::clicked, root, [=] {
            const QString p = price->text(), s = supplier->text();
            const BudgetRules::ValueReading read = BudgetRules::readValue(p);
            // A price is required here, unlike the estimate of a new item. readValue can give
            // neither cents nor an error; that passes as "no estimate" there but is refused here
            // with the general message.
            if (!read.cents) {
                markRole(price, read.error.isEmpty() ? L10n::tr(QStringLiteral("Enter a valid price.")) : read.error);
                return;
            }
            if (!self) {
                AdaptivePanel::close(root);
                return;
            }
            self->requestQuote(item, p, s, AreaUi::formEnd(root, f.confirm));
        });
        return root;
    });
}

// Reads the price text once more, as it does not rely on the dialog's check. A refusal here shows
// as a toast, because this method does not know the field, and done(false) gives the form back.
void BudgetPanel::requestQuote(const QJsonObject &item, const QString &priceText, const QString &supplierText, DoneCallback done)
{
    const auto cents = BudgetRules::inCents(priceText);
    if (!cents) {
        ToastNotification::show(this, L10n::tr(QStringLiteral("Enter a valid price.")), ToastType::error);
        if (done)
            done(false);
        return;
    }
    const QString booking = m_bookingId, id = item.value(QStringLiteral("id")).toString(),
                  currency = currencyOf(item), supplier = supplierText.trimmed();
    const qint64 unit = *cents;
    // The captures are all local copies, so the request holds its own booking, item id, price,
    // currency and supplier.
    m_changes.send([=] { return ApiService::instance().quoteBudgetItem(booking, id, unit, currency, supplier); },
         std::move(done));
}

// Asks for the account and passes it to send. It opens even while m_canSubmit is false, because a
// missing account can be one of the reasons and is given here.
void BudgetPanel::sendToTavex()
{
    // The panel opened here outlives a rebuild of this widget (a language change):
    // what it confirms reaches the widget built in its place.
    const Followed<BudgetPanel> self(this);
    // Copied when the dialog is opened; the form then starts with the known account, and a list
    // that was reopened can go out again without typing it.
    const QString current = m_tavexAccount.value_or(QString());
    // One id for as long as the dialog is open: a send whose answer was lost went
    // through, and pressing "Send" again must get that answer, not "already sent". A
    // list reopened and sent anew comes from a new dialog, so it is a new request.
    const auto requestId = std::make_shared<QString>(ApiService::newRequestId());
    AdaptivePanel::open(this, [self, current, requestId]() -> QWidget * {
        auto f = AreaUi::makeForm(L10n::tr(QStringLiteral("Send proposal to Tavex")), L10n::tr(QStringLiteral("Send")),
                                    QStringLiteral("budgetSendDialog"));
        const AreaUi::Tones t = AreaUi::tones(nullptr);
        f.body->addWidget(AreaUi::label(L10n::tr(QStringLiteral("The account that funds this event.")), t.soft, 13));
        auto *account = inputField(f.body, L10n::tr(QStringLiteral("Tavex account")), QStringLiteral("budgetTavexAccount"),
                              120, L10n::trArgs(QStringLiteral("e.g. %s"), {QStringLiteral("BFSI-2026-014")}));
        account->setText(current);
        QWidget *root = f.root;
        QObject::connect(f.confirm, &QPushButton::clicked, root, [=] {
            const QString a = account->text();
            if (!self) {
                AdaptivePanel::close(root);
                return;
            }
            // The account goes on unchecked: send trims it and answers a blank one through the
            // callback, which unlocks the form.
            self->send(a, AreaUi::formEnd(root, f.confirm), *requestId);
        });
        return root;
    });
}

// A blank account sends nothing and reports false, so the dialog stays open for another try.
void BudgetPanel::send(const QString &account, DoneCallback done, const QString &requestId)
{
    const QString a = account.trimmed();
    if (a.isEmpty()) {
        if (done)
            done(false);
        return;
    }
    const QString booking = m_bookingId;
    // The copying capture takes the string behind the `requestId` reference, not the reference, so
    // the request still has its id after the dialog and its shared pointer are gone.
    m_changes.send([=] { return ApiService::instance().submitBudget(booking, a, requestId); }, std::move(done));
}
