/*
 * Draws a row of 3 px bars, one for each chapter, from a page position and colour pushed in
 * through setState. A track is painted for every bar and the filled share goes over it, so a
 * fractional page shows as a part-filled bar. The same position also gives the spoken "current /
 * total" name.
 */
#include "widgets/intro/chapter_progress.h"

#include "services/intro/intro_chapters.h"
#include "widgets/intro/intro_chapter_widgets.h"

#include <QPainter>

namespace IntroUi {

ChapterProgress::ChapterProgress(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("introProgress"));
    setFixedHeight(3);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void ChapterProgress::setState(double page, const QColor &accent)
{
    m_page = page;
    m_accent = accent;
    const int shown = IntroChapters::indexAt(page) + 1;
    // A screen reader hears the name again whenever it is set: only a new one is.
    const QString name = QStringLiteral("%1 / %2").arg(shown).arg(IntroChapters::kCount);
    if (name != accessibleName())
        setAccessibleName(name);
    update();
}

void ChapterProgress::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    const int n = IntroChapters::kCount;
    // What the 5 px gaps leave, split evenly: with 4 bars, 215 px would give 50 each.
    const double bar = (width() - 5.0 * (n - 1)) / n;
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    for (int i = 0; i < n; ++i) {
        // Right-to-left puts the first bar at the right edge.
        const double x = rtl ? width() - (i + 1) * bar - i * 5.0 : i * (bar + 5.0);
        const QRectF r(x, 0, bar, 3);
        p.setBrush(kTrack);
        p.drawRoundedRect(r, 2, 2);
        const double share = IntroChapters::progressShare(m_page, i);
        if (share > 0) {
            p.setBrush(m_accent);
            const double w = bar * share;
            // The fill grows from the bar's leading edge, which is its right end in right-to-left.
            p.drawRoundedRect(QRectF(rtl ? r.right() - w : r.left(), 0, w, 3), 2, 2);
        }
    }
}

} // namespace IntroUi
