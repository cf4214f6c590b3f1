#pragma once

// True only when the program itself runs as the watch companion. The desktop program
// is built with it off: "/watch" then shows the watch inside a desktop preview and the
// watch's own redirects stay asleep.
inline constexpr bool kWatchBuild = false;
