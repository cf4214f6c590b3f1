/*
 * Builds the contents of the watch's pages: the next appointment, the day's items, the rooms, the
 * alerts and a summary of counters. Each page builder takes a snapshot of the data, plus the
 * watch's time where it matters, and returns newly made widgets for the caller to place and own.
 * An absent optional means the data has not arrived and gives a spinner, while data that is
 * present but has nothing to show gives a note with an icon. Nothing here keeps a pointer to the
 * returned widgets or refreshes them, so changed data or a later time calls for building the page
 * again. Taps leave through the callbacks passed in.
 */
#include "widgets/watch/watch_faces.h"

#include "l10n/date_format.h"
#include "l10n/l10n.h"
#include "services/watch/hora.h"
#include "utils/service_text.h"
#include "widgets/common/icon.h"
#include "widgets/common/spinner.h"
#include "widgets/common/theme.h"
#include "widgets/watch/chip_do_pulso.h"
#include "widgets/watch/pilula_de_contagem.h"
#include "widgets/watch/pulso_label.h"
#include "widgets/watch/watch_kit.h"

#include <QDate>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QSvgRenderer>
#include <QVBoxLayout>

#include <cmath>

using namespace OrvelaWatch;
using namespace PulsoTime;

namespace {

// The layout's own spacing is zero, so the gaps between rows are exactly the addSpacing() calls of
// the caller. The layout is made here as a QVBoxLayout, which col() depends on.
QWidget *columnWidget(QWidget *parent = nullptr, int topMargin = 0, int baseMargin = 0)
{
    auto *w = new QWidget(parent);
    w->setAttribute(Qt::WA_TranslucentBackground);
    auto *l = new QVBoxLayout(w);
    l->setContentsMargins(0, topMargin, 0, baseMargin);
    l->setSpacing(0);
    return w;
}

// The cast is unchecked: pass only widgets made by columnWidget(). A widget with another kind of
// layout, such as the row in footer(), would give undefined behaviour.
QVBoxLayout *col(QWidget *w)
{
    return static_cast<QVBoxLayout *>(w->layout());
}

QLabel *iconLabel(const QString &name, int size, const QColor &colour)
{
    QLabel *l = Icon::label(name, size, colour);
    l->setAlignment(Qt::AlignCenter);
    l->setAttribute(Qt::WA_TranslucentBackground);
    return l;
}

// The brand mark, `height` px high.
class Mark : public QWidget
{
public:
    // The width follows the picture's natural proportions, rounded up so that the right edge is
    // not cut: at 21 px high, a 100 x 40 picture gives 52.5 and so 53 px. A natural height of
    // zero, as when the picture did not load, would divide by zero, so the mark then takes a
    // square of the given height.
    explicit Mark(int height)
    {
        setObjectName(QStringLiteral("watchMark"));
        setAccessibleName(QStringLiteral("Orvela"));
        const QSizeF natural = renderer().defaultSize();
        const int w = natural.height() > 0 ? int(std::ceil(height * natural.width() / natural.height())) : height;
        setFixedSize(w, height);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        renderer().render(&p, QRectF(rect()));
    }

private:
    // The picture is parsed once, at the first use, and every mark shares that renderer. Both the
    // constructor, for the proportions, and the painting go through here.
    static QSvgRenderer &renderer()
    {
        static QSvgRenderer r(QString::fromLatin1(OrvelaWatch::kMarkAsset));
        return r;
    }
};

QWidget *loadingNow()
{
    QWidget *w = columnWidget(nullptr, 26, 26);
    w->setObjectName(QStringLiteral("watchLoading"));
    w->setAccessibleName(L10n::tr("Loading"));
    auto *s = new Spinner(orange(), w, 20);
    col(w)->addWidget(s, 0, Qt::AlignHCenter);
    return w;
}

// The icon's name is also kept as a property, since the picture itself does not tell which icon
// was chosen. The accessible name on the container carries the whole message.
QWidget *emptyNote(const QString &icon, const QString &text)
{
    QWidget *w = columnWidget(nullptr, 14, 14);
    w->setObjectName(QStringLiteral("watchEmpty"));
    w->setAccessibleName(text);
    w->setProperty("icone", icon);
    col(w)->addWidget(iconLabel(icon, 20, branco(0.4)), 0, Qt::AlignHCenter);
    col(w)->addSpacing(7);
    col(w)->addWidget(new PulsoLabel(text, corpo(11.5), branco(0.6), Qt::AlignHCenter, 3));
    return w;
}

// The stretches at both ends keep icon, count and label centred as one group. The count has a
// fixed size policy and the label may shrink below its hint, so in a narrow row the words give way
// before the number does.
QWidget *footer(const QString &icon, const QString &count, const QString &label)
{
    auto *w = new QWidget;
    w->setObjectName(QStringLiteral("watchFooter"));
    w->setAccessibleName(count + QLatin1Char(' ') + label);
    w->setAttribute(Qt::WA_TranslucentBackground);
    auto *row = new QHBoxLayout(w);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    row->addStretch(1);
    row->addWidget(iconLabel(icon, 11, branco(0.45)));
    row->addSpacing(5);
    auto *n = new PulsoLabel(count, numero(10.5, QFont::Bold), branco(0.7), Qt::AlignLeft);
    n->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    row->addWidget(n);
    row->addSpacing(4);
    auto *l = new PulsoLabel(label, corpo(10.5), branco(0.45), Qt::AlignLeft);
    l->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Preferred);
    row->addWidget(l);
    row->addStretch(1);
    return w;
}

