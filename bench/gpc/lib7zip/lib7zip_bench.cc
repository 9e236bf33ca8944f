// Unpacking a 16 MiB extension package through the plug-in's unpacker
// against libarchive's own secure extraction of the same archive.
#include <archive.h>
#include <archive_entry.h>
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "gpc/common/unpack/gpc_unpack.h"

namespace fs = std::filesystem;

namespace {

// Writes one 7z archive into a temporary folder on first use, then times two ways of unpacking it
// into the same "out" folder beside it. Each pass deletes that folder with the timer paused, so
// the next starts without it. The second benchmark also moves the process's working directory and
// has to put it back.
constexpr size_t kFiles = 64;
// 256 KiB each; 64 files of 262,144 bytes give 16,777,216 bytes unpacked.
constexpr size_t kFileSize = 256u << 10;

struct Package {
  Package() {
    std::string t = (fs::temp_directory_path() / "gpc_7z_bench_XXXXXX").string();
    if (mkdtemp(t.data()) == nullptr) std::abort();
    root = t;
    path = (root / "pack.7z").string();
    archive* a = archive_write_new();
    archive_write_set_format_7zip(a);
    if (archive_write_open_filename(a, path.c_str()) != ARCHIVE_OK) std::abort();
    std::vector<char> body(kFileSize);
    // A fixed seed gives the archive the same contents on every run.
    uint32_t x = 12345;
    for (size_t f = 0; f < kFiles; ++f) {
      // Half text-like, half noise: some work for the decoder either way.
      for (size_t i = 0; i < kFileSize; ++i) {
        x = x * 1664525u + 1013904223u;
        // Bit 10 of i switches the kind every 1024 bytes: 0 to 1023 are letters, 1024 to 2047
        // noise. In file 0, i = 1 gives 'h' and i = 4 gives 'c', as 28 % 26 is 2; f shifts the
        // letters from file to file.
        body[i] = (i & 1024) ? static_cast<char>(x >> 24) : static_cast<char>('a' + (i * 7 + f) % 26);
      }
      archive_entry* e = archive_entry_new();
      const std::string name = "kqgpcext64.bundle/part" + std::to_string(f);
      archive_entry_set_pathname(e, name.c_str());
      archive_entry_set_filetype(e, AE_IFREG);
      archive_entry_set_perm(e, 0644);
      // The size goes into the entry before its header is written, and matches the body that
      // follows.
      archive_entry_set_size(e, static_cast<la_int64_t>(kFileSize));
      archive_write_header(a, e);
      archive_write_data(a, body.data(), body.size());
      archive_entry_free(e);
    }
    // Closing finishes the archive, including the 7z header that lists its entries; until then the
    // file cannot be read.
    archive_write_close(a);
    archive_write_free(a);
  }
  ~Package() {
    std::error_code ec;
    fs::remove_all(root, ec);
  }
  fs::path root;
  std::string path;
};

Package& Shared() {
  static Package* p = new Package();
  return *p;
}

void BM_GpcDecompressFile7z(benchmark::State& state) {
  Package& p = Shared();
  const fs::path out = p.root / "out";
  for (auto _ : state) {
    if (GpcDecompressFile7z(p.path.c_str(), out.c_str()) != 0) state.SkipWithError("unpack failed");
    state.PauseTiming();
    fs::remove_all(out);
    state.ResumeTiming();
  }
  // Counts unpacked bytes, not the archive's size, so the two benchmarks' rates compare directly.
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kFiles * kFileSize));
}
BENCHMARK(BM_GpcDecompressFile7z)->Unit(benchmark::kMillisecond);

void BM_LibarchiveExtract(benchmark::State& state) {
  Package& p = Shared();
  const fs::path out = p.root / "out";
  const int flags = ARCHIVE_EXTRACT_SECURE_SYMLINKS | ARCHIVE_EXTRACT_SECURE_NODOTDOT |
                    ARCHIVE_EXTRACT_SECURE_NOABSOLUTEPATHS | ARCHIVE_EXTRACT_PERM;
  // Taken before the loop changes directory, as the place to return to after each pass.
  const fs::path home = fs::current_path();
  for (auto _ : state) {
    fs::create_directories(out);
    // Secure extraction takes relative names only: extract from inside out.
    fs::current_path(out);
    archive* a = archive_read_new();
    archive_read_support_format_7zip(a);
    archive* w = archive_write_disk_new();
    archive_write_disk_set_options(w, flags);
    archive_read_open_filename(a, p.path.c_str(), 1 << 16);
    archive_entry* e = nullptr;
    while (archive_read_next_header(a, &e) == ARCHIVE_OK) {
      if (archive_write_header(w, e) != ARCHIVE_OK) {
        state.SkipWithError("extract failed");
        // Leaves only the entry loop, so the handles are still freed and the working directory
        // restored below.
        break;
      }
      const void* buf;
      size_t len;
      la_int64_t off;
      while (archive_read_data_block(a, &buf, &len, &off) == ARCHIVE_OK) archive_write_data_block(w, buf, len, off);
      archive_write_finish_entry(w);
    }
    archive_read_free(a);
    archive_write_free(w);
    state.PauseTiming();
    // Must come before the removal: otherwise the process would be left standing in a deleted
    // folder.
    fs::current_path(home);
    fs::remove_all(out);
    state.ResumeTiming();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kFiles * kFileSize));
}
BENCHMARK(BM_LibarchiveExtract)->Unit(benchmark::kMillisecond);

}  // namespace
