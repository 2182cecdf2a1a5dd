"""The threshold study's fit, on synthetic data with a known answer."""

import math
import os
import subprocess
import sys
import tempfile
import unittest

import numpy as np

SCRIPTS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "scripts")
sys.path.insert(0, SCRIPTS)
import threshold_fit as tf  # noqa: E402

ETA_C = 0.3419
A = 0.24
LADDER = np.array([2e3, 5e3, 1e4, 2e4, 5e4, 1e5, 2e5, 5e5, 1e6, 2e6])
# Errors of the size the study gets: the per-pass spread 0.28 N^(-1/(3 nu)).
SE = 0.28 * LADDER ** -tf.LEADING / np.sqrt(np.array([2.5e5, 1e5, 5e4, 2.5e4, 8e3, 4e3, 2e3, 800, 800, 2000]))
HEADER = "pass\tspheres\tseed\tgenerator\tboundary\tradius_x\tradius_y\tradius_z\tradius_any\tradius_all\tpass_ms"


def synthetic(rng, b=0.0):
    u = LADDER ** -tf.LEADING
    return ETA_C + A * u + b * u * u + rng.normal(0.0, SE)


def radius(eta, n):
    return (3.0 * eta / (4.0 * math.pi * n)) ** (1.0 / 3.0)


def table(rows, boundary="periodic"):
    """Threshold rows as glomeran-batch writes them, from (pass, N, etas)."""
    lines = [HEADER]
    for k, n, etas in rows:
        r = [radius(e, n) for e in etas]
        fields = [str(k), str(n), "7", "mt19937_64", boundary] + [f"{v:.17g}" for v in r + [min(r), max(r)]] + ["1.5"]
        lines.append("\t".join(fields))
    return "\n".join(lines) + "\n"


class FitRecoversKnownParameters(unittest.TestCase):
    def test_leading_order_fit_is_unbiased_with_right_errors_and_chi2(self):
        rng = np.random.default_rng(11)
        pulls, chi2 = [], []
        for _ in range(2000):
            fit = tf.Fit(LADDER, synthetic(rng), SE, tf.LEADING_ONLY)
            pulls.append((fit.params[0] - ETA_C) / math.sqrt(fit.cov[0, 0]))
            chi2.append(fit.chi2)
            self.assertEqual(fit.dof, len(LADDER) - 2)
        pulls = np.array(pulls)
        # The pulls of a right fit are standard normal; 2000 draws pin their
        # mean to 0.022 and their spread to 1.6 %.
        self.assertLess(abs(pulls.mean()), 0.08)
        self.assertLess(abs(pulls.std() - 1.0), 0.06)
        self.assertLess(abs(np.mean(chi2) - (len(LADDER) - 2)), 0.3)

    def test_one_draw_recovers_eta_c_and_a_within_their_errors(self):
        fit = tf.Fit(LADDER, synthetic(np.random.default_rng(5)), SE, tf.LEADING_ONLY)
        eta_c_error, a_error = fit.errors()
        self.assertLess(abs(fit.eta_c - ETA_C), 3 * eta_c_error)
        self.assertLess(abs(fit.params[1] - A), 3 * a_error)
        # Errors of the size a study needs, not vacuous ones.
        self.assertLess(eta_c_error, 5e-5)
        self.assertLess(a_error, 3e-3)

    def test_exact_data_give_the_parameters_and_zero_chi2(self):
        u = LADDER ** -tf.LEADING
        fit = tf.Fit(LADDER, ETA_C + A * u + 0.5 * u * u, SE, tf.WITH_CORRECTION)
        np.testing.assert_allclose(fit.params, [ETA_C, A, 0.5], rtol=1e-7)
        self.assertLess(fit.chi2, 1e-12)
        np.testing.assert_allclose(fit.value(LADDER), ETA_C + A * u + 0.5 * u * u, rtol=1e-12)

    def test_chi2_far_above_its_degrees_of_freedom_widens_the_errors(self):
        rng = np.random.default_rng(3)
        eta = ETA_C + A * LADDER ** -tf.LEADING + rng.normal(0.0, 4 * SE)
        fit = tf.Fit(LADDER, eta, SE, tf.LEADING_ONLY)
        self.assertGreater(fit.scale, 2.0)
        self.assertAlmostEqual(fit.eta_c_error, math.sqrt(fit.cov[0, 0] * fit.chi2 / fit.dof))


