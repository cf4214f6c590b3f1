#include "widgets/bookings/booking_details_panels.h"

#include "l10n/date_format.h"
#include "l10n/date_order.h"
#include "l10n/l10n.h"
#include "services/bookings/attachment_rules.h"
#include "services/booking/engagement_options.h"
#include "services/booking/fit_rules.h"
#include "utils/absolute_url.h"
#include "utils/file_utils.h"
#include "utils/ui/picture_download.h"
#include "utils/url_encoding.h"
#include "widgets/badges/access_badge.h"
#include "widgets/common/adaptive_panel_modal.h"
#include "widgets/common/icon.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QJsonObject>
#include <QJsonDocument>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <QVariantAnimation>

namespace BookingPanels {

namespace {

QColor grey(bool dark)
{
    return dark ? QColor(0xFFA1A1AA) : QColor(0xFF71717A);
}

QColor border(bool dark)
{
    return dark ? QColor(0xFF3F3F46) : QColor(0xFFE4E4E7);
}

QLabel *text(const QString &s, int px, int weight, const QColor &colour, QWidget *parent = nullptr)
{
    auto *l = new QLabel(s, parent);
    l->setTextFormat(Qt::PlainText);
    QFont f = l->font();
    f.setPixelSize(px);
    f.setWeight(QFont::Weight(weight));
    l->setFont(f);
    if (colour.isValid())
        l->setStyleSheet(QStringLiteral("color:%1;background:transparent;").arg(colour.name(QColor::HexArgb)));
    return l;
}

// Lays children left to right and wraps them onto new lines, `gap` apart both ways.
class Wrap : public QWidget
{
public:
    Wrap(int gap, QWidget *parent = nullptr) : QWidget(parent), m_gap(gap) {}
    void addItem(QWidget *w)
    {
        w->setParent(this);
        m_items << w;
        updateGeometry();
    }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override { return place(width, false); }
    QSize sizeHint() const override { return {300, place(300, false)}; }
    QSize minimumSizeHint() const override { return {40, place(std::max(width(), 40), false)}; }

protected:
    void resizeEvent(QResizeEvent *) override { place(width(), true); }

private:
    int place(int width, bool apply) const
    {
        int x = 0, y = 0, line = 0;
        for (QWidget *w : m_items) {
            const QSize s = w->sizeHint();
            if (x > 0 && x + s.width() > width) {
                x = 0;
                y += line + m_gap;
                line = 0;
            }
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
    auto *l = text(label, px, weight, QColor());
    l->setObjectName(QStringLiteral("chipText"));
    h->addWidget(l);
    c->setAccessibleName(label);
    return c;
}

} // namespace

Section::Section(const QString &title, bool dark, QWidget *parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("detailsSection"));
    setStyleSheet(QStringLiteral("BookingPanels--Section{background:%1;border:1px solid %2;border-radius:12px;}")
                      .arg(dark ? QStringLiteral("#18181b") : QStringLiteral("#ffffff"), border(dark).name()));
    auto *v = new QVBoxLayout(this);
    v->setContentsMargins(16, 14, 16, 14);
    v->setSpacing(4);
    if (!title.isEmpty()) {
        m_title = text(title, 16, QFont::Bold, QColor(), this);
        m_title->setObjectName(QStringLiteral("sectionTitle"));
        m_title->setAccessibleName(title);
        v->addWidget(m_title);
        v->addSpacing(6);
    }
    setAccessibleName(title);
    m_rows = v;
}

void Section::add(QWidget *widget)
{
    widget->setParent(this);
    m_rows->addWidget(widget);
}

QWidget *infoRow(const QString &icon, const QString &label, const QString &value, bool dark, bool strikethrough)
{
    auto *row = new QWidget;
    row->setObjectName(QStringLiteral("infoRow"));
    row->setAccessibleName(label + QStringLiteral(": ") + value);
    row->setProperty("label", label);
    row->setProperty("value", value);
    auto *h = new QHBoxLayout(row);
    const int gap = strikethrough ? 2 : 8;
    h->setContentsMargins(0, gap, 0, gap);
    h->setSpacing(12);
    h->addWidget(Icon::label(icon, 20, grey(dark)), 0, Qt::AlignTop);
    auto *v = new QVBoxLayout;
    v->setSpacing(2);
    v->addWidget(text(label, strikethrough ? 11 : 12, QFont::Normal, grey(dark)));
    auto *val = text(value, strikethrough ? 13 : 14, QFont::Medium, strikethrough ? grey(dark) : QColor());
    val->setWordWrap(true);
    val->setObjectName(QStringLiteral("infoValue"));
    if (strikethrough) {
        QFont f = val->font();
        f.setStrikeOut(true);
        val->setFont(f);
    }
    v->addWidget(val);
    h->addLayout(v, 1);
    return row;
}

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
    box->setStyleSheet(QStringLiteral("#%1{background:%2;border:%3px solid %4;border-radius:12px;}")
                           .arg(box->objectName(), fill, red ? QStringLiteral("1.5") : QStringLiteral("1"), accent.name()));
    auto *v = new QVBoxLayout(box);
    v->setContentsMargins(14, 12, 14, 12);
    auto *head = new QHBoxLayout;
    head->addWidget(Icon::label(red ? QStringLiteral("cancel") : QStringLiteral("info"), 20, accent));
    head->addWidget(text(title, 14, QFont::Bold, accent), 1);
    v->addLayout(head);
    const QColor bodyColour = red ? QColor(0xFF991B1B) : (dark ? QColor(0xFFFDE68A) : QColor(0xFF78350F));
    auto *t = text(body, 14, QFont::Normal, bodyColour);
    t->setObjectName(QStringLiteral("noticeText"));
    t->setWordWrap(true);
    v->addWidget(t);
    if (!when.isEmpty()) {
        auto *w = text(when, 12, QFont::Normal, bodyColour);
        QFont f = w->font();
        f.setItalic(true);
        w->setFont(f);
        w->setObjectName(QStringLiteral("noticeWhen"));
        v->addWidget(w);
    }
    return box;
}

InitialsChip::InitialsChip(const QString &t, QColor colour, QColor ring, bool solid, QWidget *parent)
    : QWidget(parent), m_text(t), m_colour(colour), m_ring(ring), m_solid(solid)
{
    setObjectName(QStringLiteral("initialsChip"));
    setAccessibleName(t);
    setFixedSize(30, 30);
}

void InitialsChip::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(m_ring, 2));
    QColor fill = m_colour;
    if (!m_solid)
        fill.setAlphaF(0.18f);
    p.setBrush(m_ring);
    p.drawEllipse(QRectF(1, 1, 28, 28));
    p.setBrush(fill);
    p.drawEllipse(QRectF(1, 1, 28, 28));
    QFont f = font();
    f.setBold(true);
    f.setPixelSize(m_text.size() < 3 ? 11 : 9);
    p.setFont(f);
    p.setPen(m_solid ? QColor(0xFF71717A) : m_colour);
    p.drawText(rect(), Qt::AlignCenter, m_text);
}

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
    v->addWidget(text(L10n::tr(QStringLiteral("Attendees")), 12, QFont::Normal, grey(dark)));
    auto *line = new QHBoxLayout;
    line->setSpacing(10);
    const qsizetype shown = std::min<qsizetype>(attendees.size(), 5);
    if (shown > 0) {
        const bool extra = attendees.size() > shown;
        auto *stack = new QWidget(row);
        stack->setObjectName(QStringLiteral("avatarStack"));
        stack->setFixedSize(int((shown - 1) * 21 + 30 + (extra ? 21 : 0)), 30);
        const QColor ring = dark ? QColor(0xFF18181B) : QColor(Qt::white);
        for (qsizetype i = 0; i < shown; ++i) {
            auto *c = new InitialsChip(BookingDetails::iniciais(attendees[i].name()),
                                       QColor(BookingDetails::kParticipantsPalette[i % 5]), ring, false, stack);
            c->move(int(21 * i), 0);
        }
        if (extra) {
            auto *c = new InitialsChip(QStringLiteral("+") + QString::number(attendees.size() - shown),
                                       dark ? QColor(0xFF3F3F46) : QColor(0xFFD4D4D8), ring, true, stack);
            c->move(int(21 * shown), 0);
        }
        line->addWidget(stack);
    }
    const QString count = attendees.isEmpty()
        ? L10n::trArgs(QStringLiteral("%s people"), {QString::number(expected)})
        : L10n::trArgs(QStringLiteral("%s of %s"), {QString::number(attendees.size()), QString::number(expected)});
    auto *c = text(count, 14, QFont::DemiBold, QColor());
    c->setObjectName(QStringLiteral("attendeeCount"));
    line->addWidget(c);
    line->addStretch(1);
    v->addLayout(line);
    h->addLayout(v, 1);
    return row;
}

