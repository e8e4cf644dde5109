"""docs/validation.md's figures and pictures from the runs of validate.py.

The prose of docs/validation.md is written by hand; each generated part
sits between `<!-- validate:NAME -->` and `<!-- /validate -->` and is
replaced whole. Pictures go to docs/validation/.
"""
from __future__ import annotations

import csv
import re
import subprocess
from pathlib import Path

import numpy as np

from awt27_cases import MACHINES
from checks import tolerances01


def _table(head: list, rows: list) -> str:
    lines = ["| " + " | ".join(head) + " |", "|" + "---|" * len(head)]
    lines += ["| " + " | ".join(str(c) for c in row) + " |" for row in rows]
    return "\n".join(lines)


def _g(x: float, digits: int = 3) -> str:
    return f"{x:.{digits}g}"


def block_awt01(c) -> str:
    f = c.figures
    tol = tolerances01()
    units = {"GenTq": "kN m", "GenSpeed": "rpm", "GenPwr": "kW", "RotSpeed": "rpm"}
    rows = []
    for column, unit in units.items():
        rows.append([f"`{column}`", f"{f[column]['from_cut_in']:.2e} {unit}", f"{tol[column]:.2e} {unit}",
                     f"{f[column]['first_row']:.2e} {unit}"])
    text = _table(["column", "module − OpenFAST's SIG, every step from the cut-in", "tolerance", "before the cut-in"], rows)
    rm, rs = f["ref_module"], f["ref_sig"]
    text += "\n\n" + _table(
        ["against the r-test reference (10–20 s, 501 rows)", "the module", "OpenFAST's SIG"],
        [["rotor speed, largest difference", f"{rm['rotor_rpm']:.3f} rpm", f"{rs['rotor_rpm']:.3f} rpm"],
         ["generator speed (22.5 × `LSSGagVxa`), largest difference", f"{rm['gen_rpm']:.2f} rpm", f"{rs['gen_rpm']:.2f} rpm"],
         ["mean rotor speed (reference {:.3f} rpm)".format(rm["ref_rotor_mean"]), f"{rm['rotor_mean']:.3f} rpm",
          f"{rs['rotor_mean']:.3f} rpm"],
         ["mean generator torque (not in the reference)", f"{rm['torque_mean_knm']:.4f} kN m", f"{rs['torque_mean_knm']:.4f} kN m"]])
    text += (f"\n\nThe module cuts in on row {f['cut_in_row']} (the rotor starts at {f['first_speed_rpm']:.4f} rpm, "
             f"just below synchronous speed); before it, OpenFAST's SIG gives {f['sig_first_torque_knm'] * 1000:.2f} N m "
             "of motoring torque and the module none.")
    return text


def block_awt02_published(c) -> str:
    p = c.figures["published"]
    return _table(["", "figure"], [
        ["generator speed when switched on at 6 s", f"{p['speed_at_switch_on_rpm']:.2f} rpm (slip {100 * (p['speed_at_switch_on_rpm'] / 1200 - 1):.1f} %)"],
        ["OpenFAST's Thevenin generator, largest motoring torque", f"{p['thevenin_motoring_min_knm']:.2f} kN m"],
        ["OpenFAST's Thevenin generator, top speed (overspeed)", f"{p['thevenin_peak_speed_rpm']:.1f} rpm"],
        ["rotor below 0.1 rpm: Thevenin run / r-test reference", f"{p['thevenin_stop_s']:.2f} s / {p['reference_stop_s']:.2f} s"],
        ["the module's run: last row, OpenFAST's exit status", f"{p['module_end_s']:.2f} s, {p['module_status']}"],
    ])


def block_awt02_reference(c) -> str:
    r = c.figures["reference"]
    rows = []
    for column, unit in (("GenTq", "kN m"), ("GenPwr", "kW"), ("RotSpeed", "rpm"), ("HSSBrTq", "kN m")):
        x = r[column]
        rows.append([f"`{column}`", f"{_g(x['max'])} {unit} at {x['at']:.2f} s", f"{_g(100 * x['max'] / x['peak'], 2)} % of {_g(x['peak'], 4)}"])
    rows.append(["`GenSpeed` while generating (reference: `HSShftPwr`/`HSShftTq`)", f"{r['GenSpeed_generating']:.2f} rpm", ""])
    return _table(["column", "OpenFAST v5 − r-test reference, largest", "of the peak"], rows)


