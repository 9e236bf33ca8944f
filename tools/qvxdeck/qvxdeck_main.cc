// qvxdeck: writes the sample presentation's pictures and PDF, or builds a
// stored document from a presentation script.
//   qvxdeck --inputs FOLDER
//   qvxdeck SCRIPT INPUTS OUT
#include <cstdio>
#include <string>

#include "platform/base/file_io.h"
#include "tools/qvxdeck/deck_builder.h"
#include "tools/qvxdeck/deck_inputs.h"
#include "tools/qvxdeck/deck_script.h"

int main(int argc, char** argv) {
  std::string error;
  if (argc == 3 && std::string(argv[1]) == "--inputs") {
    if (!qvxdeck::WriteInputs(argv[2], &error)) {
      std::fprintf(stderr, "qvxdeck: %s\n", error.c_str());
      return 1;
    }
    return 0;
  }
  if (argc != 4) {
    std::fprintf(stderr, "usage: qvxdeck --inputs FOLDER | qvxdeck SCRIPT INPUTS OUT\n");
    return 2;
  }
  std::string text;
  if (!platform::ReadFile(argv[1], 1 << 20, text)) {
    std::fprintf(stderr, "qvxdeck: cannot read %s\n", argv[1]);
    return 1;
  }
  const auto script = qvxdeck::ParseScript(text, &error);
  if (!script) {
    std::fprintf(stderr, "qvxdeck: %s: %s\n", argv[1], error.c_str());
    return 1;
  }
  if (!qvxdeck::BuildPresentation(*script, argv[2], argv[3], &error)) {
    std::fprintf(stderr, "qvxdeck: %s\n", error.c_str());
    return 1;
  }
  return 0;
}
