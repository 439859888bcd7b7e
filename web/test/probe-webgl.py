#!/usr/bin/env python3
"""Prints what WebGL each headless mode of the machine's chromium offers (renderer, version)."""
import sys

sys.dont_write_bytecode = True  # no __pycache__ beside the sources

import chromium

JS = """(() => { const c = document.createElement('canvas'); const gl = c.getContext('webgl2');
  if (!gl) return 'no webgl2';
  const info = gl.getExtension('WEBGL_debug_renderer_info');
  return gl.getParameter(gl.VERSION) + ' | ' + (info ? gl.getParameter(info.UNMASKED_RENDERER_WEBGL) : '?'); })()"""

for mode in sys.argv[1:] or ["--headless", "--headless=new", "--headless=old"]:
    try:
        with chromium.Chromium(headless=mode) as browser:
            _, session = browser.open_page()
            r = browser.devtools.call("Runtime.evaluate", session, expression=JS, returnByValue=True)
            print(f"{mode}: {r['result'].get('value')}  ua={browser.devtools.call('Browser.getVersion')['product']}")
    except Exception as e:
        print(f"{mode}: failed: {e}")