def block_awt02_phases(c) -> str:
    b = c.figures["variant_b"]
    rows = []
    for row in b["phases"]:
        def cell(column, unit, digits=3):
            x = row[column]
            if x["max"] == 0.0:
                return "0"
            return (f"{x['max']:.{digits}f} {unit} at {x['at']:.2f} s ({x['module']:.{digits}f} vs {x['thevenin']:.{digits}f}); "
                    f"mean {x['module_mean']:.{digits}f} vs {x['thevenin_mean']:.{digits}f}")
        rows.append([f"{row['phase']} {row['start']:g}–{min(row['end'], 20.0):g} s", cell("GenTq", "kN m"),
                     cell("GenSpeed", "rpm", 2), cell("HSSBrTq", "kN m")])
    text = _table(["phase", "GenTq: largest difference (module vs Thevenin); means", "GenSpeed", "HSSBrTq"], rows)
    power = b["electrical_power_kw"]
    text += (f"\n\nGenerated electrical power, mean over 6.5–12 s: the module {power[0]:.1f} kW (its own, with its loss "
             f"curve), OpenFAST's Thevenin {power[1]:.1f} kW. Generator speed at switch-on "
             f"{b['speed_at_switch_on_rpm']:.1f} rpm; rotor below 0.1 rpm at {b['module_stop_s']:.2f} s (module) and "
             f"{b['thevenin_stop_s']:.2f} s (Thevenin).")
    return text


def block_windows(w) -> str:
    rows = []
    for case, f in w.figures.items():
        m, k = f["model"], f["constant"]
        rows.append([case, f"{f['cut_in_s']:.4f} s, same row" if f["cut_in_rows"][0] == f["cut_in_rows"][1] else "differ",
                     "byte-identical" if f["logs_identical"] else "differ", f"{m['GenTq']['max']:.2e} kN m",
                     f"{m['GenSpeed']['max']:.2e} rpm", f"{m['HSSBrTqC']['max']:.2e} kN m",
                     f"{k['GenSpeed']['max']:.2e} rpm", f"{f['torque_tolerance']:.2e} kN m"])
    return _table(["case", "cut-in", "soft-start logs", "GenTq", "GenSpeed", "HSSBrTqC",
                   "GenSpeed, constant-torque module", "GenTq allowed"], rows)


def block_machines() -> str:
    parts = []
    for data in sorted(MACHINES.glob("*.machine.toml")):
        fitted = data.with_name(data.name.replace(".machine.toml", ".toml"))
        comment = [line for line in fitted.read_text().splitlines() if line.startswith("#")]
        parts.append(f"`examples/machines/{fitted.name}` (from `{data.name}`):\n\n```\n" + "\n".join(comment) + "\n```")
    return "\n\n".join(parts)


def replace_blocks(path: Path, blocks: dict) -> None:
    text = path.read_text()
    for name, body in blocks.items():
        pattern = re.compile(r"(<!-- validate:" + re.escape(name) + r" -->\n).*?(<!-- /validate -->)", re.DOTALL)
        # Blank lines around the body: a table or code block next to the
        # markers would otherwise run into them.
        text, count = pattern.subn(lambda m: m.group(1) + "\n" + body + "\n\n" + m.group(2), text)
        if count != 1:
            raise RuntimeError(f"{path}: no block validate:{name}")
    path.write_text(text)


def _curve(genhost: Path, machine: str, work: Path) -> dict:
    table = work / f"{machine}.curve.csv"
    subprocess.run([str(genhost), "fit", str(MACHINES / f"{machine}.machine.toml"), "-o", str(work / f"{machine}.toml"),
                    "--table", str(table), "--points", "801"], check=True, timeout=60, stdin=subprocess.DEVNULL)
    with open(table, newline="") as stream:
        rows = list(csv.DictReader(stream))
    return {k: np.array([float(r[k]) for r in rows]) for k in ("slip", "reference_torque_nm", "model_torque_nm")}


