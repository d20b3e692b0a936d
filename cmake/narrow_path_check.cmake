# Finds Windows objects of the product that make a file-system path from
# narrow text. On Windows such text is read in the process's code page, not
# as UTF-8, so a profile or folder named outside ASCII becomes another folder:
# paths are made from text only by path_from_utf8 (from UTF-8), or from wide
# text. A narrow path shows in an object as the standard library's conversion
# from char (std::filesystem::path::_S_convert<char>, or _S_convert_loc with a
# locale); a narrow file open as basic_filebuf<char>::open on a char name or
# as the C runtime's fopen.
#   cmake -DNM=<nm> -DBINARY_DIR=<cross build> -P narrow_path_check.cmake
cmake_minimum_required(VERSION 3.25)

# The folders of the build whose objects are not shipped: tests, fuzzing,
# benchmarks and the code of others.
set(not_shipped tests fuzz bench third_party googletest)

file(GLOB_RECURSE objects LIST_DIRECTORIES false "${BINARY_DIR}/*.obj")
set(shipped)
foreach(object IN LISTS objects)
  file(RELATIVE_PATH relative "${BINARY_DIR}" "${object}")
  string(REGEX MATCH "^[^/]+" top "${relative}")
  if(top IN_LIST not_shipped OR relative MATCHES "/CMakeTmp/|CompilerId")
    continue()
  endif()
  list(APPEND shipped "${object}")
endforeach()
list(LENGTH shipped count)
if(count LESS 50)
  message(FATAL_ERROR "only ${count} objects under ${BINARY_DIR}: the build has not run")
endif()

set(narrow_symbols
  "path10_S_convertIcE"   # std::filesystem::path from char text
  "path14_S_convert_locE" # the same, through a locale
  "basic_filebufIcSt11char_traitsIcEE4openEPKc" # fstream on a char name
  " fopen$")              # the C runtime's narrow open
list(JOIN narrow_symbols "|" pattern)

set(found)
foreach(object IN LISTS shipped)
  execute_process(COMMAND ${NM} ${object} OUTPUT_VARIABLE symbols RESULT_VARIABLE listed ERROR_VARIABLE error)
  if(NOT listed EQUAL 0)
    message(FATAL_ERROR "${NM} cannot read ${object}: ${error}")
  endif()
  string(REPLACE "\n" ";" lines "${symbols}")
  foreach(line IN LISTS lines)
    if(line MATCHES "${pattern}")
      file(RELATIVE_PATH relative "${BINARY_DIR}" "${object}")
      string(REGEX REPLACE "^.* " "" symbol "${line}")
      list(APPEND found "${relative}: ${symbol}")
    endif()
  endforeach()
endforeach()
list(REMOVE_DUPLICATES found)
if(found)
  list(JOIN found "\n  " listing)
  message(FATAL_ERROR "narrow text made into a path or opened as a file name; make the path with "
                      "path_from_utf8 (framework/files/file_path.h) or from wide text:\n  ${listing}")
endif()
message(STATUS "${count} objects checked: no path made from narrow text")
