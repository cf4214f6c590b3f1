#pragma once

#include <QColor>
#include <QFont>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QWidget>

class QPainter;

// A short text kept whole in a small slot (a menu entry, a counter's label, a tab): a
// translation longer than the slot (Tamil, Malayalam) wraps onto a further line at a
// blank, then shrinks step by step down to a floor; a word is broken (between letters,
// never inside a syllable) only when it is wider than the slot even at the floor. The
// text is never cut with an ellipsis: a reader must be able to tell the entries apart.
namespace FittedText {

struct Fit
{
    QFont font;
    QStringList lines;
    int lineHeight = 0;
    // False when a word had to be broken.
    bool whole = true;
};

// The shell's body font at `px` pixels.
QFont font(int px, QFont::Weight weight = QFont::Normal);

// At most `maxLines` lines of `text` in a `slot`, in `base` from `px` down to `minPx` pixels.
Fit fit(const QString &text, const QFont &base, const QSize &slot, int px, int minPx, int maxLines = 2);

// Draws the lines centred or left as `align` says (horizontally), at the top of the
// slot or centred in it (vertically).
void draw(QPainter &painter, const QRect &slot, const Fit &fit, Qt::Alignment align);

} // namespace FittedText

// A label that paints its plain text fitted to its width as above. Its height is the
// designed size's `maxLines` lines; its accessible name is the whole text.
class FittedLabel : public QWidget
{
    Q_OBJECT
public:
    FittedLabel(int px, int minPx, int maxLines, QFont::Weight weight, QWidget *parent = nullptr);

    void setText(const QString &text);
    QString text() const { return m_text; }
    void setColour(const QColor &colour);
    void setAlignment(Qt::Alignment align);
    const FittedText::Fit &shown() const { return m_fit; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void refit();

    QString m_text;
    QColor m_colour;
    Qt::Alignment m_align = Qt::AlignHCenter | Qt::AlignTop;
    int m_px;
    int m_minPx;
    int m_maxLines;
    QFont::Weight m_weight;
    FittedText::Fit m_fit;
};
