# Checks what the Windows zip is made of, in the build tree (cmake -DFOLDER=... -DLICENCE=... -P
# this file): no text points into /usr/share, every licence that a text names as a file of the
# zip is there, and the GNU Library General Public License is its version 2; Quindle's licence is
# the file LICENCE, line for line; and every text has Windows line ends.
file(GLOB licences ${FOLDER}/licences/*.txt)
if(NOT licences)
  message(FATAL_ERROR "no licence texts in ${FOLDER}/licences")
endif()
# Its line ends are checked below with the other texts'.
file(READ ${LICENCE} licence)
file(READ ${FOLDER}/LICENSE.txt zipped_licence)
string(REPLACE "\r\n" "\n" zipped_licence "${zipped_licence}")
if(NOT zipped_licence STREQUAL licence)
  message(FATAL_ERROR "${FOLDER}/LICENSE.txt is not the text of ${LICENCE}")
endif()
foreach(text IN LISTS licences ITEMS ${FOLDER}/README.txt ${FOLDER}/LICENSE.txt)
  file(READ ${text} content)
  if(content MATCHES "/usr/share/")
    message(FATAL_ERROR "${text} points into /usr/share, which Windows has not")
  endif()
  # Read as hex, in bytes parted by blanks: a text read as text loses its carriage returns.
  file(READ ${text} bytes HEX)
  string(REGEX REPLACE "(..)" "\\1 " bytes "${bytes}")
  if(bytes MATCHES "^0a " OR bytes MATCHES "([^0].|0[^d]) 0a ")
    message(FATAL_ERROR "${text} has a line that does not end in CR LF")
  endif()
endforeach()
foreach(text IN LISTS licences)
  file(READ ${text} content)
  if(content MATCHES "GNU Library[ \r\n]+General Public License[^/]*[` ']LGPL(-3)?\\.txt")
    message(FATAL_ERROR "${text} points the GNU Library General Public License at the LGPL 3")
  endif()
  # The pointers that the zip's making wrote; the RFCs that zlib's copyright names are not among
  # them.
  string(REGEX MATCHALL "[`' ]([A-Z][A-Za-z]+(-[0-9]+(\\.[0-9]+)?)?)\\.txt" pointers "${content}")
  foreach(pointer IN LISTS pointers)
    string(REGEX REPLACE "^.(.*)$" "\\1" named "${pointer}")
    if(NOT EXISTS ${FOLDER}/licences/${named})
      message(FATAL_ERROR "${text} names ${named}, which is not in the zip")
    endif()
  endforeach()
endforeach()
