# The release zip holds exactly the two plug-in files, as built, the install
# text and the notices of the code of others inside the plug-in files (the
# licence of the libcurl built, those of RapidJSON and winpthreads). The plug-in files carry no debug information (it stays beside
# the build, where their debug links name it), no time stamp and no path of
# the machine that built them; packing the same files again, with other file
# times and modes, gives the same zip. The install text names the folders
# the plug-ins and their themes and presets live in, and no separate library.
#   cmake -DZIP=<zip> -DAEX=<Huedial.aex> -DFILTER=<Huedial.8bf> -DWORK=<folder>
#         -DOBJDUMP=<objdump> -DPYTHON=<python3> -DPACKER=<pack_release.py>
#         -DSOURCE_DIR=<tree> -DBINARY_DIR=<build> -DCURL_COPYING=<curl's COPYING>
#         -P release_contents.cmake
cmake_minimum_required(VERSION 3.25)
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK}/unpacked ${WORK}/again)
execute_process(COMMAND ${CMAKE_COMMAND} -E tar tf ${ZIP} OUTPUT_VARIABLE listing RESULT_VARIABLE listed)
if(NOT listed EQUAL 0)
  message(FATAL_ERROR "${ZIP} cannot be listed")
endif()
string(REPLACE "\n" ";" names "${listing}")
list(REMOVE_ITEM names "")
list(SORT names)
if(NOT names STREQUAL "Huedial.8bf;Huedial.aex;INSTALL.txt;NOTICES.txt")
  message(FATAL_ERROR "the release holds: ${names}")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -E tar xf ${ZIP} WORKING_DIRECTORY ${WORK}/unpacked RESULT_VARIABLE unpacked)
if(NOT unpacked EQUAL 0)
  message(FATAL_ERROR "${ZIP} cannot be unpacked")
endif()

# text with the characters a regular expression gives a meaning escaped.
function(literal_pattern text variable)
  string(REGEX REPLACE "([][+.*()^$?|\\])" "\\\\\\1" escaped "${text}")
  set(${variable} "${escaped}" PARENT_SCOPE)
endfunction()

# The section names objdump lists for a file.
function(section_names file variable)
  execute_process(COMMAND ${OBJDUMP} -h ${file} OUTPUT_VARIABLE headers RESULT_VARIABLE read)
  if(NOT read EQUAL 0)
    message(FATAL_ERROR "${OBJDUMP} cannot read ${file}")
  endif()
  string(REGEX MATCHALL "\n +[0-9]+ ([^ ]+)" rows "${headers}")
  set(sections)
  foreach(row IN LISTS rows)
    string(REGEX REPLACE "\n +[0-9]+ " "" section "${row}")
    list(APPEND sections "${section}")
  endforeach()
  set(${variable} "${sections}" PARENT_SCOPE)
endfunction()

foreach(pair "Huedial.aex=${AEX}" "Huedial.8bf=${FILTER}")
  string(REPLACE "=" ";" pair "${pair}")
  list(GET pair 0 name)
  list(GET pair 1 built)
  set(shipped ${WORK}/unpacked/${name})
  file(SHA256 ${shipped} packed_hash)
  file(SHA256 ${built} built_hash)
  if(NOT packed_hash STREQUAL built_hash)
    message(FATAL_ERROR "${name} in the release is not the file built")
  endif()

  section_names(${shipped} sections)
  list(FILTER sections INCLUDE REGEX "^\\.debug_")
  if(sections)
    message(FATAL_ERROR "${name} in the release carries debug information: ${sections}")
  endif()
  if(NOT EXISTS ${built}.debug)
    message(FATAL_ERROR "the debug information of ${name} is not beside the build (${built}.debug)")
  endif()
  section_names(${built}.debug debug_sections)
  if(NOT ".debug_info" IN_LIST debug_sections OR NOT ".debug_line" IN_LIST debug_sections)
    message(FATAL_ERROR "${built}.debug holds no debug information: ${debug_sections}")
  endif()
  literal_pattern("${name}.debug" debug_name)
  file(STRINGS ${shipped} link LIMIT_COUNT 1 REGEX "^${debug_name}")
  if(NOT link)
    message(FATAL_ERROR "${name} has no debug link naming ${name}.debug")
  endif()

  execute_process(COMMAND ${OBJDUMP} -x ${shipped} OUTPUT_VARIABLE details)
  if(NOT details MATCHES "\nTime/Date[\t ]+Thu Jan  1 00:00:00 1970\n")
    message(FATAL_ERROR "${name} carries the time it was linked")
  endif()
  foreach(folder ${SOURCE_DIR} ${BINARY_DIR})
    literal_pattern("${folder}" folder_pattern)
    file(STRINGS ${shipped} mentions LIMIT_COUNT 1 REGEX "${folder_pattern}")
    if(mentions)
      message(FATAL_ERROR "${name} names a folder of the machine that built it: ${mentions}")
    endif()
  endforeach()
