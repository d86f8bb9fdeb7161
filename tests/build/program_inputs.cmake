# What `make run` builds (the target `program`): the program, the object
# library it loads and the data folder's tools, and no source of a test or
# a benchmark.
execute_process(COMMAND ${NINJA} -C ${BUILD} -t inputs program
                OUTPUT_VARIABLE inputs RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "ninja cannot list the inputs of the target program")
endif()
string(REPLACE "\n" ";" inputs "${inputs}")
foreach(needed "${SOURCE}/app/frame/main.cpp" "${SOURCE}/reportkit/objects/" "${SOURCE}/tools/report_templates/main.cpp"
               "${SOURCE}/tools/settings_data/main.cpp" "${SOURCE}/tools/template_db/main.cpp")
  set(found FALSE)
  foreach(i ${inputs})
    string(FIND "${i}" "${needed}" at)
    if(at EQUAL 0)
      set(found TRUE)
    endif()
  endforeach()
  if(NOT found)
    message(FATAL_ERROR "the program target does not build ${needed}")
  endif()
endforeach()
foreach(i ${inputs})
  if(i MATCHES "^${SOURCE}/(tests|bench)/")
    message(FATAL_ERROR "the program target builds ${i}")
  endif()
endforeach()
