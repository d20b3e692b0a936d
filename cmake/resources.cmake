# Named resources embedded into a module at build time.
#
#   huedial_embed_resources(<target>
#     NAME <resource name> FILE <path> [TYPE <Windows type>] [ID <Windows id>]
#     [NAME <resource name> FILE <path> ...]
#     [VERSION <a.b.c.d>]
#     [DEPENDS <targets that make the files>...])
#
# "<resource name>=<path>" is accepted as a short form of one NAME/FILE pair.
# Relative paths are taken from the calling folder. The files may be made by
# the build: the module is rebuilt when one of them changes, and DEPENDS names
# the targets that make them (the built-in theme's target is added on its own).
# The module's code reads raw-data resources with get_utils()->load_resource_data;
# names compare without regard to case. One call per target.
#
# On Linux every resource is embedded under its NAME (TYPE, ID and VERSION
# are not used). On Windows the module gets a resource script:
#   - without TYPE: RT_RCDATA named NAME (upper-cased, as the resource
#     compiler stores names; the lookup ignores case);
#   - TYPE <type>: a resource of that type (ICON makes an icon group from an
#     .ico file), named NAME, or numbered ID when ID is given;
#   - a version resource with VERSION (default: the project's version and 0).
#
# Files registered with huedial_generated_resources add their maker targets
# on their own.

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
  set(types)
  set(ids)
  set(depends)
  set(version "${PROJECT_VERSION_MAJOR}.${PROJECT_VERSION_MINOR}.${PROJECT_VERSION_PATCH}.0")
  set(expect "")
  foreach(arg IN LISTS ARGN)
    if(expect STREQUAL "NAME")
      list(APPEND names "${arg}")
      list(APPEND types "-")
      list(APPEND ids "-")
      set(expect "FILE_KEYWORD")
    elseif(expect STREQUAL "FILE")
      list(APPEND files "${arg}")
      set(expect "")
    elseif(expect STREQUAL "FILE_KEYWORD")
      if(NOT arg STREQUAL "FILE")
        message(FATAL_ERROR "huedial_embed_resources: FILE expected after NAME, got '${arg}'")
      endif()
      set(expect "FILE")
    elseif(expect STREQUAL "TYPE" OR expect STREQUAL "ID")
      if(NOT names)
        message(FATAL_ERROR "huedial_embed_resources: ${expect} before the first NAME")
      endif()
      if(expect STREQUAL "TYPE")
        list(POP_BACK types)
        list(APPEND types "${arg}")
      else()
        if(NOT arg MATCHES "^[0-9]+$" OR arg GREATER 65535)
          message(FATAL_ERROR "huedial_embed_resources: ID '${arg}' is not a number from 0 to 65535")
        endif()
        list(POP_BACK ids)
        list(APPEND ids "${arg}")
      endif()
      set(expect "")
    elseif(expect STREQUAL "VERSION")
      if(NOT arg MATCHES "^[0-9]+\\.[0-9]+\\.[0-9]+\\.[0-9]+$")
        message(FATAL_ERROR "huedial_embed_resources: VERSION '${arg}' is not a.b.c.d")
      endif()
      set(version "${arg}")
      set(expect "")
    elseif(expect STREQUAL "DEPENDS")
      list(APPEND depends "${arg}")
    elseif(arg STREQUAL "NAME" OR arg STREQUAL "DEPENDS" OR arg STREQUAL "TYPE" OR arg STREQUAL "ID"
           OR arg STREQUAL "VERSION")
      set(expect "${arg}")
    elseif(arg MATCHES "^([^=]+)=(.+)$")
      list(APPEND names "${CMAKE_MATCH_1}")
      list(APPEND files "${CMAKE_MATCH_2}")
      list(APPEND types "-")
      list(APPEND ids "-")
    else()
      message(FATAL_ERROR "huedial_embed_resources: unexpected argument '${arg}'")
    endif()
  endforeach()
  if(expect STREQUAL "NAME" OR expect STREQUAL "FILE" OR expect STREQUAL "FILE_KEYWORD")
    message(FATAL_ERROR "huedial_embed_resources: NAME without FILE")
  endif()
  if(expect STREQUAL "TYPE" OR expect STREQUAL "ID" OR expect STREQUAL "VERSION")
    message(FATAL_ERROR "huedial_embed_resources: ${expect} without a value")
  endif()

  if(WIN32)
    _huedial_windows_resources(${target} "${names}" "${files}" "${types}" "${ids}" "${version}" "${depends}")
    return()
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

    _huedial_resource_file("${file}" path makers)
    list(APPEND absolute_files "${path}")
    list(APPEND depends ${makers})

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

