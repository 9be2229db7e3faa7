# Writes the default comm.set (COM4 at 19200 baud, CR LF) unless one is there already, so a
# rebuild never overwrites the operator's saved settings.
if(NOT EXISTS "${OUT}")
    file(WRITE "${OUT}" "4,19200\r\n")
endif()
