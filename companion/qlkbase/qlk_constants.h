// The vocabulary the companion start application, its plug-in and the
// browser extension share: message keys and types, launch parameter keys,
// names of files, folders and sections, notifications, limits, time-stamp
// keys, error domains and page error codes.
#pragma once

#include <cstdint>

#include "platform/base/export.h"

extern "C" {

// Message keys and values.
QVX_EXPORT extern const char* const qlk_message_key_message_type;
QVX_EXPORT extern const char* const qlk_message_key_token;
QVX_EXPORT extern const char* const qlk_message_key_message;
QVX_EXPORT extern const char* const qlk_message_key_result;
QVX_EXPORT extern const char* const qlk_message_key_reason;
QVX_EXPORT extern const char* const qlk_message_key_return_url;
QVX_EXPORT extern const char* const qlk_message_key_error_code;
QVX_EXPORT extern const char* const qlk_message_key_error_message;
QVX_EXPORT extern const char* const qlk_message_value_result_success;
QVX_EXPORT extern const char* const qlk_message_value_result_failed;

// Message types.
QVX_EXPORT extern const char* const qlk_message_type_hello;
QVX_EXPORT extern const char* const qlk_message_type_hello_ack;
QVX_EXPORT extern const char* const qlk_message_type_connect;
QVX_EXPORT extern const char* const qlk_message_type_connect_ack;
QVX_EXPORT extern const char* const qlk_message_type_disconnect;
QVX_EXPORT extern const char* const qlk_message_type_disconnect_ack;
QVX_EXPORT extern const char* const qlk_message_type_launch_meeting;
QVX_EXPORT extern const char* const qlk_message_type_launch_meeting_ack;
QVX_EXPORT extern const char* const qlk_message_type_update_done;
QVX_EXPORT extern const char* const qlk_message_type_message;
QVX_EXPORT extern const char* const qlk_message_type_error;

// Launch parameter keys, lower case as in the lower-cased payload.
QVX_EXPORT extern const char* const qlk_param_key_type;
QVX_EXPORT extern const char* const qlk_param_key_name;
QVX_EXPORT extern const char* const qlk_param_key_id;
QVX_EXPORT extern const char* const qlk_param_key_width;
QVX_EXPORT extern const char* const qlk_param_key_height;
QVX_EXPORT extern const char* const qlk_param_key_docshowversion;
QVX_EXPORT extern const char* const qlk_param_key_filtersecparameters;
QVX_EXPORT extern const char* const qlk_param_key_gpcproductroot;
QVX_EXPORT extern const char* const qlk_param_key_gpcproductversion;
QVX_EXPORT extern const char* const qlk_param_key_gpcprogressbartitle;
QVX_EXPORT extern const char* const qlk_param_key_gpclocalsetting;
QVX_EXPORT extern const char* const qlk_param_key_gpcextname;
QVX_EXPORT extern const char* const qlk_param_key_gpcextversion;
QVX_EXPORT extern const char* const qlk_param_key_gpcurlroot;
QVX_EXPORT extern const char* const qlk_param_key_gpcsitelock;
QVX_EXPORT extern const char* const qlk_param_key_gpccomponentname;
QVX_EXPORT extern const char* const qlk_param_key_gpccompressmethod;
QVX_EXPORT extern const char* const qlk_param_key_gpcactiveinisection;
QVX_EXPORT extern const char* const qlk_param_key_loggingurl;
QVX_EXPORT extern const char* const qlk_param_key_sessionid;
QVX_EXPORT extern const char* const qlk_param_key_meetingid;
QVX_EXPORT extern const char* const qlk_param_key_szhomepage;
QVX_EXPORT extern const char* const qlk_param_key_szframename;
QVX_EXPORT extern const char* const qlk_param_key_gpcerrorpageurl;
QVX_EXPORT extern const char* const qlk_param_key_gpcsuppressinstallation;
QVX_EXPORT extern const char* const qlk_param_key_gpcmessagetitle;
QVX_EXPORT extern const char* const qlk_param_key_gpcdependency;
QVX_EXPORT extern const char* const qlk_param_key_sznexturl;
QVX_EXPORT extern const char* const qlk_param_key_gpcdownloadonly;
QVX_EXPORT extern const char* const qlk_param_key_parmsiteconfigext_value;
QVX_EXPORT extern const char* const qlk_param_key_parmproducttype_value;
QVX_EXPORT extern const char* const qlk_param_key_producttype;
QVX_EXPORT extern const char* const qlk_param_key_ininame;
QVX_EXPORT extern const char* const qlk_param_key_gpcunpackversion;
QVX_EXPORT extern const char* const qlk_param_key_localrootsectionver;
QVX_EXPORT extern const char* const qlk_param_key_downloadlocalsetting;
QVX_EXPORT extern const char* const qlk_param_key_productname;
QVX_EXPORT extern const char* const qlk_param_key_regtype;
QVX_EXPORT extern const char* const qlk_param_key_sfsupporting_value;
QVX_EXPORT extern const char* const qlk_param_key_gpchashmethod;
QVX_EXPORT extern const char* const qlk_param_key_gpcexthash;
QVX_EXPORT extern const char* const qlk_param_key_gpcextsignature;
QVX_EXPORT extern const char* const qlk_param_key_gpccertification;
QVX_EXPORT extern const char* const qlk_param_key_clientparam_name;
QVX_EXPORT extern const char* const qlk_param_key_clientparam_value;
QVX_EXPORT extern const char* const qlk_param_key_gpcconfname;
QVX_EXPORT extern const char* const qlk_param_key_gpchostname;
QVX_EXPORT extern const char* const qlk_param_key_gpcloadingmeetingfastflag;
QVX_EXPORT extern const char* const qlk_param_key_gpcsupportsslflag;
QVX_EXPORT extern const char* const qlk_param_key_recordaddress;
QVX_EXPORT extern const char* const qlk_param_key_gpcwindowtitle;
QVX_EXPORT extern const char* const qlk_param_key_qlkversion;
QVX_EXPORT extern const char* const qlk_param_key_qlkhashmethod;
QVX_EXPORT extern const char* const qlk_param_key_qlkhash;
QVX_EXPORT extern const char* const qlk_param_key_qlksignature;
QVX_EXPORT extern const char* const qlk_param_key_gpcstartworktime;
QVX_EXPORT extern const char* const qlk_param_key_clientbuildversion;

// Expected parameter values.
QVX_EXPORT extern const char* const qlk_param_value_gpcloadingmeetingfastflag_expected;
QVX_EXPORT extern const char* const qlk_param_value_gpcsitelock_locked;
QVX_EXPORT extern const char* const qlk_param_value_gpcdownloadonly_expected;
QVX_EXPORT extern const char* const qlk_param_value_gpcsupportsslflag_expected;

// Files, folders, sections and names.
QVX_EXPORT extern const char* const qlk_docshow_param_file_name;
QVX_EXPORT extern const char* const qlk_gpc_ini_file_name;
QVX_EXPORT extern const char* const qlk_gpc_root_url_key;
QVX_EXPORT extern const char* const qlk_gpc_component_name_qvx;
QVX_EXPORT extern const char* const qlk_gpc_section_tandor;
QVX_EXPORT extern const char* const qlk_gpc_section_tandor_kyrfr;
QVX_EXPORT extern const char* const qlk_gpc_section_playback;
QVX_EXPORT extern const char* const qlk_path_tandor_folder;
QVX_EXPORT extern const char* const qlk_path_add_ons;
QVX_EXPORT extern const char* const qlk_url_scheme_backup_file_name;
QVX_EXPORT extern const char* const qlk_url_scheme_key_launch_url;
QVX_EXPORT extern const char* const qlk_hash_sha1;
QVX_EXPORT extern const char* const qlk_hash_sha256;
QVX_EXPORT extern const char* const kQLKRelaunchedFlag;
QVX_EXPORT extern const char* const kQLKURLSchemeParam;
// The file name of the start application's own package (".app.7z"); a setting.
QVX_EXPORT extern const char* qlk_self_package_name;

// Notifications (in-process) and their user-info key.
QVX_EXPORT extern const char* const qlk_notification_launch_cancelled;
QVX_EXPORT extern const char* const qlk_notification_launch_done_with_animation;
QVX_EXPORT extern const char* const qlk_notification_inform_installer_will_launch;
QVX_EXPORT extern const char* const qlk_notification_data_key_message;

// Limits and times.
QVX_EXPORT extern const int64_t qlk_gpc_item_attr_count;
QVX_EXPORT extern const int64_t qlk_install_max_concurrent;
QVX_EXPORT extern const int64_t qlk_web_max_concurrent;
QVX_EXPORT extern const int64_t qlk_max_empty_message_before_exit;
QVX_EXPORT extern const double qlk_web_timeout_interval;  // seconds
QVX_EXPORT extern const double qlk_launch_client_timeout_interval;  // seconds

// Time-stamp keys; most are the time-stamp writer's own keys.
QVX_EXPORT extern const char* const qlk_jmt_key_gpc_start_work_time;
QVX_EXPORT extern const char* const qlk_jmt_key_check_extension;
QVX_EXPORT extern const char* const qlk_jmt_key_start_update_extension;
QVX_EXPORT extern const char* const qlk_jmt_key_finish_download_extension;
QVX_EXPORT extern const char* const qlk_jmt_key_finish_update_extension;
QVX_EXPORT extern const char* const qlk_jmt_key_extension_start_download_inifile;
QVX_EXPORT extern const char* const qlk_jmt_key_extension_finish_download_inifile;
QVX_EXPORT extern const char* const qlk_jmt_key_extension_start_update_file;
QVX_EXPORT extern const char* const qlk_jmt_key_extension_update_size;
QVX_EXPORT extern const char* const qlk_jmt_key_extension_finish_update_file;
QVX_EXPORT extern const char* const qlk_jmt_key_extension_try_launch_app;
QVX_EXPORT extern const char* const qlk_jmt_key_extension_success_launch_app;
QVX_EXPORT extern const char* const qlk_jmt_key_gpc_re_start_work_time;
QVX_EXPORT extern const char* const qlk_jmt_key_re_check_extension;
QVX_EXPORT extern const char* const qlk_jmt_key_after_self_update;

// Error domains.
QVX_EXPORT extern const char* const QLKCommonErrorDomain;
QVX_EXPORT extern const char* const QLKParamErrorDomain;
QVX_EXPORT extern const char* const QLKUserActionErrorDomain;
QVX_EXPORT extern const char* const QLKSecurityErrorDomain;
QVX_EXPORT extern const char* const QLKWebErrorDomain;
QVX_EXPORT extern const char* const QLK7zipErrorDomain;
QVX_EXPORT extern const char* const QLKPluginHostErrorDomain;
QVX_EXPORT extern const char* const QLKCommonPluginErrorDomain;

// Page error codes.
QVX_EXPORT extern const char* const QLKPageErrorCodeDownloadCancelled;
QVX_EXPORT extern const char* const QLKPageErrorCodeDownloadFailed;
QVX_EXPORT extern const char* const QLKPageErrorCodeOptionalUpdateFailed;
QVX_EXPORT extern const char* const QLKPageErrorCodeForcedUpdateFailed;
QVX_EXPORT extern const char* const QLKPageErrorCodeLaunchMeetingFailed;
QVX_EXPORT extern const char* const QLKPageErrorCodeAnotherMeetingInProgress;
}
