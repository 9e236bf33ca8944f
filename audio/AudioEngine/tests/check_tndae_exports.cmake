# The engine library exports the fixed-point filters under their plain
# names; the sample-rate converter and the voice detector are the codec
# library's, never the engine's.
execute_process(COMMAND ${NM} -D --defined-only ${LIBRARY}
  OUTPUT_VARIABLE out RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "nm failed on ${LIBRARY}")
endif()
foreach(name bqInit bqProcess iircas5 log10_32 g_AETraceLevel CreateIClientTandorAgc DestroyIClientTandorAgc
             CreateITandorSSAmask DestroyITandorSSAmask)
  if(NOT out MATCHES " T ${name}\n" AND NOT out MATCHES " [BD] ${name}\n")
    message(FATAL_ERROR "${LIBRARY} does not export ${name}:\n${out}")
  endif()
endforeach()
if(out MATCHES "CtndResample|CTandorClientVad")
  message(FATAL_ERROR "${LIBRARY} exports its copy of the converter or detector:\n${out}")
endif()
if(out MATCHES "CBaseModule|CComPara|CBuffer_Module|CTandorAgc|CTNDAnalogAGC")
  message(FATAL_ERROR "${LIBRARY} exports pipeline internals:\n${out}")
endif()
if(NOT out MATCHES "CreateISpeedMInst" OR NOT out MATCHES "DeleteISpeedMInst")
  message(FATAL_ERROR "${LIBRARY} does not export the speed-processor factory:\n${out}")
endif()
# The caller turns device ids into descriptors through the enumerator by name.
foreach(name CreateDeviceEnumerator DestroyDeviceEnumerator
             _ZN22TNDDeviceEnumeratorMac26GetTNDAEDeviceIDByDeviceIDER13TndAEdeviceIDm)
  if(NOT out MATCHES " T ${name}\n")
    message(FATAL_ERROR "${LIBRARY} does not export ${name}:\n${out}")
  endif()
endforeach()
# The engine object's entry points, as plain C names.
foreach(name CreateAudioEngineInst DeleteAudioEngineInst SetAudioEngineTraceLevel)
  if(NOT out MATCHES " T ${name}\n")
    message(FATAL_ERROR "${LIBRARY} does not export ${name}:\n${out}")
  endif()
endforeach()
# The backend an engine's owner installs (a WAV device paced on its thread).
if(NOT out MATCHES " T _Z20TndAeSetAudioBackend")
  message(FATAL_ERROR "${LIBRARY} does not export TndAeSetAudioBackend:\n${out}")
endif()
