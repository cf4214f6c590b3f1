#pragma once

// What the chat's message list and the chat view share in drawing a message: the
// bubbles' colours, the size of a picture inside one, the read mark's blue and the
// time under it.

#include "platform/reduced_motion.h"

#include <QColor>
#include <QDateTime>
#include <QString>

namespace ChatBubbleLook {

inline constexpr int kMediaSide = 200;
// The room between a bubble and the side of the list it stands in.
inline constexpr int kBubbleSide = 12;
inline constexpr QRgb kReadBlue = 0xFF4FC3F7;

inline QColor ownBubble(bool dark) { return dark ? QColor(0xFF222222) : QColor(0xFFE5E5E5); }
inline QColor otherBubble(bool dark) { return dark ? QColor(0xFF2F2F2F) : QColor(Qt::white); }
inline QColor bubbleText(bool dark) { return dark ? QColor(Qt::white) : QColor(Qt::black); }

inline QString timeText(const QDateTime &when)
{
    return when.toLocalTime().toString(QStringLiteral("HH:mm"));
}

inline bool reducedMotion()
{
    const auto layer = ReducedMotion::instance();
    return layer && layer->enabled();
}

} // namespace ChatBubbleLook
