#!/usr/bin/env bash
# Writes the manual page of corvexa-cli from the program's own help texts:
#   scripts/make-manpage.sh CLI OUT VERSION
# The subcommands are those the top-level help lists, each with its own help.
set -euo pipefail
cli="$1"; out="$2"; version="$3"

# Help text of the program (no arguments) or of one subcommand, as the installed name.
help_of() { (exec -a corvexa-cli "$cli" "$@" --help); }

# Roff-safe text: backslashes doubled, a leading dot or quote protected.
roff() { sed -e 's/\\/\\e/g' -e "s/^\([.']\)/\\\\\&\1/" -e 's/-/\\-/g'; }

top="$(help_of)"
subs="$(printf '%s\n' "$top" | awk '/^Subcommands:/ {on = 1; next} on && NF {print $1}')"
summary="$(printf '%s\n' "$top" | head -n 1)"

{
  printf '.TH CORVEXA\\-CLI 1 "" "corvexa %s" "User Commands"\n' "$version"
  printf '.SH NAME\ncorvexa\\-cli \\- %s\n' "$(printf '%s' "$summary" | sed 's/^Corvexa command line: //' | roff)"
  printf '.SH SYNOPSIS\n.B corvexa\\-cli\n[\\fB\\-\\-data\\-dir\\fR \\fIDIR\\fR] \\fISUBCOMMAND\\fR [\\fIOPTIONS\\fR]\n'
  printf '.SH DESCRIPTION\n%s\n.PP\n' "$(printf '%s' "$summary" | roff)"
  printf 'Documents are printed as JSON on standard output; errors go to standard error as one sentence, with exit status 1 (2 for bad arguments).\n'
  printf '.SH OPTIONS\n.nf\n%s\n.fi\n' "$(printf '%s\n' "$top" | tail -n +2 | roff)"
  printf '.SH SUBCOMMANDS\n'
  for s in $subs; do
    sub="$(help_of "$s")"
    printf '.SS %s\n.nf\n%s\n.fi\n' "$s" "$(printf '%s\n' "$sub" | roff)"
    # A subcommand with subcommands of its own (params show, set, reset).
    for t in $(printf '%s\n' "$sub" | awk '/^Subcommands:/ {on = 1; next} on && NF {print $1}'); do
      printf '.SS %s %s\n.nf\n%s\n.fi\n' "$s" "$t" "$(help_of "$s" "$t" | roff)"
    done
  done
  printf '.SH FILES\n'
  printf 'The data directory holds InterfaceMsg, RegMsg, machine.ini, the language files and the language index: \\fI$XDG_CONFIG_HOME/corvexa\\fR (default \\fI~/.config/corvexa\\fR) for an installed program; \\fB\\-\\-data\\-dir\\fR or \\fBCORVEXA_HOME\\fR choose another.\n'
  printf '.SH SEE ALSO\n.BR corvexa (1)\n'
} > "$out"
