# The engine library exports its entry points under plain names and keeps
# its classes, and its copy of the base kit, to itself.
execute_process(COMMAND ${NM} -D --defined-only ${LIBRARY}
  OUTPUT_VARIABLE out RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "nm failed on ${LIBRARY}")
endif()
foreach(name VlxInit VlxUninit VlxInitThreadContext VlxUninitThreadContext VlxCreateEngine VlxSetExternalTraceSink
             VlxCreateVideoCropper VlxCreateVideoColorspaceConverter VlxCreateVideoRenderer VlxCreateVideoCapEngine
             VlxCreateEnumVideoCapDevice VlxCreateVideoCapDevicesNotifier VlxCreateEncodeController
             VlxCreatePerformanceAuditor VlxCreateStaticPerformanceController VlxCreateNetworkProber VlxCreateAudioRenderer
             VlxDestroyAudioRenderer VlxDisplayReconfigurationCallBack ConvertPixMaptoRGB ConvertRGBtoPixMap
             g722_reset_encoder g722_encode g722_reset_decoder g722_decode
             InitializeCriticalSection EnterCriticalSection LeaveCriticalSection DeleteCriticalSection)
  if(NOT out MATCHES " T ${name}\n")
    message(FATAL_ERROR "${LIBRARY} does not export ${name}:\n${out}")
  endif()
endforeach()
# The capture library's capability keys and settings flag.
foreach(name kVlxAVVideoCapabilityFormatKey kVlxAVVideoCapabilityWidthKey kVlxAVVideoCapabilityHeightKey
             kVlxAVVideoCapabilityMinFPSKey kVlxAVVideoCapabilityMaxFPSKey g_inSettingFlag)
  if(NOT out MATCHES " [BDR] ${name}\n")
    message(FATAL_ERROR "${LIBRARY} does not export ${name}:\n${out}")
  endif()
endforeach()
if(NOT out MATCHES " [BD] g_pVlxVideoSampleAllocator\n")
  message(FATAL_ERROR "${LIBRARY} does not export g_pVlxVideoSampleAllocator:\n${out}")
endif()
# The notification names the render views post and observe.
foreach(name kSVCOpenGLViewFullSceenMouseDownNotification kSVCOpenGLViewFullSceenMouseUpNotification
             kSVCOpenGLViewFullSceenMouseMovedNotification kSVCOpenGLViewFullSceenKeyDownNotification
             AVOpenGLViewEnterCrashSectionNotification AVOpenGLViewLeaveCrashSectionNoticiation
             SVCapplicationShouldHandleReopenNotification TndOpenGLSuperviewWillBeRemoved
             TndOpenGLSuperviewHideStateWillChangeHide TndOpenGLSuperviewHideStateWillChangeShow
             TndOpenGLNeedsRecoverBackground TndDisplayReconfigurationNotification)
  if(NOT out MATCHES " [BDR] ${name}\n")
    message(FATAL_ERROR "${LIBRARY} does not export ${name}:\n${out}")
  endif()
endforeach()
if(out MATCHES "CVlx|CDelivererMgr|CYwUnknown|InitDecodeModule|CTextFormator|RtpMonitor")
  message(FATAL_ERROR "${LIBRARY} exports internals:\n${out}")
endif()
