#include "widgets/admin/admin_look.h"

#include "widgets/common/icon.h"

#include <algorithm>
#include <QPushButton>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

namespace AdminLook {

namespace {

// How long a list drawn anew may take to grow back to the place it was scrolled to.
constexpr int kScrollWaitMs = 3000;

} // namespace

ErrorPage errorPage(const QString &name)
{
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
    auto *retry = new QPushButton(page);
    retry->setObjectName(name + QStringLiteral("Retry"));
    retry->setCursor(Qt::PointingHandCursor);
    col->addWidget(retry, 0, Qt::AlignHCenter);
    col->addStretch();
    return {page, text, retry};
}

void scrollBackTo(QScrollBar *bar, int value)
{
    if (!bar)
        return;
    // The latest list decides where it stands: an earlier wait ends here.
    const auto earlier = bar->findChildren<QObject *>(QStringLiteral("scrollBackWaiter"), Qt::FindDirectChildrenOnly);
    for (QObject *w : earlier)
        delete w;
    if (bar->maximum() >= value) {
        bar->setValue(value);
        return;
    }
    auto *waiter = new QObject(bar);
    waiter->setObjectName(QStringLiteral("scrollBackWaiter"));
    QObject::connect(bar, &QScrollBar::rangeChanged, waiter, [bar, value, waiter](int, int max) {
        bar->setValue(std::min(value, max));
        if (max >= value)
            waiter->deleteLater();
    });
    QObject::connect(bar, &QScrollBar::sliderPressed, waiter, &QObject::deleteLater);
    QTimer::singleShot(kScrollWaitMs, waiter, &QObject::deleteLater);
}

} // namespace AdminLook
