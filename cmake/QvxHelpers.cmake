# Helpers every component's CMakeLists.txt uses; see docs/building.md.
#
#   qvx_library(NAME [STATIC|SHARED] SOURCES ... [DEPS ...] [PUBLIC_DEPS ...])
#   qvx_bundle(NAME SOURCES ... IDENTIFIER id [VERSION v] EXPORTS sym ... [DEPS ...] [RESOURCES f ...]
#              [OUTPUT_DIR dir])
#   qvx_executable(NAME SOURCES ... [DEPS ...] [NOT_IN_APP])
#   qvx_test(NAME SOURCES ... [DEPS ...] [LABELS l ...] [THREAD_TESTS Suite.Name|Suite.* ...])
#            (tests get QVX_APP_DIR in their environment; a binary labelled
#            "threads" also joins the target threads_tests, which the
#            ThreadSanitizer build of scripts/test builds and runs;
#            THREAD_TESTS: only the tests named get the label "threads", in
#            a binary where a few tests start threads to check a lock; the
#            main of platform/base/testing/test_main.cc ends a test that
#            runs past QVX_TEST_TIME_LIMIT seconds, 270 by default, with
#            every thread's stack)
#   qvx_benchmark(NAME SOURCES ... [DEPS ...])
#   qvx_fuzz(NAME SOURCES ... [DEPS ...] [CORPUS dir] [SEED_TOOL target])
#
# Every target sees the repository root as its include root
# (#include "platform/base/run_loop.h").

include_guard(GLOBAL)
include(CMakeParseArguments)

macro(qvx_setup)
  set(QVX_APP_DIR ${CMAKE_BINARY_DIR}/app)
  file(MAKE_DIRECTORY ${QVX_APP_DIR})
  set(QVX_WARNINGS -Wall -Wextra)
  if(QVX_SANITIZE)
    add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
    add_link_options(-fsanitize=address,undefined)
  endif()
  if(QVX_TSAN)
    if(QVX_SANITIZE OR QVX_FUZZ)
      message(FATAL_ERROR "QVX_TSAN cannot be combined with QVX_SANITIZE or QVX_FUZZ")
    endif()
    add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
    add_link_options(-fsanitize=thread)
  endif()
  if(QVX_FUZZ)
    if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
      message(FATAL_ERROR "QVX_FUZZ needs clang")
    endif()
    # Undefined behaviour stops the target, so it is a finding rather than a
    # line in the log.
    add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer
                        -fno-sanitize-recover=all)
    add_link_options(-fsanitize=address,undefined)
  endif()
  # The test builds keep line tables only (enough for sanitizer reports and
  # backtraces), compressed: with full debug info the three test builds
  # outgrow the disk of a test machine, and several working trees at once
  # outgrow it even with line tables alone.
  if(QVX_SANITIZE OR QVX_TSAN OR QVX_FUZZ)
    add_compile_options(-gz)
    add_link_options(-gz)
    foreach(lang C CXX)
      foreach(cfg DEBUG RELWITHDEBINFO)
        string(REGEX REPLACE "(^| )-g( |$)" "\\1-g1\\2" CMAKE_${lang}_FLAGS_${cfg} "${CMAKE_${lang}_FLAGS_${cfg}}")
      endforeach()
    endforeach()
  endif()
  if(QVX_TESTS)
    enable_testing()
    find_package(GTest REQUIRED)
    include(GoogleTest)
    # Every test program's main: GoogleTest's with a watchdog over each test.
    add_library(qvx_test_main STATIC EXCLUDE_FROM_ALL ${PROJECT_SOURCE_DIR}/platform/base/testing/test_main.cc)
    target_compile_options(qvx_test_main PRIVATE ${QVX_WARNINGS})
    target_link_libraries(qvx_test_main PUBLIC GTest::gmock GTest::gtest Threads::Threads)
  endif()
  if(QVX_BENCH)
    find_package(benchmark QUIET)
    if(NOT benchmark_FOUND)
      set(QVX_BENCH OFF)
    endif()
  endif()
  find_package(PkgConfig REQUIRED)
  if(QVX_SANITIZE OR QVX_FUZZ)
    # The leak suppressions file, as a string literal the defaults return.
    set(supp ${PROJECT_SOURCE_DIR}/scripts/lsan.supp)
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${supp})
    file(READ ${supp} supp_text)
    file(CONFIGURE OUTPUT ${CMAKE_BINARY_DIR}/sanitizer_defaults/qvx_lsan_suppressions.inc
         CONTENT "R\"qvxsupp(${supp_text})qvxsupp\"\n" @ONLY)
    # The undefined-behaviour suppressions have no built-in form: the defaults
    # name a copy of the file in the build tree.
    configure_file(${PROJECT_SOURCE_DIR}/scripts/ubsan.supp
                   ${CMAKE_BINARY_DIR}/sanitizer_defaults/ubsan.supp COPYONLY)
    set_property(SOURCE ${PROJECT_SOURCE_DIR}/cmake/sanitizer_defaults.cc APPEND PROPERTY
                 COMPILE_DEFINITIONS QVX_UBSAN_SUPPRESSIONS="${CMAKE_BINARY_DIR}/sanitizer_defaults/ubsan.supp")
    add_library(qvx_sanitizer_defaults OBJECT ${PROJECT_SOURCE_DIR}/cmake/sanitizer_defaults.cc)
    add_library(qvx_sanitizer_defaults_alloc_may_fail OBJECT ${PROJECT_SOURCE_DIR}/cmake/sanitizer_defaults.cc)
    target_compile_definitions(qvx_sanitizer_defaults_alloc_may_fail PRIVATE QVX_ALLOC_MAY_FAIL)
    foreach(t qvx_sanitizer_defaults qvx_sanitizer_defaults_alloc_may_fail)
      target_include_directories(${t} PRIVATE ${CMAKE_BINARY_DIR}/sanitizer_defaults)
    endforeach()
  endif()
  add_custom_target(fuzz_all)
  add_custom_target(threads_tests)
  # Everything in the application folder, and nothing else: what playing needs.
  add_custom_target(app)
