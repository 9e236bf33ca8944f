// The document engine's lowest layer: byte orders, string trimming and
// conversion, temporary files, length-prefixed memory blocks, the trace
// sinks and a few platform helpers. Plain C-linkage functions; the
// byte-order templates and the overloads by character type are C++.
//
// Buffers: every function that writes text into a caller's buffer takes the
// buffer's size (bytes for char, characters for wchar_t) and never writes
// past it; a size of 0 is refused.
#pragma once

#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>

// --- Byte orders -----------------------------------------------------------
// "net" is little-endian, "hnet" big-endian; both are built byte by byte, so
// the stored bytes are the same on any host.
namespace ZU {
namespace PRIVATE {

template <size_t N>
struct CLowNetByte;
template <size_t N>
struct CHiNetByte;

template <>
struct CLowNetByte<1> {
  static uint8_t read(const uint8_t* p) { return p[0]; }
  static void write(uint8_t* p, uint8_t v) { p[0] = v; }
};
template <>
struct CLowNetByte<2> {
  static uint16_t read(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
  static void write(uint8_t* p, uint16_t v) {
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
  }
};
template <>
struct CLowNetByte<4> {
  static uint32_t read(const uint8_t* p) {
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
  }
  static void write(uint8_t* p, uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
  }
};
// Two 4-byte halves, the low half first.
template <>
struct CLowNetByte<8> {
  static uint64_t read(const uint8_t* p) {
    return uint64_t(CLowNetByte<4>::read(p)) | (uint64_t(CLowNetByte<4>::read(p + 4)) << 32);
  }
  static void write(uint8_t* p, uint64_t v) {
    CLowNetByte<4>::write(p, static_cast<uint32_t>(v));
    CLowNetByte<4>::write(p + 4, static_cast<uint32_t>(v >> 32));
  }
};

template <>
struct CHiNetByte<1> {
  static uint8_t read(const uint8_t* p) { return p[0]; }
  static void write(uint8_t* p, uint8_t v) { p[0] = v; }
};
template <>
struct CHiNetByte<2> {
  static uint16_t read(const uint8_t* p) { return static_cast<uint16_t>((p[0] << 8) | p[1]); }
  static void write(uint8_t* p, uint16_t v) {
    p[0] = static_cast<uint8_t>(v >> 8);
    p[1] = static_cast<uint8_t>(v);
  }
};
template <>
struct CHiNetByte<4> {
  static uint32_t read(const uint8_t* p) {
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | uint32_t(p[3]);
  }
  static void write(uint8_t* p, uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * (3 - i)));
  }
};
// Two 4-byte halves, the high half first.
template <>
struct CHiNetByte<8> {
  static uint64_t read(const uint8_t* p) {
    return (uint64_t(CHiNetByte<4>::read(p)) << 32) | uint64_t(CHiNetByte<4>::read(p + 4));
  }
  static void write(uint8_t* p, uint64_t v) {
    CHiNetByte<4>::write(p, static_cast<uint32_t>(v >> 32));
    CHiNetByte<4>::write(p + 4, static_cast<uint32_t>(v));
  }
};

}  // namespace PRIVATE

bool _kq_ishiorder();
bool _kq_isloworder();

// In place: the value's bytes are replaced by its stored form (to) or the
// stored form by the host value (from).
template <class T>
void _kq_tolownet(T* v) {
  uint8_t b[sizeof(T)];
  PRIVATE::CLowNetByte<sizeof(T)>::write(b, *v);
  std::memcpy(v, b, sizeof(T));
}
template <class T>
void _kq_fromlownet(T* v) {
  uint8_t b[sizeof(T)];
  std::memcpy(b, v, sizeof(T));
  *v = static_cast<T>(PRIVATE::CLowNetByte<sizeof(T)>::read(b));
}
template <class T>
void _kq_tohinet(T* v) {
  uint8_t b[sizeof(T)];
  PRIVATE::CHiNetByte<sizeof(T)>::write(b, *v);
  std::memcpy(v, b, sizeof(T));
}
template <class T>
void _kq_fromhinet(T* v) {
  uint8_t b[sizeof(T)];
  std::memcpy(b, v, sizeof(T));
  *v = static_cast<T>(PRIVATE::CHiNetByte<sizeof(T)>::read(b));
}

}  // namespace ZU

