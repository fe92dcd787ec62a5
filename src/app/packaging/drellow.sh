#!/bin/sh
# Starts the program of this portable folder from wherever it is called; arguments (a project
# file) are passed on. This folder is the program folder: the catalogs and the custom
# control-rate file are read and written here.
here=$(dirname "$(readlink -f "$0")")
exec "$here/drellow" "$@"