endforeach()

# Other file times and modes, the same zip.
foreach(file ${AEX} ${FILTER} ${WORK}/unpacked/INSTALL.txt ${WORK}/unpacked/NOTICES.txt)
  get_filename_component(name ${file} NAME)
  file(COPY_FILE ${file} ${WORK}/again/${name})
  file(TOUCH_NOCREATE ${WORK}/again/${name})
  file(CHMOD ${WORK}/again/${name} PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)
endforeach()
execute_process(COMMAND ${PYTHON} ${PACKER} ${WORK}/again.zip ${WORK}/again/Huedial.aex ${WORK}/again/Huedial.8bf
                        ${WORK}/again/INSTALL.txt ${WORK}/again/NOTICES.txt RESULT_VARIABLE packed)
file(SHA256 ${ZIP} first)
file(SHA256 ${WORK}/again.zip second)
if(NOT packed EQUAL 0 OR NOT first STREQUAL second)
  message(FATAL_ERROR "packing the same files again gives another zip")
endif()

file(READ ${WORK}/unpacked/INSTALL.txt text)
foreach(needed "Huedial.aex" "Huedial.8bf"
               "C:\\Program Files\\Adobe\\Common\\Plug-ins\\7.0\\MediaCore"
               "C:\\Program Files\\Adobe\\Adobe After Effects <version>\\Support Files\\Plug-ins"
               "C:\\Program Files\\Adobe\\Adobe Photoshop <version>\\Plug-ins"
               "%APPDATA%\\Vexmora\\Huedial\n"
               "%APPDATA%\\Vexmora\\Plugin Presets\\Huedial\n" "NOTICES.txt")
  string(FIND "${text}" "${needed}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "INSTALL.txt lacks '${needed}'")
  endif()
endforeach()
string(TOLOWER "${text}" lower_text)
foreach(unwanted "libcurl" ".dll" "system32" "system folder")
  string(FIND "${lower_text}" "${unwanted}" at)
  if(NOT at EQUAL -1)
    message(FATAL_ERROR "INSTALL.txt mentions '${unwanted}': nothing ships beside the plug-in files")
  endif()
endforeach()
# The notices: libcurl's licence as its source has it, word for word, and
# the licences of the other code linked in.
file(READ ${WORK}/unpacked/NOTICES.txt notices)
string(REPLACE "\r\n" "\n" notices "${notices}")
file(READ ${CURL_COPYING} curl_licence)
string(STRIP "${curl_licence}" curl_licence)
foreach(needed "${curl_licence}" "libcurl " "RapidJSON" "Copyright (C) 2011-2014 Milo Yip" "winpthreads"
               "Copyright (c) 2011-2016 mingw-w64 project" "Copyright (c) 2010 Lockless Inc.")
  string(FIND "${notices}" "${needed}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "NOTICES.txt lacks '${needed}'")
  endif()
endforeach()
if(NOT curl_licence MATCHES "COPYRIGHT AND PERMISSION NOTICE")
  message(FATAL_ERROR "${CURL_COPYING} is not curl's licence")
endif()

# Windows line ends throughout both texts: every line feed follows a
# carriage return.
foreach(text_file INSTALL.txt NOTICES.txt)
  file(READ ${WORK}/unpacked/${text_file} hex HEX)
  string(REGEX MATCHALL "[0-9a-f][0-9a-f]" bytes "${hex}")
  set(previous "")
  set(line_ends 0)
  foreach(byte IN LISTS bytes)
    if(byte STREQUAL "0a")
      if(NOT previous STREQUAL "0d")
        message(FATAL_ERROR "${text_file} has a line end without CR")
      endif()
      math(EXPR line_ends "${line_ends} + 1")
    endif()
    set(previous "${byte}")
  endforeach()
  if(line_ends EQUAL 0)
    message(FATAL_ERROR "${text_file} has no line ends")
  endif()
endforeach()
