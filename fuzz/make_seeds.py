#!/usr/bin/env python3
"""Writes the seed inputs of the fuzz targets into fuzz/corpus/<target>/seed-*.

Each seed is a well-formed run of its target (the input layouts are described at the top of
each target's source file), so the fuzzer starts from exchanges that reach deep into the code.
Regression inputs found by fuzzing sit beside the seeds as crash-* files and are kept as they
are; rerun this script only after changing an input layout.
"""
import pathlib
import struct

CORPUS = pathlib.Path(__file__).resolve().parent / "corpus"


def word(code):
    return code | ((~code & 0xFF) << 8)


def u16(value):
    return struct.pack("<H", value)


def block(data):
    return u16(len(data)) + bytes(data)


def serial(data):
    return bytes([len(data)]) + bytes(data)


def usb(data, length=65):
    return (b"\0" + bytes(data) + bytes(length)).ljust(length, b"\0")[:length]


def display(line1, line2, length=34, cursor=None):
    half = length // 2
    text = bytearray(length)
    text[: len(line1)] = line1
    text[half : half + len(line2)] = line2
    if cursor is not None:
        text[cursor] |= 0x80
    return bytes(text)


def step(op, code, n, data):
    return bytes([op]) + u16(word(code) if code else 0) + u16(n) + block(data)


def write(target, name, data):
    folder = CORPUS / target
    folder.mkdir(parents=True, exist_ok=True)
    (folder / f"seed-{name}").write_bytes(data)


def reply_frames():
    screen = display(b"Cycle 10 min", b"Temp 45\xdfC", cursor=6)
    for name, flags, frame, extra in (
        ("serial", 0x00, serial, b""),
        ("usb", 0x01, usb, u16(65) + u16(65)),
        ("serial-monitor-service", 0x06, serial, b""),
        ("usb-short-reports", 0x03, lambda d: usb(d, 9), u16(9) + u16(9)),
    ):
        steps = [
            step(0, 0x03, 2, frame(b"\x55\x00")),  # Query HS limit
            step(2, 0x20, 0, frame(b"QV 2.13 Dec 2025\0")),  # QueryText firmware
            step(1, 0x1F, 2, frame(b"\x05\x00")),  # Query record count, no destination
            step(3, 0x2B, 2, b"\x07\x08"),  # key with payload
            step(4, 0x18, 0, b""),  # IssueCommand run
            step(5, 0, 7, frame(b"\x1a\x25")),  # GetFirstDate
            step(5, 0, 13, frame(screen)),  # RefreshDisplay
            step(5, 0, 12, frame(b"\x22")),  # ReadDisplayLength
            step(6, 0, 3, frame(screen)),  # key "+"
            step(7, 0, 0, frame(b"\x00\x00")),  # poll tick
            step(8, 0, 7, b""),  # PutFirstDate
            step(0, 0x2D, 2, bytes([3, 0x14, 0x12, 0x99])),  # inconsistent count byte
            step(0x80, 0x05, 2, frame(b"\xc0\x12")),  # short write closes the link
            step(9, 0, 0, b""),  # reconnect
            step(0, 0x22, 4, frame(b"\x5c\x1c\x00\x00")),
        ]
        write("reply_frames", name, bytes([flags]) + extra + b"".join(steps))


