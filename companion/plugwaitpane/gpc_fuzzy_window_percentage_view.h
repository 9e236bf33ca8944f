// The progress window's front view: meeting topic, host line, preparing
// text and percentage; when a launch stalls, a warning icon, a trouble text
// and a "Generate problem report" link that loads the problem-report bundle
// from the framework's resources and opens its dialog. Bottom-left
// coordinates. Main thread only.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "companion/plugwaitpane/fuzzy_window_texts.h"
#include "platform/base/bundle.h"
#include "platform/ui/controls.h"
#include "platform/ui/view.h"

// Where the running application and the user's folders are, for finding
// the problem-report bundle and the client's version file.
struct FuzzyWindowPlaces {
  std::string mainBundlePath;         // the running application's bundle folder, "" for none
  std::string applicationSupport;     // the user's Application Support folder
  std::string internetPlugins;        // the user's Internet Plug-Ins folder
  // The places of this process.
  static FuzzyWindowPlaces Current();
};

extern const char* const kCompanionAppName;  // "Brantel Tandor Start.app"

class GpcFuzzyWindowPercentageView : public platform::ui::View {
 public:
  explicit GpcFuzzyWindowPercentageView(const platform::gfx::Rect& frame);
  ~GpcFuzzyWindowPercentageView() override;

  void updateTopic(const std::string& text);
  void updateHostLabel(const std::string& label, const std::string& name);
  void setPreparingString(const std::string& text);
  void setProgress(int percentage);
  // The trouble prompt, laid out around the measured texts.
  void updatePercentageView(const std::string& lang);
  // The link's action.
  void issueReporter();
  std::string getLocalizedStringForKey(const std::string& key) const;

  bool LoadComponentBundle();
  void FreeComponentBundle();
  void* GetFunctionPointer(const std::string& name);
  // The folder the problem-report bundle is looked for in, or "".
  std::string getMainUrlRef() const;
  std::string getPluginInfoPlist() const;
  void setPlacesForTesting(const FuzzyWindowPlaces& places) { places_ = places; }

  void Draw(platform::gfx::Context& context, const platform::gfx::Rect& dirty) override;
  void FrameChanged(const platform::gfx::Rect& old_frame) override;

  // Outlets.
  FuzzyTextField* meetingTopic = nullptr;
  FuzzyTextField* hostName = nullptr;
  FuzzyTextField* progressValue = nullptr;
  FuzzyTextField* preparing = nullptr;
  FuzzyLinkButton* issueReporterButton = nullptr;
  FuzzyTextField* textField = nullptr;
  platform::ui::ImageView* warningImageView = nullptr;

  bool needDrawRect() const { return needDrawRect_; }
  bool isBundleLoaded() const { return issueReporterComponentBundle != nullptr; }

 private:
  std::unique_ptr<platform::Bundle> issueReporterComponentBundle;
  void (*pfnShowIssueReporterDialog)() = nullptr;
  void (*pfnSetTndClientVersion)(const char*) = nullptr;
  void (*pfnSetTndClientLanguage)(const char*) = nullptr;
  // Puts the texts in the middle of the view for its size.
  void placeFields();
  bool needDrawRect_ = false;
  std::optional<std::string> languageId;
  std::optional<FuzzyWindowPlaces> places_;
};