QWidget *attendeeCard(const Attendee &a, bool dark)
{
    const QColor colour(BookingDetails::kParticipantsPalette[BookingDetails::nameColour(a.name())]);
    auto *card = new QWidget;
    card->setObjectName(QStringLiteral("attendeeCard"));
    card->setAccessibleName(a.name());
    card->setProperty("colour", colour);
    auto *h = new QHBoxLayout(card);
    h->setContentsMargins(0, 7, 0, 7);
    h->setSpacing(12);
    auto *avatar = text(BookingDetails::iniciais(a.name()), 12, QFont::Bold, colour);
    avatar->setAlignment(Qt::AlignCenter);
    avatar->setFixedSize(34, 34);
    QColor soft = colour;
    soft.setAlphaF(0.16f);
    avatar->setStyleSheet(QStringLiteral("color:%1;background:%2;border-radius:17px;")
                              .arg(colour.name(), soft.name(QColor::HexArgb)));
    h->addWidget(avatar);
    auto *v = new QVBoxLayout;
    v->setSpacing(2);
    auto *top = new QHBoxLayout;
    top->setSpacing(8);
    auto *name = text(a.name(), 14, QFont::DemiBold, QColor());
    top->addWidget(name);
    const QString role = a.position() ? *a.position() : a.role().value_or(QString());
    if (!role.isEmpty()) {
        auto *pill = text(role, 11, QFont::DemiBold, colour);
        pill->setObjectName(QStringLiteral("rolePill"));
        QColor pillFill = colour;
        pillFill.setAlphaF(0.12f);
        pill->setStyleSheet(QStringLiteral("color:%1;background:%2;border-radius:9px;padding:2px 8px;")
                                .arg(colour.name(), pillFill.name(QColor::HexArgb)));
        top->addWidget(pill);
    }
    top->addStretch(1);
    v->addLayout(top);
    auto *mail = text(a.email(), 12, QFont::Normal, grey(dark));
    v->addWidget(mail);
    h->addLayout(v, 1);
    return card;
}

