// Installing 20 verified 5 MB packages through the extension's installation
// manager (digest, signer chain, signature, unpacking beside the component
// and moving in) against libarchive extracting the same archives.
#include <archive.h>
#include <archive_entry.h>
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <strings.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "gpc/common/gpc_utils.h"
#include "gpc/common/unpack/gpc_unpack.h"
#include "gpc/common/verify/certificate_util.h"
#include "gpc/common/verify/file_digest.h"
#include "gpc/common/verify/tests/test_ca.h"
#include "gpc/pluginext/gpc_extension.h"
#include "gpc/pluginext/gpc_installation_mgr.h"

// Times unpacking the same twenty signed 7z archives by two roads: the extension's installation
// manager, and libarchive's reader feeding its disk writer. One Fixture, built at the first call
// of Shared() and before any timed loop, makes the certificates, archives and item lines, and
// fills the callback table with GetParam and Unpack. The manager is given its items again in each
// iteration. Folders are cleared and prepared with the timer paused.
extern const char kGpcTraceModule[] = "GPCExtension";

namespace fs = std::filesystem;

namespace {

constexpr int kPackages = 20;
constexpr size_t kPackageSize = 5u << 20;

std::map<std::string, std::string>& Params() {
  static auto* params = new std::map<std::string, std::string>();
  return *params;
}

// Matches names without regard to case. The pointer returned belongs to the map's string, so it
// holds only until that entry is changed or erased; an unknown name gives nullptr.
const char* GetParam(void*, const char* name) {
  for (const auto& [key, value] : Params())
    if (strcasecmp(key.c_str(), name) == 0) return value.c_str();
  return nullptr;
}

int32_t Unpack(void*, const char* archive, const char* destination) {
  return GpcDecompressFile7z(archive, destination);
}

struct Fixture {
  Fixture() {
    // mkdtemp overwrites the six X in place, which is why it gets t.data(), and root is taken from
    // t only afterwards.
    std::string t = (fs::temp_directory_path() / "gpc_install_bench_XXXXXX").string();
    if (mkdtemp(t.data()) == nullptr) std::abort();
    root = t;
    setenv("XDG_DATA_HOME", (root / "data").c_str(), 1);
    TestCa ca;
    ca.WriteRootPem((root / "anchor.pem").string());
    GpcTrustSettingsShared().use_system_anchors = false;
    GpcTrustSettingsShared().extra_anchor_file = (root / "anchor.pem").string();
    // This one key goes into the certificate and signs every package below, so it is freed only
    // after the loop.
    EVP_PKEY* signer = EVP_RSA_gen(2048);
    X509* cert = ca.Issue({}, signer, ca.intermediate, ca.intermediate_key);
    Params()["gpccertification"] = TestCa::Base64(ca.intermediate) + "|" + TestCa::Base64(cert);
    Params()["GpcProductVersion"] = "B1";
    X509_free(cert);
    std::vector<char> body(kPackageSize);
    // A fixed seed gives the same bodies in every run. x is not reset between packages, so their
    // noise differs.
    uint32_t x = 2024;
    for (int p = 0; p < kPackages; ++p) {
      // Half text-like, half noise, as a component's code and data are.
      for (size_t i = 0; i < body.size(); ++i) {
        x = x * 1664525u + 1013904223u;
        // Bit 4096 switches the kind every 4 KiB: bytes 0 to 4095 are letters, 4096 to 8191 noise,
        // and so on. For p = 0 the letters start a, h, o (steps of 7 modulo 26). The noise takes
        // the top byte of x because the low bits of such a generator repeat after short periods.
        body[i] = (i & 4096) ? static_cast<char>(x >> 24) : static_cast<char>('a' + (i * 7 + p) % 26);
      }
      const std::string name = "c" + std::to_string(p) + ".bundle";
      const std::string path = (root / (name + ".7z")).string();
      archive* a = archive_write_new();
      archive_write_set_format_7zip(a);
      if (archive_write_open_filename(a, path.c_str()) != ARCHIVE_OK) std::abort();
      archive_entry* e = archive_entry_new();
      archive_entry_set_pathname(e, (name + "/data").c_str());
      archive_entry_set_filetype(e, AE_IFREG);
      archive_entry_set_perm(e, 0644);
      archive_entry_set_size(e, static_cast<la_int64_t>(body.size()));
      archive_write_header(a, e);
      archive_write_data(a, body.data(), body.size());
      archive_entry_free(e);
      // Closing writes out the rest of the archive, so it must come before the digest is taken
      // from the file.
      archive_write_close(a);
      archive_write_free(a);
      const std::string digest = Sha256OfFile(path);
      const std::vector<uint8_t> info = GpcDigestInfoOf(digest);
      // The signature covers the digest info and not the archive itself; the same digest goes into
      // the item line.
      const std::string signature = TestCa::Base64(TestCa::SignDigestInfo(signer, {info.begin(), info.end()}));
      packages.push_back(path);
      // Fields stand between semicolons, and empty ones keep the later ones in place. For p = 0
      // the line starts "c0.bundle;p/c0.bundle.7z;;1,0,0,0;" and ends with digest, "sha256" and
      // signature.
      lines.push_back(name + ";p/" + name + ".7z;;1,0,0,0;0;0;;version;;0;" + digest + ";sha256;" + signature);
      names.push_back(name);
    }
    EVP_PKEY_free(signer);
    table.GpcGetParam = &GetParam;
    table.GpcUnpackFile = &Unpack;
  }
  ~Fixture() {
    std::error_code ec;
    fs::remove_all(root, ec);
  }
  fs::path root;
  // Parallel lists: index p means the same package in all three, which the install loop relies on.
  std::vector<std::string> packages, lines, names;
  tagGPCInterface table{};
};

Fixture& Shared() {
  static Fixture* f = new Fixture();
  return *f;
}

void BM_InstallVerifiedPackages(benchmark::State& state) {
  Fixture& f = Shared();
  CGpcExtension extension(nullptr);
  // Only borrowed: the table lives in the shared fixture, which outlasts this extension.
  extension.m_pGPCInterface = &f.table;
  GpcInstallationMgr& mgr = *extension.m_installationMgr;
  const std::string folder = GetApplicationSupportDirectory() + "/Tandor Folder/B1";
  for (auto _ : state) {
    state.PauseTiming();
    fs::remove_all(folder);
    fs::create_directories(folder);
    mgr.Cleanup();
    mgr.m_strInstallDir = folder;
    for (const std::string& line : f.lines) mgr.ParseItem(line.c_str());
    // Runs with the timer paused, so whatever it costs is not in the figure; DoItemInstallation is
    // what gets timed.
    mgr.VerifyCertification();
    state.ResumeTiming();
    for (int p = 0; p < kPackages; ++p) {
      bool reboot = false;
      if (mgr.DoItemInstallation(mgr.FindItem(f.names[p].c_str()), f.packages[p].c_str(), reboot) != 0)
        state.SkipWithError("install failed");
    }
  }
  // Counts unpacked bytes, not archive sizes: 20 * 5,242,880 = 104,857,600 per iteration. The
  // libarchive run counts the same way, so the two rates compare directly.
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kPackages * kPackageSize));
}
BENCHMARK(BM_InstallVerifiedPackages)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_LibarchiveExtract20(benchmark::State& state) {
  Fixture& f = Shared();
  const fs::path out = f.root / "plain";
  // The three SECURE flags make the disk writer refuse to go through symlinks, ".." parts and
  // absolute paths; PERM sets the entry's mode without applying the umask.
  const int flags = ARCHIVE_EXTRACT_SECURE_SYMLINKS | ARCHIVE_EXTRACT_SECURE_NODOTDOT |
                    ARCHIVE_EXTRACT_SECURE_NOABSOLUTEPATHS | ARCHIVE_EXTRACT_PERM;
  const fs::path home = fs::current_path();
  for (auto _ : state) {
    state.PauseTiming();
    fs::remove_all(out);
    fs::create_directories(out);
    // Entry names are relative, as "c0.bundle/data", and the disk writer creates them under the
    // current directory.
    fs::current_path(out);
    state.ResumeTiming();
    for (const std::string& package : f.packages) {
      archive* a = archive_read_new();
      archive_read_support_format_7zip(a);
      archive* w = archive_write_disk_new();
      archive_write_disk_set_options(w, flags);
      archive_read_open_filename(a, package.c_str(), 1 << 16);
      archive_entry* e = nullptr;
      while (archive_read_next_header(a, &e) == ARCHIVE_OK) {
        if (archive_write_header(w, e) != ARCHIVE_OK) {
          state.SkipWithError("extract failed");
          break;
        }
        // buf points into the reader's own memory and holds only until the next read, so each
        // block is written before another is fetched; off says where in the file it goes.
        const void* buf;
        size_t len;
        la_int64_t off;
        while (archive_read_data_block(a, &buf, &len, &off) == ARCHIVE_OK) archive_write_data_block(w, buf, len, off);
        // Closes the file on disk and applies what had to wait for the data, such as its final
        // mode.
        archive_write_finish_entry(w);
      }
      archive_read_free(a);
      archive_write_free(w);
    }
    state.PauseTiming();
    // Leaves out before the next iteration deletes it, and gives later benchmarks their old
    // working directory back.
    fs::current_path(home);
    state.ResumeTiming();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kPackages * kPackageSize));
}
BENCHMARK(BM_LibarchiveExtract20)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
