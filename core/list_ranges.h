#pragma once
// The three ranges most lists run over: dates, a party (customers or
// vendors) and document numbers, each "to" end filled when it was left
// empty.

#include <QString>
#include <QVariantList>

struct ListRanges {
    QString dateFrom, dateTo;
    QString partyFrom, partyTo;
    QString numberFrom, numberTo;

    // The six ends in this order, as the lists' statements bind them
    // ("between ? and ?" three times).
    QVariantList values() const;
    // The report parameters, as other forms read them: PrintDateFrom and
    // PrintDateTo the dates, PrintFrom and PrintTo the party, PrintFrom2 and
    // PrintTo2 the numbers.
    void writePrintValues() const;
};
