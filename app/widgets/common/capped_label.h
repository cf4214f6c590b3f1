#pragma once

#include <QLabel>

// A wrapping plain-text label that shows at most `maxLines` lines: what does not fit
// ends the last line with an ellipsis. The whole text stays its accessible name and,
// once cut, its tooltip, so nothing is lost to a screen reader or the pointer.
class CappedLabel : public QLabel
{
    Q_OBJECT
public:
    CappedLabel(const QString &text, int maxLines, QWidget *parent = nullptr);

    void setFullText(const QString &text);
    const QString &fullText() const { return m_full; }
    int maxLines() const { return m_maxLines; }
    // Whether the text shown now is cut.
    bool cut() const { return text() != m_full; }

    // `text` laid out in `width` with `font`, cut after `maxLines` lines.
    static QString capped(const QString &text, const QFont &font, int width, int maxLines);

protected:
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void refit();

    QString m_full;
    int m_maxLines;
};
