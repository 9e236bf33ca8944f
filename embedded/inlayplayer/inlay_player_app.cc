/*
 * Connects one embedded media object to its document host on one side and to a movie, Flash or web
 * player on the other. The constructor settles what to play from the host's arguments or
 * properties, CreateActiveUI builds the player and attaches the file or address, and
 * DestroyActiveUI stores the play state and takes the player down. Player reports become scene or
 * address records for other users, and arriving records drive the player in turn. The object also
 * lives without a player, before CreateActiveUI and after DestroyActiveUI, which is why so many
 * methods test m_pPlayer first.
 */
#include "embedded/inlayplayer/inlay_player_app.h"

#include <sys/stat.h>

#include <cctype>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <cwchar>
#include <set>
#include <string>

#include "documentshare/kqutil/safe_lib/safe_lib.h"
#include "embedded/inlayplayer/flash/flash_ctrl_view.h"
#include "embedded/inlayplayer/inlay_helpers.h"
#include "embedded/inlayplayer/movie/moov_ctrl_view.h"
#include "embedded/inlayplayer/sync_records.h"
#include "embedded/inlayplayer/web/pd_web_container.h"
#include "platform/base/encoding.h"
#include "platform/ui/view.h"

// Discards its arguments, but callers still evaluate them, so a pointer used in a trace call must
// be valid.
void KqDebugInfo(const char*, ...) {}

namespace {

constexpr unsigned long kUsersChangeOpenMode = 10;
// Persistent properties the object reads.
constexpr unsigned long kPropFullScreenA = 1;
constexpr unsigned long kPropFullScreenB = 2;
constexpr unsigned long kPropMuteAll = 3;
constexpr unsigned long kPropLocalPath = 8;
// RequestParameterData's immediate questions.
constexpr unsigned long kAskIsHost = static_cast<unsigned long>(-3);
constexpr unsigned long kAskOwnerDocument = static_cast<unsigned long>(-2);
constexpr unsigned long kAskRecordedPlayback = static_cast<unsigned long>(-4);
constexpr unsigned long kPresenterErrorBlock = 1;
constexpr uint32_t kRefreshIntervalMs = 1000;

// A function-local static is built on first use, so the factory can be set at any time without
// depending on the order of static construction.
CInlayPlayerApp::PlayerFactory& Factory() {
  static CInlayPlayerApp::PlayerFactory factory;
  return factory;
}

// A test factory goes first and may return null to leave that kind to the real players. A kind
// other than 1, 2 or 3 gets the plain base view, so the result is never null.
std::unique_ptr<CBaseCtrlView> MakePlayer(int kind) {
  if (Factory()) {
    if (auto p = Factory()(kind)) return p;
  }
  if (kind == 1) return std::make_unique<CMoovCtrlView>();
  if (kind == 2) return std::make_unique<CFlashCtrlView>();
  if (kind == 3) return std::make_unique<CWebCtrlView>();
  return std::make_unique<CBaseCtrlView>();
}

std::string WideToUtf8(const wchar_t* w) {
  std::string out;
  if (w == nullptr) return out;
  platform::text::WideToUtf8(std::wstring_view(w, wcsnlen_s(w, 65535)), out);
  return out;
}

std::wstring Utf8ToWide(const std::string& s) {
  std::wstring out;
  platform::text::Utf8ToWide(s, out);
  return out;
}

bool FileExists(const std::string& path) {
  struct stat st;
  // stat follows symbolic links, so a link to a regular file counts, while a directory or an empty
  // path does not.
  return !path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

std::string TrimSpace(const std::string& s) {
  size_t b = 0;
  size_t e = s.size();
  while (b < e && std::isspace(static_cast<unsigned char>(s[b]))) ++b;
  while (e > b && std::isspace(static_cast<unsigned char>(s[e - 1]))) --e;
  return s.substr(b, e - b);
}

// The host's rectangle is narrowed to 16-bit coordinates, so values must lie within -32768 to
// 32767 to survive. The fields are set by name because the two types need not share an order.
Rect MacRect(const tagHMFRect& r) {
  Rect m;
  m.top = static_cast<int16_t>(r.top);
  m.left = static_cast<int16_t>(r.left);
  m.bottom = static_cast<int16_t>(r.bottom);
  m.right = static_cast<int16_t>(r.right);
  return m;
}

}  // namespace

int DownloadPercent(unsigned long done, unsigned long total) {
  if (total == 0) return 0;
  // Widening before the multiplication keeps large files from overflowing: 50,000,000 bytes times
  // 100 is already past 32 bits. The division truncates, so 999 of 1000 gives 99, and 100 appears
  // only once everything is there.
  return static_cast<int>(static_cast<uint64_t>(done) * 100u / static_cast<uint64_t>(total));
}

std::string AddPercentEscapes(const std::string& utf8) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : utf8) {
    // '%' is not among the escaped characters, so an address that already holds "%20" keeps it
    // instead of turning it into "%2520". A space becomes "%20", and each byte of a multi-byte
    // UTF-8 character is escaped by itself. The zero byte is caught by the first test, before
    // strchr could match it with its own terminator.
    if (c <= 0x20 || c >= 0x7F || std::strchr("\"<>\\^`{|}", c) != nullptr) {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 15];
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

std::string ReplacePercentEscapes(const std::string& text) {
  auto hex = [](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  };
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    // Both digits must lie inside the text and be hexadecimal; otherwise the '%' is copied as it
    // stands, as in "50%" or "%zz". Decoding is a single pass: "%2541" gives "%41", not "A".
    if (text[i] == '%' && i + 2 < text.size() + 0 && hex(text[i + 1]) >= 0 && hex(text[i + 2]) >= 0) {
      out += static_cast<char>(hex(text[i + 1]) * 16 + hex(text[i + 2]));
      i += 2;
    } else {
      out += text[i];
    }
  }
  return out;
}

void CInlayPlayerApp::SetPlayerFactoryForTesting(PlayerFactory factory) {
  Factory() = std::move(factory);
}

// The kind chosen here selects the player class in MakePlayer and the record format in
// OnCommandData. Null and unknown types fall to 3, the web player.
int CInlayPlayerApp::PlayerKindOf(const char* objectType) {
  if (objectType == nullptr) return 3;
  if (isCStringEqual(objectType, "TandorVdo") || isCStringEqual(objectType, "TandorAud")) return 1;
  if (isCStringEqual(objectType, "TandorFlh")) return 2;
  return 3;
}

