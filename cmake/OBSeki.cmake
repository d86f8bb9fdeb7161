# Shared build helpers.

set(OB_XDG_RUNTIME_DIR ${CMAKE_BINARY_DIR}/xdg-runtime)
file(MAKE_DIRECTORY ${OB_XDG_RUNTIME_DIR})
file(CHMOD ${OB_XDG_RUNTIME_DIR} DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)

# The ready data folder that `make run` starts the program in, and its
# pristine twin, written by the same steps into an emptied folder at every
# build. Tests and benchmarks build their folders from the pristine one: the
# folder the program runs in holds the user's own estimates and settings.
set(OB_DATA_DIR ${CMAKE_BINARY_DIR}/data CACHE INTERNAL "ready data folder")
set(OB_PRISTINE_DATA_DIR ${CMAKE_BINARY_DIR}/data-pristine CACHE INTERNAL "data folder as the build ships it")
file(MAKE_DIRECTORY ${OB_DATA_DIR} ${OB_PRISTINE_DATA_DIR})
set(OB_FIXTURES_DIR ${CMAKE_SOURCE_DIR}/tests/fixtures CACHE INTERNAL "test fixtures")

# ob_test(<name> SOURCES ... LIBS ... [LABELS ...] [TIMEOUT s])
# One GoogleTest executable, one CTest entry, run on the offscreen platform
# in a scratch folder of its own.
function(ob_test name)
  cmake_parse_arguments(T "" "TIMEOUT" "SOURCES;LIBS;LABELS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gmock GTest::gtest_main Threads::Threads)
  # Tests of the program's own code read the database layer's errors in the
  # event guard as the program does.
  if(T_LIBS MATCHES "ob_(foundation|estimate|frame|masters|gridwindow)")
    target_link_libraries(${name} PRIVATE ob_test_error_readers)
  endif()
  target_compile_definitions(${name} PRIVATE
    OB_FIXTURES_DIR="${OB_FIXTURES_DIR}"
    OB_BIN_DIR="${CMAKE_BINARY_DIR}/bin"
    OB_PRISTINE_DATA_DIR="${OB_PRISTINE_DATA_DIR}"
    OB_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
  set(work ${CMAKE_BINARY_DIR}/test-work/${name})
  file(MAKE_DIRECTORY ${work})
  add_test(NAME ${name} COMMAND ${name} WORKING_DIRECTORY ${work})
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 600)
  endif()
  set_tests_properties(${name} PROPERTIES
    TIMEOUT ${T_TIMEOUT}
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;XDG_RUNTIME_DIR=${OB_XDG_RUNTIME_DIR};LC_ALL=C.UTF-8;TZ=Asia/Tokyo")
  if(T_LABELS)
    set_tests_properties(${name} PROPERTIES LABELS "${T_LABELS}")
  endif()
endfunction()

# ob_bench(<name> SOURCES ... LIBS ...): a Google Benchmark executable, built
# with everything else, run by bench/run.sh, never by CTest.
function(ob_bench name)
  cmake_parse_arguments(B "" "" "SOURCES;LIBS" ${ARGN})
  if(NOT benchmark_FOUND)
    return()
  endif()
  add_executable(${name} ${B_SOURCES})
  target_link_libraries(${name} PRIVATE ${B_LIBS} benchmark::benchmark benchmark::benchmark_main Threads::Threads)
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
  target_compile_definitions(${name} PRIVATE
    OB_FIXTURES_DIR="${OB_FIXTURES_DIR}" OB_BIN_DIR="${CMAKE_BINARY_DIR}/bin" OB_PRISTINE_DATA_DIR="${OB_PRISTINE_DATA_DIR}")
endfunction()

# ob_fuzz(<name> SOURCES ... LIBS ... [DEPENDS targets...]): a libFuzzer
# target over a reader of outside bytes under AddressSanitizer and
# UndefinedBehaviorSanitizer, built only with clang and
# -DOB_FUZZ=ON (the scripts under tools/fuzz/ do that); other builds skip it.
option(OB_FUZZ "Build the libFuzzer targets (clang only)" OFF)
function(ob_fuzz name)
  cmake_parse_arguments(F "" "" "SOURCES;LIBS;DEPENDS" ${ARGN})
  if(NOT OB_FUZZ OR NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    return()
  endif()
  add_executable(${name} ${F_SOURCES})
  target_link_libraries(${name} PRIVATE ${F_LIBS})
  # AddressSanitizer and UndefinedBehaviorSanitizer, undefined behaviour
  # ending the run like a crash (its input saved).
  target_compile_options(${name} PRIVATE -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined)
  target_link_options(${name} PRIVATE -fsanitize=fuzzer,address,undefined)
  if(F_DEPENDS)
    add_dependencies(${name} ${F_DEPENDS})
  endif()
endfunction()

# ob_data_step(<name> COMMAND ... [DEPENDS targets...])
# Adds one step to the `data` target, which prepares the ready data folder
# ${OB_DATA_DIR}. Steps run in the order they are added. The same command,
# with ${OB_DATA_DIR} in its arguments read as ${OB_PRISTINE_DATA_DIR},
# writes the pristine folder.
function(ob_data_step name)
  cmake_parse_arguments(S "" "" "COMMAND;DEPENDS" ${ARGN})
  add_custom_target(data_${name}
    COMMAND ${S_COMMAND}
    WORKING_DIRECTORY ${OB_DATA_DIR}
    VERBATIM)
  string(REPLACE "${OB_DATA_DIR}" "${OB_PRISTINE_DATA_DIR}" pristine "${S_COMMAND}")
  add_custom_target(pristine_${name}
    COMMAND ${pristine}
    WORKING_DIRECTORY ${OB_PRISTINE_DATA_DIR}
    VERBATIM)
  if(S_DEPENDS)
    add_dependencies(data_${name} ${S_DEPENDS})
    add_dependencies(pristine_${name} ${S_DEPENDS})
  endif()
  set_property(GLOBAL APPEND PROPERTY OB_DATA_STEPS ${name})
endfunction()

function(ob_finish_data_target)
  get_property(steps GLOBAL PROPERTY OB_DATA_STEPS)
  add_custom_target(data ALL)
  # The pristine folder starts empty each time, so that nothing but what the
  # steps write is in it.
  add_custom_target(pristine_empty
    COMMAND ${CMAKE_COMMAND} -E rm -rf ${OB_PRISTINE_DATA_DIR}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${OB_PRISTINE_DATA_DIR}
    VERBATIM)
  foreach(kind data pristine)
    set(prev "")
    if(kind STREQUAL "pristine")
      set(prev pristine_empty)
    endif()
    foreach(s ${steps})
      if(prev)
        add_dependencies(${kind}_${s} ${prev})
      endif()
      set(prev ${kind}_${s})
    endforeach()
    if(prev)
      add_dependencies(data ${prev})
    endif()
  endforeach()
endfunction()
