/*
 * Asks users in a Canadian locale to accept the service agreement and remembers a yes in a
 * preference file. The constructor builds two windows, the agreement and the question after a
 * refusal, and checkAndShowAlert moves between them until the user accepts or cancels both. A
 * choice travels from the modal run to the matching button's click, from there to a handler, and
 * back as the code that stops the run. Accepting also writes the flag that getAcceptedFlag reads
 * at the next check.
 */
#include "gpc/pluginext/casl_helper.h"

#include <fcntl.h>
#include <plist/plist.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <vector>

#include "gpc/common/gpc_trace.h"
#include "platform/base/paths.h"
#include "platform/ui/modal.h"

namespace ui = platform::ui;
namespace gfx = platform::gfx;

// The texts of both windows in one language. The language field is the key that the constructor
// compares with the requested name.
struct CaslHelper::Texts {
  const char* language;
  const char* alertTitle;
  const char* alertMessage;
  const char* accept;
  const char* cancel;
  const char* declineTitle;
  const char* declineMessage;
  const char* back;
};

namespace {

constexpr CaslHelper::Texts kEnglish{
    "English",
    "Service Agreement",
    "Before the meeting components are installed, please read and accept the service agreement.",
    "Accept",
    "Cancel",
    "Decline the Service Agreement",
    "Without accepting the service agreement you cannot join the meeting. Go back to the agreement?",
    "Back"};

constexpr CaslHelper::Texts kFrench{
    "French",
    "Contrat de service",
    "Avant l'installation des composants de la réunion, veuillez lire et accepter le contrat de service.",
    "Accepter",
    "Annuler",
    "Refuser le contrat de service",
    "Sans accepter le contrat de service, vous ne pouvez pas rejoindre la réunion. Revenir au contrat ?",
    "Retour"};

// Larger files are no preference file of ours.
constexpr size_t kMaxPreferenceFileSize = 64 * 1024;

// Takes the first variable that is set and not empty, in the order in which POSIX ranks them. With
// LC_ALL="" and LANG="fr_CA.UTF-8" the result is "fr_CA.UTF-8".
std::string LocaleName() {
  for (const char* var : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* value = getenv(var);
    if (value != nullptr && *value != '\0') return value;
  }
  return "";
}

}  // namespace

CaslHelper::CaslHelper() : CaslHelper(std::nullopt) {}

// The name must match exactly: "French" finds the French texts, "french" falls back to English
// with an error line. No language at all means English without that line.
CaslHelper::CaslHelper(const std::optional<std::string>& language) {
  const std::string name = language.value_or("English");
  const Texts* texts = nullptr;
  for (const Texts* t : {&kEnglish, &kFrench})
    if (name == t->language) texts = t;
  if (texts == nullptr) {
    // No windows in that language: the agreement is still asked, in English.
    MacErrorTrace("Load caslWindows nib file error.");
    texts = &kEnglish;
  }
  loadWindows(*texts);
}

// The callbacks hold this helper's address, so they are cleared before its members go; a late
// click or close then finds nothing to call.
CaslHelper::~CaslHelper() {
  for (ui::Window* w : {m_alertWindow.get(), m_declineWindow.get()})
    if (w != nullptr) w->on_close_request = nullptr;
  for (ui::Button* b : {acceptButton_, alertCancelButton_, backButton_, declineCancelButton_})
    if (b != nullptr) b->action = nullptr;
}

void CaslHelper::loadWindows(const Texts& texts) {
  // Builds one window with its label and two buttons. The views belong to the window's content, so
  // the button pointers handed back are valid only as long as that window lives.
  auto make = [this](const std::string& title, const std::string& message, const char* goOnTitle,
                     const char* cancelTitle, ui::Button** goOn, ui::Button** cancel) {
    auto window = ui::Window::Create(gfx::Size{460, 170}, title);
    ui::View& content = window->content_view();
    content.AddSubview(std::make_unique<ui::Label>(gfx::Rect(20, 20, 420, 80), message));
    auto cancelButton = std::make_unique<ui::Button>(gfx::Rect(230, 120, 100, 30), cancelTitle);
    *cancel = static_cast<ui::Button*>(content.AddSubview(std::move(cancelButton)));
    auto goOnButton = std::make_unique<ui::Button>(gfx::Rect(340, 120, 100, 30), goOnTitle);
    *goOn = static_cast<ui::Button*>(content.AddSubview(std::move(goOnButton)));
    window->SetLevel(ui::WindowLevelForKey(ui::kModalPanelWindowLevelKey));
    // The callback is stored in the window itself, so it gets a plain pointer and not an owning
    // one.
    ui::Window* raw = window.get();
    window->on_close_request = [this, raw] { windowShouldClose(raw); };
    return window;
  };
  alertTitle_ = texts.alertTitle;
  alertMessage_ = texts.alertMessage;
  declineTitle_ = texts.declineTitle;
  declineMessage_ = texts.declineMessage;
  m_alertWindow = make(alertTitle_, alertMessage_, texts.accept, texts.cancel, &acceptButton_, &alertCancelButton_);
  m_declineWindow = make(declineTitle_, declineMessage_, texts.back, texts.cancel, &backButton_, &declineCancelButton_);
  // The actions can be set only now, after both calls of make have filled in the button pointers.
  acceptButton_->action = [this](ui::Control& c) { onAlertAccept(&c); };
  alertCancelButton_->action = [this](ui::Control& c) { onAlertCancel(&c); };
  backButton_->action = [this](ui::Control& c) { onDeclineBack(&c); };
  declineCancelButton_->action = [this](ui::Control& c) { onDeclineCancel(&c); };
}

