# Installs the build into a scratch prefix, checks that the program, its web extension, its
# desktop files and the automation package land, then builds the example against the installed
# package and runs it.
set(prefix ${BUILD}/install-check)
file(REMOVE_RECURSE ${prefix})
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD} --prefix ${prefix}
                RESULT_VARIABLE result OUTPUT_QUIET)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "cmake --install failed")
endif()
foreach(file bin/zelvanowap bin/wapgate share/applications/zelvanowap.desktop
             share/icons/hicolor/scalable/apps/zelvanowap.svg share/man/man1/zelvanowap.1
             include/zelvanowap/automation/page_automation.h
             include/zelvanowap/platform/dispatch_object.h)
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

foreach(pattern lib*/libzelvanowap-automation.so lib*/cmake/Zelvanowap/ZelvanowapConfig.cmake
                lib*/pkgconfig/zelvanowap-automation.pc)
  file(GLOB found ${prefix}/${pattern})
  if(NOT found)
    message(FATAL_ERROR "not installed: ${pattern}")
  endif()
endforeach()

# The pkg-config file names the installed library and headers.
file(GLOB pc_dir ${prefix}/lib*/pkgconfig)
set(ENV{PKG_CONFIG_PATH} ${pc_dir})
execute_process(COMMAND pkg-config --variable=includedir zelvanowap-automation
                RESULT_VARIABLE result OUTPUT_VARIABLE include_dir ERROR_VARIABLE errors
                OUTPUT_STRIP_TRAILING_WHITESPACE)
execute_process(COMMAND pkg-config --libs zelvanowap-automation OUTPUT_VARIABLE libs)
file(REAL_PATH "${include_dir}" include_dir)
if(NOT result EQUAL 0 OR NOT include_dir STREQUAL "${prefix}/include/zelvanowap"
   OR NOT libs MATCHES "-lzelvanowap-automation")
  message(FATAL_ERROR "pkg-config: ${include_dir} ${libs}${errors}")
endif()

set(example ${BUILD}/install-check-example)
file(REMOVE_RECURSE ${example})
execute_process(COMMAND ${CMAKE_COMMAND} -S ${EXAMPLES} -B ${example} -G ${GENERATOR}
                        -DCMAKE_PREFIX_PATH=${prefix}
                RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(result EQUAL 0)
  execute_process(COMMAND ${CMAKE_COMMAND} --build ${example}
                  RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
endif()
if(NOT result EQUAL 0)
  message(FATAL_ERROR "the example does not build against the package:\n${output}")
endif()
execute_process(COMMAND ${example}/drive_page TIMEOUT 60
                RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE errors)
if(NOT result EQUAL 0 OR NOT output MATCHES "links: 2" OR NOT output MATCHES ": Second page")
  message(FATAL_ERROR "the example failed (${result}):\n${output}${errors}")
endif()
file(REMOVE_RECURSE ${prefix} ${example})
