#!/usr/bin/env python3
"""What Windows reads from each program file before running it, read here from the files
themselves (the PE header and the resource section): the subsystem (vurn.exe windowed,
so that no console window opens behind the show; vurn-sim.exe a console program), the
icon Explorer, the Start menu and the list of programs show, the version information of
Explorer's Properties, and the application manifest (per-monitor DPI awareness, UTF-8 as
the process code page, no elevation).

usage: program_resources_test.py VERSION VURN.EXE VURN-SIM.EXE"""
import struct
import sys
import xml.etree.ElementTree as ET

SUBSYSTEM_GUI, SUBSYSTEM_CONSOLE = 2, 3
RT_ICON, RT_GROUP_ICON, RT_VERSION, RT_MANIFEST = 3, 14, 16, 24
# The sizes Windows shows a program's icon at: lists and the taskbar, Explorer's views,
# the Start menu's tiles and the Apps list.
ICON_SIZES = {16, 32, 48, 256}


class Pe:
    def __init__(self, path):
        self.data = open(path, "rb").read()
        d = self.data
        if d[:2] != b"MZ":
            raise ValueError("not a Windows program (no MZ)")
        pe = struct.unpack_from("<I", d, 0x3C)[0]
        if d[pe:pe + 4] != b"PE\0\0":
            raise ValueError("no PE signature")
        sections, optional_size = struct.unpack_from("<H12xH", d, pe + 6)
        opt = pe + 24
        magic = struct.unpack_from("<H", d, opt)[0]
        if magic != 0x20B:
            raise ValueError("not a 64-bit program (optional header magic %#x)" % magic)
        self.subsystem = struct.unpack_from("<H", d, opt + 68)[0]
        # PE32+: the data directories start at 112; the third is the resources'.
        self.rsrc_rva, self.rsrc_size = struct.unpack_from("<II", d, opt + 112 + 2 * 8)
        self.sections = []
        table = opt + optional_size
        for i in range(sections):
            vsize, vaddr, rawsize, rawptr = struct.unpack_from("<IIII", d, table + 40 * i + 8)
            self.sections.append((vaddr, max(vsize, rawsize), rawptr))

    def offset(self, rva):
        for vaddr, size, rawptr in self.sections:
            if vaddr <= rva < vaddr + size:
                return rawptr + rva - vaddr
        raise ValueError("address %#x is in no section" % rva)

    def resources(self):
        """{(type, id): [bytes of each language's copy]}, ids only (no named resources)."""
        found = {}
        if self.rsrc_rva == 0:
            return found
        base = self.offset(self.rsrc_rva)
        d = self.data

        def entries(offset):
            named, ids = struct.unpack_from("<HH", d, base + offset + 12)
            for i in range(named + ids):
                name, target = struct.unpack_from("<II", d, base + offset + 16 + 8 * i)
                yield name, target

        for rtype, t in entries(0):
            for rid, r in entries(t & 0x7FFFFFFF):
                for _, leaf in entries(r & 0x7FFFFFFF):
                    rva, size = struct.unpack_from("<II", d, base + leaf)
                    start = self.offset(rva)
                    found.setdefault((rtype, rid), []).append(d[start:start + size])
        return found


def version_strings(block):
    """The fixed file version (a.b.c.d) and the strings of a VS_VERSIONINFO."""
    strings = {}

    def node(at):
        length, value_length, kind = struct.unpack_from("<HHH", block, at)
        end = at + length
        key_at = at + 6
        key_end = key_at
        while block[key_end:key_end + 2] != b"\0\0":
            key_end += 2
        key = block[key_at:key_end].decode("utf-16-le")
        value_at = (key_end + 2 + 3) & ~3
        value_bytes = value_length * 2 if kind == 1 else value_length
        value = block[value_at:value_at + value_bytes]
        child = (value_at + value_bytes + 3) & ~3
        children = []
        while child < end:
            children.append(node(child))
            child = (child + struct.unpack_from("<H", block, child)[0] + 3) & ~3
        return key, kind, value, children

    key, _, fixed, children = node(0)
    if key != "VS_VERSION_INFO":
        raise ValueError("version resource named %r" % key)
    signature, _, ms, ls = struct.unpack_from("<IIII", fixed, 0)
    if signature != 0xFEEF04BD:
        raise ValueError("no fixed file information")
    file_version = "%d.%d.%d.%d" % (ms >> 16, ms & 0xFFFF, ls >> 16, ls & 0xFFFF)
    for k, _, _, tables in children:
        if k != "StringFileInfo":
            continue
        for _, _, _, entries in tables:
            for name, _, value, _ in entries:
                strings[name] = value.decode("utf-16-le").rstrip("\0")
    return file_version, strings


