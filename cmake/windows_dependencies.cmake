# The libraries of the Windows cross build. Debian ships headers for the host
# only, and /usr/include must stay off the mingw include path (its glibc
# headers clash with mingw's): the header-only libraries are copied into an
# include folder of the build's own. {fmt} is used header-only. GoogleTest is
# built from Debian's source package, and so is libcurl
# (cmake/windows_curl.cmake).

set(huedial_third_party_include ${CMAKE_BINARY_DIR}/third_party/include)
foreach(library rapidjson fmt)
  if(NOT EXISTS /usr/include/${library})
    message(FATAL_ERROR "/usr/include/${library} is missing: run scripts/install-deps.sh")
  endif()
  file(COPY /usr/include/${library} DESTINATION ${huedial_third_party_include})
endforeach()
include(${CMAKE_CURRENT_LIST_DIR}/windows_curl.cmake)

add_library(huedial_third_party_headers INTERFACE)
target_include_directories(huedial_third_party_headers SYSTEM INTERFACE ${huedial_third_party_include})
target_compile_definitions(huedial_third_party_headers INTERFACE FMT_HEADER_ONLY=1)
# The project's libraries name fmt::fmt as on Linux; RapidJSON is found by its
# include path alone.
add_library(fmt::fmt ALIAS huedial_third_party_headers)
link_libraries(huedial_third_party_headers)

if(HUEDIAL_BUILD_TESTS)
  set(HUEDIAL_GOOGLETEST_SOURCE /usr/src/googletest CACHE PATH "GoogleTest sources (Debian package googletest)")
  if(NOT EXISTS ${HUEDIAL_GOOGLETEST_SOURCE}/CMakeLists.txt)
    message(FATAL_ERROR "${HUEDIAL_GOOGLETEST_SOURCE} is missing: run scripts/install-deps.sh")
  endif()
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  set(BUILD_GMOCK ON CACHE BOOL "" FORCE)
  add_subdirectory(${HUEDIAL_GOOGLETEST_SOURCE} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL SYSTEM)
endif()

# Resource bytes are made by programs of the native (Linux) build.
set(HUEDIAL_NATIVE_BUILD_DIR "" CACHE PATH "The native build whose resource producers already ran")
if(NOT HUEDIAL_NATIVE_BUILD_DIR)
  message(FATAL_ERROR "Set HUEDIAL_NATIVE_BUILD_DIR to the native build folder (built first): "
                      "the resource bytes come from its producers")
endif()
set(HUEDIAL_NATIVE_RESOURCES_DIR ${HUEDIAL_NATIVE_BUILD_DIR}/resources)

# huedial_native_resource(<variable> <file name>): the path of a file that a
# producer of the native build wrote into its resources folder.
function(huedial_native_resource variable file_name)
  set(path ${HUEDIAL_NATIVE_RESOURCES_DIR}/${file_name})
  if(NOT EXISTS ${path})
    message(FATAL_ERROR "${path} is missing: build the native tree first")
  endif()
  set(${variable} ${path} PARENT_SCOPE)
endfunction()
