// When each stage between the plug-in's start and the application's launch
// was reached, per meeting: an XML property list "Info.plist" in the
// product's folder under "Tandor Folder", and time records appended to the
// product's parameter file. Product versions that cannot name a folder of
// ours, and keys that hold the record separator, are refused.
#pragma once

#include <optional>
#include <string>

class gpctimereporter {
 public:
  static gpctimereporter& sharedInstance();

  static std::string getPathOfPlistFileWithProductVersion(const std::string& product_version);
  static void clearTimeStampsIfMeetingIdNotMatch_filePath(const std::string& meeting_id, const std::string& path);
  static bool appendTimeStamp_meetingid_key_value(const std::string& product_version, const std::string& meeting_id,
                                                  const std::string& key, std::optional<double> value);
  static bool appendTimeStamp_meetingid_key(const std::string& product_version, const std::string& meeting_id,
                                            const std::string& key);
  static bool appendTimeStamp_key(const std::string& product_version, const std::string& key);

  double gpcStartWorkTime = 0;
};

// The stage keys.
inline constexpr char kGpcJMT1000[] = "gpc#JMT1000";
inline constexpr char kGpcCheckExtension[] = "gpc_check_extension";
inline constexpr char kGpcStartUpdateExtension[] = "gpc_start_update_extension";
inline constexpr char kGpcFinishDownloadExtension[] = "gpc_finish_download_extension";
inline constexpr char kGpcFinishUpdateExtension[] = "gpc_finish_update_extension";
inline constexpr char kGpcLoadExtension[] = "gpc_load_extension";

// Every stage key, for the libraries that carry the writer.
inline constexpr char tmr_gpc_start_work_time[] = "gpc#JMT1000";
inline constexpr char tmr_gpc_check_extension[] = "gpc_check_extension";
inline constexpr char tmr_gpc_start_update_extension[] = "gpc_start_update_extension";
inline constexpr char tmr_gpc_finish_download_extension[] = "gpc_finish_download_extension";
inline constexpr char tmr_gpc_finish_update_extension[] = "gpc_finish_update_extension";
inline constexpr char tmr_gpc_load_extension[] = "gpc_load_extension";
inline constexpr char tmr_gpc_extension_init_instance[] = "gpc_extension_init_instance";
inline constexpr char tmr_gpc_extension_start_download_inifile[] = "gpc_extension_start_download_inifile";
inline constexpr char tmr_gpc_extension_finish_download_inifile[] = "gpc_extension_finish_download_inifile";
inline constexpr char tmr_gpc_extension_parse_inifile[] = "gpc_extension_parse_inifile";
inline constexpr char tmr_gpc_extension_finish_parse_inifile[] = "gpc_extension_finish_parse_inifile";
inline constexpr char tmr_gpc_extension_start_prepareinstall[] = "gpc_extension_start_prepareinstall";
inline constexpr char tmr_gpc_extension_finish_prepareinstall[] = "gpc_extension_finish_prepareinstall";
inline constexpr char tmr_gpc_extension_start_update_file[] = "gpc_extension_start_update_file";
inline constexpr char tmr_gpc_extension_receive_first_file[] = "gpc_extension_receive_first_file";
inline constexpr char tmr_gpc_extension_receive_last_file[] = "gpc_extension_receive_last_file";
inline constexpr char tmr_gpc_extension_finish_update_file[] = "gpc_extension_finish_update_file";
inline constexpr char tmr_gpc_extension_try_launch_app[] = "gpc_extension_try_launch_app";
inline constexpr char tmr_gpc_extension_update_size[] = "gpc_extension_update_size";
inline constexpr char tmr_gpc_extension_success_launch_app[] = "gpc_extension_success_launch_app";

// Forwards to appendTimeStamp_key.
bool appendTimeStamp(const std::string& product_version, const std::string& key);
