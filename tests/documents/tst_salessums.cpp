// The monthly sums of invoices and lines against a plain grouping of the
// rows, after every way of writing them: the invoice window (lines,
// customer, date, receipts, move, delete), statements in any order, the
// paid-amount repair, user-defined fields, two users at once; before and
// after the sums are folded.

#include <QAction>
#include <QTabWidget>
#include <QToolButton>
#include <QTreeWidget>
#include <QtTest>
#include <mutex>
#include <thread>

#include "EFbError.h"
#include "TClientDataSet.h"
#include "TFbConnection.h"
#include "TFbQuery.h"
#include "TestSupport.h"
#include "uArPay.h"
#include "uArTran.h"
#include "uDmMain.h"
#include "uPaidAmounts.h"
#include "uSalesSummary.h"

namespace {

// Runs sql in a transaction of its own on conn and collects the column R of every row as text, in
// the order the query returns them; every query passed in names its single output R, so each
// result is one string per row.
QStringList Column(TFbConnection& conn, const QString& sql) {
    TFbTransaction tra(conn);
    TFbQuery q(tra, sql);
    QStringList out;
    for (q.Open(); !q.Eof(); q.Next()) out << q.AsString(QStringLiteral("R"));
    return out;
}

// Turns any value into text and replaces a null with '-', so null periods, customers, users and
// descriptions group and compare as "-" in both the row queries and the sum queries; without it
// one null in a concatenation would make the whole line null.
QString Key(const QString& column) {
    return "COALESCE(CAST(" + column + " AS VARCHAR(200)),'-')";
}

// The period as an integer yyyymm: 2026-03-31 gives 2026*100+3 = 202603, the same number the
// PERIOD column of the sums holds; a null date gives a null period, shown as "-" by Key.
const QString kTranPeriod =
    QStringLiteral("EXTRACT(YEAR FROM INVOICEDATE)*100+EXTRACT(MONTH FROM INVOICEDATE)");

// Each key's figures as the rows give them, and as the sums do; a key whose
// sums are all nought stands for no row.
QString TranRows() {
    // One line per period, customer and user, fields joined by '|': invoice count, unpaid count
    // (AMTTOTAL>AMTPAID, which a null on either side does not count), goods sum, count of non-null
    // goods, tax, total, paid and owed. The COALESCE around each SUM makes a group whose amounts
    // are all null give 0, as the sums do.
    return "SELECT " + Key(kTranPeriod) + "||'|'||" + Key("AR_ACCT_ID") + "||'|'||" +
           Key("SYS_USER_ID") +
           "||'|'||COUNT(*)||'|'||COUNT(IIF(AMTTOTAL>AMTPAID,1,NULL))||'|'||COALESCE(SUM("
           "AMTGOODS),0)||'|'||COUNT(AMTGOODS)||'|'||COALESCE(SUM(AMTTAX),0)||'|'||COALESCE(SUM("
           "AMTTOTAL),0)||'|'||COALESCE(SUM(AMTPAID),0)||'|'||COALESCE(SUM(AMTTOTAL-AMTPAID),0) "
           "AS R FROM AR_TRAN GROUP BY " +
           kTranPeriod + ",AR_ACCT_ID,SYS_USER_ID ORDER BY 1";
}

// A key may hold several rows in AR_TRAN_SUM until a fold, so each figure is summed per key; the
// field order matches TranRows exactly, since the two result lists are compared as strings.
QString TranSums() {
    return "SELECT " + Key("PERIOD") + "||'|'||" + Key("AR_ACCT_ID") + "||'|'||" +
           Key("SYS_USER_ID") +
           "||'|'||SUM(CNT)||'|'||SUM(UNPAID)||'|'||SUM(AMTGOODS)||'|'||SUM(NGOODS)||'|'||SUM("
           "AMTTAX)||'|'||SUM(AMTTOTAL)||'|'||SUM(AMTPAID)||'|'||SUM(AMTOWED) AS R FROM "
           "AR_TRAN_SUM GROUP BY PERIOD,AR_ACCT_ID,SYS_USER_ID HAVING SUM(CNT)<>0 OR "
           "SUM(UNPAID)<>0 OR SUM(AMTGOODS)<>0 OR SUM(NGOODS)<>0 OR SUM(AMTTAX)<>0 OR "
           "SUM(AMTTOTAL)<>0 OR SUM(AMTPAID)<>0 OR SUM(AMTOWED)<>0 ORDER BY 1";
}

// The LEFT JOIN counts an invoice without lines as one line with description '-', count 1, amount
// 0 and no counted amount; lines whose AR_TRAN_ID names no invoice are left out altogether, and a
// line's period is its invoice's date, so moving a line between invoices can move it between
// periods.
QString LineRows() {
    return "SELECT " + Key("EXTRACT(YEAR FROM O.INVOICEDATE)*100+EXTRACT(MONTH FROM O.INVOICEDATE)") +
           "||'|'||" + Key("A.ITEMDESC") +
           "||'|'||COUNT(*)||'|'||COALESCE(SUM(A.AMOUNT),0)||'|'||COUNT(A.AMOUNT) AS R FROM "
           "AR_TRAN O LEFT JOIN AR_TRANITEM A ON A.AR_TRAN_ID=O.ID GROUP BY "
           "EXTRACT(YEAR FROM O.INVOICEDATE)*100+EXTRACT(MONTH FROM O.INVOICEDATE),A.ITEMDESC "
           "ORDER BY 1";
}

// Line sums per period and description; keys whose figures all cancel to nought are dropped, as
// for the invoices.
QString LineSums() {
    return "SELECT " + Key("PERIOD") + "||'|'||" + Key("ITEMDESC") +
           "||'|'||SUM(CNT)||'|'||SUM(AMOUNT)||'|'||SUM(NAMOUNT) AS R FROM AR_TRANITEM_SUM "
           "GROUP BY PERIOD,ITEMDESC HAVING SUM(CNT)<>0 OR SUM(AMOUNT)<>0 OR SUM(NAMOUNT)<>0 "
           "ORDER BY 1";
}

// The sums equal the rows' grouping, before and after a fold; after it each
// key has one row.
void Verify(TFbConnection& conn, const char* step) {
    // Pass 0 compares the sums as written and then folds them with Compact; pass 1 compares again
    // after the fold and checks that it left one row per key.
    for (int pass = 0; pass < 2; ++pass) {
        const QString where = QString("%1, %2").arg(step, pass ? "folded" : "as written");
        const QStringList tranRows = Column(conn, TranRows());
        QVERIFY2(Column(conn, TranSums()) == tranRows,
                 qPrintable(where + ": " + Column(conn, TranSums()).join(' ') + " <> " +
                            tranRows.join(' ')));
        const QStringList lineRows = Column(conn, LineRows());
        QVERIFY2(Column(conn, LineSums()) == lineRows,
                 qPrintable(where + ": " + Column(conn, LineSums()).join(' ') + " <> " +
                            lineRows.join(' ')));
        // A fold that returns false fails the test here, before the folded pass runs.
        if (pass == 0) {
            QVERIFY(SalesSummary::Compact(conn));
        } else {
            // The count of all sum rows must equal the count of keys TranSums reports; since that
            // query drops keys that sum to nought, this also requires the fold to remove such keys
            // rather than keep a zero row.
            QVERIFY2(Column(conn, "SELECT COUNT(*) AS R FROM AR_TRAN_SUM") ==
                         Column(conn, "SELECT COUNT(*) AS R FROM (" + TranSums() + ")"),
                     step);
            QVERIFY2(Column(conn, "SELECT COUNT(*) AS R FROM AR_TRANITEM_SUM") ==
                         Column(conn, "SELECT COUNT(*) AS R FROM (" + LineSums() + ")"),
                     step);
        }
    }
}

// Total rows in both sum tables, used to show that a write wrote no sum row at all; RDB$DATABASE
// is Firebird's one-row table, and an empty result reads as 0.
int SumRows(TFbConnection& conn) {
    return Column(conn,
                  "SELECT (SELECT COUNT(*) FROM AR_TRAN_SUM)+(SELECT COUNT(*) FROM "
                  "AR_TRANITEM_SUM) AS R FROM RDB$DATABASE")
        .value(0)
        .toInt();
}

}  // namespace

