# Run by CPack on the staged files: strips the program as Debian's own tools do, without the
# compiler's identification section, which no installed program needs.
file(GLOB programs "${CPACK_TEMPORARY_INSTALL_DIRECTORY}/usr/bin/*")
foreach(program IN LISTS programs)
    execute_process(COMMAND "${CPACK_KIPPU_STRIP}" --strip-unneeded --remove-section=.comment
                            "${program}" COMMAND_ERROR_IS_FATAL ANY)
endforeach()
