"""A small HTTP proxy on 127.0.0.1 between the program and the web server,
making the web faults of the transport tests.

Each request the program posts is read whole, then handled by the next entry
of the plan (after the plan: by `then`):
  pass   forwarded; the server's answer goes back unchanged
  500    answered "500 Internal Server Error", nothing forwarded
  hold   forwarded and the server's whole answer read (the server has done
         the work), but the answer is kept back until the program gives up
         and closes the connection; then the connection is dropped
  stall  nothing forwarded, nothing answered, until the program gives up
Every request leaves a Request in `log`, except the program's probes of the
start script (requests without a job code), which are always forwarded and
leave theirs in `probes`.
"""
import re
import select
import socket
import threading
import time

# How long a held or stalled request waits at most for the program to give up.
LONGEST_HOLD = 600.0

ERROR_500 = (b"HTTP/1.1 500 Internal Server Error\r\nContent-Type: text/html\r\nContent-Length: 52\r\n"
             b"Connection: close\r\n\r\n<html><body>500 Internal Server Error</body></html>\r\n")


class Request:
    def __init__(self, mode, head):
        self.mode = mode
        self.head = head            # request line
        self.forwarded = False      # reached the web server
        self.answer = b""           # what the web server answered (when forwarded)
        self.given_up = False       # the program closed the connection before any answer


class Proxy:
    def __init__(self, upstream_port, plan=(), then="pass"):
        self.upstream = upstream_port
        self.log = []
        self.probes = []
        self._lock = threading.Lock()
        self._stop = threading.Event()
        self.set_plan(plan, then)
        self._listener = socket.socket()
        self._listener.bind(("127.0.0.1", 0))
        self._listener.listen(16)
        self.port = self._listener.getsockname()[1]
        self._threads = []
        self._accepting = threading.Thread(target=self._accept, daemon=True)
        self._accepting.start()

    def set_plan(self, plan, then="pass"):
        """The plan for the requests from now on."""
        with self._lock:
            self._plan = list(plan)
            self._then = then

    def stop(self):
        self._stop.set()
        self._listener.close()
        self._accepting.join(10)
        for t in self._threads:
            t.join(10)

    def _accept(self):
        while not self._stop.is_set():
            ready, _, _ = select.select([self._listener], [], [], 0.2)
            if not ready:
                continue
            try:
                conn, _ = self._listener.accept()
            except OSError:
                return
            t = threading.Thread(target=self._serve, args=(conn,), daemon=True)
            self._threads.append(t)
            t.start()

    def _serve(self, conn):
        with conn:
            data = read_request(conn)
            if data is None:
                return
            probe = b"send_ID=" not in data.split(b"\r\n\r\n", 1)[1]
            with self._lock:
                if probe:
                    mode = "pass"
                else:
                    mode = self._plan.pop(0) if self._plan else self._then
                request = Request(mode, data.split(b"\r\n", 1)[0].decode("latin-1"))
                (self.probes if probe else self.log).append(request)
            if mode == "500":
                conn.sendall(ERROR_500)
                return
            if mode == "stall":
                request.given_up = self._wait_for_close(conn)
                return
            with socket.create_connection(("127.0.0.1", self.upstream), timeout=120) as up:
                up.sendall(data)
                request.forwarded = True
                if mode == "hold":
                    request.answer = read_to_end(up)
                    request.given_up = self._wait_for_close(conn)
                    return
                self._relay(up, conn, request)

    def _relay(self, up, conn, request):
        # The server closes after its answer (the program asks for it).
        while not self._stop.is_set():
            ready, _, _ = select.select([up, conn], [], [], 0.2)
            if conn in ready and not conn.recv(4096):
                return
            if up in ready:
                chunk = up.recv(65536)
                if not chunk:
                    return
                request.answer += chunk
                conn.sendall(chunk)

    def _wait_for_close(self, conn):
        """True when the program closed the connection (within LONGEST_HOLD)."""
        end = time.monotonic() + LONGEST_HOLD
        while not self._stop.is_set() and time.monotonic() < end:
            ready, _, _ = select.select([conn], [], [], 0.2)
            if ready:
                try:
                    if not conn.recv(4096):
                        return True
                except OSError:
                    return True
        return False


def read_request(conn):
    """The whole request (head and body of its Content-Length), or None."""
    data = b""
    while b"\r\n\r\n" not in data:
        chunk = conn.recv(4096)
        if not chunk:
            return None
        data += chunk
    head, body = data.split(b"\r\n\r\n", 1)
    m = re.search(rb"(?im)^content-length:\s*(\d+)\s*$", head)
    length = int(m.group(1)) if m else 0
    while len(body) < length:
        chunk = conn.recv(4096)
        if not chunk:
            return None
        body += chunk
    return head + b"\r\n\r\n" + body


def read_to_end(sock):
    data = b""
    while True:
        chunk = sock.recv(65536)
        if not chunk:
            return data
        data += chunk