class TstSalesSums : public QObject {
    Q_OBJECT

private:
    // Started in init and stopped in cleanup, so each test works on a fresh database.
    TDbFixture F;

    // The main connection of the data module; the checks and folds run on it, so they see what the
    // windows committed through it.
    TFbConnection& Conn() { return F.Dm().SQLConn_Main; }

    // Adds a line through the window's own buttons rather than by SQL, so the sums are written by
    // the same path a user takes.
    void AddLine(TfmArTran* w, const QString& desc, int qty, const QString& price) {
        QTest::mouseClick(w->Part<QToolButton>("ItemBtnNew"), Qt::LeftButton);
        w->Sub_CDS->FieldByName("ITEMDESC")->SetValue(desc);
        w->Sub_CDS->FieldByName("QTY")->SetValue(qty);
        w->Sub_CDS->FieldByName("PRICE")->SetValue(price);
        QTest::mouseClick(w->Part<QToolButton>("ItemBtnSave"), Qt::LeftButton);
    }

private slots:
    // Customer 1 carries tax 7 and customer 2 none, so changing the customer changes the tax
    // figures; the cheque account serves the receipts and "Wholesale" is the folder the invoice is
    // moved to.
    void init() {
        F.Start();
        F.Dm().ExecSQL("INSERT INTO SYS_TAX (ID, NAME, RATE, INCLUSIVE) VALUES (7, 'Seven', 7, 0)");
        F.Dm().ExecSQL(
            "INSERT INTO AR_ACCT (ID, NICKNAME, NAME, SYS_TAX_ID) VALUES (1, 'Acme', 'Acme', 7)");
        F.Dm().ExecSQL("INSERT INTO AR_ACCT (ID, NICKNAME, NAME) VALUES (2, 'Plain', 'Plain Co')");
        F.Dm().ExecSQL("INSERT INTO CB_ACCT (ID, NAME) VALUES (1, 'Cheque')");
        F.Dm().InsertSysTreeView("AR_TRAN", "Wholesale", 9, 1, 0, 0);
    }

