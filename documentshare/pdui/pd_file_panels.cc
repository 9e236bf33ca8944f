// The UI manager's open and save panels, the checks made on a chosen file,
// and the file helpers around them.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>

#include "documentshare/pdui/pd_bundle.h"
#include "documentshare/pdui/pd_file_types.h"
#include "documentshare/pdui/pd_localizable.h"
#include "documentshare/pdui/pd_media_notice.h"
#include "documentshare/pdui/pd_ui_mgr.h"
#include "platform/ui/file_panel.h"
#include "platform/ui/modal.h"
#include "platform/ui/window_system.h"

using pdui::Localized;

namespace {

// Doubles as the preset of query 1513, so a host that gives no answer and one that answers 999999
// both mean no limit. The value fits the signed 32-bit answer it is compared with.
constexpr int64_t kNoSizeLimit = 999999;
constexpr size_t kOpenPathRoom = 1024;  // the caller's buffer, with its zero
constexpr char kSavePermissionMessage[] = "You don't have permission to save this file!";

bool Writable(const std::string& path) { return access(path.c_str(), W_OK) == 0; }

// Adding or renaming an entry needs search permission on the folder as well as write permission,
// hence both bits.
bool FolderWritable(const std::string& folder) { return access(folder.c_str(), W_OK | X_OK) == 0; }

std::string JoinPath(const std::string& folder, const std::string& name) {
  if (folder.empty()) return name;
  return folder.back() == '/' ? folder + name : folder + "/" + name;
}

// The preview of a file panel cannot be switched off here; nothing to walk.
void needDisablePreviewInFilePanel(platform::ui::OpenPanelSpec&) {}

// Copies source into a new file `dest` that this call creates; false when
// the name is taken (errno EEXIST) or the copy fails (the part removed).
bool CopyToNewFile(int in, const std::string& dest) {
  // O_EXCL makes the test for a taken name and the creation one step, so an existing file or link
  // is never opened or cut short. The EEXIST it leaves in errno is what CopyFileWithPath uses to
  // try the next name.
  const int out = open(dest.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (out < 0) return false;
  if (lseek(in, 0, SEEK_SET) != 0) {
    close(out);
    unlink(dest.c_str());
    // Set after close and unlink, which may change errno themselves. A leftover EEXIST would make
    // CopyFileWithPath take this failure for a taken name and go on numbering.
    errno = EIO;
    return false;
  }
  char buffer[65536];
  bool ok = true;
  for (;;) {
    const ssize_t n = read(in, buffer, sizeof buffer);
    if (n == 0) break;
    if (n < 0) {
      if (errno == EINTR) continue;
      ok = false;
      break;
    }
    for (ssize_t done = 0; done < n;) {
      const ssize_t w = write(out, buffer + done, size_t(n - done));
      if (w < 0 && errno == EINTR) continue;
      // A write of 0 bytes counts as a failure, since repeating it might never advance `done`.
      // Short writes are normal and simply continue from buffer + done.
      if (w <= 0) {
        ok = false;
        break;
      }
      done += w;
    }
    if (!ok) break;
  }
  // Some file systems report a failed write only at close, so the copy counts as good only once
  // close succeeds.
  if (close(out) != 0) ok = false;
  if (!ok) {
    unlink(dest.c_str());
    errno = EIO;
  }
  return ok;
}

bool g_wmaAlertShown = false;

}  // namespace

// Trailing slashes are dropped first: "/a/b//" gives "b". The root keeps its one slash, and "/"
// therefore gives an empty name.
std::string PDPathLastComponent(const std::string& path) {
  std::string p = path;
  while (p.size() > 1 && p.back() == '/') p.pop_back();
  const size_t slash = p.rfind('/');
  return slash == std::string::npos ? p : p.substr(slash + 1);
}

// Drops trailing slashes as PDPathLastComponent does, so the two split a path at the same slash:
// "/a/b/" gives "/a", "/a" gives "/" and "a" gives ".".
std::string PDPathFolder(const std::string& path) {
  std::string p = path;
  while (p.size() > 1 && p.back() == '/') p.pop_back();
  const size_t slash = p.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : p.substr(0, slash);
}

std::string PDPathExtension(const std::string& path) {
  const std::string name = PDPathLastComponent(path);
  const size_t dot = name.rfind('.');
  // A dot in first place marks a hidden file, not an extension: ".profile" gives nothing, while
  // "x.tar.GZ" gives "gz". A name ending in a dot also gives an empty string.
  if (dot == std::string::npos || dot == 0) return {};
  std::string ext = name.substr(dot + 1);
  for (char& c : ext) c = char(std::tolower(static_cast<unsigned char>(c)));
  return ext;
}

// The host answers by writing through the pointer to `answer`; if nothing is written, the preset
// comes back unchanged.
bool PDHostQueryBool(unsigned int id, bool preset) {
  bool answer = preset;
  CPDBundle::GetInstance()->OnUINotify(id, 0, 0, &answer);
  return answer;
}

int32_t PDHostQueryInt(unsigned int id, int32_t preset) {
  int32_t answer = preset;
  CPDBundle::GetInstance()->OnUINotify(id, 0, 0, &answer);
  return answer;
}

// Both presets are true, so a host that leaves the queries unanswered restricts nothing. Both
// queries go out even when `streaming` already settles the result.
bool PDMediaRestricted(bool streaming) {
  const bool first = PDHostQueryBool(1508, true);
  const bool second = PDHostQueryBool(1509, true);
  return !streaming && (!first || !second);
}

bool PDCanReplaceFile(const std::string& path) {
  struct stat st;
  // lstat looks at the link itself, so a dangling link counts as present. ENOENT also covers a
  // missing folder, which is why CheckSaveTarget tests the folder separately; other errors, such
  // as a folder that can't be searched, refuse.
  if (lstat(path.c_str(), &st) != 0) return errno == ENOENT;
  if (S_ISDIR(st.st_mode)) return false;
  if (!FolderWritable(PDPathFolder(path))) return false;
  // A rename replaces the link and not its target, so the target's permissions don't matter here.
  return S_ISLNK(st.st_mode) || Writable(path);
}

int CopyFileWithPath(const char* source, const char* folder, const char* baseName) {
  if (!source || !folder || !baseName) return 0;
  // O_NONBLOCK keeps the open from hanging on a named pipe without a writer; the fstat check then
  // turns away everything but regular files.
  const int in = open(source, O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (in < 0) return 1;
  struct stat st;
  if (fstat(in, &st) != 0 || !S_ISREG(st.st_mode)) {
    close(in);
    return 1;
  }
  const std::string sourceName = PDPathLastComponent(source);
  // PDPathExtension only tells whether there is an extension; the text is cut from the name itself
  // to keep its case. "Photo.JPG" copied as "pic" becomes "pic.JPG", then "pic_1.JPG" if that is
  // taken.
  const std::string ext = PDPathExtension(sourceName).empty() ? std::string() : sourceName.substr(sourceName.rfind('.'));
  for (unsigned long n = 0;; ++n) {
    const std::string name = std::string(baseName) + (n ? "_" + std::to_string(n) : std::string()) + ext;
    // Only EEXIST leads to another number. Success and every other failure end the loop, so a full
    // disk or a read-only folder can't keep it running.
    if (CopyToNewFile(in, JoinPath(folder, name)) || errno != EEXIST) break;
  }
  close(in);
  return 1;
}

bool IsNeedFilterMediaFormat(const char* ext) {
  if (!ext || strcasecmp(ext, ".avi") != 0) return false;
  const CPDUIMgr* ui = CPDBundle::GetInstance()->GetPDUIMgr();
  return !ui || !ui->IsSupportVideoStream();
}

bool TryEnableWMVComponent() { return false; }

void ShowWMAAlert(int kind) {
  if (g_wmaAlertShown) return;
  // Set before `kind` is looked at, so a kind that shows nothing uses up the one notice too.
  g_wmaAlertShown = true;
  if (kind == 3) {
    CFlip4AlertControl& control = CFlip4AlertControl::Shared();
    control.showWindow();
    // Without the desktop's windows nobody sees the panel: the notice goes
    // out once as a message as well.
    if (platform::ui::WindowSystem::Current() != platform::ui::WindowBackendKind::kGtk) {
      platform::ui::AlertSpec spec;
      spec.title = control.panel().window().title();
      spec.message = control.panel().MessageText();
      spec.buttons = {Localized("OK")};
      platform::ui::ShowModelessAlert(spec);
    }
  } else if (kind == 1) {
    platform::ui::AlertSpec spec;
    spec.message = Localized("Your Quick Time does not support this media format!");
    spec.buttons = {Localized("OK")};
    platform::ui::ShowModelessAlert(spec);
  }
}

void ResetWMAAlertForTesting() { g_wmaAlertShown = false; }

// Save accessory: item 0 the document format, any other PDF.
PDSaveAccessoryViewController::PDSaveAccessoryViewController() {
  m_items = {Localized("HMF Document"), Localized("PDF Document")};
}

platform::ui::FilePanelChoice PDSaveAccessoryViewController::Choice() const {
  return {"format", Localized("Format:"), m_items, m_items[size_t(m_selected)]};
}

// An index out of range is ignored, which keeps m_selected usable as an index in Choice(). The
// required type doesn't follow by itself: onFileTypeChanged must be called after each selection.
void PDSaveAccessoryViewController::selectItemAtIndex(int index) {
  if (index >= 0 && size_t(index) < m_items.size()) m_selected = index;
}

// Matches the localized title that Choice() handed to the panel; an unknown title leaves the
// selection as it was.
void PDSaveAccessoryViewController::selectItemNamed(const std::string& title) {
  auto it = std::find(m_items.begin(), m_items.end(), title);
  if (it != m_items.end()) m_selected = int(it - m_items.begin());
}

void PDSaveAccessoryViewController::onFileTypeChanged() { m_requiredType = m_selected == 0 ? "hmf" : "pdf"; }

bool CPDUIMgr::IsSupportVideoStream() const { return PDHostQueryBool(1524, false); }

// Returns true when the file is refused, with the alert already shown. Neither the type check nor
// the size limit applies unless media sharing is restricted, but then the limit covers files of
// every type.
bool CPDUIMgr::RefuseByMedia(const std::string& path, int64_t size) {
  const bool streaming = IsSupportVideoStream();
  if (!PDMediaRestricted(streaming)) return false;
  const std::vector<std::string> media = arraySupportedMediaTypes(streaming);
  if (std::find(media.begin(), media.end(), PDPathExtension(path)) != media.end()) {
    ShowAlert("The file you selected cannot be opened because it contains an unsupported media type.");
    return true;
  }
  const int64_t limit = PDHostQueryInt(1513, int32_t(kNoSizeLimit));
  // The limit is in whole MiB, rounded down: with a limit of 10, a file one byte short of 11 MiB
  // (11534335 bytes) passes and one of 11534336 is refused.
  if (limit != kNoSizeLimit && size / 1048576 > limit) {
    ShowAlert("The file you selected cannot be opened because it exceeds the file size limit.");
    return true;
  }
  return false;
}

namespace {
// stat follows links, so the size is the target's and a dangling link doesn't exist. `exists`
// tells a missing file from an empty one, as both give 0.
int64_t FileSize(const std::string& path, bool* exists) {
  struct stat st;
  *exists = stat(path.c_str(), &st) == 0;
  return *exists ? int64_t(st.st_size) : 0;
}
}  // namespace

// Answers 1 with the path filled in, 0 when the choice was refused after an alert, and -1 when the
// panel gave no file. Only the first of several chosen files is used. `path` must have room for
// kOpenPathRoom bytes.
int CPDUIMgr::GetFileFromOpenPanel(char* path) {
  if (!path) return 0;
  path[0] = '\0';
  platform::ui::OpenPanelSpec spec;
  spec.title = Localized("Share Document", "Share File");
  spec.allowsMultiple = true;
  spec.allowedTypes = GetAllSupportedFileType(IsSupportVideoStream());
  needDisablePreviewInFilePanel(spec);
  m_nModalSessionType = 1;
  m_bModalRunning = true;
  const std::optional<platform::ui::FilePanelAnswer> answer = platform::ui::RunOpenPanel(spec);
  m_bModalRunning = false;
  if (!answer || answer->paths.empty()) return -1;
  const std::string& chosen = answer->paths.front();
  bool exists = false;
  const int64_t size = FileSize(chosen, &exists);
  if (RefuseByMedia(chosen, size)) return 0;
  if (access(chosen.c_str(), R_OK) != 0) {
    ShowAlert("Unable to share this document, because you don't have permission to read it.");
    return 0;
  }
  if (size == 0) {
    ShowAlert("Unable to share this document, because the document is empty.");
    return 0;
  }
  // At most 1023 bytes pass, leaving one for the zero that memcpy copies along.
  if (chosen.size() >= kOpenPathRoom) {
    ShowAlert("Unable to share this document, because the path of the document is too long.");
    return 0;
  }
  std::memcpy(path, chosen.c_str(), chosen.size() + 1);
  return 1;
}

bool CPDUIMgr::CheckFileValid(const char* path) {
  if (!path) return false;
  bool exists = false;
  const int64_t size = FileSize(path, &exists);
  if (RefuseByMedia(path, size)) return false;
  const char* refusal = nullptr;
  if (!exists) refusal = "Unable to share this document, because the document is not existed.";
  else if (access(path, R_OK) != 0) refusal = "Unable to share this document, because you don't have permission to read it.";
  else if (size == 0) refusal = "Unable to share this document, because the document is empty.";
  if (!refusal) return true;
  ShowAlert(refusal);
  return false;
}

// Appends to `paths` without clearing it, and makes none of the checks that CheckFileValid does on
// a single path.
int CPDUIMgr::GetFilesFromOpenPanel(std::vector<std::string>& paths) {
  platform::ui::OpenPanelSpec spec;
  spec.title = Localized("Share Document", "Share File");
  spec.allowsMultiple = true;
  needDisablePreviewInFilePanel(spec);
  for (;;) {
    m_nModalSessionType = 1;
    m_bModalRunning = true;
    spec.allowedTypes = GetAllSupportedFileType(IsSupportVideoStream());
    const std::optional<platform::ui::FilePanelAnswer> answer = platform::ui::RunOpenPanel(spec);
    m_bModalRunning = false;
    if (!answer || answer->paths.empty()) return -1;
    if (answer->paths.size() > 100) {
      const char* message =
          "You cannot select more than 100 files at the same time. \r\nClick OK to select and upload your file again.";
      // An answer of 1 opens the panel again with a fresh type list; nothing from the oversized
      // selection has been added to `paths`.
      if (ShowAlertWindowForMultiFilesOpen(message, "Too Many Files Selected") == 1) continue;
      return -1;
    }
    paths.insert(paths.end(), answer->paths.begin(), answer->paths.end());
    return 1;
  }
}

bool CPDUIMgr::CheckSaveTarget(const std::string& fullPath) {
  if (!FolderWritable(PDPathFolder(fullPath)) || !PDCanReplaceFile(fullPath)) {
    m_bSaveRetry = true;
    ShowAlertforSave(kSavePermissionMessage);
    return false;
  }
  return true;
}

// Shows the panel again for as long as m_bSaveRetry is set after a choice. Answers 1 for an
// accepted choice and 0 for a cancel. `file` is filled before the retry test, so after a 0 it may
// still hold a refused path and must not be used.
int CPDUIMgr::RunSaveLoop(int docID, tagPDSaveFile& file, const char* proposedName, bool withAccessory) {
  platform::ui::SavePanelSpec spec;
  spec.title = Localized("Save Document As", "Save File As");
  if (withAccessory) {
    if (!m_pSaveAccessory) m_pSaveAccessory = std::make_unique<PDSaveAccessoryViewController>();
    m_pSaveAccessory->selectItemAtIndex(0);
    m_pSaveAccessory->onFileTypeChanged();
  }
  m_bSaveRetry = false;
  spec.name = PDCleanProposedName(proposedName ? proposedName : "");
  int result = 0;
  do {
    m_nSaveDocID = docID;
    // Cleared before the panel opens, so a refusal raised while it is up, such as by
    // DefaultReplaceFile, still causes another round.
    m_bSaveRetry = false;
    m_nModalSessionType = 2;
    m_bModalRunning = true;
    if (withAccessory) {
      spec.accessory = {m_pSaveAccessory->Choice()};
      spec.requiredExtension.clear();
    } else {
      spec.requiredExtension = "hmf";
    }
    const std::optional<platform::ui::FilePanelAnswer> answer = platform::ui::RunSavePanel(spec);
    m_bModalRunning = false;
    result = answer && !answer->paths.empty() ? 1 : 0;
    if (result != 1) break;
    std::string chosen = answer->paths.front();
    if (withAccessory) {
      auto it = answer->choices.find("format");
      if (it != answer->choices.end()) m_pSaveAccessory->selectItemNamed(it->second);
      m_pSaveAccessory->onFileTypeChanged();
      // The format is known only once the panel has closed, so the extension is applied here and
      // not by the panel, whose requiredExtension stays empty.
      chosen = platform::ui::WithRequiredExtension(chosen, m_pSaveAccessory->RequiredType());
    }
    const std::string name = PDCleanChosenName(PDPathLastComponent(chosen));
    const std::string fullPath = JoinPath(PDPathFolder(chosen), name);
    // The result is not needed: a refusal sets m_bSaveRetry, which the loop condition reads.
    CheckSaveTarget(fullPath);
    file.bPDF = strcasecmp(PDPathExtension(name).c_str(), "pdf") == 0;
    file.strPath = fullPath;
    m_nSaveDocID = 0;
  } while (m_bSaveRetry);
  return result;
}

int CPDUIMgr::GetFileFromSavePanel(int docID, tagPDSaveFile& file, const char* proposedName) {
  return RunSaveLoop(docID, file, proposedName, file.bSaveAs);
}

int CPDUIMgr::GetFileFromSaveAsPanel(int docID, tagPDSaveFile& file, const char* proposedName) {
  return RunSaveLoop(docID, file, proposedName, true);
}

// Answers 0 when the file may be replaced, and also for a null path; -1 means refused, with the
// alert shown and a retry requested.
int CPDUIMgr::DefaultReplaceFile(const char* path) {
  if (!path) return 0;
  if (PDCanReplaceFile(path)) return 0;
  m_bSaveRetry = true;
  ShowAlertforSave(kSavePermissionMessage);
  return -1;
}
