// Installing one 200 MB component from a loopback HTTP server (download,
// SHA-256, signature, unpack, move) through the installer, against the
// same steps done straight with libcurl, OpenSSL and libarchive, in the
// same run. The installer's run reports its longest main-loop stall.
// BM_InstallerAndDirectAlternating times the two in turns.
#include <archive.h>
#include <archive_entry.h>
#include <benchmark/benchmark.h>
#include <curl/curl.h>
#include <netinet/in.h>
#include <openssl/evp.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "bench/median.h"
#include "companion/qlkplugin/qlk_docshow.h"
#include "companion/qlkplugin/qlk_gpc.h"
#include "companion/qlkplugin/qlk_installer.h"
#include "gpc/common/verify/certificate_util.h"
#include "gpc/common/verify/tests/test_ca.h"
#include "outside/tndrlogger/tndr_logger.h"
#include "platform/base/paths.h"
#include "platform/base/run_loop.h"

namespace fs = std::filesystem;

namespace {

// 209,715,200 bytes, a multiple of 8, so the fill loop in MakeArchive leaves no tail unwritten.
constexpr std::size_t kPayload = 200u << 20;

// A stored (uncompressed) 7-Zip archive of Big.bundle with one 200 MB file.
std::string MakeArchive() {
  std::vector<char> payload(kPayload);
  // A xorshift generator: the seed must not be zero, or each value after it would be zero too. A
  // fixed seed gives the same payload in each run.
  uint64_t x = 0x9E3779B97F4A7C15ull;
  for (std::size_t i = 0; i + 8 <= payload.size(); i += 8) {
    x ^= x << 13;
    x ^= x >> 7;
    x ^= x << 17;
    std::memcpy(&payload[i], &x, 8);
  }
  const std::string path = (fs::temp_directory_path() / "qlk_install_bench.7z").string();
  archive* a = archive_write_new();
  archive_write_set_format_7zip(a);
  archive_write_set_options(a, "compression=store");
  archive_write_open_filename(a, path.c_str());
  archive_entry* e = archive_entry_new();
  archive_entry_set_pathname(e, "Big.bundle/Contents/payload");
  archive_entry_set_filetype(e, AE_IFREG);
  archive_entry_set_perm(e, 0644);
  archive_entry_set_size(e, static_cast<la_int64_t>(payload.size()));
  archive_write_header(a, e);
  archive_write_data(a, payload.data(), payload.size());
  archive_entry_free(e);
  // Closing completes the archive on disk, so the file can be read back only after this.
  archive_write_close(a);
  archive_write_free(a);
  std::ifstream in(path, std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  fs::remove(path);
  return bytes;
}

// Answers one connection at a time with the body it holds in memory, whatever path is asked for.
// The serving thread uses this object until the process ends, so an instance must never be
// destroyed.
class LoopbackServer {
 public:
  // SIGPIPE is ignored for the whole process: a client that hangs up early then makes write fail,
  // which ends that reply, instead of killing the benchmark.
  explicit LoopbackServer(std::string body) : body_(std::move(body)) {
    ::signal(SIGPIPE, SIG_IGN);
    fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a);
    ::listen(fd_, 8);
    // The zeroed address asked for port 0, so the system picked a free one; getsockname reads back
    // which, for Root().
    socklen_t len = sizeof a;
    ::getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &len);
    port_ = ntohs(a.sin_port);
    // The socket is already listening here, so a client that connects before the thread reaches
    // accept waits in the backlog and is not refused.
    std::thread([this] { Serve(); }).detach();
  }
  std::string Root() const { return "http://127.0.0.1:" + std::to_string(port_) + "/root"; }
  const std::string& body() const { return body_; }

 private:
  void Serve() {
    for (;;) {
      const int c = ::accept(fd_, nullptr, nullptr);
      if (c < 0) continue;
      std::string got;
      char buf[4096];
      // Reads up to the blank line that ends the request headers, which may arrive in several
      // pieces. The request itself is not looked at.
      while (got.find("\r\n\r\n") == std::string::npos) {
        const ssize_t n = ::read(c, buf, sizeof buf);
        if (n <= 0) break;
        got.append(buf, static_cast<std::size_t>(n));
      }
      const std::string head = "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(body_.size()) +
                               "\r\nConnection: close\r\n\r\n";
      bool ok = ::write(c, head.data(), head.size()) == static_cast<ssize_t>(head.size());
      // write may take less than it was offered, so sent moves on by what was taken. Each call
      // offers at most 1 MB, and an error ends the reply.
      for (std::size_t sent = 0; ok && sent < body_.size();) {
        const ssize_t w = ::write(c, body_.data() + sent, std::min<std::size_t>(1 << 20, body_.size() - sent));
        ok = w > 0;
        if (ok) sent += static_cast<std::size_t>(w);
      }
      ::close(c);
    }
  }
  std::string body_;
  int fd_ = -1;
  std::uint16_t port_ = 0;
};