    void cleanup() { F.Stop(); }

    // Every write the invoice window makes.
    void invoiceWindow() {
        TScriptedMessages msgs;
        // The sums must already be kept before the window writes anything; otherwise every later
        // comparison would test nothing.
        QVERIFY(SalesSummary::Kept(Conn()));
        auto w = OpenBrowser<TfmArTran>();
        w->Command("Child_New")->trigger();
        w->Child_CDS->FieldByName("AR_ACCT_ID")->SetValue(1);
        w->Child_CDS->FieldByName("INVOICEDATE")->SetValue(QDate(2026, 3, 31));
        w->Command("Child_Save")->trigger();
        // Read after the save, so the invoice has its key for the later queries.
        const int id = w->Child_CDS->FieldByName("ID")->AsInteger();
        Verify(Conn(), "new invoice without lines");
        w->Pages()->setCurrentWidget(w->Part<QWidget>("pgTsItems"));
        AddLine(w.get(), "Tea", 3, "9.99");
        AddLine(w.get(), "Rice", 2, "10");
        AddLine(w.get(), "Tea", 1, "0.5");
        Verify(Conn(), "three lines");
        // A line changed: quantity and description.
        w->Sub_CDS->First();
        // The first line, Tea quantity 3, becomes Green Tea quantity 5: its amount leaves the Tea
        // key and enters a new description key.
        w->Sub_CDS->Edit();
        w->Sub_CDS->FieldByName("QTY")->SetValue(5);
        w->Sub_CDS->FieldByName("ITEMDESC")->SetValue("Green Tea");
        QTest::mouseClick(w->Part<QToolButton>("ItemBtnSave"), Qt::LeftButton);
        Verify(Conn(), "line edited");
        // Answers the delete confirmation with yes; the text it asked is checked next.
        msgs.Answers = {true};
        QTest::mouseClick(w->Part<QToolButton>("ItemBtnDel"), Qt::LeftButton);
        QCOMPARE(msgs.Take(), QStringList{"Are you sure to delete: Green Tea"});
        Verify(Conn(), "line deleted");
        // Another customer and the next month.
        w->Child_CDS->Edit();
        w->Child_CDS->FieldByName("AR_ACCT_ID")->SetValue(2);
        w->Child_CDS->FieldByName("INVOICEDATE")->SetValue(QDate(2026, 4, 1));
        w->Command("Child_Save")->trigger();
        QCOMPARE(F.Value(QString("SELECT AR_ACCT_ID FROM AR_TRAN WHERE ID=%1").arg(id)),
                 QString("2"));
        Verify(Conn(), "customer and month changed");
        // A receipt, then a second one paying too much.
        for (const char* amount : {"5", "500"}) {
            // Registered before the trigger, because the receipt dialog is modal and the trigger
            // returns only after it closes.
            OnNextModal([amount](QWidget* dlg) {
                auto* pay = qobject_cast<TfmArPay*>(dlg);
                QVERIFY(pay);
                pay->CBTran_CDS->FieldByName("CB_ACCT_ID")->SetValue(1);
                pay->CBTran_CDS->FieldByName("TRANAMT")->SetValue(QString(amount));
                pay->SaveClick();
            });
            w->EnterNewReceipt1->trigger();
        }
        QCOMPARE(F.Value(QString("SELECT AMTPAID FROM AR_TRAN WHERE ID=%1").arg(id)),
                 QString("505.0000"));
        Verify(Conn(), "receipts");
        // Moved to another folder: no sum changes, none is written.
        const int before = SumRows(Conn());
        // The invoice is marked with a control-click and moved; the folder is not part of any key,
        // so SumRows must stay where it was.
        CtrlClickRow(w->Grid(), w->Child_CDS, id);
        MoveMarkedTo(w.get(), "Wholesale");
        QCOMPARE(msgs.Take().join('|'), QString());
        QVERIFY(F.Value(QString("SELECT SYS_TREEVIEW_ID FROM AR_TRAN WHERE ID=%1").arg(id)) !=
                F.Value("SELECT ID FROM SYS_TREEVIEW WHERE TABLENAME='AR_TRAN' AND "
                        "CAPTION='General'"));
        QCOMPARE(SumRows(Conn()), before);
        Verify(Conn(), "moved");
    }

