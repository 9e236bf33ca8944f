// The facade's document opening, PDF saving and page image export.
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <numbers>
#include <system_error>

#include "documentshare/pdui/pd_bundle.h"
#include "documentshare/pdui/pd_file_types.h"
#include "documentshare/dvsrc/dv_pd_mod.h"
#include "documentshare/pdui/pd_ui_mgr.h"
#include "documentshare/pdui/pd_write_failure.h"
#include "platform/base/file_io.h"
#include "platform/base/run_loop.h"
#include "platform/base/paths.h"

extern char** environ;

namespace {

constexpr char kMediaMessage[] =
    "The file you selected cannot be opened because it contains an unsupported media type.";
constexpr char kPermissionMessage[] =
    "Unable to share this document, because you don't have permission to read it.";
constexpr char kNoPdfMessage[] = "The PDF file could not be made.";
constexpr char kNotSavedMessage[] = "The PDF file could not be saved";
constexpr char kExporterName[] = "pdfexporter";
constexpr int kPageWidth = 800;
constexpr int kPageHeight = 600;

// Streamable video: an existing file whose extension the player can play.
bool DvIsSVSFileExt(const std::string& path) {
  if (access(path.c_str(), F_OK) != 0) return false;
  const std::string ext = PDPathExtension(path);
  return !ext.empty() && GetSupportMediaFormat(("." + ext).c_str()) == 0;
}

bool DvVerifyFlashFile(const std::string& path) {
  if (access(path.c_str(), F_OK) != 0) return false;
  const std::string ext = PDPathExtension(path);
  return ext == "swf" || ext == "flv";
}

// True for 90 and 270, and for -90 too, since the remainder keeps its sign but is not zero; false
// for 0 and 180.
bool QuarterTurned(int rotation) { return rotation % 180 != 0; }

// The engine's page picture turned by `rotation` degrees (clockwise as
// seen) about the centre of an output of width x height, the picture
// scaled to drawWidth x drawHeight.
platform::gfx::Image TurnPage(const platform::gfx::Image& source, int rotation, int width, int height,
                              double drawWidth, double drawHeight) {
  platform::gfx::BitmapContext out(width, height, platform::gfx::BitmapContext::Origin::kTopLeft);
  out.Save();
  out.Translate(width / 2.0, height / 2.0);
  out.Rotate(rotation * std::numbers::pi / 180.0);
  // The origin is now the centre, so an 800 x 600 picture is drawn from (-400, -300). Turned by 90
  // degrees it exactly covers an output of 600 x 800.
  out.DrawImage(platform::gfx::Rect(-drawWidth / 2, -drawHeight / 2, drawWidth, drawHeight), source);
  out.Restore();
  return out.ToImage();
}

}  // namespace

// Returns false, with type untouched, only when the host says no; otherwise type becomes 3,
// whatever the file is. The question is put only for a presenter's playable file, and for swf or
// flv only if IsEnableFlvByQT allows it.
bool CPDBundle::DecideVideoStream(const char* path, int& type) {
  const std::string p = path ? path : "";
  const bool presenter = m_pPDMod && m_pPDMod->IsPresenter();
  if (DvIsSVSFileExt(p) && presenter) {
    const bool flash = DvVerifyFlashFile(p);
    if (!flash || IsEnableFlvByQT()) {
      // Starts as true, so a host that does not answer agrees.
      bool yes = true;
      OnUINotify(1550, 0, 0, &yes);
      if (!yes) return false;
    }
  }
  type = 3;
  return true;
}

