"""The headless programs the module is compared with; CTest names them."""
import os
import subprocess
import sys

import pytest

sys.path.insert(0, os.path.dirname(__file__))


def _tool(variable):
    path = os.environ.get(variable)
    if not path:
        pytest.fail(f"{variable} names no program: run the tests through CTest")
    return path


@pytest.fixture(scope="session")
def run_render():
    """Runs stratile-render with the arguments; fails the test if it fails."""
    tool = _tool("STRATILE_RENDER")

    def run(*args):
        done = subprocess.run([tool, *map(str, args)], capture_output=True, text=True)
        assert done.returncode == 0, done.stderr
    return run


@pytest.fixture(scope="session")
def run_survey():
    """stratile-survey's standard output for the arguments."""
    tool = _tool("STRATILE_SURVEY")

    def run(*args):
        done = subprocess.run([tool, *map(str, args)], capture_output=True, text=True)
        assert done.returncode == 0, done.stderr
        return done.stdout
    return run