    void invoiceDeletedInWindow() {
        TScriptedMessages msgs;
        auto w = OpenBrowser<TfmArTran>();
        w->Command("Child_New")->trigger();
        w->Child_CDS->FieldByName("AR_ACCT_ID")->SetValue(1);
        w->Command("Child_Save")->trigger();
        w->Pages()->setCurrentWidget(w->Part<QWidget>("pgTsItems"));
        AddLine(w.get(), "Salt", 1, "2");
        Verify(Conn(), "saved");
        // Three confirmations answered yes, one for each question the delete asks.
        msgs.Answers = {true, true, true};
        w->Command("Child_Delete")->trigger();
        QCOMPARE(F.Value("SELECT COUNT(*) FROM AR_TRAN"), QString("0"));
        Verify(Conn(), "deleted");
        // Verify ends with a fold, and with every invoice and line gone each key sums to nought,
        // so no sum row may remain.
        QCOMPARE(SumRows(Conn()), 0);
    }

    // Statements in any order, as other programs and the upgrade write:
    // lines before their invoice, lines of no invoice, nulls, moves.
    void statements_data() {
        QTest::addColumn<QStringList>("sql");
        const QString inv = "INSERT INTO AR_TRAN (ID, INVOICEDATE, AR_ACCT_ID, SYS_USER_ID, "
                            "AMTGOODS, AMTTAX, AMTTOTAL, AMTPAID) VALUES ";
        const QString line = "INSERT INTO AR_TRANITEM (AR_TRAN_ID, ITEMDESC, AMOUNT) VALUES ";
        QTest::newRow("lines before their invoice")
            << QStringList{line + "(1, 'Tea', 10)", line + "(1, 'Tea', 5)",
                           line + "(1, NULL, NULL)", inv + "(1, '2026-01-31', 1, 0, 15, 1, 16, 0)"};
        QTest::newRow("invoice then lines, nulls")
            << QStringList{inv + "(1, '2026-01-01', 1, 0, NULL, NULL, 16, NULL)",
                           line + "(1, 'Tea', NULL)", line + "(1, 'Tea', 3)",
                           inv + "(2, NULL, NULL, NULL, 1, 2, 3, 4)", line + "(2, 'Rice', 7)"};
        // The last update points the line at invoice 99, which does not exist, so its figures must
        // leave the sums entirely.
        QTest::newRow("line moved between invoices")
            << QStringList{inv + "(1, '2026-01-05', 1, 0, 1, 0, 1, 0)",
                           inv + "(2, '2026-02-05', 2, 0, 1, 0, 1, 0)",
                           line + "(1, 'Tea', 10)",
                           "UPDATE AR_TRANITEM SET AR_TRAN_ID=2 WHERE AR_TRAN_ID=1",
                           "UPDATE AR_TRANITEM SET AR_TRAN_ID=1, AMOUNT=4 WHERE AR_TRAN_ID=2",
                           "UPDATE AR_TRANITEM SET AR_TRAN_ID=99"};
        // Invoice 2 becomes 12 while its lines still name 2, leaving them without an invoice until
        // the next statement points them at 12; the last one moves invoice 1 to a null period and
        // another user.
        QTest::newRow("dates and keys changed in bulk")
            << QStringList{inv + "(1, '2026-01-05', 1, 0, 1, 0, 1, 0)",
                           inv + "(2, '2026-01-06', 1, 0, 2, 0, 2, 5)", line + "(1, 'Tea', 10)",
                           line + "(2, 'Tea', 1)", line + "(2, 'Salt', 1)",
                           "UPDATE AR_TRAN SET INVOICEDATE=INVOICEDATE+27",
                           "UPDATE AR_TRAN SET ID=ID+10 WHERE ID=2",
                           "UPDATE AR_TRANITEM SET AR_TRAN_ID=12 WHERE AR_TRAN_ID=2",
                           "UPDATE AR_TRAN SET INVOICEDATE=NULL, SYS_USER_ID=3 WHERE ID=1"};
        // Writes to the purchase tables must leave both sum tables unchanged.
        QTest::newRow("purchases sum nothing")
            << QStringList{inv + "(1, '2026-01-05', 1, 0, 1, 0, 1, 0)",
                           "INSERT INTO IC_BATCH (ID, BATCHDATE) VALUES (1, '2026-01-05')",
                           "INSERT INTO IC_BATCHITEM (IC_BATCH_ID, IC_ITEM_ID, QTY) VALUES (1, 1, 5)",
                           "DELETE FROM IC_BATCH"};
        QTest::newRow("deleted in either order")
            << QStringList{inv + "(1, '2026-01-05', 1, 0, 1, 0, 1, 0)",
                           inv + "(2, '2026-01-06', 1, 0, 2, 0, 2, 5)", line + "(1, 'Tea', 10)",
                           line + "(2, 'Tea', 1)", line + "(2, 'Salt', 1)",
                           "DELETE FROM AR_TRANITEM WHERE AR_TRAN_ID=1",
                           "DELETE FROM AR_TRAN WHERE ID=1", "DELETE FROM AR_TRAN WHERE ID=2",
                           "DELETE FROM AR_TRANITEM"};
    }