int CPDBundle::PDOpenFile(const char* path, int type) {
  if (m_pPDMod && m_pPDMod->GetOpeningDocStatus()) {
    // Only the path is queued, not the type; queued files are later opened as type 1. A request
    // for the panel, with a null path, is dropped here with the same answer 2.
    if (path) m_pendingOpen.emplace_back(path);
    return 2;
  }
  int result = 0;
  if (path) {
    const bool streaming = m_pPDUIMgr && m_pPDUIMgr->IsSupportVideoStream();
    if (PDMediaRestricted(streaming)) {
      const std::vector<std::string> media = arraySupportedMediaTypes(streaming);
      // Checked before the permission, so a restricted file that is also unreadable gets the media
      // message. Both refusals return at once and leave the queue as it is.
      if (std::find(media.begin(), media.end(), PDPathExtension(path)) != media.end()) {
        if (m_pPDUIMgr) m_pPDUIMgr->ShowAlert(kMediaMessage);
        return 0;
      }
    }
    if (access(path, R_OK) != 0) {
      if (m_pPDUIMgr) m_pPDUIMgr->ShowAlert(kPermissionMessage);
      return 0;
    }
    if (!m_pPDMod) return 0;
    // Only the argument changes from 2 to 3; type itself stays 2, so the notices below still go
    // out for a streamed file.
    result = m_pPDMod->OpenFile(path, streaming && type == 2 ? 3 : type, true);
    if (result == 1) {
      OnUINotify(1520, 0, 0, const_cast<char*>(path));
      if (type == 2) OnUINotify(1522, 0, 0, nullptr);
    }
    if (type == 2) OnUINotify(1523, 0, 0, nullptr);
  } else {
    bool refused = false;
    result = OpenFromPanel(type, refused);
    if (refused) return 0;
  }
  if (!m_pendingOpen.empty()) {
    // Copied and removed before the nested call, which takes from the same queue; a reference to
    // the front would dangle after pop_front.
    const std::string next = m_pendingOpen.front();
    m_pendingOpen.pop_front();
    PDOpenFile(next.c_str(), 1);
  }
  return result;
}

// Answers the open result (0 when the panel was cancelled); `refused` when
// a check refused the file or the host declined it.
int CPDBundle::OpenFromPanel(int type, bool& refused) {
  // The flag tells apart two cases that both answer 0: after a refusal PDOpenFile returns at once,
  // after a cancel it goes on to the queue.
  refused = !Ready();
  if (refused) return 0;
  char chosen[1024] = {};
  const int panel = m_pPDUIMgr->GetFileFromOpenPanel(chosen);
  if (panel == -1) return 0;  // cancelled: no 1523
  int result = 0;
  if (panel == 1) {
    if (m_pPDUIMgr->IsSupportVideoStream() && !DecideVideoStream(chosen, type)) {
      refused = true;
      return 0;
    }
    result = m_pPDMod->OpenFile(chosen, type, false);
    if (result == 1) {
      OnUINotify(1520, 0, 0, chosen);
      OnUINotify(1522, 0, 0, nullptr);
    }
  }
  refused = panel != 1;
  OnUINotify(1523, 0, 0, nullptr);
  return result;
}

int CPDBundle::PDOpenFileEX(const char* path, int type) {
  if (!Ready()) return 0;
  if (path) {
    const std::string ext = PDPathExtension(path);
    const std::vector<std::string> types = GetAllSupportedFileType(m_pPDUIMgr->IsSupportVideoStream());
    const bool known = !ext.empty() && std::find(types.begin(), types.end(), ext) != types.end();
    CPDMod::ShareFileInfo info;
    info.path = path;
    // Nothing is opened here: the parameters are handed to the module, for an unknown extension
    // too, and -1 tells the caller about it.
    m_pPDMod->SavePDOpenDocumentParams(info, 0, false, type == 0);
    return known ? 1 : -1;
  }
  std::vector<std::string> paths;
  if (m_pPDUIMgr->GetFilesFromOpenPanel(paths) != 1) return 0;
  for (const std::string& p : paths) {
    CPDMod::ShareFileInfo info;
    info.path = p.c_str();
    m_pPDMod->SavePDOpenDocumentParams(info, 0, paths.size() > 1, false);
  }
  return paths.empty() ? 0 : 1;
}