QWidget *targetAudienceRow(const QList<TargetAudience> &audiences, bool dark)
{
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
    v->addWidget(text(L10n::tr(QStringLiteral("Target Audience")), 12, QFont::Normal, grey(dark)));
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

QWidget *questionnaireAnswers(const QJsonValue &value, bool dark)
{
    const QJsonObject answers = value.isObject() ? value.toObject() : QJsonObject();
    if (answers.isEmpty()) {
        auto *none = text(L10n::tr(QStringLiteral("No questionnaire answers available")), 14, QFont::Normal, grey(dark));
        none->setObjectName(QStringLiteral("noAnswers"));
        return none;
    }
    auto *box = new QWidget;
    box->setObjectName(QStringLiteral("questionnaireAnswers"));
    auto *v = new QVBoxLayout(box);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(16);
    for (auto it = answers.begin(); it != answers.end(); ++it) {
        auto *block = new QVBoxLayout;
        block->setSpacing(6);
        block->addWidget(text(it.key(), 13, QFont::DemiBold, grey(dark)));
        QString answer;
        if (it->isString())
            answer = it->toString();
        else if (it->isArray() || it->isObject())
            answer = QString::fromUtf8(QJsonDocument::fromVariant(it->toVariant()).toJson(QJsonDocument::Compact));
        else
            answer = it->toVariant().toString();
        auto *val = text(answer, 14, QFont::Normal, QColor());
        val->setWordWrap(true);
        val->setStyleSheet(QStringLiteral("border:1px solid %1;border-radius:8px;padding:12px;").arg(border(dark).name()));
        block->addWidget(val);
        v->addLayout(block);
    }
    return box;
}

QWidget *domainStrip(const QStringList &keys, bool dark)
{
    auto *wrap = new Wrap(8);
    wrap->setObjectName(QStringLiteral("domainStrip"));
    wrap->setContentsMargins(0, 8, 0, 8);
    for (const QString &key : keys) {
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
    const QColor accent = fit.canProceed() ? QColor(0xFF16A34A) : (dark ? QColor(0xFFBDBDBD) : QColor(0xFF757575));
    auto *panel = new QWidget;
    panel->setObjectName(QStringLiteral("fitPanel"));
    auto *v = new QVBoxLayout(panel);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(10);
    auto *h = new QHBoxLayout;
    h->setSpacing(12);
    auto *score = text(L10n::trArgs(QStringLiteral("%s / 25"), {QString::number(fit.totalScore())}), 15, QFont::ExtraBold, accent);
    score->setObjectName(QStringLiteral("fitScore"));
    QColor soft = accent, edge = accent;
    soft.setAlphaF(0.12f);
    edge.setAlphaF(0.4f);
    score->setStyleSheet(QStringLiteral("color:%1;background:%2;border:1px solid %3;border-radius:10px;padding:8px 12px;")
                             .arg(accent.name(), soft.name(QColor::HexArgb), edge.name(QColor::HexArgb)));
    h->addWidget(score);
    // A verdict this app does not know is shown as the service wrote it, without a path.
    const VeredictoFit *known = FitRules::veredicto(fit.verdict());
    auto *words = new QVBoxLayout;
    words->setSpacing(2);
    auto *verdict = text(known ? L10n::tr(QString::fromUtf8(known->headline)) : fit.verdict(), 14, QFont::Bold, QColor());
    verdict->setObjectName(QStringLiteral("fitVerdict"));
    verdict->setWordWrap(true);
    words->addWidget(verdict);
    if (known) {
        auto *path = text(L10n::tr(QString::fromUtf8(known->path)), 12, QFont::Normal, grey(dark));
        path->setObjectName(QStringLiteral("fitPath"));
        path->setWordWrap(true);
        words->addWidget(path);
    }
    h->addLayout(words, 1);
    v->addLayout(h);
    if (fit.createdAt()) {
        auto *when = text(L10n::trArgs(QStringLiteral("Assessed on %s"),
                                       {DateFormat::formatLocalised(fit.createdAt()->toLocalTime().date(), QStringLiteral("MMM d, yyyy"))}),
                          12, QFont::Normal, grey(dark));
        when->setObjectName(QStringLiteral("fitAssessedOn"));
        v->addWidget(when);
    }
    return panel;
}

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
        QObject::connect(tile, &QAbstractButton::clicked, grid, [open, file] { open(file); });
        g->addWidget(tile, int(i / 3), int(i % 3));
    }
    for (int c = 0; c < 3; ++c)
        g->setColumnStretch(c, 1);
    // Room the grid is given beyond its squares stays below them.
    g->setRowStretch(int((files.size() + 2) / 3), 1);
    return grid;
}

