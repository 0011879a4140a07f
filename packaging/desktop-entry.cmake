# SPDX-License-Identifier: GPL-3.0-or-later
# Run by `cmake --install` (and by cpack): writes the menu entry with the
# program's absolute path under the prefix actually installed to. A bare
# `Exec=klavoria` fails for a per-user install: Debian puts ~/.local/bin on
# PATH only if it existed at login, and the desktop refuses an entry whose
# program it cannot find. Set before this script: KLAVORIA_DESKTOP_IN,
# KLAVORIA_DESKTOP_WORK (a folder of the build), KLAVORIA_BINDIR and
# KLAVORIA_DATADIR.

if(IS_ABSOLUTE "${KLAVORIA_BINDIR}")
    set(program "${KLAVORIA_BINDIR}/klavoria")
else()
    set(program "${CMAKE_INSTALL_PREFIX}/${KLAVORIA_BINDIR}/klavoria")
endif()

# Quoted when it holds a character the entry's command line reserves, with
# the quoting escapes inside; then % for the field codes and the backslash
# once more for the string value (the desktop entry's two escaping levels).
set(exec "${program}")
if(exec MATCHES "[ \t\n\"'\\\\><~|&;$*?#()`]")
    string(REPLACE "\\" "\\\\" exec "${exec}")
    string(REPLACE "\"" "\\\"" exec "${exec}")
    string(REPLACE "`" "\\`" exec "${exec}")
    string(REPLACE "$" "\\$" exec "${exec}")
    set(exec "\"${exec}\"")
endif()
string(REPLACE "%" "%%" exec "${exec}")
string(REPLACE "\\" "\\\\" KLAVORIA_DESKTOP_EXEC "${exec}")

# One file per destination: cpack and an install elsewhere may run at once
# from the same build. configure_file leaves an unchanged file alone.
string(MD5 key "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}")
get_filename_component(name "${KLAVORIA_DESKTOP_IN}" NAME_WLE)
set(entry "${KLAVORIA_DESKTOP_WORK}/${key}/${name}")
configure_file("${KLAVORIA_DESKTOP_IN}" "${entry}" @ONLY)
file(INSTALL DESTINATION "${CMAKE_INSTALL_PREFIX}/${KLAVORIA_DATADIR}/applications"
     TYPE FILE FILES "${entry}")
