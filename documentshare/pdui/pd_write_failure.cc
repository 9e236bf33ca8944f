#include "documentshare/pdui/pd_write_failure.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>

namespace {

std::string FolderOf(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

std::string Words(int error_number, const std::string& path) {
  const std::string folder = FolderOf(path);
  switch (error_number) {
    case ENOSPC: return "the disk is full";
    case EDQUOT: return "your share of the disk is used up";
    case EFBIG: return "the file would be larger than the disk allows";
    case EROFS: return "the disk of " + folder + " can only be read";
    case EACCES:
    case EPERM: return "you are not allowed to write in " + folder;
    case ENOENT: {
      struct stat st {};
      if (stat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
        return "the system does not let files be made in " + folder;
      }
      return "the folder " + folder + " does not exist";
    }
    case ENOTDIR: return "a part of " + folder + " is not a folder";
    case EISDIR: return "a folder of that name is there";
    case ENAMETOOLONG: return "the name is too long";
    case EINVAL:
    case EILSEQ: return "the system does not take that name";
    case EIO: return "the disk could not be written to (an input or output error)";
    default: return "";
  }
}

}  // namespace

std::string PDWriteFailureInWords(const std::string& error, const std::string& path) {
  const size_t colon = error.rfind(": ");
  const std::string reason = colon == std::string::npos ? error : error.substr(colon + 2);
  for (const int e : {ENOSPC, EDQUOT, EFBIG, EROFS, EACCES, EPERM, ENOENT, ENOTDIR, EISDIR, ENAMETOOLONG, EINVAL,
                      EILSEQ, EIO}) {
    if (reason == std::strerror(e)) return Words(e, path);
  }
  return reason;
}

std::string PDFailedFile(const std::string& error) {
  const size_t colon = error.rfind(": ");
  if (colon == std::string::npos) return "";
  for (const char* prefix : {"cannot create a file beside ", "cannot write ", "cannot replace "}) {
    const std::string p = prefix;
    if (error.compare(0, p.size(), p) == 0 && colon > p.size()) return error.substr(p.size(), colon - p.size());
  }
  return "";
}