AttachmentTile::AttachmentTile(const QString &address, bool dark, QWidget *parent)
    : QAbstractButton(parent), m_address(address), m_dark(dark)
{
    setObjectName(QStringLiteral("attachmentTile"));
    setProperty("address", address);
    const QString name = address.section(u'/', -1);
    setAccessibleName(name);
    setToolTip(name);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    setMinimumSize(72, 72);
    if (FileUtils::isImage(address))
        fetch();
}

void AttachmentTile::fetch()
{
    // Only from the service itself, and only up to the cap: the requester wrote the list.
    const auto address = Attachments::serviceAddress(m_address);
    if (!address)
        return;
    const QUrl url = *address;
    m_state = State::loading;
    m_spin = new QVariantAnimation(this);
    m_spin->setStartValue(0.0);
    m_spin->setEndValue(360.0);
    m_spin->setDuration(1000);
    m_spin->setLoopCount(-1);
    connect(m_spin, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
        m_angle = v.toDouble();
        update();
    });
    m_spin->start();
    PictureDownload::Request request;
    request.url = url;
    request.followRedirects = false;
    // Tiles are a third of a panel wide: decoded at the most a tile is drawn, so a large
    // photo never sits in memory at full size behind a thumbnail.
    request.shownSize = QSize(kTilePixels, kTilePixels);
    request.owner = this;
    request.progress = [this](qint64 got, qint64 total) {
        m_received = got;
        m_total = total;
        update();
    };
    PictureDownload::fetchThen(std::move(request), [this](const QImage &image) {
        m_spin->stop();
        m_picture = image;
        m_state = image.isNull() ? State::icon : State::picture;
        m_scaled = {};
        update();
    });
}

