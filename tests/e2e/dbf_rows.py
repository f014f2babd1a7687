"""The DBF tables of a data directory, read and appended to by the end-to-end tests.

A table is found by its name whatever the case on disk. Its rows come back as dicts of
field name to the raw text of the field (code page 437, padding kept); records marked
deleted are skipped. append() writes records the way another DBF program would: after
the last record, the count in the header raised, the end-of-file mark put back, any
index of the table left as it was (stale).
"""
import os
import struct
import sys


def table_path(folder, name):
    """The path of table NAME ("ACC001.DBF") in FOLDER; exits with a FAIL line if absent."""
    for entry in os.listdir(folder):
        if entry.upper() == name.upper():
            return os.path.join(folder, entry)
    raise SystemExit("FAIL: no %s in %s" % (name, folder))


def _header(data):
    count, header_len, record_len = struct.unpack_from("<IHH", data, 4)
    fields, at = [], 32
    while data[at] != 0x0D:
        name = data[at:at + 11].split(b"\0")[0].decode("ascii")
        fields.append((name, chr(data[at + 11]), data[at + 16], data[at + 17]))
        at += 32
    return count, header_len, record_len, fields


def fields(folder, name):
    """The field descriptors of the table: (name, type letter, width, decimals) each."""
    with open(table_path(folder, name), "rb") as f:
        return _header(f.read())[3]


def rows(folder, name, strip=False):
    """Every live record of the table, in file order, as {field name: text}.

    With strip, blanks around each value are dropped; without it the text is exactly as
    stored, so that padding and alignment can be checked too.
    """
    with open(table_path(folder, name), "rb") as f:
        data = f.read()
    count, header_len, record_len, descriptors = _header(data)
    out = []
    for i in range(count):
        record = data[header_len + i * record_len:header_len + (i + 1) * record_len]
        if record[:1] == b"*":
            continue
        values, pos = {}, 1
        for field, _, width, _ in descriptors:
            text = record[pos:pos + width].decode("cp437")
            values[field] = text.strip() if strip else text
            pos += width
        out.append(values)
    return out


def append(folder, name, records):
    """Appends RECORDS (dicts of field name to value) to the table.

    A character field missing from a dict is blank; a numeric one is zero and takes a
    number, written in the field's width and decimals. Text longer than its field is cut.
    """
    path = table_path(folder, name)
    with open(path, "rb") as f:
        data = bytearray(f.read())
    count, header_len, record_len, descriptors = _header(data)
    added = b""
    for values in records:
        added += b" "
        for field, kind, width, decimals in descriptors:
            if kind == "N":
                text = "%*.*f" % (width, decimals, float(values.get(field, 0)))
                if len(text) != width:
                    raise SystemExit("FAIL: %s=%s does not fit %s" % (field, text, name))
            else:
                text = str(values.get(field, "")).ljust(width)[:width]
            added += text.encode("cp437")
    struct.pack_into("<I", data, 4, count + len(records))
    end = header_len + count * record_len
    with open(path, "wb") as f:
        f.write(bytes(data[:end]) + added + b"\x1a")


def main(argv):
    """python3 -m dbf_rows append FOLDER TABLE FIELD...: appends one record for each line
    of standard input, its values separated by "|" in the order of the FIELDs."""
    if len(argv) < 4 or argv[0] != "append":
        raise SystemExit("usage: dbf_rows append FOLDER TABLE FIELD...")
    folder, name, names = argv[1], argv[2], argv[3:]
    records = []
    for line in sys.stdin.read().splitlines():
        if not line.strip():
            continue
        values = line.split("|")
        if len(values) != len(names):
            raise SystemExit("FAIL: %d values for %d fields: %r" % (len(values), len(names), line))
        records.append(dict(zip(names, values)))
    append(folder, name, records)


if __name__ == "__main__":
    main(sys.argv[1:])
