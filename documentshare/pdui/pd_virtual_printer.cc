#include "documentshare/pdui/pd_virtual_printer.h"

#include <dlfcn.h>
#include <limits.h>
#include <stdlib.h>

#include <cstring>
#include <memory>

#include "platform/print/print_system.h"

using platform::print::IppAttribute;
using platform::print::IppRequest;
using platform::print::PrintServer;
using platform::print::PrintSystem;

namespace {

constexpr int kIdleState = 3;

IppRequest AdminRequest(uint16_t operation, const char* printer) {
  PrintSystem& system = PrintSystem::Current();
  IppRequest r;
  r.operation = operation;
  r.request_id = 1;
  r.resource = "/admin/";
  using G = IppAttribute::Group;
  using T = IppAttribute::Type;
  r.attributes.push_back({G::kOperation, T::kCharset, "attributes-charset", system.DefaultCharset(), 0});
  r.attributes.push_back({G::kOperation, T::kLanguage, "attributes-natural-language", system.DefaultLanguage(), 0});
  r.attributes.push_back(
      {G::kOperation, T::kUri, "printer-uri", std::string("ipp://localhost/printers/") + (printer ? printer : ""), 0});
  return r;
}

bool FailedPlain(const std::optional<int>& status) {
  return !status || *status > platform::print::kStatusOkConflicting;
}

}  // namespace

bool set_printer_device(PrintServer& server, const char* printer, const char* device) {
  IppRequest r = AdminRequest(platform::print::kOpAddModifyPrinter, printer);
  std::string uri = device ? device : "";
  if (!uri.empty() && uri[0] == '/') uri = "file:" + uri;
  r.attributes.push_back({IppAttribute::Group::kPrinter, IppAttribute::Type::kUri, "device-uri", uri, 0});
  return FailedPlain(server.Send(r));
}

bool set_printer_file(PrintServer& server, const char* printer, const char* file) {
  IppRequest r = AdminRequest(platform::print::kOpAddModifyPrinter, printer);
  r.file = file ? file : "";
  const std::optional<int> status = server.Send(r);
  return status ? *status >= 3 : server.LastError() >= 3;
}

bool enable_printer(PrintServer& server, const char* printer) {
  IppRequest r = AdminRequest(platform::print::kOpAddModifyPrinter, printer);
  r.attributes.push_back({IppAttribute::Group::kPrinter, IppAttribute::Type::kEnum, "printer-state", {}, kIdleState});
  r.attributes.push_back(
      {IppAttribute::Group::kPrinter, IppAttribute::Type::kBoolean, "printer-is-accepting-jobs", {}, 1});
  return FailedPlain(server.Send(r));
}

bool delete_printer(PrintServer& server, const char* printer) {
  return FailedPlain(server.Send(AdminRequest(platform::print::kOpDeletePrinter, printer)));
}

std::string TandorPDFPrinterDeviceFor(unsigned short port) { return "socket://127.0.0.1:" + std::to_string(port); }

int InstallTandorPDFPrinter(const char* ppdPath, const char* device) {
  std::unique_ptr<PrintServer> server = PrintSystem::Current().Connect();
  if (!server) return -1;
  set_printer_device(*server, kTandorPDFPrinterName, device);
  set_printer_file(*server, kTandorPDFPrinterName, ppdPath);
  enable_printer(*server, kTandorPDFPrinterName);
  return 0;
}

int UninstallTandorPDFPrinter() {
  std::unique_ptr<PrintServer> server = PrintSystem::Current().Connect();
  if (!server) return -1;
  delete_printer(*server, kTandorPDFPrinterName);
  return 0;
}

void GetDefaultPrinter(char* buffer, int length) {
  if (!buffer || length <= 0) return;
  for (const platform::print::Destination& d : PrintSystem::Current().Destinations()) {
    if (!d.is_default) continue;
    const size_t n = std::min(d.name.size(), size_t(length));
    std::memcpy(buffer, d.name.data(), n);
    if (n < size_t(length)) buffer[n] = '\0';
    return;
  }
}

bool SetDefaultPrinter(const char* name) {
  if (!name) return false;
  std::vector<platform::print::Destination> dests = PrintSystem::Current().Destinations();
  bool found = false;
  for (const platform::print::Destination& d : dests)
    if (d.name == name && d.instance.empty()) found = true;
  if (!found) return false;
  for (platform::print::Destination& d : dests) d.is_default = d.name == name && d.instance.empty();
  PrintSystem::Current().SaveDestinations(dests);
  return true;
}

bool SetDefaultPrinter_10_5(const char* name) {
  void* bundle = nullptr;
  (void)name;
  LoadFrameworkBundle("ApplicationServices.framework", &bundle);
  return true;
}

int LoadFrameworkBundle(const char*, void** bundle) {
  if (bundle) *bundle = nullptr;
  return -4960;
}

int GetTandorPrintJobsCount() { return PrintSystem::Current().ActiveJobs(kTandorPDFPrinterName); }

std::string PDPrinterDescriptionPathFor(const std::string& imagePath) {
  const size_t slash = imagePath.rfind('/');
  const std::string folder = slash == std::string::npos ? std::string() : imagePath.substr(0, slash + 1);
  return folder + "../Resources/" + kTandorPDFPrinterFile;
}

std::string PDPrinterDescriptionPath() {
  Dl_info info{};
  std::string image;
  if (dladdr(reinterpret_cast<void*>(&PDPrinterDescriptionPath), &info) && info.dli_fname) {
    char real[PATH_MAX];
    image = realpath(info.dli_fname, real) ? real : info.dli_fname;
  }
  return PDPrinterDescriptionPathFor(image);
}
