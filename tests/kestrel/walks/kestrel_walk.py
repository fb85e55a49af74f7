#!/usr/bin/python3
"""One of Kestrel's six jobs walked as a person does it, through the
accessibility interface (AT-SPI), against the virtual KKT served by kktsim:
from the first page to the job's end, by the labels and captions the
program shows; the FN then reports (through kktctl) what the job did.

    kestrel_walk.py BIN_DIR GUI_DIR JOB
    JOB: registration | reregistration | reregistration-new-fn | report |
         close-fn | ofd-link

Everything it starts (Xvfb, D-Bus, the AT-SPI bus, kktsim, Kestrel) is ended
before it returns; every wait is bounded. Exit status 0 passed, 1 failed,
77 skipped (no accessibility stack on this machine)."""

import os
import random
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import time

BIN, GUI_DIR, JOB = sys.argv[1], sys.argv[2], sys.argv[3]
sys.path.insert(0, GUI_DIR)
try:
    import gi  # noqa: F401
    gi.require_version("Atspi", "2.0")
    import pyatspi  # noqa: F401
    import gui
except (ImportError, ValueError) as error:
    print(f"skipped: no accessibility stack ({error})")
    sys.exit(77)

INN = "7707083893"
OFD_INN = "500100732259"
NEXT = "Далее >"


def crc16(data: bytes) -> int:
    crc = 0xFFFF
    for byte in data:
        crc ^= byte << 8
        for _ in range(8):
            crc = ((crc << 1) ^ 0x1021) if crc & 0x8000 else crc << 1
            crc &= 0xFFFF
    return crc


def make_rnm(order: str, inn: str, serial: str) -> str:
    text = order.rjust(10, "0") + inn.rjust(12, "0") + serial.rjust(20, "0")
    return order.rjust(10, "0") + str(crc16(text.encode("latin-1"))).rjust(6, "0")