void AttachmentTile::resizeEvent(QResizeEvent *event)
{
    m_scaled = {};
    QAbstractButton::resizeEvent(event);
}

void AttachmentTile::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath frame;
    frame.addRoundedRect(box, 10, 10);
    if (m_state == State::picture) {
        const qreal dpr = devicePixelRatioF();
        const QSize want = (QSizeF(size()) * dpr).toSize();
        if (m_scaled.isNull() || m_scaled.size() != want) {
            // Cropped to fill the square; scaled once per size so painting stays cheap.
            const QImage fitted = m_picture.scaled(want, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
            const QRect crop((fitted.width() - want.width()) / 2, (fitted.height() - want.height()) / 2, want.width(),
                             want.height());
            m_scaled = QPixmap::fromImage(fitted.copy(crop));
            m_scaled.setDevicePixelRatio(dpr);
        }
        p.save();
        p.setClipPath(frame);
        p.drawPixmap(0, 0, m_scaled);
        p.restore();
    }
    p.setPen(QPen(hasFocus() ? QColor(0xFF3B82F6) : border(m_dark), hasFocus() ? 2 : 1));
    p.setBrush(Qt::NoBrush);
    p.drawPath(frame);
    if (m_state == State::loading) {
        const QRectF ring(width() / 2.0 - 14, height() / 2.0 - 14, 28, 28);
        p.setPen(QPen(border(m_dark), 3));
        p.drawEllipse(ring);
        p.setPen(QPen(QColor(0xFF3B82F6), 3, Qt::SolidLine, Qt::RoundCap));
        if (m_total > 0)
            p.drawArc(ring, 90 * 16, -int(360.0 * 16 * double(m_received) / double(m_total)));
        else
            p.drawArc(ring, int(-m_angle * 16), 90 * 16);
    } else if (m_state == State::icon) {
        const bool image = FileUtils::isImage(m_address);
        const QString icon = image ? QStringLiteral("image") : FileUtils::getFileIcon(m_address);
        const QColor colour = image ? QColor(0xFF3B82F6) : QColor(FileUtils::getFileIconColor(m_address));
        const QPixmap pm = Icon::pixmap(icon, 40, colour, devicePixelRatioF());
        p.drawPixmap(QPointF((width() - 40) / 2.0, (height() - 40) / 2.0), pm);
    }
}

