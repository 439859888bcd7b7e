#!/usr/bin/env python3
"""Makes the page's folder from the linked game: each of index.js, index.wasm and index.data under a name
that carries a hash of its content, the page naming them, the web app manifest, the icons, and the service
worker with the list of what it keeps for playing offline.

Usage: web/stamp-site.py LINKED SITE
    LINKED: the folder the link wrote index.html, index.js, index.wasm and index.data into, beside the
            icons drawn for the manifest (icon-192.png, icon-512.png)
    SITE:   the page's folder (build-web/site); files of an earlier build that this one does not name go

A new build's page names only its own files, so a browser never runs the js of one build with the wasm of
another, and the worker's cache name changes whenever any file does.
"""
import hashlib
import json
import os
import re
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
HASHED = ("index.js", "index.wasm", "index.data")  # renamed to index.<hash>.js and so on
COPIED = ("manifest.webmanifest", "icon.svg")  # from web/, under their own names
ICONS = ("icon-192.png", "icon-512.png")
NAMES_MARKER = "{} /* hashed names */"  # in shell.html: where the page learns the hashed names
FILES_MARKER = "[] /* the page's files */"  # in service-worker.js
CACHE_MARKER = "'skyport' /* cache name */"
STALE = re.compile(r"^index\.[0-9a-f]{16}\.(js|wasm|data)$")


class StampError(Exception):
    pass


def read(path):
    try:
        with open(path, "rb") as f:
            return f.read()
    except OSError as e:
        raise StampError(f"cannot read {path}: {e.strerror}") from None


def digest(data):
    return hashlib.sha256(data).hexdigest()[:16]


def hashed_name(name, data):
    stem, ext = os.path.splitext(name)
    return f"{stem}.{digest(data)}{ext}"


def replace_once(text, old, new, where):
    if text.count(old) != 1:
        raise StampError(f"{where}: expected '{old}' once, found it {text.count(old)} times")
    return text.replace(old, new)


def write(path, data):
    """Whole or not at all: a server reading the folder meanwhile sees the old file or the new one."""
    part = path + ".part"
    with open(part, "wb") as f:
        f.write(data)
    os.replace(part, path)


def stamp(linked, site):
    """Writes the site; returns {file name in SITE: bytes} of everything the worker keeps."""
    files = {}
    names = {}
    for name in HASHED:
        data = read(os.path.join(linked, name))
        names[name] = hashed_name(name, data)
        files[names[name]] = data
    for name in COPIED:
        files[name] = read(os.path.join(HERE, name))
    for name in ICONS:
        files[name] = read(os.path.join(linked, name))

    page_path = os.path.join(linked, "index.html")
    page = read(page_path).decode("utf-8")
    page = replace_once(page, 'src="index.js"', f'src="{names["index.js"]}"', page_path)
    page = replace_once(page, NAMES_MARKER, json.dumps(names), page_path)
    files["index.html"] = page.encode("utf-8")

    # The cache is named after every file it holds, so any change makes the browser take the new worker.
    version = digest("".join(f"{n} {digest(d)}\n" for n, d in sorted(files.items())).encode())
    worker_path = os.path.join(HERE, "service-worker.js")
    worker = read(worker_path).decode("utf-8")
    worker = replace_once(worker, FILES_MARKER, json.dumps(sorted(files)), worker_path)
    worker = replace_once(worker, CACHE_MARKER, f"'skyport-{version}'", worker_path)

    os.makedirs(site, exist_ok=True)
    # The hashed files first and the page last: a page is never served before the files it names.
    for name in sorted(files, key=lambda n: n == "index.html"):
        write(os.path.join(site, name), files[name])
    write(os.path.join(site, "sw.js"), worker.encode("utf-8"))
    for name in os.listdir(site):
        if (STALE.match(name) and name not in files) or name in HASHED:
            os.remove(os.path.join(site, name))
    return files


def main(argv):
    if len(argv) != 2:
        print(__doc__.strip(), file=sys.stderr)
        return 2
    try:
        stamp(*argv)
    except (StampError, OSError) as e:
        print(f"web/stamp-site.py: {e}", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