failures = 0


def check(what, ok, got=""):
    global failures
    if not ok:
        failures += 1
        print("FAIL: %s%s" % (what, " (got %s)" % got if got != "" else ""))


def check_program(path, name, subsystem, version):
    try:
        pe = Pe(path)
        res = pe.resources()
    except (ValueError, struct.error) as e:
        check("%s can be read as a Windows program" % name, False, e)
        return
    check("%s's subsystem is %s" % (name, {2: "windowed", 3: "console"}[subsystem]),
          pe.subsystem == subsystem, pe.subsystem)

    groups = sorted(k[1] for k in res if k[0] == RT_GROUP_ICON)
    check("%s has an icon" % name, groups != [], groups)
    if groups:
        group = res[(RT_GROUP_ICON, groups[0])][0]
        count = struct.unpack_from("<H", group, 4)[0]
        sizes = set()
        for i in range(count):
            width, height, _, _, _, _, _, icon_id = struct.unpack_from("<BBBBHHIH", group, 6 + 14 * i)
            size = width or 256
            check("%s's %d-pixel icon is square" % (name, size), (height or 256) == size)
            check("%s's %d-pixel icon is in the file" % (name, size), (RT_ICON, icon_id) in res)
            sizes.add(size)
        check("%s's icon comes in the sizes Windows shows (%s)" % (name, sorted(ICON_SIZES)),
              ICON_SIZES <= sizes, sorted(sizes))

    if (RT_VERSION, 1) not in res:
        check("%s has version information" % name, False)
    else:
        file_version, strings = version_strings(res[(RT_VERSION, 1)][0])
        check("%s's file version is %s" % (name, version), file_version == version + ".0",
              file_version)
        want = {"ProductName": "Vurn", "ProductVersion": version, "FileVersion": version,
                "OriginalFilename": name}
        for key, value in want.items():
            check("%s's %s is %s" % (name, key, value), strings.get(key) == value,
                  strings.get(key))
        check("%s describes itself" % name, strings.get("FileDescription", "").strip() != "")
        check("%s names no company" % name, "CompanyName" not in strings, strings.get("CompanyName"))

    manifests = res.get((RT_MANIFEST, 1))
    if not manifests:
        check("%s has the application manifest Windows reads at start (RT_MANIFEST 1)" % name,
              False, sorted(k for k in res if k[0] == RT_MANIFEST))
        return
    try:
        root = ET.fromstring(manifests[0])
    except ET.ParseError as e:
        # Windows refuses to start a program whose manifest it cannot read.
        check("%s's manifest is well-formed XML" % name, False, e)
        return

    def setting(local):
        return [e.text.strip() for e in root.iter() if e.tag.endswith("}" + local) and e.text]

    check("%s is aware of each monitor's DPI" % name, setting("dpiAwareness") == ["PerMonitorV2"],
          setting("dpiAwareness"))
    check("%s takes UTF-8 as its code page" % name, setting("activeCodePage") == ["UTF-8"],
          setting("activeCodePage"))
    levels = [e.get("level") for e in root.iter() if e.tag.endswith("}requestedExecutionLevel")]
    check("%s runs as whoever starts it, never elevated" % name, levels == ["asInvoker"], levels)


def main():
    if len(sys.argv) != 4:
        print(__doc__.split("\n\n")[1], file=sys.stderr)
        return 2
    version, vurn, sim = sys.argv[1:]
    for path, name, subsystem in ((vurn, "vurn.exe", SUBSYSTEM_GUI),
                                  (sim, "vurn-sim.exe", SUBSYSTEM_CONSOLE)):
        check_program(path, name, subsystem, version)
    print("program_resources_test: %d failed" % failures)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
