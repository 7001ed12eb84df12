# The browser build's dependencies: static libraries that scripts/web/build-deps made from
# Debian's source packages with emscripten, in the prefix BZ_WEB_PREFIX. They stand behind the
# same target names as the desktop build's packages, so the layers link the same way.
if(NOT BZ_WEB_PREFIX)
  message(FATAL_ERROR "BZ_WEB_PREFIX must name the prefix scripts/web/build-deps printed")
endif()

function(bz_web_library target)
  add_library(${target} INTERFACE IMPORTED)
  set(libs)
  foreach(name ${ARGN})
    list(APPEND libs ${BZ_WEB_PREFIX}/lib/${name})
  endforeach()
  set_target_properties(${target} PROPERTIES INTERFACE_INCLUDE_DIRECTORIES
                                             "${BZ_WEB_PREFIX}/include;${BZ_WEB_PREFIX}/include/SDL2"
                                             INTERFACE_LINK_LIBRARIES "${libs}")
endfunction()

bz_web_library(ZLIB::ZLIB libz.a)
bz_web_library(PkgConfig::MINIZIP libminizip.a)
bz_web_library(OpenSSL::Crypto libcrypto.a)
# SDL_image, SDL_ttf and SDL_mixer before SDL itself and FreeType before zlib: the linker reads
# each archive once.
bz_web_library(PkgConfig::SDL2 libSDL2_image.a libSDL2_ttf.a libSDL2_mixer.a libSDL2.a
               libfreetype.a libz.a)
# Header-only libraries from the machine's own packages, each through a folder of its own (the
# machine's /usr/include must not shadow emscripten's C library): RapidJSON, and JNI's types for
# the code that also serves a Java host (without a VM its calls find nothing and say so).
set(BZ_WEB_HEADERS ${CMAKE_BINARY_DIR}/machine-headers)
file(MAKE_DIRECTORY ${BZ_WEB_HEADERS})
file(CREATE_LINK /usr/include/rapidjson ${BZ_WEB_HEADERS}/rapidjson SYMBOLIC)
file(GLOB BZ_WEB_JDK LIST_DIRECTORIES true /usr/lib/jvm/java-17-openjdk-*/include)
if(NOT BZ_WEB_JDK)
  message(FATAL_ERROR "the browser build needs jni.h from openjdk-17-jdk-headless")
endif()
list(GET BZ_WEB_JDK 0 BZ_WEB_JDK)
add_library(RapidJSON::RapidJSON INTERFACE IMPORTED)
set_target_properties(RapidJSON::RapidJSON PROPERTIES INTERFACE_INCLUDE_DIRECTORIES ${BZ_WEB_HEADERS})
add_library(JNI::JNI INTERFACE IMPORTED)
set_target_properties(JNI::JNI PROPERTIES INTERFACE_INCLUDE_DIRECTORIES
                                          "${BZ_WEB_JDK};${BZ_WEB_JDK}/linux")
