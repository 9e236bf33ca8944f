// A virtual display of the program's own, for the web engine of a program
// that has none (a conversion without DISPLAY): Xvfb on the first free
// display number, which it reports, reachable only with a cookie of ours
// (its authority file in a private folder). DISPLAY and XAUTHORITY then
// name it, so that the toolkit and the engine's processes find it. It ends
// with the program (and with the program's death); a server that does not
// end when asked is killed after a few seconds. Only the process that
// started it ends it: a child forked from the program leaves it running
// when it exits. Its folder is locked while it runs: a start clears the
// folders (and cookies) of this user's that no running player holds, as a
// killed one leaves them. Main thread only.
#pragma once

#include <sys/types.h>

namespace platform::ui {

// Starts it once: whether the program has it now. False without Xvfb,
// without a private folder for its cookie (TMPDIR, else /tmp), or when it
// does not report its display within a bound; each is said on stderr.
bool StartPrivateDisplay();

// For tests: ends it now (where this process started it), gives DISPLAY
// and XAUTHORITY back their earlier values, and lets StartPrivateDisplay
// try again; and the server's process while it runs (-1 without one).
void ResetPrivateDisplayForTesting();
pid_t PrivateDisplayServerForTesting();

}  // namespace platform::ui
