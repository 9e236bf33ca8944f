# Lays the Flash runtime's script into the bundle's resources when
# scripts/setup has installed it, and takes a stale copy away when it has
# not (the object then shows its notice). Run on every build, as setup may
# run after the build folder was configured.
#   cmake -DRUNTIME=<installed script> -DOUT=<bundle Resources/file> -P lay_runtime.cmake
if(EXISTS "${RUNTIME}")
  get_filename_component(out_dir "${OUT}" DIRECTORY)
  file(MAKE_DIRECTORY "${out_dir}")
  file(COPY_FILE "${RUNTIME}" "${OUT}" ONLY_IF_DIFFERENT)
elseif(EXISTS "${OUT}")
  file(REMOVE "${OUT}")
endif()
