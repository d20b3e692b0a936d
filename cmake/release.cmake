# The release a user downloads: both Windows plug-in files, the install text
# and the notices of the code of others the files hold, in one zip under the
# build folder.
#   cmake --build build-win32 --target huedial_release
#   -> build-win32/Huedial-<version>-win64.zip
# The plug-in files are the build's own (cmake/windows_modules.cmake: no
# debug information, which stays beside them as <file>.debug). The zip is
# packed with fixed dates and attributes, so the same files give the same
# bytes on any machine.
find_package(Python3 REQUIRED COMPONENTS Interpreter)
set(huedial_release_dir ${CMAKE_BINARY_DIR}/release/Huedial-${PROJECT_VERSION}-win64)
set(HUEDIAL_RELEASE_ZIP ${CMAKE_BINARY_DIR}/Huedial-${PROJECT_VERSION}-win64.zip)
# Windows line ends, as any Windows editor shows them.
configure_file(${CMAKE_SOURCE_DIR}/resources/release/INSTALL.txt.in ${huedial_release_dir}/INSTALL.txt
  @ONLY NEWLINE_STYLE WIN32)
# libcurl's licence is the one of the source it was built from. Its lines
# get Windows line ends here: configure_file gives them only to the
# template's own lines.
file(READ ${HUEDIAL_WINDOWS_CURL_COPYING} huedial_curl_licence)
string(STRIP "${huedial_curl_licence}" huedial_curl_licence)
string(REPLACE "\r\n" "\n" huedial_curl_licence "${huedial_curl_licence}")
string(REPLACE "\n" "\r\n" huedial_curl_licence "${huedial_curl_licence}")
configure_file(${CMAKE_SOURCE_DIR}/resources/release/NOTICES.txt.in ${huedial_release_dir}/NOTICES.txt
  @ONLY NEWLINE_STYLE WIN32)

add_custom_command(OUTPUT ${HUEDIAL_RELEASE_ZIP}
  COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/cmake/pack_release.py ${HUEDIAL_RELEASE_ZIP}
          $<TARGET_FILE:huedial_aex> $<TARGET_FILE:huedial_8bf> ${huedial_release_dir}/INSTALL.txt
          ${huedial_release_dir}/NOTICES.txt
  DEPENDS huedial_aex huedial_8bf ${huedial_release_dir}/INSTALL.txt ${huedial_release_dir}/NOTICES.txt
          ${CMAKE_SOURCE_DIR}/cmake/pack_release.py
  COMMENT "Packing ${HUEDIAL_RELEASE_ZIP}"
  VERBATIM)
add_custom_target(huedial_release DEPENDS ${HUEDIAL_RELEASE_ZIP})
