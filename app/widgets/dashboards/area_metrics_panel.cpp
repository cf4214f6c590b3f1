/*
 * Shows a panel of per-area work and rating figures for a chosen period. The constructor builds a
 * fixed header with the period chips, then an empty slot that render() fills. Picking a chip,
 * retrying or reloading starts _carregar(), which marks the panel as loading, awaits the service,
 * stores the reply and calls render() again. render() discards the previous body and builds a new
 * one for the state currentState() derives from the loading flag, the failed flag and the stored
 * areas. A request counter lets a late reply be recognised and dropped, so the stored reply comes
 * from the newest request that succeeded.
 */
#include "widgets/dashboards/area_metrics_panel.h"

#include "app_start.h"
#include "l10n/l10n.h"
#include "services/api_service.h"
#include "services/areas/approval_areas.h"
#include "widgets/common/icon.h"
#include "widgets/common/roving_focus.h"
#include "widgets/common/spinner.h"
#include "widgets/dashboards/clipped_label.h"
#include "widgets/dashboards/dashboard_blocks.h"
#include "widgets/dashboards/dashboard_chip.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QVBoxLayout>

#include <cmath>

namespace Dashboards {

namespace {

// The two arrays are read by the same index, and m_chips is filled in that order too: index 2 is
// 180 days, the chip "6m" and m_chips[2]. A change to one array has to be made in the other, and
// in the count of the loop that creates the chips.
constexpr int kDays[] = {30, 90, 180, 365};
constexpr const char *kChips[] = {"30d", "90d", "6m", "1y"};

// Plain text keeps Qt from reading markup in a translated or server-sent string. Sizes are rounded
// to whole pixels with halves going up, so 13.5 gives 14 and 12.5 gives 13.
QLabel *textLabel(const QString &t, double px, int peso, const QColor &c, QWidget *parent)
{
    auto *l = new QLabel(t, parent);
    l->setTextFormat(Qt::PlainText);
    QFont f = l->font();
    f.setPixelSize(int(std::lround(px)));
    f.setWeight(QFont::Weight(peso));
    l->setFont(f);
    textColour(l, c);
    return l;
}

// A 5-high progress bar with round ends.
class SignOffBar : public QWidget
{
public:
    SignOffBar(double contrastRatio, QColor track, QWidget *parent)
        : QWidget(parent), m_ratio(contrastRatio), m_track(track)
    {
        setFixedHeight(5);
    }
    double contrastRatio() const { return m_ratio; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(m_track);
        p.drawRoundedRect(QRectF(rect()), 2.5, 2.5);
        // The width uses the ratio clamped to 0..1, so more sign-offs than people involved still
        // fills just the bar. At 200 wide, 3 of 4 gives 0.75 and a fill of 150.
        const double w = std::clamp(m_ratio, 0.0, 1.0) * width();
        if (w > 0) {
            // The colour is chosen from the unclamped ratio and turns green from 0.99 up: 99 of
            // 100 is green, 98 of 100 is orange.
            p.setBrush(colour(m_ratio >= 0.99 ? kGreen : kOrange));
            p.drawRoundedRect(QRectF(0, 0, w, height()), 2.5, 2.5);
        }
    }

private:
    double m_ratio;
    QColor m_track;
};

// The NPS split: promoters, passives and detractors in proportion, round ends.
class NpsBar : public QWidget
{
public:
    NpsBar(int p, int q, int d, QColor passive, QWidget *parent)
        : QWidget(parent), m_p(p), m_q(q), m_d(d), m_passive(passive)
    {
        setFixedHeight(6);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        // Held as a double so that n / total below is not an integer division, which would give 0
        // for any part smaller than the whole. With no ratings the function leaves before
        // dividing.
        const double total = m_p + m_q + m_d;
        if (total <= 0)
            return;
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // The parts are plain rectangles laid edge to edge. Clipping them to one rounded shape
        // rounds the two outer ends and leaves the joins between colours straight.
        QPainterPath clip;
        clip.addRoundedRect(QRectF(rect()), 3, 3);
        p.setClipPath(clip);
        double x = 0;
        const std::pair<int, QColor> parts[] = {{m_p, colour(kGreen)}, {m_q, m_passive}, {m_d, colour(kRed)}};
        for (const auto &[n, c] : parts) {
            if (n <= 0)
                continue;
            // Counts of 6, 3 and 1 on a bar 200 wide give parts of 120, 60 and 20, and x carries
            // the left edge from one part to the next.
            const double w = n / total * width();
            p.fillRect(QRectF(x, 0, w, height()), c);
            x += w;
        }
    }

private:
    int m_p, m_q, m_d;
    QColor m_passive;
};

} // namespace

// Returns 0 when nobody is involved, which avoids a division by zero and leaves the bar unfilled.
// 3 of 4 gives 0.75; the result can pass 1, and SignOffBar clamps it when painting.
double AreaMetricsPanel::contrastRatio(int signedOff, int involved)
{
    return involved < 1 ? 0.0 : double(signedOff) / double(involved);
}

// The header is built once and later only recoloured or retranslated in place, which is why its
// labels carry object names. m_body has to exist before render() runs, because render() adds the
// new body to it. The first load starts last, when the chips and the body are ready to be changed
// by it.
AreaMetricsPanel::AreaMetricsPanel(bool dark, QWidget *parent) : QWidget(parent), m_dark(dark)
{
    setObjectName(QStringLiteral("areaMetricsPanel"));
    setAccessibleName(L10n::tr(QStringLiteral("Team performance and NPS")));
    const Tones t = Tones::de(dark);
    auto *col = new QVBoxLayout(this);
    col->setContentsMargins(18, 18, 18, 18);
    col->setSpacing(0);
    auto *head = new QHBoxLayout;
    head->setSpacing(6);
    auto *titles = new QVBoxLayout;
    titles->setSpacing(2);
    auto *title = textLabel(L10n::tr(QStringLiteral("Team performance and NPS")), 16, QFont::Bold, t.text, this);
    QFont tf = title->font();
    tf.setLetterSpacing(QFont::AbsoluteSpacing, -0.3);
    title->setFont(tf);
    title->setWordWrap(true);
    title->setObjectName(QStringLiteral("areaMetricsTitle"));
    titles->addWidget(title);
    auto *sub = textLabel(L10n::tr(QStringLiteral("Effort measured from the system, quality from post-event ratings.")), 12,
                      QFont::Normal, t.secondary, this);
    sub->setWordWrap(true);
    sub->setObjectName(QStringLiteral("areaMetricsSubtitle"));
    titles->addWidget(sub);
    head->addLayout(titles, 1);
    for (int i = 0; i < 4; ++i) {
        auto *chip = new DashboardChip(dark, QString::fromLatin1(kChips[i]), {}, this, true);
        chip->setObjectName(QStringLiteral("areaPeriodChip_%1").arg(kDays[i]));
        // The chip is named by what it shows ("6m"), so a voice command that reads the
        // screen reaches it; the long form is its description.
        chip->setAccessibleDescription(L10n::trArgs(QStringLiteral("Last %s days"), {kDays[i]}));
        chip->setSelected(kDays[i] == m_days);
        const int d = kDays[i];
        connect(chip, &QAbstractButton::clicked, this, [this, d] { pickDays(d); });
        head->addWidget(chip, 0, Qt::AlignTop);
        m_chips.append(chip);
    }
    // Each period asks the service for the metrics again: the arrows only move along
    // the chips, and Space or Enter picks one.
    m_periods = new RovingFocus(this);
    m_periods->setItems(QList<QWidget *>(m_chips.cbegin(), m_chips.cend()));
    // Puts the keyboard stop on the chip that is already selected, so tabbing into the row lands
    // on the current period rather than on another chip.
    for (int i = 0; i < m_chips.size(); ++i)
        if (kDays[i] == m_days)
            m_periods->setStop(m_chips[i]);
    col->addLayout(head);
    col->addSpacing(16);
    m_body = new QVBoxLayout;
    m_body->setContentsMargins(0, 0, 0, 0);
    col->addLayout(m_body);
    render();
    AppStart::runDetached(_carregar());
}

// The order of the tests matters. m_areas still holds the previous cards during a load and after a
// failed one, so both flags are checked before it; testing the list first would present old
// figures as the current period's.
AreaMetricsPanel::Situation AreaMetricsPanel::currentState() const
{
    if (m_loading)
        return Situation::loadingNow;
    if (m_failed)
        return Situation::failed;
    return m_areas.isEmpty() ? Situation::empty : Situation::showing;
}

// m_days must change before the load starts, since _carregar() reads it when it makes the request.
// A request already under way is not cancelled: its reply is dropped on arrival by the counter.
// Picking the chip that is already selected loads the period again.
void AreaMetricsPanel::pickDays(int days)
{
    m_days = days;
    for (int i = 0; i < m_chips.size(); ++i) {
        m_chips[i]->setSelected(kDays[i] == days);
        if (kDays[i] == days)
            m_periods->setStop(m_chips[i]);
    }
    AppStart::runDetached(_carregar());
}

// Header texts are replaced in place, while the body's texts are translated as render() rebuilds
// it from the stored reply, without asking the service again. The chips' visible texts stay as
// they are; their spoken descriptions change.
void AreaMetricsPanel::retranslate()
{
    for (int i = 0; i < m_chips.size(); ++i)
        m_chips[i]->setAccessibleDescription(L10n::trArgs(QStringLiteral("Last %s days"), {kDays[i]}));
    if (auto *t = findChild<QLabel *>(QStringLiteral("areaMetricsTitle")))
        t->setText(L10n::tr(QStringLiteral("Team performance and NPS")));
    if (auto *s = findChild<QLabel *>(QStringLiteral("areaMetricsSubtitle")))
        s->setText(L10n::tr(QStringLiteral("Effort measured from the system, quality from post-event ratings.")));
    setAccessibleName(L10n::tr(QStringLiteral("Team performance and NPS")));
    render();
}

void AreaMetricsPanel::setTheme(bool dark)
{
    if (dark == m_dark)
        return;
    // Set before render(), which takes its colours from m_dark. The local lambda named colour
    // hides the free function of that name for the rest of this method.
    m_dark = dark;
    const Tones t = Tones::de(dark);
    const auto colour = [](QLabel *label, const QColor &c) {
        if (!label)
            return;
        textColour(label, c);
    };
    colour(findChild<QLabel *>(QStringLiteral("areaMetricsTitle")), t.text);
    colour(findChild<QLabel *>(QStringLiteral("areaMetricsSubtitle")), t.secondary);
    for (DashboardChip *chip : std::as_const(m_chips))
        chip->setDark(dark);
    render();
    // The panel's own background and outline are drawn in paintEvent(), so they need a repaint
    // besides the rebuilt body.
    update();
}

void AreaMetricsPanel::reload()
{
    AppStart::runDetached(_carregar());
}

// Loads the metrics for m_days and brings the panel to its failed, empty or showing state. The
// panel may be destroyed or asked for another period while the reply is awaited, so after the wait
// no member is touched until self and the request number have been checked.
QCoro::Task<void> AreaMetricsPanel::_carregar()
{
    QPointer<AreaMetricsPanel> self(this);
    // Keeps this call's number in a local while m_request moves on with later calls. If call 2 is
    // still waiting when call 3 starts, its reply finds m_request at 3 and leaves without changing
    // anything.
    const int request = ++m_request;
    m_loading = true;
    m_failed = false;
    // The cards shown belong to the chip chosen before: they go at once, so no figure
    // reads as the new period's, and the spinner holds their height while the next
    // period loads, so the page keeps its place instead of folding and jumping back.
    const int heldHeight = m_content && m_content->property("mostraCartoes").toBool() ? m_content->height() : 0;
    render();
    // render() has just replaced m_content, so this sets the minimum on the spinner's widget. The
    // old height had to be read before that call. It is zero unless the body replaced was showing
    // cards, as the property is set in that state alone.
    if (heldHeight > 0)
        m_content->setMinimumHeight(heldHeight);
    std::optional<PanelAnswer> answer;
    try {
        const QByteArray text = co_await ApiService::instance().getAreaMetricsText(m_days);
        answer = PanelAnswer::read(text);
        const QJsonValue areas = answer->map().value(QStringLiteral("areas"));
        // A missing or null "areas" is accepted and ends as the empty state. Another type, such as
        // a string or an object, counts as a failed load.
        if (!areas.isArray() && !areas.isNull() && !areas.isUndefined())
            answer.reset();
    } catch (...) {
        answer.reset();
    }
    // Only the newest request may change the panel: the cards belong to the chip shown.
    if (!self || request != m_request)
        co_return;
    m_loading = false;
    if (!answer) {
        m_failed = true;
    } else {
        // The reply and the list taken from it are replaced together, because cardPolo() uses a
        // position in m_areas as an index into m_answer. After a failure both keep their earlier
        // contents, which currentState() keeps out of view.
        m_answer = *answer;
        m_areas = itemList(answer->map(), QStringLiteral("areas"));
    }
    render();
    // Sent after render(), so a listener finds the new body in place. It follows a failed load as
    // well as a good one, but not a reply that was dropped.
    Q_EMIT finishedLoading();
}

void AreaMetricsPanel::resizeEvent(QResizeEvent *e)
{
    QWidget::resizeEvent(e);
    // 36 is the left and right margins of 18 each. A panel 857 wide leaves 821 and puts the cards
    // side by side; at 856 they are stacked.
    const bool side = width() - 36 > 820;
    if (side != m_sideBySide) {
        m_sideBySide = side;
        // The body is rebuilt only when the width crosses the limit while cards are shown. The
        // other states look the same in both arrangements, and render() works the arrangement out
        // again when it next builds cards.
        if (currentState() == Situation::showing)
            render();
    }
}

void AreaMetricsPanel::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const Tones t = Tones::de(m_dark);
    p.setPen(QPen(t.rowLine, 1));
    p.setBrush(m_dark ? colour(0xFF18181B) : QColor(Qt::white));
    // A line one pixel wide is centred on its path, so moving the path in by half a pixel keeps
    // the whole outline inside the widget.
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 16, 16);
}