// ---- construction --------------------------------------------------------------------

CInlayPlayerApp::CInlayPlayerApp(IHMFContainerBase* container, const char* objectType, HMFCtx ctx,
                                 void* data1, void* data2, bool& accepted)
    : m_pContainer(container), m_nContext(static_cast<uint32_t>(ctx)) {
  m_LastState = tagVideoStatus{};
  m_nPlayerKind = PlayerKindOf(objectType);
  if (m_pContainer != nullptr) {
    void* runtime = nullptr;
    if (m_pContainer->GetHMFInterface(HMF_IID_CONTAINER_RUNTIME, &runtime) == 0) {
      m_pRuntime = static_cast<IHMFContainerRuntime*>(runtime);
    }
  }
  // Needs m_pRuntime, so it runs after the interface query. No player exists yet, so the counts
  // are only kept for later.
  CheckStatisticStatus();

  if (m_nContext == 1 || m_nContext == 2) {
    const char* d1 = static_cast<const char*>(data1);
    const char* d2 = static_cast<const char*>(data2);
    // With data2 present it is the local file and data1 merely its original name. With data1
    // alone, that is either an address or a local path, and a path is kept only if a regular file
    // is there.
    if (d2 != nullptr) {
      SetLocalFile(d2);
      if (d1 != nullptr) CopyWide(m_szOrgName, Utf8ToWide(d1).c_str());
    } else if (d1 != nullptr) {
      if (isURL(d1)) {
        SetMediaName(d1);
        m_bIsURL = true;
      } else {
        SetLocalFile(d1);
        if (!FileExists(d1)) m_pszLocalFile.reset();
      }
    }
  } else if (m_nContext == 0) {
    std::string prop5;
    const bool has5 = GetPersistText(HMF_PROP_URL, prop5);
    // A web object takes its property as an address even without "://", since OnWebCommandData can
    // store an address there as it was received.
    if (has5 && (isURL(prop5.c_str()) || m_nPlayerKind == 3)) {
      SetMediaName(prop5);
      m_bIsURL = true;
    }
    std::string prop8;
    // A local path takes over the media name set just above and keeps the first property as the
    // original name. m_bIsURL is not reset, so an object can hold both a local file and the mark
    // of an address; RenderFileName then plays the file.
    if (GetPersistText(kPropLocalPath, prop8)) {
      SetMediaName(prop8);
      SetLocalFile(prop8);
      if (has5) CopyWide(m_szOrgName, Utf8ToWide(prop5).c_str());
    } else if (has5) {
      SetMediaName(prop5);
    }
  }
  accepted = true;
}

CInlayPlayerApp::~CInlayPlayerApp() = default;

void CInlayPlayerApp::CopyWide(wchar_t* to, const wchar_t* from) {
  // Copying at most kMaxMediaName characters into a buffer one larger cuts a long name and leaves
  // room for the terminator. The target must therefore have kMaxMediaName + 1 elements.
  wcsncpy_s(to, kMaxMediaName + 1, from, kMaxMediaName);
}

void CInlayPlayerApp::SetMediaName(const std::string& utf8) {
  CopyWide(m_szMediaName, Utf8ToWide(utf8).c_str());
}

void CInlayPlayerApp::SetLocalFile(const std::string& utf8) {
  const std::wstring w = Utf8ToWide(utf8);
  m_pszLocalFile = std::make_unique<wchar_t[]>(w.size() + 1);
  // The extra character copies the terminator, which the readers of m_pszLocalFile rely on, as no
  // length is stored.
  std::wmemcpy(m_pszLocalFile.get(), w.c_str(), w.size() + 1);
}

bool CInlayPlayerApp::GetPersistText(unsigned long id, std::string& out) {
  if (m_pContainer == nullptr) return false;
  tagHMFVariant v{};
  if (m_pContainer->GetPersistProperty(id, &v) != 0) return false;
  bool ok = false;
  if (v.vt == HMF_VT_WSTR && v.pwszVal != nullptr) {
    if (char* text = ConvertPDTChar(v.pwszVal)) {
      out = text;
      delete[] text;
      ok = true;
    }
  }
  // The variant is cleared on each path after a successful read, even when its type is unsuitable,
  // because the text was copied into out before. On failure out keeps its old value.
  m_pContainer->ClearVariant(&v);
  return ok;
}

bool CInlayPlayerApp::GetPersistInt(unsigned long id, int32_t& out) {
  if (m_pContainer == nullptr) return false;
  tagHMFVariant v{};
  if (m_pContainer->GetPersistProperty(id, &v) != 0) return false;
  bool ok = true;
  // Small and large integer types are all accepted, each read from the member that matches its
  // width. For another type out stays untouched, so callers must look at the result before the
  // value.
  switch (v.vt) {
    case HMF_VT_I1:
    case HMF_VT_UI1:
    case HMF_VT_BOOL:
      out = v.bVal;
      break;
    case HMF_VT_I2:
    case HMF_VT_UI2:
      out = v.wVal;
      break;
    case HMF_VT_I4:
    case HMF_VT_UI4:
      out = v.lVal;
      break;
    default:
      ok = false;
  }
  m_pContainer->ClearVariant(&v);
  return ok;
}

// ---- IHMFObjectBase -------------------------------------------------------------------

int32_t CInlayPlayerApp::GetHMFInterface(HMFInterfaceID id, void** out) {
  if (out == nullptr) return HMF_E_INVALIDARG;
  // Each cast selects the base subobject for the interface asked for. The address travels as
  // void*, so handing out plain this would give the caller a wrong pointer for some interfaces. No
  // reference is counted here.
  switch (id) {
    case HMF_IID_OBJECT_BASE:
      *out = static_cast<IHMFObjectBase*>(this);
      return 0;
    case HMF_IID_OBJECT_AUTHOR:
      *out = static_cast<IHMFObjectAuthor*>(this);
      return 0;
    case HMF_IID_OBJECT_RUNTIME:
      *out = static_cast<IHMFObjectRuntime*>(this);
      return 0;
    default:
      *out = nullptr;
      return HMF_E_NOINTERFACE;
  }
}

int32_t CInlayPlayerApp::Release() {
  // The view pointer, not the player, tells whether the UI was set up, because context 3 records a
  // parent without making a player. The object must not be used after this call, whatever the
  // number of interface pointers handed out.
  if (m_pParentView != nullptr) DestroyActiveUI();
  delete this;
  return 0;
}

