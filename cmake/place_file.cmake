# Puts SOURCE at TARGET as the data tools put their files in place: through
# a temporary file beside TARGET and one rename, and only when the bytes
# differ, so that a folder the program runs in never sees a half-written
# file and an unchanged one keeps its inode and its time.
#   cmake -DSOURCE=<file> -DTARGET=<file> -P place_file.cmake
if(NOT EXISTS "${SOURCE}")
  message(FATAL_ERROR "${SOURCE}: no such file")
endif()
if(EXISTS "${TARGET}")
  execute_process(COMMAND "${CMAKE_COMMAND}" -E compare_files "${SOURCE}" "${TARGET}" RESULT_VARIABLE differs)
  if(differs EQUAL 0)
    return()
  endif()
endif()
set(temp "${TARGET}.new")
file(REMOVE "${temp}")
file(COPY_FILE "${SOURCE}" "${temp}")
file(RENAME "${temp}" "${TARGET}")
