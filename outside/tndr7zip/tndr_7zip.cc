/*
 * Unpacks a 7z archive into a fresh staging folder beside the destination and then renames the
 * result into place. The destination is not touched until the unpacker has succeeded, and staging
 * shares its parent, so the last step is a plain rename. Failures go through Fail, which fills in
 * the caller's error.
 */
#include "outside/tndr7zip/tndr_7zip.h"

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <system_error>

#include "gpc/common/unpack/gpc_unpack.h"

namespace fs = std::filesystem;

const char* const kTNDR7ZipErrorDomain = "com.brantel.tndr7zip.ErrorDomain";

namespace {

// Returns false so that callers can report and return in one statement. The text is copied, so a
// temporary's c_str() will do, and a null error is allowed.
bool Fail(TNDRError* error, int code, const char* text) {
  if (error != nullptr) {
    error->domain = kTNDR7ZipErrorDomain;
    error->code = code;
    error->localizedDescription = text;
    error->underlying.reset();
  }
  return false;
}

std::string Describe(int code) {
  switch (code) {
    case kGpcUnpackNoSource:
      return "No archive or destination was given.";
    case kGpcUnpackNot7z:
      return "The file is not a 7z archive.";
    case kGpcUnpackBadArchive:
      return "The archive is damaged or holds an entry that cannot be unpacked safely.";
    default:
      return "The unpacked files could not be written.";
  }
}

}  // namespace

bool TNDR7Zip::decompressFrom(const std::string& archivePath, const std::string& destinationPath, TNDRError* error) {
  const fs::path dest = fs::path(destinationPath).lexically_normal();
  // A path ending in a slash has no file name and is refused, since that name is needed to find
  // the component in staging.
  if (archivePath.empty() || dest.empty() || !dest.has_filename())
    return Fail(error, kGpcUnpackNoSource, "No archive or destination was given.");
  const fs::path parent = dest.has_parent_path() ? dest.parent_path() : fs::path(".");
  std::error_code ec;
  fs::create_directories(parent, ec);
  std::string tmpl = (parent / ".tndr7zip-XXXXXX").string();
  if (::mkdtemp(tmpl.data()) == nullptr) return Fail(error, kGpcUnpackWriteFailed, "No folder to unpack into.");
  const fs::path staging = tmpl;
  const int rc = GpcDecompressFile7z(archivePath.c_str(), staging.c_str());
  if (rc != kGpcUnpackOk) {
    fs::remove_all(staging, ec);
    return Fail(error, rc, Describe(rc).c_str());
  }
  // The component under its own name, or the archive's content as it.
  fs::path source = staging / dest.filename();
  struct stat st;
  // lstat does not follow links, so a symbolic link of that name counts even when its target is
  // missing.
  const bool named = ::lstat(source.c_str(), &st) == 0;
  if (!named) source = staging;
  fs::remove_all(dest, ec);
  fs::rename(source, dest, ec);
  // Kept now because the next remove_all overwrites ec.
  const bool moved = !ec;
  fs::remove_all(staging, ec);
  if (!moved) return Fail(error, kGpcUnpackWriteFailed, Describe(kGpcUnpackWriteFailed).c_str());
  if (!named) ::chmod(dest.c_str(), 0755);  // the staging folder was private
  return true;
}