extern "C" {

void kq_u162net(uint16_t* v);
void kq_u322net(uint32_t* v);
void kq_u642net(uint64_t* v);
void kq_net2u16(uint16_t* v);
void kq_net2u32(uint32_t* v);
void kq_net2u64(uint64_t* v);
void kq_u162hnet(uint16_t* v);
void kq_u322hnet(uint32_t* v);
void kq_u642hnet(uint64_t* v);
void kq_hnet2u16(uint16_t* v);
void kq_hnet2u32(uint32_t* v);
void kq_hnet2u64(uint64_t* v);

// --- Strings ---------------------------------------------------------------
// Trimming removes the space character (32) only, in place.
void kqa_strltrim(char* s);
void kqw_strltrim(wchar_t* s);
void kqa_strrtrim(char* s);
void kqw_strrtrim(wchar_t* s);
void kqa_strtrim(char* s);
void kqw_strtrim(wchar_t* s);

// Wide to UTF-8 into dest of dest_size bytes; returns the bytes written plus
// 1 (1 when the text did not fit: dest is then empty), 0 when refused.
int kqw_str2a(char* dest, size_t dest_size, const wchar_t* src);
// UTF-8 to wide into dest of dest_count characters; returns the characters
// written plus 1 (1 when it did not fit or src is not UTF-8), 0 when refused.
int kqa_str2w(wchar_t* dest, size_t dest_count, const char* src);

void kq_mem_set(void* p, int value, size_t n);

// --- Temporary files -------------------------------------------------------
// template_ is a format with exactly one integer conversion; a random number
// goes into it until it names a file that does not exist, which is then
// created exclusively with mode 0600. 1 when created (name holds it), 0
// otherwise (name emptied).
int kqa_maketemp(char* name, size_t name_size, const char* template_);
int kqw_maketemp(wchar_t* name, size_t name_count, const wchar_t* template_);

// --- Length-prefixed memory blocks ---------------------------------------
// A block is [capacity u32][size u32][data]; callers hold the data address.
// Null stands for no block.
void* kq_memalloc(uint32_t n);
void* kq_memallocc(uint32_t n, uint32_t cap);
void* kq_memrealloc(void* b, uint32_t n);
void* kq_memreallocc(void* b, uint32_t cap);
void* kq_memassign(const void* first, const void* last);
void kq_memfree(void* b);
// On failure these return null and the holder keeps its block.
void* kq_memwrite(void** holder, void* pos, const void* first, const void* last);
void* kq_meminsert(void** holder, void* pos, const void* first, const void* last);
void* kq_memerase(void* b, void* first, void* last);
uint32_t kq_memgetsize(const void* b);
uint32_t kq_memgetcapacity(const void* b);
void* kq_memgetlast(void* b);
void* kq_memgetend(void* b);

// --- Tracing -----------------------------------------------------------
// The priority is passed along but never printed.
enum ETracePriority : int {};

// module and format are char strings when wide is 0, wchar_t strings
// otherwise.
typedef void (*kq_vtrace_func)(ETracePriority priority, const void* module, const void* format,
                               va_list args, int wide);

void _kq_vtrace_ex(ETracePriority priority, const void* module, const void* format, va_list args,
                   int wide);
void _kq_vtrace_normal(ETracePriority priority, const void* module, const void* format,
                       va_list args, int wide);
void _kq_vtrace_console(ETracePriority priority, const void* module, const void* format,
                        va_list args, int wide);
kq_vtrace_func kq_trace_remove_normal();
kq_vtrace_func kq_trace_set_console();
kq_vtrace_func kq_trace_set_file(const char* path);
// Sinks back to their start state (normal only), trace file closed.
void kq_trace_reset_for_testing();

void kqa_traceinfo(const char* format, ...);
void kqw_traceinfo(const wchar_t* format, ...);
void kqa_vtraceinfo(const char* format, va_list args);
void kqw_vtraceinfo(const wchar_t* format, va_list args);

// --- Platform helpers ------------------------------------------------------
// Milliseconds of the monotonic clock, low 32 bits.
uint32_t GetTickCount();
int stricmp(const char* a, const char* b);
// Folders as UTF-8 into path of size bytes; the length, or 0 when the folder
// is unknown, longer than 254 bytes or does not fit (path then empty).
int GetApplicationSupportDirectory(char* path, int size);
// The running executable (the application package here).
int GetCurrentApplicationPackageFolder(char* path, int size);
// The folder that holds it: the application folder.
int GetCurrentModuleParentPath(char* path, int size);
// mkdir -p; paths of 512 characters or more are ignored, as are failures.
void MakeDirectory(const char* path);

}  // extern "C"

// The debug-output hooks (InitTraceLevel, OutputDebugString, GetTraceLevel
// ...) come from the trace front that every traced component links.

size_t kq_str_len(const char* s, size_t max);
size_t kq_str_len(const wchar_t* s, size_t max);

template <class Unused>
struct func_stdio;
template <>
struct func_stdio<void> {
  // Formats into buf of size characters; the formatter's result.
  static int kq_sprintf(char* buf, size_t size, const char* format, ...)
      __attribute__((format(printf, 3, 4)));
  static int kq_sprintf(wchar_t* buf, size_t size, const wchar_t* format, ...);
};

// Of two spellings of one literal, the one of character type T.
template <class T>
constexpr const T* kq_sw_str(const char* narrow, const wchar_t* wide) {
  if constexpr (std::is_same_v<T, char>) {
    (void)wide;
    return narrow;
  } else {
    (void)narrow;
    return wide;
  }
}
