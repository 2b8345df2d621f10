#ifndef MODELESTIMATES_H
#define MODELESTIMATES_H

#include <QList>
#include <QString>

// What analysis/completion_model.py fitted, as its model-estimates.csv
// holds it: each term's ratio of completion times with its 95% interval.
struct ModelEstimates
{
    struct Term
    {
        QString term;  // as statsmodels names it: "C(map)[T.rooms]"
        QString label; // as the page names it: "map: rooms (vs simple)"
        double ratio = 0;
        double low = 0;
        double high = 0;
        double pValue = 0;
    };

    QString formula;
    int groups = 0;
    int runs = 0;
    bool converged = true;
    QString warnings;
    QList<Term> terms; // the intercept left out

    // False, with why, where the file is missing or not the script's.
    static bool read(const QString &path, ModelEstimates *estimates, QString *error);
};

#endif
