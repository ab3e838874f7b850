#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# Checks an unpacked package (dpkg -x ROOT) for licences that may not be combined: the program's
# own code is GPL-2.0-or-later, so each program is conveyed under the GPL version its libraries
# allow, and every library it links (ldd: the whole chain) must go with that version.
#   taxi-reader: GPL-2, since it links libemf2svg, which is GPL-2 only;
#   taxi, upgrader: GPL-3, since taxi links OpenSSL's libcrypto (Apache-2.0) through libxlsxwriter.
# A library's licence is read from /usr/share/doc/<its package>/copyright: in Debian's
# machine-readable form the License of the paragraph for all files ("Files: *"; without one,
# every paragraph's), otherwise the first licence the words of the file grant. The libraries a
# program links directly must also be named in the package's own copyright file.
# LICENCE_DOC_DIR (default /usr/share/doc) stands in for /usr/share/doc, for the check's own test.
# Usage: scripts/check-licences.sh ROOT
set -euo pipefail
root=${1:?usage: check-licences.sh ROOT}
docs=${LICENCE_DOC_DIR:-/usr/share/doc}
ours="$root/usr/share/doc/taxi-office/copyright"

conveyed_under() {
  case $1 in
    taxi-reader) echo GPL-2 ;;
    *) echo GPL-3 ;;
  esac
}

# Where a package's copyright file states less than its library's licence, reviewed by hand.
declare -A reviewed=(
  # FreeType's own LICENSE.TXT offers the GPL-2+ beside the FreeType License; Debian's file
  # names only the latter, which alone would go with no GPL.
  [libfreetype6]="FTL or GPL-2+"
)

# The licence expressions of a copyright file, one a line.
licences_of() {
  local file=$1
  if head -n 1 "$file" | grep -q '^Format:'; then
    awk 'BEGIN { RS = ""; FS = "\n" }
         {
           files = ""; licence = ""; infiles = 0
           for (i = 1; i <= NF; i++) {
             if ($i ~ /^Files:/) { files = substr($i, 7); infiles = 1; continue }
             if (infiles && $i ~ /^[ \t]/) { files = files " " $i; continue }
             infiles = 0
             if ($i ~ /^License:/) { licence = substr($i, 9); gsub(/^[ \t]+|[ \t]+$/, "", licence) }
           }
           if (files == "" || licence == "") next  # the header, or a licence text of its own
           all[++count] = licence
           n = split(files, pattern, /[ \t]+/)
           for (k = 1; k <= n; k++) if (pattern[k] == "*") whole[++wholes] = licence
         }
         END {
           if (wholes) for (k = 1; k <= wholes; k++) print whole[k]
           else for (k = 1; k <= count; k++) print all[k]
         }' "$file"
  else
    # The words: the grant that comes first in the file, as such files state the library's
    # licence before those of its other parts. The GCC runtime's GPL-3+ comes with its exception.
    awk '{ text = text " " $0 }
         END {
           gsub(/[ \t]+/, " ", text); text = tolower(text)
           if (text ~ /gcc runtime library exception/) { print "GPL-3+ with GCC-exception-3.1"; exit }
           later = "[^.]*(any later version|or later)"
           grant["LGPL-2.1+"] = "lesser general public license[^.]*version 2\\.1" later
           grant["LGPL-2+"] = "library general public license[^.]*version 2" later
           grant["LGPL-3+"] = "lesser general public license[^.]*version 3" later
           grant["GPL-2+"] = "[^rsyo] general public license[^.]*version 2" later
           grant["GPL-2"] = "[^rsyo] general public license[^.]*version 2"
           grant["GPL-3+"] = "[^rsyo] general public license[^.]*version 3" later
           grant["GPL-3"] = "[^rsyo] general public license[^.]*version 3"
           grant["Apache-2.0"] = "apache license,? version 2\\.0"
           grant["Expat"] = "permission is hereby granted, free of charge"
           grant["HPND"] = "permission to use, copy, modify,? (and|distribute)"
           first = 0
           for (name in grant)
             if (match(text, grant[name]) && (!first || RSTART < first || (RSTART == first && RLENGTH > longest))) {
               first = RSTART; longest = RLENGTH; found = name
             }
           if (first) print found
         }' "$file"
  fi
}

# Whether one licence may be linked into a program conveyed under $1 (GPL-2 or GPL-3).
term_allowed() {
  case $2 in
    # Permissive licences and public domain.
    mit|expat|x11|isc|zlib|hpnd|bsd-1-clause|bsd-2-clause*|bsd-3-clause*|cc0*|public-domain*|pd|*-pd|\
    fsful|fsfullr|fsfap|*-permissive|libpng|libjpeg|bsd-by-lc-ne|ntp|bsl-1.0|boost-1.0|unicode*|tcl-bsdish|mpl-2.0) return 0 ;;
    # Either GPL version may take these; the GCC runtime's exception lets any program link it.
    lgpl-2|lgpl-2+|lgpl-2.1|lgpl-2.1+|gpl-2+|"gpl-3+ with gcc-exception-3.1") return 0 ;;
  esac
  case $1:$2 in
    GPL-2:gpl-2) return 0 ;;
    GPL-3:gpl-3|GPL-3:gpl-3+|GPL-3:lgpl-3|GPL-3:lgpl-3+|GPL-3:apache-2.0) return 0 ;;
  esac
  return 1
}

