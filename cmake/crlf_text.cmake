# Writes a text file with CR LF line ends, as Windows' Notepad and the
# board's own tools read it.
#   cmake -DINPUT=file -DOUTPUT=file -P crlf_text.cmake
cmake_policy(VERSION 3.25)
file(READ ${INPUT} text)
string(REPLACE "\r\n" "\n" text "${text}")
string(REPLACE "\n" "\r\n" text "${text}")
file(WRITE ${OUTPUT} "${text}")
