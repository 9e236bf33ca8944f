/*
 * Builds the HTML page that hosts a Flash movie or a Flash video player, and writes the small
 * files that name a trusted folder. ReadFlashSettings gathers the preferences, and MakeFlashPage
 * copies a template while filling in the escaped settings and movie URL. The trust file writer
 * draws new names from a process-wide counter, which its test hook resets. It does not create its
 * folder, so that has to exist before a file is written.
 */
#include "embedded/inlayplayer/flash/flash_page.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <utility>
#include <vector>

#include "embedded/inlayplayer/inlay_helpers.h"
#include "platform/base/bundle.h"
#include "platform/base/paths.h"
#include "platform/base/preferences.h"

// MakeFlashPage finds its places in this text by the exact strings codebase=", %@ and
// pluginspage=", taking the first match of each. Rewording those attributes, or using one of the
// strings earlier in the page, would move or lose a filled-in value.
extern "C" QVX_EXPORT const char g_htmlTemplate[] = R"(<html>
<head>
<title>HTML Example File</title>
<script type="text/javascript" language="JavaScript1.4">
<!--
function SetFrame(parameterOne, parameterTwo)
{
  var movie = document.getElementById('movie');
  movie.left = 0;
  movie.top = 0;
  movie.width = parameterOne;
  movie.height = parameterTwo;
}
function StartMovie()
{
  document.getElementById('movie').Play();
}
function PauseMovie()
{
  document.getElementById('movie').StopPlay();
}
function GotoFrame(parameterOne)
{
  document.getElementById('movie').GotoFrame(parameterOne);
}
//-->
</script>
</head>
<body bgcolor="#000000" leftmargin="0" topmargin="0">
<object id="movie0" classid="clsid:d27cdb6e-ae6d-11cf-96b8-444553540000" codebase="#version=9,0,0,0" width="150" height="100" align="middle">
<param name="allowscriptaccess" value="always" />
<embed id="movie" src=" %@" menu="false" quality="high" width="150" height="100" name="movie" align="middle" type="application/x-shockwave-flash" pluginspage="" />
</object>
<br />
</body>
</html>
)";

// Same three fill markers as the template above, but the script functions call flv_ methods that
// the embedded player movie has to provide, and the video's path arrives later through StartMovie.
extern "C" QVX_EXPORT const char g_htmlFLVTemplate[] = R"(<html>
<head>
<title>HTML Example File</title>
<script type="text/javascript" language="JavaScript1.4">
function SetFrame(parameterOne, parameterTwo)
{
  var movie = document.getElementById('movie');
  movie.left = 0;
  movie.top = 0;
  movie.width = parameterOne;
  movie.height = parameterTwo;
}
function SetReady()
{
  document.getElementById('movie').flv_setReady(true);
}
function StartMovie(strFLVPath)
{
  document.getElementById('movie').flv_open(strFLVPath, 3);
}
function PauseMovie()
{
  document.getElementById('movie').flv_pause();
}
function StopMovie()
{
  document.getElementById('movie').flv_stop();
}
function SeekMovie(nPos)
{
  document.getElementById('movie').flv_seek(nPos);
}
function FitSize()
{
  document.getElementById('movie').flv_setSize();
}
function GetCurrPos()
{
  return document.getElementById('movie').flv_getCurrPos();
}
function GetDuration()
{
  return document.getElementById('movie').flv_getDuration();
}
function GetPlayStatus()
{
  return document.getElementById('movie').flv_getPlayStatus();
}
</script>
</head>
<body bgcolor="#000000" leftmargin="0" topmargin="0">
<object classid="clsid:d27cdb6e-ae6d-11cf-96b8-444553540000" codebase="#version=9,0,0,0" width="550" height="420" id="movie0" align="middle">
<param name="quality" value="high" />
<param name="bgcolor" value="#000000" />
<param name="allowscriptaccess" value="always" />
<embed id="movie" src=" %@" menu="false" quality="high" width="550" height="420" name="movie" align="middle" type="application/x-shockwave-flash" pluginspage="" />
</object>
<br />
</body>
</html>
)";

namespace {

// The next number to try, not the number of files written. It is a plain int without locking.
int g_filecount = 1;

// The fallback applies only when the key is absent; a key set to an empty string stays empty.
std::string Setting(platform::Preferences& prefs, const char* key, std::string fallback) {
  std::optional<std::string> v = prefs.GetString(key);
  return v ? *v : std::move(fallback);
}

}  // namespace

FlashSettings ReadFlashSettings() {
  platform::Preferences prefs(kInlayBundleIdentifier);
  FlashSettings s;
  s.downloadLocation = Setting(prefs, kFlashDownloadLocationKey, "");
  s.downloadPage = Setting(prefs, kFlashDownloadPageKey, "");
  s.settingsPage = Setting(prefs, kFlashSettingsPageKey, "");
  std::string support = platform::paths::ApplicationSupportFolder(false);
  // With no support folder the default stays empty instead of becoming "/FlashPlayerTrust" at the
  // root, and WriteFlashTrustFile then returns false.
  s.trustFolder = Setting(prefs, kFlashTrustFolderKey, support.empty() ? std::string() : support + "/FlashPlayerTrust");
  return s;
}