int32_t CInlayPlayerApp::IsReleaseOnKillActive(HMFUsageMode) { return 0; }

int32_t CInlayPlayerApp::OnSetActive(unsigned char) {
  SetLocalStatus(kStatusNotViewing, 0);
  return 0;
}

int32_t CInlayPlayerApp::OnKillActive() {
  // Handled is raised together with not-viewing, so a user who left the page no longer counts as
  // one still to be waited for. OnSetActive takes back only the not-viewing status.
  SetLocalStatus(kStatusHandled, 1);
  SetLocalStatus(kStatusNotViewing, 1);
  return 0;
}

int32_t CInlayPlayerApp::DrawInactiveUI(void*, tagHMFRect*) { return 0; }

int32_t CInlayPlayerApp::CreateActiveUI(void* parent, tagHMFRect* rect) {
  if (rect != nullptr) {
    KqDebugInfo("CInlayPlayerApp::CreateActiveUI prcPos left = %d, right = %d, top = %d, bottom = %d",
                rect->left, rect->right, rect->top, rect->bottom);
    // The rectangle is kept even when the call then fails for want of a parent, so a later call
    // without one can use it. A second call with a player in place changes nothing else.
    m_rcObject = *rect;
  }
  if (parent == nullptr) return HMF_E_NOTAVAILABLE;
  if (m_pPlayer) return 0;
  m_pParentView = static_cast<platform::ui::View*>(parent);
  if (m_nContext == 3) return 0;

  m_pPlayer = MakePlayer(m_nPlayerKind);
  Rect frame = MacRect(m_rcObject);
  if (m_nContext == 1 || m_nContext == 2) {
    // The browser sink brings OnNavigateComplete, which shares addresses among users; it is
    // connected in these two contexts only. The frame then starts at the origin of the parent:
    // left 10 and right 330 become 0 and 320.
    if (auto* web = dynamic_cast<CWebCtrlView*>(m_pPlayer.get())) web->SetIBrowserEventSink(this);
    frame.top = 0;
    frame.left = 0;
    frame.bottom = static_cast<int16_t>(m_rcObject.bottom - m_rcObject.top);
    frame.right = static_cast<int16_t>(m_rcObject.right - m_rcObject.left);
  }
  m_pPlayer->initWithFrame(m_pParentView, frame);
  m_pPlayer->m_nContext = static_cast<int32_t>(m_nContext);

  // The sink is set before anything is attached, so that reports made while the movie opens
  // already reach this object.
  m_pPlayer->SetIPlayerNotifySink(this);
  const unsigned long role = GetCurrentRole();
  m_pPlayer->CheckPanelControl(role, VIDEO_STATUS_NONE);
  if (m_pszLocalFile) m_pPlayer->m_bFileMissing = 0;
  // RenderFileName reads this flag to choose between sending the file's data and reporting a
  // finished transfer, so it must be set first.
  m_bPublishFile = !m_bIsURL;
  SetLocalStatus(kStatusHandled, 0);

  // Fails when there is neither a local file nor an address, as for a file still to be downloaded.
  // Role, texts and remembered state are then left to OnFileDownloadProgress, which applies them
  // once the file has arrived.
  if (RenderFileName(m_pszLocalFile.get()) == 0 && m_pPlayer) {
    OnUserRoleChanged(role);
    if (m_pszLocalFile) {
      FillPlayerTexts(m_pszLocalFile.get(), m_pszLocalFile.get());
    } else if (m_bIsURL) {
      FillPlayerTexts(m_szMediaName, m_szMediaName);
    }
    ApplyLastState();
  }
  if (!m_pPlayer) return 0;

  bool showLocation = false;
  bool canFullScreen = true;
  // In usage mode 0 with a runtime, open mode 0 shows the location outright; other modes need both
  // questions answered with 0, which stands for yes. Recorded playback turns full screen off.
  if (m_pContainer != nullptr && m_pContainer->GetUsageMode() == 0 && m_pRuntime != nullptr) {
    if (m_pRuntime->GetOpenMode() == 0) {
      showLocation = true;
    } else {
      showLocation = m_pRuntime->RequestParameterData(kAskIsHost) == 0 &&
                     m_pRuntime->RequestParameterData(kAskOwnerDocument) == 0;
      if (m_pRuntime->RequestParameterData(kAskRecordedPlayback) == 0) canFullScreen = false;
    }
  }
  m_pPlayer->SetNeedShowLocation(showLocation);
  m_pPlayer->SetCanFullScreen(canFullScreen);
  if (m_nContext <= 2) m_pPlayer->LayoutToFitMovie();
  // Asked for last, when the player exists: this is the block that OnParameterData answers by
  // hiding the player.
  if (m_pRuntime != nullptr) m_pRuntime->RequestParameterData(kPresenterErrorBlock);
  return 0;
}

// The title, directory and format come from path, while the size is taken from sizePath. After a
// download these differ: the record's file name is shown, but the size is that of the local copy.
void CInlayPlayerApp::FillPlayerTexts(const wchar_t* path, const wchar_t* sizePath) {
  if (!m_pPlayer || path == nullptr) return;
  std::vector<wchar_t> dir(kMaxMediaName + 1), name(kMaxMediaName + 1), ext(kMaxMediaName + 1);
  SplitPath(path, dir.data(), name.data(), ext.data());
  m_pPlayer->GetMovieFileTitle(name.data());
  m_pPlayer->GetMovieFileLocal(dir.data());
  m_pPlayer->GetMovieFileFormat(ext.data());
  m_pPlayer->GetMovieFileDuration();
  m_pPlayer->GetMovieFileSize(sizePath);
}

void CInlayPlayerApp::ApplyLastState() {
  if (!m_pPlayer) return;
  // The state in memory serves as the default, and each stored property that GetLstStates finds
  // replaces its field. Only a status above 1 is applied, so a player that never got going starts
  // fresh.
  tagVideoStatus state = m_LastState;
  GetLstStates(state);
  m_LastState = state;
  if (state.nStatus > 1) {
    m_bFullScreenOnPlay = state.bFullScreen != 0;
    m_pPlayer->SetScene(state.nStatus, &state.pos);
    m_pPlayer->SetFlashProp(state.flash);
  }
}

