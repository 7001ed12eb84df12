# Warnings are errors on our own code. Call bz_warnings(<target>) for every target we write.
function(bz_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor
                                           -Wold-style-cast -Wcast-align -Woverloaded-virtual -Werror)
  if(CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    # RapidJSON's member iterators compare ambiguously under C++20's reversed operators.
    target_compile_options(${target} PRIVATE -Wno-ambiguous-reversed-operator)
  endif()
endfunction()
