# Sourced by the end-to-end scripts: Debian puts lighttpd, vsftpd and apache2
# in /usr/sbin, which is not on an ordinary user's PATH. The system program
# folders go at the end of PATH, for `command -v` and for every program the
# script starts (tests/e2e/server_programs.py does the same for Python).
for qp_folder in /usr/local/sbin /usr/sbin /sbin; do
  case ":$PATH:" in
    *":$qp_folder:"*) ;;
    *) PATH="$PATH:$qp_folder" ;;
  esac
done
unset qp_folder
export PATH
