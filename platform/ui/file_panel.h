// Open and save panels. An open panel answers the chosen files (one, or
// several when multiple choice is allowed) of the allowed types; a save
// panel answers one path, with the required extension added when the name
// lacks it. Either may carry an accessory: a row of choices (a check box
// when a choice has no options, else a pop-up of its options) whose
// answers come back with the paths. With GTK it is GTK's file chooser
// dialog run as a ModalRun; offscreen it answers from a script on loop
// time. ModalRun::Abort ends either without a choice. Main thread only.
#pragma once

#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/base/run_loop.h"

namespace platform::ui {

struct FilePanelChoice {
  std::string id;
  std::string label;
  std::vector<std::string> options;  // empty: a check box
  std::string selected;              // option, or "true"/"false" for a box
};

struct OpenPanelSpec {
  std::string title;
  std::string directory;                 // empty: the current one
  std::vector<std::string> allowedTypes; // extensions without the dot; empty: any
  bool allowsMultiple = false;
  std::vector<FilePanelChoice> accessory;
  std::string typesName;  // what the panel calls allowedTypes; empty: their patterns
  // The panel shows allowedTypes, and the answer keeps what the user chose
  // of other types (typed by name): the caller says why it takes none.
  bool answersOtherTypes = false;
};

struct SavePanelSpec {
  std::string title;
  std::string directory;
  std::string name;               // proposed file name
  std::string requiredExtension;  // without the dot; empty: none
  std::vector<FilePanelChoice> accessory;
};

struct FilePanelAnswer {
  std::vector<std::string> paths;
  std::map<std::string, std::string> choices;  // id -> selected
};

// None when cancelled, aborted, or when nothing of an allowed type was
// chosen (unless answersOtherTypes).
std::optional<FilePanelAnswer> RunOpenPanel(const OpenPanelSpec& spec);
std::optional<FilePanelAnswer> RunSavePanel(const SavePanelSpec& spec);
bool IsFilePanelShowing();

// True when `path` ends in ".<one of types>" (case-insensitive), or when
// `types` is empty.
bool HasAllowedType(const std::string& path, const std::vector<std::string>& types);
// `path` with ".<extension>" added unless it already ends so
// (case-insensitive); unchanged for an empty extension.
std::string WithRequiredExtension(const std::string& path, const std::string& extension);

// Offscreen scripting: the next panel runs `during` (if any) after `after`
// of loop time, then, if still up, answers `answer` (none: cancelled).
// Unscripted panels are cancelled at once.
struct ScriptedFilePanelStep {
  std::optional<FilePanelAnswer> answer;
  Duration after{0};
  std::function<void()> during;
};
void ScriptFilePanelForTesting(ScriptedFilePanelStep step);
void ResetFilePanelsForTesting();

}  // namespace platform::ui