class CorrectionTermOnlyWhenAsked(unittest.TestCase):
    def test_a_correction_in_the_data_is_taken_and_removes_the_bias(self):
        rng = np.random.default_rng(17)
        for _ in range(50):
            study = tf.Study(LADDER, synthetic(rng, b=0.5), SE)
            self.assertIs(study.chosen, study.corrected)
            self.assertTrue(study.reasons)
            self.assertLess(abs(study.chosen.eta_c - ETA_C), 4 * study.chosen.eta_c_error)

    def test_without_a_correction_the_leading_fit_is_taken_nearly_always(self):
        rng = np.random.default_rng(23)
        corrected = sum(tf.Study(LADDER, synthetic(rng), SE).chosen.powers == tf.WITH_CORRECTION for _ in range(400))
        # Two tests at 5 % each: about one study in ten adds the term.
        self.assertLess(corrected, 60)
        self.assertGreater(corrected, 5)

    def test_too_few_values_of_n_for_a_needed_correction_are_refused(self):
        n = LADDER[:3]
        u = n ** -tf.LEADING
        with self.assertRaisesRegex(tf.InputError, "too few for a correction term"):
            tf.Study(n, ETA_C + A * u + 50.0 * u * u, SE[:3])


class Helpers(unittest.TestCase):
    def test_chi2_survival_against_closed_forms(self):
        cases = [(0.5, 1), (3.84, 1), (10.0, 1), (1.0, 2), (5.99, 2), (40.0, 2), (2.0, 4), (9.49, 4), (30.0, 4)]
        for chi2, dof in cases:
            if dof == 1:
                want = math.erfc(math.sqrt(chi2 / 2))
            elif dof == 2:
                want = math.exp(-chi2 / 2)
            else:
                want = math.exp(-chi2 / 2) * (1 + chi2 / 2)
            self.assertAlmostEqual(tf.chi2_survival(chi2, dof), want, places=10, msg=(chi2, dof))
        self.assertEqual(tf.chi2_survival(0.0, 3), 1.0)

    def test_values_are_rounded_to_two_digits_of_their_error(self):
        cases = [
            (0.3418051, 0.0000412, "0.341805 ± 0.000041"),
            (0.34189, 0.00012, "0.34189 ± 0.00012"),
            (0.3429, 0.0056, "0.3429 ± 0.0056"),
            (0.3419, 0.000099, "0.341900 ± 0.000099"),
            (12.34, 2.5, "12.3 ± 2.5"),
        ]
        for value, error, text in cases:
            self.assertEqual(tf.format_value(value, error), text)


