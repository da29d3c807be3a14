# Warnings for the project's own targets.
function(vireloop_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wno-missing-field-initializers)
endfunction()

# Reruns moc when the globbed source list of a target changes: with Ninja the
# autogen step otherwise misses headers added after the first build. The
# autogen timestamp is dropped at configure time whenever the list differs.
function(vireloop_autogen_follows_sources target)
  get_target_property(sources ${target} SOURCES)
  list(JOIN sources "\n" content)
  set(list_file ${CMAKE_CURRENT_BINARY_DIR}/${target}_sources.txt)
  set(previous "")
  if(EXISTS ${list_file})
    file(READ ${list_file} previous)
  endif()
  if(NOT previous STREQUAL content)
    file(WRITE ${list_file} "${content}")
    file(REMOVE ${CMAKE_CURRENT_BINARY_DIR}/${target}_autogen/timestamp)
  endif()
endfunction()
