# The release a user downloads: both Windows plug-in files and the install
# text in one zip under the build folder.
#   cmake --build build-win32 --target huedial_release
#   -> build-win32/Huedial-<version>-win64.zip
set(huedial_release_dir ${CMAKE_BINARY_DIR}/release/Huedial-${PROJECT_VERSION}-win64)
set(HUEDIAL_RELEASE_ZIP ${CMAKE_BINARY_DIR}/Huedial-${PROJECT_VERSION}-win64.zip)
set(huedial_release_files Huedial.aex Huedial.8bf INSTALL.txt)
# Windows line ends, as any Windows editor shows them.
configure_file(${CMAKE_SOURCE_DIR}/resources/release/INSTALL.txt.in ${huedial_release_dir}/INSTALL.txt
  @ONLY NEWLINE_STYLE WIN32)

add_custom_command(OUTPUT ${HUEDIAL_RELEASE_ZIP}
  COMMAND ${CMAKE_COMMAND} -E copy $<TARGET_FILE:huedial_aex> $<TARGET_FILE:huedial_8bf> ${huedial_release_dir}
  COMMAND ${CMAKE_COMMAND} -E remove -f ${HUEDIAL_RELEASE_ZIP}
  COMMAND ${CMAKE_COMMAND} -E tar cf ${HUEDIAL_RELEASE_ZIP} --format=zip ${huedial_release_files}
  WORKING_DIRECTORY ${huedial_release_dir}
  DEPENDS huedial_aex huedial_8bf ${huedial_release_dir}/INSTALL.txt
  COMMENT "Packing ${HUEDIAL_RELEASE_ZIP}"
  VERBATIM)
add_custom_target(huedial_release DEPENDS ${HUEDIAL_RELEASE_ZIP})