// ---- action button

ActionButton::ActionButton(const BookingDetails::DetailsButton &buttonSpec, const QString &label, bool dark, QWidget *parent)
    : QPushButton(label, parent), _botao(buttonSpec), m_dark(dark)
{
    setObjectName(QStringLiteral("action_") + QString::fromLatin1(buttonSpec.icon) + u'_' + QString::number(int(buttonSpec.shortcutAction)));
    setAccessibleName(label);
    setFixedHeight(44);
    setCursor(Qt::PointingHandCursor);
    setMinimumWidth(60);
}

QSize ActionButton::sizeHint() const
{
    return {fontMetrics().horizontalAdvance(text()) + 14 * 2 + 17 + 9, 44};
}

void ActionButton::setBusy(bool busy, bool running)
{
    m_busy = busy;
    m_running = running;
    setEnabled(!busy);
    if (running && !m_spin) {
        m_spin = new QVariantAnimation(this);
        m_spin->setStartValue(0.0);
        m_spin->setEndValue(360.0);
        m_spin->setDuration(900);
        m_spin->setLoopCount(-1);
        connect(m_spin, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
            m_angle = v.toDouble();
            update();
        });
        m_spin->start();
    } else if (!running && m_spin) {
        delete m_spin;
        m_spin = nullptr;
    }
    update();
}

void ActionButton::paintEvent(QPaintEvent *)
{
    using BookingDetails::Emphasis;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    if (m_busy)
        p.setOpacity(0.5);
    QColor fill = Qt::transparent, fg, line;
    switch (_botao.emphasis) {
    case Emphasis::primary:
        fill = QColor(0xFF059669);
        fg = Qt::white;
        line = fill;
        break;
    case Emphasis::neutral:
        fg = m_dark ? Qt::white : Qt::black;
        line = m_dark ? QColor(0xFF3F3F46) : QColor(0xFFE4E4E7);
        break;
    case Emphasis::danger:
        fg = QColor(0xFFDC2626);
        line = m_dark ? QColor(0xFF7F1D1D) : QColor(0xFFFECACA);
        break;
    }
    if (underMouse() && isEnabled())
        fill = fill.alpha() ? fill.lighter(110) : QColor(fg.red(), fg.green(), fg.blue(), 16);
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    p.setPen(QPen(line, 1));
    p.setBrush(fill);
    p.drawRoundedRect(r, 10, 10);
    QFont f = font();
    f.setPixelSize(13);
    f.setWeight(QFont::DemiBold);
    const QFontMetrics fm(f);
    const int avail = width() - 28 - 17 - 9;
    const QString shown = fm.elidedText(text(), Qt::ElideRight, std::max(avail, 10));
    const int total = 17 + 9 + fm.horizontalAdvance(shown);
    const int x = std::max(14, (width() - total) / 2);
    const QRectF iconRect(x, (height() - 17) / 2.0, 17, 17);
    if (m_running) {
        p.setPen(QPen(fg, 2, Qt::SolidLine, Qt::RoundCap));
        p.setBrush(Qt::NoBrush);
        p.drawArc(iconRect.adjusted(0.5, 0.5, -0.5, -0.5), int(-m_angle * 16), 270 * 16);
    } else {
        Icon::paint(p, iconRect, QString::fromLatin1(_botao.icon), 17, fg);
    }
    p.setFont(f);
    p.setPen(fg);
    p.drawText(QRectF(x + 26, 0, width() - x - 26 - 8, height()), Qt::AlignVCenter | Qt::AlignLeft, shown);
}

// ---- badges

