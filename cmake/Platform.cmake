# The few sources that exist once per platform: the desktop build talks to a Java host over JNI
# and fetches over libcurl on a worker thread; the browser build talks to the page's JavaScript
# host and fetches through the browser.
set(BZ_NATIVE_ONLY_SOURCES engine/network/HttpClient.cpp component/bridge/JniBridgeTransport.cpp)
set(BZ_WEB_ONLY_SOURCES engine/network/HttpClientFetch.cpp component/bridge/WebBridgeTransport.cpp)

# Drops from the list in `var` the sources that belong to the other platform.
function(bz_platform_sources var)
  if(EMSCRIPTEN)
    set(other ${BZ_NATIVE_ONLY_SOURCES})
  else()
    set(other ${BZ_WEB_ONLY_SOURCES})
  endif()
  set(kept ${${var}})
  foreach(source ${other})
    list(FILTER kept EXCLUDE REGEX "/${source}$")
  endforeach()
  set(${var} ${kept} PARENT_SCOPE)
endfunction()
