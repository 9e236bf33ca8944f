// The recording tool's script: a small line format that names the
// channels, the data files and each record by a builder word, turned into a
// Recording (docs/recording-format.md has the grammar):
//   # comment
//   channel ID BUNDLE
//   file ID text=REST OF LINE | file ID hex=00FF...
//   at MS CHANNEL WORD [sub=N] [key=value ...] [text=REST OF LINE]
// Errors name the line. Records may come in any order; each channel's are
// put in time order, equal times keeping script order.
#pragma once

#include <string>
#include <string_view>

#include "outside/qvxpfw/recording.h"
#include "tools/qvxrec/record_builders.h"

namespace qvxrec {

// The document-session words (doc_session.h) are played after the whole
// script is read; their relative paths are taken from base_dir.
bool ParseRecScript(std::string_view script, const RecordBuilderTable& builders,
                    qvxpfw::Recording& out, std::string* error, const std::string& base_dir = "");

}  // namespace qvxrec
