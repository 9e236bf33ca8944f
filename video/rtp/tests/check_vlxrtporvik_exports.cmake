# The video RTP library exports its free helpers and factories under plain
# names and its packet and coder classes; the session and RTCP stack
# classes (reached through the factories), its copies of the trace code and
# the mutex and the RTP library's time values stay inside.
execute_process(COMMAND ${NM} -D --defined-only ${LIBRARY}
  OUTPUT_VARIABLE out RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "nm failed on ${LIBRARY}")
endif()
foreach(name vlx_swap vlx_host_to_net_long vlx_net_to_host_short deployXorProcess random32 vlx_malloc
             vlx_malloc1 vlx_free GetRsModel RsMapRetain RsMapRelease gf_add gf_divide
             CreateVlxRTPSession DestroyVlxRTPSession CreateVlxRTCPStack DestroyVlxRTCPStack)
  if(NOT out MATCHES " T ${name}\n")
    message(FATAL_ERROR "${LIBRARY} does not export ${name}:\n${out}")
  endif()
endforeach()
foreach(class 13CVlxRtpPacket 13CRTPFECPacket 12CRTPRSPacket 6CRsFec 24CVlxRtpPacketForEncRsFEC)
  if(NOT out MATCHES "_ZN${class}")
    message(FATAL_ERROR "${LIBRARY} does not export ${class}:\n${out}")
  endif()
endforeach()
if(out MATCHES "7_time_t|8_timer_t|9CVlxTrace|9CVlxMutex|13CTextFormator|CMMRTPSession|13CVlxRTCPStack|_for_testing")
  message(FATAL_ERROR "${LIBRARY} exports a hidden helper:\n${out}")
endif()
