#!/usr/bin/env python3
"""Asks a KKT for its status through Halden's JSON-RPC, with nothing but the
standard library: create an object, connect, open and lock the port, send the
status request (command 11h, operator password 30), unlock, close, release.

    halden_jsonrpc.py [HOST[:PORT]] COM_NUMBER
    halden_jsonrpc.py --help

HOST defaults to 127.0.0.1, PORT to Halden's 211 (Halden's TCP dispatcher
must be on: halden /t211). Prints the KKT's answer in hexadecimal and its
result code (0: no error). Against `make demo`: halden_jsonrpc.py 127.0.0.1:2112 1
"""
import json
import socket
import sys


class Halden:
    def __init__(self, host, port):
        self.sock = socket.create_connection((host, port), timeout=30)
        self.lines = self.sock.makefile("r", encoding="utf-8")
        self.next_id = 0

    def call(self, method, **params):
        self.next_id += 1
        request = {"jsonrpc": "2.0", "id": self.next_id, "method": method, "params": params}
        self.sock.sendall((json.dumps(request, ensure_ascii=False) + "\n").encode("utf-8"))
        answer = json.loads(self.lines.readline())
        if "error" in answer:
            raise RuntimeError(f"{method}: {answer['error']['message']}")
        return answer["result"]


def usage_error(text):
    """The usage and what was wrong, on standard error; status 2."""
    sys.stderr.write(__doc__.lstrip() + "\n")
    sys.stderr.write(f"halden_jsonrpc.py: {text}\n")
    sys.exit(2)


def main(argv):
    if any(arg in ("-h", "--help") for arg in argv[1:]):
        sys.stdout.write(__doc__.lstrip())
        sys.exit(0)
    if len(argv) not in (2, 3):
        usage_error("give the COM number, and HOST[:PORT] before it if not 127.0.0.1:211")
    host, _, port = (argv[1] if len(argv) == 3 else "127.0.0.1").partition(":")
    if not host or (port and not port.isdigit()) or (port and not 0 < int(port) < 65536):
        usage_error(f"not HOST[:PORT]: {argv[1]}")
    if not argv[-1].isdigit() or int(argv[-1]) < 1:
        usage_error(f"not a COM number: {argv[-1]}")
    com = int(argv[-1])
    try:
        halden = Halden(host, int(port or 211))
    except OSError as error:
        sys.exit(f"Halden at {host}:{port or 211}: {error.strerror or error}")
    obj = halden.call("Create", **{"class": "HaldenLib.Halden"})["object"]
    halden.call("Connect", object=obj, AAppPID=0, AAppName="halden_jsonrpc.py",
                ACompName=socket.gethostname()[:15])
    try:
        for step, params in (("OpenPort", {"PortNumber": com, "BaudRate": 6, "Timeout": 1000}),
                             ("LockPort", {"PortNumber": com})):
            code = halden.call(step, object=obj, **params)["Value"]
            if code != 0:
                text = halden.call("ResultDescription", object=obj)["Value"]
                sys.exit(f"{step}: {code} {text}")
        status = halden.call("SendData", object=obj, CmdTimeout=10000, TxData="111e000000")
        print("answer:", status["Value"])
        print("result:", status["ResultCode"])
        halden.call("UnlockPort", object=obj)
        halden.call("ClosePort", object=obj)
    finally:
        halden.call("Release", object=obj)


if __name__ == "__main__":
    main(sys.argv)