int CPDBundle::ImportDocument(const char* path, int type) {
  if (!path) return -1;
  if (!Ready()) return 0;
  if (!m_pPDUIMgr->CheckFileValid(path)) return 0;
  m_pPDUIMgr->SetLoadingFileName(path);
  if (m_pPDUIMgr->IsSupportVideoStream() && !DecideVideoStream(path, type)) return 0;
  const int result = m_pPDMod->OpenFile(path, type, false);
  // A cancelled import leaves before the 1523 notice and before the loading indicator is touched.
  if (result == 3) return 3;  // the import was cancelled
  if (result == 1) {
    OnUINotify(1520, 0, 0, const_cast<char*>(path));
    OnUINotify(1522, 0, 0, nullptr);
  }
  OnUINotify(1523, 0, 0, nullptr);
  if (result == 2) m_pPDUIMgr->SetIndeterminate(true);
  else m_pPDUIMgr->ShowLoadingIndicator(false);
  return result;
}

int CPDBundle::CheckCacheFile() {
  // Counted before the open, so it includes the file taken now: with three waiting the answer is
  // 3, even if PDOpenFile goes on to open the others.
  const int length = static_cast<int>(m_pendingOpen.size());
  if (length == 0) return 0;
  const std::string next = m_pendingOpen.front();
  m_pendingOpen.pop_front();
  PDOpenFile(next.c_str(), 1);
  return length;
}

std::string CPDBundle::PDFWorkRoot() {
  // Made once per process. A failure is kept as well: root then stays empty, and each later
  // FreshWorkFolder gives an empty path.
  static const std::string root = [] {
    const std::string base = platform::paths::TemporaryItemsFolder();
    if (base.empty()) return std::string();
    std::string templ = base + "/tandorpdf-XXXXXX";
    return mkdtemp(templ.data()) ? templ : std::string();  // made 0700
  }();
  return root;
}

std::string CPDBundle::FreshWorkFolder(const char* prefix, unsigned& counter) {
  const std::string root = PDFWorkRoot();
  // The number is used up even on failure. Each prefix has its own counter, giving save_0, save_1
  // and saveall_0 next to each other.
  const unsigned n = counter++;
  if (root.empty()) return {};
  const std::string folder = root + "/" + prefix + std::to_string(n);
  std::error_code ignored;
  std::filesystem::remove_all(folder, ignored);  // removes links, never what they point at
  if (mkdir(folder.c_str(), 0700) != 0) return {};
  return folder;
}

pid_t CPDBundle::StartExporter(const std::string& folder, const char* pdfPath, const char* mode, const char* failed) {
  // Exporters started before are reaped here once done; nothing waits for
  // them.
  std::erase_if(m_exporters, [](pid_t pid) { return waitpid(pid, nullptr, WNOHANG) != 0; });
  const std::string helper = platform::paths::ApplicationFolder() + "/" + kExporterName;
  bool started = false;
  if (!folder.empty() && pdfPath && access(helper.c_str(), X_OK) == 0) {
    std::string a0 = helper, a1 = folder, a2 = pdfPath, a3 = mode;
    char* argv[] = {a0.data(), a1.data(), a2.data(), a3.data(), nullptr};
    pid_t pid = 0;
    // Watched: its errors come through a pipe, told on stderr as they come
    // and, when it fails, in an alert with the reason.
    int pipe_fds[2] = {-1, -1};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // O_CLOEXEC keeps both pipe ends out of the exporter, while the copy made on descriptor 2
    // stays open, as dup2 clears the flag. With failed null there is no pipe and no watch.
    if (failed != nullptr && pipe2(pipe_fds, O_CLOEXEC) == 0) posix_spawn_file_actions_adddup2(&actions, pipe_fds[1], 2);
    if (posix_spawn(&pid, helper.c_str(), &actions, nullptr, argv, environ) == 0) {
      m_lastExporter = pid;
      m_exporters.push_back(pid);
      started = true;
    }
    posix_spawn_file_actions_destroy(&actions);
    // The parent's write end has to go: while it is open the pipe never reports its end and
    // ExporterEnded would not run.
    if (pipe_fds[1] >= 0) close(pipe_fds[1]);
    if (started && pipe_fds[0] >= 0) {
      WatchExporter(pid, pipe_fds[0], failed, pdfPath);
    } else if (pipe_fds[0] >= 0) {
      close(pipe_fds[0]);
    }
  }
  if (!started && m_pPDUIMgr) m_pPDUIMgr->ShowAlert(kNoPdfMessage);
  return started ? m_lastExporter : 0;
}

