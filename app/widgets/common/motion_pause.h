#pragma once

namespace Motion {

// A pause that orders what the user sees (a pick shown before the next question) is no
// animation: reduced motion keeps it; only the test scale (Motion::setScale) shortens it.
int pause(int ms);

} // namespace Motion
