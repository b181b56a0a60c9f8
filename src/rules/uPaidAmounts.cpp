#include "uPaidAmounts.h"

#include "TFbQuery.h"
#include "uRules.h"

int PaidAmounts::Recalculate(TFbConnection& conn) {
    // Only the invoices whose paid amount differs are written: the receipts
    // keep it in step as they are saved, and rewriting every invoice made a
    // new version of each of a million rows at every start. The receipts are
    // summed in one grouped pass in invoice order, merged with the invoices
    // read in the same order: a sum per invoice would read them twice.
    static const QString block = QStringLiteral(
        "EXECUTE BLOCK RETURNS (CHANGED INTEGER) AS\n"
        "  DECLARE INV INTEGER;\n"
        "  DECLARE PAID NUMERIC(18,4);\n"
        "  DECLARE RINV INTEGER;\n"
        "  DECLARE RSUM NUMERIC(18,4);\n"
        "  DECLARE SHOULD NUMERIC(18,4);\n"
        "  DECLARE R CURSOR FOR (SELECT AR_TRAN_ID, SUM(CB_TRANTYPE_FACTOR*TRANAMT) AS PAID\n"
        "    FROM CB_TRAN WHERE AR_TRAN_ID IS NOT NULL GROUP BY AR_TRAN_ID ORDER BY AR_TRAN_ID);\n"
        "BEGIN\n"
        "  CHANGED = 0;\n"
        "  OPEN R;\n"
        "  FETCH R INTO RINV, RSUM;\n"
        "  IF (ROW_COUNT = 0) THEN RINV = NULL;\n"
        "  FOR SELECT ID, AMTPAID FROM AR_TRAN ORDER BY ID INTO INV, PAID DO\n"
        "  BEGIN\n"
        "    WHILE (RINV < INV) DO\n"
        "    BEGIN\n"
        "      FETCH R INTO RINV, RSUM;\n"
        "      IF (ROW_COUNT = 0) THEN RINV = NULL;\n"
        "    END\n"
        "    SHOULD = 0;\n"
        "    IF (RINV = INV) THEN SHOULD = COALESCE(RSUM, 0);\n"
        "    IF (PAID IS DISTINCT FROM SHOULD) THEN\n"
        "    BEGIN\n"
        "      UPDATE AR_TRAN SET AMTPAID = :SHOULD WHERE ID = :INV;\n"
        "      CHANGED = CHANGED + 1;\n"
        "    END\n"
        "  END\n"
        "  CLOSE R;\n"
        "  SUSPEND;\n"
        "END");
    int changed = 0;
    WriteInTransaction(conn, [&changed](TFbTransaction& tra) {
        TFbQuery q(tra, block, false);
        q.Open();
        changed = q.Eof() ? 0 : q.Value(0).toInt();
        tra.MarkWritten();
    });
    return changed;
}

TMoney PaidAmounts::ArTranOwed(TFbConnection& conn, int arTranId) {
    TFbTransaction tra(conn);
    TFbQuery q(tra,
               "SELECT AMTTOTAL - COALESCE((SELECT SUM(CB_TRANTYPE_FACTOR*TRANAMT) FROM CB_TRAN "
               "WHERE AR_TRAN_ID=T.ID), 0) FROM AR_TRAN T WHERE ID=" +
                   QString::number(arTranId));
    q.Open();
    const TMoney owed = TMoney::FromVariant(q.Eof() ? QVariant() : q.Value(0));
    return owed.Value > 0 ? owed : TMoney();
}
