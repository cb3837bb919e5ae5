#!/usr/bin/env python3
"""Writes the large hand-made inputs of the fuzz targets into <folder>/<target>/.

They are too large for the seed corpora and for the fuzzer's own input length: deep
nesting, many members, numbers beyond the double range, NUL bytes followed by more text.
Text targets take a first byte that picks UTF-8 ('>', an even byte) for the rest.
"""
import base64
import pathlib
import sys

MAGIC = bytes([0x54, 0x56, 0x43, 0x01])
PREFIX = b"TOVRANI:CARD:"
BOM = "\ufeff".encode()


def card_text(payload: bytes) -> bytes:
    return b">" + PREFIX + base64.b64encode(MAGIC + payload)


def many_members(count: int, tail: bytes) -> bytes:
    return b"{" + b",".join(b'"m%d":%d' % (i, i) for i in range(count)) + b"," + tail + b"}"


def deep(count: int) -> bytes:
    return b"[" * count + b"]" * count


CARD_PAYLOADS = {
    "nul_then_garbage": b'{"Name":"a","Key":"k"}\x00x',
    "nul_inside": b'{"Name":"a",\x00"Key":"k"}',
    "deep_arrays": b'{"Name":"a","Key":"k","x":' + deep(100000) + b"}",
    "deep_objects": b'{"Name":"a","Key":"k","x":' + b'{"a":' * 100000 + b"0" + b"}" * 100001,
    "many_members": many_members(100000, b'"Name":"a","Key":"k"'),
    "huge_number": b'{"Name":"a","Key":"k","x":1e400}',
    "bom_in_name_and_key": b'{"Name":"' + BOM + b'a","Key":"' + BOM + b'k"}',
    "long_name": b'{"Name":"' + b"n" * 500000 + b'","Key":"k"}',
    "ignored_400_digits": b'{"Name":"a","Key":"k","x":-' + b"9" * 400 + b"}",
    "lone_surrogates": b'{"Name":"\\ud800a","Key":"\\udc00","x":"\\ud800"}',
    "repeated_name_first_a_number": b'{"Name":1,"Name":"b","Key":"k"}',
}

INPUTS = {
    "manifest": {
        "deep_arrays_then_member": b'{"a":' + deep(100000) + b',"b":0}',
        "deep_arrays_document": deep(500000),
        "deep_arrays_never_closed": b'{"a":' + b"[" * 500000,
        "deep_objects": b'{"Build":2,"a":' + b'{"a":' * 100000 + b"0" + b"}" * 100001,
        "many_members": many_members(100000, b'"Build":2'),
        "build_beyond_double": b'{"Build":1e400}',
        "build_of_400_digits": b'{"Build":' + b"9" * 400 + b"}",
        "repeated_build": b'{"Build":1,"build":2,"Build":3}',
        "repeated_build_wrong_type_first": b'{"Build":"","Build":2}',
        "nul_then_garbage": b'{"Build":5}\x00junk',
        "bom_in_version": b'{"Build":5,"Version":"' + BOM + b'1.1"}',
        "ignored_beyond_double": b'{"Build":9,"x":1e400,"y":-' + b"9" * 400 + b"}",
        "lone_surrogates": b'{"Build":9,"x":"\\ud800","Version":"\\udc00\\ud800"}',
    },
    "vault_json": {
        "nul_then_garbage": b"[]\x00{{{ not json",
        "lone_surrogates": b'[{"Name":"\\ud800b","Key":"k","x":"\\ud800","Note":"\\udc00\\ud800"}]',
        "nul_after_contact": b'[{"Name":"a","Key":"k"}]\x00',
        "ignored_beyond_double": b'[{"Name":"a","Key":"k","X":1e400,"Y":-1e-400}]',
        "ignored_400_digits": b'[{"Name":"a","Key":"k","X":' + b"1" * 400 + b"}]",
        "ignored_deep_arrays": b'[{"Name":"a","Key":"k","X":' + deep(100000) + b"}]",
        "deep_arrays_never_closed": b"[" * 500000,
        "bom_after_escape": b'[{"Name":"' + BOM + b'a","Key":"' + BOM + b'k","Note":"a\\"' + BOM
        + b'b"}]',
        "many_contacts": b"[" + b",".join(b'{"Name":"n%d","Key":"k"}' % i for i in range(20000))
        + b"]",
        "dates_at_the_ends": b'[{"Name":"a","Key":"k","CreatedAt":"0001-01-01T00:00:00Z"},'
        b'{"Name":"b","Key":"k","CreatedAt":"9999-12-31T23:59:59.9999999Z"}]',
        "date_before_the_range": b'[{"Name":"a","Key":"k","CreatedAt":"0001-01-01T00:00:00+01:00"}]',
        "date_after_the_range": b'[{"Name":"a","Key":"k","CreatedAt":"9999-12-31T23:59:59-01:00"}]',
    },
    "card_bytes": {name: MAGIC + payload for name, payload in CARD_PAYLOADS.items()},
    "card_text": {name: card_text(payload) for name, payload in CARD_PAYLOADS.items()},
    "base64": {
        "long_with_white_space": b">" + b" \r\n\t".join(
            base64.b64encode(bytes(range(256)) * 40)[i:i + 76]
            for i in range(0, 13656, 76)),
        "long_invalid_at_the_end": b">" + b"QUJD" * 100000 + b"QU=D",
    },
    "date": {
        "first_instant": b">0001-01-01T00:00:00Z",
        "first_instant_with_offset": b">0001-01-01T00:00:00+01:00",
        "before_the_first_instant": b">0001-01-01T00:59:59+01:00",
        "last_instant": b">9999-12-31T23:59:59.9999999Z",
        "after_the_last_instant": b">9999-12-31T23:59:59-01:00",
        "last_instant_with_offset": b">9999-12-31T23:59:59.9999999+00:30",
        "long_fraction": b">2024-01-01T00:00:00." + b"9" * 60 + b"Z",
    },
}


def main() -> None:
    root = pathlib.Path(sys.argv[1])
    for target, inputs in INPUTS.items():
        folder = root / target
        folder.mkdir(parents=True, exist_ok=True)
        for name, data in inputs.items():
            (folder / name).write_bytes(data)


if __name__ == "__main__":
    main()
