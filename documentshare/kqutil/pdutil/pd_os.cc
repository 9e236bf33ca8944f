/*
 * Answers drawing calls without drawing: path calls report false, and coordinate conversions
 * report true with the points unchanged. PDFile::Exists does ask the file system.
 */
#include "documentshare/include/hmf/kq/pd_os.h"

#include <sys/stat.h>

#include <string>

#include "documentshare/include/hmf/kq/pd_utf16_string.h"

bool PDOS::MoveToEx(GraphicContext*, int, int, tagPOINT*) { return false; }
bool PDOS::LineTo(GraphicContext*, int, int) { return false; }
bool PDOS::PolyBezierTo(GraphicContext*, const tagPOINT*, int) { return false; }
bool PDOS::CloseFigure(GraphicContext*) { return false; }
bool PDOS::DPtoLP(GraphicContext*, tagPOINT*, int) { return true; }
bool PDOS::LPtoDP(GraphicContext*, tagPOINT*, int) { return true; }

bool PDFile::Exists(const wchar_t* path) {
  if (path == nullptr) return false;
  const std::string name = PDUTF16String(path).toUTF8();
  struct stat st {};
  // Folders count as existing too, while a link to a missing target does not.
  return !name.empty() && ::stat(name.c_str(), &st) == 0;
}
