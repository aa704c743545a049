# Run by CPack between staging the install and making the .deb: the programs, already stripped
# of their symbols, also lose the compiler's .comment section and the bare .note section, as
# Debian's own packaging tools leave them. The build ID note stays.
if(CPACK_TEMPORARY_INSTALL_DIRECTORY)
  file(GLOB staged "${CPACK_TEMPORARY_INSTALL_DIRECTORY}/usr/bin/*")
  foreach(program IN LISTS staged)
    execute_process(COMMAND objcopy --remove-section=.comment --remove-section=.note ${program}
                    COMMAND_ERROR_IS_FATAL ANY)
  endforeach()
endif()
