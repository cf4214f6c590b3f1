/*
 * Builds two modal layers over a window: a spinner that holds the user back, and a question with
 * two answers. Each static opener finds the overlay host, constructs the layer and opens it, or
 * returns null when there is no host. The constructors build a card and pass it to setCard, while
 * cardGeometry says where that card sits in a given area. Both layers end through closeWith, with
 * an answer only in the question's case.
 */
#include "widgets/booking/flow_dialogs.h"
#include "widgets/common/plain_text.h"
#include "widgets/common/spinner.h"

#include "l10n/l10n.h"
#include "platform/reduced_motion.h"
#include "widgets/common/icon.h"
#include "widgets/common/overlay_host.h"
#include "widgets/common/palette_colors.h"
#include "widgets/sign_in/sign_in_widgets.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

// ---- spinner -------------------------------------------------------------------------

BlockingSpinner::BlockingSpinner(QWidget *host)
    : ModalOverlay(host, 0.54, false)
{
    setObjectName(QStringLiteral("blockingSpinner"));
    setAccessibleName(L10n::tr("Please wait"));
    auto *card = new QWidget;
    auto *l = new QVBoxLayout(card);
    l->setContentsMargins(0, 0, 0, 0);
    auto *spinner = new Spinner(Qt::white, card, 40);
    spinner->setObjectName(QStringLiteral("blockingSpinnerRing"));
    l->addWidget(spinner, 0, Qt::AlignCenter);
    setCard(card);
}

BlockingSpinner *BlockingSpinner::show(QWidget *context)
{
    // A null context takes the same way out as one without a host, so callers have to check the
    // result before they use it.
    QWidget *host = context ? OverlayHost::of(context) : nullptr;
    if (!host)
        return nullptr;
    auto *s = new BlockingSpinner(host);
    s->open();
    return s;
}

bool BlockingSpinner::closeNow()
{
    // Makes a repeated call harmless: only the call that really starts the closing returns true.
    if (isClosing())
        return false;
    closeWith();
    return true;
}

QRect BlockingSpinner::cardGeometry(const QSize &area) const
{
    // A fixed 48 px square in the middle: in an 800 by 600 area its top left corner is at (376,
    // 276).
    return QRect((area.width() - 48) / 2, (area.height() - 48) / 2, 48, 48);
}

// ---- resume question -----------------------------------------------------------------

