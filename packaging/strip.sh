#!/bin/sh
# The package's strip: as Debian's own packages are stripped, without the compiler's notes.
exec strip --remove-section=.comment --remove-section=.note "$@"
