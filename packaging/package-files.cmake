# Run by CPack on the staged files: strips the program as Debian's own tools do, without the
# compiler's identification section, which no installed program needs, and compresses the man
# page as dh_compress would (no name or time in the header, so that the bytes are the same).
file(GLOB programs "${CPACK_TEMPORARY_INSTALL_DIRECTORY}/usr/bin/*")
foreach(program IN LISTS programs)
    execute_process(COMMAND "${CPACK_KIPPU_STRIP}" --strip-unneeded --remove-section=.comment
                            "${program}" COMMAND_ERROR_IS_FATAL ANY)
endforeach()
file(GLOB pages "${CPACK_TEMPORARY_INSTALL_DIRECTORY}/usr/share/man/man*/*.[0-9]")
foreach(page IN LISTS pages)
    execute_process(COMMAND gzip -9nf "${page}" COMMAND_ERROR_IS_FATAL ANY)
endforeach()