// Replaces the body with one built for the current state. The old body is hidden at once but
// deleted later, because the call can come from its own Retry button: the click runs reload(),
// _carregar() and then this method, and deleting the button there would destroy it while it is
// still sending its signal.
void AreaMetricsPanel::render()
{
    if (m_content) {
        m_content->hide();
        m_content->deleteLater();
    }
    const Tones t = Tones::de(m_dark);
    m_content = new QWidget(this);
    m_content->setObjectName(QStringLiteral("areaMetricsBody"));
    auto *col = new QVBoxLayout(m_content);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    switch (currentState()) {
    case Situation::loadingNow: {
        auto *sp = new Spinner(t.text, m_content, 24);
        sp->setObjectName(QStringLiteral("areaMetricsSpinner"));
        sp->setAccessibleName(L10n::tr(QStringLiteral("Loading")));
        col->addSpacing(28);
        col->addWidget(sp, 0, Qt::AlignHCenter);
        col->addSpacing(28);
        break;
    }
    case Situation::failed: {
        auto *row = new QHBoxLayout;
        row->setSpacing(8);
        row->addWidget(Icon::label(QStringLiteral("cloud_off"), 18, t.secondary, m_content));
        auto *msg = textLabel(L10n::tr(QStringLiteral("Could not load this section.")), 13.5, QFont::Normal, t.secondary,
                          m_content);
        msg->setObjectName(QStringLiteral("areaMetricsError"));
        msg->setAccessibleDescription(QStringLiteral("alert"));
        row->addWidget(msg, 1);
        auto *retry = new DashboardTextButton(m_dark, {}, m_content, t.text, true);
        retry->setObjectName(QStringLiteral("areaMetricsRetry"));
        retry->setButtonText(L10n::tr(QStringLiteral("Retry")));
        connect(retry, &QAbstractButton::clicked, this, &AreaMetricsPanel::reload);
        row->addWidget(retry);
        col->addSpacing(22);
        col->addLayout(row);
        col->addSpacing(22);
        break;
    }
    case Situation::empty: {
        auto *msg = textLabel(L10n::tr(QStringLiteral("No data for this period yet.")), 13.5, QFont::Normal, t.secondary,
                          m_content);
        msg->setObjectName(QStringLiteral("areaMetricsEmpty"));
        col->addSpacing(22);
        col->addWidget(msg);
        col->addSpacing(22);
        break;
    }
    case Situation::showing: {
        // Marks this body as holding cards. _carregar() reads the mark to decide whether its
        // height is worth keeping during the next load.
        m_content->setProperty("mostraCartoes", true);
        m_sideBySide = width() - 36 > 820;
        QList<QWidget *> cards;
        for (int i = 0; i < m_areas.size(); ++i)
            cards.append(cardPolo(m_areas[i], i));
        if (m_sideBySide) {
            if (QWidget *row = equalHeightRow(cards, 12, m_content))
                col->addWidget(row);
        } else {
            for (QWidget *c : std::as_const(cards)) {
                col->addWidget(c);
                col->addSpacing(10);
            }
        }
        break;
    }
    }
    m_body->addWidget(m_content);
    // Shown now, not on the layout's later turn: a layout pass in between would find the
    // panel empty and fold the page above the reader's scroll place.
    m_content->show();
}

