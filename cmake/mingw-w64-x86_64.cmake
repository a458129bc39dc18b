# Cross build for 64-bit Windows with Debian's mingw-w64 (the POSIX thread
# model, which std::thread and std::mutex need).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(NORZA_MINGW_TRIPLET x86_64-w64-mingw32)

set(CMAKE_C_COMPILER ${NORZA_MINGW_TRIPLET}-gcc-posix)
set(CMAKE_CXX_COMPILER ${NORZA_MINGW_TRIPLET}-g++-posix)
set(CMAKE_RC_COMPILER ${NORZA_MINGW_TRIPLET}-windres)

# Libraries and headers from the mingw tree only; programs from the host.
set(CMAKE_FIND_ROOT_PATH /usr/${NORZA_MINGW_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
# The host's pkg-config would hand the cross build Linux's SDL2 and X11.
set(PKG_CONFIG_EXECUTABLE "" CACHE FILEPATH "No pkg-config in the cross build" FORCE)
set(ENV{PKG_CONFIG_LIBDIR} "")
set(ENV{PKG_CONFIG_PATH} "")

# The program carries its C++ runtime and zlib: no DLL beside the .exe.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
set(ZLIB_USE_STATIC_LIBS ON)
