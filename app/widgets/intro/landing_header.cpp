/*
 * Draws the translucent bar at the top of the landing page, with a brand mark at one end and a
 * self-painted button at the other. Sign-in state, window width and language all feed into
 * restyle(), which hands the state to the button and then works out its text, its size and the
 * bar's own measures. Painting only reads what restyle() left behind. The button's click is passed
 * on as buttonPressed(), so the header itself decides nothing about what follows.
 */
#include "widgets/intro/landing_header.h"

#include "l10n/l10n.h"
#include "widgets/common/icon.h"
#include "widgets/intro/brand_mark.h"
#include "widgets/intro/landing_widgets.h"

#include <QHBoxLayout>
#include <QPainter>

#include <cmath>
#include <random>

namespace LandingUi {

namespace {

// The two flags are plain fields: writing one neither resizes nor repaints the button, so whoever
// changes them must also set its size again, as restyle() does.
class HeaderButton : public QAbstractButton
{
public:
    explicit HeaderButton(QWidget *parent) : QAbstractButton(parent)
    {
        setObjectName(QStringLiteral("landingHeaderButton"));
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::StrongFocus);
    }
    bool signedIn = false;
    bool mobile = false;

    QSize sizeHint() const override
    {
        // The label is not painted in this form, so the size does not depend on the text.
        if (mobile)
            return {48, 48};
        const QFontMetrics fm(landingFont(kTextFamily, 15, QFont::DemiBold));
        // Padding, icon, gap, label, padding: a label 60 px wide gives 24 + 18 + 8 + 60 + 24 =
        // 134. The font must stay the one paintEvent() uses, or the label no longer fits.
        return {24 + 18 + 8 + fm.horizontalAdvance(text()) + 24, 16 + std::max(18, fm.height()) + 16};
    }
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // Half a pixel inwards, so that the 1 px outline covers whole pixels and is not cut at the
        // widget's edge.
        const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        const bool hot = underMouse() || isDown();
        const QString icon = signedIn ? QStringLiteral("dashboard") : QStringLiteral("login");
        if (mobile) {
            p.setPen(QPen(whiteAlpha(0.2), 1));
            p.setBrush(whiteAlpha((signedIn ? 0.10 : 0.15) + (hot ? 0.06 : 0)));
            p.drawRoundedRect(r, 8, 8);
            Icon::paint(p, QRectF(rect()), icon, 20, Qt::white);
        } else {
            QColor ink;
            if (signedIn) {
                p.setPen(QPen(whiteAlpha(0.2), 1));
                p.setBrush(whiteAlpha(0.10 + (hot ? 0.06 : 0)));
                ink = Qt::white;
            } else {
                p.setPen(Qt::NoPen);
                p.setBrush(hot ? QColor(0xE4, 0xE4, 0xE7) : QColor(Qt::white));
                ink = Qt::black;
            }
            p.drawRoundedRect(r, 10, 10);
            const QFont f = landingFont(kTextFamily, 15, QFont::DemiBold);
            const int textWidth = QFontMetrics(f).horizontalAdvance(text());
            const double contentWidth = 18 + 8 + textWidth;
            // At the size from sizeHint() this comes to the 24 px padding; the label then starts
            // 18 + 8 = 26 px further on.
            const double x = (width() - contentWidth) / 2;
            Icon::paint(p, QRectF(x, (height() - 18) / 2.0, 18, 18), icon, 18, ink);
            p.setFont(f);
            p.setPen(ink);
            p.drawText(QRectF(x + 26, 0, textWidth + 2, height()), Qt::AlignLeft | Qt::AlignVCenter, text());
        }
        if (hasFocus()) {
            p.setPen(QPen(QColor::fromRgba(kAccent), 2));
            p.setBrush(Qt::NoBrush);
            // The ring lies 1 px inside the outline, so its radius is 1 less than the 8 or 10 used
            // there and the corners stay parallel.
            p.drawRoundedRect(r.adjusted(1, 1, -1, -1), mobile ? 7 : 9, mobile ? 7 : 9);
        }
    }
    void enterEvent(QEnterEvent *e) override
    {
        // The fill depends on underMouse(), so crossing the edge needs a repaint.
        update();
        QAbstractButton::enterEvent(e);
    }
    void leaveEvent(QEvent *e) override
    {
        update();
        QAbstractButton::leaveEvent(e);
    }
};

} // namespace

LandingHeader::LandingHeader(bool signedIn, QWidget *parent)
    : QWidget(parent), m_signedIn(signedIn), m_mark(new BrandMark(30, this)),
      m_button(new HeaderButton(this))
{
    setObjectName(QStringLiteral("landingHeader"));
    auto *row = new QHBoxLayout(this);
    row->addWidget(m_mark, 0, Qt::AlignVCenter);
    row->addStretch(1);
    row->addWidget(m_button, 0, Qt::AlignVCenter);
    connect(m_button, &QAbstractButton::clicked, this, &LandingHeader::buttonPressed);
    // Comes last because it reaches through layout(), the mark and the button, which must all
    // exist by then.
    restyle();
}

void LandingHeader::setSignedIn(bool signedIn)
{
    m_signedIn = signedIn;
    restyle();
}

void LandingHeader::setMobile(bool mobile)
{
    if (mobile == m_mobile)
        return;
    m_mobile = mobile;
    restyle();
}

void LandingHeader::retranslate()
{
    // A translated label can have another width, so the button is measured again and not just
    // repainted.
    restyle();
}

void LandingHeader::restyle()
{
    // The constructor creates m_button as a HeaderButton and nothing replaces it, so the cast
    // holds.
    auto *button = static_cast<HeaderButton *>(m_button);
    button->signedIn = m_signedIn;
    button->mobile = m_mobile;
    // "Open App" stays in English: it names the product's app.
    button->setText(m_signedIn ? QStringLiteral("Open App") : L10n::tr("Sign In"));
    button->setAccessibleName(button->text());
    button->setToolTip(m_mobile ? button->text() : QString());
    // sizeHint() reads the mobile flag and the text, so both have to be set before this line.
    button->setFixedSize(button->sizeHint());
    m_mark->setMarkHeight(m_mobile ? 26 : 30);
    setFixedHeight(m_mobile ? 64 : 80);
    layout()->setContentsMargins(m_mobile ? 20 : 80, 0, m_mobile ? 20 : 80, 0);
    update();
}

void LandingHeader::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    QColor fill = kPageColour;
    fill.setAlphaF(0.8f);
    p.fillRect(rect(), fill);
    p.fillRect(QRect(0, height() - 1, width(), 1), whiteAlpha(0.10));
}

} // namespace LandingUi
