#!/usr/bin/env python3
"""web/stamp-site.py on small stand-in builds: a page names exactly the files of its own build, a new build
leaves none of the old one's game files behind, the worker's cache name follows every file, and a missing
input stops it with the file named and the site as it was."""
import json
import os
import re
import shutil
import sys
import tempfile
import unittest

sys.dont_write_bytecode = True  # no __pycache__ beside the sources
import stamping  # noqa: E402

WEB = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
stamp_site = stamping.load()

# What the link makes of our shell: Emscripten puts its script tag where the shell asks for it.
with open(os.path.join(WEB, "shell.html")) as f:
    LINKED_PAGE = f.read().replace("{{{ SCRIPT }}}", '<script async type="text/javascript" src="index.js"></script>')


class Build:
    """A linked folder as the link leaves it, with stand-ins for the game's files."""

    def __init__(self, root, name, js=b"js", wasm=b"wasm", data=b"data", page=LINKED_PAGE):
        self.folder = os.path.join(root, name)
        os.makedirs(self.folder)
        for file, content in (("index.js", js), ("index.wasm", wasm), ("index.data", data),
                              ("icon-192.png", b"png192"), ("icon-512.png", b"png512")):
            with open(os.path.join(self.folder, file), "wb") as f:
                f.write(content)
        with open(os.path.join(self.folder, "index.html"), "w") as f:
            f.write(page)


def page_names(site):
    """The hashed names the page's script and its locateFile map use."""
    with open(os.path.join(site, "index.html")) as f:
        page = f.read()
    names = json.loads(re.search(r"const hashedNames = (\{.*?\});", page).group(1))
    script = re.findall(r'<script async type="text/javascript" src="([^"]+)">', page)
    return names, script


def contents(site):
    found = {}
    for name in os.listdir(site):
        with open(os.path.join(site, name), "rb") as f:
            found[name] = f.read()
    return found


def worker(site):
    with open(os.path.join(site, "sw.js")) as f:
        text = f.read()
    cache = re.search(r"const CACHE = '([^']+)';", text).group(1)
    files = json.loads(re.search(r"const FILES = (\[.*?\]);", text).group(1))
    return cache, files


class StampTest(unittest.TestCase):
    def setUp(self):
        self.root = tempfile.mkdtemp()
        self.site = os.path.join(self.root, "site")

    def tearDown(self):
        shutil.rmtree(self.root)

    def stamp(self, build):
        stamp_site.stamp(build.folder, self.site)
        return sorted(os.listdir(self.site))

    def test_the_page_names_its_own_files_and_the_worker_keeps_all_of_them(self):
        listed = self.stamp(Build(self.root, "a"))
        names, script = page_names(self.site)
        self.assertEqual(script, [names["index.js"]])
        for plain, hashed in names.items():
            stem, ext = os.path.splitext(plain)
            self.assertRegex(hashed, rf"^{stem}\.[0-9a-f]{{16}}\{ext}$")
            with open(os.path.join(self.site, hashed), "rb") as f:
                self.assertEqual(stamp_site.hashed_name(plain, f.read()), hashed)
        self.assertNotIn("index.js", listed)
        self.assertIn("manifest.webmanifest", listed)
        _, files = worker(self.site)
        self.assertEqual(files, [f for f in listed if f != "sw.js"])

    def test_a_new_build_replaces_the_old_files(self):
        self.stamp(Build(self.root, "a", wasm=b"old wasm"))
        old_names, _ = page_names(self.site)
        old_cache, _ = worker(self.site)
        # Only the wasm differs: it alone gets a new name, and the old one is gone from the site.
        listed = self.stamp(Build(self.root, "b", wasm=b"new wasm"))
        new_names, _ = page_names(self.site)
        new_cache, files = worker(self.site)
        self.assertNotEqual(new_names["index.wasm"], old_names["index.wasm"])
        self.assertEqual(new_names["index.js"], old_names["index.js"])
        self.assertNotIn(old_names["index.wasm"], listed)
        self.assertTrue(set(new_names.values()) <= set(listed))
        self.assertEqual(files, [f for f in listed if f != "sw.js"])
        self.assertNotEqual(new_cache, old_cache)

    def test_the_cache_name_follows_every_file_and_only_them(self):
        self.stamp(Build(self.root, "a"))
        first, _ = worker(self.site)
        self.stamp(Build(self.root, "same"))
        self.assertEqual(worker(self.site)[0], first)
        # The page itself is cached too: a change in it alone must reach the players.
        self.stamp(Build(self.root, "page", page=LINKED_PAGE.replace("LOADING...", "LOADING")))
        self.assertNotEqual(worker(self.site)[0], first)

    def test_bad_input_names_the_file_and_leaves_the_site_as_it_was(self):
        self.stamp(Build(self.root, "good"))
        before = contents(self.site)
        no_wasm = Build(self.root, "no-wasm")
        os.remove(os.path.join(no_wasm.folder, "index.wasm"))
        cases = [
            (no_wasm, "no-wasm/index.wasm"),
            (Build(self.root, "no-marker", page=LINKED_PAGE.replace("{} /* hashed names */", "{}")),
             "no-marker/index.html: expected '{} /* hashed names */' once, found it 0 times"),
            (Build(self.root, "no-script", page=LINKED_PAGE.replace('src="index.js"', 'src="other.js"')),
             "no-script/index.html: expected 'src=\"index.js\"' once"),
        ]
        for build, message in cases:
            with self.subTest(build.folder):
                with self.assertRaises(stamp_site.StampError) as raised:
                    stamp_site.stamp(build.folder, self.site)
                self.assertIn(message, str(raised.exception))
                self.assertEqual(contents(self.site), before)


if __name__ == "__main__":
    unittest.main()
