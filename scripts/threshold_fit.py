#!/usr/bin/python3
"""Extrapolates the wrapping thresholds of glomeran-batch to infinite N.

Reads threshold rows (glomeran-batch --boundary periodic --thresholds), takes
per pass the mean of eta = N (4/3) pi R^3 over the radii that first wrap the
torus in x, y and z, and fits the per-N means by weighted least squares:

    eta(N) = eta_c + a N^(-1/(3 nu))                    (nu = 0.8765)
    eta(N) = eta_c + a N^(-1/(3 nu)) + b N^(-2/(3 nu))  (if the data ask)

Why these: both the shift of the mean threshold from eta_c and the spread of
the per-pass values scale as L^(-1/nu) = N^(-1/(3 nu)). The first correction
taken is the square of that variable: it stands for the next terms of the
scaling function (N^(-2/(3 nu))) and for the irrelevant-field correction
N^(-(1/nu + omega)/3), whose exponent lies close to it for 3D percolation.
It enters only when the two-term fit fails its chi-square test (p < 0.05)
or when the fit to the larger half of the N values moves eta_c by more than
twice the standard error of that move. Standard errors are the fit's,
widened by sqrt(chi2/dof) when that exceeds 1.

The x, y and z radii of a pass come from one configuration and are
correlated; averaging them within the pass first leaves independent passes,
whose sample spread gives each mean's standard error.
"""

import argparse
import math
import os
import sys

import numpy as np

NU = 0.8765
LEADING = 1.0 / (3.0 * NU)
# Lorenz and Ziff, J. Chem. Phys. 114, 3659 (2001): overlapping spheres.
LITERATURE_ETA_C = 0.341889
LITERATURE_ETA_C_ERROR = 0.000003
NEEDED_COLUMNS = ("pass", "spheres", "seed", "boundary", "radius_x", "radius_y", "radius_z")
PROGRAM = "threshold-fit"


class InputError(Exception):
    """Input that cannot be fitted; its text is the one line to print."""


def read_thresholds(paths):
    """Per N, the list of per-pass etas (mean over x, y, z) from the files."""
    per_n = {}
    seen = set()
    for path in paths:
        try:
            with open(path, encoding="utf-8") as f:
                lines = f.read().splitlines()
        except (OSError, UnicodeDecodeError) as e:
            raise InputError(f"cannot read '{path}': {getattr(e, 'strerror', None) or e}")
        if not lines:
            raise InputError(f"'{path}' is empty")
        header = lines[0].split("\t")
        missing = [c for c in NEEDED_COLUMNS if c not in header]
        if missing:
            raise InputError(f"'{path}' is no threshold table (no column {missing[0]})")
        col = {name: header.index(name) for name in NEEDED_COLUMNS}
        for number, line in enumerate(lines[1:], start=2):
            if not line:
                continue
            fields = line.split("\t")
            where = f"'{path}' line {number}"
            if len(fields) != len(header):
                raise InputError(f"{where}: {len(fields)} fields, the header has {len(header)}")
            if fields[col["boundary"]] != "periodic":
                raise InputError(f"{where}: boundary {fields[col['boundary']]}, the fit needs periodic")
            try:
                n = int(fields[col["spheres"]])
                key = (n, fields[col["seed"]], int(fields[col["pass"]]))
                radii = [float(fields[col[c]]) for c in ("radius_x", "radius_y", "radius_z")]
            except ValueError:
                raise InputError(f"{where}: not a number")
            if n < 1:
                raise InputError(f"{where}: {n} spheres")
            if not all(math.isfinite(r) and r > 0 for r in radii):
                raise InputError(f"{where}: a radius that is not finite and positive "
                                 f"(too few spheres to wrap the torus?)")
            if key in seen:
                raise InputError(f"{where}: pass {key[2]} of N = {n}, seed {key[1]} appears twice")
            seen.add(key)
            scale = n * 4.0 / 3.0 * math.pi
            per_n.setdefault(n, []).append(scale * sum(r ** 3 for r in radii) / 3.0)
    return {n: np.array(v) for n, v in per_n.items()}


def estimates(per_n):
    """Sorted by N: N, passes, mean eta, standard error of the mean."""
    ns = sorted(per_n)
    for n in ns:
        if len(per_n[n]) < 2:
            raise InputError(f"N = {n} has {len(per_n[n])} pass; each N needs at least 2")
    passes = np.array([len(per_n[n]) for n in ns])
    mean = np.array([per_n[n].mean() for n in ns])
    se = np.array([per_n[n].std(ddof=1) for n in ns]) / np.sqrt(passes)
    if not np.all(se > 0):
        raise InputError("an N whose passes all give the same eta: no error to weigh it by")
    return np.array(ns, dtype=float), passes, mean, se


