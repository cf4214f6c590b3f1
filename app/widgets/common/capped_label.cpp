/*
 * Keeps the full text apart from the shown one and works the shown one out again on a new text, a
 * resize or a font change. A trial layout finds the line breaks, and only a text that overflows is
 * replaced by its cut lines.
 */
#include "widgets/common/capped_label.h"

#include <QEvent>
#include <QFontMetrics>
#include <QTextLayout>

CappedLabel::CappedLabel(const QString &text, int maxLines, QWidget *parent)
    : QLabel(parent)
    , m_maxLines(std::max(1, maxLines))
{
    setTextFormat(Qt::PlainText);
    setWordWrap(true);
    setFullText(text);
}

void CappedLabel::setFullText(const QString &text)
{
    m_full = text;
    setAccessibleName(text);
    refit();
}

QString CappedLabel::capped(const QString &text, const QFont &font, int width, int maxLines)
{
    if (width <= 0 || text.isEmpty())
        return text;
    QTextLayout layout(text, font);
    layout.beginLayout();
    QStringList lines;
    int lastStart = 0;
    bool more = false;
    while (true) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(width);
        // With `maxLines` 3, two lines are already stored here, so this is the third and last;
        // characters left after it mean the text overflows.
        if (lines.size() == maxLines - 1) {
            lastStart = line.textStart();
            more = line.textStart() + line.textLength() < text.size();
            lines << text.mid(line.textStart(), line.textLength());
            break;
        }
        lines << text.mid(line.textStart(), line.textLength()).trimmed();
    }
    layout.endLayout();
    // Handing back the original, not the joined lines, keeps `cut()` false for a text that fits.
    if (!more)
        return text;
    // The last line takes the rest of the text, cut to its width with an ellipsis.
    lines.last() = QFontMetrics(font).elidedText(text.mid(lastStart).simplified(), Qt::ElideRight, width);
    return lines.join(QLatin1Char('\n'));
}

void CappedLabel::refit()
{
    const QString shown = capped(m_full, font(), contentsRect().width(), m_maxLines);
    if (shown != text())
        setText(shown);
    // The empty string clears an earlier tooltip once the text fits again.
    setToolTip(shown != m_full ? m_full : QString());
}

void CappedLabel::resizeEvent(QResizeEvent *event)
{
    QLabel::resizeEvent(event);
    refit();
}

void CappedLabel::changeEvent(QEvent *event)
{
    QLabel::changeEvent(event);
    if (event->type() == QEvent::FontChange)
        refit();
}
