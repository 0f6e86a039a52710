# The manual for Windows: the sections about Linux's own ways of running
# (SYSTEMD, EXAMPLES, SEE ALSO) give way to the Windows ones, where SYSTEMD
# was, and LINKS (the rules of Linux's links and of a run by root) goes;
# each passage about Linux alone, between the comment lines
#   .\" Linux: NAME
#   .\" Linux end
# gives way to the Windows passage NAME of PASSAGES, between
#   .\" Windows: NAME
#   .\" Windows end
# (which may be empty). A passage named in the one file and not the other
# stops the build, and so does a word of Linux's alone left in the Windows
# manual (kLinuxOnly below).
#   cmake -DINPUT=kestrl.1 -DWINDOWS=windows_sections.man -DPASSAGES=windows_passages.man
#         -DOUTPUT=file -P windows_manual.cmake
cmake_policy(VERSION 3.25)
file(STRINGS ${INPUT} lines)
file(READ ${WINDOWS} windows)

# The Windows passages, by name.
file(STRINGS ${PASSAGES} passage_lines)
set(passage "")
set(passage_names "")
foreach(line IN LISTS passage_lines)
  if(line MATCHES "^\\.\\\\\" Windows: (.+)$")
    set(passage ${CMAKE_MATCH_1})
    list(APPEND passage_names ${passage})
    set(passage_${passage} "")
  elseif(line MATCHES "^\\.\\\\\" Windows end$")
    set(passage "")
  elseif(passage)
    string(APPEND passage_${passage} "${line}\n")
  endif()
endforeach()

set(out "")
set(skipping FALSE)
set(in_passage FALSE)
set(placed FALSE)
set(used "")
foreach(line IN LISTS lines)
  if(line MATCHES "^\\.\\\\\" Linux: (.+)$")
    set(name ${CMAKE_MATCH_1})
    if(NOT name IN_LIST passage_names)
      message(FATAL_ERROR "${INPUT}: no Windows passage \"${name}\" in ${PASSAGES}")
    endif()
    list(APPEND used ${name})
    if(NOT skipping)
      string(APPEND out "${passage_${name}}")
    endif()
    set(in_passage TRUE)
    continue()
  elseif(line MATCHES "^\\.\\\\\" Linux end$")
    set(in_passage FALSE)
    continue()
  endif()
  if(line MATCHES "^\\.SH ")
    set(skipping FALSE)
    if(line MATCHES "^\\.SH (SYSTEMD|EXAMPLES|SEE ALSO)$")
      set(skipping TRUE)
      if(NOT placed)
        string(APPEND out "${windows}")
        set(placed TRUE)
      endif()
    elseif(line MATCHES "^\\.SH LINKS$")
      set(skipping TRUE)
    endif()
  endif()
  if(NOT skipping AND NOT in_passage)
    string(APPEND out "${line}\n")
  endif()
endforeach()
if(NOT placed)
  message(FATAL_ERROR "${INPUT}: no SYSTEMD, EXAMPLES or SEE ALSO section to replace")
endif()
foreach(name IN LISTS passage_names)
  if(NOT name IN_LIST used)
    message(FATAL_ERROR "${PASSAGES}: the passage \"${name}\" is marked nowhere in ${INPUT}")
  endif()
endforeach()
# What only Linux has, as the manual writes it: the LINKS section, a run by
# root, symbolic links, the kernel's file systems, the new file's name, the
# terminal's description and the locale.
set(kLinuxOnly "LINKS" "root's" "by root" "as root" "stays root" "symbolic link" "/proc"
    "/sys" ".kestrl-" "terminfo" "TERMINFO" "locale" "LC_ALL" "LC_CTYPE" "/dev/" "/etc/")
foreach(word IN LISTS kLinuxOnly)
  string(FIND "${out}" "${word}" at)
  if(NOT at EQUAL -1)
    string(SUBSTRING "${out}" ${at} 60 context)
    string(REPLACE "\n" " " context "${context}")
    message(FATAL_ERROR "the Windows manual says \"${word}\", which is Linux's alone: ${context}")
  endif()
endforeach()
file(WRITE ${OUTPUT} "${out}")