    // Verify runs after every statement, labelled with the statement itself, so a failure names
    // the step that broke the sums.
    void statements() {
        QFETCH(QStringList, sql);
        for (const QString& s : sql) {
            F.Dm().ExecSQL(s);
            Verify(Conn(), qPrintable(s));
        }
    }

    // The receipts and the repair of the paid amounts write AMTPAID; a
    // refund takes it back.
    void paidAmounts() {
        // One invoice of 107, with nothing paid.
        F.Dm().ExecSQL(
            "INSERT INTO AR_TRAN (ID, INVOICEDATE, AR_ACCT_ID, AMTGOODS, AMTTAX, AMTTOTAL, "
            "AMTPAID) VALUES (1, '2026-05-31', 1, 100, 7, 107, 0)");
        const QString receipt = "INSERT INTO CB_TRAN (ID, CB_TRANTYPE_FACTOR, TRANAMT, AR_TRAN_ID) "
                                "VALUES (%1, %2, %3, 1)";
        // Receipt 1 pays 107 with factor 1; receipt 2 takes back 50 with factor -1, so Recalculate
        // yields 107 - 50 = 57 over the spoilt 999.
        F.Dm().ExecSQL(receipt.arg(1).arg(1).arg(107));
        Verify(Conn(), "paid");
        F.Dm().ExecSQL(receipt.arg(2).arg(-1).arg(50));
        Verify(Conn(), "refunded");
        F.Dm().ExecSQL("UPDATE AR_TRAN SET AMTPAID=999");
        Verify(Conn(), "paid amount spoilt");
        PaidAmounts::Recalculate(Conn());
        QCOMPARE(F.Value("SELECT AMTPAID FROM AR_TRAN"), QString("57.0000"));
        Verify(Conn(), "repaired");
        F.Dm().ExecSQL("DELETE FROM CB_TRAN");
        Verify(Conn(), "receipts deleted");
    }