// True means that the user refused and the caller should not go on; false covers acceptance, an
// earlier acceptance and other regions. Cancel, Back, Accept ends in false; Cancel, Cancel ends in
// true.
bool CaslHelper::checkAndShowAlert() {
  if (!isCanadaRegion() || getAcceptedFlag()) return false;
  int result = showAlertWindow();
  // runModal shows the window but does not hide it, so each run is followed by this.
  m_alertWindow->Hide();
  if (result == kGoOn) return false;
  for (;;) {
    if (showDeclineWindow() == kCancel) {
      m_declineWindow->Hide();
      return true;
    }
    m_declineWindow->Hide();
    result = showAlertWindow();
    m_alertWindow->Hide();
    if (result == kGoOn) return false;
  }
}

// Cuts the encoding and modifier, then compares what follows the underscore: "fr_CA.UTF-8" becomes
// "fr_CA" and gives "CA". "C", an empty name or "CA" alone have no underscore and count as
// elsewhere.
bool CaslHelper::isCanadaRegion() {
  std::string name = LocaleName();
  const size_t end = name.find_first_of(".@");
  if (end != std::string::npos) name.resize(end);
  const size_t underscore = name.find('_');
  return underscore != std::string::npos && name.substr(underscore + 1) == "CA";
}

// Runs one window to its end and returns kGoOn or kCancel. The button number is turned into a
// click on the real button, so the choice passes through the same handler as a direct click, and
// that handler stops the run.
int CaslHelper::runModal(ui::Window* window, const std::string& title, const std::string& message, ui::Button* goOn,
                         ui::Button* cancel) {
  window->Show();
  window->SetActive(true);
  ui::AlertSpec spec;
  spec.title = title;
  spec.message = message;
  spec.buttons = {goOn->title(), cancel->title()};
  // Saved and put back so that a run started inside another one leaves the outer window marked as
  // running.
  ui::Window* outer = running_;
  running_ = window;
  // Button 1 is the one that goes on, 2 Cancel.
  const int code = ui::RunAlertWindow(spec, [goOn, cancel](int button) {
    (button == 1 ? goOn : cancel)->PerformClick();
  });
  running_ = outer;
  // A run ended from outside counts as Cancel.
  return code == kGoOn ? kGoOn : kCancel;
}

int CaslHelper::showAlertWindow() {
  return runModal(m_alertWindow.get(), alertTitle_, alertMessage_, acceptButton_, alertCancelButton_);
}

int CaslHelper::showDeclineWindow() {
  return runModal(m_declineWindow.get(), declineTitle_, declineMessage_, backButton_, declineCancelButton_);
}

// Handlers act only while their own window is the running one, so a stray click neither stops
// another run nor writes the flag. If the write fails, this run still counts as accepted and the
// user is asked again at the next check.
void CaslHelper::onAlertAccept(ui::Control*) {
  if (running_ != m_alertWindow.get()) return;
  ui::ModalRun::Stop(kGoOn);
  setAcceptedFlag();
}

void CaslHelper::onAlertCancel(ui::Control*) {
  if (running_ == m_alertWindow.get()) ui::ModalRun::Stop(kCancel);
}

void CaslHelper::onDeclineBack(ui::Control*) {
  if (running_ == m_declineWindow.get()) ui::ModalRun::Stop(kGoOn);
}

void CaslHelper::onDeclineCancel(ui::Control*) {
  if (running_ == m_declineWindow.get()) ui::ModalRun::Stop(kCancel);
}

// Closing a window counts as its Cancel button. The handlers ignore their argument, so null will
// do.
bool CaslHelper::windowShouldClose(ui::Window* window) {
  if (window == m_alertWindow.get()) onAlertCancel(nullptr);
  if (window == m_declineWindow.get()) onDeclineCancel(nullptr);
  return true;
}

