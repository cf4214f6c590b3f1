#pragma once

#include <QImage>

class QWidget;

// Frosted glass behind the watch's picker and toast: a picture of what lies under the
// layer, blurred. A gaussian of `sigma` is approximated by three box blurs, the usual
// trade of a few percent of accuracy for linear time.
QImage blur(const QImage &source, qreal sigma);

// What `host` shows right now (its children included), blurred with `sigma`.
QImage blurredBackground(QWidget *host, qreal sigma);