// Builds the card for one area. itemIndex must be the area's position in the reply's "areas"
// array, since two of the figures are looked up by path in m_answer rather than in m. The card is
// returned without a parent, and the caller's layout gives it one.
QWidget *AreaMetricsPanel::cardPolo(const QJsonObject &m, int itemIndex)
{
    const std::optional<AreaAprovacao> area = AreaAprovacaoX::doApi(m.value(QStringLiteral("area")).toString());
    auto *card = new QWidget;
    if (!area) {
        // An area this client does not know keeps its place but shows nothing.
        card->setObjectName(QStringLiteral("areaCardEmpty"));
        card->setFixedHeight(0);
        return card;
    }
    const Tones t = Tones::de(m_dark);
    card->setObjectName(QStringLiteral("areaCard_") + m.value(QStringLiteral("area")).toString());
    card->setAttribute(Qt::WA_StyledBackground);
    // The rule names this card by its object name, which must therefore be set first. Without that
    // selector the border and background would pass down to the labels inside the card.
    card->setStyleSheet(QStringLiteral("#%1 { background: %2; border: 1px solid %3; border-radius: 14px; }")
                            .arg(card->objectName(), (m_dark ? colour(0xFF141416) : colour(0xFFF9FAFB)).name(),
                                 t.rowLine.name()));
    const QString nameText = labelOf(*area);
    card->setAccessibleName(nameText);
    auto *col = new QVBoxLayout(card);
    col->setContentsMargins(14, 14, 14, 14);
    col->setSpacing(0);

    const QString icon = *area == AreaAprovacao::business    ? QStringLiteral("insights")
                          : *area == AreaAprovacao::marketing ? QStringLiteral("celebration")
                                                              : QStringLiteral("dashboard_customize");
    auto *cab = new QHBoxLayout;
    cab->setSpacing(7);
    cab->addWidget(Icon::label(icon, 17, t.secondary, card));
    cab->addWidget(new ClippedLabel(nameText, [&] { QFont f = card->font(); f.setPixelSize(14); f.setBold(true); return f; }(),
                                     t.text, card), 1);
    col->addLayout(cab);
    col->addSpacing(12);

    const QJsonObject rating = map(m, QStringLiteral("rating"));
    const QJsonObject nps = map(m, QStringLiteral("nps"));
    auto *npsLine = new QHBoxLayout;
    npsLine->setSpacing(0);
    const std::optional<double> score = real(nps, QStringLiteral("score"));
    const std::uint32_t band = npsBandColour(nps.value(QStringLiteral("band")).toString());
    // The fraction is cut off rather than rounded, so 42.9 shows 42 and -7.6 shows -7. A missing
    // score shows a dash, and a band colour of 0 means the normal text colour is used.
    auto *scoreL = textLabel(score ? QString::number(qint64(std::trunc(*score))) : QStringLiteral("—"), 34, QFont::Medium,
                         band ? colour(band) : t.text, card);
    scoreL->setObjectName(QStringLiteral("npsScore"));
    QFont sf = scoreL->font();
    sf.setFamily(QStringLiteral("HouschkaRoundedAlt"));
    scoreL->setFont(sf);
    npsLine->addWidget(scoreL, 0, Qt::AlignBottom);
    npsLine->addSpacing(6);
    auto *npsL = textLabel(QStringLiteral("NPS"), 11, QFont::ExtraBold, t.secondary, card);
    QFont nf = npsL->font();
    nf.setLetterSpacing(QFont::AbsoluteSpacing, 0.8);
    npsL->setFont(nf);
    // Both labels are aligned by their bottom edges, so the margin lifts the small caption towards
    // the foot of the much larger figure.
    npsL->setContentsMargins(0, 0, 0, 5);
    npsLine->addWidget(npsL, 0, Qt::AlignBottom);
    npsLine->addStretch(1);
    QString ratingText;
    // For the third card the path is areas, 2, rating, average. When nothing is found there, the
    // line says there are no ratings, whatever the count holds.
    const auto media = PanelAnswer(m_answer).asSentText(QStringList{QStringLiteral("areas"), QString::number(itemIndex),
                                                                          QStringLiteral("rating"), QStringLiteral("average")});
    if (!media) {
        ratingText = L10n::tr(QStringLiteral("no ratings"));
    } else {
        const int count = n(rating, QStringLiteral("count"));
        // Only a count of exactly 1 takes the singular; 0 takes the plural. An average of 4.5 with
        // 12 ratings reads "4.5/5 · 12 ratings".
        const QString ratingCount = count == 1 ? L10n::trArgs(QStringLiteral("%s rating"), {count})
                                            : L10n::trArgs(QStringLiteral("%s ratings"), {count});
        ratingText = L10n::trArgs(QStringLiteral("%s/5 · %s"), {*media, ratingCount});
    }
    auto *ratingL = textLabel(ratingText, 11.5, QFont::Normal, t.secondary, card);
    ratingL->setObjectName(QStringLiteral("ratingText"));
    ratingL->setContentsMargins(0, 0, 0, 4);
    npsLine->addWidget(ratingL, 0, Qt::AlignBottom);
    col->addLayout(npsLine);
    col->addSpacing(6);
    col->addWidget(npsBar(nps));
    col->addSpacing(12);

    const int signedOff = n(m, QStringLiteral("signedOff"));
    const int involved = n(m, QStringLiteral("involved"));
    const int pending = n(m, QStringLiteral("pending"));
    auto *assLine = new QHBoxLayout;
    auto *assL = textLabel(L10n::trArgs(QStringLiteral("%s of %s signed off"), {signedOff, involved}), 12, QFont::DemiBold,
                       t.text, card);
    assL->setObjectName(QStringLiteral("signedOffText"));
    assL->setWordWrap(true);
    assLine->addWidget(assL, 1);
    // The open count is taken from the reply, not worked out from the two numbers beside it, and
    // is left out when it is zero.
    if (pending > 0) {
        auto *openText = textLabel(L10n::trArgs(QStringLiteral("%s open"), {pending}), 11.5, QFont::Bold, colour(kOrange), card);
        openText->setObjectName(QStringLiteral("openText"));
        assLine->addWidget(openText);
    }
    col->addLayout(assLine);
    col->addSpacing(6);
    auto *barChart = new SignOffBar(contrastRatio(signedOff, involved), t.rowLine, card);
    barChart->setObjectName(QStringLiteral("signOffBar"));
    // SignOffBar is local to this file, so code elsewhere cannot call its getter. The property
    // makes the same ratio readable through a plain QWidget.
    barChart->setProperty("razao", contrastRatio(signedOff, involved));
    barChart->setAccessibleName(L10n::trArgs(QStringLiteral("%s of %s signed off"), {signedOff, involved}));
    col->addWidget(barChart);
    col->addSpacing(12);

    const auto days = PanelAnswer(m_answer).asSentText(
        QStringList{QStringLiteral("areas"), QString::number(itemIndex), QStringLiteral("avgDaysToSignOff")});
    const QList<QPair<QString, QString>> lines = {
        {L10n::tr(QStringLiteral("Avg. days to sign off")), days.value_or(QStringLiteral("—"))},
        {L10n::tr(QStringLiteral("Checklist items done")), QString::number(n(m, QStringLiteral("checklistItemsDone")))},
        {L10n::tr(QStringLiteral("Change requests raised")), QString::number(n(m, QStringLiteral("changeRequestsRaised")))},
    };
    // Matched to lines by index, so a row added above needs a name here too, or the loop would
    // read past the end of the array.
    static const char *kNames[] = {"avgDaysValue", "checklistValue", "changeRequestsValue"};
    for (int i = 0; i < lines.size(); ++i) {
        auto *row = new QHBoxLayout;
        // A label longer than the card ends in an ellipsis, never mid-word.
        QFont rf = card->font();
        rf.setPixelSize(12);
        auto *label = new ClippedLabel(lines[i].first, rf, t.secondary, card);
        label->setObjectName(QStringLiteral("areaMetricLabel"));
        row->addWidget(label, 1);
        auto *v = textLabel(lines[i].second, 12.5, QFont::Bold, t.text, card);
        v->setObjectName(QString::fromLatin1(kNames[i]));
        row->addWidget(v);
        col->addLayout(row);
        col->addSpacing(5);
    }
    return card;
}

