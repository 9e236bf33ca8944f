// Seeds for fuzz_gpc_unpack: small 7z packages written with libarchive.
#include <archive.h>
#include <archive_entry.h>

#include <string>
#include <utility>
#include <vector>

namespace {

// Writes one 7z package with the entries in the order given. A body of exactly "/" marks a
// directory, which gets size 0 and no data.
void Write(const std::string& path, const std::vector<std::pair<std::string, std::string>>& files) {
  archive* a = archive_write_new();
  archive_write_set_format_7zip(a);
  archive_write_open_filename(a, path.c_str());
  for (const auto& [name, body] : files) {
    archive_entry* e = archive_entry_new();
    archive_entry_set_pathname(e, name.c_str());
    archive_entry_set_filetype(e, body == "/" ? AE_IFDIR : AE_IFREG);
    archive_entry_set_perm(e, 0755);
    // The size has to be known before the header is written, since libarchive accepts no more data
    // for the entry than it declares.
    archive_entry_set_size(e, body == "/" ? 0 : static_cast<la_int64_t>(body.size()));
    archive_write_header(a, e);
    if (body != "/") archive_write_data(a, body.data(), body.size());
    archive_entry_free(e);
  }
  archive_write_close(a);
  archive_write_free(a);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return 1;
  const std::string dir = argv[1];
  // The folder is listed ahead of the files inside it.
  Write(dir + "/bundle.7z", {{"ext.bundle", "/"}, {"ext.bundle/ext.so", "ELF"}, {"ext.bundle/Info.plist", "<p/>"}});
  Write(dir + "/one.7z", {{"lib.dylib", std::string(300, 'x')}});
  // This name climbs out of the destination folder, a case the unpacker must keep inside or
  // refuse.
  Write(dir + "/dotdot.7z", {{"../up", "x"}});
  return 0;
}
