/*
 * Holds the process's pointer to the viewer application and a set of helpers that keep no state of
 * their own. DvSetApp writes the pointer both here and in PDGlobal, so viewer and engine code
 * reach the same object. The twip and check-mark calculations use ToInt32 to bound scaled values.
 * Both SplitPath overloads run one template, while SplitFileName finds the extension by a
 * different rule.
 */
#include "documentshare/dvsrc/dv_globals.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <cwctype>
#include <limits>
#include <string>
#include <string_view>

#include "documentshare/dvsrc/dv_app.h"
#include "documentshare/dvsrc/dv_wb_view.h"
#include "documentshare/include/hmf/kq/pd_log.h"
#include "platform/base/encoding.h"

namespace {

CDvApp* g_pDvApp = nullptr;

// Truncated toward zero and kept inside 32 bits.
int32_t ToInt32(double v) {
  // Casting a NaN or an out-of-range double to an integer is undefined; clamp does not remove a
  // NaN, so it is caught first.
  if (std::isnan(v)) return 0;
  v = std::clamp(v, double{std::numeric_limits<int32_t>::min()},
                 double{std::numeric_limits<int32_t>::max()});
  return static_cast<int32_t>(v);
}

// Goes parts thirds of the way between two coordinates, subtracting in double so the difference
// cannot overflow. From 10 to 0 with parts 2, the step -6.67 is cut to -6, giving 4.
int32_t Third(int32_t from, int32_t to, int parts) {
  return from + ToInt32((static_cast<double>(to) - from) * parts / 3.0);
}

}  // namespace

int g_nMeetingSession = 0;

CDvApp* DvGetApp() { return g_pDvApp; }
void DvSetApp(CDvApp* app) {
  // The page view outlives no application: its back pointer goes first.
  if (app == nullptr && g_pDvApp != nullptr) {
    // The view is reached through the old pointer, so this has to run before the assignment below.
    if (CDvWbView* view = g_pDvApp->GetWbView()) view->SetApp(nullptr);
  }
  g_pDvApp = app;
  // The documents and pages reach the same viewer through the engine's own
  // pointer.
  PDGlobal::SetApp(app);
}

int DvDecreaseInstanceNumber() { return PDGlobal::DecreaseInstanceNumber(); }

tagPOINT ConvertPixelToTwip(long x, long y, double zoom) {
  if (zoom == 0) zoom = DvGetZoomFactor();
  return {ToInt32(static_cast<double>(x) * 15 / zoom), ToInt32(static_cast<double>(y) * 15 / zoom)};
}

int InvalidateRect(CPDView*, Rect&, int flag) { return flag; }

void InflateRect(Rect* r, int dx, int dy) {
  if (r == nullptr) return;
  r->left = static_cast<int16_t>(r->left - dx);
  r->right = static_cast<int16_t>(r->right + dx);
  r->top = static_cast<int16_t>(r->top - dy);
  r->bottom = static_cast<int16_t>(r->bottom + dy);
}

void PDCalcCheckMarkPoints(tagPOINT p1, tagPOINT p2, tagPOINT* out) {
  if (out == nullptr) return;
  const int32_t x1 = p1.x, y1 = p1.y, x2 = p2.x, y2 = p2.y;
  // Sums in 64 bits, then truncates toward zero. This can differ from the x1 + (x2 - x1) / 2 form
  // used below: for -3 and 0 it gives -1, the other -2.
  const auto half = [](int32_t a, int32_t b) { return static_cast<int32_t>((int64_t{a} + b) / 2); };
  // The degree is overwritten by the first point, so a caller must set it again before another
  // call. For the box (0,0) to (30,30), 0 gives (0,20), (15,30), (30,0) and 90 gives (10,0),
  // (0,15), (30,30).
  switch (out[0].x) {
    case 0:
    case 360:
      out[0] = {x1, Third(y1, y2, 2)};
      out[1] = {half(x1, x2), y2};
      out[2] = {x2, y1};
      break;
    case 90:
      out[0] = {Third(x1, x2, 1), y1};
      out[1] = {x1, static_cast<int32_t>(y1 + (int64_t{y2} - y1) / 2)};
      out[2] = {x2, y2};
      break;
    case 180:
      out[0] = {x2, Third(y1, y2, 1)};
      out[1] = {static_cast<int32_t>(x1 + (int64_t{x2} - x1) / 2), y1};
      out[2] = {x1, y2};
      break;
    case 270:
      out[0] = {Third(x1, x2, 2), y2};
      out[1] = {x2, static_cast<int32_t>(y1 + (int64_t{y2} - y1) / 2)};
      out[2] = {x1, y1};
      break;
    default: break;
  }
}

