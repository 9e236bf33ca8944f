/*
 * Lays out the joining texts and, once a language is given, the trouble prompt, then finds and
 * drives the problem-report bundle. The constructor creates the subviews and keeps plain pointers
 * to them, while the view owns them. updatePercentageView stores the language and reveals the
 * prompt, whose link runs issueReporter. That loads the bundle when none is held, looks up its
 * functions, hands over version and language and opens the dialog. The bundle search reads its
 * paths from places_ when set, otherwise from the running process.
 */
#include "companion/plugwaitpane/fuzzy_window_config.h"
#include "companion/plugwaitpane/gpc_fuzzy_window_percentage_view.h"

#include <plist/plist.h>
#include <strings.h>
#include <sys/stat.h>

#include <cstdlib>
#include <vector>

#include "companion/plugwaitpane/fuzzy_window_images.h"
#include "platform/base/file_io.h"
#include "platform/base/paths.h"
#include "platform/base/running_app.h"

using platform::gfx::Color;
using platform::gfx::Rect;

const char* const kCompanionAppName = "Brantel Tandor Start.app";

namespace {

// stat follows symbolic links, so a link to a folder counts as a folder. An empty path or a failed
// stat gives false.
bool IsFolder(const std::string& path) {
  struct stat st;
  return !path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Trailing slashes are dropped first, so "/Apps/X.app/" gives "X.app". A path without a slash
// comes back whole, and "/" gives "".
std::string LastComponent(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

Color Grey(double level) { return {level, level, level, 1}; }

// The "CFBundleVersion" text of a property-list file; nullopt when unreadable.
std::optional<std::string> BundleVersionOf(const std::string& path) {
  std::vector<uint8_t> bytes;
  if (!platform::ReadFile(path, 1u << 20, bytes) || bytes.empty()) return std::nullopt;
  // Must start null: a failed parse leaves it so, and the test below then skips the lookup.
  plist_t root = nullptr;
  plist_from_memory(reinterpret_cast<const char*>(bytes.data()), static_cast<uint32_t>(bytes.size()), &root);
  std::optional<std::string> version;
  if (root != nullptr && plist_get_node_type(root) == PLIST_DICT) {
    plist_t node = plist_dict_get_item(root, "CFBundleVersion");
    if (auto text = FuzzyPlistString(node)) version = *text;
  }
  // The node belongs to root, so its text has to be copied into version before the tree is freed.
  plist_free(root);
  return version;
}

}  // namespace

FuzzyWindowPlaces FuzzyWindowPlaces::Current() {
  FuzzyWindowPlaces p;
  std::string url = platform::BundleURLForExecutable(platform::paths::ExecutablePath());
  if (url.starts_with("file://")) url = url.substr(7);
  while (url.size() > 1 && url.back() == '/') url.pop_back();
  p.mainBundlePath = url;
  p.applicationSupport = platform::paths::SharedApplicationSupportFolder(true);
  const char* home = std::getenv("HOME");
  // A missing or relative HOME leaves internetPlugins empty, which getPluginInfoPlist answers with
  // "".
  if (home != nullptr && home[0] == '/') p.internetPlugins = std::string(home) + "/Library/Internet Plug-Ins";
  return p;
}

GpcFuzzyWindowPercentageView::GpcFuzzyWindowPercentageView(const Rect& frame) : View(frame) {
  SetFlipped(false);
  // Makes one text field and hands it to the view. The returned pointer does not own the field and
  // stays usable only while it remains a subview.
  auto field = [&](double size, bool bold, const Color& c, bool centred) {
    auto f = std::make_unique<FuzzyTextField>(Rect());
    platform::gfx::Font font = platform::gfx::UserInterfaceFont(size);
    font.bold = bold;
    f->setFont(font);
    f->setTextColor(c);
    f->setCentered(centred);
    return static_cast<FuzzyTextField*>(AddSubview(std::move(f)));
  };
  meetingTopic = field(22, true, Grey(0.2), true);
  hostName = field(14, false, Grey(119 / 255.0), true);
  progressValue = field(44, true, Grey(0.25), true);
  progressValue->setStringValue("1%");
  preparing = field(14, false, Color::FromRgba8(0x1a, 0x6f, 0xc4), true);
  textField = field(13, false, Grey(0.3), false);
  // The height of 20 set here lasts: placeFields moves only the origin, and updatePercentageView
  // changes x and width but reuses the height.
  textField->SetFrame(Rect(0, 0, 200, 20));
  textField->SetHidden(true);
  auto icon = std::make_unique<platform::ui::ImageView>(Rect(0, 0, 16, 16));
  icon->SetFlipped(false);
  icon->SetImage(FuzzyWindowImage(FuzzyImageKind::kWarning));
  warningImageView = static_cast<platform::ui::ImageView*>(AddSubview(std::move(icon)));
  warningImageView->SetHidden(true);
  auto link = std::make_unique<FuzzyLinkButton>(Rect(0, 0, 160, 20));
  link->action = [this](platform::ui::Control&) { issueReporter(); };
  issueReporterButton = static_cast<FuzzyLinkButton*>(AddSubview(std::move(link)));
  issueReporterButton->SetHidden(true);
  // Has to come after all subviews exist, because placeFields uses their pointers without null
  // checks.
  placeFields();
}

// With y growing upward, a view 400 high has top = 320: topic at 320, host at 286, percentage at
// 210, preparing text at 174, trouble text at 110, icon at 108 and link at 84.
void GpcFuzzyWindowPercentageView::placeFields() {
  const double w = frame().width();
  // Over the middle of the faint picture; the trouble prompt keeps its x.
  const double top = frame().height() / 2 + 120;
  meetingTopic->SetFrame(Rect(0, top, w, 30));
  hostName->SetFrame(Rect(0, top - 34, w, 22));
  progressValue->SetFrame(Rect(0, top - 110, w, 60));
  preparing->SetFrame(Rect(0, top - 146, w, 22));
  textField->SetFrameOrigin({textField->frame().x(), top - 210});
  warningImageView->SetFrameOrigin({warningImageView->frame().x(), top - 212});
  issueReporterButton->SetFrameOrigin({issueReporterButton->frame().x(), top - 236});
}

void GpcFuzzyWindowPercentageView::FrameChanged(const Rect& old_frame) {
  // Subview frames are relative to this view, so a pure move needs no new layout.
  if (old_frame.size != frame().size) placeFields();
}

GpcFuzzyWindowPercentageView::~GpcFuzzyWindowPercentageView() {
  languageId.reset();
  FreeComponentBundle();
}

void GpcFuzzyWindowPercentageView::updateTopic(const std::string& text) { meetingTopic->setStringValue(text); }

void GpcFuzzyWindowPercentageView::updateHostLabel(const std::string& label, const std::string& name) {
  const std::string text = label + name;
  // True exactly when the label is not empty. The label's byte length then marks where the first
  // grey ends and the second begins; without a label the name is set as plain text.
  if (text.size() > name.size()) {
    hostName->setColoredString(text, label.size(), Grey(153 / 255.0), Grey(119 / 255.0));
  } else {
    hostName->setStringValue(text);
  }
}

void GpcFuzzyWindowPercentageView::setPreparingString(const std::string& text) {
  if (preparing != nullptr) preparing->setStringValue(text);
}

void GpcFuzzyWindowPercentageView::setProgress(int percentage) {
  // The number is shown as given, without clamping; keeping it in range is up to the caller.
  progressValue->setStringValue(std::to_string(percentage) + "%");
}

std::string GpcFuzzyWindowPercentageView::getLocalizedStringForKey(const std::string& key) const {
  // English is used until updatePercentageView has stored a language.
  return FuzzyWindowLocalizedString(key, languageId.value_or("English"));
}

void GpcFuzzyWindowPercentageView::updatePercentageView(const std::string& lang) {
  // Stored before any lookup, since getLocalizedStringForKey reads it for both texts below.
  languageId = lang;
  const std::string trouble = getLocalizedStringForKey("Having trouble joining the meeting?");
  const double tw = FuzzyTextWidth(trouble, textField->font());
  const double W = textField->superview() != nullptr ? textField->superview()->frame().width() : 0;
  const double ww = warningImageView != nullptr ? warningImageView->frame().width() : 0;
  // Centres icon, 15-point gap and text as one group. With W = 600, tw = 200 and ww = 16, the
  // group starts at 182.5, the text at x = 213.5, and it ends at 417.5, leaving 182.5 on both
  // sides.
  const double x = (W - tw - 4 - ww - 15) / 2 + ww + 15;
  const Rect tf = textField->frame();
  textField->SetFrame(Rect(x, tf.y(), tw + 4, tf.height()));
  textField->setStringValue(trouble);
  if (warningImageView != nullptr) warningImageView->SetFrameOrigin({x - ww - 15, warningImageView->frame().y()});
  const std::string link = getLocalizedStringForKey("Generate problem report");
  const double lw = FuzzyTextWidth(link, issueReporterButton->font());
  const Rect bf = issueReporterButton->frame();
  // Aligns the link's right edge with the text's. Continuing the example, lw = 150 gives x = 263.5
  // and width 154, which also ends at 417.5.
  issueReporterButton->SetFrame(Rect(x + tw + 4 - lw - 4, bf.y(), lw + 4, bf.height()));
  issueReporterButton->setTitle(link, preparing->textColor());
  issueReporterButton->SetHidden(false);
  textField->SetHidden(false);
  if (warningImageView != nullptr) warningImageView->SetHidden(false);
  // Lets Draw stroke the box, which would otherwise be measured from icon and text frames not yet
  // laid out.
  needDrawRect_ = true;
  SetNeedsDisplay();
}

void GpcFuzzyWindowPercentageView::Draw(platform::gfx::Context& context, const Rect&) {
  if (!needDrawRect_ || warningImageView == nullptr) return;
  const Rect icon = warningImageView->frame();
  const Rect sup = warningImageView->superview() != nullptr ? warningImageView->superview()->frame() : Rect();
  // Frames icon, text and link. With this view at its parent's origin, the example above gives a
  // box from 167.5 to 432.5, a margin of 15 on each side.
  const Rect r(icon.x() + sup.x() - 15, icon.y() + sup.y() - 45 + icon.height(),
               textField->frame().width() + icon.width() + 45, 60);
  context.SetLineWidth(0.1);
  context.StrokeRect(r);
}

std::string GpcFuzzyWindowPercentageView::getMainUrlRef() const {
  const FuzzyWindowPlaces places = places_.value_or(FuzzyWindowPlaces::Current());
  std::string base = places.applicationSupport;
  if (base.empty()) return "";
  if (base.back() != '/') base += '/';
  base += "Tandor Folder/kqgpcext64.bundle/";
  // The result keeps its trailing slash, which LoadComponentBundle relies on when it appends the
  // resource path.
  return IsFolder(base) ? base : "";
}

// Only builds the path and does not check that the file exists; a file that cannot be read later
// yields no version.
std::string GpcFuzzyWindowPercentageView::getPluginInfoPlist() const {
  const FuzzyWindowPlaces places = places_.value_or(FuzzyWindowPlaces::Current());
  if (places.internetPlugins.empty()) return "";
  return places.internetPlugins + "/Tandor64.plugin/Contents/Info.plist";
}

// Looks inside the running application if its name matches kCompanionAppName, ignoring case, and
// otherwise under getMainUrlRef. The member is replaced only on success, so a failure leaves an
// earlier bundle in place. Function pointers are not looked up here; issueReporter does that.
bool GpcFuzzyWindowPercentageView::LoadComponentBundle() {
  const FuzzyWindowPlaces places = places_.value_or(FuzzyWindowPlaces::Current());
  if (places.mainBundlePath.empty()) return false;
  std::string base = places.mainBundlePath + "/";
  if (::strcasecmp(LastComponent(places.mainBundlePath).c_str(), kCompanionAppName) != 0) {
    base = getMainUrlRef();
    if (base.empty()) return false;
  }
  const std::string folder = base + "Contents/FrameWorks/plugwaitpane.framework/Resources";
  if (!IsFolder(folder)) return false;
  auto bundle = platform::Bundle::Open(folder + "/issuereporter.bundle");
  if (bundle == nullptr) return false;
  issueReporterComponentBundle = std::move(bundle);
  return true;
}

void GpcFuzzyWindowPercentageView::FreeComponentBundle() {
  // These point into the bundle's code, so they are cleared together with it. A later
  // issueReporter call finds no bundle and loads it again.
  pfnShowIssueReporterDialog = nullptr;
  pfnSetTndClientVersion = nullptr;
  pfnSetTndClientLanguage = nullptr;
  if (issueReporterComponentBundle) {
    // The dialog may still be up with callbacks of the bundle's code.
    issueReporterComponentBundle->KeepLoaded();
    issueReporterComponentBundle.reset();
  }
}

void* GpcFuzzyWindowPercentageView::GetFunctionPointer(const std::string& name) {
  return issueReporterComponentBundle ? issueReporterComponentBundle->GetFunction(name) : nullptr;
}

void GpcFuzzyWindowPercentageView::issueReporter() {
  // A failed load leaves the member null, so the next click tries again. After a success, further
  // clicks skip this block, and version and language are handed over once per load.
  if (issueReporterComponentBundle == nullptr && LoadComponentBundle()) {
    pfnShowIssueReporterDialog = reinterpret_cast<void (*)()>(GetFunctionPointer("ShowIssueReporterDialog"));
    pfnSetTndClientVersion = reinterpret_cast<void (*)(const char*)>(GetFunctionPointer("SetTndClientVersion"));
    pfnSetTndClientLanguage = reinterpret_cast<void (*)(const char*)>(GetFunctionPointer("SetTndClientLanguage"));
    const FuzzyWindowPlaces places = places_.value_or(FuzzyWindowPlaces::Current());
    const std::string info = LastComponent(places.mainBundlePath) == kCompanionAppName
                                 ? places.mainBundlePath + "/Contents/Info.plist"
                                 : getPluginInfoPlist();
    const std::optional<std::string> version = info.empty() ? std::nullopt : BundleVersionOf(info);
    // A null version is passed on when the property list is missing or unreadable.
    if (pfnSetTndClientVersion) pfnSetTndClientVersion(version ? version->c_str() : nullptr);
    if (pfnSetTndClientLanguage && languageId) pfnSetTndClientLanguage(languageId->c_str());
  }
  // Stays null when loading failed or the function was not found, and the click then does nothing.
  if (pfnShowIssueReporterDialog) pfnShowIssueReporterDialog();
}
