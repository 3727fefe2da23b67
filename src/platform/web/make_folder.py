#!/usr/bin/env python3
"""Puts the browser build's static folder together.

index.html loads vurn.js (the program, with vurn.wasm beside it) and vurn-page.js (the
page); vurn-offline.html holds all of it in one file, with the wasm inside, for opening
from a local file, where a browser fetches nothing else. The audio worklet's script and
the synthesiser's wasm go into vurn-page.js as constants, since an AudioWorklet from a
local file can load neither by URL.

vurn-sw.js, the service worker, keeps every file of the folder for a show with no
network; it names them, with a hash of them all as the cache's version, so that each
new build replaces the last one in the browser.
"""
import argparse
import base64
import hashlib
import json
import os
import shutil


def read(path, mode="r"):
    with open(path, mode) as f:
        return f.read()


# The names of the files written into the folder, for the service worker.
written = []


def write(path, text):
    with open(path, "w") as f:
        f.write(text)
    written.append(path)


def copy(source, path):
    shutil.copyfile(source, path)
    written.append(path)


def inline_script(text):
    # Inside <script>, only "</script" would end it early.
    return "<script>\n" + text.replace("</script", "<\\/script") + "\n</script>"


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--page", required=True, help="folder of index.html, web_page.js, ...")
    ap.add_argument("--icons", required=True, help="folder of vurn-{128,192,256,512}.png")
    ap.add_argument("--program", required=True, help="the program's script (its .wasm beside it)")
    ap.add_argument("--single", required=True, help="the program as one script, wasm inside")
    ap.add_argument("--synth", required=True, help="the synthesiser's wasm")
    ap.add_argument("--out", required=True, help="the folder to write")
    a = ap.parse_args()

    os.makedirs(a.out, exist_ok=True)
    page = (
        "const VURN_WORKLET_SOURCE = " + json.dumps(read(os.path.join(a.page, "audio_worklet.js"))) + ";\n"
        + "const VURN_SYNTH_WASM = '" + base64.b64encode(read(a.synth, "rb")).decode() + "';\n"
        + read(os.path.join(a.page, "web_page.js"))
    )
    write(os.path.join(a.out, "vurn-page.js"), page)
    program = read(a.program)
    # The program's script names its wasm after itself.
    wasm_name = os.path.splitext(os.path.basename(a.program))[0] + ".wasm"
    copy(os.path.join(os.path.dirname(a.program), wasm_name), os.path.join(a.out, wasm_name))
    write(os.path.join(a.out, os.path.basename(a.program)), program)
    copy(os.path.join(a.page, "manifest.webmanifest"), os.path.join(a.out, "manifest.webmanifest"))
    for size in (128, 192, 256, 512):
        copy(os.path.join(a.icons, f"vurn-{size}.png"), os.path.join(a.out, f"icon-{size}.png"))

    html = read(os.path.join(a.page, "index.html"))
    served_head = ('<link rel="manifest" href="manifest.webmanifest">\n'
                   '<link rel="icon" type="image/png" sizes="128x128" href="icon-128.png">\n'
                   '<link rel="apple-touch-icon" href="icon-256.png">')
    served_scripts = (f'<script src="{os.path.basename(a.program)}"></script>\n'
                      '<script src="vurn-page.js"></script>')
    write(os.path.join(a.out, "index.html"),
          html.replace("<!--vurn:head-->", served_head).replace("<!--vurn:scripts-->", served_scripts))
    icon = base64.b64encode(read(os.path.join(a.icons, "vurn-128.png"), "rb")).decode()
    offline_head = f'<link rel="icon" type="image/png" href="data:image/png;base64,{icon}">'
    offline_scripts = inline_script(read(a.single)) + "\n" + inline_script(page)
    write(os.path.join(a.out, "vurn-offline.html"),
          html.replace("<!--vurn:head-->", offline_head).replace("<!--vurn:scripts-->", offline_scripts))

    # Last, the service worker over everything above; "./" is the folder's own address,
    # which the server answers with index.html.
    names = sorted(os.path.basename(p) for p in written)
    digest = hashlib.sha256()
    for name in names:
        digest.update(name.encode() + b"\0" + read(os.path.join(a.out, name), "rb") + b"\0")
    worker = ("const VURN_VERSION = '" + digest.hexdigest()[:16] + "';\n"
              + "const VURN_FILES = " + json.dumps(["./"] + names) + ";\n"
              + read(os.path.join(a.page, "service_worker.js")))
    with open(os.path.join(a.out, "vurn-sw.js"), "w") as f:
        f.write(worker)


if __name__ == "__main__":
    main()