    // A user-defined field of the invoices changes its table, not the sums.
    void userDefinedField() {
        F.Dm().ExecSQL(
            "INSERT INTO AR_TRAN (ID, INVOICEDATE, AR_ACCT_ID, AMTGOODS, AMTTAX, AMTTOTAL, "
            "AMTPAID) VALUES (1, '2026-05-31', 1, 100, 7, 107, 0)");
        // Adds a column of the user's to AR_TRAN; writing only that column must leave SumRows
        // unchanged.
        F.Dm().ExecSQL("ALTER TABLE AR_TRAN ADD UDF_NOTE VARCHAR(20)");
        const int before = SumRows(Conn());
        F.Dm().ExecSQL("UPDATE AR_TRAN SET UDF_NOTE='x'");
        QCOMPARE(SumRows(Conn()), before);
        // This update changes the total as well, so the sums must follow it even with the extra
        // column present.
        F.Dm().ExecSQL("UPDATE AR_TRAN SET UDF_NOTE='y', AMTTOTAL=200");
        Verify(Conn(), "with a field of the user's");
        // After the column is dropped, the sums must still follow a change of the total.
        F.Dm().ExecSQL("ALTER TABLE AR_TRAN DROP UDF_NOTE");
        F.Dm().ExecSQL("UPDATE AR_TRAN SET AMTTOTAL=300");
        Verify(Conn(), "field deleted");
    }

    // Two users saving invoices of one customer and month at once through a
    // server: neither waits for nor refuses the other, and a fold while one
    // of them has not committed leaves that one's rows alone. Two folds at
    // once: each row is summed once.
    void twoUsersAtOnce() {
        // A server of the test's own, so two connections can hold open transactions on one
        // database at once.
        TPrivateServer server;
        QVERIFY2(server.Failure().isEmpty(), qPrintable(server.Failure()));
        const QString db = server.NewDatabase();
        TFbConnection a, b;
        a.Open(db);
        b.Open(db);
        // Committed by a before the two transactions start; 2026-06-02 falls in the same period,
        // 202606, as the invoices saved below.
        a.ExecuteImmediate(
            "INSERT INTO AR_TRAN (ID, INVOICEDATE, AR_ACCT_ID, AMTGOODS, AMTTOTAL, AMTPAID) "
            "VALUES (100, '2026-06-02', 1, 1, 1, 0)");
        auto save = [](TFbTransaction& tra, int id) {
            TFbQuery(tra, QString("INSERT INTO AR_TRAN (ID, INVOICEDATE, AR_ACCT_ID, AMTGOODS, "
                                  "AMTTOTAL, AMTPAID) VALUES (%1, '2026-06-01', 1, 10, 10, 0)")
                              .arg(id))
                .Execute();
            TFbQuery(tra, QString("INSERT INTO AR_TRANITEM (AR_TRAN_ID, ITEMDESC, AMOUNT) "
                                  "VALUES (%1, 'Tea', 10)")
                              .arg(id))
                .Execute();
        };
        {
            // Both transactions write customer 1 in 202606 while both are open; a also updates
            // invoice 100 and commits, so the fold that follows has committed changes of a to fold
            // while b's are still pending.
            TFbTransaction ta(a), tb(b);
            save(ta, 1);
            save(tb, 2);
            TFbQuery(ta, "UPDATE AR_TRAN SET AMTTOTAL=5 WHERE ID=100").Execute();
            ta.Commit();
            // b's rows are not yet committed when a folds.
            QVERIFY(SalesSummary::Compact(a));
            tb.Commit();
        }
        Verify(a, "both saved");

        // 300 invoices, ids 1000 to 1299, spread over January to May 2026 and customers 0 to 2,
        // each with one Tea line, so the folds below find many rows per key.
        a.ExecuteImmediate(
            "EXECUTE BLOCK AS DECLARE I INTEGER = 1000; BEGIN WHILE (I < 1300) DO BEGIN "
            "INSERT INTO AR_TRAN (ID, INVOICEDATE, AR_ACCT_ID, AMTGOODS, AMTTOTAL, AMTPAID) "
            "VALUES (:I, DATEADD(MOD(:I, 5) MONTH TO DATE '2026-01-15'), MOD(:I, 3), 1, 2, 0); "
            "INSERT INTO AR_TRANITEM (AR_TRAN_ID, ITEMDESC, AMOUNT) VALUES (:I, 'Tea', 1); "
            "I = I + 1; END END");
        QString failure;
        std::mutex failureLock;
        // Each fold opens its own connection; Compact's result is not checked here, only a
        // database error is kept, under the mutex because both threads may set failure.
        auto fold = [&]() {
            try {
                TFbConnection c;
                c.Open(db);
                SalesSummary::Compact(c);
            } catch (const EFbError& e) {
                std::lock_guard<std::mutex> g(failureLock);
                failure = e.Message();
            }
        };
        std::thread f1(fold), f2(fold);
        f1.join();
        f2.join();
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
        // Verify compares the result of both folds with the rows and then folds once more.
        Verify(a, "two folds at once");
    }
};

QTEST_MAIN(TstSalesSums)
#include "tst_salessums.moc"
