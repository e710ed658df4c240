#!/usr/bin/env bash
# Numbers are read and written only through layout/number_text.h (ParseNumber,
# FormatNumber), never through the C library's locale-dependent readers and printf
# conversions: the window runs in the user's locale, where these read "12.5" as 12
# and write 0.5 as "0,5".
set -euo pipefail
src=$1/src
status=0
readers='\b(std::)?(atof|atoi|atol|atoll|strtod|strtof|strtold|strtol|strtoll|strtoul|strtoull|sscanf|fscanf|scanf|stod|stof|stold|stoi|stol|stoll|stoul|stoull|strtod_l)[[:space:]]*\('
if hits=$(grep -rnE "$readers" "$src" --include='*.cpp' --include='*.h' | grep -v '^[^:]*:[0-9]*:[[:space:]]*//'); then
  echo "numbers read with the C library (use ParseNumber of layout/number_text.h):"; echo "$hits"; status=1
fi
# A printf conversion of a floating value: %f %e %g %a with flags, width and precision.
floats='"[^"]*%[-+ #0]*([0-9]+|\*)?(\.([0-9]+|\*))?[fFeEgGaA]'
if hits=$(grep -rnE "$floats" "$src" --include='*.cpp' --include='*.h' | grep -v '^[^:]*:[0-9]*:[[:space:]]*//'); then
  echo "numbers written with printf (use FormatNumber of layout/number_text.h):"; echo "$hits"; status=1
fi
[ $status -eq 0 ] && echo "every number goes through layout/number_text.h"
exit $status
