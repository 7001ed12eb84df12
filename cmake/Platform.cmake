# The sources that exist once per platform. The desktop build talks to a Java host over JNI and
# fetches over libcurl on worker threads; the browser build talks to the page's JavaScript host
# and fetches through the browser on the page's one thread (each HTTP transport is one file,
# under both HTTP clients). The long connection speaks raw TCP,
# which a page cannot: the browser build leaves it out.
# Each entry is a regular expression over the path below src/.
set(BZ_NATIVE_ONLY_SOURCES
    engine/network/CurlTransport\\.cpp
    engine/network/CurlSetup\\.cpp
    component/bridge/JniBridgeTransport\\.cpp
    component/longconn/.*)
set(BZ_WEB_ONLY_SOURCES engine/network/FetchTransport\\.cpp
                        component/bridge/WebBridgeTransport\\.cpp)

# Drops from the list in `var` the sources that belong to the other platform.
function(bz_platform_sources var)
  if(EMSCRIPTEN)
    set(other ${BZ_NATIVE_ONLY_SOURCES})
  else()
    set(other ${BZ_WEB_ONLY_SOURCES})
  endif()
  set(kept ${${var}})
  foreach(pattern ${other})
    list(FILTER kept EXCLUDE REGEX "/src/${pattern}$")
  endforeach()
  set(${var} ${kept} PARENT_SCOPE)
endfunction()
