// The local print server: administration requests (IPP over the server's
// connection), the user's printer destinations and the count of active
// jobs on a queue. PrintSystem::Current() is CUPS unless a test put a
// FakePrintSystem in its place; the fake records every request and
// answers scripted statuses.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace platform::print {

// Operations and tags used by the callers (values of the IPP standard and
// its CUPS extensions).
inline constexpr uint16_t kOpAddModifyPrinter = 0x4003;
inline constexpr uint16_t kOpDeletePrinter = 0x4004;
inline constexpr int kStatusOkConflicting = 0x0002;  // the highest "successful" status

struct IppAttribute {
  enum class Group { kOperation, kPrinter };
  enum class Type { kCharset, kLanguage, kUri, kEnum, kBoolean };
  Group group = Group::kOperation;
  Type type = Type::kUri;
  std::string name;
  std::string text;  // charset, language, uri
  int value = 0;     // enum, boolean
  friend bool operator==(const IppAttribute&, const IppAttribute&) = default;
};

struct IppRequest {
  uint16_t operation = 0;
  int request_id = 1;
  std::vector<IppAttribute> attributes;  // in order
  std::string resource;                  // "/admin/"
  std::string file;                      // request body, "" for none
};

// One open connection to the server.
class PrintServer {
 public:
  virtual ~PrintServer() = default;
  // The response's status code, none without a response.
  virtual std::optional<int> Send(const IppRequest& request) = 0;
  // The client's last error code (after a request without a response).
  virtual int LastError() const = 0;
};

struct Destination {
  std::string name;
  std::string instance;  // "" for none
  bool is_default = false;
};

class PrintSystem {
 public:
  virtual ~PrintSystem() = default;
  static PrintSystem& Current();
  // Null restores the real one; the system is borrowed.
  static void SetForTesting(PrintSystem* system);

  // Null when no connection could be opened (configured server, port and
  // encryption).
  virtual std::unique_ptr<PrintServer> Connect() = 0;
  // The default language's charset name and language code.
  virtual std::string DefaultCharset() = 0;
  virtual std::string DefaultLanguage() = 0;
  virtual std::vector<Destination> Destinations() = 0;
  // Saves the list as the user's destinations.
  virtual bool SaveDestinations(const std::vector<Destination>& destinations) = 0;
  // Active jobs of all users on the queue; 0 when none or on error.
  virtual int ActiveJobs(const std::string& printer) = 0;
  // Submits the file as one job to the queue: the job id, 0 on failure.
  virtual int PrintFile(const std::string& printer, const std::string& path, const std::string& title) = 0;
};

// What a test scripts and reads back.
class FakePrintSystem : public PrintSystem {
 public:
  std::unique_ptr<PrintServer> Connect() override;
  std::string DefaultCharset() override { return charset; }
  std::string DefaultLanguage() override { return language; }
  std::vector<Destination> Destinations() override { return destinations; }
  bool SaveDestinations(const std::vector<Destination>& d) override {
    destinations = d;
    ++saves;
    return true;
  }
  int ActiveJobs(const std::string& printer) override;
  int PrintFile(const std::string& printer, const std::string& path, const std::string& title) override {
    std::lock_guard lock(jobs_mutex);
    printed.push_back(printer + " " + path + " " + title);
    return connects ? int(printed.size()) : 0;
  }

  bool connects = true;
  std::vector<std::string> printed;  // "printer path title" 
  std::string charset = "utf-8";
  std::string language = "en";
  // Status of each request in turn (none: no response); 0 once used up.
  std::deque<std::optional<int>> statuses;
  int last_error = 0;
  std::vector<IppRequest> sent;
  int connections = 0;
  std::vector<Destination> destinations;
  int saves = 0;
  // Active jobs answered in turn; the last one stays. Asked from any
  // thread; set them before the asking starts or under jobs_mutex.
  std::mutex jobs_mutex;
  std::deque<int> jobs;
  std::vector<std::string> job_queries;
};

}  // namespace platform::print
