/*
 * Shows the picked files of a ticket form as square cells, three to a row, and reports clicks on
 * them by position. AttachmentGrid::setFiles() is the way in: it rebuilds the cells when the files
 * change, then gives each cell its progress and failure, looked up by index. A cell stores that
 * state and draws itself from it, while its fade animation feeds the opacity that paintEvent()
 * reads. Remove and preview clicks travel up as signals; the grid drops no file itself, so a
 * removal shows once setFiles() is called with the shorter list.
 */
#include "widgets/tickets/attachment_grid.h"

#include "l10n/l10n.h"
#include "platform/reduced_motion.h"
#include "utils/ui/picture_download.h"
#include "widgets/common/adaptive_panel_modal.h"
#include "services/tickets/ticket_form.h"
#include "widgets/common/icon.h"

#include <QGridLayout>
#include <QPainter>
#include <QPainterPath>
#include <QToolButton>
#include <QVariantAnimation>

namespace {

const QColor kGridRed(0xFFF44336);
const QColor kDarkRed(0xFFB71C1C);

// The cell holds this button as a QAbstractButton, so the header needs no knowledge of the type;
// refresh() casts it back to reach `darker`.
class RemoveButton : public QToolButton
{
public:
    explicit RemoveButton(QWidget *parent) : QToolButton(parent)
    {
        setObjectName(QStringLiteral("attachmentRemove"));
        setCursor(Qt::PointingHandCursor);
        setFixedSize(24, 24);
        setFocusPolicy(Qt::StrongFocus);
    }
    // Follows the cell's failed state, so the disc stands out from the red veil. Setting it
    // schedules no repaint; refresh() does that by updating the whole cell.
    bool darker = false;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(darker ? kDarkRed : kGridRed);
        p.drawEllipse(QRectF(rect()).adjusted(1, 1, -1, -1));
        Icon::paint(p, rect(), QStringLiteral("close"), 16, Qt::white);
    }
};

} // namespace

AttachmentCell::AttachmentCell(const PickedFile &file, bool dark, QWidget *parent)
    : QAbstractButton(parent), m_file(file), m_extension(TicketForm::extensionOf(file.fileName)), m_dark(dark)
{
    setObjectName(QStringLiteral("attachmentCell"));
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    setMinimumSize(80, 80);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    setAccessibleName(file.fileName);
    setToolTip(file.fileName);
    if (TicketForm::isImageFile(file.fileName)) {
        // For other kinds the image stays null, and a null image is what makes paintEvent() draw
        // the icon and extension instead.
        m_image = PictureDownload::decodeFile(file.path, QSize(320, 320));
    }
    // A child button takes its own clicks, so removing a file does not also fire the cell's
    // clicked() and open a preview.
    auto *remove = new RemoveButton(this);
    remove->setAccessibleName(L10n::trArgs("Remove %s", {file.fileName}));
    remove->setToolTip(remove->accessibleName());
    connect(remove, &QToolButton::clicked, this, &AttachmentCell::removeRequested);
    m_remove = remove;
    m_fade = new QVariantAnimation(this);
    m_fade->setDuration(300);
    m_fade->setStartValue(1.0);
    m_fade->setEndValue(0.5);
    connect(m_fade, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
        m_opacity = v.toDouble();
        update();
    });
    // Has to come after m_remove is set, because refresh() dereferences it.
    refresh();
}

QString AttachmentCell::progressText() const
{
    // The cast cuts the fraction off, so 0.999 reads "99%" and "100%" appears only from 1.0 on.
    return m_progress ? QString::number(int(*m_progress * 100)) + QLatin1Char('%') : QString();
}

// An empty optional means no upload is running. A fraction of 0.0 is a running one: it shows the
// veil and hides the remove button.
void AttachmentCell::setProgress(std::optional<double> fraction)
{
    m_progress = fraction;
    refresh();
}

void AttachmentCell::setFailed(bool failed)
{
    // setFiles() calls this on every progress update. Without the early exit a finished fade would
    // start again from full opacity each time.
    if (failed == m_failed)
        return;
    m_failed = failed;
    if (failed) {
        if (ReducedMotion::instance()->enabled() || Motion::duration(300) == 0) {
            // Jumps to the value the fade would end on, so both ways leave the cell looking the
            // same.
            m_opacity = 0.5;
        } else {
            m_fade->start();
        }
    } else {
        // The fade stops before the opacity is reset, or its next tick would overwrite the 1.0.
        m_fade->stop();
        m_opacity = 1.0;
    }
    refresh();
}

void AttachmentCell::refresh()
{
    m_remove->setVisible(!m_progress);
    static_cast<RemoveButton *>(m_remove)->darker = m_failed;
    // The cell stays enabled while uploading or failed; the click handler in setFiles() is what
    // holds the preview back.
    setEnabled(true);
    update();
}