void CPDBundle::WatchExporter(pid_t pid, int fd, const char* failed, const std::string& pdfPath) {
  auto watch = std::make_unique<ExporterWatch>();
  watch->pid = pid;
  watch->fd = fd;
  watch->failed = failed;
  watch->path = pdfPath;
  // The vector may move its unique_ptrs as it grows, but the watch itself stays put, so the
  // callback can keep this pointer.
  ExporterWatch* w = watch.get();
  w->source = platform::RunLoop::Current().AddFdSource(fd, platform::RunLoop::kReadable, [this, w](int) {
    char buffer[4096];
    const ssize_t n = read(w->fd, buffer, sizeof buffer);
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) return;
    if (n > 0) {
      std::fwrite(buffer, 1, static_cast<size_t>(n), stderr);
      // Its last lines are what tells why; a long trace is not kept whole.
      w->text.append(buffer, static_cast<size_t>(n));
      constexpr size_t kKept = 16 << 10;
      // Cutting only above 32768 bytes, back to the last 16384, avoids moving the text on every
      // read.
      if (w->text.size() > 2 * kKept) w->text.erase(0, w->text.size() - kKept);
      return;
    }
    ExporterEnded(w);
  });
  m_exporterWatches.push_back(std::move(watch));
}

void CPDBundle::ExporterEnded(ExporterWatch* w) {
  // Removed before the close, so that the loop never watches a descriptor number that is closed or
  // already reused.
  platform::RunLoop::Current().RemoveFdSource(w->source);
  close(w->fd);
  int status = 0;
  pid_t got;
  while ((got = waitpid(w->pid, &status, 0)) < 0 && errno == EINTR) {
  }
  // Already reaped, so it must not be waited for again by the next StartExporter.
  std::erase(m_exporters, w->pid);
  // Reaped elsewhere (a test that waited for it): its end is not known.
  const bool failed = got == w->pid && !(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  if (failed && m_pPDUIMgr) {
    // Its last error line: "pdfexporter: cannot write PATH: reason".
    constexpr char kPrefix[] = "pdfexporter: ";
    std::string why;
    if (const size_t at = w->text.rfind(kPrefix); at != std::string::npos) {
      const size_t from = at + sizeof kPrefix - 1;
      // Without a newline, find gives npos and the length is more than what is left, so substr
      // takes the rest.
      why = w->text.substr(from, w->text.find('\n', from) - from);
    }
    std::string message = w->failed;
    if (!why.empty()) message += ": " + PDWriteFailureInWords(why, w->path);
    message += ".";
    m_pPDUIMgr->ShowAlert(message.c_str());
  }
  // This frees w, so it has to be the last step here, and the callback must not use w afterwards.
  std::erase_if(m_exporterWatches, [w](const std::unique_ptr<ExporterWatch>& p) { return p.get() == w; });
}

// The callbacks hold this and the watches, so they must leave the run loop first. The exporters
// are neither stopped nor reaped, and a failure after this gives no alert.
void CPDBundle::StopWatchingExporters() {
  for (const std::unique_ptr<ExporterWatch>& w : m_exporterWatches) {
    platform::RunLoop::Current().RemoveFdSource(w->source);
    close(w->fd);
  }
  m_exporterWatches.clear();
}

bool CPDBundle::CheckPdfDestination(const char* pdfPath, const char* failed) {
  if (pdfPath == nullptr) return false;
  // The exporter writes the file on its own: a place that cannot be
  // written is told now, while the user is there to read why.
  std::string why;
  // The AtomicSave is a temporary that is only asked whether it could start; no contents are
  // written through it here.
  if (platform::AtomicSave(pdfPath, &why).ok()) return true;
  if (m_pPDUIMgr) {
    const std::string message = std::string(failed) + ": " + PDWriteFailureInWords(why, pdfPath) + ".";
    m_pPDUIMgr->ShowAlert(message.c_str());
  }
  return false;
}

void CPDBundle::SaveASDocumentForPDF(int docID, const char* pdfPath) {
  if (!CheckPdfDestination(pdfPath, kNotSavedMessage)) return;
  const std::string folder = FreshWorkFolder("save_", m_nSaveCounter);
  std::string name;
  if (pdfPath) {
    name = PDPathLastComponent(pdfPath);
    const size_t dot = name.rfind('.');
    if (dot != std::string::npos && dot > 0) name.erase(dot);
  }
  // The module is given the folder before the exporter is started on it. With no folder this is
  // skipped, but StartExporter still runs and shows the alert.
  if (m_pPDMod && !folder.empty()) m_pPDMod->SaveAsForPDF(docID, folder.c_str(), name.c_str(), pdfPath);
  StartExporter(folder, pdfPath, "save", kNotSavedMessage);
}

void CPDBundle::SaveAllDocumentForPDF(const char* pdfPath) {
  if (!CheckPdfDestination(pdfPath, kNotSavedMessage)) return;
  const std::string folder = FreshWorkFolder("saveall_", m_nSaveAllCounter);
  if (m_pPDMod && !folder.empty()) m_pPDMod->SaveAllFilesForPDF(folder.c_str(), pdfPath);
  StartExporter(folder, pdfPath, "saveall", kNotSavedMessage);
}

int CPDBundle::PDSaveDocAsImage(int docID, const char* jpegPath, int pageNumber) {
  if (!Ready() || !jpegPath) return 0;
  int rotation = 0;
  // Page numbers count from 1 here and from 0 in CreateDocAsCG, so page 1 is asked for as 0. The
  // unique_ptr takes over the returned context.
  std::unique_ptr<platform::gfx::BitmapContext> page(
      m_pPDMod->CreateDocAsCG(docID, jpegPath, pageNumber - 1, kPageWidth, kPageHeight, "jpg", &rotation));
  if (!page) return -1;
  const bool turned = QuarterTurned(rotation);
  const int width = turned ? kPageHeight : kPageWidth;
  const int height = turned ? kPageWidth : kPageHeight;
  const platform::gfx::Image image = TurnPage(page->ToImage(), rotation, width, height, kPageWidth, kPageHeight);
  const std::optional<std::vector<uint8_t>> jpeg = image.EncodeJpeg();
  if (!jpeg || !platform::WriteFileAtomically(jpegPath, *jpeg, 0644)) return -1;
  return 0;
}

std::optional<platform::gfx::Image> CPDBundle::PDGetImageFromDoc(int docID, int pageNumber) {
  if (!m_pPDMod) return std::nullopt;
  int rotation = 0;
  std::unique_ptr<platform::gfx::BitmapContext> page(
      m_pPDMod->CreateDocAsCG(docID, nullptr, pageNumber - 1, kPageWidth, kPageHeight, "jpg", &rotation));
  // A page that cannot be made still gives an 800 x 600 image; nullopt means there is no module.
  if (!page) return platform::gfx::Image(kPageWidth, kPageHeight);
  const int w = page->width();
  const int h = page->height();
  const bool turned = QuarterTurned(rotation);
  return TurnPage(page->ToImage(), rotation, turned ? h : w, turned ? w : h, w, h);
}
