// The reports of the "Reports" menu as a user runs them: the menu command,
// the dates and choices, "Preview", and "Save" to PDF; the PDF's text is
// compared with figures the test works out from the rows it put in.

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QMenu>
#include <QPointer>
#include <QPrinter>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

#include "PrintTestSupport.h"
#include "TClientDataSet.h"
#include "TDisplayFormat.h"
#include "TFbConnection.h"
#include "TFbQuery.h"
#include "TReportDocument.h"
#include "TReportPreview.h"
#include "TestSupport.h"
#include "uDmMain.h"
#include "uLogin.h"
#include "uMain.h"
#include "uPaidAmounts.h"
#include "uReports.h"
#include "uSalesSummary.h"
#include "uStartup.h"

namespace {

// The lines of a PDF's text, each with its runs of spaces made one.
QStringList Lines(const QString& text) {
    QStringList out;
    for (QString line : text.split('\n')) {
        line = line.simplified();
        if (!line.isEmpty()) out << line;
    }
    return out;
}

// Chooses entry text of a drop-down with the keyboard.
void Choose(QComboBox* box, const QString& text) {
    const int target = box->findText(text);
    QVERIFY2(target >= 0, qPrintable(text));
    box->setFocus();
    if (target == 0) QTest::keyClick(box, Qt::Key_Home);
    while (box->currentIndex() < target) QTest::keyClick(box, Qt::Key_Down);
    while (box->currentIndex() > target) QTest::keyClick(box, Qt::Key_Up);
}

QString Day(const QDate& d) { return d.toString(Qt::ISODate); }

// The rows of a set as texts, a column at a time joined by '|'.
QStringList RowsOf(TClientDataSet& cds) {
    cds.FetchRest();
    QStringList rows;
    for (int r = 0; r < cds.RecordCount(); ++r) {
        QStringList cells;
        for (int c = 0; c < cds.FieldCount(); ++c) cells << cds.DisplayTextAt(r, cds.Field(c));
        rows << cells.join('|');
    }
    return rows;
}

// The first columns of each row: what the rows are ordered by.
QStringList Keys(const QStringList& rows, int columns) {
    QStringList keys;
    for (const QString& r : rows) keys << r.section('|', 0, columns - 1);
    return keys;
}

// Every text of the pages seen, in print order, joined by spaces.
QString AllTexts(const TPreviewSeen& seen) {
    QStringList all;
    for (const QStringList& page : seen.Pages) all << page;
    return all.join(' ');
}

// Another user's transaction that holds one invoice until it ends.
struct THeldInvoice {
    TFbConnection Conn;
    std::unique_ptr<TFbTransaction> Tra;
    THeldInvoice(const QString& database, int id) {
        Conn.Open(database);
        Tra = std::make_unique<TFbTransaction>(Conn);
        TFbQuery(*Tra, QString("UPDATE AR_TRAN SET REF1=REF1 WHERE ID=%1").arg(id)).Execute();
    }
    void Release() {
        if (Tra && Tra->Active()) Tra->Rollback();
    }
    ~THeldInvoice() { Release(); }
};

}  // namespace

class TstReports : public QObject {
    Q_OBJECT

private:
    TProgramFixture FProgram;
    TfmMain* FMain = nullptr;
    TdmMain* FDm = nullptr;
    QTemporaryDir FOut;
    int FPdfs = 0;

    // Runs the report of command: set chooses in its window, "Preview"
    // shows it, "Save" writes a PDF; the PDF's lines come back.
    QStringList Run(const char* command, const std::function<void(TfmRpt*)>& set,
                    TScriptedMessages& msgs, QString* title = nullptr) {
        QStringList lines;
        bool ran = false;
        OnNextModal([&](QWidget* w) {
            auto* rpt = qobject_cast<TfmRpt*>(w);
            QVERIFY2(rpt, "the report window opened");
            if (title) *title = rpt->windowTitle();
            if (set) set(rpt);
            TPreviewSeen seen;
            const QString pdf = FOut.filePath(QString("report%1.pdf").arg(++FPdfs));
            ReadNextPreview(seen, msgs, pdf);
            QTest::mouseClick(rpt->BitBtn1, Qt::LeftButton);
            lines = Lines(seen.PdfText);
            QTest::mouseClick(rpt->BitBtn2, Qt::LeftButton);
            ran = true;
        });
        FMain->Command(command)->trigger();
        [&]() { QTRY_VERIFY(ran); }();
        return lines;
    }

    void Invoice(int id, const QDate& date, int customer, int user, const QString& amounts,
                 const QString& refs = "'R1', 'R2', 'R3'") {
        FDm->ExecSQL(QString("INSERT INTO AR_TRAN (ID, INVOICENO, INVOICEDATE, AR_ACCT_ID, "
                             "SYS_USER_ID, AR_TRANTYPE_ID, SYS_TREEVIEW_ID, AMTGOODS, AMTTAX, "
                             "AMTTOTAL, AMTPAID, REF1, REF2, REF3) VALUES (%1, 'INV-%1', '%2', "
                             "%3, %4, 1, 10, %5, %6)")
                         .arg(id)
                         .arg(Day(date))
                         .arg(customer)
                         .arg(user)
                         .arg(amounts, refs));
    }

    void Line(int id, int invoice, int product, const QString& desc, int qty,
              const QString& amount) {
        FDm->ExecSQL(QString("INSERT INTO AR_TRANITEM (ID, AR_TRAN_ID, LINE, IC_ITEM_ID, ITEMDESC, "
                             "QTY, PRICE, AMOUNT) VALUES (%1, %2, %1, %3, '%4', %5, 1, %6)")
                         .arg(id)
                         .arg(invoice)
                         .arg(product)
                         .arg(desc)
                         .arg(qty)
                         .arg(amount));
    }

    void Receipt(int id, int account, int invoice, const QDate& date, const QString& desc,
                 const QString& amount, int factor = 1) {
        FDm->ExecSQL(QString("INSERT INTO CB_TRAN (ID, CB_ACCT_ID, AR_TRAN_ID, TRANDATE, "
                             "TRANDESC, TRANAMT, CB_TRANTYPE_FACTOR, SYS_TREEVIEW_ID) VALUES (%1, "
                             "%2, %3, '%4', '%5', %6, %7, 10)")
                         .arg(id)
                         .arg(account)
                         .arg(invoice ? QString::number(invoice) : QString("NULL"))
                         .arg(Day(date), desc, amount)
                         .arg(factor));
    }

    void Customers() {
        FDm->ExecSQL("INSERT INTO AR_ACCT (ID, NICKNAME, NAME) VALUES (1, 'acme', 'Acme Ltd')");
        FDm->ExecSQL("INSERT INTO AR_ACCT (ID, NICKNAME, NAME) VALUES (2, 'bolt', 'Bolt & Co')");
    }

private slots:
    void init() {
        QVERIFY(FProgram.Start());
        FMain = FProgram.Main();
        FDm = FProgram.Dm();
    }

    void cleanup() {
        TdmMain::SetToday(QDate());
        FProgram.Stop();
    }

    // The date presets, chosen with the keyboard, on two days of the year.
    void presets_data() {
        QTest::addColumn<QDate>("today");
        QTest::addColumn<QString>("preset");
        QTest::addColumn<QDate>("from");
        QTest::addColumn<QDate>("to");
        const QDate march2(2028, 3, 2), nov10(2026, 11, 10);
        QTest::newRow("today") << march2 << "Today" << march2 << march2;
        QTest::newRow("this month")
            << march2 << "This Month" << QDate(2028, 3, 1) << QDate(2028, 3, 31);
        QTest::newRow("last month, leap year")
            << march2 << "Last Month" << QDate(2028, 2, 1) << QDate(2028, 2, 29);
        QTest::newRow("this quarter, first")
            << march2 << "This Quarter" << QDate(2028, 1, 1) << QDate(2028, 3, 31);
        QTest::newRow("this quarter, fourth")
            << nov10 << "This Quarter" << QDate(2026, 10, 1) << QDate(2026, 12, 31);
        QTest::newRow("this year")
            << nov10 << "This Year" << QDate(2026, 1, 1) << QDate(2026, 12, 31);
        QTest::newRow("last year")
            << nov10 << "Last Year" << QDate(2025, 1, 1) << QDate(2025, 12, 31);
        QTest::newRow("last month, January")
            << QDate(2027, 1, 15) << "Last Month" << QDate(2026, 12, 1) << QDate(2026, 12, 31);
    }

