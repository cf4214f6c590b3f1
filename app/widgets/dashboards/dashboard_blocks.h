#pragma once

#include "services/dashboards/dashboard_rules.h"

// The pieces every dashboard is assembled from: card shell and empty state, number
// tile, section heading, rank trophy, faded list, equal-height row, responsive card
// grid and the period-and-kind filter bar. All follow the light or dark theme they are
// built for.

#include <QColor>
#include <QList>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class QScrollArea;
class QVariantAnimation;
class QVBoxLayout;
class RovingFocus;
class Spinner;

class CappedLabel;

namespace Dashboards {

struct Tones
{
    bool dark = true;
    QColor text, secondary, rowLine, surface, green;
    static Tones de(bool dark);
};

QColor colour(std::uint32_t argb, double alpha = 1.0);

// Gives a label its text colour, in its style as well as its palette, so that no style
// sheet of a page or of the app that colours labels wins over it.
void textColour(QLabel *label, const QColor &colour);

// Corner radius 16, a hairline border, the card surface, and in the light theme a soft
// shadow 4 below. The card keeps 4 pixels below its box for that shadow.
void paintDecoration(QPainter &p, const QRectF &boxRect, bool dark);
// The same box drawn shape by shape; paintDecoration copies it from a picture drawn once
// per size and look.
void drawDecoration(QPainter &p, const QRectF &boxRect, bool dark);
inline constexpr int kShadow = 4;

// Centred: an outlined bar-chart icon and the message.
QWidget *chartEmpty(const QString &mensagem, bool dark, QWidget *parent = nullptr);

QWidget *sectionTitle(const QString &titulo, const QString &subtitulo, const QString &icone, bool dark,
                      QWidget *parent = nullptr);
// Gives a heading made by sectionTitle other words or the other theme where it stands.
void updateSectionTitle(QWidget *heading, const QString &titulo, const QString &subtitulo, const QString &icone,
                        bool dark);

// Puts `fresh` in `stale`'s place in `layout`, shown at once, and hides `stale`. A layout
// shows a widget it takes in only on a later turn of the event loop: a layout pass that
// came first (one the same change asked for elsewhere) would find neither in the page,
// fold the page and move the reader's scroll place. False when `stale` is not in `layout`.
bool replaceShown(QLayout *layout, QWidget *stale, QWidget *fresh);

// Gold, silver and bronze trophies for 1 to 3; no widget at all (nullptr) otherwise.
QWidget *trophyBadge(int posicao, QWidget *parent = nullptr);

// A reload builds a block anew from the newer replies; the tile grids of the block on the
// page stay. Each grid of `newOne` that holds the same tiles (by name, in the same order)
// as the grid of its name in `stale` gives way to that grid, whose tiles take the new
// figures: the tiles, their strip's scroll and the keyboard's place survive. Returns how
// many grids were kept.
int keepTiles(QWidget *stale, QWidget *newOne);

// Cards side by side with equal widths and the height of the tallest; one card alone is
// returned as it is, none gives nullptr.
QWidget *equalHeightRow(const QList<QWidget *> &cartoes, int espaco = 12, QWidget *parent = nullptr);

// Shared by the blocks' own files.

QFont baseFont(const QWidget *w, double px, int peso = QFont::Normal, double letterSpacing = 0);

} // namespace Dashboards
