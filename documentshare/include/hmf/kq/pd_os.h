// Stand-ins for the Windows-style device-context, path and file calls the
// document code makes; the drawing layer does the real work, so most are
// no-ops.
#pragma once

#include "documentshare/include/hmf/kq/pd_doc_refs.h"
#include "documentshare/include/hmf/kq/pd_rect.h"

class PDOS {
 public:
  static void CreateStdDC() {}
  static void DeleteStdDC(GraphicContext* /*gc*/) {}
  static bool SetStdDC(GraphicContext* /*gc*/) { return false; }
  static void InitGraphics() {}
  static void CleanupGraphics() {}
  static void* DesktopWnd() { return nullptr; }
  // previous is not written.
  static bool MoveToEx(GraphicContext* gc, int x, int y, tagPOINT* previous);
  static bool LineTo(GraphicContext* gc, int x, int y);
  static bool PolyBezierTo(GraphicContext* gc, const tagPOINT* points, int count);
  static bool CloseFigure(GraphicContext* gc);
  // Device and logical coordinates are the same here: the points stay as
  // they are and the answer is true.
  static bool DPtoLP(GraphicContext* gc, tagPOINT* points, int count);
  static bool LPtoDP(GraphicContext* gc, tagPOINT* points, int count);
};

class PDFile {
 public:
  // True when the path's file-system status can be read (a directory
  // counts); false for null.
  static bool Exists(const wchar_t* path);
  static unsigned long Size(const wchar_t* /*path*/) { return 0; }
  // Null; size is not written.
  static void* Read(const wchar_t* /*path*/, unsigned long* /*size*/) { return nullptr; }
};
