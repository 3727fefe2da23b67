#!/usr/bin/env python3
"""The software-centre listing (AppStream metainfo) as the build writes it: valid for
appstreamcli with every pedantic check, under the menu entry's id, rated for the
youngest children, and in step with the release (version, NEWS, the gallery, the
programs it provides).

    metainfo_test.py METAINFO SOURCE_DIR VERSION
"""
import os
import re
import shutil
import subprocess
import sys
import xml.etree.ElementTree as ET

sys.dont_write_bytecode = True  # nothing left behind in the source tree
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "lib"))
from vurntest import checks  # noqa: E402
from vurntest.checks import check  # noqa: E402


def main():
    metainfo, src, version = sys.argv[1:4]
    if shutil.which("appstreamcli") is None:
        print("SKIP: appstreamcli is not installed (Debian package appstream)")
        return 77

    # Pedantic findings do not change appstreamcli's status, so any finding line fails.
    run = subprocess.run(["appstreamcli", "validate", "--pedantic", "--no-net", metainfo],
                         capture_output=True, text=True)
    findings = [line for line in (run.stdout + run.stderr).splitlines()
                if re.match(r"^[EWIP]: ", line)]
    check(f"appstreamcli validate --pedantic passes (status {run.returncode})", run.returncode == 0)
    check(f"appstreamcli finds nothing at all: {findings}", not findings)

    root = ET.parse(metainfo).getroot()
    text = lambda path: (root.findtext(path) or "").strip()
    app_id = text("id")
    check(f"the listing is named <id>.metainfo.xml (id {app_id})",
          os.path.basename(metainfo) == f"{app_id}.metainfo.xml")
    desktop = f"{app_id}.desktop"
    check(f"the menu entry {desktop} carries the listing's id",
          os.path.isfile(os.path.join(src, "packaging", desktop)))
    check(f"it launches {desktop}", text("launchable[@type='desktop-id']") == desktop)
    check("the project's licence is MIT", text("project_license") == "MIT")
    check("it has a name, a summary and a description",
          text("name") == "Vurn" and text("summary") and root.find("description/p") is not None)
    check("it has keywords", len(root.findall("keywords/keyword")) > 0)

    # The rating: OARS 1.1 with nothing at all above "none", so a parent's controls let
    # it through for the youngest age.
    rating = root.find("content_rating")
    check("an OARS 1.1 content rating", rating is not None and rating.get("type") == "oars-1.1")
    values = {a.get("id"): (a.text or "").strip() for a in root.findall("content_rating/content_attribute")}
    for attribute in ("violence-cartoon", "violence-realistic", "money-purchasing",
                      "social-info", "social-chat", "social-location"):
        check(f"content rating: {attribute} is none (got {values.get(attribute)})",
              values.get(attribute) == "none")
    check(f"content rating: every attribute is none ({values})",
          all(v == "none" for v in values.values()))

    binaries = sorted(b.text for b in root.findall("provides/binary"))
    check(f"it provides both programs (got {binaries})", binaries == ["vurn", "vurn-sim"])

    # The release: the project's version, on the date NEWS gives for it.
    releases = root.findall("releases/release")
    check("one release", len(releases) == 1)
    with open(os.path.join(src, "NEWS"), encoding="utf-8") as news:
        first = news.readline().strip()
    m = re.match(r"^Vurn (\S+) \((\d{4}-\d\d-\d\d)\)$", first)
    check(f"NEWS starts with a version and a date (got '{first}')", m is not None)
    if releases and m:
        check(f"the release is {version} (got {releases[0].get('version')})",
              releases[0].get("version") == version)
        check(f"NEWS is about {version} too (got {m.group(1)})", m.group(1) == version)
        check(f"the release's date is NEWS's {m.group(2)} (got {releases[0].get('date')})",
              releases[0].get("date") == m.group(2))

    # Screenshots: each one a picture of the gallery, the first the default.
    shots = root.findall("screenshots/screenshot")
    check("screenshots", len(shots) >= 2)
    check("the first screenshot is the default", shots and shots[0].get("type") == "default")
    for shot in shots:
        image = (shot.findtext("image") or "").strip()
        name = image.rsplit("/", 1)[-1]
        check(f"screenshot {image} is a PNG of docs/gallery",
              image.startswith("https://") and name.endswith(".png")
              and os.path.isfile(os.path.join(src, "docs", "gallery", name)))
        check(f"screenshot {name} has a caption", (shot.findtext("caption") or "").strip())

    print(f"metainfo_test: {checks.passes} passed, {len(checks.failures)} failed")
    return 0 if not checks.failures else 1


if __name__ == "__main__":
    sys.exit(main())
