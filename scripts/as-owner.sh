# Sourced by the scripts that run a throwaway database service. The servers refuse
# to run as root: as root, a service's commands and files belong to the postgres
# user; as anyone else, to that user.

as_owner() {
  if [ "$(id -u)" -eq 0 ]; then
    runuser -u postgres -- "$@"
  else
    "$@"
  fi
}

# Hands a path (and, with -R, what it holds) to the user the service runs as.
give_to_owner() {
  local recursive=()
  if [ "$1" = "-R" ]; then
    recursive=(-R)
    shift
  fi
  if [ "$(id -u)" -eq 0 ]; then
    chown "${recursive[@]}" postgres: "$@"
  fi
}
