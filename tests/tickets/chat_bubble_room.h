#pragma once

// Where the bubbles of an open ticket chat stand: every one must lie within the width
// of the conversation's viewport (nothing cut at the pane's edge), and every painted
// row must be as high as its bubble measures at the present width.

#include "widgets/tickets/ticket_chat_list.h"
#include "widgets/tickets/ticket_chat_view.h"

#include <QLabel>
#include <QStringList>

namespace chat_bubbles {

// The rows whose bubble (or its text) reaches past the viewport's sides, or whose
// painted row was laid out for another width; empty when all is well.
inline QStringList outOfRoom(TicketChatView *chat)
{
    QStringList wrong;
    TicketChatList *list = chat->conversation();
    TicketChatModel *model = list->chatModel();
    auto *delegate = static_cast<TicketChatDelegate *>(list->itemDelegate());
    QWidget *viewport = list->viewport();
    const int width = viewport->width();
    const auto check = [&](const QString &what, const QRect &r) {
        if (r.left() < 0 || r.right() >= width)
            wrong << QStringLiteral("%1 spans %2..%3 of %4").arg(what).arg(r.left()).arg(r.right()).arg(width);
    };
    for (int row = 0; row < model->rowCount(); ++row) {
        const QModelIndex index = model->index(row);
        const QRect rowRect = list->visualRect(index);
        const QString name = QStringLiteral("row %1").arg(row);
        if (QWidget *w = list->rowWidget(row)) {
            QWidget *bubble = w->findChild<QWidget *>(QStringLiteral("bubble"), Qt::FindDirectChildrenOnly);
            if (!bubble)
                continue;
            check(name, QRect(bubble->mapTo(viewport, QPoint(0, 0)), bubble->size()));
            if (auto *text = bubble->findChild<QLabel *>(QStringLiteral("messageText")))
                check(name + QStringLiteral(" text"), QRect(text->mapTo(viewport, QPoint(0, 0)), text->size()));
            continue;
        }
        if (!model->message(row))
            continue;
        const TicketChatDelegate::Geometry g = delegate->geometry(index, rowRect.width());
        check(name, g.bubble.translated(rowRect.topLeft()));
        if (g.height != rowRect.height())
            wrong << QStringLiteral("%1 is %2 high for a bubble of %3").arg(name).arg(rowRect.height()).arg(g.height);
    }
    return wrong;
}

} // namespace chat_bubbles