// Everything both roads share: private folders, the server, and a certificate chain and signature
// that match the served bytes. The order counts: the environment is set before the paths are
// reset, and the archive exists before it is hashed and signed.
struct Fixture {
  Fixture() {
    setenv("no_proxy", "*", 1);
    // mkdtemp writes the final name over the X's, so this has to be a writable array and not a
    // pointer to a literal.
    char pattern[] = "/tmp/qlk_install_bench_XXXXXX";
    root = mkdtemp(pattern);
    // The folder holds the 200 MB payload installed over and over: gone
    // when the run ends, not left in /tmp by every run.
    static std::string made;
    // atexit takes a plain function, so the lambda cannot capture; the static copy is how it
    // reaches the folder's name.
    made = root;
    std::atexit([] {
      std::error_code ec;
      fs::remove_all(made, ec);
    });
    setenv("XDG_DATA_HOME", (root + "/data").c_str(), 1);
    setenv("XDG_RUNTIME_DIR", (root + "/run").c_str(), 1);
    fs::create_directories(root + "/run");
    // The XDG rules want the runtime folder open to its owner only.
    fs::permissions(root + "/run", fs::perms::owner_all);
    platform::paths::ResetForTesting();
    TNDRLogger::sharedLogger().setSinkForTesting(nullptr);

    server = new LoopbackServer(MakeArchive());
    // With the system's anchors off and the test root as the extra one, the outcome does not
    // depend on the certificates of the machine.
    GpcTrustSettingsShared().use_system_anchors = false;
    ca.WriteRootPem(root + "/anchor.pem");
    GpcTrustSettingsShared().extra_anchor_file = root + "/anchor.pem";
    rsa = EVP_RSA_gen(2048);
    X509* signer = ca.Issue({}, rsa, ca.intermediate, ca.intermediate_key);
    // Intermediate first, then the signer, parted by "|". The root is not in the chain; it comes
    // from the anchor file.
    chain = TestCa::Base64(ca.intermediate) + "|" + TestCa::Base64(signer);
    X509_free(signer);
    std::vector<uint8_t> bytes(server->body().begin(), server->body().end());
    digest = TNDRSecurity::hash(bytes, "sha256");
    // The signature covers the DigestInfo made from the digest, not the archive's bytes, so a
    // changed archive needs both worked out again.
    std::vector<uint8_t> info = GpcDigestInfoOf(digest);
    signature = TestCa::Base64(TestCa::SignDigestInfo(rsa, {info.begin(), info.end()}));
  }
  std::string root;
  LoopbackServer* server = nullptr;
  TestCa ca;
  EVP_PKEY* rsa = nullptr;
  std::string chain, digest, signature;
};

// Built on first use, which the benchmarks do before their loops, and never destroyed, since the
// server's detached thread goes on reading from it.
Fixture& F() {
  static Fixture* f = new Fixture();
  return *f;
}

