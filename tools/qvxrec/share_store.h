// The share channel's data file and index, written after the whole script
// is read:
//   at MS CH share_store file=ID [every=MS] [end=MS] [lost=1]
// Every raw record of channel CH from MS on is also stored, back to back
// and in time order, in data file ID (the host hands them at their times
// in a straight play; after a jump the channel fetches what it needs from
// the file). At MS the channel gets the sharing session (MS to end=, by
// default the recording's last record time) and one index record: a data
// entry per stored record (ids 1, 2, ... in file order), and every every=
// ms (10000 by default) a key frame at the first record from then on,
// listing every record before it: what rebuilds the screen up to there.
// A record's bitmap cache packets are stored apart, as a record of their
// own just before it with a cache entry that its data entry names, so the
// channel fetches the bitmaps a record needs through the cache entries;
// the channel's own copy of the record stays whole.
#pragma once

#include <cstdint>
#include <string>

#include "outside/qvxpfw/recording.h"
#include "tools/qvxrec/record_builders.h"

namespace qvxrec {

struct ShareStoreLine {
  uint32_t time = 0;
  uint32_t channel = 0;
  int line_no = 0;
  RecordArgs args;
};

inline constexpr char kShareStoreWord[] = "share_store";
inline constexpr char kShareStoreKeys[] = "file every end lost";

bool RunShareStore(const ShareStoreLine& line, qvxpfw::Recording& rec, std::string* error);

}  // namespace qvxrec
