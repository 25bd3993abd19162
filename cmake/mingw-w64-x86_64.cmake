# Cross-compiles for 64-bit Windows with Debian's mingw-w64 compilers (posix thread model),
# linking everything statically. ZEL_MINGW_PREFIX names the folder of the Windows libraries that
# scripts/windows-deps.sh builds; tests run through wine.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(ZEL_MINGW_HOST x86_64-w64-mingw32)

set(CMAKE_C_COMPILER ${ZEL_MINGW_HOST}-gcc-posix)
set(CMAKE_CXX_COMPILER ${ZEL_MINGW_HOST}-g++-posix)
set(CMAKE_RC_COMPILER ${ZEL_MINGW_HOST}-windres)

# Passed on to try_compile projects, which read this file again.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES ZEL_MINGW_PREFIX)
set(CMAKE_FIND_ROOT_PATH /usr/${ZEL_MINGW_HOST} ${ZEL_MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
# zlib is linked from its static library, not through the import library of its DLL.
set(ZLIB_USE_STATIC_LIBS ON)

if(ZEL_MINGW_PREFIX)
  set(ENV{PKG_CONFIG_LIBDIR} ${ZEL_MINGW_PREFIX}/lib/pkgconfig)
  set(ENV{PKG_CONFIG_SYSROOT_DIR} "")
endif()

# Every program carries the C and C++ runtimes: without their DLLs beside it a program that
# needs them ends at once.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-static")

find_program(ZEL_WINE wine)
if(ZEL_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${ZEL_WINE})
endif()
