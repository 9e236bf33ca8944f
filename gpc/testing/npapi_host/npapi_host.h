// A browser stand-in for tests: it loads the plug-in bundle, hands it a
// function table, creates instances with embed parameters, drives their
// timers on a ManualClock, and records every URL request. Requests with a
// target are navigations; the page URL request is answered with the URL
// the test set. Main thread only; one host at a time.
#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "gpc/common/npapi/npapi.h"
#include "platform/base/bundle.h"
#include "platform/base/run_loop.h"

class NpapiHost {
 public:
  struct Request {
    std::string url;
    std::string target;  // "" when the answer goes to the plug-in
    void* notify_data;
  };

  NpapiHost();
  ~NpapiHost();

  // Loads the bundle at path and runs its load-time entry points with a
  // browser of this minor version. False (with why) on failure.
  bool Load(const std::string& bundle_path, uint8_t minor_version = 27, std::string* why = nullptr);
  void Unload();

  NPError New(const std::vector<std::pair<std::string, std::string>>& params);
  NPError Destroy();
  NPP instance() { return &instance_; }
  const NPPluginFuncs& plugin() const { return plugin_; }
  NPNetscapeFuncs& browser() { return browser_; }

  // Time on the loop's manual clock; due timers fire.
  void Advance(platform::Duration span);

  // Requests made so far; the host answers every one with success unless told.
  const std::vector<Request>& requests() const { return requests_; }
  void set_refuse_requests(bool refuse) { refuse_requests_ = refuse; }
  // The embedding page's URL, delivered as the page URL request's stream.
  void set_page_url(std::string url) { page_url_ = std::move(url); }
  // Delivers the answers of requests not answered yet: the page URL to the
  // plug-in, and a finished stream for every other request.
  void AnswerRequests();

 private:
  static NPError GetUrlNotify(NPP, const char* url, const char* target, void* notify_data);
  static NPError GetValue(NPP, NPNVariable, void* value);
  static NPError SetValue(NPP, NPPVariable, void* value);
  static void* MemAlloc(uint32_t size);
  static void MemFree(void* ptr);

  std::unique_ptr<platform::Bundle> bundle_;
  NPNetscapeFuncs browser_{};
  NPPluginFuncs plugin_{};
  NPP_t instance_{};
  bool has_instance_ = false;
  platform::ManualClock clock_;
  std::vector<Request> requests_;
  size_t answered_ = 0;
  bool refuse_requests_ = false;
  std::string page_url_;
};