class Walk:
    def __init__(self):
        self.tmp = tempfile.mkdtemp(prefix="kestrel-walk-")
        self.env = {
            "XDG_CONFIG_HOME": os.path.join(self.tmp, "config"),
            "XDG_DATA_HOME": os.path.join(self.tmp, "data"),
            "VARKON_PORTS": os.path.join(self.tmp, "ports.ini"),
            "QT_QPA_PLATFORM": "xcb",
            "ASAN_OPTIONS": "detect_leaks=0",
        }
        with open(self.env["VARKON_PORTS"], "w") as f:
            f.write("[Ports]\n")
        self.com = 100 + os.getpid() % 800
        self.tcp = 0
        self.app = None

    # ---- the session and the KKT ----

    def start(self):
        numbers = list(range(150, 600))
        random.Random(os.getpid()).shuffle(numbers)
        for n in numbers[:40]:
            try:
                gui.start_session(display=f":{n}")
                break
            except RuntimeError as error:  # that display is someone else's
                print(error)
        else:
            raise RuntimeError("no free X display")
        sim = gui.spawn("kktsim", [os.path.join(BIN, "kktsim"), "--serial", f"COM{self.com}", "--tcp", "0",
                                   "--state", os.path.join(self.tmp, "kkt.json")], env=self.env)
        def port():
            with open(sim.log) as f:
                m = re.search(r"TCP 127\.0\.0\.1:(\d+)", f.read())
            return m and int(m.group(1))
        self.tcp = gui.wait_for(port, 15, 0.1, "kktsim serving")

    def stop(self):
        try:
            gui.stop_session()
        finally:
            shutil.rmtree(self.tmp, ignore_errors=True)

    def kktctl(self, *script) -> dict:
        """Runs a driver script on the KKT over TCP; the values it got."""
        out = subprocess.run([os.path.join(BIN, "kktctl"), "driver", "--type", "6", "--ip", "127.0.0.1",
                              "--tcp-port", str(self.tcp), *script],
                             env={**os.environ, **self.env}, capture_output=True, text=True, timeout=60)
        if out.returncode != 0:
            raise AssertionError(f"kktctl {' '.join(script)}: {out.stdout}{out.stderr}")
        return dict(line.split("=", 1) for line in out.stdout.splitlines() if "=" in line)

    def serial(self) -> str:
        return self.kktctl("call", "ReadSerialNumber", "get", "SerialNumber")["SerialNumber"].strip()

    def register_beforehand(self):
        """A registration made outside the walk (autonomous: no OFD needed)."""
        rnm = make_rnm("0000000001", INN, self.serial())
        self.kktctl("set", "ReportTypeInt", "0", "call", "FNBeginRegistrationReport",
                    "set", "INN", INN, "set", "KKTRegistrationNumber", rnm, "set", "TaxType", "1",
                    "set", "WorkMode", "2", "set", "RegistrationReasonCode", "0",
                    "call", "FNBuildRegistrationReport")
        return rnm

    def replace_fn(self):
        """A new FN goes in (the virtual KKT's service command FFF0h)."""
        out = subprocess.run([os.path.join(BIN, "kktctl"), "send", "--port", str(self.com), "FFF01E000000"],
                             env={**os.environ, **self.env}, capture_output=True, text=True, timeout=60)
        assert "result: 0" in out.stdout, out.stdout + out.stderr

    # ---- the window ----

    def launch(self):
        self.app = gui.launch(os.path.join(BIN, "kestrel"), env=self.env)

    def page(self, caption: str, timeout: float = 30):
        """Waits until the window shows the page with this caption."""
        gui.wait_for(lambda: gui.find_all(self.app, "label", caption), timeout, 0.2, f"page '{caption}'")

    def next(self, timeout: float = 30):
        button = gui.find(self.app, "push button", NEXT)
        gui.wait_enabled(button, timeout)
        gui.click(NEXT, self.app)

    def answer_boxes(self, button: str = "OK"):
        """Closes the message boxes that came up; their texts."""
        texts = []
        while gui.dialogs(self.app):
            texts.append(gui.dismiss(self.app, button))
        return texts

    def connect(self):
        self.page("Подключите устройство")
        self.next()
        self.page("Выберите тип подключения к ККТ")
        gui.select_item("TCP (Ethernet, WiFi, RNDIS)", self.app)
        self.next()
        self.page("Параметры подключения по TCP")
        gui.type_into("IP адрес:", "127.0.0.1", self.app)
        gui.type_into("Порт:", str(self.tcp), self.app)
        gui.click("Проверить связь c ККТ", self.app)
        self.next()
        self.page("Выберите тип работы")

    def choose_job(self, item: str):
        self.page("Выберите тип работы")
        gui.select_item(item, self.app)
        self.next()

    def status_check(self):
        self.page("Проверка состояния")
        self.next()

    def parameters(self, first_time: bool):
        """From the client type to the registration, with the fields a
        person fills; returns the RNM entered."""
        self.page("Выберите тип работы")
        gui.select_item("Юридическое лицо", self.app)
        self.next()
        self.page("Версия ФФД")
        self.next()
        # A firmware that may not know FFD 1.2 is asked about.
        time.sleep(0.5)
        self.answer_boxes("OK")
        self.page("Настройки ОФД")
        for label, value in (("Сервер ОФД (URL):", "ofd.example"), ("Порт сервера ОФД:", "7777"),
                             ("Имя ОФД:", "ОФД Один"), ("URL ОФД:", "ofd.example"),
                             ("ИНН ОФД:", OFD_INN), ("Сервер КМ:", "km.example"),
                             ("Порт сервера КМ:", "8888"), ("E-mail отправителя:", "kassa@example.ru")):
            field, _how = gui.find_field(label, self.app)
            if gui._has(field, "enabled"):
                gui.type_into(label, value, self.app)
        self.next()
        self.page("Настройки места установки ККТ")
        for label, value in (("Наименование организации:", "ООО Ромашка"), ("Имя оператора:", "Кассир"),
                             ("Адрес расчетов:", "г. Тверь"), ("Место расчетов:", "Киоск"),
                             ("E-mail отправителя:", "kassa@example.ru")):
            gui.type_into(label, value, self.app)
        self.next()
        self.page("Введите ИНН и РНМ ККТ")
        rnm = make_rnm("0000000002" if first_time else "0000000001", INN, self.serial())
        field, _how = gui.find_field("ИНН:", self.app)
        if gui._has(field, "enabled"):
            gui.type_into("ИНН:", INN, self.app)
            gui.type_into("РНМ:", rnm, self.app)
        else:
            rnm = gui.read_text("РНМ:", self.app)
        self.next()
        self.page("Тип налогообложения и режим работы ККТ")
        gui.set_checked("ОСН", True, self.app)
        if not first_time:
            gui.type_into("Расширенн. коды причин изменения сведений о ККТ (ФФД 1.2):", "2147483648", self.app)
        self.next()
        return rnm

    def register(self, first_time: bool):
        rnm = self.parameters(first_time)
        self.page("Регистрация ККТ")
        self.next()
        self.page("Печать чека о фискализации", 120)
        self.next()
        self.page("Завершение")
        self.next()
        self.page("Подключите устройство")
        return rnm