// Text that does not parse falls back to the watch's own day, so the formatters still get a usable
// date.
QDate dayOf(const QString &day, const QDateTime &watch)
{
    const QDate d = QDate::fromString(day, QStringLiteral("yyyy-MM-dd"));
    return d.isValid() ? d : watch.date();
}

// The block for the next item: heading with countdown, time range, title with room, and the date
// if it is not today. The countdown, the end time and the room are each optional and leave no gap
// or separator behind when absent.
QWidget *isSoon(const ItemDoPulso &item, const QDateTime &watch)
{
    QWidget *w = columnWidget();
    w->setObjectName(QStringLiteral("watchNext"));
    const auto count = contagemCurta(minutosAte(item, watch));
    QString band = Hora::mostrar(item.inicio);
    // The character is an en dash, giving start–end. An item without an end shows its start alone.
    if (item.fim)
        band += QChar(0x2013) + Hora::mostrar(*item.fim);
    QString sub = item.titulo;
    if (item.sala)
        sub += QStringLiteral(" · ") + *item.sala;

    auto *header = new QWidget(w);
    header->setAttribute(Qt::WA_TranslucentBackground);
    auto *row = new QHBoxLayout(header);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    row->addStretch(1);
    auto *title = new PulsoLabel(L10n::tr("Next up").toUpper(), titleFont(L10n::tr("Next up")), orange(), Qt::AlignHCenter);
    title->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Preferred);
    row->addWidget(title);
    if (count) {
        row->addSpacing(6);
        row->addWidget(new PilulaDeContagem(*count), 0, Qt::AlignVCenter);
    }
    row->addStretch(1);
    col(w)->addWidget(header);
    col(w)->addSpacing(5);

    QFont big = corpo(27, QFont::Bold);
    big.setLetterSpacing(QFont::AbsoluteSpacing, -0.5);
    auto *range = new PulsoLabel(band, big, Qt::white, Qt::AlignHCenter);
    range->setObjectName(QStringLiteral("watchNextTime"));
    range->setShrinkToFit(true);
    col(w)->addWidget(range);
    col(w)->addSpacing(4);
    auto *subtitle = new PulsoLabel(sub, corpo(12.5, QFont::Medium), item.pendente ? orange() : branco(0.92),
                                       Qt::AlignHCenter, 2);
    subtitle->setObjectName(QStringLiteral("watchNextTitle"));
    col(w)->addWidget(subtitle);
    // The day is named only when it differs from the watch's current one; without this line an
    // item of a later day would look like one of today.
    if (item.dia != diaISO(watch)) {
        col(w)->addSpacing(3);
        auto *date = new PulsoLabel(DateFormat::format(dayOf(item.dia, watch), QStringLiteral("EEE d MMM")),
                                       corpo(10.5), branco(0.5), Qt::AlignHCenter);
        date->setObjectName(QStringLiteral("watchNextDate"));
        col(w)->addWidget(date);
    }
    // The name repeats the whole block as one sentence, built from the same strings as the labels
    // so that the spoken and the visible text agree.
    w->setAccessibleName(L10n::tr("Next up") + QStringLiteral(": ") + band + QStringLiteral(", ") + sub
                         + (count ? QStringLiteral(", ") + *count : QString()));
    w->setProperty("contagem", count.value_or(QString()));
    return w;
}

