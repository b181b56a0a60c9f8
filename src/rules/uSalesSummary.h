#pragma once

// The monthly sums of the invoices (AR_TRAN_SUM) and of their lines
// (AR_TRANITEM_SUM), which the database's triggers keep in the transaction
// that writes the rows. A reading over a range of days adds the whole months
// from the sums and reads only the days at its edges from the rows.

#include <QDate>

#include "TFbConnection.h"

namespace SalesSummary {

// Whether the database keeps the sums: a database not yet upgraded has
// neither the tables nor their triggers, and is read from the rows.
bool Kept(TFbTransaction& tra);
bool Kept(TFbConnection& conn);

// Folds the change rows of each key into one row (and drops a key whose
// rows add up to nothing), in a transaction of its own: only the rows it
// read go. False when another user's fold took the same rows first.
bool Compact(TFbConnection& conn);

// A range of days as whole months (FirstPeriod..LastPeriod, year*100+month;
// none when FirstPeriod > LastPeriod) and the days before and after them
// (HeadFrom..HeadTo, TailFrom..TailTo; empty when From > To).
struct TSpan {
    int FirstPeriod = 1;
    int LastPeriod = 0;
    QDate HeadFrom, HeadTo, TailFrom, TailTo;
};
TSpan Split(const QDate& from, const QDate& to);

// year*100+month of a day.
inline int Period(const QDate& day) { return day.year() * 100 + day.month(); }

}  // namespace SalesSummary