// Not idempotent: "a&b" gives "a&amp;b", and a second pass would give "a&amp;amp;b". Pass raw text
// only.
std::string EscapeHTMLAttribute(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&#39;"; break;
      default: out += c;
    }
  }
  return out;
}

std::string MakeFlashPage(const char* pageTemplate, const std::string& url, const FlashSettings& settings) {
  const std::string t = pageTemplate != nullptr ? pageTemplate : "";
  // Each marker once; what goes in follows it (the URL replaces it).
  struct Fill {
    size_t at;
    size_t cut;
    std::string text;
  };
  std::vector<Fill> fills;
  auto mark = [&](const std::string& marker, size_t cut, std::string text) {
    const size_t at = t.find(marker);
    // For a marker of 10 characters found at 100 with cut 0, text goes in at 110 and nothing is
    // dropped. For "%@" found at 200 with cut 2, it goes in at 200 and copying resumes at 202. A
    // missing marker is skipped.
    if (at != std::string::npos) fills.push_back({at + marker.size() - cut, cut, std::move(text)});
  };
  mark("codebase=\"", 0, EscapeHTMLAttribute(settings.downloadLocation));
  mark("%@", 2, EscapeHTMLAttribute(url));
  mark("pluginspage=\"", 0, EscapeHTMLAttribute(settings.downloadPage));
  // The copy loop moves forward only, so an unsorted fill would make f.at - from wrap around.
  // Searching the template rather than the output also keeps a URL containing "%@" from being
  // filled again.
  std::sort(fills.begin(), fills.end(), [](const Fill& a, const Fill& b) { return a.at < b.at; });
  std::string out;
  size_t from = 0;
  for (const Fill& f : fills) {
    out.append(t, from, f.at - from);
    out += f.text;
    from = f.at + f.cut;
  }
  out.append(t, from, std::string::npos);
  return out;
}

bool IsFlashVideoURL(const std::string& url) {
  const size_t dot = url.rfind('.');
  // At least four characters must remain from the dot on, which keeps the loop below within the
  // string. Text after the extension is ignored: "a.flv?x=1" passes, while "a.flv?v=1.2" fails
  // because its last dot comes later.
  if (dot == std::string::npos || url.size() - dot < 4) return false;
  static const char kExt[] = ".flv";
  for (size_t i = 0; i < 4; ++i) {
    if (std::tolower(static_cast<unsigned char>(url[dot + i])) != kExt[i]) return false;
  }
  return true;
}

// Works from the far end back: an existing path settles the answer, otherwise the parent is
// handled first, because mkdir makes one level only. stat follows links, so a link to a folder
// counts as one.
bool createOrVerifyDirectoryPath(const std::string& input) {
  std::string path = input;
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  if (path.empty()) return false;
  struct stat st;
  if (::stat(path.c_str(), &st) == 0) return S_ISDIR(st.st_mode);
  const size_t slash = path.rfind('/');
  const std::string parent = slash == std::string::npos ? std::string(".") : slash == 0 ? "/" : path.substr(0, slash);
  if (parent == "/") return true;
  if (!createOrVerifyDirectoryPath(parent)) return false;
  return ::mkdir(path.c_str(), 0700) == 0;
}

std::string FlashResourcesFolder() {
  platform::Bundle* b = platform::Bundle::FindLoaded(kInlayBundleIdentifier);
  return b != nullptr ? b->ResourcesFolder() : std::string();
}

int FlashTrustFileCount() { return g_filecount; }
void ResetFlashTrustFileCountForTesting() { g_filecount = 1; }

namespace {

// write may take only part of the bytes, so the loop continues from what was done and retries
// after a signal.
bool WriteAll(int fd, const std::string& bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

}  // namespace

bool WriteFlashTrustFile(const std::string& trustFolder, const std::string& folder, std::string* file) {
  if (file == nullptr || trustFolder.empty()) return false;
  const std::string content = folder + "\r\n";
  const std::string base = trustFolder.back() == '/' ? trustFolder : trustFolder + "/";
  // O_EXCL makes the open fail with EEXIST when the name is taken, even by a dangling link, so an
  // existing file is never overwritten on this path.
  constexpr int kCreate = O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC;
  int fd = -1;
  if (file->empty()) {
    // Another player's files keep their numbers; this one takes the next free.
    for (int tries = 0; tries < 10000 && fd < 0; ++tries) {
      // The counter advances even when a name is taken. Starting at 1 with files 1 and 2 present,
      // this creates tandor3.cfg and leaves the counter at 4.
      const std::string path = base + "tandor" + std::to_string(g_filecount++) + ".cfg";
      fd = ::open(path.c_str(), kCreate, 0600);
      if (fd >= 0) {
        *file = path;
      } else if (errno != EEXIST) {
        // Errors other than a taken name, such as a missing folder, would recur for each number,
        // so the search ends here.
        return false;
      }
    }
    if (fd < 0) return false;
  } else {
    // Truncating first keeps the tail of a longer earlier path from surviving. A file deleted in
    // the meantime is created again under the same name.
    fd = ::open(file->c_str(), O_WRONLY | O_TRUNC | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0 && errno == ENOENT) fd = ::open(file->c_str(), kCreate, 0600);
    if (fd < 0) return false;
  }
  const bool ok = WriteAll(fd, content);
  ::close(fd);
  // After a failed write *file still holds the new name, so a later call reuses that file.
  return ok;
}
