// A virtual display of the program's own, for the web engine of a program
// that has none (a conversion without DISPLAY): Xvfb on the first free
// display number, which it reports, reachable only with a cookie of ours
// (its authority file in a private folder). DISPLAY and XAUTHORITY then
// name it, so that the toolkit and the engine's processes find it. It ends
// with the program (and with the program's death). Main thread only.
#pragma once

namespace platform::ui {

// Starts it once: whether the program has it now. False without Xvfb, or
// when it does not report its display within a bound.
bool StartPrivateDisplay();

}  // namespace platform::ui
