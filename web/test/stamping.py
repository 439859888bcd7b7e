"""web/stamp-site.py as a module for the tests: its name has a dash, so it is loaded from its path."""
import importlib.util
import os


def load():
    path = os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))), "stamp-site.py")
    source = importlib.util.spec_from_file_location("stamp_site", path)
    module = importlib.util.module_from_spec(source)
    source.loader.exec_module(module)
    return module