class ThresholdTables(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.TemporaryDirectory()
        self.addCleanup(self.dir.cleanup)

    def write(self, name, text):
        path = os.path.join(self.dir.name, name)
        with open(path, "w", encoding="utf-8") as f:
            f.write(text)
        return path

    def test_eta_per_pass_is_the_mean_over_directions_of_n_four_thirds_pi_r_cubed(self):
        rng = np.random.default_rng(2)
        want = {}
        rows = []
        for n in (1000, 8000):
            for k in range(1, 6):
                etas = list(rng.uniform(0.3, 0.4, 3))
                rows.append((k, n, etas))
                want.setdefault(n, []).append(sum(etas) / 3)
        per_n = tf.read_thresholds([self.write("t.tsv", table(rows))])
        self.assertEqual(sorted(per_n), [1000, 8000])
        for n in want:
            np.testing.assert_allclose(per_n[n], want[n], rtol=1e-13)
        n, passes, mean, se = tf.estimates(per_n)
        np.testing.assert_array_equal(passes, [5, 5])
        np.testing.assert_allclose(mean[1], np.mean(want[8000]), rtol=1e-13)
        np.testing.assert_allclose(se[1], np.std(want[8000], ddof=1) / math.sqrt(5), rtol=1e-10)

    def run_fit(self, paths):
        out = os.path.join(self.dir.name, "out")
        os.makedirs(out, exist_ok=True)
        return subprocess.run([sys.executable, os.path.join(SCRIPTS, "threshold_fit.py"), "--out", out] + paths,
                              capture_output=True, text=True), out

    def test_bad_input_is_refused_with_one_line(self):
        good = table([(k, n, [0.35, 0.34, 0.345 + 0.001 * k]) for n in (1000, 2000, 4000) for k in (1, 2)])
        lines = good.splitlines()

        def with_row(row):
            """The good table with its first row replaced: one fault each."""
            return self.write(f"bad{len(os.listdir(self.dir.name))}.tsv", "\n".join([lines[0], row] + lines[2:]) + "\n")

        fields = lines[1].split("\t")
        cases = {
            "missing file": [os.path.join(self.dir.name, "absent.tsv")],
            "empty file": [self.write("empty.tsv", "")],
            "a counting table": [self.write("count.tsv", "pass\tspheres\tradius\n1\t100\t0.01\n")],
            "free boundaries": [self.write("free.tsv", good.replace("\tperiodic\t", "\tfree\t"))],
            "a radius that never wraps": [with_row("\t".join(fields[:5] + ["inf"] + fields[6:]))],
            "a zero radius": [with_row("\t".join(fields[:6] + ["0"] + fields[7:]))],
            "a word for a number": [with_row("\t".join(fields[:1] + ["many"] + fields[2:]))],
            "a short row": [with_row("\t".join(fields[:5]))],
            "a pass twice": [self.write("a.tsv", good), self.write("b.tsv", good)],
            "one pass at an N": [self.write("one.tsv", "\n".join(lines[:-1]) + "\n")],
            "two values of N": [self.write("two.tsv", "\n".join(lines[:5]) + "\n")],
        }
        for what, paths in cases.items():
            result, out = self.run_fit(paths)
            self.assertEqual(result.returncode, 2, what)
            self.assertEqual(result.stdout, "", what)
            self.assertRegex(result.stderr, r"^threshold-fit: [^\n]+\n$", what)
            self.assertFalse(os.path.exists(os.path.join(out, "estimates.tsv")), what)
        result, _ = self.run_fit([self.write("good.tsv", good)])
        self.assertEqual(result.returncode, 0, result.stderr)

    def test_the_command_writes_estimates_with_the_fitted_values_and_ends_with_the_result(self):
        rng = np.random.default_rng(9)
        ladder = (2000, 4000, 8000, 16000, 32000)
        rows = []
        for n in ladder:
            centre = ETA_C + A * n ** -tf.LEADING
            for k in range(1, 201):
                rows.append((k, n, list(centre + rng.normal(0.0, 0.28 * n ** -tf.LEADING, 3))))
        result, out = self.run_fit([self.write("t.tsv", table(rows))])
        self.assertEqual(result.returncode, 0, result.stderr)
        last = result.stdout.splitlines()[-2:]
        value, error = (float(v) for v in last[0].removeprefix("eta_c = ").split(" ± "))
        self.assertLess(abs(value - ETA_C), 3 * error)
        self.assertRegex(last[1], r"^phi_c = 1 - exp\(-eta_c\) = 0\.\d+ ± 0\.\d+$")
        with open(os.path.join(out, "estimates.tsv"), encoding="utf-8") as f:
            estimates = [line.split("\t") for line in f.read().splitlines()]
        self.assertEqual(estimates[0], ["spheres", "passes", "eta", "se_eta", "fitted_eta"])
        self.assertEqual([int(r[0]) for r in estimates[1:]], list(ladder))
        self.assertEqual({int(r[1]) for r in estimates[1:]}, {200})
        for r in estimates[1:]:
            # The fitted line lies within a few standard errors of each mean.
            self.assertLess(abs(float(r[4]) - float(r[2])), 4 * float(r[3]))
        with open(os.path.join(out, "threshold-study.png"), "rb") as f:
            self.assertEqual(f.read(8), b"\x89PNG\r\n\x1a\n")


if __name__ == "__main__":
    unittest.main()
