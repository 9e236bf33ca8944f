// What a run could not do as the recording and the asks have it, said by
// whatever part of the program found it (a bound a slower machine passes,
// such as a web page's load or answer in a headless play): the host says
// them once the play ends, and the run ends with status 1, as its output
// may differ on another run. Any thread.
#pragma once

#include <string>
#include <vector>

namespace platform {

void NoteRunFailure(const std::string& what);
// The failures noted since the last call, in order; forgets them.
std::vector<std::string> TakeRunFailures();

}  // namespace platform