BadgeCarousel::BadgeCarousel(const QList<BadgeInfo> &badges, bool dark, int page, QWidget *parent)
    : QFrame(parent), m_badges(badges), _page(std::clamp(page, 0, int(std::max<qsizetype>(badges.size(), 1)) - 1))
{
    setObjectName(QStringLiteral("badgeCarousel"));
    setStyleSheet(QStringLiteral("#badgeCarousel{border:1px solid %1;border-radius:12px;}").arg(border(dark).name()));
    const bool many = badges.size() > 1;
    setAccessibleName(L10n::tr(QStringLiteral("Access Badges")));
    if (many) {
        // The arrow keys turn the pages once the carousel has focus.
        setFocusPolicy(Qt::StrongFocus);
    }
    auto *v = new QVBoxLayout(this);
    v->setContentsMargins(16, 14, 16, 14);
    auto *head = new QHBoxLayout;
    auto *titles = new QVBoxLayout;
    auto *title = text(L10n::tr(QStringLiteral("Access Badges")), 16, QFont::Bold, QColor());
    titles->addWidget(title);
    // The count line of a carousel is shown as written in every language.
    auto *sub = text(many ? QStringLiteral("Swipe to see all ") + QString::number(badges.size()) + QStringLiteral(" badges")
                          : L10n::tr(QStringLiteral("Print badge for requester")),
                     12, QFont::Normal, grey(dark));
    sub->setObjectName(QStringLiteral("badgeSubtitle"));
    titles->addWidget(sub);
    auto *openButton = new QPushButton(many ? L10n::tr(QStringLiteral("Open all badges")) : L10n::tr(QStringLiteral("Open badge")), this);
    openButton->setObjectName(QStringLiteral("openBadges"));
    openButton->setAccessibleName(openButton->text());
    openButton->setFlat(true);
    openButton->setIcon(QIcon(Icon::pixmap(QStringLiteral("badge"), 18, QColor(0xFF10B981), 2.0)));
    openButton->setStyleSheet(QStringLiteral("QPushButton{color:#10b981;font-weight:600;text-align:left;background:transparent;"
                                              "border:none;padding:4px 0;}"));
    connect(openButton, &QPushButton::clicked, this, &BadgeCarousel::openAll);
    titles->addWidget(openButton, 0, Qt::AlignLeft);
    head->addLayout(titles, 1);
    if (many) {
        auto arrow = [this](const QString &icon, const QString &name, const QString &tip) {
            auto *b = new QPushButton(Icon::glyph(icon), this);
            b->setFont(Icon::font(22));
            b->setFlat(true);
            b->setObjectName(name);
            b->setToolTip(tip);
            b->setAccessibleName(tip);
            b->setFixedSize(36, 36);
            b->setStyleSheet(QStringLiteral("QPushButton{background:transparent;border:none;border-radius:18px;}"
                                            "QPushButton:disabled{color:#a1a1aa;}"
                                            "QPushButton:hover{background:rgba(128,128,128,40);}"));
            return b;
        };
        m_prev = arrow(QStringLiteral("chevron_left"), QStringLiteral("previousBadge"), L10n::tr(QStringLiteral("Previous badge")));
        _next = arrow(QStringLiteral("chevron_right"), QStringLiteral("nextBadge"), L10n::tr(QStringLiteral("Next badge")));
        connect(m_prev, &QPushButton::clicked, this, [this] { setPage(_page - 1); });
        connect(_next, &QPushButton::clicked, this, [this] { setPage(_page + 1); });
        head->addWidget(m_prev, 0, Qt::AlignTop);
        head->addWidget(_next, 0, Qt::AlignTop);
    }
    v->addLayout(head);
    m_pages = new QStackedWidget(this);
    m_pages->setObjectName(QStringLiteral("badgePages"));
    for (const BadgeInfo &b : badges) {
        auto *holder = new QWidget(m_pages);
        auto *hl = new QHBoxLayout(holder);
        hl->setContentsMargins(0, 0, 0, 0);
        hl->addWidget(new AccessBadge(b, false, true, holder), 0, Qt::AlignHCenter);
        m_pages->addWidget(holder);
    }
    v->addWidget(m_pages);
    if (many) {
        m_dots = new QWidget(this);
        m_dots->setObjectName(QStringLiteral("badgeDots"));
        auto *dl = new QHBoxLayout(m_dots);
        dl->setSpacing(6);
        dl->addStretch(1);
        for (qsizetype i = 0; i < badges.size(); ++i) {
            auto *dot = new QFrame(m_dots);
            dot->setObjectName(QStringLiteral("badgeDot"));
            dot->setFixedHeight(8);
            dl->addWidget(dot);
        }
        dl->addStretch(1);
        v->addWidget(m_dots);
    }
    sync();
}

