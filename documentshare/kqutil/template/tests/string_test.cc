/*
 * Tests the string class, the path splitter and the names of temporary files. A string keeps its
 * text in a growable buffer and converts between UTF-8 and wide characters when the source is of
 * the other kind; the buffer size differs between setting and appending. Making a temporary name
 * also creates its file, in a folder below the directory that an environment variable names, so
 * the fixture points that variable at a scratch directory and restores it afterwards.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "documentshare/include/hmf/kq/zu_file.h"
#include "documentshare/include/hmf/kq/zu_string.h"

namespace {

using ZU::CFileNameT;
using ZU::CStringT;
using ZU::CTempFileNameT;

TEST(StringTest, NullString) {
  CStringT<wchar_t> s;
  EXPECT_FALSE(s);
  EXPECT_EQ(s.Length(), 0u);
  // A string that was not given any text has no buffer, so c_str() is null and must be checked
  // before it goes to a function that expects text.
  EXPECT_EQ(s.c_str(), nullptr);
}

TEST(StringTest, SetSizesTheBufferToSixTimesTheTextPlusOne) {
  CStringT<wchar_t> wide(L"abc");
  CStringT<wchar_t> utf8("abc");
  for (const auto* s : {&wide, &utf8}) {
    EXPECT_EQ(s->Length(), 3u);
    // The one for the terminator is added before multiplying: (3 + 1) * 6 = 24, not 19.
    ASSERT_EQ(s->GetMemInfo().GetSize(), 24u);
    EXPECT_EQ(std::wstring(s->c_str()), L"abc");
    for (uint32_t i = 3; i < 24; ++i) EXPECT_EQ(s->c_str()[i], 0) << i;
  }
  CStringT<char> narrow(L"ab\u00e9");  // é is two bytes of UTF-8
  EXPECT_EQ(std::string(narrow.c_str()), "ab\xc3\xa9");
  // The size follows the length of the source, three wide characters, not the four bytes of the
  // result.
  EXPECT_EQ(narrow.GetMemInfo().GetSize(), 24u);
  CStringT<wchar_t> back(narrow.c_str());
  EXPECT_EQ(std::wstring(back.c_str()), L"ab\u00e9");
}

TEST(StringTest, SetOfNullGivesTheEmptyText) {
  CStringT<wchar_t> s(L"hello");
  s.Set(static_cast<const wchar_t*>(nullptr));
  // Unlike a fresh string, this one has a buffer holding just a terminator, so it counts as true.
  EXPECT_TRUE(s);
  EXPECT_EQ(s.Length(), 0u);
  EXPECT_EQ(s.c_str()[0], 0);
}

TEST(StringTest, AssignmentFromItselfAndFromItsOwnText) {
  CStringT<wchar_t> s(L"abcdef");
  s = s;
  EXPECT_EQ(std::wstring(s.c_str()), L"abcdef");
  // The source points into the string's own buffer, so the text must be read before that buffer is
  // replaced or overwritten.
  s = s.c_str() + 2;
  EXPECT_EQ(std::wstring(s.c_str()), L"cdef");
  CStringT<wchar_t> t;
  t = s;
  EXPECT_EQ(std::wstring(t.c_str()), L"cdef");
}

TEST(StringTest, AppendSizesTheBufferExactly) {
  CStringT<wchar_t> s;
  s += L"a";
  EXPECT_EQ(std::wstring(s.c_str()), L"a");
  EXPECT_EQ(s.GetMemInfo().GetSize(), 2u);

  CStringT<wchar_t> t(L"ab");  // buffer of 18 shrinks to the text
  t += L"cd";
  EXPECT_EQ(std::wstring(t.c_str()), L"abcd");
  EXPECT_EQ(t.GetMemInfo().GetSize(), 5u);
  // Here too the source is the buffer being resized; its text must survive until it is appended.
  t += t;
  EXPECT_EQ(std::wstring(t.c_str()), L"abcdabcd");
}

TEST(StringTest, LengthStopsAtTheEndOfAnUnterminatedBuffer) {
  CStringT<wchar_t> s(L"abc");
  wchar_t* p = s.GetFirst();
  // Overwrites the terminator as well. Length has to stop at the 24 elements of the buffer and not
  // search on behind it.
  for (uint32_t i = 0; i < s.GetMemInfo().GetSize(); ++i) p[i] = L'x';
  EXPECT_EQ(s.Length(), 24u);
}

struct SplitCase {
  const wchar_t* path;
  const wchar_t* dir;
  const wchar_t* fname;
  const wchar_t* ext;
};

TEST(StringTest, SplitPath) {
  // The parts overlap: the file name keeps its extension, so "/a/b/c.txt" gives "c.txt" as well as
  // ".txt", and joining the parts does not give back the path.
  const SplitCase cases[] = {
      {L"/a/b/c.txt", L"/a/b/", L"c.txt", L".txt"},
      {L"/a.b/c", L"/a.b/", L"c", L".b/c"},  // the directory's dot counts
      {L"plain", L"", L"plain", L""},
      {L"/dir/", L"/dir/", L"", L""},
      {L"x.txt  ", L"", L"x.txt  ", L".txt"},  // blanks leave the extension only
      {L"", L"", L"", L""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "path \"" << c.path << "\"");
    // The question marks show what gets written: an empty part must still replace its mark, while
    // drive has to keep it.
    wchar_t dir[64] = L"?", fname[64] = L"?", ext[64] = L"?", drive[4] = L"?";
    CFileNameT<wchar_t>::_SplitPath(c.path, drive, dir, fname, ext);
    EXPECT_EQ(std::wstring(dir), c.dir);
    EXPECT_EQ(std::wstring(fname), c.fname);
    EXPECT_EQ(std::wstring(ext), c.ext);
    EXPECT_EQ(std::wstring(drive), L"?");
  }
  CFileNameT<wchar_t> name(L"/x/y.z");
  wchar_t fname[16] = {};
  name.SplitPath(nullptr, nullptr, fname, nullptr);
  EXPECT_EQ(std::wstring(fname), L"y.z");
}

TEST(StringTest, SplitPathWritesNothingForLongPathsOrNoOutputs) {
  // 1024 characters are refused and 1023 are accepted. The outputs are longer than either, so they
  // have room for a full copy and its terminator.
  const std::wstring long_path(1024, L'a');
  std::wstring dir(1100, L'?'), fname(1100, L'?'), ext(1100, L'?');
  CFileNameT<wchar_t>::_SplitPath(long_path.c_str(), nullptr, dir.data(), fname.data(), ext.data());
  EXPECT_EQ(dir[0], L'?');
  EXPECT_EQ(fname[0], L'?');
  EXPECT_EQ(ext[0], L'?');
  const std::wstring ok_path(1023, L'a');
  CFileNameT<wchar_t>::_SplitPath(ok_path.c_str(), nullptr, nullptr, fname.data(), nullptr);
  EXPECT_EQ(std::wstring(fname.c_str()), ok_path);
  CFileNameT<wchar_t>::_SplitPath(L"/a/b", nullptr, nullptr, nullptr, nullptr);
  CFileNameT<wchar_t>::_SplitPath(nullptr, nullptr, dir.data(), nullptr, nullptr);
  EXPECT_EQ(dir[0], L'?');
}

// Temporary names go to the private folder under $XDG_RUNTIME_DIR, here a
// scratch folder whose name is full of format directives.
class TempNameTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* tmp = std::getenv("TMPDIR");
    std::string base = std::string(tmp != nullptr && tmp[0] == '/' ? tmp : "/tmp") +
                       "/kqt%s%n%99999dXXXXXX";
    // Only the trailing X characters are replaced; the percent signs stay in the name and would be
    // expanded if the folder ever became part of a format string.
    ASSERT_NE(mkdtemp(base.data()), nullptr);
    scratch_ = base;
    const char* old = std::getenv("XDG_RUNTIME_DIR");
    // Keeps an unset variable apart from an empty one, so that TearDown can restore either. The
    // value is copied, as setenv may invalidate what getenv returned.
    had_old_ = old != nullptr;
    if (had_old_) old_ = old;
    setenv("XDG_RUNTIME_DIR", scratch_.c_str(), 1);
  }
  void TearDown() override {
    if (had_old_) {
      setenv("XDG_RUNTIME_DIR", old_.c_str(), 1);
    } else {
      unsetenv("XDG_RUNTIME_DIR");
    }
    // The inner folder goes first, and both calls work only on empty directories, so a temporary
    // file left behind would keep them in place.
    const std::string folder = Folder();
    rmdir(folder.c_str());
    rmdir(scratch_.c_str());
  }
  std::string Folder() const { return scratch_ + "/qvxplayer-" + std::to_string(geteuid()); }

  std::string scratch_;
  std::string old_;
  bool had_old_ = false;
};

// Gives an empty string for null, from which std::string cannot be built.
std::string Utf8(const wchar_t* w) {
  CStringT<char> s(w);
  return s.c_str() != nullptr ? s.c_str() : "";
}

TEST_F(TempNameTest, TemporaryFileIsPrivateAndGoesWithItsName) {
  std::string path;
  {
    CTempFileNameT<wchar_t> name;
    ASSERT_EQ(name.Create(L"kqtest%d.tmp"), 1);
    // Kept as a separate string, because the path is checked again after the name object is gone.
    path = Utf8(name);
    EXPECT_EQ(path.rfind(Folder() + "/kqtest", 0), 0u) << path;
    EXPECT_EQ(path.substr(path.size() - 4), ".tmp");
    struct stat st {};
    // lstat does not follow links, so the checks below apply to the name itself.
    ASSERT_EQ(lstat(path.c_str(), &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode));
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_EQ(st.st_size, 0);
    // The name opens the file it made.
    ZU::CAnsiFileT<ZU::CNullArchiveBaseT<ZU::swap_traits_auto>> f;
    EXPECT_NE(f.OpenExisting(name, ZU::eFileReadWrite), -1);
  }
  struct stat st {};
  EXPECT_NE(lstat(path.c_str(), &st), 0);
}

TEST_F(TempNameTest, PrefixMustHoldExactlyOneIntegerConversion) {
  // The prefix serves as a format for one integer. No conversion would leave the name without its
  // number, and a second one or another type would read an argument that was not passed.
  for (const wchar_t* bad : {L"none", L"%s", L"%d%d", L"%n%d", L"a%", L"%ls%d"}) {
    SCOPED_TRACE(Utf8(bad));
    CFileNameT<wchar_t> name;
    EXPECT_EQ(name.MakeTemp(bad), 0);
    EXPECT_EQ(static_cast<const wchar_t*>(name), nullptr);  // unchanged
  }
  CFileNameT<wchar_t> name;
  // The doubled percent sign is literal text and not a conversion, so this prefix holds exactly
  // one.
  ASSERT_EQ(name.MakeTemp(L"100%%-%08x"), 1);
  const std::string path = Utf8(name);
  EXPECT_NE(path.find("/100%-"), std::string::npos) << path;
  // A plain file name object is told to delete its file here, while the temporary one above does
  // it when it is destroyed.
  name.Remove();
  EXPECT_EQ(static_cast<const wchar_t*>(name), nullptr);
  name.Remove();  // nothing left to do
  struct stat st {};
  EXPECT_NE(lstat(path.c_str(), &st), 0);
}

}  // namespace
