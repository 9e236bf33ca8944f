// qvxsend: sends one of the player's events to a running application and
// prints the handler's result. A developer tool.
//
//   qvxsend [--app NAME] [--timeout MS] odoc PATH...
//   qvxsend [--app NAME] [--timeout MS] tnou URL...
//   qvxsend [--app NAME] [--timeout MS] reol true|false
//
// Exits 0 when the handler answered 0, 1 for any other answer or failure,
// 2 for a bad command line.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/ipc/apple_event.h"

namespace {

using namespace platform::ipc;

enum class Items { kPaths, kTexts, kOneBoolean };

struct Command {
  const char* name;
  FourCC event_class;
  FourCC event_id;
  Items items;
  const char* argument;  // for the usage text
};

// Every command in one table, so parsing and usage agree.
const Command kCommands[] = {
    {"odoc", MakeFourCC("aevt"), MakeFourCC("odoc"), Items::kPaths, "PATH..."},
    {"tnou", MakeFourCC("tnvt"), MakeFourCC("tnou"), Items::kTexts, "URL..."},
    {"reol", MakeFourCC("tnvt"), MakeFourCC("reol"), Items::kOneBoolean, "true|false"},
};

int Usage() {
  for (const Command& c : kCommands) {
    std::fprintf(stderr, "usage: qvxsend [--app NAME] [--timeout MS] %s %s\n", c.name, c.argument);
  }
  return 2;
}

const char* Meaning(int32_t result) {
  switch (result) {
    case kErrNoSuchApplication: return "no such application";
    case kErrTimeout: return "no answer in time";
    case kErrNotAllowed: return "not allowed";
    case kErrEventNotHandled: return "event not handled";
    case kErrParam: return "the event cannot be sent";
    default: return nullptr;
  }
}

}  // namespace

int main(int argc, char** argv) {
  std::string app = "qvxplayer";
  int timeout_ms = 5000;
  int i = 1;
  for (; i < argc; i += 2) {
    std::string option = argv[i];
    if (option != "--app" && option != "--timeout") break;
    if (i + 1 >= argc) return Usage();
    if (option == "--app") {
      app = argv[i + 1];
    } else {
      char* end = nullptr;
      long ms = std::strtol(argv[i + 1], &end, 10);
      if (*argv[i + 1] == '\0' || *end != '\0' || ms <= 0 || ms > 3600 * 1000) return Usage();
      timeout_ms = int(ms);
    }
  }
  if (i >= argc) return Usage();
  const Command* command = nullptr;
  for (const Command& c : kCommands) {
    if (argv[i] == std::string(c.name)) command = &c;
  }
  if (!command) return Usage();
  std::vector<std::string> args(argv + i + 1, argv + argc);
  if (args.empty()) return Usage();

  AppleEvent event;
  event.event_class = command->event_class;
  event.event_id = command->event_id;
  event.has_direct_object = true;
  switch (command->items) {
    case Items::kPaths:
      for (const std::string& path : args) {
        if (path.empty()) return Usage();
        // The receiver runs elsewhere: a relative path means ours.
        event.direct_object.push_back(
            Descriptor::FilePath(std::filesystem::absolute(path).string()));
      }
      break;
    case Items::kTexts:
      for (const std::string& text : args) event.direct_object.push_back(Descriptor::Text(text));
      break;
    case Items::kOneBoolean:
      if (args.size() != 1 || (args[0] != "true" && args[0] != "false")) return Usage();
      event.direct_object.push_back(Descriptor::Boolean(args[0] == "true"));
      break;
  }

  int32_t result = SendEvent(app, event, timeout_ms);
  std::printf("%d\n", int(result));
  if (const char* meaning = Meaning(result)) {
    std::fprintf(stderr, "qvxsend: %s: %s\n", app.c_str(), meaning);
  }
  return result == kNoErr ? 0 : 1;
}
