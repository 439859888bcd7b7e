# Sourced by the set-up scripts. apt_get ARGS... runs apt-get as root (through sudo when needed) and,
# like a package manager, waits up to five minutes for another one (an unattended upgrade, a second
# install) to let go of apt's locks rather than failing at once. dpkg's own lock is waited for by apt;
# the lists lock of `apt-get update` is not, so a refusal to lock is tried again here.
apt_get() {
  local sudo=() out status waited=0
  [ "$(id -u)" -ne 0 ] && sudo=(sudo)
  while :; do
    out=$(DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get -o DPkg::Lock::Timeout=300 "$@" </dev/null 2>&1) &&
      status=0 || status=$?
    if [ "$status" -eq 0 ] || ! grep -q "Could not get lock" <<<"$out" || [ "$waited" -ge 300 ]; then
      [ -z "$out" ] || printf '%s\n' "$out"
      return "$status"
    fi
    [ "$waited" -gt 0 ] || echo "waiting for another package manager: $(grep -m1 'Could not get lock' <<<"$out")" >&2
    sleep 5
    waited=$((waited + 5))
  done
}