// The installer's road: Prepare (not timed) removes the last install and
// makes the section, Run installs it; "" or what went wrong.
struct InstallerRoad {
  // key points to what docshow returned and error receives the failure, so both have to be
  // declared ahead of key: members are built in the order of their declaration, not of this list.
  explicit InstallerRoad(Fixture& f)
      : f(f),
        docshow(QLKValue::Dictionary{{"gpcproductversion", "bench"}, {"gpccertification", f.chain}}),
        key(docshow.sharedRSA(&error)),
        installer("com.example.bench") {}
  // Must be true before Prepare or Run, which dereference the install path without asking again.
  bool ready() const { return key != nullptr && docshow.installPath(); }
  // Removing the old bundle also makes the check at the end of Run mean something: a payload found
  // there was put there by this run.
  void Prepare() {
    fs::remove_all(*docshow.installPath() + "/Big.bundle");
    auto item = std::make_shared<QLKGpcFileItem>();
    // Size, digest and signature come from the fixture, so they describe exactly the bytes the
    // server sends.
    item->parse("Big.bundle;pkgs/big.7z;;1;0;" + std::to_string(f.server->body().size()) + ";;;;;" + f.digest +
                    ";sha256;" + f.signature,
                nullptr);
    section = std::make_shared<QLKGpcSection>("[S]");
    section->downloadItems().push_back(item);
    section->setDownloadSize(item->packSize());
    section->setInstallPath(docshow.installPath());
  }
  // Starts the install and turns the main loop until one of the two callbacks has fired. The
  // callbacks and the timer hold references to locals here, so the function cannot return earlier.
  const char* Run() {
    bool done = false, ok = false;
    auto last = std::chrono::steady_clock::now();
    platform::RunLoop& loop = platform::RunLoop::Main();
    const platform::RunLoop::TimerId tick =
        loop.AddTimer(std::chrono::milliseconds(5), std::chrono::milliseconds(5), [&] {
          const auto now = std::chrono::steady_clock::now();
          // Ticks are due 5 ms apart, and what goes beyond that is the stall: a gap of 17 ms
          // counts as 12. The maximum is kept over all runs of this object.
          maxStallMs = std::max(maxStallMs, std::chrono::duration<double, std::milli>(now - last).count() - 5.0);
          last = now;
        });
    installer.installSection(
        section, key, f.server->Root(),
        [&] {
          done = ok = true;
          loop.Stop();
        },
        [&](const TNDRError& e) {
          std::fprintf(stderr, "install failed: %s\n", e.localizedDescription.c_str());
          done = true;
          loop.Stop();
        },
        nullptr);
    while (!done) loop.Run();
    // The timer's lambda refers to last, which is gone once this function returns.
    loop.CancelTimer(tick);
    if (!ok || !fs::exists(*docshow.installPath() + "/Big.bundle/Contents/payload")) return "not installed";
    return "";
  }

  Fixture& f;
  TNDRError error;
  QLKDocshow docshow;
  TNDRRSAKey* key;
  QLKInstaller installer;
  std::shared_ptr<QLKGpcSection> section;
  double maxStallMs = 0;
};

void BM_QlkInstaller(benchmark::State& state) {
  Fixture& f = F();
  InstallerRoad road(f);
  if (!road.ready()) {
    state.SkipWithError("no key or folder");
    return;
  }
  for (auto _ : state) {
    state.PauseTiming();
    road.Prepare();
    state.ResumeTiming();
    if (const char* error = road.Run(); *error != 0) state.SkipWithError(error);
  }
  state.counters["max_stall_ms"] = road.maxStallMs;
  // Counts the archive's bytes, which are slightly more than the payload's because of the 7-Zip
  // headers.
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(f.server->body().size()));
}
// Real time, since the CPU time of the main thread would leave out the waiting for the server and
// for other threads.
BENCHMARK(BM_QlkInstaller)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// libcurl calls this once per piece received. Returning anything but the full size * n would abort
// the transfer.
std::size_t Append(char* data, std::size_t size, std::size_t n, void* self) {
  auto* v = static_cast<std::vector<std::uint8_t>*>(self);
  v->insert(v->end(), data, data + size * n);
  return size * n;
}