// A counter card of the Your day face.
class Card : public QWidget
{
public:
    // The height adds up what paintEvent() draws: 8 px above, 19 for the number, 2 between, the
    // label's line, 8 below and 2 more. A label line of 12.4 px rounds up to 13 and gives 52 px in
    // all. Change these numbers together with the rectangles in paintEvent(), which repeat them.
    Card(int count, const QString &label, const QColor &colour) : m_count(count), m_label(label), m_colour(colour)
    {
        setObjectName(QStringLiteral("watchCard"));
        setAccessibleName(QString::number(count) + QLatin1Char(' ') + label);
        setProperty("count", count);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        setFixedHeight(8 + 19 + 2 + int(std::ceil(QFontMetricsF(corpo(9.5)).height())) + 8 + 2);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // Insetting by half a pixel puts the 1 px border on pixel centres and keeps all of it
        // inside the widget; on the bare rectangle, half of the stroke would fall outside and be
        // clipped.
        const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        QLinearGradient g(r.topLeft(), r.bottomLeft());
        QColor a = m_colour, b = m_colour, border = m_colour;
        a.setAlphaF(0.14f);
        b.setAlphaF(0.04f);
        border.setAlphaF(0.22f);
        g.setColorAt(0, a);
        g.setColorAt(1, b);
        p.setBrush(g);
        p.setPen(QPen(border, 1));
        p.drawRoundedRect(r, 14, 14);
        QFont f(QString::fromLatin1(kBodyFontFamily));
        f.setPixelSize(19);
        f.setWeight(QFont::Bold);
        p.setFont(f);
        p.setPen(m_colour);
        p.drawText(QRectF(4, 8, width() - 8, 20), Qt::AlignCenter, QString::number(m_count));
        const QFont lf = corpo(9.5);
        const QFontMetricsF fm(lf);
        p.setFont(lf);
        p.setPen(branco(0.55));
        // The label starts at 29 px, just under the number's rectangle, which ends at 28. It is
        // shortened with an ellipsis to the same width it is drawn in, leaving 4 px on each side.
        p.drawText(QRectF(4, 8 + 19 + 2, width() - 8, fm.height() + 1), Qt::AlignCenter,
                   fm.elidedText(m_label, Qt::ElideRight, width() - 8));
    }

private:
    int m_count;
    QString m_label;
    QColor m_colour;
};

