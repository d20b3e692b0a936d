# Named raw-data resources embedded into a module at build time.
#
#   huedial_embed_resources(<target>
#     NAME <resource name> FILE <path>
#     [NAME <resource name> FILE <path> ...]
#     [DEPENDS <targets that make the files>...])
#
# "<resource name>=<path>" is accepted as a short form of one NAME/FILE pair.
# Relative paths are taken from the calling folder. The files may be made by
# the build: the module is rebuilt when one of them changes, and DEPENDS names
# the targets that make them (files registered with huedial_generated_resources
# and the built-in theme add their targets on their own).
# The module's code reads the resources with get_utils()->load_resource_data;
# names compare without regard to case. One call per target.

# huedial_generated_resources(<maker target> <file>...)
#   records that the build target makes these files, so modules that embed them
#   are built after it.
function(huedial_generated_resources maker)
  foreach(file IN LISTS ARGN)
    get_filename_component(path "${file}" ABSOLUTE BASE_DIR "${CMAKE_CURRENT_SOURCE_DIR}")
    set_property(GLOBAL PROPERTY "HUEDIAL_RESOURCE_MAKER:${path}" ${maker})
  endforeach()
endfunction()

function(huedial_embed_resources target)
  if(NOT TARGET ${target})
    message(FATAL_ERROR "huedial_embed_resources: ${target} is not a target")
  endif()
  get_target_property(already ${target} HUEDIAL_EMBEDDED_RESOURCES)
  if(already)
    message(FATAL_ERROR "huedial_embed_resources: ${target} already has its resources; name them all in one call")
  endif()

  set(names)
  set(files)
  set(depends)
  set(expect "")
  foreach(arg IN LISTS ARGN)
    if(expect STREQUAL "NAME")
      list(APPEND names "${arg}")
      set(expect "FILE_KEYWORD")
    elseif(expect STREQUAL "FILE")
      list(APPEND files "${arg}")
      set(expect "")
    elseif(expect STREQUAL "FILE_KEYWORD")
      if(NOT arg STREQUAL "FILE")
        message(FATAL_ERROR "huedial_embed_resources: FILE expected after NAME, got '${arg}'")
      endif()
      set(expect "FILE")
    elseif(expect STREQUAL "DEPENDS")
      list(APPEND depends "${arg}")
    elseif(arg STREQUAL "NAME")
      set(expect "NAME")
    elseif(arg STREQUAL "DEPENDS")
      set(expect "DEPENDS")
    elseif(arg MATCHES "^([^=]+)=(.+)$")
      list(APPEND names "${CMAKE_MATCH_1}")
      list(APPEND files "${CMAKE_MATCH_2}")
    else()
      message(FATAL_ERROR "huedial_embed_resources: unexpected argument '${arg}'")
    endif()
  endforeach()
  if(expect STREQUAL "NAME" OR expect STREQUAL "FILE" OR expect STREQUAL "FILE_KEYWORD")
    message(FATAL_ERROR "huedial_embed_resources: NAME without FILE")
  endif()

  string(MAKE_C_IDENTIFIER "${target}" symbol_prefix)
  set(symbol_prefix "huedial_res_${symbol_prefix}")
  set(folded_names)
  set(assembly "")
  set(declarations "")
  set(entries "")
  set(absolute_files)
  set(index 0)
  foreach(name file IN ZIP_LISTS names files)
    string(FIND "${name}" "\"" quote_at)
    string(FIND "${name}" "\\" backslash_at)
    if(NOT quote_at EQUAL -1 OR NOT backslash_at EQUAL -1)
      message(FATAL_ERROR "huedial_embed_resources: the resource name '${name}' holds a quote or backslash")
    endif()
    string(TOUPPER "${name}" folded)
    if(folded IN_LIST folded_names)
      message(FATAL_ERROR "huedial_embed_resources: two resources of ${target} are named '${name}' (names ignore case)")
    endif()
    list(APPEND folded_names "${folded}")

    get_filename_component(path "${file}" ABSOLUTE BASE_DIR "${CMAKE_CURRENT_SOURCE_DIR}")
    string(FIND "${path}" "\"" quote_at)
    string(FIND "${path}" "\\" backslash_at)
    if(NOT quote_at EQUAL -1 OR NOT backslash_at EQUAL -1)
      message(FATAL_ERROR "huedial_embed_resources: the path '${path}' holds a quote or backslash")
    endif()
    list(APPEND absolute_files "${path}")
    if(DEFINED HUEDIAL_BUILTIN_THEME_FILE AND path STREQUAL HUEDIAL_BUILTIN_THEME_FILE
       AND TARGET huedial_builtin_theme)
      list(APPEND depends huedial_builtin_theme)
    endif()
    get_property(maker GLOBAL PROPERTY "HUEDIAL_RESOURCE_MAKER:${path}")
    if(maker)
      list(APPEND depends ${maker})
    endif()

    set(symbol "${symbol_prefix}_${index}")
    string(APPEND assembly
      "    \".balign 16\\n\"\n"
      "    \"${symbol}_begin:\\n\"\n"
      "    \".incbin \\\"${path}\\\"\\n\"\n"
      "    \"${symbol}_end:\\n\"\n")
    string(APPEND declarations
      "extern \"C\" HIDDEN const unsigned char ${symbol}_begin[];\n"
      "extern \"C\" HIDDEN const unsigned char ${symbol}_end[];\n")
    string(APPEND entries "    {\"${name}\", ${symbol}_begin, ${symbol}_end},\n")
    math(EXPR index "${index} + 1")
  endforeach()

  if(index EQUAL 0)
    message(FATAL_ERROR "huedial_embed_resources: no resources named for ${target}")
  endif()

  set(source "${CMAKE_CURRENT_BINARY_DIR}/${target}_embedded_resources.cpp")
  file(CONFIGURE OUTPUT "${source}" @ONLY CONTENT
"// Made by huedial_embed_resources for ${target}; do not edit.
#include \"framework/posix/embedded_resources.h\"

#define HIDDEN __attribute__((visibility(\"hidden\")))

__asm__(
    \".pushsection .rodata.huedial_resources,\\\"a\\\",@progbits\\n\"
${assembly}    \".popsection\\n\");

${declarations}
namespace {
const vx1::posix::embedded_resource entries[] = {
${entries}};
} // namespace

extern \"C\" HIDDEN const vx1::posix::embedded_resource_table huedial_embedded_resources = {
    entries, sizeof(entries) / sizeof(entries[0])};
")

  target_sources(${target} PRIVATE "${source}")
  set_source_files_properties("${source}" TARGET_DIRECTORY ${target}
    PROPERTIES OBJECT_DEPENDS "${absolute_files}")
  if(depends)
    list(REMOVE_DUPLICATES depends)
    add_dependencies(${target} ${depends})
  endif()
  set_target_properties(${target} PROPERTIES HUEDIAL_EMBEDDED_RESOURCES ON)
endfunction()