void AttachmentCell::resizeEvent(QResizeEvent *event)
{
    QAbstractButton::resizeEvent(event);
    // The button is in no layout, so it is placed by hand at each resize: in a cell 110 wide its
    // left edge is at 110 - 24 - 4 = 82.
    m_remove->move(width() - m_remove->width() - 4, 4);
}

AttachmentCell::Layout AttachmentCell::layout(const QRectF &r, bool playSymbol)
{
    Layout at;
    const double side = std::min(r.width(), r.height());
    const double playDiameter = std::min(36.0, side * 0.32);
    // Set in both cases, since paintEvent() passes false when a picture fills the cell and may
    // still draw the symbol here. The diameter is 32% of the shorter side: 33.92 for a box of 106,
    // and capped at 36 from 112.5 on.
    at.play = QRectF(r.center() - QPointF(playDiameter / 2, playDiameter / 2), QSizeF(playDiameter, playDiameter));
    if (!playSymbol) {
        at.icon = QRectF(r.left(), r.top() + r.height() * 0.2, r.width(), r.height() * 0.4);
        at.extension = QRectF(r.left(), r.top() + r.height() * 0.62, r.width(), 20);
        return at;
    }
    // The play symbol takes the middle, so the file's icon goes above it and its
    // extension below, instead of the symbol covering the icon.
    const double band = std::max(0.0, (r.height() - playDiameter) / 2 - 4);
    // `band` is the free height above or below the symbol, less a 4 px gap. A box 106 high gives
    // 32.04, so the icon gets its full 28; one 56 high gives 15.04, and icon and extension both
    // shrink to that.
    at.icon = QRectF(r.left(), r.top() + 2, r.width(), std::min(band, 28.0));
    at.icon.moveBottom(at.play.top() - 4);
    at.extension = QRectF(r.left(), at.play.bottom() + 4, r.width(), std::min(band, 20.0));
    return at;
}

// Paints from the back forwards: ground, picture or icon, play symbol, veil, border. The opacity
// is set before save(), so it still holds for the border after restore().
void AttachmentCell::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setOpacity(m_opacity);
    const QRectF r = QRectF(rect()).adjusted(2, 2, -2, -2);
    QPainterPath clip;
    clip.addRoundedRect(r, 10, 10);
    p.save();
    p.setClipPath(clip);
    p.fillRect(r, m_dark ? QColor(0xFF2A2A2A) : QColor(0xFFF0F0F0));
    const QColor fg = m_dark ? QColor(0xFFBDBDBD) : QColor(0xFF616161);
    // The veils put their own signs in the middle of the cell, so the play symbol gives way to
    // them.
    const bool playSymbol = TicketForm::isVideoFile(m_file.fileName) && !m_progress && !m_failed;
    const Layout at = layout(r, playSymbol && m_image.isNull());
    if (!m_image.isNull()) {
        // Fills the cell and lets the clip cut the excess: a 400x200 picture in a 106x106 box is
        // drawn 212x106, losing 53 px on each side.
        const QSizeF s = QSizeF(m_image.size()).scaled(r.size(), Qt::KeepAspectRatioByExpanding);
        p.drawImage(QRectF(r.center().x() - s.width() / 2, r.center().y() - s.height() / 2, s.width(), s.height()),
                    m_image);
    } else {
        Icon::paint(p, at.icon, TicketForm::_getFileIcon(m_file.fileName), std::min(32.0, at.icon.height()), fg);
        QFont f = font();
        f.setPixelSize(12);
        f.setWeight(QFont::DemiBold);
        p.setFont(f);
        p.setPen(fg);
        p.drawText(at.extension, Qt::AlignCenter, m_extension.toUpper());
    }
    if (playSymbol) {
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0, 0, 0, 120));
        p.drawEllipse(at.play);
        Icon::paint(p, at.play, QStringLiteral("play_arrow"), at.play.height() * 0.78, Qt::white);
    }
    // Failure wins over progress when a cell has both.
    if (m_failed) {
        p.fillRect(r, QColor(244, 67, 54, 150));
        Icon::paint(p, QRectF(r.left(), r.top() + r.height() * 0.2, r.width(), r.height() * 0.35),
                    QStringLiteral("error"), 28, Qt::white);
        QFont f = font();
        f.setPixelSize(11);
        f.setWeight(QFont::Bold);
        p.setFont(f);
        p.setPen(Qt::white);
        p.drawText(QRectF(r.left() + 4, r.top() + r.height() * 0.58, r.width() - 8, 32),
                   Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap, L10n::tr("Upload Failed"));
    } else if (m_progress) {
        p.fillRect(r, QColor(0, 0, 0, 140));
        const QRectF ring(r.center().x() - 20, r.center().y() - 20, 40, 40);
        p.setPen(QPen(QColor(255, 255, 255, 60), 3));
        p.drawEllipse(ring);
        p.setPen(QPen(Qt::white, 3, Qt::SolidLine, Qt::RoundCap));
        // Qt counts arcs in sixteenths of a degree, anticlockwise. Starting at 90 degrees puts the
        // start at the top, and the minus sign runs it clockwise: 0.25 gives -1440, a quarter
        // turn.
        p.drawArc(ring, 90 * 16, -int(*m_progress * 360 * 16));
        QFont f = font();
        f.setPixelSize(11);
        f.setWeight(QFont::Bold);
        p.setFont(f);
        p.drawText(ring, Qt::AlignCenter, progressText());
    }
    // Drops the clip, which would otherwise cut off the outer half of the border line.
    p.restore();
    p.setPen(m_failed ? QPen(kGridRed, 2) : QPen(m_dark ? QColor(255, 255, 255, 40) : QColor(0, 0, 0, 30), 1));
    // Focus replaces the red border of a failed cell, so the keyboard position stays visible there
    // too.
    if (hasFocus())
        p.setPen(QPen(m_dark ? Qt::white : Qt::black, 2));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(r, 10, 10);
}

