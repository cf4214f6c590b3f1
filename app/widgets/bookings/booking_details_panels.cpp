/*
 * Builds the separate pieces of the booking details view from plain data: rows, notices, attendee
 * lists, chips, questionnaire answers, the fit score and the attachment grid. Each function
 * returns a fresh widget without a parent, which the caller puts into a layout and thereby owns.
 * Nothing here keeps or refreshes the booking, so changed data means building the piece again.
 * Object names and accessible names are set along the way, and styledText(), grey() and border()
 * give the pieces their common look.
 */
#include "widgets/bookings/booking_details_panels.h"

#include "l10n/date_format.h"
#include "l10n/date_order.h"
#include "l10n/l10n.h"
#include "services/booking/engagement_options.h"
#include "services/booking/fit_rules.h"
#include "services/bookings/attachment_rules.h"
#include "services/bookings/booking_details_rules.h"
#include "utils/absolute_url.h"
#include "utils/file_utils.h"
#include "utils/service_text.h"
#include "utils/ui/picture_download.h"
#include "utils/url_encoding.h"
#include "widgets/badges/access_badge.h"
#include "widgets/bookings/attachment_tile.h"
#include "widgets/bookings/initials_chip.h"
#include "widgets/common/adaptive_panel_modal.h"
#include "widgets/common/icon.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QJsonObject>
#include <QJsonDocument>
#include <QLabel>
#include <QVBoxLayout>

