# Every dependency is a Debian package; scripts/setup installs them.
find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)
find_package(OpenSSL REQUIRED COMPONENTS Crypto)
find_package(ZLIB REQUIRED)
find_package(RapidJSON REQUIRED)
find_package(CURL REQUIRED)
# The host is built against Debian's OpenJDK 17, whatever else the machine has installed.
if(NOT DEFINED ENV{JAVA_HOME})
  file(GLOB BZ_DEBIAN_JDK17 LIST_DIRECTORIES true /usr/lib/jvm/java-17-openjdk-*)
  if(BZ_DEBIAN_JDK17)
    list(GET BZ_DEBIAN_JDK17 0 BZ_DEBIAN_JDK17)
    set(ENV{JAVA_HOME} ${BZ_DEBIAN_JDK17})
  endif()
endif()
find_package(JNI REQUIRED COMPONENTS JVM)
pkg_check_modules(MINIZIP REQUIRED IMPORTED_TARGET minizip)
pkg_check_modules(SDL2 REQUIRED IMPORTED_TARGET sdl2 SDL2_image)
# SDL_ttf, SDL_mixer and libcurl are not linked into the engine: it opens each when it is first
# needed (the first font, the first sound, the first transfer; engine/base/SharedLibrary.h), so
# that a start does not load them and the many libraries they need. Their headers come with the
# packages' other files. (A tool that calls SDL_ttf itself links PkgConfig::SDL2_TTF.)
pkg_check_modules(SDL2_TTF REQUIRED IMPORTED_TARGET SDL2_ttf)
pkg_check_modules(SDL2_MIXER REQUIRED SDL2_mixer)
add_library(bz_opened_late INTERFACE)
target_include_directories(bz_opened_late SYSTEM INTERFACE ${SDL2_TTF_INCLUDE_DIRS}
                                                           ${SDL2_MIXER_INCLUDE_DIRS}
                                                           ${CURL_INCLUDE_DIRS})
target_link_libraries(bz_opened_late INTERFACE ${CMAKE_DL_LIBS})
pkg_check_modules(LIBUV REQUIRED IMPORTED_TARGET libuv)
pkg_check_modules(JANSSON REQUIRED IMPORTED_TARGET jansson)

if(NOT TARGET RapidJSON::RapidJSON)
  add_library(RapidJSON::RapidJSON INTERFACE IMPORTED)
  set_target_properties(RapidJSON::RapidJSON PROPERTIES INTERFACE_INCLUDE_DIRECTORIES
                                                        "${RAPIDJSON_INCLUDE_DIRS}")
endif()
