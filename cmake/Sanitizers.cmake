# The sanitizer build (-DQB_SANITIZE=ON): AddressSanitizer with leak
# detection, and UndefinedBehaviorSanitizer stopping at its first report.
#
# The system libraries' own leaks are suppressed from
# tools/sanitizers/lsan.supp. Its text is compiled into one object that every
# executable and shared library links (LeakSanitizer asks for it through
# __lsan_default_suppressions), so no run depends on an environment variable:
# the art generators run at build time, gtest's test discovery, ctest, the
# window playtest's game and a run by hand all read it.
if(NOT QB_SANITIZE)
  function(qb_link_sanitizer_defaults)
  endfunction()
  return()
endif()

add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
add_link_options(-fsanitize=address,undefined)

set(QB_LSAN_SUPPRESSIONS ${CMAKE_SOURCE_DIR}/tools/sanitizers/lsan.supp)
file(READ ${QB_LSAN_SUPPRESSIONS} QB_LSAN_SUPPRESSIONS_TEXT)
set_property(DIRECTORY ${CMAKE_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${QB_LSAN_SUPPRESSIONS})
configure_file(${CMAKE_CURRENT_LIST_DIR}/SanitizerDefaults.cpp.in ${CMAKE_BINARY_DIR}/SanitizerDefaults.cpp @ONLY)
add_library(qb_sanitizer_defaults OBJECT ${CMAKE_BINARY_DIR}/SanitizerDefaults.cpp)

# Adds the object to every executable and shared library (called once the
# whole tree has been read).
function(qb_link_sanitizer_defaults)
  qb_all_targets(targets ${CMAKE_SOURCE_DIR})
  foreach(t ${targets})
    get_target_property(type ${t} TYPE)
    if(type MATCHES "^(EXECUTABLE|SHARED_LIBRARY|MODULE_LIBRARY)$")
      target_sources(${t} PRIVATE $<TARGET_OBJECTS:qb_sanitizer_defaults>)
    endif()
  endforeach()
endfunction()