namespace BookingPanels {

namespace {

// Lays children left to right and wraps them onto new lines, `gap` apart both ways.
class Wrap : public QWidget
{
public:
    Wrap(int gap, QWidget *parent = nullptr) : QWidget(parent), m_gap(gap) {}
    // Takes over the widget as a child and tells the surrounding layout that the needed height may
    // have changed.
    void addItem(QWidget *w)
    {
        w->setParent(this);
        m_items << w;
        updateGeometry();
    }
    bool hasHeightForWidth() const override { return true; }
    // Measuring and placing share place(), so the height reported here matches the lines that
    // resizeEvent() lays out.
    int heightForWidth(int width) const override { return place(width, false); }
    QSize sizeHint() const override { return {300, place(300, false)}; }
    // Uses the current width, but at least 40, so the minimum height follows the number of lines
    // at the width the widget really has.
    QSize minimumSizeHint() const override { return {40, place(std::max(width(), 40), false)}; }

protected:
    void resizeEvent(QResizeEvent *) override { place(width(), true); }

private:
    // Walks the items once and returns the total height, moving widgets only when `apply` is set.
    // With width 200, gap 8 and items 90, 80 and 60 wide and 30 high, the first two end at 178;
    // the third would end at 246, so it starts a new line at y = 38 and the result is 68. No items
    // give 0.
    int place(int width, bool apply) const
    {
        int x = 0, y = 0, line = 0;
        for (QWidget *w : m_items) {
            const QSize s = w->sizeHint();
            // The test for x > 0 keeps an item wider than the whole line from leaving an empty
            // line above it.
            if (x > 0 && x + s.width() > width) {
                x = 0;
                y += line + m_gap;
                line = 0;
            }
            // An item wider than the line is narrowed to fit; its height stays as hinted.
            if (apply)
                w->setGeometry(x, y, std::min(s.width(), width), s.height());
            x += s.width() + m_gap;
            line = std::max(line, s.height());
        }
        return y + line;
    }
    int m_gap;
    QList<QWidget *> m_items;
};

// `fill` and `line` go into the style sheet as they are, so any colour notation that style sheets
// accept will do, "transparent" included. An empty `icon` leaves the icon out.
QWidget *chip(const QString &icon, const QString &label, bool dark, const QString &fill, const QString &line,
              int px, int weight, QMargins pad)
{
    auto *c = new QFrame;
    c->setObjectName(QStringLiteral("chip"));
    c->setStyleSheet(QStringLiteral("#chip{background:%1;border:1px solid %2;border-radius:8px;}").arg(fill, line));
    auto *h = new QHBoxLayout(c);
    h->setContentsMargins(pad);
    h->setSpacing(7);
    if (!icon.isEmpty())
        h->addWidget(Icon::label(icon, 15, grey(dark)));
    auto *l = styledText(label, px, weight, QColor());
    l->setObjectName(QStringLiteral("chipText"));
    h->addWidget(l);
    c->setAccessibleName(label);
    return c;
}

} // namespace

// One labelled value with an icon. The struck-through form is a quieter version of the same row:
// smaller text, grey value and 2 instead of 8 pixels above and below.
QWidget *infoRow(const QString &icon, const QString &label, const QString &given, bool dark, bool strikethrough)
{
    // The values are other people's words (a requester's name, an organisation): they
    // read in the order they were stored.
    const QString value = ServiceText::inStoredOrder(given);
    auto *row = new QWidget;
    row->setObjectName(QStringLiteral("infoRow"));
    row->setAccessibleName(label + QStringLiteral(": ") + value);
    // Label and value are also kept as properties, so they can be read from the row without
    // searching its child labels.
    row->setProperty("label", label);
    row->setProperty("value", value);
    auto *h = new QHBoxLayout(row);
    const int gap = strikethrough ? 2 : 8;
    h->setContentsMargins(0, gap, 0, gap);
    h->setSpacing(12);
    h->addWidget(Icon::label(icon, 20, grey(dark)), 0, Qt::AlignTop);
    auto *v = new QVBoxLayout;
    v->setSpacing(2);
    v->addWidget(styledText(label, strikethrough ? 11 : 12, QFont::Normal, grey(dark)));
    // An invalid colour tells styledText() to set none, so a normal value keeps the text colour of
    // its surroundings.
    auto *val = styledText(value, strikethrough ? 13 : 14, QFont::Medium, strikethrough ? grey(dark) : QColor());
    val->setWordWrap(true);
    val->setObjectName(QStringLiteral("infoValue"));
    if (strikethrough) {
        // The font is copied, changed and set back, which keeps the size and weight chosen by
        // styledText().
        QFont f = val->font();
        f.setStrikeOut(true);
        val->setFont(f);
    }
    v->addWidget(val);
    h->addLayout(v, 1);
    return row;
}

// The red kind looks the same in both themes; only the orange kind changes its fill and body
// colour with `dark`.
QWidget *notice(Notice kind, const QString &title, const QString &body, const QString &when, bool dark)
{
    const bool red = kind == Notice::red;
    const QColor accent = red ? QColor(0xFFEF4444) : QColor(0xFFF05E1B);
    QString fill;
    if (red)
        fill = QStringLiteral("#fef2f2");
    else
        fill = dark ? QStringLiteral("rgba(120,53,15,38)") : QStringLiteral("#fef3c7");
    auto *box = new QFrame;
    box->setObjectName(red ? QStringLiteral("redNotice") : QStringLiteral("orangeNotice"));
    box->setAccessibleName(title);
    // The selector is built from the object name, so the name has to be set before this line.
    box->setStyleSheet(QStringLiteral("#%1{background:%2;border:%3px solid %4;border-radius:12px;}")
                           .arg(box->objectName(), fill, red ? QStringLiteral("1.5") : QStringLiteral("1"), accent.name()));
    auto *v = new QVBoxLayout(box);
    v->setContentsMargins(14, 12, 14, 12);
    auto *head = new QHBoxLayout;
    head->addWidget(Icon::label(red ? QStringLiteral("cancel") : QStringLiteral("info"), 20, accent));
    head->addWidget(styledText(title, 14, QFont::Bold, accent), 1);
    v->addLayout(head);
    const QColor bodyColour = red ? QColor(0xFF991B1B) : (dark ? QColor(0xFFFDE68A) : QColor(0xFF78350F));
    auto *t = styledText(body, 14, QFont::Normal, bodyColour);
    t->setObjectName(QStringLiteral("noticeText"));
    t->setWordWrap(true);
    v->addWidget(t);
    // An empty `when` leaves the line out altogether.
    if (!when.isEmpty()) {
        auto *w = styledText(when, 12, QFont::Normal, bodyColour);
        QFont f = w->font();
        f.setItalic(true);
        w->setFont(f);
        w->setObjectName(QStringLiteral("noticeWhen"));
        v->addWidget(w);
    }
    return box;
}

// Shows up to five overlapping initials and a count. The row also works with no attendees listed,
// when only the expected number is known.
QWidget *attendeesRow(const QList<Attendee> &attendees, int expected, bool dark)
{
    auto *row = new QWidget;
    row->setObjectName(QStringLiteral("attendeesRow"));
    auto *h = new QHBoxLayout(row);
    h->setContentsMargins(0, 8, 0, 8);
    h->setSpacing(12);
    h->addWidget(Icon::label(QStringLiteral("people"), 20, grey(dark)), 0, Qt::AlignTop);
    auto *v = new QVBoxLayout;
    v->setSpacing(6);
    v->addWidget(styledText(L10n::tr(QStringLiteral("Attendees")), 12, QFont::Normal, grey(dark)));
    auto *line = new QHBoxLayout;
    line->setSpacing(10);
    const qsizetype shown = std::min<qsizetype>(attendees.size(), 5);
    if (shown > 0) {
        const bool extra = attendees.size() > shown;
        auto *stack = new QWidget(row);
        stack->setObjectName(QStringLiteral("avatarStack"));
        // Chips advance by 21 and the last one needs 30, so neighbours overlap by 9. Two attendees
        // take 21 + 30 = 51; seven show five chips and a counter, 4 * 21 + 30 + 21 = 135.
        stack->setFixedSize(int((shown - 1) * 21 + 30 + (extra ? 21 : 0)), 30);
        const QColor ring = dark ? QColor(0xFF18181B) : QColor(Qt::white);
        // Colours go by position in the row here, whereas attendeeCard() picks them by name, so
        // one person's colour can differ between the two.
        for (qsizetype i = 0; i < shown; ++i) {
            auto *c = new InitialsChip(BookingDetails::initialsOf(ServiceText::inStoredOrder(attendees[i].name())),
                                       QColor(BookingDetails::kParticipantsPalette[i % 5]), ring, false, stack);
            c->move(int(21 * i), 0);
        }
        if (extra) {
            // Counts those left out: with seven attendees and five shown it reads "+2".
            auto *c = new InitialsChip(QStringLiteral("+") + QString::number(attendees.size() - shown),
                                       dark ? QColor(0xFF3F3F46) : QColor(0xFFD4D4D8), ring, true, stack);
            c->move(int(21 * shown), 0);
        }
        line->addWidget(stack);
    }
    // With nobody listed the text gives only the expected number, as in "10 people"; otherwise it
    // compares, as in "3 of 10".
    const QString count = attendees.isEmpty()
        ? L10n::trArgs(QStringLiteral("%s people"), {QString::number(expected)})
        : L10n::trArgs(QStringLiteral("%s of %s"), {QString::number(attendees.size()), QString::number(expected)});
    auto *c = styledText(count, 14, QFont::DemiBold, QColor());
    c->setObjectName(QStringLiteral("attendeeCount"));
    line->addWidget(c);
    line->addStretch(1);
    v->addLayout(line);
    h->addLayout(v, 1);
    return row;
}

// The colour is looked up with the name as given, while the initials and the visible text use the
// form prepared by inStoredOrder().
QWidget *attendeeCard(const Attendee &a, bool dark)
{
    const QColor colour(BookingDetails::kParticipantsPalette[BookingDetails::nameColour(a.name())]);
    auto *card = new QWidget;
    card->setObjectName(QStringLiteral("attendeeCard"));
    const QString shownName = ServiceText::inStoredOrder(a.name());
    card->setAccessibleName(shownName);
    card->setProperty("colour", colour);
    auto *h = new QHBoxLayout(card);
    h->setContentsMargins(0, 7, 0, 7);
    h->setSpacing(12);
    auto *avatar = styledText(BookingDetails::initialsOf(shownName), 12, QFont::Bold, colour);
    avatar->setAlignment(Qt::AlignCenter);
    avatar->setFixedSize(34, 34);
    QColor soft = colour;
    // The avatar's background is the person's colour at 16 percent. It is written below with
    // HexArgb, because the default colour name would drop the alpha and give a solid fill.
    soft.setAlphaF(0.16f);
    // This replaces the style sheet set by styledText(), so the text colour has to be repeated. A
    // radius of 17 on a 34 pixel square makes a circle.
    avatar->setStyleSheet(QStringLiteral("color:%1;background:%2;border-radius:17px;")
                              .arg(colour.name(), soft.name(QColor::HexArgb)));
    h->addWidget(avatar);
    auto *v = new QVBoxLayout;
    v->setSpacing(2);
    auto *top = new QHBoxLayout;
    top->setSpacing(8);
    auto *name = styledText(shownName, 14, QFont::DemiBold, QColor());
    top->addWidget(name);
    // The position wins over the role whenever it is set. If the chosen text is empty, there is no
    // pill.
    const QString role = a.position() ? *a.position() : a.role().value_or(QString());
    if (!role.isEmpty()) {
        auto *pill = styledText(role, 11, QFont::DemiBold, colour);
        pill->setObjectName(QStringLiteral("rolePill"));
        QColor pillFill = colour;
        pillFill.setAlphaF(0.12f);
        pill->setStyleSheet(QStringLiteral("color:%1;background:%2;border-radius:9px;padding:2px 8px;")
                                .arg(colour.name(), pillFill.name(QColor::HexArgb)));
        top->addWidget(pill);
    }
    top->addStretch(1);
    v->addLayout(top);
    auto *mail = styledText(a.email(), 12, QFont::Normal, grey(dark));
    v->addWidget(mail);
    h->addLayout(v, 1);
    return card;
}

QWidget *targetAudienceRow(const QList<TargetAudience> &audiences, bool dark)
{
    // Returns null when there is nothing to show, so the caller must check before adding the row
    // to a layout.
    if (audiences.isEmpty())
        return nullptr;
    auto *row = new QWidget;
    row->setObjectName(QStringLiteral("targetAudienceRow"));
    auto *h = new QHBoxLayout(row);
    h->setContentsMargins(0, 8, 0, 8);
    h->setSpacing(12);
    h->addWidget(Icon::label(QStringLiteral("groups"), 20, grey(dark)), 0, Qt::AlignTop);
    auto *v = new QVBoxLayout;
    v->setSpacing(4);
    v->addWidget(styledText(L10n::tr(QStringLiteral("Target Audience")), 12, QFont::Normal, grey(dark)));
    auto *wrap = new Wrap(8);
    for (TargetAudience a : audiences)
        wrap->addItem(chip({}, BookingDetails::audienceLabel(BookingDetails::nameOf(a)), dark,
                           dark ? QStringLiteral("#27272a") : QStringLiteral("#f3f4f6"),
                           dark ? QStringLiteral("#3f3f46") : QStringLiteral("#e5e7eb"), 12, QFont::Medium,
                           QMargins(12, 6, 12, 6)));
    v->addWidget(wrap);
    h->addLayout(v, 1);
    return row;
}

// Shows each question with its answer. A value that is not an object is treated like an empty one,
// and both give the "no answers" label instead of the box.
QWidget *questionnaireAnswers(const QJsonValue &value, bool dark)
{
    const QJsonObject answers = value.isObject() ? value.toObject() : QJsonObject();
    if (answers.isEmpty()) {
        auto *none = styledText(L10n::tr(QStringLiteral("No questionnaire answers available")), 14, QFont::Normal, grey(dark));
        none->setObjectName(QStringLiteral("noAnswers"));
        return none;
    }
    auto *box = new QWidget;
    box->setObjectName(QStringLiteral("questionnaireAnswers"));
    auto *v = new QVBoxLayout(box);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(16);
    // A QJsonObject is walked in the sorted order of its keys, so the questions appear
    // alphabetically and not in the order they were asked.
    for (auto it = answers.begin(); it != answers.end(); ++it) {
        auto *block = new QVBoxLayout;
        block->setSpacing(6);
        block->addWidget(styledText(it.key(), 13, QFont::DemiBold, grey(dark)));
        // Text is shown without quotes, lists and nested objects as compact JSON, and numbers and
        // booleans through QVariant, so true reads "true". A null answer gives an empty box.
        QString answer;
        if (it->isString())
            answer = it->toString();
        else if (it->isArray() || it->isObject())
            answer = QString::fromUtf8(QJsonDocument::fromVariant(it->toVariant()).toJson(QJsonDocument::Compact));
        else
            answer = it->toVariant().toString();
        auto *val = styledText(answer, 14, QFont::Normal, QColor());
        val->setWordWrap(true);
        val->setStyleSheet(QStringLiteral("border:1px solid %1;border-radius:8px;padding:12px;").arg(border(dark).name()));
        block->addWidget(val);
        v->addLayout(block);
    }
    return box;
}

// One chip per key, in the order given.
QWidget *domainStrip(const QStringList &keys, bool dark)
{
    auto *wrap = new Wrap(8);
    wrap->setObjectName(QStringLiteral("domainStrip"));
    wrap->setContentsMargins(0, 8, 0, 8);
    for (const QString &key : keys) {
        // Defaults for a key the catalogue does not have: a general icon and the key itself as the
        // label. A catalogue match below replaces both.
        QString icon = QStringLiteral("memory");
        QString label = key;
        for (const OpcaoCatalogo &o : domainsCatalogue())
            if (o.key == key) {
                icon = o.icon;
                label = L10n::tr(o.label);
            }
        wrap->addItem(chip(icon, label, dark, QStringLiteral("transparent"), border(dark).name(), 12, QFont::DemiBold,
                           QMargins(11, 8, 11, 8)));
    }
    return wrap;
}

QWidget *fitPanel(const ScoreDoFit &fit, bool dark)
{
    // Green stands for a fit that can proceed; any other is grey and not red, lighter on a dark
    // background.
    const QColor accent = fit.canProceed() ? QColor(0xFF16A34A) : (dark ? QColor(0xFFBDBDBD) : QColor(0xFF757575));
    auto *panel = new QWidget;
    panel->setObjectName(QStringLiteral("fitPanel"));
    auto *v = new QVBoxLayout(panel);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(10);
    auto *h = new QHBoxLayout;
    h->setSpacing(12);
    auto *score = styledText(L10n::trArgs(QStringLiteral("%s / 25"), {QString::number(fit.totalScore())}), 15, QFont::ExtraBold, accent);
    score->setObjectName(QStringLiteral("fitScore"));
    // Fill and edge are the accent at 12 and 40 percent, so the score box changes colour as a
    // whole. The alpha again needs HexArgb in the style sheet.
    QColor soft = accent, edge = accent;
    soft.setAlphaF(0.12f);
    edge.setAlphaF(0.4f);
    score->setStyleSheet(QStringLiteral("color:%1;background:%2;border:1px solid %3;border-radius:10px;padding:8px 12px;")
                             .arg(accent.name(), soft.name(QColor::HexArgb), edge.name(QColor::HexArgb)));
    h->addWidget(score);
    // A verdict this app does not know is shown as the service wrote it, without a path.
    const VeredictoFit *known = FitRules::verdictOf(fit.verdict());
    auto *words = new QVBoxLayout;
    words->setSpacing(2);
    // `known` is null for an unfamiliar verdict, so it is tested here and again before the path is
    // read.
    auto *verdict = styledText(known ? L10n::tr(QString::fromUtf8(known->headline)) : fit.verdict(), 14, QFont::Bold, QColor());
    verdict->setObjectName(QStringLiteral("fitVerdict"));
    verdict->setWordWrap(true);
    words->addWidget(verdict);
    if (known) {
        auto *path = styledText(L10n::tr(QString::fromUtf8(known->path)), 12, QFont::Normal, grey(dark));
        path->setObjectName(QStringLiteral("fitPath"));
        path->setWordWrap(true);
        words->addWidget(path);
    }
    h->addLayout(words, 1);
    v->addLayout(h);
    // The time is turned into local time before its date is taken; otherwise an assessment made
    // close to midnight could show the neighbouring day.
    if (fit.createdAt()) {
        auto *when = styledText(L10n::trArgs(QStringLiteral("Assessed on %s"),
                                       {DateFormat::formatLocalised(fit.createdAt()->toLocalTime().date(), QStringLiteral("MMM d, yyyy"))}),
                          12, QFont::Normal, grey(dark));
        when->setObjectName(QStringLiteral("fitAssessedOn"));
        v->addWidget(when);
    }
    return panel;
}

// Lays out the files in three columns, and a click on a tile calls `open` with that tile's
// address. The spare height goes to the first row after the files, found by rounding up: four
// files fill rows 0 and 1, so (4 + 2) / 3 = 2 is the row that stretches.
QWidget *attachmentGrid(const QStringList &files, bool dark, std::function<void(const QString &)> open)
{
    auto *grid = new QWidget;
    grid->setObjectName(QStringLiteral("attachmentGrid"));
    auto *g = new QGridLayout(grid);
    g->setContentsMargins(0, 0, 0, 0);
    g->setSpacing(8);
    for (qsizetype i = 0; i < files.size(); ++i) {
        const QString file = files[i];
        auto *tile = new AttachmentTile(file, dark, grid);
        // `open` and `file` are copied into the lambda, since both locals are gone by the time a
        // tile is clicked.
        QObject::connect(tile, &QAbstractButton::clicked, grid, [open, file] { open(file); });
        // Filled row by row: the fifth file, index 4, goes to row 1, column 1.
        g->addWidget(tile, int(i / 3), int(i % 3));
    }
    // All three columns get an equal share even when some are empty, so a single file takes a
    // third of the width and not all of it.
    for (int c = 0; c < 3; ++c)
        g->setColumnStretch(c, 1);
    // Room the grid is given beyond its squares stays below them.
    g->setRowStretch(int((files.size() + 2) / 3), 1);
    return grid;
}

// The secondary text and icon colour, also used by the badge carousel so that the panels match.
QColor grey(bool dark)
{
    return dark ? QColor(0xFFA1A1AA) : QColor(0xFF71717A);
}

// The line colour for frames, chips and tiles in this namespace.
QColor border(bool dark)
{
    return dark ? QColor(0xFF3F3F46) : QColor(0xFFE4E4E7);
}

// The base for nearly all text in these panels. The label has no parent unless one is given, so it
// must be put into a layout or be given one later.
QLabel *styledText(const QString &s, int px, int weight, const QColor &colour, QWidget *parent)
{
    auto *l = new QLabel(s, parent);
    // Much of the text comes from users or the service. Plain text shows any markup in it
    // literally, where the label's default would guess the format and might render it.
    l->setTextFormat(Qt::PlainText);
    QFont f = l->font();
    f.setPixelSize(px);
    f.setWeight(QFont::Weight(weight));
    l->setFont(f);
    // An invalid colour sets no style sheet, and the label then takes its colour from its
    // surroundings. A caller that sets its own sheet afterwards replaces this one.
    if (colour.isValid())
        l->setStyleSheet(QStringLiteral("color:%1;background:transparent;").arg(colour.name(QColor::HexArgb)));
    return l;
}

} // namespace BookingPanels
