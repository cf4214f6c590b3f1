/*
 * Wraps one optional body widget in equal margins and paints a rounded card behind it, reading the
 * theme at each paint.
 */
#include "widgets/booking/flow_card.h"

#include "widgets/booking/flow_panel_shell.h"
#include "widgets/common/palette_colors.h"

#include <QPainter>
#include <QVBoxLayout>

FlowCard::FlowCard(QWidget *body, int spacing, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("flowCard"));
    auto *l = new QVBoxLayout(this);
    l->setContentsMargins(spacing, spacing, spacing, spacing);
    if (body)
        l->addWidget(body);
}

void FlowCard::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const bool dark = Palette::isDarkTheme(this);
    p.setPen(QPen(flowHairline(dark), 1));
    p.setBrush(dark ? Palette::colour(Palette::kSurface) : QColor(0xF9, 0xFA, 0xFB));
    // Half a pixel inwards puts the 1 px antialiased pen on whole pixels, keeping the border crisp
    // and unclipped.
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
}
