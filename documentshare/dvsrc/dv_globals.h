// The viewer's process-wide values and the helpers that engine code deep
// inside the document engine uses without a path to the viewer: the viewer
// application, twip/pixel conversions at the process zoom, the check-mark
// tick of annotations, path splitting, file-system names and wide-string
// helpers. The zoom, view-extent factors, current graphic context and last
// error live with the drawing layer (pd_graphic_context.h) so there is one
// set per process. Main thread only.
#pragma once

#include <cstdint>
#include <string>

#include "documentshare/include/hmf/kq/pd_doc_refs.h"  // mac_wtoi
#include "documentshare/include/hmf/kq/pd_rect.h"
#include "documentshare/pdcommon/pd_graphic_context.h"

class CDvApp;

CDvApp* DvGetApp();
void DvSetApp(CDvApp* app);
// The module's instance counter less one; the new value.
int DvDecreaseInstanceNumber();

// Twips to pixels: ConvertTwipToPixel of the drawing layer.
// Pixels to twips: x * 15 / zoom, truncated toward zero; zoom 0 means the
// process zoom (always positive). No view-extent factor, no map-mode test.
tagPOINT ConvertPixelToTwip(long x, long y, double zoom);

// Does nothing; answers flag.
class CPDView;
int InvalidateRect(CPDView* view, Rect& rect, int flag);
// Grows r by dx on the left and right and dy on top and bottom (16-bit).
void InflateRect(Rect* r, int dx, int dy);

// The three points of a check-mark tick in the box with opposite corners
// p1 and p2, turned by the degree held in out[0].x on entry (0, 90, 180,
// 270 or 360); any other degree leaves out alone.
void PDCalcCheckMarkPoints(tagPOINT p1, tagPOINT p2, tagPOINT* out);

// Splits a path (at most 1024 characters are looked at) into its folder
// (up to and including the last '/'), name (after it) and extension (from
// the last '.' of the whole path, trailing white space cut). Any output may
// be null; each must hold the path's length + 1 characters.
void SplitPath(const char* path, char* dir, char* name, char* ext);
void SplitPath(const wchar_t* path, wchar_t* dir, wchar_t* name, wchar_t* ext);
// The file name after the last '/', without its extension (from its last
// '.', so ".foo" has an empty name), and the extension without its dot.
void SplitFileName(const std::wstring& path, std::wstring& name, std::wstring& ext);

// A file-system name: up to 255 UTF-16 units.
struct HFSUniStr255 {
  uint16_t length;
  uint16_t unicode[255];
};
// 0, or -50 when name is null, not valid UTF-8 or longer than 255 units
// (out is then left alone).
int ConvertUTF8NameToHFSUniStr255(const char* name, HFSUniStr255* out);

// 0 when both strings are equal ignoring case, else -1 (also for null).
int mac_wcsicmp(const wchar_t* a, const wchar_t* b);

// Sends an engine message to the user interface through the bridge's own
// callback: internal codes become UI message ids (3 -> 1510, 302 -> 1818,
// ...), other codes pass unchanged. Answers the result word (0 when the
// bridge leaves it alone, or before a callback is installed). The first
// argument is not used.
int SendGlobalCallbackMessage(int unused, int code, long value1, long value2, void* data);
// The bridge's callback, which sits above the viewer: the plug-in's facade
// installs it; null takes it away (tests put it back).
using PDComponentCallBackProc = void (*)(unsigned int id, long value1, long value2, void* data, void* data2,
                                         void* result, void* data4);
void PDSetComponentCallBack(PDComponentCallBackProc callback);
// The UI message id an internal code is sent as.
unsigned int DvUiMessageId(int code);

// The meeting session kind (0 main meeting, 1 breakout session), which the
// viewer sets for its session and the recorder of document events reads:
// a breakout session is not recorded. 0 at start; tests put it back.
extern int g_nMeetingSession;
