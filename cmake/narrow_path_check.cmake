# Finds Windows objects of the product that make a file-system path from
# narrow text. On Windows such text is read in the process's code page, not
# as UTF-8, so a profile or folder named outside ASCII becomes another folder:
# paths are made from text only by path_from_utf8 (from UTF-8), or from wide
# text. A narrow path shows in an object as the standard library's conversion
# from char (std::filesystem::path::_S_convert<char>, or _S_convert_loc with a
# locale), a narrow file open as basic_filebuf<char>::open on a char name, and
# a narrow file call as a reference to the Windows "A" form of a call that
# takes a file or module name, or to the C runtime's narrow file functions
# (whose wide twins start with _w).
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
  "basic_filebufIcSt11char_traitsIcEE4openEPKc") # fstream on a char name
# Windows calls whose "A" form reads a file or module name in the code page
# (and no further than MAX_PATH), or writes one back in it.
set(narrow_windows_calls
  CreateFile CreateDirectory CreateDirectoryEx RemoveDirectory DeleteFile CopyFile CopyFileEx
  MoveFile MoveFileEx MoveFileWithProgress ReplaceFile CreateHardLink CreateSymbolicLink
  GetFileAttributes GetFileAttributesEx SetFileAttributes FindFirstFile FindFirstFileEx FindNextFile
  FindFirstChangeNotification GetFullPathName GetLongPathName GetShortPathName GetTempPath GetTempFileName
  GetCurrentDirectory SetCurrentDirectory SearchPath GetDiskFreeSpace GetDiskFreeSpaceEx
  LoadLibrary LoadLibraryEx GetModuleHandle GetModuleHandleEx GetModuleFileName GetModuleFileNameEx
  GetFileVersionInfo GetFileVersionInfoSize GetFileVersionInfoEx GetFileVersionInfoSizeEx
  ShellExecute ShellExecuteEx SHGetFolderPath SHGetSpecialFolderPath SHFileOperation
  GetOpenFileName GetSaveFileName GetWindowsDirectory GetSystemDirectory GetEnvironmentVariable
  ExpandEnvironmentStrings CreateProcess)
list(TRANSFORM narrow_windows_calls APPEND "A")
# The C runtime's file functions on char names; _stat and stat reach the
# runtime as one of the sized forms.
set(narrow_runtime_calls
  fopen fopen_s freopen freopen_s _fsopen _open open _sopen _sopen_s _creat creat
  _stat stat _stat32 _stat64 _stat32i64 _stat64i32 _access access _access_s _chmod chmod
  remove _unlink unlink rename _mkdir mkdir _rmdir rmdir _chdir chdir _getcwd getcwd _fullpath
  _findfirst _findfirst32 _findfirst64 _findfirst32i64 _findfirst64i32 _findnext _findnext32 _findnext64
  _findnext32i64 _findnext64i32 _utime _utime32 _utime64 utime _mktemp _tempnam tmpnam opendir)
set(narrow_calls ${narrow_windows_calls} ${narrow_runtime_calls})
list(JOIN narrow_calls "|" calls)
list(JOIN narrow_symbols "|" pattern)
# An object refers to a function of another object or of a DLL (through its
# import, __imp_) as an undefined symbol of exactly that name.
string(APPEND pattern "| U (__imp_)?(${calls})$")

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
  message(FATAL_ERROR "narrow text made into a path, opened as a file name or handed to a narrow file "
                      "call; make the path with path_from_utf8 (framework/files/file_path.h) or from wide "
                      "text, and call the wide forms:\n  ${listing}")
endif()
message(STATUS "${count} objects checked: no path made from narrow text")