# Whether a licence expression may be linked into a program conveyed under $1: "and" binds
# closer than "or", and ", and" binds loosest (Debian's copyright format); an exception only
# adds permissions, so a term is also allowed when its licence without the exception is.
expression_allowed() {
  local under=$1 part alternative term all any
  while IFS= read -r part; do
    any=false
    while IFS= read -r alternative; do
      all=true
      while IFS= read -r term; do
        term=${term%,}
        term_allowed "$under" "$term" || term_allowed "$under" "${term%% with *}" || { all=false; break; }
      done < <(sed 's/ and /\n/g' <<<"$alternative")
      if $all; then any=true; break; fi
    done < <(sed 's/ or /\n/g' <<<"$part")
    $any || return 1
  done < <(tr '[:upper:]' '[:lower:]' <<<"$2" | sed 's/, and /\n/g')
}

# Prints "PATH PACKAGE" for each library path given, PACKAGE being the one that installed it
# ("-" for none), found by the path ldd gave or its other spelling under the merged /usr, in one
# call of dpkg-query.
packages_of() {
  local path real candidates=() owners
  for path in "$@"; do
    real=$(readlink -f "$path")
    candidates+=("$path" "$real" "/usr$real" "${real#/usr}")
  done
  owners=$(dpkg-query -S "${candidates[@]}" 2>/dev/null | grep -v '^diversion' || true)
  for path in "$@"; do
    real=$(readlink -f "$path")
    awk -v a="$path" -v b="$real" -v c="/usr$real" -v d="${real#/usr}" -v lib="$path" '
      { owner = $1; sub(/:.*/, "", owner); file = $0; sub(/^[^ ]* /, "", file) }
      file == a || file == b || file == c || file == d { print lib, owner; found = 1; exit }
      END { if (!found) print lib, "-" }' <<<"$owners"
  done
}

failures=0
refuse() { echo "LICENCE CHECK: $*"; failures=$((failures + 1)); }

[ -f "$ours" ] || { echo "LICENCE CHECK: no $ours"; exit 1; }
own=$(licences_of "$ours")
[ "$own" = "GPL-2+" ] || refuse "the program's own licence in $ours is '$own', not GPL-2+"

for program in "$root"/usr/lib/taxi/*; do
  [ -f "$program" ] && [ "$(head -c 4 "$program")" = $'\x7fELF' ] || continue
  name=$(basename "$program")
  under=$(conveyed_under "$name")
  mapfile -t libraries < <(ldd "$program" | awk '$2 == "=>" && $3 ~ /^\// { print $1, $3 }')
  declare -A package_of=() checked=()
  refused_before=$failures
  while read -r path package; do
    package_of[$path]=$package
  done < <(packages_of "${libraries[@]#* }")
  for library in "${libraries[@]}"; do
    path=${library#* }
    package=${package_of[$path]}
    [ "$package" != - ] || { refuse "$name: $path belongs to no installed package"; continue; }
    [ -z "${checked[$package]:-}" ] || continue
    checked[$package]=1
    copyright="$docs/$package/copyright"
    if [ -n "${reviewed[$package]:-}" ]; then
      licences=${reviewed[$package]}
    elif [ -f "$copyright" ]; then
      licences=$(licences_of "$copyright")
    else
      refuse "$name: $package has no copyright file ($copyright)"
      continue
    fi
    [ -n "$licences" ] || { refuse "$name: no licence recognised in $copyright"; continue; }
    refused=$(while IFS= read -r licence; do
                expression_allowed "$under" "$licence" || echo "$licence"
              done <<<"$licences" | sort -u | paste -sd ';' | sed 's/;/; /g')
    [ -z "$refused" ] || refuse "$name (conveyed under $under) links $package, whose licence ($refused) does not go with $under"
  done
  # What a program links itself is named in the package's copyright, with where its licence is.
  while read -r needed; do
    for library in "${libraries[@]}"; do
      [ "${library%% *}" = "$needed" ] || continue
      package=${package_of[${library#* }]}
      case $package in -|libc6|libstdc++6|libgcc-s1) continue ;; esac
      grep -qw -- "$package" "$ours" || refuse "$name links $needed of $package, which $ours does not name"
    done
  done < <(readelf -d "$program" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p')
  [ "$failures" -gt "$refused_before" ] || echo "$name: the licences of ${#checked[@]} packages of linked libraries go with $under"
  unset package_of checked
done
[ "$failures" -eq 0 ] || { echo "LICENCE CHECK FAILED: $failures"; exit 1; }
echo "licence check passed"
