# Fails when the binary that holds only the fare core pulls in Qt or a GUI library.
execute_process(COMMAND ldd ${TARGET_FILE} OUTPUT_VARIABLE deps RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
    message(FATAL_ERROR "ldd failed on ${TARGET_FILE}")
endif()
if(deps MATCHES "libQt|libX11|libxcb|libgtk|libwayland")
    message(FATAL_ERROR "The fare core links a GUI library:\n${deps}")
endif()
message(STATUS "fare core links no GUI library")
