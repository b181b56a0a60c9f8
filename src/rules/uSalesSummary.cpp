#include "uSalesSummary.h"

#include "EFbError.h"
#include "TFbQuery.h"

namespace {

// One fold of a table: for each key with more than one row, the rows go and
// their sum takes their place. One statement, so a failure leaves it whole.
const char* const kFoldTran =
    "EXECUTE BLOCK AS "
    "DECLARE P INTEGER; DECLARE A INTEGER; DECLARE U INTEGER; "
    "DECLARE CNT BIGINT; DECLARE UNPAID BIGINT; DECLARE NGOODS BIGINT; "
    "DECLARE GOODS NUMERIC(18,4); DECLARE TAX NUMERIC(18,4); DECLARE TOTAL NUMERIC(18,4); "
    "DECLARE PAID NUMERIC(18,4); DECLARE OWED NUMERIC(18,4); "
    "BEGIN "
    "  FOR SELECT PERIOD, AR_ACCT_ID, SYS_USER_ID, SUM(CNT), SUM(UNPAID), SUM(AMTGOODS), "
    "      SUM(NGOODS), SUM(AMTTAX), SUM(AMTTOTAL), SUM(AMTPAID), SUM(AMTOWED) "
    "      FROM AR_TRAN_SUM GROUP BY PERIOD, AR_ACCT_ID, SYS_USER_ID HAVING COUNT(*) > 1 "
    "      INTO :P, :A, :U, :CNT, :UNPAID, :GOODS, :NGOODS, :TAX, :TOTAL, :PAID, :OWED DO "
    "  BEGIN "
    "    DELETE FROM AR_TRAN_SUM WHERE PERIOD IS NOT DISTINCT FROM :P "
    "      AND AR_ACCT_ID IS NOT DISTINCT FROM :A AND SYS_USER_ID IS NOT DISTINCT FROM :U; "
    "    IF (CNT <> 0 OR UNPAID <> 0 OR NGOODS <> 0 OR GOODS <> 0 OR TAX <> 0 OR TOTAL <> 0 "
    "        OR PAID <> 0 OR OWED <> 0) THEN "
    "      INSERT INTO AR_TRAN_SUM (PERIOD, AR_ACCT_ID, SYS_USER_ID, CNT, UNPAID, AMTGOODS, "
    "        NGOODS, AMTTAX, AMTTOTAL, AMTPAID, AMTOWED) "
    "      VALUES (:P, :A, :U, :CNT, :UNPAID, :GOODS, :NGOODS, :TAX, :TOTAL, :PAID, :OWED); "
    "  END "
    "END";

const char* const kFoldLines =
    "EXECUTE BLOCK AS "
    "DECLARE P INTEGER; DECLARE D VARCHAR(200); DECLARE CNT BIGINT; "
    "DECLARE AMT NUMERIC(18,4); DECLARE NAMT BIGINT; "
    "BEGIN "
    "  FOR SELECT PERIOD, ITEMDESC, SUM(CNT), SUM(AMOUNT), SUM(NAMOUNT) "
    "      FROM AR_TRANITEM_SUM GROUP BY PERIOD, ITEMDESC HAVING COUNT(*) > 1 "
    "      INTO :P, :D, :CNT, :AMT, :NAMT DO "
    "  BEGIN "
    "    DELETE FROM AR_TRANITEM_SUM WHERE PERIOD IS NOT DISTINCT FROM :P "
    "      AND ITEMDESC IS NOT DISTINCT FROM :D; "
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
    return !q.Eof() && q.Value(0).toInt() == 4;
}

bool SalesSummary::Kept(TFbConnection& conn) {
    TFbTransaction tra(conn);
    return Kept(tra);
}

bool SalesSummary::Compact(TFbConnection& conn) {
    try {
        TFbTransaction tra(conn, TFbIsolation::Snapshot);
        if (!Kept(tra)) return true;
        for (const char* fold : {kFoldTran, kFoldLines}) {
            TFbQuery q(tra, QString::fromLatin1(fold), false);
            q.Execute();
        }
        tra.Commit();
        return true;
    } catch (const EFbError& e) {
        // Another fold took the rows first: they are folded, or will be.
        if (e.IsConflict()) return false;
        throw;
    }
}

SalesSummary::TSpan SalesSummary::Split(const QDate& from, const QDate& to) {
    TSpan s;
    s.HeadFrom = from;
    s.HeadTo = to;
    s.TailFrom = to.isValid() ? to.addDays(1) : to;  // empty
    s.TailTo = to;
    if (!from.isValid() || !to.isValid() || from > to) return s;
    const QDate first = from.day() == 1 ? from : QDate(from.year(), from.month(), 1).addMonths(1);
    const QDate last =
        to.day() == to.daysInMonth() ? to : QDate(to.year(), to.month(), 1).addDays(-1);
    if (first > last) return s;
    s.FirstPeriod = Period(first);
    s.LastPeriod = Period(last);
    s.HeadTo = first.addDays(-1);
    s.TailFrom = last.addDays(1);
    return s;
}