int CInlayPlayerApp::RenderFileName(const wchar_t* path) {
  if (m_pParentView == nullptr) return -1;
  if (m_bPublishFile) {
    // The file's data is sent only in open mode 0 and only if the file is there. An address has no
    // data to send, so the other branch reports the transfer complete at 1000 of 1000.
    if (m_pRuntime != nullptr && m_pRuntime->GetOpenMode() == 0 && path != nullptr &&
        FileExists(WideToUtf8(path))) {
      m_pRuntime->SendBlockDataInFile(0, const_cast<wchar_t*>(path), nullptr);
    }
  } else if (m_pRuntime != nullptr) {
    m_pRuntime->UpdateBlockDataProgress(1000, 1000);
  }
  if (m_pPlayer) {
    std::string address;
    if (path != nullptr) {
      address = "file://" + AddPercentEscapes(WideToUtf8(path));
    } else {
      // Without a path only an address can be played. It is trimmed before escaping, since a
      // trailing space would otherwise become "%20" and part of the address.
      if (!m_bIsURL) return -1;
      const std::string text = TrimSpace(WideToUtf8(m_szMediaName));
      address = text.empty() ? std::string("http://") : AddPercentEscapes(text);
    }
    if (!m_pPlayer->AttachMovieFromFileURL(address.c_str())) return -1;
    // Only an address shows the connecting text, and only after a successful attach, so a failed
    // attach leaves no such notice behind.
    if (path == nullptr) {
      m_pPlayer->SetDisplayMovieStatus(InlayLocalized("Connecting server...").c_str());
      m_pPlayer->OnOpenStateChange(QT_OPENSTATE_OPEN);
    }
  }
  return 0;
}

int32_t CInlayPlayerApp::DestroyActiveUI() {
  if (m_pRuntime != nullptr && IsPresenterRole()) m_pRuntime->RemoveAllParameterData();
  // The loop relies on the status ids being consecutive from kStatusHandled to kStatus803, as does
  // the counting in CheckStatisticStatus.
  for (unsigned long id = kStatusHandled; id <= kStatus803; ++id) SetLocalStatus(id, 0);
  if (m_pPlayer) {
    const VIDEO_STATUS status = m_pPlayer->GetStatus();
    // A player that never reached a real status must not overwrite what an earlier one left, so
    // the previous state is read and written back if it was above 1.
    if (status == VIDEO_STATUS_NONE || status == VIDEO_STATUS_RESERVED1) {
      tagVideoStatus previous = m_LastState;
      GetLstStates(previous);
      if (previous.nStatus > 1) SetLstStates(previous);
    } else {
      tagVideoStatus state;
      state.nStatus = status;
      state.pos = m_pPlayer->GetCurrentPosition();
      state.flash = m_pPlayer->GetFlashProp();
      int32_t a = 0;
      int32_t b = 0;
      const bool both = GetPersistInt(kPropFullScreenA, a) && a != 0 &&
                        GetPersistInt(kPropFullScreenB, b) && b != 0;
      // While playing, two nonzero full-screen properties force the mark; otherwise the mark
      // carried over from the last restored state is kept. The state goes both to memory and to
      // the container, and is taken before the player is cleaned up.
      state.bFullScreen = (status == VIDEO_STATUS_PLAYING && both) ? 1 : (m_bFullScreenOnPlay ? 1 : 0);
      m_LastState = state;
      SetLstStates(state);
    }
    m_pPlayer->CloseFullScreenWindow();
    if (m_pPlayer->IsInSelfLoop()) {
      // It is inside its own loop; it deletes itself once that returns.
      m_pPlayer->SetNeedDeleteSelf(true);
      (void)m_pPlayer.release();
    } else {
      // Detaching the sink first keeps reports made during Cleanup from reaching this object while
      // it is being taken down.
      m_pPlayer->SetIPlayerNotifySink(nullptr);
      m_pPlayer->Cleanup();
      m_pPlayer.reset();
    }
  }
  m_pParentView = nullptr;
  return 0;
}

int32_t CInlayPlayerApp::OnPositionChanged(tagHMFRect* rect) {
  if (!m_pPlayer) return 0;
  Rect r{0, 0, 0, 0};
  // Outside context 0, or without a rectangle, the player gets an all-zero frame instead of the
  // host's coordinates.
  if (m_nContext == 0 && rect != nullptr) r = MacRect(*rect);
  m_pPlayer->setContainerFrame(r);
  return 0;
}

int32_t CInlayPlayerApp::OnParentWindowChanged(void* parent) {
  if (!m_pPlayer) return 0;
  m_pPlayer->CloseFullScreenWindow();
  m_pPlayer->ReAttachMovieView(static_cast<platform::ui::View*>(parent), false);
  return 0;
}

// ---- IHMFObjectAuthor ---------------------------------------------------------------------

int32_t CInlayPlayerApp::GetFitSize(tagHMFSize* size) {
  if (size != nullptr) {
    size->cx = 600;
    size->cy = 500;
  }
  return 0;
}

int32_t CInlayPlayerApp::OnStartSlideShow() {
  m_LastState = tagVideoStatus{};
  return 0;
}

// ---- download ------------------------------------------------------------------------------

