# bervasto_targets_below(<out> <dir>): the targets that <dir> and every folder below it define. For
# passes over every target, deferred to the end of configuration.
function(bervasto_targets_below out dir)
  get_property(targets DIRECTORY "${dir}" PROPERTY BUILDSYSTEM_TARGETS)
  get_property(subdirs DIRECTORY "${dir}" PROPERTY SUBDIRECTORIES)
  foreach(subdir IN LISTS subdirs)
    bervasto_targets_below(below "${subdir}")
    list(APPEND targets ${below})
  endforeach()
  set(${out} ${targets} PARENT_SCOPE)
endfunction()
