#!/usr/bin/env python3
"""The study's model on a veltrano-report folder.

    python3 analysis/completion_model.py REPORT_FOLDER

Reads test_groups.csv and survey.csv of the intact runs and fits

    log(completion_ms) ~ movement * selection + map + group_size + (1 | run)

with statsmodels' mixedlm (a random intercept per run, fitted by REML):
one row per achieved test group, each run's groups sharing its intercept.
Writes model-estimates.csv into the folder: each term's estimate on the log
scale, its standard error, 95% interval and p value, and the ratio of
completion times it means (exp of the estimate and of the interval's ends);
the numbers of groups and runs, the variances of the runs' intercepts and of
the residual, and whether the fit converged (with the optimiser's warnings).
Writes survey-by-condition.csv beside it: each survey item's median and mean
answer and number of answers by selection and movement.

Assumes: the folder is one veltrano-report wrote; the baselines are the
first level of each condition in the codebook's order (formation, click,
simple) and groups of one target; groups never achieved are left out (the
log gives no completion time for them, so the model is of completion given
achievement); an unanswered survey item is missing, not 0.
"""
import os
import sys
import warnings

import numpy as np
import pandas as pd
import statsmodels.formula.api as smf


def main(folder):
    groups = pd.read_csv(os.path.join(folder, "test_groups.csv"))
    survey = pd.read_csv(os.path.join(folder, "survey.csv"))
    groups = groups[(groups.integrity == "intact") & groups.completion_ms.notna()]
    groups = groups[groups.completion_ms > 0].copy()
    if groups.run.nunique() < 3:
        sys.exit("too few intact runs with achieved groups to fit the model: %d"
                 % groups.run.nunique())
    groups["log_completion"] = np.log(groups.completion_ms)
    for column, levels in (("movement", ["formation", "translation"]),
                           ("selection", ["click", "box"]),
                           ("map", ["simple", "cavesq", "rooms"])):
        present = [level for level in levels if level in set(groups[column])]
        groups[column] = pd.Categorical(groups[column], categories=present)
    groups["group_size"] = pd.Categorical(groups.group_size,
                                          categories=sorted(groups.group_size.unique()))
    terms = ["C(movement) * C(selection)" if groups.movement.nunique() > 1
             and groups.selection.nunique() > 1 else "C(movement) + C(selection)"]
    if groups["map"].nunique() > 1:
        terms.append("C(map)")
    if groups.group_size.nunique() > 1:
        terms.append("C(group_size)")
    formula = "log_completion ~ " + " + ".join(terms)
    # A fit that does not converge (the runs' variance at its bound of 0, as
    # with a few runs) still gives estimates; the table says so.
    with warnings.catch_warnings(record=True) as caught:
        warnings.simplefilter("always")
        fit = smf.mixedlm(formula, groups, groups=groups["run"]).fit(reml=True)
    trouble = sorted({str(w.message).split(".")[0] for w in caught
                      if issubclass(w.category, Warning)})

    interval = fit.conf_int(alpha=0.05)
    names = [name for name in fit.fe_params.index]
    table = pd.DataFrame({
        "term": names,
        "estimate": fit.fe_params[names].values,
        "std_error": fit.bse_fe[names].values,
        "ci95_low": interval.loc[names, 0].values,
        "ci95_high": interval.loc[names, 1].values,
        "p_value": fit.pvalues[names].values,
    })
    for column in ("estimate", "ci95_low", "ci95_high"):
        table["ratio" if column == "estimate" else "ratio_" + column] = np.exp(table[column])
    table["groups"] = len(groups)
    table["runs"] = groups.run.nunique()
    table["run_variance"] = float(fit.cov_re.iloc[0, 0])
    table["residual_variance"] = float(fit.scale)
    table["converged"] = bool(fit.converged) and not trouble
    table["warnings"] = "; ".join(trouble)
    table["formula"] = formula + " + (1 | run)"
    table.to_csv(os.path.join(folder, "model-estimates.csv"), index=False,
                 float_format="%.6g")

    survey = survey[survey.integrity == "intact"]
    summary = (survey.groupby(["item", "item_text", "selection", "movement"])["answer"]
               .agg(answers="count", median="median", mean="mean").reset_index())
    summary.to_csv(os.path.join(folder, "survey-by-condition.csv"), index=False,
                   float_format="%.4g")
    print("%s: %d groups of %d runs" % (formula, len(groups), groups.run.nunique()))


if __name__ == "__main__":
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    main(sys.argv[1])
