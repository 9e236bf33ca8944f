// The script words that play a presenter's document session instead of
// building one record each: a channel's session lines are played in time
// order on one DocPresenter, and what its recorder wrote becomes that
// channel's index records, its cache index and one data file.
//
//   at MS CH doc_share path=FILE [doc=ID] [file=ID]   share a stored document
//   at MS CH doc_page page=N                          turn to page N (0-based)
//   at MS CH doc_build [group=ID step=N]             the next build step (of group ID at step N)
//   at MS CH doc_pen pt=X:Y pt=X:Y ... [color=RRGGBB] [width=N]
//   at MS CH doc_highlight pt=X:Y ... [color=] [width=]
//   at MS CH doc_rect from=X:Y to=X:Y [color=] [width=]
//   at MS CH doc_text at=X:Y [color=] [height=N] text=...
//   at MS CH doc_pointer at=X:Y [color=]
//   at MS CH doc_zoom percent=N
//   at MS CH doc_viewport at=X:Y percent=N             every attendee's view at N % from X:Y
//   at MS CH doc_fit                                  every attendee's view the whole page again
//   at MS CH doc_step                                 the next animation step
//   at MS CH doc_press at=X:Y                         a press on the page
// Coordinates are twips on the page.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "outside/qvxpfw/recording.h"
#include "tools/qvxrec/record_builders.h"

namespace qvxrec {

struct SessionWord {
  std::string keys;  // space-separated
  std::string help;
};
// Every session word, by name.
const std::map<std::string, SessionWord>& DocSessionWords();

struct SessionLine {
  uint32_t time = 0;
  std::string word;
  RecordArgs args;
  size_t line_no = 0;
};

// Plays one channel's session lines (any order; equal times keep theirs)
// and adds what was recorded to rec. Relative paths are taken from
// base_dir. False with the line named in *error.
bool RunDocSession(std::vector<SessionLine> lines, uint32_t channel, const std::string& base_dir,
                   qvxpfw::Recording& rec, std::string* error);

}  // namespace qvxrec