def display_text():
    for name, flags, length, frame_length in (
        ("serial-34", 0x00, 34, None),
        ("usb-99", 0x01, 99, 65),
        ("usb-255-long-report", 0x01, 255, 300),
        ("serial-1", 0x00, 1, None),
        ("serial-35", 0x00, 35, None),
    ):
        text = display(b"Mode \x01\x02", b"\xdf\xd3\x80x", length, 0 if length > 2 else None)
        frame = serial(text) if frame_length is None else usb(text, frame_length)
        data = bytes([flags, length - 1]) + text
        if frame_length is not None:
            data += u16(frame_length)
        data += b"\x00" + block(frame) + b"\x01" + block(frame[: len(frame) // 2])
        write("display_text", name, data)


def report_descriptor():
    vendor = bytes.fromhex(
        "0600ff0901a10115002600ff7508954009018102954009019102c0"
    )
    numbered = bytes.fromhex(
        "0600ff0901a101850175089520150026ff0009018102850295080901910285039504"
        "0901b102c0"
    )
    keyboard = bytes.fromhex(
        "05010906a101050719e029e71500250175019508810295017508810195057501"
        "0508190129059102950175039101950675081500256505071900296581 00c0".replace(" ", "")
    )
    push_pop = bytes.fromhex("0600ff0901a1017508a4954081029510b49102fe0201aabbc0")
    for name, data in (
        ("vendor-64", vendor),
        ("numbered", numbered),
        ("keyboard", keyboard),
        ("push-pop-long-item", push_pop),
    ):
        write("report_descriptor", name, data)


def form_numbers():
    def text(value):
        return bytes([len(value)]) + value

    valid = [b"QV10042", b"85", b"48000", b"100", b"0", b"100", b"3", b"121", b"260101", b"53000"]
    write("form_numbers", "valid", text(b"  85 V") + b"".join(text(v) for v in valid))
    refused = list(valid)
    refused[1] = b"abc"
    write("form_numbers", "refused", text(b"-9223372036854775807") + b"".join(text(v) for v in refused))
    ranges = [b"", b" +120", b"60000x", b"-5", b"12", b"150", b"256", b"4294967295", b"991232", b"70001"]
    write("form_numbers", "ranges", text(b"\t00000000000000000000000000000000000000000000000000000000000000012")
          + b"".join(text(v) for v in ranges))


def settings_file():
    good = (b'{"format": "quivelta-settings-1", "esn": "\\u20acBCDEFG", "model": 3, '
            b'"empty_freq": 48000, "upper_freq": 53000, "power_cal": 100, "temp_cal": 100, '
            b'"hs_limit": 85, "run_time": 121, "first_date": 260101}')
    write("settings_file", "valid", good)
    write("settings_file", "twice", good[:-1] + b', "hs_limit": 90}')
    write("settings_file", "float", good.replace(b'"run_time": 121', b'"run_time": 99999999999999999999'))
    write("settings_file", "number", b" -9223372036854775808\t")


def log_chunks():
    record_length = 500
    full = bytes((i % 26) + 0x41 for i in range(record_length))
    short = b"2026-01-05 10:12 cycle 10 min 45\xb0C ok\r\n".ljust(record_length, b"\0")

    def chunks(record, capacity, frame):
        out = b""
        for offset in range(0, record_length, capacity):
            piece = record[offset : offset + capacity]
            out += block(frame(piece))
            if 0 in piece:
                break
        return out

    def run(flags, extra, frame, capacity, records=2, record_len=record_length, head=b""):
        body = chunks(full, capacity, frame) + chunks(short, capacity, frame)
        return (bytes([flags]) + extra + u16(record_len) + bytes([records]) + bytes([7]) + b"QV10042"
                + head + body)

    write("log_chunks", "serial-view", run(0x00, b"", serial, 64))
    write("log_chunks", "usb-save-over-earlier", run(0x01 | 1 << 2 | 0x10, u16(65), usb, 64))
    write("log_chunks", "file-disk-full", run(2 << 2 | 0x20, b"", serial, 64, head=u16(300)))
    write("log_chunks", "save-abort", run(1 << 2 | 0x40, b"", serial, 64, head=b"\x01"))
    write("log_chunks", "usb-small-reports", run(0x03 | 3 << 2, u16(9), lambda d: usb(d, 9), 8))
    write("log_chunks", "record-length-499", run(1 << 2 | 0x10, b"", serial, 64, record_len=499))
    write("log_chunks", "garbage-chunks", bytes([0x00]) + u16(500) + b"\x02\x03QV1"
          + block(b"\x05abc") + block(b"\x40" + bytes(10)) + block(b""))


def rfc2217_stream():
    iac, sb, se, will, do, dont = 255, 250, 240, 251, 253, 254
    answer = bytes([iac, sb, 44, 101, 0, 1, 0xC2, 0, iac, se])
    # A server agreeing and answering, with a reply whose count byte is 0xFF doubled.
    write("rfc2217_stream", "agree-answer-data",
          bytes([3]) + bytes([iac, do, 44, iac, do, 0, iac, will, 0]) + answer
          + bytes([2, 0x11, iac, iac]))
    # Options it offers and asks for, NOPs, a refused option and an overlong subnegotiation.
    write("rfc2217_stream", "offers-nops-refusal",
          bytes([0]) + bytes([iac, will, 1, iac, do, 24, iac, 241, iac, 241, iac, dont, 44])
          + bytes([iac, sb, 44, 101]) + bytes(40) + bytes([iac, se, 0x41]))
    # ser2net's words to a second client.
    write("rfc2217_stream", "busy", bytes([15]) + b"Port already in use\r\n")


if __name__ == "__main__":
    reply_frames()
    display_text()
    report_descriptor()
    form_numbers()
    settings_file()
    log_chunks()
    rfc2217_stream()
