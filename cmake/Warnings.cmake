# Warnings for the project's own targets.
function(vireloop_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wno-missing-field-initializers)
endfunction()

# Reruns moc when the globbed source list of a target changes: with Ninja the
# autogen step otherwise misses headers added after the first build.
function(vireloop_autogen_follows_sources target)
  get_target_property(sources ${target} SOURCES)
  list(JOIN sources "\n" content)
  set(list_file ${CMAKE_CURRENT_BINARY_DIR}/${target}_sources.txt)
  file(CONFIGURE OUTPUT ${list_file} CONTENT "${content}\n")
  set_property(TARGET ${target} APPEND PROPERTY AUTOGEN_TARGET_DEPENDS ${list_file})
endfunction()
