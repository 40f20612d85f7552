# Sourced by the Windows program's scripted tests. wait_for WHAT COMMAND...: runs COMMAND
# until it succeeds, for at most a minute; then the script's own `fail` names WHAT.
wait_for() {
  local what=$1; shift
  local deadline=$((SECONDS + 60))
  until "$@" >/dev/null 2>&1; do
    ((SECONDS < deadline)) || fail "$what"
    sleep 0.1
  done
}
