/*
 * Turns a folder of stored documents into PDF files. Export checks the folder, lists its documents
 * in natural name order, and passes one or all of them to WritePdf, which has the caller's
 * function draw into a writer and then saves the finished bytes. Failures are collected in the
 * Result as text.
 */
#include "outside/pdfexporter/pdf_exporter.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <optional>

#include "platform/base/file_io.h"
#include "platform/gfx/pdf.h"

namespace pdfexporter {

namespace {

constexpr size_t kMaxEntries = 100000;

constexpr char kStoredExtension[] = ".hmf";

bool EndsWithStoredExtension(const std::string& name) {
  const size_t n = sizeof(kStoredExtension) - 1;
  // A name that is just the extension is refused, so the PDF name made from it later is never
  // empty.
  if (name.size() <= n) return false;
  std::string tail = name.substr(name.size() - n);
  // tolower needs a value in the unsigned char range; a negative char from a non-ASCII name would
  // be undefined behaviour.
  for (char& c : tail) c = char(std::tolower(static_cast<unsigned char>(c)));
  return tail == kStoredExtension;
}

// The regular files of a folder (links are not), names only.
std::vector<std::string> Files(const std::string& folder) {
  std::vector<std::string> names;
  DIR* dir = opendir(folder.c_str());
  // A folder that cannot be opened looks like an empty one to the callers.
  if (!dir) return names;
  while (dirent* e = readdir(dir)) {
    const std::string name = e->d_name;
    if (name == "." || name == "..") continue;
    struct stat st;
    // lstat describes a link itself rather than its target, which is how links fail the regular
    // file test.
    if (lstat((folder + "/" + name).c_str(), &st) != 0) continue;
    if (S_ISREG(st.st_mode)) names.push_back(name);
    // The limit counts regular files of every extension, as the filter for stored documents runs
    // later.
    if (names.size() >= kMaxEntries) break;
  }
  closedir(dir);
  std::sort(names.begin(), names.end(), NaturalLess);
  return names;
}

}  // namespace

// Text is compared byte by byte and digit runs by value. No run is converted to an integer, so its
// length cannot cause an overflow.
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
      // With leading zeros gone, the longer run is the larger number: "010" becomes "10" and sorts
      // after "9". Runs of equal length can be compared as text.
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
  // At least one name is used up here, so the one with less left comes first: "p1" before "p1a".
  if ((a.size() - i) != (b.size() - j)) return a.size() - i < b.size() - j;
  // Names such as "p01" and "p1" tie by value. The plain comparison puts "p01" first, so different
  // names never count as equal and the order is fixed.
  return a < b;
}

std::vector<std::string> StoredDocuments(const std::string& folder) {
  std::vector<std::string> documents;
  for (const std::string& name : Files(folder))
    if (EndsWithStoredExtension(name)) documents.push_back(folder + "/" + name);
  return documents;
}

bool WritePdf(const std::string& document, const std::string& pdfPath, const DocumentDrawer& draw,
              std::string* error) {
  platform::gfx::PdfWriter writer;
  // Nothing touches the target until drawing and Finish have both succeeded, so a failed document
  // leaves an existing PDF alone.
  if (!draw(document, writer, error)) return false;
  const std::optional<std::vector<uint8_t>> bytes = writer.Finish();
  if (!bytes) {
    *error = "cannot make the PDF " + pdfPath;
    return false;
  }
  return platform::WriteFileAtomically(pdfPath, *bytes, 0644, error);
}

Result Export(const std::string& folder, const std::string& pdfPath, Mode mode, const DocumentDrawer& draw) {
  Result result;
  // A failure clears ok but does not stop the loop, so one run can return both written files and
  // errors.
  auto one = [&](const std::string& document, const std::string& target) {
    std::string error;
    if (WritePdf(document, target, draw, &error)) {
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
  const std::vector<std::string> documents = StoredDocuments(folder);
  if (documents.empty()) {
    result.ok = false;
    result.errors.push_back("no documents in " + folder);
    return result;
  }
  if (mode == Mode::kSave) {
    // A save puts its one document in a folder of its own.
    one(documents.front(), pdfPath);
  } else {
    for (const std::string& document : documents) {
      // StoredDocuments put the folder and one slash before the name, and exactly that prefix is
      // cut off.
      std::string name = document.substr(folder.size() + 1);
      // The cut goes by length, so the extension's case does not matter: "Minutes 2.HMF" becomes
      // "Minutes 2.pdf".
      name.resize(name.size() - (sizeof(kStoredExtension) - 1));
      one(document, pdfPath + "/" + name + ".pdf");
    }
  }
  return result;
}

}  // namespace pdfexporter