namespace {

// The pieces are views into path, so no output may share its buffer: the terminator written after
// the folder would destroy the name.
template <typename Char>
void SplitPathOf(const Char* path, Char* dir, Char* name, Char* ext) {
  if (path == nullptr || (dir == nullptr && name == nullptr && ext == nullptr)) return;
  std::basic_string_view<Char> all(path);
  all = all.substr(0, std::min<size_t>(all.size(), 1024));
  const auto put = [](Char* to, std::basic_string_view<Char> v) {
    if (to == nullptr) return;
    std::copy(v.begin(), v.end(), to);
    to[v.size()] = Char{0};
  };
  const size_t slash = all.rfind(Char{'/'});
  put(dir, slash == all.npos ? all.substr(0, 0) : all.substr(0, slash + 1));
  put(name, slash == all.npos ? all : all.substr(slash + 1));
  // The name keeps its extension, and a dot in a folder counts: "/a.b/c" gives the extension
  // ".b/c".
  const size_t dot = all.rfind(Char{'.'});
  auto e = dot == all.npos ? all.substr(0, 0) : all.substr(dot);
  while (!e.empty() && std::iswspace(static_cast<wint_t>(e.back()))) e.remove_suffix(1);
  put(ext, e);
}

}  // namespace

void SplitPath(const char* path, char* dir, char* name, char* ext) { SplitPathOf(path, dir, name, ext); }
void SplitPath(const wchar_t* path, wchar_t* dir, wchar_t* name, wchar_t* ext) {
  SplitPathOf(path, dir, name, ext);
}

// Looks for the dot only after the last slash, so "/a.b/c" gives the name "c" and no extension.
void SplitFileName(const std::wstring& path, std::wstring& name, std::wstring& ext) {
  const size_t slash = path.find_last_of(L'/');
  const std::wstring file = slash == std::wstring::npos ? path : path.substr(slash + 1);
  const size_t dot = file.find_last_of(L'.');
  if (dot == std::wstring::npos) {
    name = file;
    ext.clear();
  } else {
    name = file.substr(0, dot);
    ext = file.substr(dot + 1);
  }
}

int ConvertUTF8NameToHFSUniStr255(const char* name, HFSUniStr255* out) {
  constexpr int kParamErr = -50;
  std::u16string units;
  if (name == nullptr || out == nullptr || !platform::text::Utf8ToUtf16(name, units) ||
      units.size() > 255) {
    return kParamErr;
  }
  out->length = static_cast<uint16_t>(units.size());
  std::copy(units.begin(), units.end(), out->unicode);
  return 0;
}

int mac_wcsicmp(const wchar_t* a, const wchar_t* b) {
  if (a == nullptr || b == nullptr) return -1;
  for (; *a != 0 && *b != 0; ++a, ++b) {
    if (std::towlower(static_cast<wint_t>(*a)) != std::towlower(static_cast<wint_t>(*b))) return -1;
  }
  // At least one string has ended here, so they match only if both have: "ab" against "abc" gives
  // -1.
  return *a == *b ? 0 : -1;
}

// A code without an entry keeps its value, even between mapped neighbours: 304 stays 304.
unsigned int DvUiMessageId(int code) {
  switch (code) {
    case 3: return 1510;
    case 13: return 1514;
    case 18: return 1517;
    case 161: return 1502;
    case 162: return 1503;
    case 201: return 1501;
    case 300: return 1816;
    case 301: return 1817;
    case 302: return 1818;
    case 303: return 1819;
    case 305: return 1820;
    case 65281: return 6035;
    default: return static_cast<unsigned int>(code);
  }
}