// Returns either a short text, when the three counts add up to zero, or the bar with its counts
// written below. Neither has a parent yet; cardPolo() adds the result to the card's layout, which
// takes it over.
QWidget *AreaMetricsPanel::npsBar(const QJsonObject &nps)
{
    const Tones t = Tones::de(m_dark);
    const int p = n(nps, QStringLiteral("promoters"));
    const int q = n(nps, QStringLiteral("passives"));
    const int d = n(nps, QStringLiteral("detractors"));
    if (p + q + d == 0) {
        auto *l = textLabel(L10n::tr(QStringLiteral("No post-event ratings yet.")), 11, QFont::Normal, t.secondary, nullptr);
        l->setObjectName(QStringLiteral("npsNoRatings"));
        return l;
    }
    auto *w = new QWidget;
    w->setObjectName(QStringLiteral("npsSplit"));
    auto *col = new QVBoxLayout(w);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(5);
    QColor passive = t.secondary;
    // Passives use the secondary text colour at 45% opacity, so they stay fainter than the green
    // and red on either side.
    passive.setAlphaF(0.45);
    auto *barChart = new NpsBar(p, q, d, passive, w);
    const QString summary = L10n::trArgs(QStringLiteral("%s promoters · %s passives · %s detractors"), {p, q, d});
    // The bar is only painted and has no text of its own, so a screen reader is given the same
    // sentence that is shown below it.
    barChart->setAccessibleName(summary);
    col->addWidget(barChart);
    auto *l = textLabel(summary, 10.5, QFont::Normal, t.secondary, w);
    l->setObjectName(QStringLiteral("npsSplitText"));
    // Long in some languages: it wraps rather than being clipped.
    l->setWordWrap(true);
    col->addWidget(l);
    return w;
}

} // namespace Dashboards
