# Installed programs stripped as Debian strips them: besides the symbols, the .comment and .note
# sections go (the compiler's name and version, nothing a user needs). Runs at install time, after
# CMake's own strip, and only when installing stripped (cpack, cmake --install --strip).
# In: RAMIFEX_STRIP (the strip program), RAMIFEX_STRIPPED (the programs, below the prefix).
if(NOT CMAKE_INSTALL_DO_STRIP OR NOT RAMIFEX_STRIP)
  return()
endif()
foreach(program IN LISTS RAMIFEX_STRIPPED)
  set(file "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}/${program}")
  execute_process(
    COMMAND "${RAMIFEX_STRIP}" --remove-section=.comment --remove-section=.note "${file}"
    RESULT_VARIABLE status ERROR_VARIABLE error)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "strip ${file}: ${error}")
  endif()
endforeach()