int32_t CInlayPlayerApp::OnFileDownloadProgress(unsigned long, wchar_t* fileName, wchar_t* localPath,
                                                unsigned long done, unsigned long total,
                                                tagHMFVdData*) {
  // In open mode 0 the file is the local one that RenderFileName handles, so download reports are
  // ignored.
  if (m_pRuntime != nullptr && m_pRuntime->GetOpenMode() == 0) return 0;
  m_bWaitingFile = false;
  if (done < total) {
    // m_nLoading is -1 while no download runs. Only the first partial report clears the handled
    // status; later ones just update the percentage.
    if (m_nLoading == -1) {
      m_nLoading = 0;
      SetLocalStatus(kStatusHandled, 0);
    }
    if (m_pPlayer) {
      char text[128];
      std::snprintf(text, sizeof text, InlayLocalized("Loading ... %d%%").c_str(),
                    DownloadPercent(done, total));
      m_pPlayer->SetDisplayMovieStatus(text);
      m_pPlayer->m_bFileMissing = 1;
    }
    return 0;
  }
  SetLocalStatus(kStatusHandled, 1);
  // Set back before OnUserRoleChanged below, which would otherwise take its loading branch. With
  // m_bWaitingFile false as well, that call refreshes the panel and the movie status of the newly
  // opened file.
  m_nLoading = -1;
  if (!m_pPlayer || localPath == nullptr) return 0;
  SetLocalFile(WideToUtf8(localPath));
  std::vector<wchar_t> ext(kMaxMediaName + 1);
  SplitPath(localPath, nullptr, nullptr, ext.data());
  // A name without an extension passes this test and is tried; an unknown extension stops here,
  // after the local path has been stored but before anything is attached.
  if (!IsSupportMediaFormat(ext.data())) {
    // The file's record may give any name: not damage, but the notice
    // shown instead is said once a name.
    static std::set<std::string> told;
    const std::string name = WideToUtf8(fileName != nullptr ? fileName : localPath);
    if (told.insert(name).second) {
      std::fprintf(stderr,
                   "Embedded movie %s of the document channel: no format it plays goes by that name; a notice "
                   "is shown instead\n",
                   platform::text::TextForMessages(name).c_str());
    }
    m_pPlayer->m_bFileMissing = 1;
    return 0;
  }
  m_pPlayer->m_bFileMissing = 0;
  // Attaching comes before the role, remembered state and texts, because those steps act on the
  // opened movie.
  const std::string address = "file://" + AddPercentEscapes(WideToUtf8(localPath));
  if (!m_pPlayer->AttachMovieFromFileURL(address.c_str())) return 0;
  m_pPlayer->UpdateMovieStatus();
  m_bOpened = true;
  OnUserRoleChanged(GetCurrentRole());
  ApplyLastState();
  if (fileName != nullptr && m_pPlayer) FillPlayerTexts(fileName, m_pszLocalFile.get());
  if ((m_nContext == 1 || m_nContext == 2) && m_pPlayer) m_pPlayer->LayoutToFitMovie();
  return 0;
}

void CInlayPlayerApp::ShowObject(bool show) {
  m_bVisible = show;
  if (!m_pPlayer) return;
  if (show) {
    m_pPlayer->Show();
  } else {
    m_pPlayer->Hide();
    // Hiding also puts the player into scene 2 without a position, so it does not simply go on
    // unseen.
    m_pPlayer->SetScene(2, nullptr);
  }
}

// ---- statuses and statistics ------------------------------------------------------------------

void CInlayPlayerApp::SetLocalStatus(unsigned long id, unsigned long value) {
  if (m_pRuntime != nullptr) m_pRuntime->SetStatus(id, value, nullptr);
}

void CInlayPlayerApp::CheckStatisticStatus() {
  if (m_pRuntime == nullptr) return;
  // Counting starts from zero on each call, and the local user is left out of both the total and
  // the counts. With 5 users, nOtherUsers is 4.
  m_Statistic = tagStatisticStatus{};
  const int32_t total = m_pRuntime->GetTotalUserCount();
  if (total > 0) m_Statistic.nOtherUsers = static_cast<uint32_t>(total - 1);
  unsigned long local = 0;
  m_pRuntime->GetLocalUserID(&local);
  for (int32_t i = 0; i < total; ++i) {
    unsigned long user = 0;
    if (m_pRuntime->GetUserID(static_cast<unsigned long>(i), &user) != 0 || user == local) continue;
    // The pointers must stand in the order of the status ids, because index s is also the offset
    // from kStatusHandled. One user may be counted under several statuses, such as handled and
    // cannot-play after OnError.
    uint32_t* counts[] = {&m_Statistic.nHandled, &m_Statistic.nNotViewing, &m_Statistic.nCannotPlay,
                          &m_Statistic.nStatus803};
    for (unsigned long s = 0; s < 4; ++s) {
      unsigned long value = 0;
      if (m_pRuntime->GetStatus(user, kStatusHandled + s, &value) == 0 && value != 0) ++*counts[s];
    }
  }
  if (m_pPlayer) m_pPlayer->SetStatisticStatus(m_Statistic);
}

void CInlayPlayerApp::SetPresenterStatus() {
  const uint32_t now = InlayTickCount();
  // The last refresh time moves only when a refresh runs: a steady trickle
  // of changes would otherwise put it off for ever.
  if (now - m_dwLastRefresh > kRefreshIntervalMs) {
    CheckStatisticStatus();
    m_bRefreshPending = false;
    m_dwLastRefresh = now;
  } else {
    m_bRefreshPending = true;
  }
  const tagStatisticStatus& s = m_Statistic;
  if (m_pPlayer && s.nHandled >= s.nNotViewing + s.nCannotPlay + s.nStatus803) {
    m_pPlayer->SetStatisticStatus(s);
  }
}

void CInlayPlayerApp::OnIdle() {
  // Catches the last change of a burst, which SetPresenterStatus only marked. Without this call
  // the counts would stay stale until another status changed.
  if (m_bRefreshPending && InlayTickCount() - m_dwLastRefresh > kRefreshIntervalMs) {
    SetPresenterStatus();
    m_bRefreshPending = false;
  }
}

int32_t CInlayPlayerApp::OnStatusChanged(unsigned long, unsigned long, unsigned long, tagHMFVdData*) {
  if (IsPresenterRole()) SetPresenterStatus();
  return 0;
}

// ---- remembered play state ------------------------------------------------------------------------

bool CInlayPlayerApp::GetLstStates(tagVideoStatus& state) {
  if (m_pContainer == nullptr) return false;
  struct Field {
    unsigned long id;
    uint32_t vt;
    int32_t* target;
  };
  // The types must match those SetLstStates writes. A property that is absent or has another type
  // leaves its field as the caller set it, so the caller must fill the state first. The result
  // only tells that there is a container, not that anything was found.
  const Field fields[] = {
      {kPropLastStatus, HMF_VT_I4, &state.nStatus},    {kPropLastFullScreen, HMF_VT_I1, &state.bFullScreen},
      {kPropLastPosition, HMF_VT_I4, &state.pos.m_nValue}, {kPropLastFlash0, HMF_VT_I4, &state.flash.a},
      {kPropLastFlash1, HMF_VT_I4, &state.flash.b},    {kPropLastFlash2, HMF_VT_I4, &state.flash.c},
  };
  for (const Field& f : fields) {
    tagHMFVariant v{};
    if (m_pContainer->GetTransientProperty(f.id, &v) != 0) continue;
    if (v.vt == f.vt) *f.target = f.vt == HMF_VT_I1 ? (v.bVal != 0 ? 1 : 0) : v.lVal;
    m_pContainer->ClearVariant(&v);
  }
  return true;
}

