# The sources that exist once per platform. The desktop build talks to a Java host over JNI and
# fetches over libcurl on worker threads; the browser build talks to the page's JavaScript host
# and fetches through the browser on the page's one thread. The component library's own network
# services (HTTP client, resource updater, server list, long connection) run on worker threads
# and sockets, which the browser build does not have: it leaves them out.
# Each entry is a regular expression over the path below src/.
set(BZ_NATIVE_ONLY_SOURCES
    engine/network/HttpClient\\.cpp
    component/bridge/JniBridgeTransport\\.cpp
    component/http/.*
    component/updater/.*
    component/serverlist/.*
    component/longconn/.*)
set(BZ_WEB_ONLY_SOURCES engine/network/HttpClientFetch\\.cpp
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
