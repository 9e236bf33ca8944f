/*
 * Sends print administration and jobs to CUPS, or to a scripted fake in tests.
 * PrintSystem::Current() picks the implementation at each call; Connect() then hands out a server
 * object that turns an IppRequest into one IPP exchange and gives back the bare status code.
 * Without a response the caller reads LastError() next, before another CUPS call replaces it. The
 * fake's server objects write into the FakePrintSystem that made them, so it must outlive them.
 */
#include "platform/print/print_system.h"

#include <cups/cups.h>

#include <atomic>

namespace platform::print {

namespace {

// Send comes here for the text types alone, as enums and booleans have their own ippAdd calls. The
// return after the switch serves a value outside the enumerators.
ipp_tag_t TagOf(IppAttribute::Type t) {
  switch (t) {
    case IppAttribute::Type::kCharset: return IPP_TAG_CHARSET;
    case IppAttribute::Type::kLanguage: return IPP_TAG_LANGUAGE;
    case IppAttribute::Type::kUri: return IPP_TAG_URI;
    case IppAttribute::Type::kEnum: return IPP_TAG_ENUM;
    case IppAttribute::Type::kBoolean: return IPP_TAG_BOOLEAN;
  }
  return IPP_TAG_URI;
}

// Owns the connection from construction and closes it on destruction, so nothing else may close
// the handle passed in.
class CupsServer : public PrintServer {
 public:
  explicit CupsServer(http_t* http) : http_(http) {}
  ~CupsServer() override { httpClose(http_); }

  std::optional<int> Send(const IppRequest& r) override {
    ipp_t* request = ippNew();
    ippSetOperation(request, static_cast<ipp_op_t>(r.operation));
    ippSetRequestId(request, r.request_id);
    for (const IppAttribute& a : r.attributes) {
      const ipp_tag_t group = a.group == IppAttribute::Group::kOperation ? IPP_TAG_OPERATION : IPP_TAG_PRINTER;
      // Enum and boolean take a.value, where 5 as a boolean is sent as 1; the other types take
      // a.text.
      switch (a.type) {
        case IppAttribute::Type::kEnum: ippAddInteger(request, group, IPP_TAG_ENUM, a.name.c_str(), a.value); break;
        case IppAttribute::Type::kBoolean: ippAddBoolean(request, group, a.name.c_str(), char(a.value != 0)); break;
        default: ippAddString(request, group, TagOf(a.type), a.name.c_str(), nullptr, a.text.c_str()); break;
      }
    }
    // Takes the request; the body is sent from the file when one is named.
    ipp_t* response = cupsDoFileRequest(http_, request, r.resource.c_str(), r.file.empty() ? nullptr : r.file.c_str());
    if (!response) return std::nullopt;
    // Read before ippDelete, which frees the response.
    const int status = ippGetStatusCode(response);
    ippDelete(response);
    return status;
  }
  int LastError() const override { return cupsLastError(); }

 private:
  http_t* http_;
};

class Cups : public PrintSystem {
 public:
  std::unique_ptr<PrintServer> Connect() override {
    // Blocking mode (1), with 30000 ms as the limit for connecting; AF_UNSPEC allows both IPv4 and
    // IPv6.
    http_t* http = httpConnect2(cupsServer(), ippPort(), nullptr, AF_UNSPEC, cupsEncryption(), 1, 30000, nullptr);
    if (!http) return nullptr;
    return std::make_unique<CupsServer>(http);
  }
  std::string DefaultCharset() override {
    cups_lang_t* lang = cupsLangDefault();
    const char* charset = lang ? cupsLangEncoding(lang) : nullptr;
    return charset ? charset : "utf-8";
  }
  std::string DefaultLanguage() override {
    cups_lang_t* lang = cupsLangDefault();
    return lang ? lang->language : "en";
  }
  std::vector<Destination> Destinations() override {
    cups_dest_t* dests = nullptr;
    const int n = cupsGetDests(&dests);
    std::vector<Destination> out;
    for (int i = 0; i < n; ++i)
      out.push_back({dests[i].name ? dests[i].name : "", dests[i].instance ? dests[i].instance : "",
                     dests[i].is_default != 0});
    cupsFreeDests(n, dests);
    return out;
  }
  // Starts from the list CUPS holds and rewrites the default flags alone, so the options stored
  // with a destination survive the save. Name and instance must both match: "office" without an
  // instance does not mark "office/draft".
  bool SaveDestinations(const std::vector<Destination>& wanted) override {
    cups_dest_t* dests = nullptr;
    const int n = cupsGetDests(&dests);
    for (int i = 0; i < n; ++i) {
      dests[i].is_default = 0;
      for (const Destination& d : wanted)
        if (d.is_default && d.name == (dests[i].name ? dests[i].name : "") &&
            d.instance == (dests[i].instance ? dests[i].instance : ""))
          dests[i].is_default = 1;
    }
    // Gives 0 on success and -1 on failure.
    const int ok = cupsSetDests2(CUPS_HTTP_DEFAULT, n, dests);
    cupsFreeDests(n, dests);
    return ok == 0;
  }
  int PrintFile(const std::string& printer, const std::string& path, const std::string& title) override {
    return cupsPrintFile2(CUPS_HTTP_DEFAULT, printer.c_str(), path.c_str(), title.c_str(), 0, nullptr);
  }
  int ActiveJobs(const std::string& printer) override {
    cups_job_t* jobs = nullptr;
    const int n = cupsGetJobs(&jobs, printer.c_str(), 0, CUPS_WHICHJOBS_ACTIVE);
    // cupsGetJobs gives -1 on error, which is reported as no jobs; there is an array to free only
    // above 0.
    if (n > 0) cupsFreeJobs(n, jobs);
    return n > 0 ? n : 0;
  }
};

class FakeServer : public PrintServer {
 public:
  explicit FakeServer(FakePrintSystem& system) : system_(system) {}
  std::optional<int> Send(const IppRequest& request) override {
    system_.sent.push_back(request);
    // An unscripted request succeeds with 0, while a scripted nullopt plays a lost response.
    if (system_.statuses.empty()) return 0;
    const std::optional<int> status = system_.statuses.front();
    system_.statuses.pop_front();
    return status;
  }
  int LastError() const override { return system_.last_error; }

 private:
  FakePrintSystem& system_;
};

std::atomic<PrintSystem*> g_override{nullptr};

}  // namespace

PrintSystem& PrintSystem::Current() {
  if (PrintSystem* s = g_override.load()) return *s;
  // Never deleted, so it can still be used while other statics are being destroyed.
  static Cups* cups = new Cups();
  return *cups;
}

void PrintSystem::SetForTesting(PrintSystem* system) { g_override.store(system); }

std::unique_ptr<PrintServer> FakePrintSystem::Connect() {
  if (!connects) return nullptr;
  ++connections;
  return std::make_unique<FakeServer>(*this);
}

int FakePrintSystem::ActiveJobs(const std::string& printer) {
  std::lock_guard lock(jobs_mutex);
  job_queries.push_back(printer);
  if (jobs.empty()) return 0;
  const int n = jobs.front();
  // With jobs 2, 1, 0 the answers are 2, 1, 0, 0 and so on.
  if (jobs.size() > 1) jobs.pop_front();
  return n;
}

}  // namespace platform::print
