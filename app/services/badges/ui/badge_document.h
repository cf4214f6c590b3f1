#pragma once

#include "services/badges/badge_rules.h"

#include <QByteArray>
#include <QColor>
#include <QFont>
#include <QList>
#include <QRectF>
#include <QString>

class Attendee;
class Booking;
class QPagedPaintDevice;
class QPainter;

// The printable access badge: one A4 page per visitor, the back face above the front
// one turned half a turn, so the sheet folded on its centre line puts both faces back
// to back. Coordinates are PDF points.
namespace BadgeDocument {

inline constexpr qreal kFaceWidth = 280;
inline constexpr qreal kFaceHeight = 400;
// Where the faces sit on the A4 page (595.2756 x 841.8898 pt, 20 pt margins, the two
// 280 x 400 faces centred in the content area).
inline constexpr qreal kFaceLeft = 157.6378;
inline constexpr qreal kBackTop = 20.9449;
inline constexpr qreal kFrontTop = 420.9449;
// The QR tile on the front: an 80 pt code inside an 8 pt inset.
inline constexpr qreal kPdfQrInset = 8;
inline constexpr qreal kPdfTile = 80 + 2 * kPdfQrInset;

// One page per badge, in order. Throws std::runtime_error when the device cannot be
// painted on (a printer that refused the job, say).
void render(QPagedPaintDevice &device, const QList<BadgeInfo> &badges, bool dark = false);

// Serialised one-page document of one badge, and the batch of a whole booking.
QByteArray buildPdfBytes(const BadgeInfo &badge, bool dark = false);
QByteArray buildBatchPdf(const QList<Attendee> &attendees, const Booking &booking);
QList<BadgeInfo> batchBadges(const QList<Attendee> &attendees, const Booking &booking);

// The two faces, drawn at the painter's origin in a 280 x 400 box.
void paintFront(QPainter &painter, const BadgeInfo &badge, bool dark);
void paintBack(QPainter &painter, bool dark);

} // namespace BadgeDocument

// Small drawing helpers shared by the PDF faces and the card on screen.
namespace BadgePaint {

// A font of the given size in the painter's units (points on the PDF, pixels on screen).
QFont font(qreal size, int weight, qreal letterSpacing = 0, const QString &family = {});
QFont displayFont(qreal size, int weight, qreal letterSpacing = 0);
// Wraps `text` at word boundaries into at most `maxLines` lines of `width`. A word wider
// than `width`, or a text that needs more lines, shrinks the font (down to 60 % of its
// size) until it fits; only then is the last line cut with an ellipsis. A `maxHeight`
// above 0 also holds the lines to that height. Draws it from `topLeft` unless the
// painter is null. Answers the height used.
qreal drawWrapped(QPainter *painter, const QPointF &topLeft, qreal width, const QString &text,
                  const QFont &font, const QColor &colour, int maxLines, qreal lineHeightFactor = 0,
                  Qt::Alignment align = Qt::AlignLeft, qreal maxHeight = 0);
qreal wrappedHeight(qreal width, const QString &text, const QFont &font, int maxLines,
                    qreal lineHeightFactor = 0);
// The lines `drawWrapped` draws, and the pixel size it draws them at.
QStringList wrappedLines(qreal width, const QString &text, const QFont &font, int maxLines,
                         qreal lineHeightFactor = 0, int *pixelSize = nullptr);
// `f` without letter spacing when `text` is in a script whose letters join.
QFont spacedFor(const QFont &f, const QString &text);
// `f` shrunk (down to 60 % of its size) until `text` fits `width` on one line, and
// without letter spacing for scripts whose letters join.
QFont fitted(const QFont &f, const QString &text, qreal width);
// Sets `f` on the painter; on a page (the saved document or a printer) without letter
// spacing, which Qt would otherwise scale by the page's resolution, so a printed sheet
// reads as the saved one whatever the printer's resolution.
void setFontOn(QPainter &painter, const QFont &f);
// Line height of a font as the painter's device measures it.
qreal lineHeight(const QFont &font);
// Width of `text` in `font`.
qreal textWidth(const QFont &font, const QString &text);
// The QR code of `data` filling `rect`, dark modules in `ink`, the rest untouched.
void paintQr(QPainter &painter, const QRectF &rect, const QByteArray &data, const QColor &ink);
// The brand mark scaled to fit `box`, kept left (or centred) and vertically centred.
void paintMark(QPainter &painter, const QRectF &box, bool white, bool centred);

} // namespace BadgePaint