void CInlayPlayerApp::SetLstStates(const tagVideoStatus& state) {
  if (m_pContainer == nullptr) return;
  auto put_int = [&](unsigned long id, int32_t value) {
    tagHMFVariant v{};
    v.vt = HMF_VT_I4;
    v.lVal = value;
    // The variant holds a plain integer and owns nothing, so it can simply go out of scope after
    // the call.
    m_pContainer->SetTransientProperty(id, &v);
  };
  put_int(kPropLastStatus, state.nStatus);
  tagHMFVariant fs{};
  fs.vt = HMF_VT_I1;
  fs.bVal = state.bFullScreen != 0 ? 1 : 0;
  m_pContainer->SetTransientProperty(kPropLastFullScreen, &fs);
  put_int(kPropLastPosition, state.pos.m_nValue);
  put_int(kPropLastFlash0, state.flash.a);
  put_int(kPropLastFlash1, state.flash.b);
  put_int(kPropLastFlash2, state.flash.c);
}

// ---- scene commands -------------------------------------------------------------------------------

void CInlayPlayerApp::SendCMD(uint32_t command, std::span<const uint8_t> payload, unsigned long user) {
  if (m_pRuntime == nullptr) return;
  // Build puts the header in front of the payload, so callers that start from a finished record
  // cut its header off first.
  std::vector<uint8_t> record = CSceneRecord::Build(command, payload);
  try {
    if (m_pRuntime->IsConnected()) {
      // The receiver checks the length field against the whole record, so
      // the whole record goes.
      if (user != kAllUsers) {
        m_pRuntime->SendCommandDataToUser(record.data(), record.size(), user, 0);
      } else {
        m_pRuntime->SendCommandDataToAll(record.data(), record.size(), 0);
      }
    }
  } catch (...) {
    KqDebugInfo("CInlayPlayerApp::Send(int %d, ...) exceptional", static_cast<int>(command));
  }
}

void CInlayPlayerApp::SetRemoteScene(int32_t status, const CVideoPos* pos, bool fullScreen,
                                     tagFlashProps flash, unsigned long user) {
  if (m_pPlayer && (status == 2 || status == 3) && m_bIsURL) {
    // For an address, a stop that follows playing is not passed on unless the player's UI stop
    // flag is set; the other users then go on playing. Once a status 2 or 3 does go out, the flag
    // is cleared, so it serves for one command only.
    if (status == 2 && !m_pPlayer->GetUIStopFlag() && m_pPlayer->GetOldStatus() == VIDEO_STATUS_PLAYING) {
      return;
    }
    m_pPlayer->SetUIStopFlag(false);
  }
  tagVideoStatus state;
  state.nStatus = status;
  state.bFullScreen = fullScreen ? 1 : 0;
  // A missing position is sent as -1, which keeps it distinct from a real position 0.
  state.pos = pos != nullptr ? *pos : CVideoPos(-1);
  state.flash = flash;
  const std::vector<uint8_t> record = CSceneRecord::BuildScene(state);
  SendCMD(CSceneRecord::kScene,
          std::span<const uint8_t>(record).subspan(CSceneRecord::kHeaderSize), user);
}

void CInlayPlayerApp::SetRemoteScene(unsigned long user) {
  if (m_pPlayer) {
    int32_t status = m_pPlayer->GetStatus();
    // A status below 2 is raised to 2, so a user who asks for the scene gets a definite one even
    // when this player has not started.
    if (status < 2) status = 2;
    SetRemoteScene(status, &m_pPlayer->GetCurrentPosition(), m_pPlayer->IsFullscreen(),
                   m_pPlayer->GetFlashProp(), user);
  } else {
    const CVideoPos zero(0);
    SetRemoteScene(2, &zero, false, tagFlashProps{}, user);
  }
}

void CInlayPlayerApp::GetRemoteScene() {
  if (m_pRuntime == nullptr) return;
  unsigned long presenter = 0;
  unsigned long local = 0;
  m_pRuntime->GetPresenterID(&presenter);
  m_pRuntime->GetLocalUserID(&local);
  std::vector<uint8_t> payload;
  // The payload carries the local user's id, and the presenter's OnCommandData sends its answer to
  // the id read from there.
  AppendLE32(payload, static_cast<uint32_t>(local));
  SendCMD(CSceneRecord::kRequestScene, payload, presenter);
}

// Decides whether a received scene or address may move the player: it must come from the current
// presenter, or the runtime must report recorded playback. Without a runtime nothing may.
bool CInlayPlayerApp::MaySteer(unsigned long user) {
  if (m_pRuntime == nullptr) return false;
  unsigned long presenter = 0;
  if (m_pRuntime->GetPresenterID(&presenter) == 0 && presenter == user) return true;
  return m_pRuntime->RequestParameterData(kAskRecordedPlayback) == 0;
}

int32_t CInlayPlayerApp::OnCommandData(unsigned char* data, unsigned long length, unsigned long user,
                                       unsigned long flag) {
  if (!m_pPlayer) return 0;
  if (data == nullptr) {
    // A call without data is a prompt to send the current scene to all users. Web players skip it,
    // since they exchange addresses instead of scenes.
    if (length == 0 && user == kAllUsers && flag == 1 && m_nPlayerKind != 3) SetRemoteScene(kAllUsers);
    return 0;
  }
  const std::span<const uint8_t> bytes(data, length);
  if (m_nPlayerKind == 3) {
    OnWebCommandData(bytes, user);
    return 0;
  }
  CSceneRecord record;
  if (!CSceneRecord::Parse(bytes, record)) return 0;
  if (record.command() == CSceneRecord::kRequestScene) {
    // Requests are answered by the presenter alone; otherwise each user holding the object would
    // reply with its own state.
    if (IsPresenterRole()) SetRemoteScene(static_cast<unsigned long>(record.requesting_user()));
  } else if (record.command() == CSceneRecord::kScene) {
    if (!MaySteer(user)) return 0;
    const tagVideoStatus state = record.scene();
    // The Flash properties go in ahead of the scene, so they are in place when the new status
    // takes effect.
    m_pPlayer->SetFlashProp(state.flash);
    m_pPlayer->SetScene(state.nStatus, &state.pos);
  }
  return 0;
}

// ---- web commands ------------------------------------------------------------------------------------