// The same steps straight with the libraries, in folders of their own.
struct DirectRoad {
  // Both folders lie under the fixture's root, so the final rename stays within one file system
  // and copies nothing.
  explicit DirectRoad(Fixture& f) : f(f), temp(f.root + "/direct_tmp"), dest(f.root + "/direct_install") {
    curl_global_init(CURL_GLOBAL_DEFAULT);
    fs::create_directories(temp);
    fs::create_directories(dest);
  }
  // A rename onto a folder that is not empty fails, so the last install has to go first.
  void Prepare() { fs::remove_all(dest + "/Big.bundle"); }
  const char* Run() {
    std::vector<std::uint8_t> body;
    CURLM* multi = curl_multi_init();
    CURL* easy = curl_easy_init();
    const std::string url = f.server->Root() + "/pkgs/big.7z";
    curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &Append);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, &body);
    curl_multi_add_handle(multi, easy);
    int running = 1;
    // perform does what it can without blocking and updates running; poll then sleeps until there
    // is activity, for one second at most.
    while (running > 0) {
      curl_multi_perform(multi, &running);
      if (running > 0) curl_multi_poll(multi, nullptr, 0, 1000, nullptr);
    }
    // libcurl wants this order: detach the easy handle, free it, then free the multi handle.
    curl_multi_remove_handle(multi, easy);
    curl_easy_cleanup(easy);
    curl_multi_cleanup(multi);

    unsigned char md[32];
    unsigned int mdLen = 0;
    EVP_Digest(body.data(), body.size(), md, &mdLen, EVP_sha256(), nullptr);
    benchmark::DoNotOptimize(md);

    const std::string archivePath = temp + "/big.7z";
    {
      std::ofstream out(archivePath, std::ios::binary);
      out.write(reinterpret_cast<const char*>(body.data()), static_cast<std::streamsize>(body.size()));
    }
    // Swapping with an empty vector gives the 200 MB back at once; clear() would keep the capacity
    // through the unpacking.
    std::vector<std::uint8_t>().swap(body);
    archive* in = archive_read_new();
    archive_read_support_format_7zip(in);
    archive* out = archive_write_disk_new();
    // Entries are placed under temp by absolute path; ".." and links stay refused.
    archive_write_disk_set_options(out, ARCHIVE_EXTRACT_SECURE_NODOTDOT | ARCHIVE_EXTRACT_SECURE_SYMLINKS);
    bool ok = archive_read_open_filename(in, archivePath.c_str(), 1 << 20) == ARCHIVE_OK;
    archive_entry* e = nullptr;
    while (ok && archive_read_next_header(in, &e) == ARCHIVE_OK) {
      // "Big.bundle/Contents/payload" becomes that path under temp; libarchive makes the missing
      // parent folders itself.
      const std::string target = temp + "/" + archive_entry_pathname(e);
      archive_entry_set_pathname(e, target.c_str());
      if (archive_write_header(out, e) != ARCHIVE_OK) break;
      const void* buf;
      size_t size;
      la_int64_t offset;
      while (archive_read_data_block(in, &buf, &size, &offset) == ARCHIVE_OK)
        archive_write_data_block(out, buf, size, offset);
      archive_write_finish_entry(out);
    }
    archive_read_free(in);
    // Freeing the writer also closes it, which finishes the pending work on disk before the bundle
    // is moved.
    archive_write_free(out);
    fs::remove(archivePath);
    std::error_code ec;
    // With an error code the rename does not throw; a failure shows in the check below as a
    // missing payload.
    fs::rename(temp + "/Big.bundle", dest + "/Big.bundle", ec);
    return fs::exists(dest + "/Big.bundle/Contents/payload") ? "" : "not installed";
  }

  Fixture& f;
  const std::string temp, dest;
};

void BM_DirectSteps(benchmark::State& state) {
  Fixture& f = F();
  DirectRoad road(f);
  for (auto _ : state) {
    state.PauseTiming();
    road.Prepare();
    state.ResumeTiming();
    if (const char* error = road.Run(); *error != 0) state.SkipWithError(error);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(f.server->body().size()));
}
BENCHMARK(BM_DirectSteps)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// The two roads in turns, order swapped each pair, the median ratio of the
// pairs: the pair of rows above takes its times seconds apart, and the road
// run first in a process also pays for page memory the machine hands out
// afresh (a virtual machine taking freed memory back).
void BM_InstallerAndDirectAlternating(benchmark::State& state) {
  Fixture& f = F();
  InstallerRoad installer(f);
  DirectRoad direct(f);
  if (!installer.ready()) {
    state.SkipWithError("no key or folder");
    return;
  }
  // Prepare runs before the clock is read, so its cost is left out. error is written only on
  // failure, so a good second road does not wipe out the first one's message.
  const auto timed = [](auto& road, const char*& error) {
    road.Prepare();
    const auto start = std::chrono::steady_clock::now();
    if (const char* e = road.Run(); *e != 0) error = e;
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  };
  std::vector<double> installed, steps, ratios;
  for (auto _ : state) {
    const char* error = "";
    double i = 0, d = 0;
    // ratios grows by one per finished pair, so its parity swaps the order: the installer goes
    // first in pairs 0, 2, 4 and the direct steps in pairs 1, 3, 5.
    if (ratios.size() % 2 == 0) {
      i = timed(installer, error);
      d = timed(direct, error);
    } else {
      d = timed(direct, error);
      i = timed(installer, error);
    }
    // Leaves before the pushes, so a failed pair adds nothing to the medians and the three vectors
    // stay equally long.
    if (*error != 0) {
      state.SkipWithError(error);
      break;
    }
    installed.push_back(i);
    steps.push_back(d);
    ratios.push_back(d > 0 ? i / d : 0);
  }
  // The median of the ratios, not the ratio of the medians: times of 100, 300, 200 against 100,
  // 100, 50 give ratios 1, 3, 4 and so 3, where the medians would give 200 / 100 = 2.
  state.counters["ratio"] = qvxbench::Median(ratios);
  state.counters["installer_ms"] = qvxbench::Median(installed);
  state.counters["direct_ms"] = qvxbench::Median(steps);
}
// Ten pairs, five in each order. The row's own time includes both roads and their Prepare calls;
// the counters hold the figures to compare.
BENCHMARK(BM_InstallerAndDirectAlternating)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);

}  // namespace
