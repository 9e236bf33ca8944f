// The UI manager's print route for documents the viewer does not print
// itself, through the document driver.
#include <cstring>
#include <string>

#include "documentshare/pdui/pd_doc_app_driver.h"
#include "documentshare/pdui/pd_file_types.h"
#include "documentshare/pdui/pd_ui_mgr.h"
#include "documentshare/pdui/pd_virtual_printer.h"
#include "platform/base/encoding.h"

namespace {

std::string Utf8Of(const wchar_t* path) {
  std::string out;
  if (!path || !platform::text::WideToUtf8(path, out)) out.clear();
  return out;
}

// The route's type of a document kind.
int TypeOfKind(PDDocAppKind kind) {
  switch (kind) {
    case kPDAppWord: return 1;
    case kPDAppPowerPoint: return 2;
    case kPDAppExcel: return 3;
    case kPDAppTextEdit: return 4;
    case kPDAppKeynote: return 5;
    default: return -1;
  }
}

}  // namespace

int CPDUIMgr::printToPDF(const wchar_t* widePath) {
  const std::string path = Utf8Of(widePath);
  if (path.empty()) return -1;
  PDDocAppDriver& driver = PDDocAppDriver::Current();
  const PDDocAppKind kind = PDDocAppKindOf(path);
  if (TypeOfKind(kind) < 0 || !driver.HasApplication(kind)) return -1;  // no application opens it
  const bool runningBefore = driver.RunningProcess(kind) != 0;
  const int result = driver.PrintToQueue(kind, path, kTandorPDFPrinterName);
  m_nExcelSheetCount = kind == kPDAppExcel ? driver.SheetCount(path) : 1;
  const bool runningNow = driver.RunningProcess(kind) != 0;
  if (runningNow) driver.CloseUnsaved(kind, path);
  if (!runningBefore && runningNow) driver.Quit(kind);
  return result;
}

bool CPDUIMgr::isPDFFile(const wchar_t* widePath) {
  const std::string name = PDPathLastComponent(Utf8Of(widePath));
  return name.size() > 4 && name.compare(name.size() - 4, 4, ".pdf") == 0;
}

int CPDUIMgr::getPrintFileType(const char* applicationPath) {
  if (!applicationPath || !*applicationPath) return -1;
  const std::string p = applicationPath;
  if (p.find("Word") != std::string::npos) return 1;
  if (p.find("Excel") != std::string::npos) return 3;
  if (p.find("PowerPoint") != std::string::npos) return 2;
  if (p.find("TextEdit.app") != std::string::npos) return 4;
  if (p.find("Keynote.app") != std::string::npos) return 5;
  return -1;
}

std::string CPDUIMgr::getAppNameNoExt(const char* applicationPath) {
  if (!applicationPath || !*applicationPath) return {};
  const std::string p = applicationPath;
  const size_t slash = p.rfind('/');
  const std::string last = slash == std::string::npos ? p : p.substr(slash + 1);
  return last.substr(0, last.find('.'));
}
