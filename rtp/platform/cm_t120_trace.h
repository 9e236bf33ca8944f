// The RTP library's trace front. Lines go by category to the trace front's
// level functions (category 0 error, 10 warning, 20 information; other
// categories are dropped), governed by the "[Trace]" section of the
// library's configuration file (tandor_config.h). Text_Formator builds the
// lines.
#pragma once

#include <cstddef>

#include "outside/util/cm_mutex_thread_recursive.h"
#include "outside/util/cm_string.h"
#include "platform/base/export.h"

class CCmT120TraceFile;

struct CCmT120TraceMapEntry {
  int level;
  const char* name;
  int enabled;
};

inline constexpr int kT120TraceCategoryCount = 26;

class QVX_EXPORT CCmT120Trace {
 public:
  // A number's base in Text_Formator: hex sets the flag, dec clears it.
  enum Ordix { hex = 0, dec = 1 };

  class QVX_EXPORT Text_Formator {
   public:
    // The buffer is zeroed; 64 bytes of it always stay free.
    Text_Formator(char* buffer, size_t size);

    Text_Formator& operator<<(const char* text);
    Text_Formator& operator<<(const CCmString& text);
    Text_Formator& operator<<(char c);
    Text_Formator& operator<<(unsigned char v);
    Text_Formator& operator<<(short v);
    Text_Formator& operator<<(unsigned short v);
    Text_Formator& operator<<(int v);
    Text_Formator& operator<<(unsigned v);
    Text_Formator& operator<<(long v);
    Text_Formator& operator<<(unsigned long v);
    Text_Formator& operator<<(long long v);
    Text_Formator& operator<<(float v);
    Text_Formator& operator<<(double v);
    Text_Formator& operator<<(const void* p);
    Text_Formator& operator<<(Ordix base);

    operator char*() const { return m_buffer; }
    void reset();
    void set_hex_flag(bool on) { m_hex = on; }
    bool get_hex_flag() const { return m_hex; }

   private:
    void Append(const char* text, size_t length);
    Text_Formator& Number(const char* decimal, const char* hexadecimal, long long value);

    char* m_buffer;
    size_t m_size;
    size_t m_pos = 0;
    bool m_hex = false;
  };

  using TraceFunction = int (*)(const char* module, const char* format, ...);

  // The process-wide object ("Log", the default table), loaded on first use.
  static CCmT120Trace* instance();

  CCmT120Trace(const char* name, const CCmT120TraceMapEntry* table, const char* fileName,
               bool shared);
  CCmT120Trace(const CCmT120Trace&) = delete;
  CCmT120Trace& operator=(const CCmT120Trace&) = delete;
  virtual ~CCmT120Trace();
  // Opens the trace device (only when `device` is given or none is open) and
  // reads the settings. Returns 1.
  virtual int load(void* device);

  void read_config();
  void trace_string(int category, const char* text);
  void Close();
  void log_string(int, const char*) {}
  void Assert_Log(const char*) {}
  void output_debug_string(const char*) {}
  static void refresh_trace_config();
  // The folder of trace devices (the private temporary folder's "logs").
  static const char* get_trace_dir();
  static const char* get_process_name();
  static const char* get_exec_name();

  bool is_enabled() const { return m_enabled; }
  bool is_category_enabled(int category) const;
  // Replaces the level functions (tests capture lines with them); null
  // puts the trace front's function back.
  void set_functions_for_testing(TraceFunction debug, TraceFunction info, TraceFunction warn,
                                 TraceFunction error);

 protected:
  // Opens the first device of this object and reads the settings.
  int LoadDevice(void* device);

  CCmString m_name;
  int m_category_count = kT120TraceCategoryCount;
  CCmT120TraceMapEntry* m_map;
  CCmString m_file_name;
  bool m_shared;
  bool m_enabled = true;
  CCmT120TraceFile* m_devices[3] = {nullptr, nullptr, nullptr};
  int m_day;
  int m_month;
  int m_pid;
  CCmMutexThreadRecursive m_mutex;
  TraceFunction m_debug = nullptr;
  TraceFunction m_info = nullptr;
  TraceFunction m_warn = nullptr;
  TraceFunction m_error = nullptr;

 private:
  CCmT120TraceMapEntry m_table[kT120TraceCategoryCount];
};

// The same front with its own table (errors and warnings off); unused by
// the library.
class QVX_EXPORT CCmT120Trace2 : public CCmT120Trace {
 public:
  static CCmT120Trace2* instance();
  CCmT120Trace2(const char* name, const CCmT120TraceMapEntry* table, const char* fileName,
                bool shared)
      : CCmT120Trace(name, table, fileName, shared) {}
  int load(void* device) override;
};

QVX_EXPORT extern const CCmT120TraceMapEntry g_logMapEntry[kT120TraceCategoryCount];
QVX_EXPORT extern const CCmT120TraceMapEntry g_logMapEntry2[kT120TraceCategoryCount];

QVX_EXPORT const char* get_process_name();
