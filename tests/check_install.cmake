# Installs the build into a scratch prefix and checks that the program, its web extension and its
# desktop files land.
set(prefix ${BUILD}/install-check)
file(REMOVE_RECURSE ${prefix})
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD} --prefix ${prefix}
                RESULT_VARIABLE result OUTPUT_QUIET)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "cmake --install failed")
endif()
foreach(file bin/zelvanowap share/applications/zelvanowap.desktop
             share/icons/hicolor/scalable/apps/zelvanowap.svg)
  if(NOT EXISTS ${prefix}/${file})
    message(FATAL_ERROR "not installed: ${file}")
  endif()
endforeach()
# The web extension that every web process loads for the page agent's channel.
file(GLOB_RECURSE extension ${prefix}/libzelvanowap-web-extension.so)
list(FILTER extension INCLUDE REGEX "/zelvanowap/web-extensions/")
if(NOT extension)
  message(FATAL_ERROR "not installed: the web extension")
endif()
file(REMOVE_RECURSE ${prefix})
