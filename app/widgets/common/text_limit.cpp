#include "widgets/common/text_limit.h"

#include <QPlainTextEdit>
#include <QPointer>
#include <QSignalBlocker>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>
#include <memory>

namespace TextLimit {

void hold(QPlainTextEdit *edit, int maxChars)
{
    QTextDocument *doc = edit->document();
    // Where the last edit's inserted text ends; the document reports it before the
    // field announces the new text.
    auto insertEnd = std::make_shared<int>(-1);
    QObject::connect(doc, &QTextDocument::contentsChange, edit,
                     [insertEnd](int position, int, int added) { *insertEnd = position + added; });
    QObject::connect(edit, &QPlainTextEdit::textChanged, edit, [edit, insertEnd, maxChars] {
        QTextDocument *doc = edit->document();
        const int length = doc->characterCount() - 1;   // without the closing separator
        const int over = length - maxChars;
        if (over <= 0)
            return;
        // A whole new text (setPlainText) reports from its start past the closing
        // separator: its end is the document's end.
        int end = std::clamp(*insertEnd < 0 ? length : *insertEnd, 0, length);
        int start = std::max(0, end - over);
        // Never leave half of a surrogate pair behind.
        if (start > 0 && doc->characterAt(start - 1).isHighSurrogate())
            --start;
        const bool wholeText = *insertEnd < 0 || end - start < over;
        QTextCursor cut(doc);
        if (wholeText) {
            // Nothing inserted to take back (or not enough): the end of the text goes.
            cut.setPosition(maxChars);
            if (maxChars > 0 && doc->characterAt(maxChars - 1).isHighSurrogate())
                cut.setPosition(maxChars - 1);
            start = cut.position();
            end = length;
        }
        cut.joinPreviousEditBlock();
        cut.setPosition(start);
        cut.setPosition(end, QTextCursor::KeepAnchor);
        {
            // The listeners of the field hear the kept text once, after the cut.
            const QSignalBlocker quiet(edit);
            cut.removeSelectedText();
        }
        cut.endEditBlock();
        QTextCursor at = edit->textCursor();
        at.setPosition(start);
        edit->setTextCursor(at);
    });
}

} // namespace TextLimit
