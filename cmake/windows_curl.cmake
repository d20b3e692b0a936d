# libcurl for the Windows modules: a static library built from Debian's curl
# source package by scripts/build-windows-curl.sh (HTTP and HTTPS over
# Windows' Schannel; nothing to ship beside the modules). It is built once per
# cross build folder, on the first configure, and kept there.
set(HUEDIAL_WINDOWS_CURL_DIR ${CMAKE_BINARY_DIR}/third_party/curl)
set(huedial_windows_curl_library ${HUEDIAL_WINDOWS_CURL_DIR}/lib/libcurl.a)
if(NOT EXISTS ${huedial_windows_curl_library} OR NOT EXISTS ${HUEDIAL_WINDOWS_CURL_DIR}/SOURCE
   OR NOT EXISTS ${HUEDIAL_WINDOWS_CURL_DIR}/COPYING)
  message(STATUS "Building libcurl for Windows into ${HUEDIAL_WINDOWS_CURL_DIR}")
  execute_process(
    COMMAND bash ${CMAKE_SOURCE_DIR}/scripts/build-windows-curl.sh ${HUEDIAL_WINDOWS_CURL_DIR}
            ${CMAKE_C_COMPILER} ${CMAKE_AR}
    RESULT_VARIABLE huedial_curl_built)
  if(NOT huedial_curl_built EQUAL 0)
    message(FATAL_ERROR "libcurl for Windows could not be built (scripts/build-windows-curl.sh)")
  endif()
endif()
file(STRINGS ${HUEDIAL_WINDOWS_CURL_DIR}/SOURCE huedial_curl_source LIMIT_COUNT 1)
message(STATUS "libcurl: ${huedial_curl_source}")
# The version and the licence the release names (cmake/release.cmake).
string(REGEX REPLACE "^curl ([^ ]+) .*" "\\1" HUEDIAL_WINDOWS_CURL_VERSION "${huedial_curl_source}")
set(HUEDIAL_WINDOWS_CURL_COPYING ${HUEDIAL_WINDOWS_CURL_DIR}/COPYING)

# The same target name as on Linux. Schannel and the Windows SSPI need
# crypt32 and the system's security calls; sockets come from ws2_32.
add_library(CURL::libcurl STATIC IMPORTED)
set_target_properties(CURL::libcurl PROPERTIES
  IMPORTED_LOCATION ${huedial_windows_curl_library}
  INTERFACE_INCLUDE_DIRECTORIES ${HUEDIAL_WINDOWS_CURL_DIR}/include
  INTERFACE_COMPILE_DEFINITIONS CURL_STATICLIB
  INTERFACE_LINK_LIBRARIES "ws2_32;crypt32;bcrypt")