endmacro()

function(_qvx_common target)
  target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR})
  target_compile_options(${target} PRIVATE ${QVX_WARNINGS})
endfunction()

# What every executable gets on top: in a sanitized build, the sanitizer's
# defaults (ALLOC_MAY_FAIL as a second argument: those of qvx_fuzz's option).
function(_qvx_executable_common target)
  _qvx_common(${target})
  set(defaults qvx_sanitizer_defaults)
  if(ARGV1 STREQUAL "ALLOC_MAY_FAIL")
    set(defaults qvx_sanitizer_defaults_alloc_may_fail)
  endif()
  if(TARGET ${defaults})
    target_sources(${target} PRIVATE $<TARGET_OBJECTS:${defaults}>)
  endif()
endfunction()

function(qvx_library name)
  cmake_parse_arguments(A "STATIC;SHARED;INTERFACE" "" "SOURCES;DEPS;PUBLIC_DEPS;EXPORT_NAMESPACES" ${ARGN})
  if(A_INTERFACE)
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} INTERFACE ${A_DEPS} ${A_PUBLIC_DEPS})
    return()
  endif()
  if(A_SHARED)
    add_library(${name} SHARED ${A_SOURCES})
    set_target_properties(${name} PROPERTIES LIBRARY_OUTPUT_DIRECTORY ${QVX_APP_DIR})
    add_dependencies(app ${name})
    if(A_EXPORT_NAMESPACES)
      # A C++ layer shared by the launcher and every bundle (one run loop,
      # one bundle registry per process): everything in the named
      # namespaces leaves the library, nothing else does.
      set(map ${CMAKE_CURRENT_BINARY_DIR}/${name}.exports.map)
      set(body "{\n  global:\n")
      foreach(ns ${A_EXPORT_NAMESPACES})
        string(LENGTH ${ns} len)
        # Mangled prefixes: functions and members, const members, typeinfo,
        # typeinfo names, vtables, guards and thread-local wrappers.
        foreach(prefix _ZN _ZNK _ZTIN _ZTSN _ZTVN _ZGVN _ZTHN _ZTWN)
          string(APPEND body "    ${prefix}${len}${ns}*;\n")
        endforeach()
      endforeach()
      string(APPEND body "  local: *;\n};\n")
      file(GENERATE OUTPUT ${map} CONTENT "${body}")
      target_link_options(${name} PRIVATE "LINKER:--version-script=${map}")
      set_property(TARGET ${name} APPEND PROPERTY LINK_DEPENDS ${map})
    else()
      set_target_properties(${name} PROPERTIES
        C_VISIBILITY_PRESET hidden CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON)
    endif()
  else()
    add_library(${name} STATIC ${A_SOURCES})
    # Static code linked into bundles must not leak symbols out of them.
    set_target_properties(${name} PROPERTIES
      C_VISIBILITY_PRESET hidden CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON)
  endif()
  _qvx_common(${name})
  target_link_libraries(${name} PRIVATE ${A_DEPS} PUBLIC ${A_PUBLIC_DEPS})
