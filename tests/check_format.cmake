# Fails when a C++ source of the project is not formatted as .clang-format says.
file(GLOB_RECURSE sources RELATIVE ${ROOT}
  ${ROOT}/platform/*.h ${ROOT}/platform/*.cc ${ROOT}/automation/*.h ${ROOT}/automation/*.cc
  ${ROOT}/shell/*.h ${ROOT}/shell/*.cc ${ROOT}/service/*.h ${ROOT}/service/*.cc
  ${ROOT}/gateway/*.h ${ROOT}/gateway/*.cc
  ${ROOT}/tests/*.h ${ROOT}/tests/*.cc ${ROOT}/bench/*.h ${ROOT}/bench/*.cc)
execute_process(COMMAND ${CLANG_FORMAT} --dry-run -Werror ${sources}
                WORKING_DIRECTORY ${ROOT} RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "sources above are not formatted: run clang-format -i on them")
endif()
