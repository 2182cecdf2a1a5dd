"""The threshold study script end to end, on a tiny plan."""

import os
import re
import subprocess
import tempfile
import unittest

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..")
SCRIPT = os.path.join(ROOT, "scripts", "threshold-study.sh")
BATCH = os.environ.get("GLOMERAN_BATCH_BINARY", os.path.join(ROOT, "build", "app", "glomeran-batch"))
PLAN = [(300, 30), (600, 30), (1200, 30), (2400, 30)]


def study(*args):
    return subprocess.run(["bash", SCRIPT, "--batch", BATCH, "--jobs", "2"] + list(args),
                          capture_output=True, text=True, timeout=120)


class ThresholdStudyScript(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.TemporaryDirectory()
        self.addCleanup(self.dir.cleanup)
        self.out = os.path.join(self.dir.name, "study")

    def test_a_tiny_study_writes_its_files_and_ends_with_the_result(self):
        plan = ",".join(f"{n}:{p}" for n, p in PLAN)
        result = study("--plan", plan, "--out", self.out, "--seed", "40")
        self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
        lines = result.stdout.splitlines()
        self.assertRegex(lines[-2], r"^eta_c = 0\.\d+ ± 0\.\d+$")
        self.assertRegex(lines[-1], r"^phi_c = 1 - exp\(-eta_c\) = 0\.\d+ ± 0\.\d+$")
        self.assertEqual(sum(line.startswith("eta_c = ") for line in lines), 1)
        value = float(re.match(r"eta_c = (\S+)", lines[-2]).group(1))
        self.assertTrue(0.2 < value < 0.5, value)

        with open(os.path.join(self.out, "estimates.tsv"), encoding="utf-8") as f:
            rows = [line.split("\t") for line in f.read().splitlines()]
        self.assertEqual(rows[0], ["spheres", "passes", "eta", "se_eta", "fitted_eta"])
        self.assertEqual([(int(r[0]), int(r[1])) for r in rows[1:]], PLAN)
        with open(os.path.join(self.out, "threshold-study.png"), "rb") as f:
            self.assertEqual(f.read(8), b"\x89PNG\r\n\x1a\n")
        # One raw table per N, each from its own seed.
        with open(os.path.join(self.out, "runs.tsv"), encoding="utf-8") as f:
            runs = [line.split("\t") for line in f.read().splitlines()[1:]]
        self.assertEqual([int(r[2]) for r in runs], [40, 41, 42, 43])
        for n, passes in PLAN:
            with open(os.path.join(self.out, "raw", f"thresholds-{n}.tsv"), encoding="utf-8") as f:
                self.assertEqual(len(f.read().splitlines()), passes + 1)

    def test_wrong_arguments_are_refused_with_one_line(self):
        cases = [
            ["--jobs", "0"],
            ["--jobs", "many"],
            ["--seed", "-1"],
            ["--plan", "300"],
            ["--plan", "300:0"],
            ["--frobnicate"],
            ["--batch", os.path.join(self.dir.name, "absent")],
        ]
        for args in cases:
            result = study("--out", self.out, *args)
            self.assertEqual(result.returncode, 2, args)
            self.assertRegex(result.stderr, r"^threshold-study: [^\n]+\n$", args)
            self.assertFalse(os.path.exists(os.path.join(self.out, "estimates.tsv")), args)


if __name__ == "__main__":
    unittest.main()
