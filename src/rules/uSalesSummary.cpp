/*
 * Maintains the monthly sum tables and splits day ranges for readings against them. Kept checks
 * that both sum tables and their active triggers exist. Compact acts only when they do: it takes a
 * row lock on SYS so that only one fold runs at a time, runs the two fold blocks in one
 * transaction and commits them together. Split turns a day range into whole months, read from the
 * sums, and the partial days at either edge, read from the rows.
 */
#include "uSalesSummary.h"

#include "EFbError.h"
#include "TFbQuery.h"

namespace {

// One fold of a table: for each key with more than one row, its rows are
// read one by one, each deleted as it is added in, and their sum takes their
// place. Only rows read go, whatever other users commit meanwhile; one
// statement, so a failure leaves the table as it was.
const char* const kFoldTran =
    "EXECUTE BLOCK AS "
    "DECLARE P INTEGER; DECLARE A INTEGER; DECLARE U INTEGER; "
    "DECLARE CNT BIGINT; DECLARE UNPAID BIGINT; DECLARE NGOODS BIGINT; "
    "DECLARE GOODS NUMERIC(18,4); DECLARE TAX NUMERIC(18,4); DECLARE TOTAL NUMERIC(18,4); "
    "DECLARE PAID NUMERIC(18,4); DECLARE OWED NUMERIC(18,4); "
    "DECLARE R_CNT INTEGER; DECLARE R_UNPAID INTEGER; DECLARE R_NGOODS INTEGER; "
    "DECLARE R_GOODS NUMERIC(18,4); DECLARE R_TAX NUMERIC(18,4); DECLARE R_TOTAL NUMERIC(18,4); "
    "DECLARE R_PAID NUMERIC(18,4); DECLARE R_OWED NUMERIC(18,4); "
    "BEGIN "
    "  FOR SELECT PERIOD, AR_ACCT_ID, SYS_USER_ID FROM AR_TRAN_SUM "
    "      GROUP BY PERIOD, AR_ACCT_ID, SYS_USER_ID HAVING COUNT(*) > 1 INTO :P, :A, :U DO "
    "  BEGIN "
    "    CNT = 0; UNPAID = 0; NGOODS = 0; GOODS = 0; TAX = 0; TOTAL = 0; PAID = 0; OWED = 0; "
    "    FOR SELECT CNT, UNPAID, NGOODS, AMTGOODS, AMTTAX, AMTTOTAL, AMTPAID, AMTOWED "
    "        FROM AR_TRAN_SUM WHERE PERIOD IS NOT DISTINCT FROM :P "
    "        AND AR_ACCT_ID IS NOT DISTINCT FROM :A AND SYS_USER_ID IS NOT DISTINCT FROM :U "
    "        INTO :R_CNT, :R_UNPAID, :R_NGOODS, :R_GOODS, :R_TAX, :R_TOTAL, :R_PAID, :R_OWED "
    "        AS CURSOR C DO "
    "    BEGIN "
    "      CNT = CNT + R_CNT; UNPAID = UNPAID + R_UNPAID; NGOODS = NGOODS + R_NGOODS; "
    "      GOODS = GOODS + R_GOODS; TAX = TAX + R_TAX; TOTAL = TOTAL + R_TOTAL; "
    "      PAID = PAID + R_PAID; OWED = OWED + R_OWED; "
    "      DELETE FROM AR_TRAN_SUM WHERE CURRENT OF C; "
    "    END "
    "    IF (CNT <> 0 OR UNPAID <> 0 OR NGOODS <> 0 OR GOODS <> 0 OR TAX <> 0 OR TOTAL <> 0 "
    "        OR PAID <> 0 OR OWED <> 0) THEN "
    "      INSERT INTO AR_TRAN_SUM (PERIOD, AR_ACCT_ID, SYS_USER_ID, CNT, UNPAID, AMTGOODS, "
    "        NGOODS, AMTTAX, AMTTOTAL, AMTPAID, AMTOWED) "
    "      VALUES (:P, :A, :U, :CNT, :UNPAID, :GOODS, :NGOODS, :TAX, :TOTAL, :PAID, :OWED); "
    "  END "
    "END";

// Works the same way as kFoldTran, keyed by period and item description. GROUP BY puts rows with
// NULL keys together, and IS NOT DISTINCT FROM then matches those NULLs, so such rows are folded
// as well.
const char* const kFoldLines =
    "EXECUTE BLOCK AS "
    "DECLARE P INTEGER; DECLARE D VARCHAR(200); DECLARE CNT BIGINT; "
    "DECLARE AMT NUMERIC(18,4); DECLARE NAMT BIGINT; "
    "DECLARE R_CNT INTEGER; DECLARE R_AMT NUMERIC(18,4); DECLARE R_NAMT INTEGER; "
    "BEGIN "
    "  FOR SELECT PERIOD, ITEMDESC FROM AR_TRANITEM_SUM GROUP BY PERIOD, ITEMDESC "
    "      HAVING COUNT(*) > 1 INTO :P, :D DO "
    "  BEGIN "
    "    CNT = 0; AMT = 0; NAMT = 0; "
    "    FOR SELECT CNT, AMOUNT, NAMOUNT FROM AR_TRANITEM_SUM WHERE PERIOD IS NOT DISTINCT "
    "        FROM :P AND ITEMDESC IS NOT DISTINCT FROM :D INTO :R_CNT, :R_AMT, :R_NAMT "
    "        AS CURSOR C DO "
    "    BEGIN "
    "      CNT = CNT + R_CNT; AMT = AMT + R_AMT; NAMT = NAMT + R_NAMT; "
    "      DELETE FROM AR_TRANITEM_SUM WHERE CURRENT OF C; "
    "    END "
    "    IF (CNT <> 0 OR AMT <> 0 OR NAMT <> 0) THEN "
    "      INSERT INTO AR_TRANITEM_SUM (PERIOD, ITEMDESC, CNT, AMOUNT, NAMOUNT) "
    "      VALUES (:P, :D, :CNT, :AMT, :NAMT); "
    "  END "
    "END";

}  // namespace