// One alert: a dot (glowing orange while unread), the title and when it came.
class NoticeLine : public QWidget
{
public:
    // The left margin of 14 px is the room for the dot, 6 px across, plus 8 px before the text;
    // the dot is no child widget but is drawn by paintEvent(). Since only colour and weight show
    // the unread state, the accessible name says it in words.
    explicit NoticeLine(const WatchNotice &notice)
    {
        setObjectName(QStringLiteral("watchAlertRow"));
        setAttribute(Qt::WA_TranslucentBackground);
        m_read = notice.isRead;
        setProperty("lido", m_read);
        const QString title = ServiceText::inStoredOrder(notice.title);
        auto *row = new QHBoxLayout(this);
        row->setContentsMargins(6 + 8, 4, 0, 4);
        auto *c = new QVBoxLayout;
        c->setSpacing(0);
        c->addWidget(new PulsoLabel(title, corpo(11.5, m_read ? QFont::Normal : QFont::DemiBold),
                                       branco(m_read ? 0.55 : 0.95), Qt::AlignLeft, 2));
        // Stays empty for a notice without a creation time, which then gets no time line and no
        // trailing comma in its accessible name.
        QString when;
        if (notice.createdAt) {
            // On the watch's one clock, like every other time the watch shows.
            const QDateTime created = onWatchClock(*notice.createdAt);
            when = Hora::diaDaSemanaCurto(created.date()) + QLatin1Char(' ') + Hora::mostrar(horaISO(created));
            c->addWidget(new PulsoLabel(when, numero(9.5), branco(0.33), Qt::AlignLeft));
        }
        row->addLayout(c, 1);
        setAccessibleName(title + (when.isEmpty() ? QString() : QStringLiteral(", ") + when)
                          + (m_read ? QString() : QStringLiteral(", ") + L10n::tr("unread")));
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // The centre of the dot: x is its radius, so it touches the left edge, and y is the row's
        // 4 px top margin plus 4 plus the radius, which is 11 and sets it beside the title's first
        // line.
        const QPointF at(3, 4 + 4 + 3);
        p.setPen(Qt::NoPen);
        if (!m_read) {
            QRadialGradient g(at, 9);
            // The fade begins at 0.3 of 9 px, that is 2.7 px, just inside the 3 px dot painted
            // over it, so the glow seems to come out of the dot's edge.
            g.setColorAt(0.3, orange(0.45));
            g.setColorAt(1, orange(0));
            p.setBrush(g);
            p.drawEllipse(at, 9, 9);
        }
        p.setBrush(m_read ? branco(0.18) : orange());
        p.drawEllipse(at, 3, 3);
    }

private:
    bool m_read = false;
};

// The arrow and the tap go together: a chip gets both only if the item has actions and the caller
// gave a callback. The lambda holds copies of the callback and the item pointer because the tap
// comes long after this function has returned.
ChipDoPulso *itemChip(const ItemPtr &item, const QString &detail, const std::function<void(ItemPtr)> &aoTocar)
{
    ChipDoPulso::Fields c;
    c.rotulo = item->titulo;
    c.detalhe = detail;
    c.cor = Faces::itemColour(*item);
    if (item->temAcoes() && aoTocar) {
        c.seta = true;
        c.aoTocar = [aoTocar, item] { aoTocar(item); };
    }
    return new ChipDoPulso(c);
}

} // namespace