# The absolute path of a resource's file, refused when a quote or backslash
# would break the generated source or script, and the targets that make it.
function(_huedial_resource_file file path_var makers_var)
  get_filename_component(path "${file}" ABSOLUTE BASE_DIR "${CMAKE_CURRENT_SOURCE_DIR}")
  string(FIND "${path}" "\"" quote_at)
  string(FIND "${path}" "\\" backslash_at)
  if(NOT quote_at EQUAL -1 OR NOT backslash_at EQUAL -1)
    message(FATAL_ERROR "huedial_embed_resources: the path '${path}' holds a quote or backslash")
  endif()
  set(makers)
  if(DEFINED HUEDIAL_BUILTIN_THEME_FILE AND path STREQUAL HUEDIAL_BUILTIN_THEME_FILE
     AND TARGET huedial_builtin_theme)
    list(APPEND makers huedial_builtin_theme)
  endif()
  get_property(maker GLOBAL PROPERTY "HUEDIAL_RESOURCE_MAKER:${path}")
  if(maker)
    list(APPEND makers ${maker})
  endif()
  set(${path_var} "${path}" PARENT_SCOPE)
  set(${makers_var} "${makers}" PARENT_SCOPE)
endfunction()

# The Windows form: a resource script compiled into the module.
function(_huedial_windows_resources target names files types ids version depends)
  set(script "")
  set(keys)
  set(absolute_files)
  foreach(name file type id IN ZIP_LISTS names files types ids)
    _huedial_resource_file("${file}" path makers)
    list(APPEND absolute_files "${path}")
    list(APPEND depends ${makers})

    if(type STREQUAL "-")
      set(type RCDATA)
    elseif(NOT type MATCHES "^([A-Za-z][A-Za-z0-9_]*|[0-9]+)$")
      message(FATAL_ERROR "huedial_embed_resources: the resource type '${type}' is neither a plain word nor a number")
    endif()
    if(id STREQUAL "-")
      # The resource compiler takes a name as a bare word; it stores it
      # upper-cased, as the lookup expects.
      if(NOT name MATCHES "^[A-Za-z_][A-Za-z0-9_.-]*$")
        message(FATAL_ERROR "huedial_embed_resources: the resource name '${name}' cannot be a Windows resource name (letters, digits, '_', '.', '-')")
      endif()
      set(key "${name}")
    else()
      set(key "${id}")
    endif()
    string(TOUPPER "${type}" type)
    string(TOUPPER "${key}" key)
    if("${type}/${key}" IN_LIST keys)
      message(FATAL_ERROR "huedial_embed_resources: two ${type} resources of ${target} are named '${key}' (names ignore case)")
    endif()
    list(APPEND keys "${type}/${key}")
    string(APPEND script "${key} ${type} \"${path}\"\n")
  endforeach()

  string(REPLACE "." "," version_commas "${version}")
  get_target_property(target_type ${target} TYPE)
  if(target_type STREQUAL "EXECUTABLE")
    set(file_type VFT_APP)
  else()
    set(file_type VFT_DLL)
  endif()

  set(source "${CMAKE_CURRENT_BINARY_DIR}/${target}_resources.rc")
  file(GENERATE OUTPUT "${source}" CONTENT
"// Made by huedial_embed_resources for ${target}; do not edit.
#include <winver.h>

${script}
VS_VERSION_INFO VERSIONINFO
FILEVERSION ${version_commas}
PRODUCTVERSION ${version_commas}
FILEFLAGSMASK VS_FFI_FILEFLAGSMASK
FILEFLAGS 0
FILEOS VOS_NT_WINDOWS32
FILETYPE ${file_type}
FILESUBTYPE VFT2_UNKNOWN
BEGIN
  BLOCK \"StringFileInfo\"
  BEGIN
    BLOCK \"040904B0\"
    BEGIN
      VALUE \"CompanyName\", \"Vexmora\"
      VALUE \"FileDescription\", \"${PROJECT_NAME}\"
      VALUE \"FileVersion\", \"${version}\"
      VALUE \"InternalName\", \"$<TARGET_FILE_BASE_NAME:${target}>\"
      VALUE \"OriginalFilename\", \"$<TARGET_FILE_NAME:${target}>\"
      VALUE \"ProductName\", \"${PROJECT_NAME}\"
      VALUE \"ProductVersion\", \"${version}\"
    END
  END
  BLOCK \"VarFileInfo\"
  BEGIN
    VALUE \"Translation\", 0x409, 1200
  END
END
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
