// Writes a 7z archive of plain files for the package tests (libarchive's
// writer, independent of our unpacking).
#pragma once

#include <archive.h>
#include <archive_entry.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

struct SevenZipEntry {
  std::string name;
  std::string body;
};

inline void Write7z(const std::string& path, const std::vector<SevenZipEntry>& entries) {
  archive* a = archive_write_new();
  ASSERT_EQ(archive_write_set_format_7zip(a), ARCHIVE_OK);
  ASSERT_EQ(archive_write_open_filename(a, path.c_str()), ARCHIVE_OK);
  for (const SevenZipEntry& e : entries) {
    archive_entry* en = archive_entry_new();
    archive_entry_set_pathname(en, e.name.c_str());
    archive_entry_set_filetype(en, AE_IFREG);
    archive_entry_set_perm(en, 0644);
    archive_entry_set_size(en, static_cast<la_int64_t>(e.body.size()));
    ASSERT_EQ(archive_write_header(a, en), ARCHIVE_OK);
    archive_write_data(a, e.body.data(), e.body.size());
    archive_entry_free(en);
  }
  archive_write_close(a);
  archive_write_free(a);
}
