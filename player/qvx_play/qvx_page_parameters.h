// The parameter file "tandorparameters.txt" that the browser plug-in leaves
// in the application folder, read into one process-wide store of name/value
// pairs. A record is four fields, each closed by the separator "-=-":
//   [NAME]-=-homepageURL-=-[VALUE]-=-http://example.com-=-
// The two labels are not kept (whatever stands before a record's first
// separator is its label, line breaks included). Names and values are raw
// bytes that point into the store's copy of the file; they stay valid until
// the next read or QVXPageCleanParameters(). Main thread only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

inline constexpr char kQVXParameterFileName[] = "tandorparameters.txt";
// A larger file is not a parameter file; it is treated as unreadable.
inline constexpr size_t kQVXMaxParameterFileSize = 16u << 20;

struct QVXPageParameterStore {
  int32_t m_argc = 0;                 // records kept
  std::unique_ptr<char*[]> m_argn;    // names, m_slots long
  std::unique_ptr<char*[]> m_argv;    // values, m_slots long
  std::unique_ptr<char[]> m_argBuf;   // the file's bytes and a terminating zero
  size_t m_slots = 0;
  size_t m_bufSize = 0;               // bytes in m_argBuf, the terminator included
};

// Empties the store.
void QVXPageInitParameters();
// Empties the store and frees what it held.
void QVXPageCleanParameters();
// Reads the parameter file of the application folder. 1 when it was read
// (with or without records), 0 when it cannot be read; the store is then empty.
int QVXPageGetParameters();
// Replaces the store with the records of contents, which may hold any bytes.
void QVXPageParseParameters(std::span<const uint8_t> contents);

// The value of the first record whose name equals name ignoring ASCII case;
// null when there is none.
const char* QVXPageGetArgumentString(const char* name);
// That value converted like atoi (saturating), or default_value when no record matches.
int32_t QVXPageGetArgumentLong(const char* name, int32_t default_value);

const QVXPageParameterStore& QVXPageParameters();
