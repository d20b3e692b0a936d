# Cross build for 64-bit Windows with Debian's mingw-w64 (the posix thread
# model, for std::thread and std::mutex). Everything is linked statically, so
# the modules and programs need nothing but Windows' own DLLs.
#
#   cmake -S . -B build-win32 -DCMAKE_TOOLCHAIN_FILE=cmake/toolchain-mingw-w64-x86_64.cmake \
#         -DHUEDIAL_NATIVE_BUILD_DIR=<the Linux build folder>
#
# Programs of the build that must run while building (the resource producers)
# are taken from the native build, see resources/CMakeLists.txt. Tests run
# under Wine (scripts/test-windows.sh).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(HUEDIAL_MINGW_TRIPLET x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${HUEDIAL_MINGW_TRIPLET}-gcc-posix)
set(CMAKE_CXX_COMPILER ${HUEDIAL_MINGW_TRIPLET}-g++-posix)
set(CMAKE_RC_COMPILER ${HUEDIAL_MINGW_TRIPLET}-windres)

# Only the mingw-w64 sysroot: the host's /usr/include (glibc) must never be seen.
set(CMAKE_FIND_ROOT_PATH /usr/${HUEDIAL_MINGW_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-static")
set(CMAKE_MODULE_LINKER_FLAGS_INIT "-static")

# ctest runs the Windows programs through Wine.
set(CMAKE_CROSSCOMPILING_EMULATOR wine)