def chi2_survival(chi2, dof):
    """P(X >= chi2) for a chi-square variable of dof degrees of freedom."""
    if dof <= 0:
        return float("nan")
    a, x = dof / 2.0, chi2 / 2.0
    if x <= 0:
        return 1.0
    log_prefactor = a * math.log(x) - x - math.lgamma(a)
    if x < a + 1.0:
        # Series for the lower regularized gamma.
        term = total = 1.0 / a
        k = a
        while abs(term) > 1e-16 * abs(total):
            k += 1.0
            term *= x / k
            total += term
        return max(0.0, 1.0 - total * math.exp(log_prefactor))
    # Continued fraction (modified Lentz) for the upper one.
    tiny = 1e-300
    b = x + 1.0 - a
    c = 1.0 / tiny
    d = 1.0 / b
    h = d
    for i in range(1, 10000):
        an = -i * (i - a)
        b += 2.0
        d = an * d + b
        d = tiny if abs(d) < tiny else d
        c = b + an / c
        c = tiny if abs(c) < tiny else c
        d = 1.0 / d
        step = d * c
        h *= step
        if abs(step - 1.0) < 1e-15:
            break
    return math.exp(log_prefactor) * h


class Fit:
    """Weighted least squares of eta(N) on powers of u = N^(-1/(3 nu))."""

    def __init__(self, n, eta, se, powers):
        self.powers = tuple(powers)
        if len(n) <= len(self.powers):
            raise InputError(f"{len(n)} values of N cannot fit {len(self.powers)} parameters "
                             f"with a degree of freedom left")
        self.design = np.column_stack([n ** (-p * LEADING) for p in self.powers])
        w = 1.0 / se ** 2
        normal = self.design.T @ (self.design * w[:, None])
        self.cov = np.linalg.inv(normal)
        self.params = self.cov @ (self.design.T @ (w * eta))
        self.residuals = (eta - self.design @ self.params) / se
        self.chi2 = float(self.residuals @ self.residuals)
        self.dof = len(n) - len(self.powers)
        self.p_value = chi2_survival(self.chi2, self.dof)
        self.scale = max(1.0, math.sqrt(self.chi2 / self.dof))

    @property
    def eta_c(self):
        return float(self.params[0])

    @property
    def eta_c_error(self):
        return float(math.sqrt(self.cov[0, 0]) * self.scale)

    def errors(self):
        return np.sqrt(np.diag(self.cov)) * self.scale

    def at(self, u):
        """The fitted eta at u = N^(-1/(3 nu))."""
        u = np.asarray(u, dtype=float)
        return sum(c * u ** p for c, p in zip(self.params, self.powers))

    def value(self, n):
        return self.at(np.asarray(n, dtype=float) ** -LEADING)

    def describe(self):
        names = {0: "eta_c", 1: "a", 2: "b"}
        parts = [f"{names[p]} = {format_value(c, e)}" for p, c, e in zip(self.powers, self.params, self.errors())]
        return (", ".join(parts) + f"; chi2/dof = {self.chi2:.2f}/{self.dof} = {self.chi2 / self.dof:.2f}"
                f", {format_p(self.p_value)}")


LEADING_ONLY = (0, 1)
WITH_CORRECTION = (0, 1, 2)


class Study:
    """The chosen fit with the evidence for the choice."""

    def __init__(self, n, eta, se):
        self.n, self.eta, self.se = n, eta, se
        self.leading = Fit(n, eta, se, LEADING_ONLY)
        self.reasons = []
        if self.leading.p_value < 0.05:
            self.reasons.append(f"its chi-square test fails ({format_p(self.leading.p_value)})")
        self.subset = None
        self.subset_shift = None
        upper = len(n) // 2
        if len(n) - upper > len(LEADING_ONLY):
            self.subset = Fit(n[upper:], eta[upper:], se[upper:], LEADING_ONLY)
            # The larger half's fit holds the whole fit's information and more
            # noise; their difference has the variance of that extra noise.
            extra = max(self.subset.eta_c_error ** 2 - self.leading.eta_c_error ** 2, 0.0)
            diff = self.subset.eta_c - self.leading.eta_c
            self.subset_shift = diff / math.sqrt(extra) if extra > 0 else 0.0
            if abs(self.subset_shift) > 2.0:
                self.reasons.append(f"the fit to N >= {n[upper]:.0f} moves eta_c by "
                                    f"{self.subset_shift:+.1f} standard errors of the move")
        self.corrected = None
        if len(n) > len(WITH_CORRECTION):
            self.corrected = Fit(n, eta, se, WITH_CORRECTION)
        if self.reasons and self.corrected is None:
            raise InputError(f"the leading-order fit fails ({self.reasons[0]}) and "
                             f"{len(n)} values of N are too few for a correction term")
        self.chosen = self.corrected if self.reasons else self.leading
        # Shown, not used to choose: the chosen fit without the smallest N.
        self.without_smallest = None
        if len(n) - 1 > len(self.chosen.powers):
            self.without_smallest = Fit(n[1:], eta[1:], se[1:], self.chosen.powers)


