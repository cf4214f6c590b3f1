#include "widgets/kiosk/kiosk_dialogs.h"

#include "l10n/l10n.h"
#include "widgets/booking/booking_created_celebration.h"

#include <QLabel>
#include <algorithm>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The celebration, clipped to rounded corners on a clear background.
class RoundedHolder : public QWidget
{
public:
    using QWidget::QWidget;

protected:
    void resizeEvent(QResizeEvent *) override
    {
        QPainterPath path;
        path.addRoundedRect(QRectF(rect()), 20, 20);
        setMask(QRegion(path.toFillPolygon().toPolygon()));
    }
};

} // namespace

KioskCelebrationDialog::KioskCelebrationDialog(QWidget *host) : ModalOverlay(host, 0.54, false)
{
    setObjectName(QStringLiteral("kioskCelebration"));
    setAccessibleName(L10n::tr(QStringLiteral("Booking created successfully!")));
    auto *holder = new RoundedHolder;
    auto *l = new QVBoxLayout(holder);
    l->setContentsMargins(0, 0, 0, 0);
    QPointer<KioskCelebrationDialog> self(this);
    auto *celebration = new BookingCreatedCelebration([self] {
        if (self)
            self->closeWith(true);
    }, holder);
    celebration->setObjectName(QStringLiteral("kioskCelebrationAnimation"));
    l->addWidget(celebration);
    setCard(holder);
}

QRect KioskCelebrationDialog::cardGeometry(const QSize &area) const
{
    const int w = std::max(0, std::min(560, area.width() - 80));
    const int h = std::max(0, std::min(320, area.height() - 80));
    return QRect((area.width() - w) / 2, (area.height() - h) / 2, w, h);
}

KioskAlertDialog::KioskAlertDialog(QWidget *host, const QString &title, const QString &message)
    : ModalOverlay(host, 0.54, true)
{
    setObjectName(QStringLiteral("kioskAlert"));
    setAccessibleName(title);
    auto *card = new QWidget;
    auto *col = new QVBoxLayout(card);
    col->setContentsMargins(28, 26, 28, 18);
    col->setSpacing(12);
    auto *t = new QLabel(title, card);
    t->setObjectName(QStringLiteral("kioskAlertTitle"));
    t->setTextFormat(Qt::PlainText);
    t->setStyleSheet(QStringLiteral("font-size: 22px; font-weight: 700; color: white;"));
    auto *m = new QLabel(message, card);
    m->setObjectName(QStringLiteral("kioskAlertMessage"));
    m->setTextFormat(Qt::PlainText); // the service's text, never markup
    m->setWordWrap(true);
    m->setAccessibleName(message);
    m->setAccessibleDescription(message);
    m->setStyleSheet(QStringLiteral("font-size: 16px; color: #D4D4D8;"));
    col->addWidget(t);
    col->addWidget(m);
    auto *row = new QHBoxLayout;
    row->addStretch(1);
    auto *ok = new QPushButton(L10n::tr(QStringLiteral("OK")), card);
    ok->setObjectName(QStringLiteral("kioskAlertOk"));
    ok->setAccessibleName(L10n::tr(QStringLiteral("OK")));
    ok->setCursor(Qt::PointingHandCursor);
    ok->setStyleSheet(QStringLiteral("QPushButton { border: none; color: #10B981; padding: 10px 18px; font-size: 16px; font-weight: 700; }"
                                     "QPushButton:focus { background: rgba(16,185,129,0.15); border-radius: 8px; }"));
    // The alert's one answer: Enter or Space on the alert presses it, as the key that
    // sent the booking was pressed, wherever the keyboard stands in the alert.
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, [this] { closeWith(true); });
    row->addWidget(ok);
    col->addLayout(row);
    setCard(card);
    // The keyboard comes in when the alert opens (see KioskScreen::showAlert): taken
    // here, before the alert is open, it would make the alert its own opener, and closing
    // it would hand the keyboard back to nothing.
}

QRect KioskAlertDialog::cardGeometry(const QSize &area) const
{
    const int w = std::max(0, std::min(480, area.width() - 80));
    QWidget *c = card();
    const int h = c ? (c->hasHeightForWidth() ? c->heightForWidth(w) : c->sizeHint().height()) : 0;
    return QRect((area.width() - w) / 2, (area.height() - h) / 2, w, h);
}

void KioskAlertDialog::paintBackdrop(QPainter &p, const QRect &r)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setOpacity(progress());
    p.setPen(Qt::NoPen);
    p.setBrush(QColor::fromRgba(0xFF18181B));
    p.drawRoundedRect(QRectF(r), 20, 20);
    p.restore();
}