// A path set in the member goes before the default one. Empty means that there is no folder:
// reading then answers "not accepted", writing leaves an error line and removing succeeds.
std::string CaslHelper::preferencePath() const {
  if (!preferencePath_.empty()) return preferencePath_;
  const std::string folder = platform::paths::PreferencesFolder(true);
  return folder.empty() ? std::string() : folder + "/" + kPreferenceFileName;
}

// Whatever prevents a clear yes, be it a missing, oversized or unparsable file or another type of
// value, counts as not accepted, so the user is asked.
bool CaslHelper::getAcceptedFlag() const {
  const std::string path = preferencePath();
  if (path.empty()) return false;
  // O_NONBLOCK keeps the open from waiting for a writer if the path is a FIFO; the check for a
  // regular file then turns it away.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return false;
  struct stat st;
  std::vector<char> data;
  // Checked on the open descriptor, so it describes the very file that is read. The size limit
  // also keeps the later cast to uint32_t exact.
  if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && size_t(st.st_size) <= kMaxPreferenceFileSize) {
    data.resize(size_t(st.st_size));
    size_t got = 0;
    // A read may return less than asked for, so it is repeated. If the file shrank meanwhile, read
    // returns 0 and the buffer is cut to what came.
    while (got < data.size()) {
      const ssize_t n = ::read(fd, data.data() + got, data.size() - got);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      got += size_t(n);
    }
    data.resize(got);
  }
  ::close(fd);
  if (data.empty()) return false;
  plist_t root = nullptr;
  plist_from_memory(data.data(), uint32_t(data.size()), &root);
  if (root == nullptr) return false;
  bool accepted = false;
  if (plist_get_node_type(root) == PLIST_DICT) {
    plist_t node = plist_dict_get_item(root, formatKeyName().c_str());
    // A missing key becomes PLIST_NONE and falls to the default. Besides a boolean, a number other
    // than 0 counts as yes. The node belongs to root, so its value is taken before plist_free.
    switch (node == nullptr ? PLIST_NONE : plist_get_node_type(node)) {
      case PLIST_BOOLEAN: {
        uint8_t b = 0;
        plist_get_bool_val(node, &b);
        accepted = b != 0;
        break;
      }
      case PLIST_UINT: {
        uint64_t v = 0;
        plist_get_uint_val(node, &v);
        accepted = v != 0;
        break;
      }
      case PLIST_REAL: {
        double v = 0;
        plist_get_real_val(node, &v);
        accepted = v != 0;
        break;
      }
      default:
        break;
    }
  }
  plist_free(root);
  return accepted;
}

void CaslHelper::setAcceptedFlag() {
  const std::string path = preferencePath();
  if (path.empty()) {
    MacErrorTrace("CaslHelper: no preferences folder for the accepted flag.");
    return;
  }
  plist_t dict = plist_new_dict();
  // The dictionary takes over the new node, so freeing the dictionary frees both.
  plist_dict_set_item(dict, formatKeyName().c_str(), plist_new_bool(1));
  char* xml = nullptr;
  uint32_t length = 0;
  plist_to_xml(dict, &xml, &length);
  plist_free(dict);
  if (xml == nullptr) return;
  // Written beside the file and renamed over it, so a reader sees the old
  // file or the new one.
  std::string temp = path + ".XXXXXX";
  // mkstemp fills in the X's in place. The same folder means the same file system, which rename
  // needs to replace the file in one step.
  const int fd = ::mkstemp(temp.data());
  bool ok = fd >= 0;
  if (ok) {
    size_t put = 0;
    while (ok && put < length) {
      const ssize_t n = ::write(fd, xml + put, length - put);
      if (n < 0 && errno == EINTR) continue;
      ok = n > 0;
      if (ok) put += size_t(n);
    }
    // The data goes to disk before the rename, so that the final name does not point to a
    // half-written file after a crash. The calls stand left of "&& ok" so that the descriptor is
    // closed even after a failed write.
    ok = ::fsync(fd) == 0 && ok;
    ok = ::close(fd) == 0 && ok;
    ok = ok && ::rename(temp.c_str(), path.c_str()) == 0;
    if (!ok) ::unlink(temp.c_str());
  }
  plist_to_xml_free(xml);
  if (!ok) MacErrorTrace("CaslHelper: the accepted flag could not be written.");
}

// Success means that no flag is left, so a file that was not there (ENOENT) counts as removed.
bool CaslHelper::removeAcceptedFlag() {
  const std::string path = preferencePath();
  if (path.empty()) return true;
  return ::unlink(path.c_str()) == 0 || errno == ENOENT;
}