def format_p(p):
    return "p < 0.001" if p < 0.001 else f"p = {p:.3f}"


def format_value(value, error):
    """X ± Y with Y to two significant digits and X to the same place."""
    if not (error > 0 and math.isfinite(error)):
        return f"{value:.6g} ± {error:g}"
    decimals = max(0, 1 - int(math.floor(math.log10(error))))
    return f"{value:.{decimals}f} ± {error:.{decimals}f}"


def write_estimates(path, n, passes, eta, se, fitted):
    tmp = path + ".tmp"
    with open(tmp, "w", encoding="utf-8") as f:
        f.write("spheres\tpasses\teta\tse_eta\tfitted_eta\n")
        for row in zip(n, passes, eta, se, fitted):
            f.write(f"{row[0]:.0f}\t{row[1]}\t{row[2]:.9f}\t{row[3]:.3e}\t{row[4]:.9f}\n")
    os.replace(tmp, path)


def plot(path, study):
    import matplotlib

    matplotlib.use("Agg")
    import matplotlib.pyplot as plt

    n, eta, se, fit = study.n, study.eta, study.se, study.chosen
    u = n ** -LEADING
    fig, (top, bottom) = plt.subplots(2, 1, sharex=True, figsize=(7.5, 7.0),
                                      gridspec_kw={"height_ratios": [3, 1]})
    grid = np.linspace(0.0, u.max() * 1.05, 300)
    terms = "η_c + a·u" if fit.powers == LEADING_ONLY else "η_c + a·u + b·u²"
    near = u <= 2.0 * u.min()
    zoom = top.inset_axes([0.52, 0.06, 0.46, 0.42])
    for ax, labelled in ((top, True), (zoom, False)):
        ax.errorbar(u, eta, yerr=se, fmt="o", ms=4, capsize=3, color="tab:blue",
                    label="mean over the passes of the x, y, z wrapping η (±1 s.e.)" if labelled else None)
        ax.plot(grid, fit.at(grid), color="tab:orange",
                label=f"fit {terms}, χ²/dof = {fit.chi2:.1f}/{fit.dof}" if labelled else None)
        if study.chosen is not study.leading:
            ax.plot(grid, study.leading.at(grid), color="grey", ls=":",
                    label=f"η_c + a·u alone, χ²/dof = {study.leading.chi2:.1f}/{study.leading.dof}"
                    if labelled else None)
        ax.errorbar([0.0], [fit.eta_c], yerr=[fit.eta_c_error], fmt="s", ms=6, capsize=4, color="tab:orange",
                    label=f"η_c = {format_value(fit.eta_c, fit.eta_c_error)}" if labelled else None)
        ax.plot([0.0], [LITERATURE_ETA_C], "*", ms=11, color="tab:red",
                label=f"Lorenz and Ziff 2001: {LITERATURE_ETA_C}" if labelled else None)
        ax.grid(alpha=0.3)
    # The zoom: the extrapolation from the largest N, with the band of 0.05 %
    # around the published value.
    zoom.axhspan(LITERATURE_ETA_C * 0.9995, LITERATURE_ETA_C * 1.0005, color="tab:red", alpha=0.1)
    zoom.set_xlim(-0.04 * u[near].max(), u[near].max() * 1.08)
    low = min(fit.eta_c - 2 * fit.eta_c_error, LITERATURE_ETA_C * 0.9995)
    high = max((eta + se)[near].max(), LITERATURE_ETA_C * 1.0005)
    zoom.set_ylim(low - 0.05 * (high - low), high + 0.05 * (high - low))
    zoom.tick_params(labelsize=7)
    zoom.yaxis.get_major_formatter().set_useOffset(False)
    zoom.set_title("near N = ∞ (band: ±0.05 %)", fontsize=8)
    top.set_ylabel("η at the wrapping threshold")
    top.legend(fontsize=8, loc="upper left")
    top.set_xlim(-0.03 * u.max(), u.max() * 1.05)
    # N on a top axis at the same positions; u = 0 is N = infinity.
    marks = [m for m in (1e3, 1e4, 1e5, 1e6, 1e7) if n.min() <= m <= n.max()]
    on_top = top.twiny()
    on_top.set_xlim(top.get_xlim())
    on_top.set_xticks([m ** -LEADING for m in marks] + [0.0])
    on_top.set_xticklabels([f"$10^{{{int(round(math.log10(m)))}}}$" for m in marks] + ["∞"])
    on_top.set_xlabel("N")
    bottom.axhline(0.0, color="grey", lw=0.8)
    bottom.plot(u, fit.residuals, "o", ms=4, color="tab:blue")
    bottom.set_ylabel("(η − fit) / s.e.")
    bottom.set_xlabel(f"u = N^(−1/(3ν)), ν = {NU}")
    bottom.grid(alpha=0.3)
    fig.tight_layout()
    tmp = path + ".tmp.png"
    fig.savefig(tmp, dpi=110)
    plt.close(fig)
    os.replace(tmp, path)


