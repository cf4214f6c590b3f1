#pragma once

#include "services/intro/landing_rules.h"

#include <QAbstractButton>
#include <QPointer>
#include <QWidget>

#include <chrono>

class QGraphicsOpacityEffect;
#include <QVariantAnimation>

// The parts of the product landing page (LandingScreen). None is used elsewhere.
namespace LandingUi {

inline constexpr const char *kHeadingFamily = "HouskaPro";
inline constexpr const char *kTextFamily = "NeueHaasGrotesk";
inline constexpr QColor kPageColour{0x0A, 0x0A, 0x0A};
// Maps the page's two brand families onto the app's free fonts (once).
void installFonts();
QFont landingFont(const char *family, double px, QFont::Weight weight = QFont::Normal, double spacing = 0);

// Shared by the landing parts' own files.

inline constexpr unsigned kAccent = 0xFFF05E1B;

QColor whiteAlpha(double alpha);

} // namespace LandingUi
