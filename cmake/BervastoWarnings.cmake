# Our own code builds warning-free with -Wall -Wextra; third-party code does not get these flags.
function(bervasto_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic)
endfunction()
