// qvxrec [--documents=DIR] SCRIPT OUTPUT: builds a recording for the player
// framework from a script (docs/recording-format.md). Stored documents the
// script shares by a relative path are found in DIR, by default the
// script's own folder. Exit status 0 on success, 1 on a bad script or an
// unwritable output, 2 on bad usage.
#include <chrono>
#include <cstdio>
#include <sstream>
#include <string>

#include "platform/base/file_io.h"
#include "platform/base/run_loop.h"
#include "tools/qvxrec/doc_session.h"
#include "tools/qvxrec/rec_script.h"

namespace {

void Usage(FILE* to) {
  std::fprintf(to,
               "usage: qvxrec [--documents=DIR] SCRIPT OUTPUT\n"
               "  --documents=DIR  shared documents with a relative path= are found in DIR\n"
               "                   (default: the script's folder)\n\nrecord words:\n");
  for (const auto& [word, b] : qvxrec::RecordBuilderTable::Default().builders()) {
    std::fprintf(to, "  %-8s kind %u: %s\n           keys: sub %s\n", word.c_str(), b.kind,
                 b.help.c_str(), b.keys.c_str());
  }
  std::fprintf(to, "\ndocument session words (a presenter's session, recorded):\n");
  for (const auto& [word, w] : qvxrec::DocSessionWords()) {
    std::fprintf(to, "  %-13s %s\n                keys: %s\n", word.c_str(), w.help.c_str(), w.keys.c_str());
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && (std::string(argv[1]) == "--help" || std::string(argv[1]) == "-h")) {
    Usage(stdout);
    return 0;
  }
  std::string documents;
  int first = 1;
  if (argc > 1 && std::string(argv[1]).rfind("--documents=", 0) == 0) {
    documents = std::string(argv[1]).substr(12);
    if (documents.empty()) {
      Usage(stderr);
      return 2;
    }
    first = 2;
  }
  if (argc - first != 2) {
    Usage(stderr);
    return 2;
  }
  const char* script = argv[first];
  const char* output = argv[first + 1];
  // A script is text a person wrote: far below the cap.
  constexpr uint64_t kMaxScript = 64u << 20;
  std::string text;
  platform::FileReadError read_error;
  if (!platform::ReadFile(script, kMaxScript, text, &read_error)) {
    std::fprintf(stderr, "qvxrec: cannot read %s: %s\n", script, read_error.Describe(kMaxScript).c_str());
    return 1;
  }
  qvxpfw::Recording recording;
  std::string error;
  // Stored documents a script shares are found beside it unless a folder
  // is given.
  std::string base_dir = documents;
  if (base_dir.empty()) {
    base_dir = script;
    const size_t slash = base_dir.rfind('/');
    base_dir = slash == std::string::npos ? "." : base_dir.substr(0, slash == 0 ? 1 : slash);
  }
  const bool parsed = qvxrec::ParseRecScript(text, qvxrec::RecordBuilderTable::Default(), recording, &error, base_dir);
  // The send side of share_send traces when it closes: it goes now, while
  // the trace store it writes to still stands, not among the statics at exit.
  qvxrec::ResetShareSender();
  // The session's movie players go a moment after their objects, on a
  // timer of the main loop (200 ms), and their threads end with them: the
  // loop runs past it, so no thread runs on while the statics go at exit.
  platform::RunLoop::Main().RunFor(std::chrono::milliseconds(400));
  if (!parsed) {
    std::fprintf(stderr, "qvxrec: %s: %s\n", script, error.c_str());
    return 1;
  }
  if (!recording.Save(output, &error)) {
    std::fprintf(stderr, "qvxrec: %s\n", error.c_str());
    return 1;
  }
  return 0;
}