void CInlayPlayerApp::OnWebCommandData(std::span<const uint8_t> bytes, unsigned long user) {
  CWebCommand cmd;
  if (!CWebCommand::Parse(bytes, cmd)) return;
  if (cmd.command() == CWebCommand::kNavigate) {
    std::u16string address;
    // The address is refused before anything changes if the player is not ready, the record yields
    // no address or the sender may not steer.
    if (!m_pPlayer->IsMovieReady() || !cmd.address(address) || !MaySteer(user)) return;
    if (m_pContainer != nullptr) {
      std::vector<uint16_t> text(address.begin(), address.end());
      // The variant's text must end with a zero, which u16string iterators do not include. The
      // vector owns the memory, so the variant is not cleared here.
      text.push_back(0);
      tagHMFVariant v{};
      v.vt = HMF_VT_WSTR;
      v.pwszVal = text.data();
      m_pContainer->SetPersistProperty(HMF_PROP_URL, &v);
    }
    std::string utf8;
    platform::text::Utf16ToUtf8(address, utf8);
    const std::string url = TrimSpace(WithWebScheme(utf8));
    SetMediaName(url);
    m_pPlayer->AttachMovieFromFileURL(url.c_str());
    // Keeps the address as received, without the added scheme, so that a later kRequestAddress is
    // answered with the same text.
    m_pCurURL = std::make_unique<std::u16string>(address);
  } else if (cmd.command() == CWebCommand::kRequestAddress) {
    if (!m_pCurURL || m_pCurURL->empty()) return;
    const std::vector<uint8_t> record = CWebCommand::BuildNavigate(*m_pCurURL);
    SendWebCmdDataToUser(CWebCommand::kNavigate,
                         std::span<const uint8_t>(record).subspan(CWebCommand::kHeaderSize), user);
  }
}

bool CInlayPlayerApp::SendWebCmdDataToUser(uint32_t command, std::span<const uint8_t> payload,
                                           unsigned long user) {
  if (m_pRuntime == nullptr) return false;
  std::vector<uint8_t> record = CWebCommand::Build(command, payload);
  // True means the runtime accepted the record, not that the user has received it.
  return m_pRuntime->SendCommandDataToUser(record.data(), record.size(), user, 0) == 0;
}

bool CInlayPlayerApp::SendWebCmdDataToAll(uint32_t command, std::span<const uint8_t> payload) {
  if (m_pRuntime == nullptr) return false;
  std::vector<uint8_t> record = CWebCommand::Build(command, payload);
  return m_pRuntime->SendCommandDataToAll(record.data(), record.size(), 0) == 0;
}

void CInlayPlayerApp::OnNavigateComplete(const char* url, bool navigated) {
  if (m_pRuntime == nullptr) return;
  const bool presenter = IsPresenterRole();
  // A user who is not the presenter and has not navigated asks the presenter for the address; the
  // presenter answers from m_pCurURL in OnWebCommandData. A presenter who did navigate announces
  // the new address to all. The other two combinations do nothing.
  if (!presenter && !navigated) {
    unsigned long presenterId = 0;
    m_pRuntime->GetPresenterID(&presenterId);
    SendWebCmdDataToUser(CWebCommand::kRequestAddress, {}, presenterId);
    return;
  }
  if (presenter && navigated && url != nullptr) {
    const std::string text = ReplacePercentEscapes(url);
    std::u16string address;
    // The checks come before any state changes. Escapes that decode to invalid UTF-8, such as
    // "%FF", and addresses over the record's limit are dropped, and the previous address stays
    // current.
    if (!platform::text::Utf8ToUtf16(text, address) || address.size() > CWebCommand::kMaxAddress) return;
    SetMediaName(text);
    m_pCurURL = std::make_unique<std::u16string>(address);
    const std::vector<uint8_t> record = CWebCommand::BuildNavigate(address);
    SendWebCmdDataToAll(CWebCommand::kNavigate,
                        std::span<const uint8_t>(record).subspan(CWebCommand::kHeaderSize));
  }
}

// ---- roles and users ------------------------------------------------------------------------------------

unsigned long CInlayPlayerApp::GetCurrentRole() {
  return m_pRuntime != nullptr ? static_cast<unsigned long>(m_pRuntime->GetUserRole()) : 0;
}

int32_t CInlayPlayerApp::OnUserRoleChanged(unsigned long role) {
  if (!m_pPlayer) return 0;
  m_nRole = role;
  m_pPlayer->m_nCurrentRole = static_cast<uint32_t>(role);
  const bool presenter = (role & 1u) != 0;
  if (presenter) SetPresenterStatus();
  // While a file is loading, the player is shown and a presenter also sends the scene. With
  // nothing loading and no file awaited, only the panel is adjusted, and the movie status too once
  // a movie has opened. The last branch, for an awaited file, acts like the first.
  if (m_nLoading != -1) {
    ShowObject(true);
    if (m_pPlayer) m_pPlayer->CheckPanelControl(role, VIDEO_STATUS_NONE);
    if (presenter) SetRemoteScene(kAllUsers);
  } else if (!m_bWaitingFile) {
    m_pPlayer->CheckPanelControl(role, VIDEO_STATUS_NONE);
    if (m_bOpened) m_pPlayer->UpdateMovieStatus();
  } else {
    m_pPlayer->Show();
    ShowObject(true);
    if (m_pPlayer) m_pPlayer->CheckPanelControl(role, VIDEO_STATUS_NONE);
    if (presenter) SetRemoteScene(kAllUsers);
  }
  return 0;
}

int32_t CInlayPlayerApp::OnUsersChanged(HMFUsersChange change, unsigned long) {
  if (static_cast<unsigned long>(change) == kUsersChangeOpenMode) {
    if (m_pRuntime != nullptr) m_nUsersOpenMode = m_pRuntime->GetOpenMode();
    // Lasting mark: once an open-mode change was seen, IsAgendaDoc answers false from then on.
    m_bUsersChanged = true;
    if (m_pPlayer) {
      const unsigned long role = GetCurrentRole();
      m_pPlayer->CheckPanelControl(role, m_pPlayer->GetStatus());
      // Users with role bit 2 follow others, so they do not send their scene; OnStateChange draws
      // the same line.
      if ((role & 2u) == 0) {
        SetRemoteScene(m_pPlayer->GetStatus(), &m_pPlayer->GetCurrentPosition(),
                       m_pPlayer->IsFullscreen(), m_pPlayer->GetFlashProp(), kAllUsers);
      }
    }
  } else if (IsPresenterRole()) {
    SetPresenterStatus();
  }
  return 0;
}