    void presets() {
        QFETCH(QDate, today);
        QFETCH(QString, preset);
        QFETCH(QDate, from);
        QFETCH(QDate, to);
        TdmMain::SetToday(today);
        TfmSalesDetailRpt w(FMain);
        w.show();
        QCOMPARE(w.dtFrom->date(), today);
        QCOMPARE(w.dtTo->date(), today);
        Choose(w.cb1, preset);
        QCOMPARE(w.dtFrom->date(), from);
        QCOMPARE(w.dtTo->date(), to);
        // The first entry leaves the dates as they are.
        Choose(w.cb1, "Select Date Range");
        QCOMPARE(w.dtFrom->date(), from);
    }

    // The date boxes take typed dates as the edit forms' date boxes do; a
    // date that does not exist is refused with its message, the typing
    // stays, and Preview runs no report with it.
    void typedDates_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QDate>("taken");  // invalid: refused
        QTest::addColumn<QString>("display");
        const QString format = "d MMM yyyy";
        QTest::newRow("numbers") << "01/12/2026" << QDate(2026, 12, 1) << format;
        QTest::newRow("month name") << "1 Dec 2026" << QDate(2026, 12, 1) << format;
        QTest::newRow("month first where the format has it")
            << "12/1/2026" << QDate(2026, 12, 1) << "M/d/yyyy";
        QTest::newRow("31 February") << "31 Feb 2026" << QDate() << format;
        QTest::newRow("31 February in numbers") << "31/02/2026" << QDate() << format;
    }

    void typedDates() {
        QFETCH(QString, typed);
        QFETCH(QDate, taken);
        QFETCH(QString, display);
        TScriptedMessages msgs;
        TdmMain::SetToday(QDate(2026, 11, 10));
        TfmSalesDetailRpt w(FMain);
        w.dtFrom->setDisplayFormat(display);
        w.show();
        w.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        Retype(w.dtFrom, typed);
        QTest::keyClick(w.dtFrom, Qt::Key_Tab);
        const QString message = "\"" + typed + "\" is not a valid date.";
        QCOMPARE(msgs.Take(), taken.isValid() ? QStringList() : QStringList{message});
        QCOMPARE(w.dtFrom->date(), taken.isValid() ? taken : QDate(2026, 11, 10));
        if (taken.isValid()) return;
        QCOMPARE(w.dtFrom->text(), typed);
        // Preview says why and shows nothing.
        QTest::mouseClick(w.BitBtn1, Qt::LeftButton);
        QCOMPARE(msgs.Take(), QStringList{message});
        QVERIFY(!w.Work_CDS->Active());
        // Clicked straight from the box: said once.
        Retype(w.dtFrom, typed);
        QTest::mouseClick(w.BitBtn1, Qt::LeftButton);
        QCOMPARE(msgs.Take(), QStringList{message});
        QVERIFY(!w.Work_CDS->Active());
        QCOMPARE(w.dtFrom->text(), typed);
    }

    // Ranking by product: lines of one description under two products add
    // up; rows numbered 1, 2, 3 by amount, again from 1 when printed; by
    // customer the invoices' goods amounts.
    void ranking() {
        TScriptedMessages msgs;
        Customers();
        TdmMain::SetToday(QDate(2026, 6, 15));
        Invoice(1, QDate(2026, 6, 1), 1, 0, "350, 35, 385, 0");
        Invoice(2, QDate(2026, 6, 2), 2, 0, "490, 49, 539, 0");
        Invoice(3, QDate(2025, 12, 31), 2, 0, "999, 0, 999, 0");  // outside the year
        Line(11, 1, 0, "Green Tea", 1, "100");
        Line(12, 1, 0, "Rice", 1, "250");
        Line(21, 2, 0, "Green Tea", 1, "200");  // another product, the same words
        Line(22, 2, 0, "Noodles", 1, "290");
        Line(31, 3, 0, "Noodles", 1, "999");
        QString title;
        const QStringList byProduct = Run(
            "Rpt_Sales", [](TfmRpt* w) { Choose(w->cb1, "This Year"); }, msgs, &title);
        QCOMPARE(title, QString(" Sales Ranking Report"));
        QVERIFY(byProduct.contains("Sales Ranking Report"));
        QVERIFY2(byProduct.contains("Rank Product Amount"), qPrintable(byProduct.join('\n')));
        const int first = byProduct.indexOf("1 Green Tea 300.00");
        QVERIFY2(first >= 0, qPrintable(byProduct.join('\n')));
        QCOMPARE(byProduct.mid(first, 3),
                 (QStringList{"1 Green Tea 300.00", "2 Noodles 290.00", "3 Rice 250.00"}));
        QVERIFY(byProduct.contains("Total 840.00"));
        QVERIFY(byProduct.contains(QString::fromUtf8("Page\xEF\xBC\x9A") + "1"));

        const QStringList byCustomer = Run(
            "Rpt_Sales",
            [](TfmRpt* w) {
                Choose(w->cb1, "This Year");
                Choose(static_cast<TfmSalesRpt*>(w)->cb2, "Customer");
            },
            msgs);
        const int c = byCustomer.indexOf("1 Bolt & Co 490.00");
        QVERIFY2(c >= 0, qPrintable(byCustomer.join('\n')));
        QCOMPARE(byCustomer[c + 1], QString("2 Acme Ltd 350.00"));
        QVERIFY(byCustomer.contains("Total 840.00"));
        QCOMPARE(msgs.Take().filter("Save").size(), 2);
    }

    // The ranking over any range of days equals the plain grouping of the
    // rows, whole months read from the monthly sums and the days around
    // them from the rows: ranges that start and end mid-month or on a
    // month's edge, invoices without lines, lines without amounts, receipts
    // that refund, deleted products and customers, invoices moved between
    // folders and months; and again on a database without the sums.
    void rankingEqualsRows() {
        TScriptedMessages msgs;
        Customers();
        FDm->ExecSQL("INSERT INTO AR_ACCT (ID, NICKNAME, NAME) VALUES (3, 'acme2', 'Acme Ltd')");
        FDm->ExecSQL("INSERT INTO AR_ACCT (ID, NICKNAME, NAME) VALUES (4, 'gone', 'Gone')");
        FDm->ExecSQL("INSERT INTO SYS_USER (ID, CODE, NAME) VALUES (5, 'CLERK', 'Clerk')");
        FDm->ExecSQL("INSERT INTO IC_ITEM (ID, ITEMNO, NAME) VALUES (9, 'OLD', 'Old Tea')");
        const QDate days[] = {{2025, 12, 31}, {2026, 1, 1},  {2026, 1, 15}, {2026, 1, 31},
                              {2026, 2, 1},   {2026, 2, 14}, {2026, 2, 28}, {2026, 3, 1},
                              {2026, 3, 15},  {2026, 3, 31}, {2026, 4, 1},  {2026, 5, 20}};
        const char* descs[] = {"Tea", "Rice", "Old Tea", "Salt"};
        int line = 100;
        for (int i = 0; i < 12; ++i) {
            const int id = i + 1;
            Invoice(id, days[i], 1 + i % 4, i % 3 == 0 ? 5 : 0,
                    QString("%1, 1, %2, 0").arg(10 * id).arg(10 * id + 1));
            if (i % 5 == 4) continue;  // no lines
            for (int k = 0; k <= i % 3; ++k)
                Line(++line, id, k == 2 ? 9 : 0, descs[(i + k) % 4], 1,
                     QString::number(id * 3 + k));
        }
        FDm->ExecSQL("UPDATE AR_TRANITEM SET AMOUNT=NULL WHERE ID=102");
        Receipt(1, 1, 2, QDate(2026, 1, 2), "Paid", "11");
        Receipt(2, 1, 2, QDate(2026, 1, 3), "Refund", "5", -1);
        FDm->ExecSQL("DELETE FROM IC_ITEM WHERE ID=9");
        FDm->ExecSQL("DELETE FROM AR_ACCT WHERE ID=4");
        FDm->ExecSQL("UPDATE AR_TRAN SET SYS_TREEVIEW_ID=11 WHERE ID IN (3, 4)");
        FDm->ExecSQL("UPDATE AR_TRAN SET INVOICEDATE='2026-02-28' WHERE ID=8");

        struct TRange {
            QDate From, To;
        };
        const TRange ranges[] = {{{2025, 1, 1}, {2026, 12, 31}}, {{2026, 1, 15}, {2026, 3, 14}},
                                 {{2026, 2, 1}, {2026, 3, 31}},  {{2026, 1, 31}, {2026, 1, 31}},
                                 {{2026, 2, 2}, {2026, 2, 27}},  {{2026, 2, 1}, {2026, 3, 15}},
                                 {{2026, 1, 31}, {2026, 3, 31}}, {{2026, 3, 1}, {2026, 2, 1}}};
        const char* plain[] = {
            "SELECT A.ITEMDESC AS NM,SUM(A.AMOUNT) AS TOTAL FROM AR_TRAN O LEFT JOIN AR_TRANITEM "
            "A ON A.AR_TRAN_ID=O.ID WHERE O.INVOICEDATE BETWEEN :D1 AND :D2 GROUP BY A.ITEMDESC",
            "SELECT A.NAME AS NM,SUM(O.AMTGOODS) AS TOTAL FROM AR_TRAN O LEFT JOIN AR_ACCT A ON "
            "O.AR_ACCT_ID=A.ID WHERE O.INVOICEDATE BETWEEN :D1 AND :D2 GROUP BY A.NAME",
            "SELECT A.NAME AS NM,SUM(O.AMTGOODS) AS TOTAL FROM AR_TRAN O LEFT JOIN SYS_USER A ON "
            "O.SYS_USER_ID=A.ID WHERE O.INVOICEDATE BETWEEN :D1 AND :D2 GROUP BY A.NAME"};
        const QStringList by = {"Product", "Customer", "System User"};
        auto money = [](const QVariant& v) {
            return v.isNull() ? QString("null") : TMoney::FromVariant(v).ToString();
        };
        auto compare = [&](const char* db) {
            for (const TRange& r : ranges) {
                for (int b = 0; b < 3; ++b) {
                    QStringList expected;
                    FDm->ForEachRow(
                        QString::fromLatin1(plain[b]) + " ORDER BY 2 DESC,1",
                        [&](const TFbQuery& q) {
                            expected << q.AsString("NM") + "|" + money(q.Value(1));
                        },
                        {{"D1", r.From}, {"D2", r.To}});
                    TfmSalesRpt w(FMain);
                    w.dtFrom->setDisplayFormat("yyyy-MM-dd");
                    w.dtTo->setDisplayFormat("yyyy-MM-dd");
                    w.show();
                    w.activateWindow();
                    QVERIFY(QTest::qWaitForWindowActive(&w));
                    Choose(w.cb1, "Self-defined Date Range");
                    Retype(w.dtFrom, Day(r.From));
                    QTest::keyClick(w.dtFrom, Qt::Key_Tab);
                    Retype(w.dtTo, Day(r.To));
                    QTest::keyClick(w.dtTo, Qt::Key_Tab);
                    Choose(w.cb2, by[b]);
                    // The rows the preview shows, read while it shows them:
                    // they are let go when it closes.
                    QStringList shown;
                    auto* timer = new QTimer(&w);
                    timer->setInterval(5);
                    QObject::connect(timer, &QTimer::timeout, [&, timer]() {
                        auto* preview =
                            qobject_cast<TReportPreview*>(QApplication::activeModalWidget());
                        if (!preview || !preview->isVisible()) return;
                        timer->stop();
                        TClientDataSet* cds = w.Work_CDS;
                        cds->FetchRest();
                        for (int i = 0; i < cds->RecordCount(); ++i)
                            shown << cds->ValueAt(i, cds->FieldByName("NM")).toString() + "|" +
                                         money(cds->ValueAt(i, cds->FieldByName("TOTAL")));
                        preview->close();
                    });
                    timer->start();
                    QTest::mouseClick(w.BitBtn1, Qt::LeftButton);
                    const QString where =
                        QString("%1, %2 to %3 by %4").arg(db, Day(r.From), Day(r.To), by[b]);
                    QVERIFY2(shown == expected,
                             qPrintable(where + ": " + shown.join(' ') + " <> " +
                                        expected.join(' ')));
                    QCOMPARE(msgs.Take().join('|'), QString());
                }
            }
        };
        compare("with the sums");
        // Folded, the same.
        FDm->RecalculatePaidAmounts();
        QVERIFY(SalesSummary::Compact(FDm->SQLConn_Main));
        compare("folded");
        // A database not yet upgraded reads the rows.
        for (const char* sql : {"DROP TRIGGER AR_TRAN_SUMS", "DROP TRIGGER AR_TRANITEM_SUMS",
                                "DROP TABLE AR_TRAN_SUM", "DROP TABLE AR_TRANITEM_SUM"})
            FDm->ExecSQL(sql);
        QVERIFY(!SalesSummary::Kept(FDm->SQLConn_Main));
        compare("without the sums");
    }

    // A ranking longer than a page numbers every row once: 1 to 120, none
    // skipped where a page breaks.
    void rankingOverPages() {
        TScriptedMessages msgs;
        Invoice(1, TdmMain::Today(), 0, 0, "0, 0, 0, 0");
        for (int i = 1; i <= 120; ++i)
            Line(100 + i, 1, 0, QString("Item %1").arg(i, 3, 10, QChar('0')), 1,
                 QString::number(1000 - i));
        const QStringList lines = Run("Rpt_Sales", nullptr, msgs);
        QStringList ranks;
        for (const QString& l : lines) {
            const QStringList cells = l.split(' ');
            if (cells.size() == 4 && cells[1] == "Item") ranks << cells[0];
        }
        QCOMPARE(ranks.size(), 120);
        for (int i = 0; i < 120; ++i) QCOMPARE(ranks[i], QString::number(i + 1));
    }

    // Every rendering numbers from 1: the pages printed from the preview
    // carry the same ranks as those shown.
    void rankingPrintedFromPreview() {
        TScriptedMessages msgs;
        Invoice(1, TdmMain::Today(), 0, 0, "30, 0, 30, 0");
        Line(11, 1, 0, "Tea", 1, "20");
        Line(12, 1, 0, "Rice", 1, "10");
        const QString printed = FOut.filePath("printed.pdf");
        TReportPreview::SetPrinterAsker([printed](QPrinter& printer) {
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(printed);
            return true;
        });
        bool ran = false;
        OnNextModal([&](QWidget* w) {
            auto* rpt = qobject_cast<TfmSalesRpt*>(w);
            QVERIFY(rpt);
            OnNextModal([&](QWidget* p) {
                auto* preview = qobject_cast<TReportPreview*>(p);
                QVERIFY(preview);
                QTest::mouseClick(ButtonNamed(preview, "Print"), Qt::LeftButton);
                QTest::mouseClick(ButtonNamed(preview, "Print"), Qt::LeftButton);
                preview->close();
            });
            QTest::mouseClick(rpt->BitBtn1, Qt::LeftButton);
            rpt->close();
            ran = true;
        });
        FMain->Command("Rpt_Sales")->trigger();
        QTRY_VERIFY(ran);
        TReportPreview::SetPrinterAsker({});
        const QStringList lines = Lines(PdfText(printed));
        QVERIFY2(lines.contains("1 Tea 20.00") && lines.contains("2 Rice 10.00"),
                 qPrintable(lines.join('\n')));
    }

    // Sales detail: by date with the customer's nickname first, by customer
    // with group totals; a reference left out does not blank the others;
    // From after To gives an empty report.
    void salesDetail() {
        TScriptedMessages msgs;
        Customers();
        TdmMain::SetToday(QDate(2026, 6, 15));
        Invoice(1, QDate(2026, 6, 1), 1, 0, "100, 10, 110, 0", "'PO-7', NULL, NULL");
        Invoice(2, QDate(2026, 6, 1), 2, 0, "200, 20, 220, 20.5", "'RA1', 'RB2', 'RC3'");
        Invoice(3, QDate(2026, 6, 3), 1, 0, "1000, 100, 1100, 1100", "NULL, 'ONLY2', NULL");
        const QStringList none = Run(
            "Rpt_SalesDetail", [](TfmRpt* w) { Choose(w->cb1, "This Month"); }, msgs);
        QVERIFY2(none.contains("Invoice Date Invoice No Refs Amount Tax Total Paid"),
                 qPrintable(none.join('\n')));
        QVERIFY(none.join('\n').contains("Data From " +
                                         TDisplayFormat::FormatDate(QDate(2026, 6, 1)) + " To " +
                                         TDisplayFormat::FormatDate(QDate(2026, 6, 30))));
        QVERIFY(none.contains("acme INV-1 PO-7 100.00 10.00 110.00 0.00"));
        QVERIFY2(none.contains("bolt INV-2 RA1 RB2 RC3 200.00 20.00 220.00 20.50"),
                 qPrintable(none.join(QChar(10))));
        QVERIFY(none.contains("acme INV-3 ONLY2 1,000.00 100.00 1,100.00 1,100.00"));
        // Groups by date: 1 June (two invoices), 3 June.
        QVERIFY(none.contains("330.00 20.50"));
        QVERIFY(none.contains("Report Total 1,430.00 1,120.50"));

        const QStringList byCustomer = Run(
            "Rpt_SalesDetail",
            [](TfmRpt* w) {
                Choose(w->cb1, "This Month");
                Choose(static_cast<TfmSalesDetailRpt*>(w)->cb2, "Customer");
            },
            msgs);
        const int acme = byCustomer.indexOf("Acme Ltd");
        QVERIFY2(acme >= 0, qPrintable(byCustomer.join('\n')));
        const QString june1 = TDisplayFormat::FormatDate(QDate(2026, 6, 1));
        QCOMPARE(byCustomer.mid(acme + 1, 3),
                 (QStringList{june1 + " INV-1 PO-7 100.00 10.00 110.00 0.00",
                              TDisplayFormat::FormatDate(QDate(2026, 6, 3)) +
                                  " INV-3 ONLY2 1,000.00 100.00 1,100.00 1,100.00",
                              "1,210.00 1,100.00"}));
        const int bolt = byCustomer.indexOf("Bolt & Co");
        QVERIFY(bolt > acme);
        QCOMPARE(byCustomer[bolt + 2], QString("220.00 20.50"));

        // To before From: no rows, the headings and a zero total.
        const QStringList empty = Run(
            "Rpt_SalesDetail",
            [](TfmRpt* w) {
                w->dtTo->setFocus();
                QTest::keyClick(w->dtTo, Qt::Key_Down);  // a month back
                QVERIFY(w->dtTo->date() < w->dtFrom->date());
            },
            msgs);
        QVERIFY(empty.contains("Invoice Date Invoice No Refs Amount Tax Total Paid"));
        QVERIFY(empty.contains("Report Total 0.00 0.00"));
        for (const QString& l : empty) QVERIFY(!l.contains("INV-"));
    }

    // Ageing at 30/31, 60/61, 90/91 days and in the future; the paid
    // amounts recalculated from receipts as the command opens the window;
    // the receipts band on and off.
    void ageing() {
        TScriptedMessages msgs;
        Customers();
        FDm->ExecSQL("INSERT INTO CB_ACCT (ID, NAME) VALUES (1, 'Cheque')");
        const QDate today = QDate::currentDate();  // the database ages by its own date
        const int ages[] = {30, 31, 60, 61, 90, 91, -5};
        for (int i = 0; i < 7; ++i)
            Invoice(i + 1, today.addDays(-ages[i]), 1, 0,
                    QString("%1, 0, %1, 0").arg((i + 1) * 100));
        // Invoice 8 paid in full, invoice 2 in part (stored paid amounts are stale).
        Invoice(8, today.addDays(-10), 2, 0, "50, 0, 50, 0");
        Receipt(1, 1, 8, today, "Paid in full", "50");
        Receipt(2, 1, 2, today.addDays(-1), "First part", "80");
        Receipt(3, 1, 2, today, "Refund", "30", -1);  // a refund counts against
        const QStringList lines = Run("Rpt_SalesAging", nullptr, msgs);
        QCOMPARE(FDm->SelectValue("SELECT CAST(AMTPAID AS VARCHAR(30)) FROM AR_TRAN WHERE ID=2")
                     .toString(),
                 QString("50.0000"));
        QVERIFY2(lines.contains("Invoice Date Invoice No Refs Invoice Amount <=30Days <=60Days "
                                "<=90Days >90Days"),
                 qPrintable(lines.join('\n')));
        auto row = [&](int id, int bucket, const QString& outstanding) {
            QStringList cells = {
                TDisplayFormat::FormatDate(today.addDays(-ages[id - 1])),
                "INV-" + QString::number(id), "R1 R2 R3",
                TDisplayFormat::FormatMoney("#,###,##0.00", TMoney(qint64(id) * 1000000))};
            for (int b = 0; b < 4; ++b) cells << (b == bucket ? outstanding : "0.00");
            return cells.join(' ');
        };
        QVERIFY2(lines.contains(row(1, 0, "100.00")), qPrintable(lines.join('\n')));
        QVERIFY(lines.contains(row(2, 1, "150.00")));  // 200 less 80 received, 30 refunded
        QVERIFY(lines.contains(row(3, 1, "300.00")));
        QVERIFY(lines.contains(row(4, 2, "400.00")));
        QVERIFY(lines.contains(row(5, 2, "500.00")));
        QVERIFY(lines.contains(row(6, 3, "600.00")));
        QVERIFY(lines.contains(row(7, 0, "700.00")));  // dated in the future
        for (const QString& l : lines) QVERIFY2(!l.contains("INV-8"), qPrintable(l));
        QVERIFY(lines.contains("Report Total 800.00 450.00 900.00 600.00"));
        QVERIFY(!lines.join(' ').contains("Data From"));
        QVERIFY(!lines.join(' ').contains("First part"));

        const QStringList withReceipts = Run(
            "Rpt_SalesAging",
            [](TfmRpt* w) {
                QTest::mouseClick(static_cast<TfmSalesAgingRpt*>(w)->cbWithReceipt, Qt::LeftButton,
                                  {}, QPoint(5, 5));
            },
            msgs);
        const int inv2 = withReceipts.indexOf(row(2, 1, "150.00"));
        QVERIFY2(inv2 >= 0, qPrintable(withReceipts.join('\n')));
        QCOMPARE(withReceipts.mid(inv2 + 1, 2),
                 (QStringList{TDisplayFormat::FormatDate(today.addDays(-1)) + " First part 80.00",
                              TDisplayFormat::FormatDate(today) + " Refund -30.00"}));
        // An invoice without receipts has no receipt text under it (its one
        // empty receipt strip holds none).
        const int inv1 = withReceipts.indexOf(row(1, 0, "100.00"));
        QVERIFY(inv1 >= 0);
        QCOMPARE(withReceipts[inv1 + 1], row(7, 0, "700.00"));

        const QStringList byCustomer = Run(
            "Rpt_SalesAging",
            [](TfmRpt* w) { Choose(static_cast<TfmSalesAgingRpt*>(w)->cb2, "Customer"); }, msgs);
        QVERIFY(byCustomer.contains("Acme Ltd"));
        QVERIFY(!byCustomer.contains("Bolt & Co"));  // paid in full
        QVERIFY(byCustomer.contains("800.00 450.00 900.00 600.00"));
    }

    // The repair puts every paid amount at the signed sum of the invoice's
    // receipts, as a plain reading gives it, and writes only the invoices
    // whose amount differs: stale, missing (null), refunded, a receipt
    // without an amount, invoices after the last one with receipts.
    void paidAmountsRepair() {
        FDm->ExecSQL("INSERT INTO CB_ACCT (ID, NAME) VALUES (1, 'Cheque')");
        const QDate today = QDate::currentDate();
        for (int i = 1; i <= 8; ++i) Invoice(i, today, 1, 0, "100, 0, 100, 0");
        Receipt(1, 1, 2, today, "Part", "30");
        Receipt(2, 1, 2, today, "Refund", "10", -1);
        Receipt(3, 1, 3, today, "All", "100");
        Receipt(4, 1, 4, today, "No amount", "NULL");
        Receipt(5, 1, 5, today, "Part", "20");
        Receipt(6, 1, 0, today, "Not for an invoice", "7");
        // Stale in several ways; invoices 3 and 5 stay right.
        FDm->ExecSQL("UPDATE AR_TRAN SET AMTPAID=55 WHERE ID IN (1, 8)");
        FDm->ExecSQL("UPDATE AR_TRAN SET AMTPAID=NULL WHERE ID IN (4, 6)");
        FDm->ExecSQL("UPDATE AR_TRAN SET AMTPAID=0 WHERE ID=2");
        FDm->ExecSQL("CREATE SEQUENCE PAID_WRITES");
        FDm->ExecSQL(
            "CREATE TRIGGER AR_TRAN_COUNT_WRITES FOR AR_TRAN AFTER UPDATE AS "
            "DECLARE N BIGINT; BEGIN N = GEN_ID(PAID_WRITES, 1); END");
        const QString differing =
            "SELECT COUNT(*) FROM AR_TRAN WHERE AMTPAID IS DISTINCT FROM COALESCE((SELECT "
            "SUM(CB_TRANTYPE_FACTOR*TRANAMT) FROM CB_TRAN WHERE AR_TRAN_ID=AR_TRAN.ID), 0)";
        QCOMPARE(FDm->SelectValue(differing).toInt(), 5);

        QCOMPARE(PaidAmounts::Recalculate(FDm->SQLConn_Main), 5);
        QCOMPARE(FDm->SelectValue(differing).toInt(), 0);
        QCOMPARE(FDm->SelectValue("SELECT GEN_ID(PAID_WRITES, 0) FROM RDB$DATABASE").toInt(), 5);
        QCOMPARE(
            FDm->SelectValue("SELECT CAST(AMTPAID AS INTEGER) FROM AR_TRAN WHERE ID=2").toInt(),
            20);
        // Right already: nothing is written again.
        QCOMPARE(PaidAmounts::Recalculate(FDm->SQLConn_Main), 0);
        QCOMPARE(FDm->SelectValue("SELECT GEN_ID(PAID_WRITES, 0) FROM RDB$DATABASE").toInt(), 5);
    }

    // The receipts under each invoice are those a plain reading of the
    // invoice's receipts gives, in date order, for every grouping: refunds,
    // invoices without receipts, several receipts on one day, invoices of
    // one day and customer, a paid invoice left out, over more than one
    // page. Asked for by the invoice's row in any order (a page laid out
    // again from the middle), the receipts are the same.
    void ageingReceipts() {
        TScriptedMessages msgs;
        Customers();
        FDm->ExecSQL("INSERT INTO CB_ACCT (ID, NAME) VALUES (1, 'Cheque')");
        const QDate today = QDate::currentDate();
        int receipt = 0;
        for (int i = 1; i <= 45; ++i) {
            // Pairs of invoices share a day and a customer.
            const QDate day = today.addDays(-((i + 1) / 2) * 7);
            Invoice(i, day, 1 + i % 2, i % 3 == 0 ? 1 : 0, QString("%1, 0, %1, 0").arg(i * 100));
            const int receipts = i % 4;  // every fourth has none
            for (int r = 0; r < receipts; ++r)
                Receipt(++receipt, 1, i, day.addDays(r == 2 ? 1 : 0),
                        QString("R%1 of %2").arg(r + 1).arg(i), QString::number(10 + r),
                        r == 1 ? -1 : 1);  // the second one refunds
        }
        Invoice(46, today.addDays(-3), 1, 0, "50, 0, 50, 0");
        Receipt(++receipt, 1, 46, today, "Paid in full", "50");
        Receipt(++receipt, 1, 0, today, "Not for an invoice", "5");

        // The plain reading: the listing's invoices, then each one's receipts.
        const char* orders[] = {"T.INVOICEDATE,T.INVOICENO,T.ID",
                                "A.NAME,T.INVOICEDATE,T.INVOICENO,T.ID",
                                "U.NAME,T.INVOICEDATE,T.INVOICENO,T.ID"};
        const char* choices[] = {"None", "Customer", "System User"};
        for (int g = 0; g < 3; ++g) {
            QList<QPair<QString, QStringList>> expected;
            {
                TFbTransaction tra(FDm->SQLConn_Main);
                TFbQuery inv(tra, QString("SELECT T.ID, T.INVOICENO FROM AR_TRAN T LEFT JOIN "
                                          "AR_ACCT A ON A.ID=T.AR_ACCT_ID LEFT JOIN SYS_USER U "
                                          "ON U.ID=T.SYS_USER_ID WHERE T.AMTTOTAL>T.AMTPAID "
                                          "ORDER BY %1")
                                      .arg(orders[g]));
                for (inv.Open(); !inv.Eof(); inv.Next()) {
                    QStringList texts;
                    TFbQuery rec(tra,
                                 "SELECT TRANDATE, TRANDESC, TRANAMT*CB_TRANTYPE_FACTOR FROM "
                                 "CB_TRAN WHERE AR_TRAN_ID=:ID ORDER BY TRANDATE, ID");
                    rec.SetParam("ID", inv.Value(0));
                    for (rec.Open(); !rec.Eof(); rec.Next())
                        texts << TDisplayFormat::FormatDate(rec.Value(0).toDate())
                              << rec.Value(1).toString()
                              << TDisplayFormat::FormatMoney("#,###,##0.00",
                                                             rec.Value(2).value<TMoney>());
                    expected << qMakePair(inv.Value(1).toString(), texts);
                }
            }
            QCOMPARE(expected.size(), 45);

            bool ran = false;
            OnNextModal([&](QWidget* w) {
                auto* rpt = qobject_cast<TfmSalesAgingRpt*>(w);
                QVERIFY(rpt);
                Choose(rpt->cb2, choices[g]);
                QTest::mouseClick(rpt->cbWithReceipt, Qt::LeftButton, {}, QPoint(5, 5));
                TPreviewSeen seen;
                ReadNextPreview(seen, msgs);
                QTest::mouseClick(rpt->BitBtn1, Qt::LeftButton);
                QVERIFY2(seen.Pages.size() > 1, "more than one page");
                // What the pages show: each invoice number with the receipt
                // texts printed after it.
                QList<QPair<QString, QStringList>> shown;
                for (const auto& page : seen.Items)
                    for (const TPageItem& item : page) {
                        const auto* t = dynamic_cast<const TReportText*>(item.Source);
                        if (!t || item.Kind != TPageItem::TKind::Text) continue;
                        if (t->Band() == rpt->Detail && t->FieldName == "INVOICENO")
                            shown << qMakePair(item.Text(), QStringList());
                        else if (t->Band() == rpt->ReceiptBand && !shown.isEmpty())
                            shown.last().second << item.Text();
                    }
                QCOMPARE(shown, expected);
                // Backwards through the rows, as a page laid out again.
                for (int row = rpt->Work_CDS->RecordCount() - 1; row >= 0; --row) {
                    rpt->Work_CDS->MoveTo(row);
                    const auto [first, end] = rpt->ReceiptBand->OnRows();
                    QStringList texts;
                    for (int r = first; r < end; ++r) {
                        rpt->Receipt_CDS->MoveTo(r);
                        texts << TDisplayFormat::FormatDate(
                                     rpt->Receipt_CDS->FieldByName("TRANDATE")->AsDate())
                              << rpt->Receipt_CDS->FieldByName("TRANDESC")->AsString()
                              << TDisplayFormat::FormatMoney(
                                     "#,###,##0.00",
                                     rpt->Receipt_CDS->FieldByName("AMOUNT")->AsMoney());
                    }
                    QCOMPARE(texts, expected[row].second);
                }
                QTest::mouseClick(rpt->BitBtn2, Qt::LeftButton);
                ran = true;
            });
            FMain->Command("Rpt_SalesAging")->trigger();
            QTRY_VERIFY(ran);
        }
        QVERIFY(msgs.Take().isEmpty());
    }

    // The window opens while the paid amounts are still being repaired
    // (another user holds an invoice the repair must write): it takes keys,
    // "Preview" waits with the window responsive and then shows the
    // repaired figures.
    void ageingRepairInBackground() {
        TScriptedMessages msgs;
        Customers();
        FDm->ExecSQL("INSERT INTO CB_ACCT (ID, NAME) VALUES (1, 'Cheque')");
        const QDate today = QDate::currentDate();
        Invoice(1, today.addDays(-5), 1, 0, "100, 0, 100, 0");
        Invoice(2, today.addDays(-5), 1, 0, "200, 0, 200, 0");
        Receipt(1, 1, 2, today, "Part", "50");
        // Stale: invoice 1 shown as paid, invoice 2 as unpaid.
        FDm->ExecSQL("UPDATE AR_TRAN SET AMTPAID=100 WHERE ID=1");
        FDm->ExecSQL("UPDATE AR_TRAN SET AMTPAID=0 WHERE ID=2");
        THeldInvoice held(FDm->SQLConn_Main.Database(), 2);
        QObject heldTimers;  // (gone before held is: its timers never fire late)

        bool ran = false, waited = false, keyTaken = false;
        TPreviewSeen seen;
        OnNextModal([&](QWidget* w) {
            auto* rpt = qobject_cast<TfmSalesAgingRpt*>(w);
            QVERIFY(rpt);
            QVERIFY(rpt->Repairing());
            Choose(rpt->cb2, "Customer");
            ReadNextPreview(seen, msgs);
            QTimer::singleShot(300, &heldTimers, [&]() {
                waited = rpt->Repairing() && !rpt->BitBtn1->isEnabled() && seen.Pages.isEmpty();
                QTest::keyClick(rpt->cb2, Qt::Key_Up);
                keyTaken = rpt->cb2->currentText() == "None";
                held.Release();
            });
            QTest::mouseClick(rpt->BitBtn1, Qt::LeftButton);
            QVERIFY(!rpt->Repairing());
            QVERIFY(rpt->BitBtn1->isEnabled());
            QTest::mouseClick(rpt->BitBtn2, Qt::LeftButton);
            ran = true;
        });
        FMain->Command("Rpt_SalesAging")->trigger();
        QTRY_VERIFY(ran);
        QVERIFY(waited);
        QVERIFY(keyTaken);
        QVERIFY(!seen.Pages.isEmpty());
        const QString text = AllTexts(seen);
        QVERIFY2(text.contains("INV-1 R1 R2 R3 100.00 100.00"), qPrintable(text));
        QVERIFY2(text.contains("INV-2 R1 R2 R3 200.00 150.00"), qPrintable(text));
        QCOMPARE(
            FDm->SelectValue("SELECT CAST(SUM(AMTPAID) AS VARCHAR(30)) FROM AR_TRAN").toString(),
            QString("50.0000"));
        QVERIFY(msgs.Take().isEmpty());
    }

    // Closing the window while "Preview" waits for the repair ends the wait
    // and shows nothing; the repair still ends and writes its amounts.
    void ageingClosedWhileRepairing() {
        TScriptedMessages msgs;
        Customers();
        FDm->ExecSQL("INSERT INTO CB_ACCT (ID, NAME) VALUES (1, 'Cheque')");
        Invoice(1, QDate::currentDate(), 1, 0, "100, 0, 100, 0");
        Receipt(1, 1, 1, QDate::currentDate(), "Part", "40");
        FDm->ExecSQL("UPDATE AR_TRAN SET AMTPAID=0 WHERE ID=1");
        THeldInvoice held(FDm->SQLConn_Main.Database(), 1);
        QObject heldTimers;  // (gone before held is: its timers never fire late)

        bool ran = false, previewed = false;
        QPointer<QWidget> window;
        // A preview, if one came, is noted and closed.
        QTimer watch;
        connect(&watch, &QTimer::timeout, [&]() {
            if (auto* p = qobject_cast<TReportPreview*>(QApplication::activeModalWidget())) {
                previewed = true;
                p->close();
            }
        });
        watch.start(5);
        OnNextModal([&](QWidget* w) {
            auto* rpt = qobject_cast<TfmSalesAgingRpt*>(w);
            QVERIFY(rpt);
            window = rpt;
            QTimer::singleShot(200, &heldTimers,
                               [&]() { QTest::mouseClick(rpt->BitBtn2, Qt::LeftButton); });
            QTest::mouseClick(rpt->BitBtn1, Qt::LeftButton);
            ran = true;
        });
        FMain->Command("Rpt_SalesAging")->trigger();
        QTRY_VERIFY(ran);
        QTRY_VERIFY(window.isNull());
        QVERIFY(!previewed);
        held.Release();
        FDm->WaitForBackgroundWork();
        QCoreApplication::processEvents();
        QCOMPARE(FDm->SelectValue("SELECT CAST(AMTPAID AS VARCHAR(30)) FROM AR_TRAN WHERE ID=1")
                     .toString(),
                 QString("40.0000"));
        QVERIFY(!previewed);
        QVERIFY(msgs.Take().isEmpty());
    }

    // A repair the database refuses shows the database's message, writes
    // nothing (an invoice it had already put right stays as it was) and
    // previews nothing; "Preview" tries it again.
    void ageingRepairFails() {
        TScriptedMessages msgs;
        Customers();
        FDm->ExecSQL("INSERT INTO CB_ACCT (ID, NAME) VALUES (1, 'Cheque')");
        const QDate today = QDate::currentDate();
        Invoice(1, today, 1, 0, "100, 0, 100, 0");
        Invoice(2, today, 1, 0, "200, 0, 200, 0");
        Receipt(1, 1, 2, today, "Part", "50");
        FDm->ExecSQL("UPDATE AR_TRAN SET AMTPAID=100 WHERE ID=1");
        FDm->ExecSQL("UPDATE AR_TRAN SET AMTPAID=0, REF3='locked' WHERE ID=2");
        FDm->ExecSQL("CREATE EXCEPTION PAID_LOCKED 'The paid amount of this invoice is locked'");
        FDm->ExecSQL(
            "CREATE TRIGGER AR_TRAN_PAID_LOCKED FOR AR_TRAN BEFORE UPDATE AS BEGIN "
            "IF (OLD.REF3 = 'locked' AND NEW.AMTPAID IS DISTINCT FROM OLD.AMTPAID) THEN "
            "EXCEPTION PAID_LOCKED; END");
        // Held, so that the refusal comes while "Preview" waits.
        THeldInvoice held(FDm->SQLConn_Main.Database(), 2);
        QObject heldTimers;  // (gone before held is: its timers never fire late)
        auto paid = [&]() {
            QStringList amounts;
            for (int id : {1, 2})
                amounts << FDm->SelectValue(QString("SELECT CAST(AMTPAID AS VARCHAR(30)) FROM "
                                                    "AR_TRAN WHERE ID=%1")
                                                .arg(id))
                               .toString();
            return amounts.join(' ');
        };

        bool ran = false;
        QStringList shownAfterFailure;
        QString paidAfterFailure;
        TPreviewSeen seen;
        OnNextModal([&](QWidget* w) {
            auto* rpt = qobject_cast<TfmSalesAgingRpt*>(w);
            QVERIFY(rpt);
            QTimer::singleShot(200, &heldTimers, [&]() { held.Release(); });
            QTest::mouseClick(rpt->BitBtn1, Qt::LeftButton);
            shownAfterFailure = msgs.Take();
            paidAfterFailure = paid();
            QVERIFY(!rpt->Repairing());
            QVERIFY(seen.Pages.isEmpty());
            // Put right, "Preview" repairs and shows. (The other user is
            // done by now, whatever way the refusal came.)
            held.Release();
            FDm->ExecSQL("UPDATE AR_TRAN SET REF3='R3' WHERE ID=2");
            ReadNextPreview(seen, msgs);
            QTest::mouseClick(rpt->BitBtn1, Qt::LeftButton);
            QTest::mouseClick(rpt->BitBtn2, Qt::LeftButton);
            ran = true;
        });
        FMain->Command("Rpt_SalesAging")->trigger();
        QTRY_VERIFY(ran);
        QCOMPARE(shownAfterFailure.size(), 1);
        QVERIFY2(shownAfterFailure[0].contains("The paid amount of this invoice is locked"),
                 qPrintable(shownAfterFailure[0]));
        QCOMPARE(paidAfterFailure, QString("100.0000 0.0000"));
        QVERIFY(!seen.Pages.isEmpty());
        QVERIFY(AllTexts(seen).contains("INV-1 R1 R2 R3 100.00 100.00"));
        QCOMPARE(paid(), QString("0.0000 50.0000"));
        QVERIFY(msgs.Take().isEmpty());
    }

    // Bank transactions by account, signed by the type's factor; an
    // account without transactions in the range is left out.
    void bank() {
        TScriptedMessages msgs;
        TdmMain::SetToday(QDate(2026, 6, 15));
        FDm->ExecSQL("INSERT INTO CB_ACCT (ID, NAME) VALUES (1, 'Cheque')");
        FDm->ExecSQL("INSERT INTO CB_ACCT (ID, NAME) VALUES (2, 'Savings')");
        FDm->ExecSQL("INSERT INTO CB_ACCT (ID, NAME) VALUES (3, 'Cash')");
        Receipt(1, 1, 0, QDate(2026, 6, 2), "Takings", "1000.25");
        Receipt(2, 1, 0, QDate(2026, 6, 3), "Rent", "400", -1);
        Receipt(3, 2, 0, QDate(2026, 6, 4), "Interest", "12.5");
        Receipt(4, 3, 0, QDate(2026, 5, 31), "Float", "50");  // before the month
        const QStringList lines = Run(
            "Rpt_CB", [](TfmRpt* w) { Choose(w->cb1, "This Month"); }, msgs);
        QVERIFY2(lines.contains("Date Tran-Type Description Amount"), qPrintable(lines.join('\n')));
        const int cheque = lines.indexOf("Cheque");
        QVERIFY(cheque >= 0);
        QCOMPARE(lines.mid(cheque + 1, 3),
                 (QStringList{TDisplayFormat::FormatDate(QDate(2026, 6, 2)) + " Takings 1,000.25",
                              TDisplayFormat::FormatDate(QDate(2026, 6, 3)) + " Rent -400.00",
                              "600.25"}));
        QVERIFY(lines.contains("Savings"));
        QVERIFY(!lines.contains("Cash"));
        QVERIFY(lines.contains("Total 612.75"));
    }

    // The sales detail and product transaction rows a report window reads
    // equal a plain reading of the rows, in the same order, on the edges:
    // the first and last day of the range and the days just outside, month
    // and year ends, two invoices of one number on one day, an invoice moved
    // to another folder, two products of one name, one without a name, a
    // deleted product, a batch that returns stock. The sets are let go when
    // the preview closes.
    void rowsEqualAPlainReading_data() {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("by");
        QTest::addColumn<QString>("plain");
        QTest::addColumn<int>("keyColumns");
        const QString refs =
            "COALESCE(T.REF1,'')||' '||COALESCE(T.REF2,'')||' '||COALESCE(T.REF3,'')";
        const QString detail = "SELECT T.INVOICEDATE,T.INVOICENO," + refs +
                               " AS REF,T.AMTGOODS,T.AMTTAX,T.AMTTOTAL,T.AMTPAID%1 FROM AR_TRAN "
                               "T LEFT JOIN %2 A ON %3=A.ID WHERE T.INVOICEDATE BETWEEN "
                               "'2026-01-31' AND '2026-12-31' ORDER BY %4";
        QTest::newRow("sales detail by date")
            << "Rpt_SalesDetail" << "None"
            << detail.arg(",A.NICKNAME,T.AR_ACCT_ID", "AR_ACCT", "T.AR_ACCT_ID",
                          "T.INVOICEDATE,T.INVOICENO")
            << 2;
        QTest::newRow("sales detail by customer")
            << "Rpt_SalesDetail" << "Customer"
            << detail.arg(",A.NAME,T.AR_ACCT_ID", "AR_ACCT", "T.AR_ACCT_ID",
                          "A.NAME,T.INVOICEDATE,T.INVOICENO")
            << 2;
        QTest::newRow("sales detail by user")
            << "Rpt_SalesDetail" << "System User"
            << detail.arg(",A.NAME,T.SYS_USER_ID", "SYS_USER", "T.SYS_USER_ID",
                          "A.NAME,T.INVOICEDATE,T.INVOICENO")
            << 2;
        QTest::newRow("products")
            << "Rpt_ProdRpt" << QString()
            << "SELECT ANAME,ADATE,ATYPE,ANO,AREF,AQTY FROM (SELECT PROD.NAME ANAME,"
               "T.INVOICEDATE ADATE,'INVOICE' ATYPE,T.INVOICENO ANO," +
                   refs +
                   " AS AREF,I.QTY*(-1) AQTY FROM AR_TRAN T, AR_TRANITEM I,IC_ITEM PROD WHERE "
                   "I.AR_TRAN_ID=T.ID AND I.IC_ITEM_ID=PROD.ID AND T.INVOICEDATE BETWEEN "
                   "'2026-01-31' AND '2026-12-31' UNION ALL SELECT PROD.NAME,P.BATCHDATE,"
                   "'PURCHASE',P.BATCHNO,P.BATCHDESC,P.IC_BATCHTYPE_FACTOR*B.QTY FROM IC_BATCH "
                   "P,IC_BATCHITEM B,IC_ITEM PROD WHERE B.IC_BATCH_ID=P.ID AND "
                   "B.IC_ITEM_ID=PROD.ID AND P.BATCHDATE BETWEEN '2026-01-31' AND "
                   "'2026-12-31') A ORDER BY ANAME,ADATE"
            << 2;
    }
    void rowsEqualAPlainReading() {
        QFETCH(QString, command);
        QFETCH(QString, by);
        QFETCH(QString, plain);
        QFETCH(int, keyColumns);
        TScriptedMessages msgs;
        Customers();
        FDm->ExecSQL("INSERT INTO IC_ITEM (ID, NAME) VALUES (1, 'Green Tea')");
        FDm->ExecSQL("INSERT INTO IC_ITEM (ID, NAME) VALUES (2, 'Rice')");
        FDm->ExecSQL("INSERT INTO IC_ITEM (ID, NAME) VALUES (3, 'Green Tea')");
        FDm->ExecSQL("INSERT INTO IC_ITEM (ID, NAME) VALUES (4, NULL)");
        FDm->ExecSQL("INSERT INTO IC_ITEM (ID, NAME) VALUES (5, 'Apricot')");
        const QDate days[] = {{2026, 1, 30}, {2026, 1, 31}, {2026, 2, 1}, {2026, 2, 28},
                              {2026, 3, 1},  {2026, 3, 1},  {2026, 6, 30}, {2026, 12, 31},
                              {2027, 1, 1}};
        int line = 100;
        for (int i = 0; i < int(std::size(days)); ++i) {
            Invoice(i + 1, days[i], i % 3, i % 2 ? 1 : 0,
                    QString("%1, 1, %2, %3").arg(10 * i + 1).arg(10 * i + 2).arg(i));
            for (int product : {1, 2, 3, 4, 5, 99})
                if ((product + i) % 2 == 0 || product == 1)
                    Line(++line, i + 1, product, "x", product + i, "1");
        }
        // Two invoices of one number on one day; one moved to another folder.
        FDm->ExecSQL("UPDATE AR_TRAN SET INVOICENO = 'INV-5' WHERE ID = 6");
        FDm->ExecSQL("UPDATE AR_TRAN SET SYS_TREEVIEW_ID = 11 WHERE ID = 3");
        const struct {
            int Id;
            const char* Day;
            int Factor;
        } batches[] = {{1, "2026-01-31", 1}, {2, "2026-02-28", 1}, {3, "2026-12-31", -1},
                       {4, "2027-01-01", 1}};
        for (const auto& b : batches) {
            FDm->ExecSQL(QString("INSERT INTO IC_BATCH (ID, BATCHNO, BATCHDATE, "
                                 "IC_BATCHTYPE_FACTOR, BATCHDESC, SYS_TREEVIEW_ID) VALUES (%1, "
                                 "'B-%1', '%2', %3, 'Batch %1', 10)")
                             .arg(b.Id)
                             .arg(b.Day)
                             .arg(b.Factor));
            for (int product : {1, 3, 4, 5})
                FDm->ExecSQL(QString("INSERT INTO IC_BATCHITEM (IC_BATCH_ID, LINE, IC_ITEM_ID, "
                                     "QTY) VALUES (%1, %2, %2, 2.5)")
                                 .arg(b.Id)
                                 .arg(product));
        }
        FDm->ExecSQL("DELETE FROM IC_ITEM WHERE ID = 5");

        QStringList shown;
        TfmRpt* window = nullptr;
        OnNextModal([&](QWidget* w) {
            window = qobject_cast<TfmRpt*>(w);
            QVERIFY(window);
            window->dtFrom->setDate(QDate(2026, 1, 31));
            window->dtTo->setDate(QDate(2026, 12, 31));
            if (!by.isEmpty()) Choose(w->findChild<QComboBox*>("cb2"), by);
            OnNextModal([&](QWidget* p) {
                auto* preview = qobject_cast<TReportPreview*>(p);
                QVERIFY(preview);
                preview->Document().TotalPages();
                shown = RowsOf(*window->Work_CDS);
                preview->close();
            });
            QTest::mouseClick(window->BitBtn1, Qt::LeftButton);
            QVERIFY(!window->Work_CDS->Active());
            QTest::mouseClick(window->BitBtn2, Qt::LeftButton);
        });
        FMain->Command(command)->trigger();
        QTRY_VERIFY(window && !shown.isEmpty());
        TClientDataSet cds;
        cds.SetConnection(&FDm->SQLConn_Main);
        cds.CommandText = plain;
        cds.Open();
        const QStringList expected = RowsOf(cds);
        QVERIFY(expected.size() >= 7);
        QCOMPARE(Keys(shown, keyColumns), Keys(expected, keyColumns));
        QStringList a = shown, b = expected;
        a.sort();
        b.sort();
        QCOMPARE(a, b);
    }

    // A product sold on two invoices (twice alike on one) and bought on a
    // stock batch: every movement, the sales negative, and the net total.
    void products() {
        TScriptedMessages msgs;
        TdmMain::SetToday(QDate(2026, 6, 15));
        FDm->ExecSQL("INSERT INTO IC_ITEM (ID, ITEMNO, NAME) VALUES (1, 'T1', 'Green Tea')");
        FDm->ExecSQL("INSERT INTO IC_ITEM (ID, ITEMNO, NAME) VALUES (2, 'R1', 'Rice')");
        Invoice(1, QDate(2026, 6, 5), 0, 0, "0, 0, 0, 0", "'PO-1', NULL, NULL");
        Invoice(2, QDate(2026, 6, 6), 0, 0, "0, 0, 0, 0");
        Line(11, 1, 1, "Green Tea", 3, "30");
        Line(12, 1, 1, "Green Tea", 3, "30");  // the same again on the same invoice
        Line(21, 2, 1, "Green Tea", 2, "20");
        Line(22, 2, 2, "Rice", 1, "5");
        FDm->ExecSQL(
            "INSERT INTO IC_BATCH (ID, BATCHNO, BATCHDATE, IC_BATCHTYPE_FACTOR, "
            "BATCHDESC, SYS_TREEVIEW_ID) VALUES (1, 'B-1', '2026-06-01', 1, 'Stock in', "
            "10)");
        FDm->ExecSQL(
            "INSERT INTO IC_BATCHITEM (ID, IC_BATCH_ID, LINE, IC_ITEM_ID, QTY) VALUES "
            "(1, 1, 1, 1, 20)");
        const QStringList lines = Run(
            "Rpt_ProdRpt", [](TfmRpt* w) { Choose(w->cb1, "This Month"); }, msgs);
        QVERIFY2(lines.contains("Date Tran-Type Doc-No Ref Amount"), qPrintable(lines.join('\n')));
        QVERIFY(lines.contains("Product Transactions Report"));
        const int tea = lines.indexOf("Green Tea");
        QVERIFY2(tea >= 0, qPrintable(lines.join('\n')));
        const QString june5 = TDisplayFormat::FormatDate(QDate(2026, 6, 5));
        QCOMPARE(lines.mid(tea + 1, 5),
                 (QStringList{
                     TDisplayFormat::FormatDate(QDate(2026, 6, 1)) + " PURCHASE B-1 Stock in 20",
                     june5 + " INVOICE INV-1 PO-1 -3", june5 + " INVOICE INV-1 PO-1 -3",
                     TDisplayFormat::FormatDate(QDate(2026, 6, 6)) + " INVOICE INV-2 R1 R2 R3 -2",
                     "12"}));
        QVERIFY(lines.contains("Rice"));
        QVERIFY(lines.contains("Total 11"));
    }
};

QTEST_MAIN(TstReports)
#include "tst_reports.moc"
