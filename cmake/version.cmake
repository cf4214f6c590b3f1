# The one place that names the program's version and build number. CMake gives them
# to the code (ORVELA_VERSION, ORVELA_BUILD_NUMBER); the Windows host's makefile reads
# this file for its version resource.
set(ORVELA_VERSION 1.56.9)
set(ORVELA_BUILD_NUMBER 258)
