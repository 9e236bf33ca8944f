#include "documentshare/pdui/pd_doc_app_driver.h"

#include <algorithm>
#include <atomic>
#include <cctype>

#include "documentshare/pdui/pd_file_types.h"

namespace {
std::atomic<PDDocAppDriver*> g_driver{nullptr};
}  // namespace

PDDocAppKind PDDocAppKindOf(const std::string& path) {
  const std::string ext = PDPathExtension(path);
  struct Row {
    const char* ext;
    PDDocAppKind kind;
  };
  static const Row rows[] = {
      {"key", kPDAppKeynote}, {"txt", kPDAppTextEdit},  {"rtf", kPDAppTextEdit}, {"ppt", kPDAppPowerPoint},
      {"pps", kPDAppPowerPoint}, {"pptx", kPDAppPowerPoint}, {"ppsx", kPDAppPowerPoint},
      {"potx", kPDAppPowerPoint}, {"doc", kPDAppWord}, {"dot", kPDAppWord}, {"docx", kPDAppWord},
      {"xls", kPDAppExcel}, {"xlt", kPDAppExcel}, {"xlw", kPDAppExcel}, {"xlsx", kPDAppExcel},
  };
  for (const Row& r : rows)
    if (ext == r.ext) return r.kind;
  return kPDAppNone;
}

PDDocAppDriver& PDDocAppDriver::Current() {
  if (PDDocAppDriver* d = g_driver.load()) return *d;
  // No document application is driven until a real driver is installed.
  static FakeDocAppDriver* none = [] {
    auto* d = new FakeDocAppDriver();
    d->installed.clear();
    return d;
  }();
  return *none;
}

void PDDocAppDriver::SetForTesting(PDDocAppDriver* driver) { g_driver.store(driver); }

int FakeDocAppDriver::Answer(const std::string& call, const std::string& name) {
  std::lock_guard lock(mutex);
  calls.push_back(call);
  auto it = codes.find(name);
  return it == codes.end() ? 0 : it->second;
}

bool FakeDocAppDriver::HasApplication(PDDocAppKind kind) {
  std::lock_guard lock(mutex);
  return std::find(installed.begin(), installed.end(), kind) != installed.end();
}

pid_t FakeDocAppDriver::RunningProcess(PDDocAppKind kind) {
  std::lock_guard lock(mutex);
  auto it = running.find(kind);
  return it == running.end() ? 0 : it->second;
}

int FakeDocAppDriver::Open(PDDocAppKind kind, const std::string& path, pid_t* launched) {
  const int code = Answer("Open " + std::to_string(kind) + " " + path, "Open");
  if (launched) {
    std::lock_guard lock(mutex);
    *launched = running.count(kind) ? 0 : launches;
    if (*launched) running[kind] = *launched;
  }
  return code;
}

int FakeDocAppDriver::PrintToQueue(PDDocAppKind kind, const std::string& path, const std::string& queue) {
  if (on_print) on_print();
  return Answer("PrintToQueue " + std::to_string(kind) + " " + path + " " + queue, "PrintToQueue");
}

int FakeDocAppDriver::SheetCount(const std::string& path) {
  Answer("SheetCount " + path, "SheetCount");
  std::lock_guard lock(mutex);
  return sheets;
}

int FakeDocAppDriver::CloseUnsaved(PDDocAppKind kind, const std::string& path) {
  return Answer("CloseUnsaved " + std::to_string(kind) + " " + path, "CloseUnsaved");
}

int FakeDocAppDriver::Quit(PDDocAppKind kind) { return Answer("Quit " + std::to_string(kind), "Quit"); }