def picture01(c, path: Path) -> None:
    import matplotlib
    matplotlib.use("Agg")
    import matplotlib.pyplot as plt
    s, m = c.sig, c.module
    tol = tolerances01()
    fig, ax = plt.subplots(2, 2, figsize=(12, 7.5), sharex=True, constrained_layout=True)
    ax[0, 0].plot(s["Time"], s["GenTq"], color="tab:blue", lw=2.5, label="OpenFAST's SIG")
    ax[0, 0].plot(m["Time"], m["GenTq"], color="tab:orange", lw=1.0, ls="--", label="the module")
    ax[0, 0].set_ylabel("generator torque GenTq [kN m]")
    ax[0, 1].plot(s["Time"], s["GenSpeed"], color="tab:blue", lw=2.5, label="OpenFAST's SIG")
    ax[0, 1].plot(m["Time"], m["GenSpeed"], color="tab:orange", lw=1.0, ls="--", label="the module")
    ref = c.reference
    ax[0, 1].plot(ref["Time"][::10], 22.5 * ref["LSSGagVxa"][::10], "k.", ms=4, label="r-test reference (22.5 × LSSGagVxa)")
    ax[0, 1].set_ylabel("generator speed GenSpeed [rpm]")
    for a in ax[0]:
        a.legend(loc="lower right", fontsize=9)
    ax[1, 0].plot(m["Time"], 1000.0 * (m["GenTq"] - s["GenTq"]), color="tab:purple", lw=0.8)
    for sign in (1, -1):
        ax[1, 0].axhline(sign * 1000.0 * tol["GenTq"], color="tab:red", ls=":", lw=1.2,
                         label="tolerance" if sign == 1 else None)
    ax[1, 0].set_ylim(-1500.0 * tol["GenTq"], 1500.0 * tol["GenTq"])
    ax[1, 0].set_ylabel("GenTq: module − SIG [N m]")
    before = c.figures["sig_first_torque_knm"] * 1000.0
    ax[1, 0].annotate(f"before the module's cut-in: {-before:+.2f} N m (the SIG's motoring torque), off scale",
                      xy=(0.0, 1450.0 * tol["GenTq"]), xytext=(1.0, 1150.0 * tol["GenTq"]), fontsize=8.5,
                      arrowprops={"arrowstyle": "->", "color": "0.3"})
    ax[1, 0].legend(loc="lower right", fontsize=9)
    ax[1, 1].plot(m["Time"], m["GenSpeed"] - s["GenSpeed"], color="tab:purple", lw=0.8)
    for sign in (1, -1):
        ax[1, 1].axhline(sign * tol["GenSpeed"], color="tab:red", ls=":", lw=1.2, label="tolerance" if sign == 1 else None)
    ax[1, 1].set_ylim(-1.5 * tol["GenSpeed"], 1.5 * tol["GenSpeed"])
    ax[1, 1].set_ylabel("GenSpeed: module − SIG [rpm]")
    ax[1, 1].legend(loc="upper right", fontsize=9)
    for a in ax[1]:
        a.set_xlabel("time [s]")
    for a in ax.flat:
        a.grid(alpha=0.3)
    fig.suptitle("AWT-27 test #01: the module in place of OpenFAST's simple induction generator (every 0.004 s step)")
    fig.savefig(path, dpi=110)
    plt.close(fig)