ResumeDraftDialog::ResumeDraftDialog(QWidget *host, const QString &organization)
    : ModalOverlay(host, 0.54, true)
{
    setObjectName(QStringLiteral("resumeDraftDialog"));
    const bool dark = Palette::isDarkTheme(host);
    auto *card = new QWidget;
    card->setObjectName(QStringLiteral("resumeDraftCard"));
    auto *l = new QVBoxLayout(card);
    l->setContentsMargins(24, 22, 24, 18);
    l->setSpacing(12);
    auto *title = new QLabel(L10n::tr("Resume where you stopped?"), card);
    title->setObjectName(QStringLiteral("resumeDraftTitle"));
    title->setWordWrap(true);
    QFont tf = title->font();
    tf.setPixelSize(17);
    tf.setBold(true);
    title->setFont(tf);
    // The layer itself carries the question as its accessible name, not just the label on the
    // card.
    setAccessibleName(title->text());
    // Without a name the sentence is a different one, so no gap shows where the organization would
    // stand.
    const QString text = organization.isEmpty()
        ? L10n::tr("You have an unfinished request. Your answers were kept.")
        : L10n::trArgs("You have an unfinished request for %s. Your answers were kept.", {organization});
    auto *body = new QLabel(card);
    body->setObjectName(QStringLiteral("resumeDraftText"));
    body->setWordWrap(true);
    // The label's own text becomes markup below, so assistive tools get the plain sentence from
    // here.
    body->setAccessibleName(text);
    QFont bf = body->font();
    // setPixelSize takes whole numbers only, so the half pixel goes in as points: 13.5 * 0.75 =
    // 10.125 pt, which is 13.5 px at 96 dpi.
    bf.setPointSizeF(13.5 * 0.75);   // 13.5 px
    body->setFont(bf);
    // Lines 1.45 times the font apart: only a paragraph's own style sets that, so the
    // text (the client's name inside it) goes in escaped.
    PlainText::allowMarkup(body, QStringLiteral("<p style=\"line-height:145%;\">%1</p>").arg(text.toHtmlEscaped()));
    l->addWidget(title);
    l->addWidget(body);
    auto *row = new QHBoxLayout;
    row->addStretch(1);
    auto *again = new QPushButton(L10n::tr("Start over"), card);
    again->setObjectName(QStringLiteral("resumeDraftStartOver"));
    again->setAccessibleName(again->text());
    again->setCursor(Qt::PointingHandCursor);
    auto *resume = new QPushButton(L10n::tr("Resume"), card);
    resume->setObjectName(QStringLiteral("resumeDraftResume"));
    resume->setAccessibleName(resume->text());
    resume->setCursor(Qt::PointingHandCursor);
    resume->setDefault(true);
    row->addWidget(again);
    row->addWidget(resume);
    l->addLayout(row);
    const QString text1 = dark ? QStringLiteral("#FAFAFA") : QStringLiteral("#18181B");
    const QString text2 = dark ? QStringLiteral("#A1A1AA") : QStringLiteral("#52525B");
    // %1 colours both the title and "Start over", %2 the body text. The rules match by object
    // name, so renaming a widget above drops its style.
    card->setStyleSheet(QStringLiteral("QLabel#resumeDraftTitle { color: %1; } QLabel#resumeDraftText { color: %2; }"
                                       " QPushButton#resumeDraftStartOver { background: transparent; color: %1;"
                                       " border: none; padding: 9px 14px; font-weight: 600; }"
                                       " QPushButton#resumeDraftResume { background: #10B981; color: white; border: none;"
                                       " border-radius: 10px; padding: 9px 18px; font-weight: 600; }")
                            .arg(text1, text2));
    // The two buttons give explicit answers through closeWith; the caller learns the choice from
    // that value.
    connect(again, &QPushButton::clicked, this, [this] { closeWith(false); });
    connect(resume, &QPushButton::clicked, this, [this] { closeWith(true); });
    setCard(card);
}

ResumeDraftDialog *ResumeDraftDialog::open(QWidget *context, const QString &organization)
{
    QWidget *host = context ? OverlayHost::of(context) : nullptr;
    if (!host)
        return nullptr;
    auto *d = new ResumeDraftDialog(host, organization);
    // The static open() of this class hides the inherited one, so the base has to be named to
    // reach it.
    d->ModalOverlay::open();
    return d;
}

QRect ResumeDraftDialog::cardGeometry(const QSize &area) const
{
    // At most 400 px wide, with 24 px free on each side in narrower areas: 360 px gives 312, 800
    // px gives 400.
    const int w = std::min(400, area.width() - 48);
    QWidget *c = card();
    // The wrapped labels grow taller as the card gets narrower, so the height is asked for at
    // exactly this width; the size hint serves only a card without that dependency.
    const int h = c ? (c->hasHeightForWidth() ? c->heightForWidth(w) : c->sizeHint().height()) : 0;
    return QRect((area.width() - w) / 2, (area.height() - h) / 2, w, std::max(h, c ? c->minimumSizeHint().height() : 0));
}

void ResumeDraftDialog::paintBackdrop(QPainter &p, const QRect &r)
{
    const bool dark = Palette::isDarkTheme(this);
    p.save();
    // The shadow and the surface both follow progress(); save and restore keep this opacity from
    // reaching whatever the caller paints next.
    p.setOpacity(progress());
    // Painted first so that the surface covers its inner part; the radius of 16 matches the
    // rounded rectangle below.
    CardShadow::paintShadow(p, r, 16, QColor(0, 0, 0, 120), 10, 30);
    p.setPen(QPen(dark ? Palette::colour(Palette::kBorder) : QColor(0xE4, 0xE4, 0xE7), 1));
    p.setBrush(dark ? Palette::colour(Palette::kSurface) : QColor(Qt::white));
    p.drawRoundedRect(QRectF(r).adjusted(0.5, 0.5, -0.5, -0.5), 16, 16);
    p.restore();
}