bool SalesSummary::Kept(TFbTransaction& tra) {
    TFbQuery q(tra, QStringLiteral(
                        "SELECT (SELECT COUNT(*) FROM RDB$RELATIONS WHERE RDB$RELATION_NAME IN "
                        "('AR_TRAN_SUM', 'AR_TRANITEM_SUM')) + (SELECT COUNT(*) FROM RDB$TRIGGERS "
                        "WHERE RDB$TRIGGER_NAME IN ('AR_TRAN_SUMS', 'AR_TRANITEM_SUMS') AND "
                        "COALESCE(RDB$TRIGGER_INACTIVE, 0) = 0) FROM RDB$DATABASE"));
    q.Open();
    // The sum is 4 only when both tables exist and both triggers are active. A NULL inactive flag
    // counts as active. A database that has both tables but one inactive trigger gives 3, so it is
    // read from the rows.
    return !q.Eof() && q.Value(0).toInt() == 4;
}

bool SalesSummary::Kept(TFbConnection& conn) {
    // Opens a read transaction of its own for the check.
    TFbTransaction tra(conn);
    return Kept(tra);
}

bool SalesSummary::Compact(TFbConnection& conn) {
    try {
        TFbTransaction tra(conn);
        // Without the sums there is nothing to fold, which counts as success.
        if (!Kept(tra)) return true;
        // One fold at a time: a second waits here for the first to commit,
        // then finds its rows folded.
        TFbQuery lock(tra, QStringLiteral("SELECT ID FROM SYS WHERE ID=1 WITH LOCK"));
        lock.Open();
        // Both folds run in the same transaction, so the commit below makes them visible together,
        // and a failure in either discards both.
        for (const char* fold : {kFoldTran, kFoldLines}) {
            TFbQuery q(tra, QString::fromLatin1(fold), false);
            q.Execute();
        }
        tra.Commit();
        return true;
    } catch (const EFbError& e) {
        // Another fold took the same rows first: they are folded.
        if (e.IsConflict()) return false;
        throw;
    }
}

SalesSummary::TSpan SalesSummary::Split(const QDate& from, const QDate& to) {
    TSpan s;
    s.HeadFrom = from;
    s.HeadTo = to;
    // By default the whole range is the head. TailFrom is one day past TailTo, so the tail is
    // empty, and the default FirstPeriod 1 above LastPeriod 0 means no months.
    s.TailFrom = to.isValid() ? to.addDays(1) : to;  // empty
    s.TailTo = to;
    if (!from.isValid() || !to.isValid() || from > to) return s;
    // A range that starts mid-month has its first whole month begin on the first of the next
    // month.
    const QDate first = from.day() == 1 ? from : QDate(from.year(), from.month(), 1).addMonths(1);
    const QDate last =
        to.day() == to.daysInMonth() ? to : QDate(to.year(), to.month(), 1).addDays(-1);
    // Example: 15 Jan to 20 Jan gives first = 1 Feb and last = 31 Dec, so there are no whole
    // months and the range stays as head only.
    if (first > last) return s;
    // Example: 15 Jan to 10 Apr 2024 gives periods 202402..202403, a head of 15 to 31 Jan and a
    // tail of 1 to 10 Apr.
    s.FirstPeriod = Period(first);
    s.LastPeriod = Period(last);
    s.HeadTo = first.addDays(-1);
    s.TailFrom = last.addDays(1);
    return s;
}
