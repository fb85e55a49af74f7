#!/usr/bin/env python3
"""pyserial's own RFC 2217 client against a real Halden sharing the virtual
KKT (kktsim on a pseudo-terminal as COM4, answering only at 57600 bit/s):
the client opens rfc2217://127.0.0.1:PORT, sets the baud rate, sends the
standard protocol's ENQ and a status command and reads the device's answer;
meanwhile a JSON-RPC client is refused the port (-18, the session named as
its holder), and after the close it gets the port and the same answer."""
import json
import os
import socket
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "packaging"))
from programs import Program, free_tcp_port, headless_env, temp_folder  # noqa: E402

try:
    import serial  # python3-serial
except ImportError:
    sys.exit("python3-serial is missing: scripts/deps.sh test installs it")

bin_dir = sys.argv[1]
STX, ENQ, ACK, NAK = 0x02, 0x05, 0x06, 0x15


def frame(data):
    lrc = len(data)
    for b in data:
        lrc ^= b
    return bytes([STX, len(data)]) + data + bytes([lrc])


class JsonRpc:
    def __init__(self, port):
        self.sock = socket.create_connection(("127.0.0.1", port), timeout=30)
        self.lines = self.sock.makefile("r", encoding="utf-8")
        self.next_id = 0

    def call(self, method, **params):
        self.next_id += 1
        request = {"jsonrpc": "2.0", "id": self.next_id, "method": method, "params": params}
        self.sock.sendall((json.dumps(request) + "\n").encode("utf-8"))
        answer = json.loads(self.lines.readline())
        assert "error" not in answer, answer
        return answer["result"]


def status_exchange(link):
    """ENQ, the status command 11h with password 30, the answer block."""
    link.write(bytes([ENQ]))
    assert link.read(1) == bytes([NAK]), "the device is not ready"
    link.write(frame(bytes([0x11, 0x1E, 0, 0, 0])))
    assert link.read(1) == bytes([ACK])
    head = link.read(2)
    assert head[:1] == bytes([STX]), head
    body = link.read(head[1] + 1)
    link.write(bytes([ACK]))
    return body[:-1]


with temp_folder() as folder:
    env = headless_env(folder, LANGUAGE="ru")
    tcp, com_port = free_tcp_port(), free_tcp_port()
    os.makedirs(os.path.join(folder, "Varkon"))
    with open(os.path.join(folder, "Varkon", "Tessel.conf"), "w") as f:
        f.write(f"[A4]\nRfc2217\\Enabled=true\nRfc2217\\COM4={com_port}\n")
    sim = Program(f"{bin_dir}/kktsim", ["--serial", "COM4", "--baud", "57600", "--fixed-clock"], env)
    halden = None
    try:
        assert sim.wait_for("kktsim: работает"), sim.err
        halden = Program(f"{bin_dir}/halden", [f"/t{tcp}"], env)
        assert halden.wait_for(f"RFC 2217: COM4 слушает порт {com_port}"), halden.err
        rpc = JsonRpc(tcp)
        obj = rpc.call("Create", **{"class": "HaldenLib.Halden"})["object"]
        rpc.call("Connect", object=obj, AAppPID=7, AAppName="test", ACompName="here")

        link = serial.serial_for_url(f"rfc2217://127.0.0.1:{com_port}", baudrate=57600, timeout=5)
        try:
            answer = status_exchange(link)
            # Command 11h, no error, the operator's number 30.
            assert answer[:3] == bytes([0x11, 0x00, 0x1E]), answer.hex()
            assert rpc.call("LockPort", object=obj, PortNumber=4)["Value"] == -18
            text = rpc.call("ResultDescription", object=obj)["Value"]
            assert text == "Порт заблокирован 127.0.0.1.0.'RFC 2217'", text
            sent = rpc.call("SendData", object=obj, CmdTimeout=1000, TxData="111e000000")
            assert sent["ResultCode"] == -18, sent
            # The line is still the session's.
            assert status_exchange(link)[:3] == bytes([0x11, 0x00, 0x1E])
        finally:
            link.close()

        end = time.monotonic() + 10
        while rpc.call("LockPort", object=obj, PortNumber=4)["Value"] != 0:
            assert time.monotonic() < end, "the lock stayed after the close"
            time.sleep(0.05)
        assert rpc.call("OpenPort", object=obj, PortNumber=4, BaudRate=5, Timeout=1000)["Value"] == 0
        sent = rpc.call("SendData", object=obj, CmdTimeout=10000, TxData="111e000000")
        assert sent["ResultCode"] == 0 and sent["Value"].startswith("11001e"), sent
        rpc.call("Release", object=obj)
    finally:
        if halden:
            status = halden.stop()
            assert status == 0, halden.err
        sim.stop()
print("ok")
