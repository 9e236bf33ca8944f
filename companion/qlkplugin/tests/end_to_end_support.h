// What the whole-flow tests of the companion plug-in share: a 7z writer, a
// loopback HTTPS service holding a manifest and the stand-in player's
// package signed by the test CA, and the player's log.
#pragma once

#include <archive.h>
#include <archive_entry.h>

#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "gpc/common/verify/certificate_util.h"
#include "gpc/common/verify/tests/test_ca.h"
#include "outside/tndrsecurity/tndr_security.h"
#include "platform/ipc/testing/session_bus.h"
#include "platform/net/testing/test_pki.h"

namespace e2e {

struct Entry {
  std::string name, body;
  int perm;
};

inline std::string SevenZip(const std::vector<Entry>& files) {
  size_t total = 1 << 16;
  for (const Entry& f : files) total += f.body.size() * 2;
  std::vector<char> buf(total);
  size_t used = 0;
  archive* a = archive_write_new();
  archive_write_set_format_7zip(a);
  archive_write_open_memory(a, buf.data(), buf.size(), &used);
  for (const Entry& f : files) {
    archive_entry* e = archive_entry_new();
    archive_entry_set_pathname(e, f.name.c_str());
    archive_entry_set_filetype(e, AE_IFREG);
    archive_entry_set_perm(e, f.perm);
    archive_entry_set_size(e, static_cast<la_int64_t>(f.body.size()));
    archive_write_header(a, e);
    archive_write_data(a, f.body.data(), f.body.size());
    archive_entry_free(e);
  }
  archive_write_close(a);
  archive_write_free(a);
  return std::string(buf.data(), used);
}

inline TestCa& Ca() {
  static TestCa* ca = new TestCa();
  return *ca;
}

using ipc_testing::SessionBusAvailable;

inline std::vector<std::string> Lines(const std::string& path) {
  std::ifstream in(path);
  std::vector<std::string> out;
  for (std::string l; std::getline(in, l);) out.push_back(l);
  return out;
}

// The service under "/root" on a loopback HTTPS server of the test
// thread's run loop: what is put in bodies is served, anything else is a
// 404. requested lists the paths asked for, in order.
class PlayerService {
 public:
  explicit PlayerService(const net_testing::TestPki& pki) {
    rsa = EVP_RSA_gen(2048);
    X509* signer = Ca().Issue({}, rsa, Ca().intermediate, Ca().intermediate_key);
    chain = TestCa::Base64(Ca().intermediate) + "|" + TestCa::Base64(signer);
    X509_free(signer);
    server = std::make_unique<net_testing::TlsServer>(*pki.valid);
    server->reply = [this](const std::string& got) { return Answer(got); };
    root = "https://localhost:" + std::to_string(server->port) + "/root";
  }
  ~PlayerService() {
    server.reset();
    EVP_PKEY_free(rsa);
  }
  PlayerService(const PlayerService&) = delete;
  PlayerService& operator=(const PlayerService&) = delete;

  // The manifest naming the player package (the executable at
  // player_path), signed by the test signer.
  void ServePlayer(const std::string& player_path) {
    std::ifstream in(player_path, std::ios::binary);
    std::stringstream exe;
    exe << in.rdbuf();
    const std::string app = "Session Replay Player.app";
    const std::string archive = SevenZip({
        {app + "/Contents/Info.plist",
         "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
         "<key>CFBundleIdentifier</key><string>com.example.p</string>"
         "<key>CFBundleVersion</key><string>2.0</string></dict></plist>\n",
         0644},
        {app + "/Contents/MacOS/Session Replay Player", exe.str(), 0755},
    });
    const std::string digest = TNDRSecurity::hash({archive.begin(), archive.end()}, "sha256");
    const std::vector<uint8_t> info = GpcDigestInfoOf(digest);
    const std::string signature = TestCa::Base64(TestCa::SignDigestInfo(rsa, {info.begin(), info.end()}));
    const std::string pack = "pkgs/player.7z";
    bodies["/root/" + pack] = archive;
    bodies["/root/gpcmac.ini"] = "[Tandor]\nFile1=\"" + app + ";" + pack + ";;2,0;0;" + std::to_string(archive.size()) +
                                 ";;;;;" + digest + ";sha256;" + signature + "\"\n";
  }

  EVP_PKEY* rsa = nullptr;
  std::string chain, root;
  std::unique_ptr<net_testing::TlsServer> server;
  std::map<std::string, std::string> bodies;
  std::vector<std::string> requested;

 private:
  // The answer to the newest request a kept connection has read.
  std::string Answer(const std::string& all) {
    const size_t last = all.rfind("GET ");
    if (last == std::string::npos) return {};
    const std::string got = all.substr(last);
    if (got.find("\r\n\r\n") == std::string::npos) return {};
    const size_t start = got.find(' ') + 1;
    const std::string path = got.substr(start, got.find(' ', start) - start);
    requested.push_back(path);
    auto it = bodies.find(path);
    if (it == bodies.end()) return "HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\n\r\n";
    return "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(it->second.size()) + "\r\n\r\n" + it->second;
  }
};

}  // namespace e2e