// ---- the players' reports ---------------------------------------------------------------------------------

void CInlayPlayerApp::OnStateChange(CPlayerBase*, VIDEO_STATUS oldStatus, VIDEO_STATUS newStatus) {
  if (!m_pPlayer || m_pRuntime == nullptr) return;
  const unsigned long role = GetCurrentRole();
  m_pPlayer->CheckPanelControl(role, newStatus);
  if ((role & 2u) != 0) {
    // A follower asks for the current scene only when its player leaves the empty status, so it
    // catches up once after opening and does not send a request at each later change.
    if (oldStatus == VIDEO_STATUS_NONE) GetRemoteScene();
    return;
  }
  SetRemoteScene(newStatus, &m_pPlayer->GetCurrentPosition(), false, m_pPlayer->GetFlashProp(), kAllUsers);
}

void CInlayPlayerApp::SetScene(long scene, const CVideoPos* pos) {
  // Of the player's scene reports only number 6 is passed on, and only from the presenter.
  // Ordinary status changes travel through OnStateChange.
  if (!m_pPlayer || pos == nullptr || scene != 6 || !IsPresenterRole()) return;
  SetRemoteScene(6, pos, false, m_pPlayer->GetFlashProp(), kAllUsers);
}

void CInlayPlayerApp::OnMute(bool playing) {
  int32_t muteAll = 0;
  // The document property must be present and nonzero for playback to mute the users; a missing
  // property counts as off.
  if (!GetPersistInt(kPropMuteAll, muteAll) || muteAll == 0) return;
  if (m_pRuntime == nullptr || !IsPresenterRole()) return;
  m_pRuntime->MuteAllUsers(playing ? 1 : 0);
}

void CInlayPlayerApp::OnError(unsigned long code, bool, wchar_t*) {
  // These codes end the wait for a file; 101 and others leave it as it was. Whatever the code, the
  // player is hidden and the user counts as handled and unable to play.
  if (code == 100 || (code >= 102 && code <= 105)) m_bWaitingFile = false;
  ShowObject(false);
  SetLocalStatus(kStatusHandled, 1);
  SetLocalStatus(kStatusCannotPlay, 1);
}

void CInlayPlayerApp::OnOpenOK(VIDEO_STATUS status) {
  m_bWaitingFile = false;
  m_bOpened = true;
  if (!m_pPlayer) return;
  // Reporting the empty status as the old one makes a follower request the presenter's scene and
  // makes other roles send theirs.
  OnStateChange(m_pPlayer.get(), VIDEO_STATUS_NONE, status);
  SetLocalStatus(kStatusHandled, 1);
  if (IsPresenterRole()) SetPresenterStatus();
  if (m_pPlayer) m_pPlayer->UpdateMovieStatus();
}

void CInlayPlayerApp::OnPubDataBlock(unsigned long id, unsigned char* data, unsigned long length,
                                     tagHMFVdData*) {
  if (id != kPresenterErrorBlock) return;
  if (m_pRuntime == nullptr) {
    ShowObject(false);
    return;
  }
  m_pRuntime->PublishParameterData(id, data, length);
  // Handled locally as well, so the sender's own object takes the same state without relying on
  // the runtime to return the block.
  OnParameterData(id, data, length);
}

int32_t CInlayPlayerApp::OnParameterData(unsigned long id, unsigned char* data, unsigned long length) {
  if (id != kPresenterErrorBlock) return 0;
  m_bPresenterError = true;
  // The error code is the first four bytes, little-endian. A shorter or absent block still counts
  // as an error, with code 0.
  m_nPresenterError = (data != nullptr && length >= 4) ? static_cast<int32_t>(ReadLE32(data)) : 0;
  SetLocalStatus(kStatusHandled, 1);
  SetLocalStatus(kStatusCannotPlay, 1);
  ShowObject(false);
  return 0;
}

// ---- further members ---------------------------------------------------------------------------------------

bool CInlayPlayerApp::IsAgendaDoc() {
  if (m_pRuntime == nullptr || m_bUsersChanged) return false;
  const int32_t mode = m_pRuntime->GetOpenMode();
  return mode == 2 || mode == 3;
}

void CInlayPlayerApp::SetVolume(int volume) {
  if (m_pPlayer) m_pPlayer->SetVolume(volume);
}

void CInlayPlayerApp::SetMute(bool mute) {
  if (m_pPlayer) m_pPlayer->SetMute(mute);
}

long CInlayPlayerApp::SetMessage(unsigned long message, unsigned long, unsigned long) {
  if (message == 1629) OnShowPropDlg();
  if (message == 1630) OnShowStatisticDlg();
  return 0;
}

void CInlayPlayerApp::RerenderFileName() {
  // Only a local file in open mode 0 is rendered again; RenderFileName then both sends its data,
  // if it is to be published, and attaches it anew.
  if (m_pszLocalFile && m_pRuntime != nullptr && m_pRuntime->GetOpenMode() == 0) {
    RenderFileName(m_pszLocalFile.get());
  }
}

void CInlayPlayerApp::SendSyncCompareMsg() {
  if (!m_pPlayer || !IsPresenterRole()) return;
  tagVideoStatus state;
  state.nStatus = m_pPlayer->GetStatus();
  state.bFullScreen = m_pPlayer->IsFullscreen() ? 1 : 0;
  state.pos = m_pPlayer->GetCurrentPosition();
  const std::vector<uint8_t> record = CSceneRecord::BuildScene(state);
  // SendCMD writes its own header with command 6, so the one BuildScene made is cut off and just
  // the scene fields are reused.
  SendCMD(6, std::span<const uint8_t>(record).subspan(CSceneRecord::kHeaderSize), 0);
}

int CInlayPlayerApp::SetModeParam(CPlayerBase* player, unsigned long controlMode, bool show) {
  ShowObject(show);
  if (player != nullptr) {
    player->SetControlMode(controlMode);
    // The panel check belongs to CBaseCtrlView, not to the general player interface, hence the
    // cast; another kind of player only gets the control mode.
    if (auto* view = dynamic_cast<CBaseCtrlView*>(player)) view->CheckPanelControl(controlMode, player->GetStatus());
    // The result is 0 only for a stopped player under a mode with bit 2 set; a null player and the
    // remaining cases give 2.
    if (player->GetStatus() == VIDEO_STATUS_STOPPED && (controlMode & 2u) != 0) return 0;
  }
  return 2;
}
