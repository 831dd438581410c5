# Sourced by setup.sh (and its test).
# debian_mirror APT_DIR CODENAME: the first URI of the machine's own Debian
# source for CODENAME, from APT_DIR's sources.list and sources.list.d (one-line
# .list files and deb822 .sources files); nothing when there is none. Extra
# suites such as backports are taken from the same mirror.
debian_mirror() {
  local dir=$1 codename=$2 f uri
  for f in "$dir/sources.list" "$dir"/sources.list.d/*.list "$dir"/sources.list.d/*.sources; do
    [ -f "$f" ] || continue
    case $f in
      *.sources) uri=$(awk -v suite="$codename" '
        function flush() {
          if (types ~ /(^| )deb( |$)/ && enabled != "no" && (" " suites " ") ~ (" " suite " ")) {
            split(uris, u, " ")
            if (u[1] != "") { print u[1]; found = 1; exit }
          }
          types = uris = suites = enabled = ""
        }
        /^#/ { next }
        /^[ \t]*$/ { flush(); next }
        {
          key = tolower($1); value = $0; sub(/^[^:]*:[ \t]*/, "", value)
          if (key == "types:") types = value
          else if (key == "uris:") uris = value
          else if (key == "suites:") suites = value
          else if (key == "enabled:") enabled = tolower(value)
        }
        END { if (!found) flush() }' "$f") ;;
      *) uri=$(awk -v suite="$codename" '
        $1 == "deb" {
          i = 2
          if ($2 ~ /^\[/) { while (i < NF && $i !~ /\]$/) i++; i++ }  # [options]
          if ($(i + 1) == suite) { print $i; exit }
        }' "$f") ;;
    esac
    [ -z "$uri" ] || { echo "$uri"; return 0; }
  done
}
