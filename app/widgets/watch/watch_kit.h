#pragma once

// What every watch screen shares: the palette and text styles, the tappable chip, the
// face title, the countdown pill, the face viewport that fades at its edges, the
// staggered entrance of a face's parts and the ambient dust behind the faces.

#include <QAbstractButton>
#include <QColor>
#include <QFont>
#include <QPointer>
#include <QScrollArea>
#include <QWidget>

#include <utility>

#include <functional>
#include <optional>

class QGraphicsOpacityEffect;
class QTimer;
class QVariantAnimation;
class QVBoxLayout;

namespace OrvelaWatch {

inline constexpr QRgb kOrange = 0xFFF55324;
inline constexpr QRgb kGreen = 0xFF34D399;
inline constexpr QRgb kBlue = 0xFF60A5FA;

// The watch's white brand mark: the ring and the dot, no word (the intro film, the Now
// face, the sign-in code).
inline constexpr const char *kMarkAsset = ":/assets/logos/orvela-mark-w.svg";

QColor orange(qreal alpha = 1.0);
QColor green(qreal alpha = 1.0);
QColor blue(qreal alpha = 1.0);
QColor branco(qreal alpha);
QColor trilho();
QColor realce();
QColor noticeCard();

// Body text; sizes are pixels and may be fractional.
QFont corpo(qreal size, int peso = QFont::Normal);
// Figures and times.
QFont numero(qreal size, int peso = QFont::Medium);
// Face titles: 10 px bold with wide letter spacing, none for `text` in a script whose
// letters join into syllables.
QFont titleFont(const QString &text);

// The curve the watch's entrances share: Cubic(0.16, 1.0, 0.3, 1.0).
qreal entryCurve(qreal t);

// Reduced motion: entrances jump to their end.
bool withoutMotion();

} // namespace OrvelaWatch