AttachmentGrid::AttachmentGrid(bool dark, QWidget *parent) : QWidget(parent), m_dark(dark), m_grid(new QGridLayout(this))
{
    setObjectName(QStringLiteral("attachmentGrid"));
    m_grid->setContentsMargins(12, 12, 12, 12);
    m_grid->setSpacing(10);
    for (int c = 0; c < 3; ++c)
        m_grid->setColumnStretch(c, 1);
}

void AttachmentGrid::setFiles(const QList<PickedFile> &files, const QHash<int, double> &progress,
                              const QHash<int, bool> &failures)
{
    // Order counts as well as content, because the signals of a cell carry the index it was built
    // with.
    QStringList paths;
    for (const PickedFile &f : files)
        paths << f.path + QLatin1Char('|') + f.fileName;
    // Cells are kept while the files stay the same, so a redraw of progress keeps focus
    // and the fading of a failed cell.
    if (paths != m_paths) {
        for (AttachmentCell *c : std::as_const(m_cells)) {
            c->hide();
            // The rebuild may run inside a signal of one of these cells, such as removeRequested,
            // so deletion waits until control is back in the event loop.
            c->deleteLater();
        }
        m_cells.clear();
        m_paths = paths;
        for (int i = 0; i < files.size(); ++i) {
            auto *cell = new AttachmentCell(files[i], m_dark, this);
            cell->setObjectName(QStringLiteral("attachmentCell_%1").arg(i));
            connect(cell, &AttachmentCell::removeRequested, this, [this, i] { Q_EMIT removeRequested(i); });
            connect(cell, &QAbstractButton::clicked, this, [this, i] {
                AttachmentCell *c = this->cell(i);
                if (c && !c->progress() && !c->failed())
                    Q_EMIT previewRequested(i);
            });
            m_grid->addWidget(cell, i / 3, i % 3);
            m_cells << cell;
        }
        // A rebuild need not change the grid's width, so no resize event can be relied on to size
        // the new cells.
        squareCells();
    }
    for (int i = 0; i < m_cells.size(); ++i) {
        // A missing key has to become an empty optional; value() alone would return 0.0 and show
        // an upload at 0%. For failures the default of false is already right.
        m_cells[i]->setProgress(progress.contains(i) ? std::optional<double>(progress.value(i)) : std::nullopt);
        m_cells[i]->setFailed(failures.value(i));
    }
}

void AttachmentGrid::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    squareCells();
}

// Three square cells a row: each cell is as tall as its column is wide.
void AttachmentGrid::squareCells()
{
    const QMargins m = m_grid->contentsMargins();
    // Takes off both margins and the two gaps between three columns: a grid 374 wide gives (374 -
    // 24 - 20) / 3 = 110. The floor of 60 keeps a height when the grid is very narrow.
    const int side = std::max(60, (width() - m.left() - m.right() - 2 * m_grid->spacing()) / 3);
    for (AttachmentCell *c : std::as_const(m_cells))
        c->setFixedHeight(side);
}

AttachmentCell *AttachmentGrid::cell(int index) const
{
    return index >= 0 && index < m_cells.size() ? m_cells[index] : nullptr;
}

void AttachmentGrid::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(m_dark ? QColor(255, 255, 255, 30) : QColor(0, 0, 0, 25), 1));
    p.setBrush(m_dark ? QColor(0xFF141414) : QColor(Qt::white));
    // The half-pixel inset centres the 1 px line on whole pixels and keeps it inside the widget.
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
}
