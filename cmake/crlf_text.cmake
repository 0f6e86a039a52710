# Writes a text file with CR LF line ends, as Windows' Notepad and the
# board's own tools read it.
# With -DBOM=ON, UTF-8 text gets a byte-order mark before it, as Notepad
# tells UTF-8 by.
#   cmake -DINPUT=file -DOUTPUT=file [-DBOM=ON] -P crlf_text.cmake
cmake_policy(VERSION 3.25)
file(READ ${INPUT} text)
string(REPLACE "\r\n" "\n" text "${text}")
string(REPLACE "\n" "\r\n" text "${text}")
if(BOM)
  string(ASCII 239 187 191 mark)
  set(text "${mark}${text}")
endif()
file(WRITE ${OUTPUT} "${text}")