def fiscalization(w: Walk) -> dict:
    w.kktctl("call", "FNGetFiscalizationResult", "get", "KKTRegistrationNumber", "get", "INN",
             "get", "DocumentNumber", "get", "RegistrationReasonCode")
    return w.kktctl("call", "FNGetFiscalizationResult", "get", "KKTRegistrationNumber", "get", "INN",
                    "get", "DocumentNumber", "get", "RegistrationReasonCode", "call", "FNGetStatus",
                    "get", "FNLifeState")


def walk(w: Walk):
    w.start()
    if JOB in ("reregistration", "reregistration-new-fn", "report", "close-fn"):
        w.register_beforehand()
    if JOB == "reregistration-new-fn":
        w.replace_fn()
    w.launch()
    w.connect()
    if JOB == "registration":
        w.choose_job("Регистрация новой ККТ")
        w.status_check()
        w.page("Введите заводской номер")
        w.next()
        rnm = w.register(first_time=True)
        fn = fiscalization(w)
        assert fn["KKTRegistrationNumber"].strip() == rnm, fn
        assert fn["INN"].strip() == INN, fn
    elif JOB in ("reregistration", "reregistration-new-fn"):
        new_fn = JOB == "reregistration-new-fn"
        before = {} if new_fn else fiscalization(w)  # a new FN has no registration yet
        w.choose_job("Перерегистрация ККТ с заменой ФН" if new_fn else "Перерегистрация ККТ без замены ФН")
        w.status_check()
        w.register(first_time=False)
        fn = fiscalization(w)
        assert fn["DocumentNumber"] != before.get("DocumentNumber") or new_fn, (before, fn)
        assert fn["RegistrationReasonCode"].strip() == ("1" if new_fn else "2"), fn
        assert fn["INN"].strip() == INN, fn
    elif JOB == "report":
        before = w.kktctl("call", "FNGetStatus", "get", "DocumentNumber")
        w.choose_job("Отчет о текущем состоянии расчетов")
        w.page("Отчет о текущем состоянии расчетов")
        w.next()
        time.sleep(0.5)
        texts = gui.wait_for(lambda: w.answer_boxes("OK"), 60, 0.3, "the report's message")
        assert any("Отчет успешно распечатан" in t for t in texts), texts
        w.page("Выберите тип работы")
        after = w.kktctl("call", "FNGetStatus", "get", "DocumentNumber")
        assert int(after["DocumentNumber"]) == int(before["DocumentNumber"]) + 1, (before, after)
    elif JOB == "close-fn":
        w.choose_job("Закрытие архива ФН")
        w.status_check()
        w.page("Закрытие архива ФН")
        gui.type_into("Имя и должность кассира:", "Старший кассир Петров", w.app)
        w.next()
        gui.wait_for(lambda: gui.find_all(w.app, "label", "Архив ФН успешно закрыт"), 60, 0.3,
                     "the archive closed")
        documents = w.kktctl("call", "FNGetStatus", "get", "DocumentNumber")["DocumentNumber"]
        # Back leads to the job choice; the archive is not closed again.
        gui.click("< Назад", w.app)
        w.page("Выберите тип работы")
        state = w.kktctl("call", "FNGetStatus", "get", "FNLifeState", "get", "DocumentNumber")
        assert state["DocumentNumber"] == documents, state
        assert int(state["FNLifeState"]) != 3, state  # no longer fiscal
    elif JOB == "ofd-link":
        w.choose_job("Настройка связи с ОФД")
        w.page("Настройки ОФД")
        for label, value in (("Сервер ОФД (URL):", "ofd.example"), ("Порт сервера ОФД:", "7777"),
                             ("Имя ОФД:", "ОФД Один"), ("URL ОФД:", "ofd.example"),
                             ("ИНН ОФД:", OFD_INN), ("E-mail отправителя:", "kassa@example.ru")):
            gui.type_into(label, value, w.app)
        w.next()
        w.page("Выберите тип подключения к ОФД")
        gui.select_item("Ethernet", w.app)
        w.next()
        w.page("Параметры Ethernet")
        w.next()
        # "Настройки Ethernet успешно записаны. Перезагрузите устройство..."
        gui.wait_for(lambda: gui.dialogs(w.app), 30, 0.2, "the settings written")
        w.answer_boxes("OK")
        w.page("Проверка связи по Ethernet")
        gui.wait_for(lambda: gui.find_all(w.app, "label", re.compile("Связь успешно установлена")), 90, 0.3,
                     "the link checked")
        w.next()
        w.page("Проверка отправки данных в ОФД")
        w.next()
        w.page("Завершение")
        # The OFD server and port are in the KKT's OFD table.
        table = w.kktctl("set", "ModelParamNumber", "73", "call", "ReadModelParamValue",
                         "get", "ModelParamValue")["ModelParamValue"].strip()
        server = w.kktctl("set", "TableNumber", table, "set", "RowNumber", "1", "set", "FieldNumber", "1",
                          "call", "ReadTable", "get", "ValueOfFieldString")["ValueOfFieldString"].strip()
        port = w.kktctl("set", "TableNumber", table, "set", "RowNumber", "1", "set", "FieldNumber", "2",
                        "call", "ReadTable", "get", "ValueOfFieldInteger")["ValueOfFieldInteger"].strip()
        assert (server, port) == ("ofd.example", "7777"), (server, port)
    else:
        raise SystemExit(f"unknown job {JOB}")
    findings = gui.audit(w.app)
    print("audit:", findings)
    print("notes:", gui.NOTES)


# The whole walk is bounded: what it started is ended also when it runs out
# of time or is asked to end.
WALK_LIMIT_S = 240


def _interrupt(signum, _frame):
    raise TimeoutError(f"walk ended by signal {signum} (limit {WALK_LIMIT_S} s)")


def main() -> int:
    signal.signal(signal.SIGALRM, _interrupt)
    signal.signal(signal.SIGTERM, _interrupt)
    signal.alarm(WALK_LIMIT_S)
    w = Walk()
    try:
        walk(w)
        print(f"walk {JOB}: passed")
        return 0
    except Exception as error:  # the walk failed: say where
        print(f"walk {JOB}: FAILED: {error!r}")
        try:
            if w.app is not None:
                print(gui.format_snapshot(gui.page_snapshot(w.app)))
        except Exception:
            pass
        return 1
    finally:
        signal.alarm(0)
        w.stop()


if __name__ == "__main__":
    sys.exit(main())