endfunction()

# A plug-in bundle: NAME.bundle/{NAME.so, Info.plist, Resources/} in the
# application folder (or OUTPUT_DIR). Only the names under EXPORTS that the
# source marks QVX_EXPORT (platform/base/export.h) leave the shared object.
function(qvx_bundle name)
  cmake_parse_arguments(A "" "IDENTIFIER;VERSION;OUTPUT_DIR" "SOURCES;DEPS;EXPORTS;RESOURCES" ${ARGN})
  if(NOT A_IDENTIFIER)
    set(A_IDENTIFIER "com.qvx.${name}")
  endif()
  if(NOT A_VERSION)
    set(A_VERSION "1.0.0")
  endif()
  if(NOT A_OUTPUT_DIR)
    set(A_OUTPUT_DIR ${QVX_APP_DIR})
  endif()
  set(bundle_dir ${A_OUTPUT_DIR}/${name}.bundle)
  add_library(${name} MODULE ${A_SOURCES})
  if(A_OUTPUT_DIR STREQUAL QVX_APP_DIR)
    add_dependencies(app ${name})
  endif()
  set_target_properties(${name} PROPERTIES
    PREFIX "" SUFFIX ".so"
    BUILD_RPATH "$ORIGIN/.." INSTALL_RPATH "$ORIGIN/.."
    LIBRARY_OUTPUT_DIRECTORY ${bundle_dir}
    C_VISIBILITY_PRESET hidden CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON)
  _qvx_common(${name})
  target_link_libraries(${name} PRIVATE ${A_DEPS})

  set(map ${CMAKE_CURRENT_BINARY_DIR}/${name}.exports.map)
  set(body "{\n  global:\n")
  foreach(sym ${A_EXPORTS})
    string(APPEND body "    ${sym};\n")
  endforeach()
  string(APPEND body "  local: *;\n};\n")
  file(GENERATE OUTPUT ${map} CONTENT "${body}")
  target_link_options(${name} PRIVATE "LINKER:--version-script=${map}")
  # clang links the sanitizer runtime into the executable only, so a
  # sanitized bundle leaves those symbols for the loader to resolve.
  if(NOT (CMAKE_CXX_COMPILER_ID STREQUAL "Clang" AND (QVX_SANITIZE OR QVX_FUZZ)))
    target_link_options(${name} PRIVATE "LINKER:--no-undefined")
  endif()
  set_property(TARGET ${name} APPEND PROPERTY LINK_DEPENDS ${map})

  set(QVX_BUNDLE_NAME ${name})
  set(QVX_BUNDLE_IDENTIFIER ${A_IDENTIFIER})
  set(QVX_BUNDLE_VERSION ${A_VERSION})
  set(info_in ${CMAKE_CURRENT_BINARY_DIR}/${name}.Info.plist)
  configure_file(${PROJECT_SOURCE_DIR}/cmake/Info.plist.in ${info_in} @ONLY)
  # Info.plist and the resources are build outputs of their own, so a
  # removed application folder or an edited resource is refreshed by the
  # next build.
  set(bundle_files ${bundle_dir}/Info.plist)
  add_custom_command(OUTPUT ${bundle_dir}/Info.plist
    COMMAND ${CMAKE_COMMAND} -E make_directory ${bundle_dir}/Resources
    COMMAND ${CMAKE_COMMAND} -E copy_if_different ${info_in} ${bundle_dir}/Info.plist
    DEPENDS ${info_in} VERBATIM)
  foreach(res ${A_RESOURCES})
    get_filename_component(res_abs ${res} ABSOLUTE)
    get_filename_component(res_name ${res} NAME)
    set(res_out ${bundle_dir}/Resources/${res_name})
    add_custom_command(OUTPUT ${res_out}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${bundle_dir}/Resources
      COMMAND ${CMAKE_COMMAND} -E copy_if_different ${res_abs} ${res_out}
      DEPENDS ${res_abs} VERBATIM)
    list(APPEND bundle_files ${res_out})
  endforeach()
  add_custom_target(${name}_bundle_files DEPENDS ${bundle_files})
  add_dependencies(${name} ${name}_bundle_files)
  set_property(TARGET ${name} PROPERTY QVX_BUNDLE_DIR ${bundle_dir})