void BadgeCarousel::setPage(int page)
{
    page = std::clamp(page, 0, count() - 1);
    if (page == _page)
        return;
    const int direction = page > _page ? 1 : -1;
    _page = page;
    sync();
    slideIn(direction);
    Q_EMIT pageChanged(page);
}

void BadgeCarousel::slideIn(int direction)
{
    // The new badge slides in from the side it comes from (none under reduced motion).
    QPointer<QWidget> page = m_pages->currentWidget();
    if (!page)
        return;
    const int width = m_pages->width();
    Motion::run(page, kSlideMs, double(direction * width), 0.0, Motion::easeOutCubic(), [page](double x) {
        if (page)
            page->move(int(x), page->y());
    });
}

void BadgeCarousel::keyPressEvent(QKeyEvent *event)
{
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    switch (event->key()) {
    case Qt::Key_Left: setPage(_page + (rtl ? 1 : -1)); break;
    case Qt::Key_Right: setPage(_page + (rtl ? -1 : 1)); break;
    case Qt::Key_Home: setPage(0); break;
    case Qt::Key_End: setPage(count() - 1); break;
    default: QFrame::keyPressEvent(event); return;
    }
    event->accept();
}

void BadgeCarousel::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton && count() > 1) {
        m_dragStart = event->position();
        event->accept();
        return;
    }
    QFrame::mousePressEvent(event);
}

void BadgeCarousel::mouseReleaseEvent(QMouseEvent *event)
{
    if (!m_dragStart || event->button() != Qt::LeftButton) {
        QFrame::mouseReleaseEvent(event);
        return;
    }
    const QPointF moved = event->position() - *m_dragStart;
    m_dragStart.reset();
    // A mostly horizontal drag: leftwards shows the next badge, as a swipe does.
    if (std::abs(moved.x()) >= kSwipeDistance && std::abs(moved.x()) > std::abs(moved.y())) {
        const bool rtl = layoutDirection() == Qt::RightToLeft;
        setPage(_page + ((moved.x() < 0) != rtl ? 1 : -1));
    }
    event->accept();
}

void BadgeCarousel::sync()
{
    m_pages->setCurrentIndex(_page);
    if (m_prev)
        m_prev->setEnabled(_page > 0);
    if (_next)
        _next->setEnabled(_page < count() - 1);
    if (m_dots) {
        const auto dots = m_dots->findChildren<QFrame *>(QStringLiteral("badgeDot"));
        const QString on = palette().color(QPalette::WindowText).name();
        for (qsizetype i = 0; i < dots.size(); ++i) {
            dots[i]->setFixedWidth(i == _page ? 24 : 8);
            dots[i]->setStyleSheet(QStringLiteral("background:%1;border-radius:4px;").arg(i == _page ? on : QStringLiteral("#a1a1aa")));
        }
    }
}

void BadgeCarousel::resizeEvent(QResizeEvent *event)
{
    QFrame::resizeEvent(event);
    m_pages->setFixedHeight(int(AccessBadge::alturaPara(m_pages->width())));
}

} // namespace BookingPanels
