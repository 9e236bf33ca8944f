// The document engine's log front and its few process-wide values. Log
// messages are wide printf formats, cut to 1,023 characters, converted to
// UTF-8 and traced under the module "PD" as text (never as a format).
#pragma once

#include <cstdint>

#include "documentshare/include/hmf/kq/pd_doc_refs.h"

class PDDocHost;

class PDLog {
 public:
  static bool IsEnabled() { return true; }
  // Warning level (4), then the text goes to SaveDebugInfo as well.
  static void DebugInfo(const wchar_t* format, ...);
  static void DebugWarn(const wchar_t* format, ...);   // warning (4)
  static void DebugError(const wchar_t* format, ...);  // error (8)
  static void TraceInfo(const wchar_t* format, ...);   // debug (1)
  // False when a TraceInfo message would go nowhere: what only it needs
  // need not be worked out.
  static bool TakesTraceInfo();
  static void SaveDebugInfo(const wchar_t* text);
  static void SaveDebugInfoT(const wchar_t* format, ...);
  static void DumpMem(const wchar_t* /*title*/, const void* /*data*/, int /*length*/) {}
  static void logFile(const wchar_t* /*path*/) {}
  static void logFile() {}
};

// Kept for the document code's call sites; they do nothing.
void PDDebugInfo(const wchar_t* format, ...);
void PDOutString(const wchar_t* format, ...);
void PDLogInfo(const wchar_t* format, ...);
void PDLogInfo(char* text);

class PDGlobal {
 public:
  static bool IsRemotePrinting();
  static void IsRemotePrinting(bool on);
  // The viewer application, as the documents and pages see it.
  static void SetApp(PDDocHost* app);
  static PDDocHost* GetApp();
  static void SetAppIF(IPDAppIF* appIF);
  static IPDAppIF* GetAppIF();
  // The new value.
  static int IncreaseInstanceNumber();
  static int DecreaseInstanceNumber();
  static int InstanceNumber();

  // Bits 0-15: id's bits 0-15; 16-21: index (below 64); 22-31: id's bits
  // 16-25.
  static uint32_t FormChannelID(uint32_t id, uint32_t index);
  static uint32_t GetObjIndex(uint32_t channelId);

  // Every value back to zero.
  static void ResetForTesting();
};