endfunction()

function(qvx_executable name)
  cmake_parse_arguments(A "NOT_IN_APP" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${A_SOURCES})
  _qvx_executable_common(${name})
  target_link_libraries(${name} PRIVATE ${A_DEPS})
  if(NOT A_NOT_IN_APP)
    set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${QVX_APP_DIR}
      BUILD_RPATH "$ORIGIN" INSTALL_RPATH "$ORIGIN")
    add_dependencies(app ${name})
  endif()
endfunction()

function(qvx_test name)
  if(NOT QVX_TESTS OR QVX_FUZZ)
    return()
  endif()
  cmake_parse_arguments(A "" "WHOLE_SHARDS" "SOURCES;DEPS;LABELS;THREAD_TESTS" ${ARGN})
  add_executable(${name} ${A_SOURCES})
  _qvx_executable_common(${name})
  target_link_libraries(${name} PRIVATE ${A_DEPS} qvx_test_main)
  # gtest_discover_tests keeps only the first entry of a list-valued
  # property, so tests get exactly one variable: the application folder.
  set(props ENVIRONMENT "QVX_APP_DIR=${QVX_APP_DIR}")
  # What the binary's tests share with their neighbours on the machine.
  set(shared)
  if("threads" IN_LIST A_LABELS OR A_THREAD_TESTS)
    add_dependencies(threads_tests ${name})
  endif()
  # The sound tests share one null sink (two playing at once hear each
  # other), and their streams are real time: a loaded machine starves them.
  if("sound" IN_LIST A_LABELS)
    list(APPEND shared RUN_SERIAL TRUE)
  endif()
  # The print listener's port is fixed (the queue's device names it): one
  # test that listens on it at a time.
  if("print_port" IN_LIST A_LABELS)
    list(APPEND shared RESOURCE_LOCK print_port)
  endif()
  # The progress window's notifications have fixed names on the session
  # bus: one test that posts or observes them at a time.
  if("tandor_bus" IN_LIST A_LABELS)
    list(APPEND shared RESOURCE_LOCK tandor_bus)
  endif()
  # Each test alone (for -R and the labelled runs)...
  list(APPEND props ${shared})
  gtest_discover_tests(${name}
    DISCOVERY_MODE PRE_TEST
    WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}
    PROPERTIES ${props})
  # ...labelled "single" and the binary's labels once they are discovered:
  # a list-valued property does not survive the discovery's own arguments.
  set(labels_file ${CMAKE_CURRENT_BINARY_DIR}/${name}_labels.cmake)
  # THREAD_TESTS as one pattern: a dot is a dot, a star any rest of a name.
  set(thread_pattern "")
  foreach(t ${A_THREAD_TESTS})
    string(REPLACE "." "[.]" t "${t}")
    string(REPLACE "*" ".*" t "${t}")
    string(APPEND thread_pattern "|${t}")
  endforeach()
  file(WRITE ${labels_file}
    "foreach(t IN LISTS ${name}_TESTS)\n"
    "  set(labels \"single;${A_LABELS}\")\n")
  if(thread_pattern)
    string(SUBSTRING "${thread_pattern}" 1 -1 thread_pattern)
    file(APPEND ${labels_file}
      "  if(t MATCHES \"^(${thread_pattern})$\")\n"
      "    list(APPEND labels threads)\n"
      "  endif()\n")
  endif()
  file(APPEND ${labels_file}
    "  set_tests_properties(\"\${t}\" PROPERTIES LABELS \"\${labels}\")\n"
    "endforeach()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${labels_file})
  # ...and the whole binary in one process in a shuffled order, so a test
  # that leans on what another left behind fails. The seed is printed;
  # --gtest_random_seed=N with --gtest_shuffle repeats an order.
  # WHOLE_SHARDS N: a binary of long tests runs as N such processes side by
  # side, each a shuffled share of its tests.
  if(NOT A_WHOLE_SHARDS OR A_WHOLE_SHARDS LESS 2)
    add_test(NAME ${name}.whole
      COMMAND ${name} --gtest_shuffle --gtest_random_seed=0
      WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
    set_tests_properties(${name}.whole PROPERTIES
      ENVIRONMENT "QVX_APP_DIR=${QVX_APP_DIR}" LABELS whole TIMEOUT 1800 ${shared})
    return()
  endif()
  math(EXPR last "${A_WHOLE_SHARDS} - 1")
  foreach(i RANGE ${last})
    add_test(NAME ${name}.whole.${i}
      COMMAND ${name} --gtest_shuffle --gtest_random_seed=0
      WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
    set_tests_properties(${name}.whole.${i} PROPERTIES
      ENVIRONMENT "QVX_APP_DIR=${QVX_APP_DIR};GTEST_TOTAL_SHARDS=${A_WHOLE_SHARDS};GTEST_SHARD_INDEX=${i}"
      LABELS whole TIMEOUT 1800 ${shared})
  endforeach()
endfunction()

function(qvx_benchmark name)
  if(NOT QVX_BENCH OR QVX_FUZZ)
    return()
  endif()
  cmake_parse_arguments(A "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${A_SOURCES})
  _qvx_executable_common(${name})
  target_link_libraries(${name} PRIVATE ${A_DEPS} benchmark::benchmark_main)
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
endfunction()

# A libFuzzer target. Its ctest entry runs it over its seed corpus once, and
# for a few thousand mutations, so the target never rots. A SEED_TOOL
# target, when given, is run first with the corpus folder as its argument.
# ALLOC_MAY_FAIL: the code under test checks its allocations (an outside
# library sizing buffers from its input), so a failed one is its answer:
# one over 1 GiB fails instead of stopping the run. The option is built into
# the target, so the ctest entry, scripts/fuzz and a run by hand all get it.
# Every target also carries the leak suppressions of scripts/lsan.supp.
function(qvx_fuzz name)
  if(NOT QVX_FUZZ)
    return()
  endif()
  cmake_parse_arguments(A "ALLOC_MAY_FAIL" "CORPUS;SEED_TOOL" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${A_SOURCES})
  if(A_ALLOC_MAY_FAIL)
    _qvx_executable_common(${name} ALLOC_MAY_FAIL)
  else()
    _qvx_executable_common(${name})
  endif()
  target_link_libraries(${name} PRIVATE ${A_DEPS})
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/fuzz)
  add_dependencies(fuzz_all ${name})
  set(corpus ${CMAKE_BINARY_DIR}/fuzz/${name}_corpus)
  set(cmds "")
  if(A_CORPUS)
    get_filename_component(src_corpus ${A_CORPUS} ABSOLUTE)
    string(APPEND cmds "cp -r '${src_corpus}/.' '${corpus}/' && ")
  endif()
  if(A_SEED_TOOL)
    # Built with the target: a campaign of one target seeds its corpus too.
    add_dependencies(${name} ${A_SEED_TOOL})
    string(APPEND cmds "'$<TARGET_FILE:${A_SEED_TOOL}>' '${corpus}' && ")
  endif()
  add_test(NAME fuzz.${name}
    COMMAND sh -c "rm -rf '${corpus}' && mkdir -p '${corpus}' && ${cmds}'$<TARGET_FILE:${name}>' -runs=4000 -max_total_time=20 '${corpus}'")
  set_tests_properties(fuzz.${name} PROPERTIES LABELS fuzz)
endfunction()

# Seed tools run as part of the fuzz build only.
function(qvx_seed_tool name)
  if(NOT QVX_FUZZ)
    return()
  endif()
  cmake_parse_arguments(A "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${A_SOURCES})
  _qvx_executable_common(${name})
  target_link_libraries(${name} PRIVATE ${A_DEPS})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/fuzz)
endfunction()

# Window tests on a virtual display of their own: the wrapper starts one and
# waits until it answers before the test binary opens its first window.
find_program(XVFB_RUN xvfb-run)
find_program(XDPYINFO xdpyinfo)
if(XVFB_RUN AND XDPYINFO)
  set(QVX_VIRTUAL_DISPLAY ${PROJECT_SOURCE_DIR}/scripts/virtual-display)
endif()
