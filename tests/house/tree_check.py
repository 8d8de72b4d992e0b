"""Runs a layering check of scripts/house on a small tree written for the test."""
import pathlib
import subprocess
import sys
import tempfile

HOUSE = pathlib.Path(__file__).resolve().parents[2] / "scripts" / "house"


def run_check(script, files, layers_text):
    """(exit code, output) of scripts/house/SCRIPT on a src/ folder holding FILES (path ->
    text) and a layers file holding LAYERS_TEXT."""
    with tempfile.TemporaryDirectory() as root:
        src = pathlib.Path(root) / "src"
        for name, text in files.items():
            (src / name).parent.mkdir(parents=True, exist_ok=True)
            (src / name).write_text(text)
        layers = pathlib.Path(root) / "layers.txt"
        layers.write_text(layers_text)
        done = subprocess.run([sys.executable, str(HOUSE / script), str(src), str(layers)],
                              capture_output=True, text=True)
        return done.returncode, done.stdout