def report(study, out):
    """The lines the study prints, the last two being the result."""
    fit = study.chosen
    lines = [f"fit eta_c + a u, u = N^(-1/(3 nu)), nu = {NU}: {study.leading.describe()}"]
    if study.subset is not None:
        lines.append(f"  the same fit to N >= {study.n[len(study.n) // 2]:.0f}: eta_c = "
                     f"{format_value(study.subset.eta_c, study.subset.eta_c_error)}, "
                     f"a move of {study.subset_shift:+.1f} standard errors of the move")
    if study.corrected is not None:
        lines.append(f"fit eta_c + a u + b u^2: {study.corrected.describe()}")
    if study.reasons:
        lines.append("chosen: the fit with the correction term, since in the leading-order fit "
                     + " and ".join(study.reasons))
    else:
        lines.append("chosen: the leading-order fit; its chi-square and the larger half of the N "
                     "values do not ask for a correction term")
    if fit.scale > 1.005:
        lines.append(f"  standard errors widened by sqrt(chi2/dof) = {fit.scale:.2f}")
    if study.without_smallest is not None:
        lines.append(f"  the chosen fit without N = {study.n[0]:.0f}: eta_c = "
                     f"{format_value(study.without_smallest.eta_c, study.without_smallest.eta_c_error)}")
    dev = fit.eta_c - LITERATURE_ETA_C
    lines.append(f"against Lorenz and Ziff 2001 ({LITERATURE_ETA_C}({LITERATURE_ETA_C_ERROR * 1e6:.0f})): "
                 f"{dev:+.2g} = {100 * dev / LITERATURE_ETA_C:+.3f} % = {dev / fit.eta_c_error:+.2f} standard errors")
    lines.append(f"wrote {os.path.join(out, 'estimates.tsv')} and {os.path.join(out, 'threshold-study.png')}")
    phi = 1.0 - math.exp(-fit.eta_c)
    phi_error = math.exp(-fit.eta_c) * fit.eta_c_error
    lines.append(f"eta_c = {format_value(fit.eta_c, fit.eta_c_error)}")
    lines.append(f"phi_c = 1 - exp(-eta_c) = {format_value(phi, phi_error)}")
    return lines


def main(argv):
    parser = argparse.ArgumentParser(prog=PROGRAM, description=__doc__.splitlines()[0])
    parser.add_argument("--out", required=True, help="directory for estimates.tsv and threshold-study.png")
    parser.add_argument("--no-plot", action="store_true", help="write the estimates only")
    parser.add_argument("tables", nargs="+", help="threshold tables of glomeran-batch")
    args = parser.parse_args(argv)
    try:
        n, passes, eta, se = estimates(read_thresholds(args.tables))
        study = Study(n, eta, se)
        print("N\tpasses\teta\tse")
        for row in zip(n, passes, eta, se):
            print(f"{row[0]:.0f}\t{row[1]}\t{row[2]:.6f}\t{row[3]:.6f}")
        if not os.path.isdir(args.out):
            raise InputError(f"no directory '{args.out}'")
        write_estimates(os.path.join(args.out, "estimates.tsv"), n, passes, eta, se, study.chosen.value(n))
        if not args.no_plot:
            plot(os.path.join(args.out, "threshold-study.png"), study)
    except InputError as e:
        print(f"{PROGRAM}: {e}", file=sys.stderr)
        return 2
    except OSError as e:
        print(f"{PROGRAM}: cannot write into '{args.out}': {e.strerror or e}", file=sys.stderr)
        return 1
    for line in report(study, args.out):
        print(line)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