namespace Faces {

// The order matters: a pending room item is orange, not blue, because the pending test comes
// first.
QColor itemColour(const ItemDoPulso &item)
{
    if (item.pendente)
        return orange();
    if (item.ehSala())
        return blue();
    return branco(0.35);
}

// The failure flag counts only when there is a pulso but no next item in it. An item that is still
// known is shown even after a failed load, and an absent pulso shows the spinner whatever the flag
// says.
QWidget *agora(bool agendaFailed, const std::optional<Pulso> &pulso, const QDateTime &watch, int roomsInUse)
{
    if (!pulso)
        return loadingNow();
    QWidget *w = columnWidget();
    w->setObjectName(QStringLiteral("watchNowFace"));
    col(w)->addWidget(new Mark(21), 0, Qt::AlignHCenter);
    col(w)->addSpacing(6);
    const QString line = DateFormat::format(watch.date(), QStringLiteral("EEE d MMM"))
                         + QStringLiteral(" · ") + Hora::mostrar(horaISO(watch));
    auto *clock = new PulsoLabel(line, numero(10.5), branco(0.5), Qt::AlignHCenter);
    clock->setObjectName(QStringLiteral("watchClockLine"));
    col(w)->addWidget(clock);
    col(w)->addSpacing(12);
    if (const ItemPtr next = proximoDoPulso(*pulso, watch))
        col(w)->addWidget(isSoon(*next, watch));
    else if (agendaFailed)
        col(w)->addWidget(emptyNote(QStringLiteral("cloud_off"), L10n::tr("Could not load this section.")));
    else
        col(w)->addWidget(emptyNote(QStringLiteral("done_all"), L10n::tr("Nothing today.")));
    // With zero rooms in use the footer and its gap are left out altogether.
    if (roomsInUse > 0) {
        col(w)->addSpacing(10);
        col(w)->addWidget(footer(QStringLiteral("meeting_room"), QString::number(roomsInUse), L10n::tr("Rooms in use")));
    }
    return w;
}

// Shows today's items by their start time. On a day without any, it says so and lists up to four
// items of later days instead; if there are none of those either, the note stands alone.
QList<QWidget *> hoje(const std::function<void(ItemPtr)> &onPlayItem, const std::optional<Pulso> &pulso,
                      const QDateTime &watch)
{
    if (!pulso)
        return {loadingNow()};
    QList<QWidget *> out;
    const QList<ItemPtr> day = doDia(*pulso, watch);
    if (!day.isEmpty()) {
        for (const ItemPtr &i : day)
            out << itemChip(i, Hora::mostrar(i->inicio), onPlayItem);
        return out;
    }
    const QString todayIso = diaISO(watch);
    QList<ItemPtr> coming;
    // The days are compared as text, which matches calendar order because year, month and day are
    // zero-padded and in that order. The first four later items are taken in the order tudo()
    // gives them, with no sorting here, so of six only the first four appear.
    for (const ItemPtr &i : pulso->tudo())
        if (i->dia > todayIso && coming.size() < 4)
            coming << i;
    if (coming.isEmpty())
        return {emptyNote(QStringLiteral("done_all"), L10n::tr("Nothing today."))};
    auto *none = new PulsoLabel(L10n::tr("Nothing today."), corpo(10.5), branco(0.45), Qt::AlignHCenter);
    none->setObjectName(QStringLiteral("watchNothingToday"));
    out << none;
    auto *gap = new QWidget;
    gap->setFixedHeight(8);
    out << gap;
    // These items are not today's, so the weekday goes before the time.
    for (const ItemPtr &i : coming)
        out << itemChip(i, Hora::diaDaSemanaCurto(dayOf(i->dia, watch)) + QStringLiteral(" · ") + Hora::mostrar(i->inicio),
                          onPlayItem);
    return out;
}

// An empty list is treated as a failed load, not as a building without rooms; an absent list is
// still loading.
QList<QWidget *> salas(const std::function<void(const SalaDoPulso &)> &onPlayRoom, const QDateTime &watch,
                       const std::optional<QList<SalaDoPulso>> &itemList)
{
    if (!itemList)
        return {loadingNow()};
    if (itemList->isEmpty())
        return {emptyNote(QStringLiteral("cloud_off"), L10n::tr("Could not load this section."))};
    // Read once, so that every chip and the total below judge the rooms at the same moment.
    const QString agora = horaISO(watch);
    QList<QWidget *> out;
    int freeList = 0;
    for (const SalaDoPulso &s : *itemList) {
        ChipDoPulso::Fields c;
        c.rotulo = s.rotulo;
        // A value here means the room is taken now and holds the time it ends. The visible detail
        // is just an arrow and a time, so the spoken detail puts it into words.
        if (const auto ate = s.ocupadaAte(agora)) {
            c.detalhe = QStringLiteral("→ ") + Hora::mostrar(*ate);
            c.spokenDetail = L10n::trArgs(QStringLiteral("In use until %s"), {Hora::mostrar(*ate)});
            c.cor = orange();
        } else {
            // No value means that no end to the free time is known: the chip then says just
            // "Free", which needs no separate spoken wording.
            const auto free = s.livreAte(agora);
            c.detalhe = free ? Hora::mostrar(*free) : L10n::tr("Free");
            if (free)
                c.spokenDetail = L10n::trArgs(QStringLiteral("Free until %s"), {Hora::mostrar(*free)});
            c.cor = green();
            ++freeList;
        }
        // The arrow stays only if a tap leads somewhere. The room is captured by copy, as `s`
        // refers to an element of the caller's list, which may be gone by the time of the tap.
        c.seta = true;
        if (onPlayRoom)
            c.aoTocar = [onPlayRoom, s] { onPlayRoom(s); };
        else
            c.seta = false;
        out << new ChipDoPulso(c);
    }
    auto *gap = new QWidget;
    gap->setFixedHeight(8);
    out << gap;
    auto *total = new PulsoLabel(QString::number(freeList) + QLatin1Char(' ') + L10n::tr("Free"), corpo(10.5),
                                    green(0.75), Qt::AlignHCenter);
    total->setObjectName(QStringLiteral("watchFreeRooms"));
    out << total;
    return out;
}

// The unread count comes separately from the list and alone decides whether the button appears, so
// it can show even when the listed rows are all read.
QList<QWidget *> avisos(const std::function<void()> &markAll, const std::optional<QList<WatchNotice>> &itemList, int unread)
{
    if (!itemList)
        return {loadingNow()};
    if (itemList->isEmpty())
        return {emptyNote(QStringLiteral("notifications_none"), L10n::tr("All caught up!"))};
    QList<QWidget *> out;
    // At most eight rows are made: of twelve notices, those at 0 to 7. The explicit int is needed
    // because size() returns a wider type.
    for (int i = 0; i < std::min<int>(8, int(itemList->size())); ++i)
        out << new NoticeLine(itemList->at(i));
    if (unread > 0) {
        auto *gap = new QWidget;
        gap->setFixedHeight(6);
        out << gap;
        ChipDoPulso::Fields c;
        c.rotulo = L10n::tr("Mark all as read");
        c.icone = QStringLiteral("done_all");
        c.compacto = true;
        c.aoTocar = markAll;
        // The holder lets the chip keep its own width in the middle; put straight into the list,
        // it would be laid out like the full-width rows.
        auto *holder = new QWidget;
        holder->setAttribute(Qt::WA_TranslucentBackground);
        auto *row = new QHBoxLayout(holder);
        row->setContentsMargins(0, 0, 0, 0);
        auto *chip = new ChipDoPulso(c);
        chip->setObjectName(QStringLiteral("watchMarkAllRead"));
        row->addWidget(chip, 0, Qt::AlignHCenter);
        out << holder;
    }
    return out;
}

QList<QWidget *> resumo(const std::function<void()> &openMenu, const std::optional<WatchSummary> &flowData)
{
    if (!flowData)
        return {loadingNow()};
    // Puts two cards side by side with equal stretch, so they share the width evenly: in 206 px,
    // less the 6 px gap, each gets 100. Adding them to the layout also makes the new widget their
    // parent, so they are deleted with it.
    const auto rowLine = [](QWidget *a, QWidget *b) {
        auto *w = new QWidget;
        w->setAttribute(Qt::WA_TranslucentBackground);
        auto *row = new QHBoxLayout(w);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(6);
        row->addWidget(a, 1);
        row->addWidget(b, 1);
        return w;
    };
    QList<QWidget *> out;
    out << rowLine(new Card(flowData->freeRooms, L10n::tr("Free"), green()),
                 new Card(flowData->meetings, L10n::tr("Meeting"), blue()));
    auto *gap = new QWidget;
    gap->setFixedHeight(6);
    out << gap;
    out << rowLine(new Card(flowData->waiting, L10n::trIn(QStringLiteral("watch"), QStringLiteral("Pending")), orange()),
                 new Card(flowData->people, L10n::tr("At Orvela"), Qt::white));
    auto *gap2 = new QWidget;
    gap2->setFixedHeight(10);
    out << gap2;
    ChipDoPulso::Fields menu;
    menu.rotulo = L10n::tr("Menu");
    menu.icone = QStringLiteral("menu");
    menu.seta = true;
    menu.aoTocar = openMenu;
    auto *chip = new ChipDoPulso(menu);
    chip->setObjectName(QStringLiteral("watchMenuChip"));
    out << chip;
    return out;
}

} // namespace Faces
