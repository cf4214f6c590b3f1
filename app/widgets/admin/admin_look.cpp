/*
 * Assembles the page for a failed load as a centred column of icon, message and button, and
 * returns pointers to the parts the caller fills in and connects.
 */
#include "widgets/admin/admin_look.h"

#include "widgets/common/icon.h"

#include <algorithm>
#include <QPushButton>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

namespace AdminLook {


ErrorPage errorPage(const QString &name)
{
    // Has no parent yet, so the caller must place or delete it; the icon, text and button go with
    // it.
    auto *page = new QWidget;
    auto *col = new QVBoxLayout(page);
    col->addStretch();
    col->addWidget(Icon::label(QStringLiteral("error_outline"), 48, QColor(0xFFEF4444), page), 0, Qt::AlignHCenter);
    QLabel *text = plain({}, QStringLiteral("color: #EF4444; font-size: 14px;"), page);
    text->setObjectName(name + QStringLiteral("Error"));
    text->setAccessibleDescription(QStringLiteral("alert"));
    text->setWordWrap(true);
    text->setAlignment(Qt::AlignHCenter);
    col->addWidget(text);
    // Carries no label until the caller sets one.
    auto *retry = new QPushButton(page);
    retry->setObjectName(name + QStringLiteral("Retry"));
    retry->setCursor(Qt::PointingHandCursor);
    col->addWidget(retry, 0, Qt::AlignHCenter);
    col->addStretch();
    return {page, text, retry};
}

} // namespace AdminLook
