#!/usr/bin/env bash
# Prints the CMake arguments of the end-to-end build. Until the desktop program's end-to-end
# settings exist, the build uses the defaults.
exit 0