def picture02(c, curve: dict, path: Path) -> None:
    import matplotlib
    matplotlib.use("Agg")
    import matplotlib.pyplot as plt
    fig = plt.figure(figsize=(13, 14), constrained_layout=True)
    grid = fig.add_gridspec(4, 2, height_ratios=[1, 1, 1, 1.15])
    columns = (("as published: rotor from rest, generator on at 6 s", c.thevenin, c.module, c.reference),
               ("variant: rotor at 34 rpm at t = 0 (6.9 % above synchronous at 6 s)", c.thevenin_b, c.module_b, None))
    rows = (("GenTq", "generator torque [kN m]"), ("GenSpeed", "generator speed [rpm]"),
            ("HSSBrTq", "shaft-brake torque HSSBrTq [kN m]"))
    for j, (title, thevenin, module, ref) in enumerate(columns):
        for i, (column, label) in enumerate(rows):
            a = fig.add_subplot(grid[i, j])
            if ref is not None and column in ref:
                a.plot(ref["Time"], ref[column], color="0.55", lw=4.0, alpha=0.6, label="r-test reference (2019)")
            a.plot(thevenin["Time"], thevenin[column], color="tab:blue", lw=1.6, label="OpenFAST's Thevenin generator")
            a.plot(module["Time"], module[column], color="tab:orange", lw=1.2, ls="--", label="the module (fitted line)")
            a.set_ylabel(label)
            a.set_xlim(5.0, 20.0)
            a.grid(alpha=0.3)
            for t, text in ((6.0, "on"), (12.0, "off"), (13.0, "brake")):
                a.axvline(t, color="0.3", lw=0.6, ls=":")
                if i == 0:
                    a.text(t + 0.08, 0.97, text, transform=a.get_xaxis_transform(), va="top", fontsize=8, color="0.3")
            if i == 0:
                a.set_title(title, fontsize=11)
                a.legend(loc="lower right" if j == 0 else "center right", fontsize=8.5)
            if i == 2:
                a.set_xlabel("time [s]")
        if j == 0:
            end = c.figures["published"]["module_end_s"]
            fig.axes[-3].annotate(f"module run stops at {end:.2f} s:\nthe deck's solution has diverged",
                                  xy=(end, 0.0), xytext=(end + 1.5, -9.0), fontsize=8.5,
                                  arrowprops={"arrowstyle": "->", "color": "0.3"})
    full = fig.add_subplot(grid[3, 0])
    zoom = fig.add_subplot(grid[3, 1])
    tb, mb = c.thevenin_b, c.module_b
    sel = (tb["Time"] >= 6.5) & (tb["Time"] < 12.0)
    for a, (lo, hi) in ((full, (-0.85, 0.85)), (zoom, (-0.02, 0.08))):
        keep = (curve["slip"] >= lo) & (curve["slip"] <= hi)
        a.plot(100 * curve["slip"][keep], curve["reference_torque_nm"][keep] / 1000, color="tab:blue", lw=1.6,
               label="Thevenin circuit, steady state")
        a.plot(100 * curve["slip"][keep], curve["model_torque_nm"][keep] / 1000, color="tab:orange", lw=1.2, ls="--",
               label="the module's line (tangent, clipped at the peak)")
        a.set_xlabel("slip (generator speed − 1200 rpm) / 1200 rpm [%]")
        a.set_ylabel("generator torque [kN m]")
        a.grid(alpha=0.3)
    zoom.plot(100 * (tb["GenSpeed"][sel] / 1200 - 1), tb["GenTq"][sel], "o", color="tab:blue", ms=3, alpha=0.5,
              label="Thevenin run, 6.5–12 s")
    zoom.plot(100 * (mb["GenSpeed"][sel] / 1200 - 1), mb["GenTq"][sel], "s", color="tab:orange", ms=3, alpha=0.5,
              label="module run, 6.5–12 s")
    zoom.set_xlim(-2, 8)
    zoom.set_ylim(-2.5, 9.5)
    full.set_title("steady torque against slip", fontsize=11)
    zoom.set_title("near synchronous speed, with the variant's generating points", fontsize=11)
    full.legend(loc="lower right", fontsize=8.5)
    zoom.legend(loc="upper left", fontsize=8.5)
    fig.suptitle("AWT-27 test #02: the module with a slip line fitted to the Thevenin machine, against OpenFAST's own generator")
    fig.savefig(path, dpi=100)
    plt.close(fig)


def write(results: dict, docs: Path, genhost: Path | None, work: Path) -> None:
    pictures = docs / "validation"
    pictures.mkdir(exist_ok=True)
    blocks = {"machines": block_machines()}
    if "awt01" in results:
        picture01(results["awt01"], pictures / "awt01.png")
        blocks["awt01"] = block_awt01(results["awt01"])
    if "awt02" in results:
        if genhost is None:
            raise SystemExit("validate run: --genhost is needed for the torque-slip picture")
        picture02(results["awt02"], _curve(genhost, "awt27_thevenin", work), pictures / "awt02.png")
        blocks["awt02-published"] = block_awt02_published(results["awt02"])
        blocks["awt02-reference"] = block_awt02_reference(results["awt02"])
        blocks["awt02-phases"] = block_awt02_phases(results["awt02"])
    if "windows" in results:
        blocks["windows"] = block_windows(results["windows"])
    replace_blocks(docs / "validation.md", blocks)
    print(f"validate: wrote {docs / 'validation.md'}'s figures and {pictures}/")
