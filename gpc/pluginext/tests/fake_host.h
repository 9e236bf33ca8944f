// A stand-in for the plug-in's host function table in the extension's
// tests: it keeps the page's parameters and records what the extension
// asks of it. The cookie is the host itself.
#pragma once

#include <strings.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "gpc/common/gpc_interface.h"

struct FakeHost {
  struct Location {
    std::string frame;  // "(none)" for a fetch request
    std::string url;
  };
  std::map<std::string, std::string> params;
  std::vector<Location> locations;
  std::vector<std::string> messages;

  static FakeHost& Of(void* cookie) { return *static_cast<FakeHost*>(cookie); }
  static const char* GetParam(void* cookie, const char* name) {
    FakeHost& host = Of(cookie);
    for (const auto& [key, value] : host.params)
      if (strcasecmp(key.c_str(), name) == 0) return value.c_str();
    return nullptr;
  }
  static int32_t SetParam(void* cookie, const char* name, const char* value) {
    Of(cookie).params[name] = value ? value : "";
    return 0;
  }
  static int32_t ChangeLocation(void* cookie, const char* frame, const char* url) {
    Of(cookie).locations.push_back({frame ? frame : "(none)", url ? url : ""});
    return 0;
  }
  static int32_t ShowMessage(void* cookie, const char* text) {
    Of(cookie).messages.push_back(text ? text : "");
    return 0;
  }
  struct FileRequest {
    GpcFileCallback callback;
    void* user_data;
    std::string url;
  };
  std::vector<FileRequest> files;
  int stops = 0;
  // Unpacks archive into destination: 0 or an unpack error.
  std::function<int32_t(const char* archive, const char* destination)> unpack;

  static int32_t GetFileAtUrl(void* cookie, GpcFileCallback callback, void* user_data, const char* url) {
    Of(cookie).files.push_back({callback, user_data, url ? url : ""});
    return 0;
  }
  static int32_t UnpackFile(void* cookie, const char* archive, const char* destination) {
    FakeHost& host = Of(cookie);
    return host.unpack ? host.unpack(archive, destination) : 20100;
  }
  static void StopDownload(void* cookie) { ++Of(cookie).stops; }
  static tagGPCInterface Table() {
    tagGPCInterface t{};
    t.GpcGetParam = &GetParam;
    t.GpcSetParam = &SetParam;
    t.GpcChangeLocation = &ChangeLocation;
    t.GpcShowMessage = &ShowMessage;
    t.GpcGetFileAtUrl = &GetFileAtUrl;
    t.GpcUnpackFile = &UnpackFile;
    t.GpcStopDownload = &StopDownload;
    return t;
  }
  std::vector<std::string> Fetches() const {
    std::vector<std::string> out;
    for (const auto& l : locations)
      if (l.frame == "(none)") out.push_back(l.url);
    return out;
  }
  std::vector<Location> Navigations() const {
    std::vector<Location> out;
    for (const auto& l : locations)
      if (l.frame != "(none)") out.push_back(l);
    return out;
  }
};

