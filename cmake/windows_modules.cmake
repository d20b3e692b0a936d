# How the two Windows plug-in modules are linked and shipped (cross build).
#
# huedial_windows_module(<target>): the module file is what the release
# ships: no debug information in it and no time stamp, so the same sources
# give the same bytes. Its debug information goes to <file>.debug beside it
# (debuggers find it through the module's debug link).
function(huedial_windows_module target)
  target_link_options(${target} PRIVATE -Wl,--no-insert-timestamp)
  # binutils writes SOURCE_DATE_EPOCH into the headers of what it rewrites:
  # 0 keeps "no time stamp".
  set(tool ${CMAKE_COMMAND} -E env SOURCE_DATE_EPOCH=0)
  set(module $<TARGET_FILE:${target}>)
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND ${tool} ${CMAKE_OBJCOPY} --only-keep-debug ${module} ${module}.debug
    COMMAND ${tool} ${CMAKE_STRIP} --strip-all ${module}
    COMMAND ${tool} ${CMAKE_OBJCOPY} --add-gnu-debuglink=${module}.debug ${module}
    COMMENT "Moving the debug information of ${target} into a file of its own"
    VERBATIM)
endfunction()

# huedial_export_classes(<target> ARCHIVES <static library targets>
#                        CLASSES <class names in namespace vx1>)
# Exports from the module every member (functions and static data) of the
# named classes that the libraries define, through a module-definition file
# made from the libraries' symbols at build time.
function(huedial_export_classes target)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "ARCHIVES;CLASSES")
  set(definitions ${CMAKE_CURRENT_BINARY_DIR}/${target}_exports.def)
  set(archive_files)
  foreach(library IN LISTS arg_ARCHIVES)
    list(APPEND archive_files $<TARGET_FILE:${library}>)
  endforeach()
  string(REPLACE ";" "$<SEMICOLON>" archive_files "${archive_files}")
  string(REPLACE ";" "$<SEMICOLON>" classes "${arg_CLASSES}")
  add_custom_command(OUTPUT ${definitions}
    COMMAND ${CMAKE_COMMAND} -DNM=${CMAKE_NM} -DOUTPUT=${definitions}
            "-DARCHIVES=${archive_files}" "-DCLASSES=${classes}"
            -P ${CMAKE_SOURCE_DIR}/cmake/module_exports.cmake
    DEPENDS ${arg_ARCHIVES} ${CMAKE_SOURCE_DIR}/cmake/module_exports.cmake
    COMMENT "Listing the classes ${target} exports"
    VERBATIM)
  target_sources(${target} PRIVATE ${definitions})
endfunction()
