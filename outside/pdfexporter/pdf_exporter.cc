#include "outside/pdfexporter/pdf_exporter.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <optional>

#include "platform/base/file_io.h"
#include "platform/gfx/image.h"
#include "platform/gfx/pdf.h"

namespace pdfexporter {

namespace {

constexpr size_t kMaxEntries = 100000;

bool EndsWithPng(const std::string& name) {
  if (name.size() < 5) return false;
  std::string tail = name.substr(name.size() - 4);
  for (char& c : tail) c = char(std::tolower(static_cast<unsigned char>(c)));
  return tail == ".png";
}

// Entries of a folder of the given kind (regular files or folders; links
// are neither), names only.
std::vector<std::string> Entries(const std::string& folder, bool folders) {
  std::vector<std::string> names;
  DIR* dir = opendir(folder.c_str());
  if (!dir) return names;
  while (dirent* e = readdir(dir)) {
    const std::string name = e->d_name;
    if (name == "." || name == "..") continue;
    struct stat st;
    if (lstat((folder + "/" + name).c_str(), &st) != 0) continue;
    if (folders ? S_ISDIR(st.st_mode) : S_ISREG(st.st_mode)) names.push_back(name);
    if (names.size() >= kMaxEntries) break;
  }
  closedir(dir);
  std::sort(names.begin(), names.end(), NaturalLess);
  return names;
}

}  // namespace

bool NaturalLess(const std::string& a, const std::string& b) {
  size_t i = 0, j = 0;
  while (i < a.size() && j < b.size()) {
    const bool da = std::isdigit(static_cast<unsigned char>(a[i])) != 0;
    const bool db = std::isdigit(static_cast<unsigned char>(b[j])) != 0;
    if (da && db) {
      size_t ei = i, ej = j;
      while (ei < a.size() && std::isdigit(static_cast<unsigned char>(a[ei]))) ++ei;
      while (ej < b.size() && std::isdigit(static_cast<unsigned char>(b[ej]))) ++ej;
      // Compare digit runs as numbers: skip leading zeros, then by length.
      size_t si = i, sj = j;
      while (si + 1 < ei && a[si] == '0') ++si;
      while (sj + 1 < ej && b[sj] == '0') ++sj;
      if (ei - si != ej - sj) return ei - si < ej - sj;
      const int c = a.compare(si, ei - si, b, sj, ej - sj);
      if (c != 0) return c < 0;
      i = ei;
      j = ej;
    } else {
      if (a[i] != b[j]) return static_cast<unsigned char>(a[i]) < static_cast<unsigned char>(b[j]);
      ++i;
      ++j;
    }
  }
  if ((a.size() - i) != (b.size() - j)) return a.size() - i < b.size() - j;
  return a < b;
}

std::vector<std::string> PagePictures(const std::string& folder) {
  std::vector<std::string> pictures;
  for (const std::string& name : Entries(folder, false))
    if (EndsWithPng(name)) pictures.push_back(folder + "/" + name);
  return pictures;
}

bool WritePdf(const std::vector<std::string>& pictures, const std::string& pdfPath, std::string* error) {
  if (pictures.empty()) {
    *error = "no pages for " + pdfPath;
    return false;
  }
  platform::gfx::PdfWriter writer;
  for (const std::string& path : pictures) {
    const std::optional<platform::gfx::Image> image = platform::gfx::Image::FromPngFile(path);
    if (!image || image->empty()) {
      *error = "cannot read the page picture " + path;
      return false;
    }
    platform::gfx::Context* page = writer.BeginPage(image->width(), image->height());
    if (!page) {
      *error = "page size refused: " + path;
      return false;
    }
    page->DrawImage(platform::gfx::Rect(0, 0, image->width(), image->height()), *image);
  }
  const std::optional<std::vector<uint8_t>> bytes = writer.Finish();
  if (!bytes) {
    *error = "cannot make the PDF " + pdfPath;
    return false;
  }
  return platform::WriteFileAtomically(pdfPath, *bytes, 0644, error);
}

Result Export(const std::string& folder, const std::string& pdfPath, Mode mode) {
  Result result;
  auto one = [&](const std::string& pictures, const std::string& target) {
    std::string error;
    if (WritePdf(PagePictures(pictures), target, &error)) {
      result.written.push_back(target);
    } else {
      result.ok = false;
      result.errors.push_back(error);
    }
  };
  struct stat st;
  if (lstat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
    result.ok = false;
    result.errors.push_back("not a folder: " + folder);
    return result;
  }
  if (mode == Mode::kSave) {
    one(folder, pdfPath);
  } else {
    const std::vector<std::string> documents = Entries(folder, true);
    if (documents.empty()) {
      result.ok = false;
      result.errors.push_back("no documents in " + folder);
    }
    for (const std::string& name : documents) one(folder + "/" + name, pdfPath + "/" + name + ".pdf");
  }
  return result;
}

}  // namespace pdfexporter
