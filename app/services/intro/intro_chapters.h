#pragma once

#include <QString>
#include <QStringList>

#include <cstdint>
#include <vector>

// The four chapters a signed-out user pages through, and the values the page derives
// from the pager's position (0 = first chapter, 3 = last, fractional while paging).
namespace IntroChapters {

struct Chapter
{
    QString eyebrow;
    QString title; // lines separated by "\n"
    QString body;
    QString icon;  // icon name
    uint32_t accent;
};

inline constexpr int kCount = 4;
// Texts in the current language.
std::vector<Chapter> chapters();

// The chapter nearest to view (a half goes up).
int indexAt(double page);
bool isLast(double page);
// The blend of the accents of the chapters on either side of the position (ARGB).
uint32_t blendedAccent(double page);
// 0 up to the third chapter, rising to 1 while the reader moves onto the last.
double endingShare(double page);
// How much of chapter i's progress bar is filled.
double progressShare(double page, int chapter);
// How far chapter i is from view (negative once passed) and how much of it is in view.
double distance(double page, int chapter);
double inView(double page, int chapter);
// The filled button reads "Sign In" past the middle of the last move.
bool showsSignIn(double page);

// The halo's right edge measured in from the window's right edge (negative: beyond it).
double haloInset(double page, double windowWidth);

inline constexpr int kLowScreenHeight = 560;
inline bool isLowScreen(int windowHeight) { return windowHeight < kLowScreenHeight; }

} // namespace IntroChapters
