# Our own code builds warning-free with -Wall -Wextra (MSVC: /W4); third-party code does not get
# these flags.
function(bervasto_warnings target)
  if(MSVC)
    # The sources are UTF-8 (Arabic texts); MSVC would read them in the system's code page.
    target_compile_options(${target} PRIVATE /W4 /utf-8)
  else()
    target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic)
  endif()
endfunction()

# In a unity batch every source is an included file, and GCC takes a type of a source's anonymous
# namespace in a function's frame for a header's type without linkage.
if(CMAKE_UNITY_BUILD AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  add_compile_options($<$<COMPILE_LANGUAGE:CXX>:-Wno-subobject-linkage>)
endif()
