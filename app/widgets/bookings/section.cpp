/*
 * Draws a rounded, bordered panel with an optional bold heading, over a column that add() fills
 * from top to bottom.
 */
#include "widgets/bookings/section.h"

#include "widgets/bookings/booking_details_panels.h"

#include <QVBoxLayout>
#include <QLabel>

namespace BookingPanels {

Section::Section(const QString &title, bool dark, QWidget *parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("detailsSection"));
    // Qt style sheets write the namespace separator as two dashes; naming the type keeps the
    // border off the labels inside.
    setStyleSheet(QStringLiteral("BookingPanels--Section{background:%1;border:1px solid %2;border-radius:12px;}")
                      .arg(dark ? QStringLiteral("#18181b") : QStringLiteral("#ffffff"), border(dark).name()));
    auto *v = new QVBoxLayout(this);
    v->setContentsMargins(16, 14, 16, 14);
    v->setSpacing(4);
    if (!title.isEmpty()) {
        m_title = styledText(title, 16, QFont::Bold, QColor(), this);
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
    // The section owns the widget from here.
    widget->setParent(this);
    m_rows->addWidget(widget);
}

} // namespace BookingPanels
