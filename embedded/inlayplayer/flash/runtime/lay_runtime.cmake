# Lays the Flash runtime's script, and its ActionScript 3 libraries into a
# builtins folder beside it, into the bundle's resources when scripts/setup
# has installed them, and takes stale copies away when it has not (the
# object then shows its notice). Run on every build, as setup may run
# after the build folder was configured.
#   cmake -DRUNTIME=<installed script> -DLIBRARIES=<installed builtins folder>
#         -DOUT=<bundle Resources/file> -P lay_runtime.cmake
set(library_names builtin.abc playerglobal.abcs playerglobal.json avmplus.abc)
get_filename_component(out_dir "${OUT}" DIRECTORY)
if(EXISTS "${RUNTIME}")
  file(MAKE_DIRECTORY "${out_dir}")
  file(COPY_FILE "${RUNTIME}" "${OUT}" ONLY_IF_DIFFERENT)
elseif(EXISTS "${OUT}")
  file(REMOVE "${OUT}")
endif()
foreach(name ${library_names})
  if(EXISTS "${RUNTIME}" AND EXISTS "${LIBRARIES}/${name}")
    file(MAKE_DIRECTORY "${out_dir}/builtins")
    file(COPY_FILE "${LIBRARIES}/${name}" "${out_dir}/builtins/${name}" ONLY_IF_DIFFERENT)
  elseif(EXISTS "${out_dir}/builtins/${name}")
    file(REMOVE "${out_dir}/builtins/${name}")
  endif()
endforeach()
