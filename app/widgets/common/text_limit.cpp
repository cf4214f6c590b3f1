#include "widgets/common/text_limit.h"

#include <QPlainTextEdit>
#include <QSignalBlocker>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>
#include <memory>

namespace TextLimit {

void hold(QPlainTextEdit *edit, int maxChars)
{
    // The text as it was after the last edit the field kept: what an edit brought in is
    // what differs from it between their common start and their common end.
    auto kept = std::make_shared<QString>(edit->toPlainText().left(maxChars));
    QObject::connect(edit, &QPlainTextEdit::textChanged, edit, [edit, kept, maxChars] {
        const QString now = edit->toPlainText();
        const qsizetype over = now.size() - maxChars;
        if (over <= 0) {
            *kept = now;
            return;
        }
        const QString &before = *kept;
        const qsizetype shorter = std::min(before.size(), now.size());
        qsizetype head = 0;
        while (head < shorter && before.at(head) == now.at(head))
            ++head;
        qsizetype tail = 0;
        while (tail < shorter - head && before.at(before.size() - 1 - tail) == now.at(now.size() - 1 - tail))
            ++tail;
        // The new text stands in [head, end); its last characters go, as many as do not fit
        // (all of it and the end of the old text when the old text alone was too long).
        const qsizetype end = now.size() - tail;
        qsizetype start = std::max(head, end - over);
        qsizetype cutEnd = end;
        if (end - start < over) {
            start = maxChars;
            cutEnd = now.size();
        }
        // Never leave half of a surrogate pair behind.
        if (start > 0 && now.at(start - 1).isHighSurrogate())
            --start;
        QTextCursor cut(edit->document());
        cut.joinPreviousEditBlock();
        cut.setPosition(int(start));
        cut.setPosition(int(cutEnd), QTextCursor::KeepAnchor);
        {
            // The listeners of the field hear the kept text once, after the cut.
            const QSignalBlocker quiet(edit);
            cut.removeSelectedText();
        }
        cut.endEditBlock();
        *kept = edit->toPlainText();
        QTextCursor at = edit->textCursor();
        at.setPosition(int(std::min<qsizetype>(start, kept->size())));
        edit->setTextCursor(at);
    });
}

} // namespace TextLimit
