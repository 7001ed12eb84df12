# Makes the host's class-data archive: one start of the host through --help (the library loaded,
# the services installed, the bridge's JSON classes read; no window, no file written), with the
# JVM writing every class it loaded into ARCHIVE as it exits.
# Arguments: JAVA, JAR, LIBRARY, ARCHIVE.
file(REMOVE ${ARCHIVE})
execute_process(
  COMMAND ${JAVA} -XX:ArchiveClassesAtExit=${ARCHIVE} -XX:-UsePerfData -jar ${JAR}
          --library ${LIBRARY} --help
  OUTPUT_FILE ${ARCHIVE}.log
  ERROR_FILE ${ARCHIVE}.log
  RESULT_VARIABLE status)
if(NOT status EQUAL 0 OR NOT EXISTS ${ARCHIVE})
  file(READ ${ARCHIVE}.log log)
  message(FATAL_ERROR "the host's class archive could not be made (${status}):\n${log}")
endif()
