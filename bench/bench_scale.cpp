// Scale benchmark: the whole program on a database of years of invoices.
//   bench_scale [--invoices N] [--data DIR] [--runs N] [--steps LIST]
// Times what the user waits for, window shown and painted, next to fetching
// the same rows through src/db alone. See --help.

#include <signal.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QProcess>
#include <QPushButton>
#include <QStringDecoder>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTextStream>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <cstdio>
#include <memory>
#include <set>

#include "BenchSupport.h"
#include "PrintedMessages.h"
#include "ScreenClient.h"
#include "TClientDataSet.h"
#include "TFbConnection.h"
#include "TFbQuery.h"
#include "TReportDocument.h"
#include "TReportPreview.h"
#include "WindowTiming.h"
#include "uArTran.h"
#include "uCBTran.h"
#include "uCommands.h"
#include "uDbGrid.h"
#include "uDefault.h"
#include "uDmMain.h"
#include "uLibProc.h"
#include "uLogin.h"
#include "uMain.h"
#include "uPaidAmounts.h"
#include "uPnFkey.h"
#include "uPnFkeyForm.h"
#include "uReports.h"
#include "uStartup.h"
#include "uTranTypes.h"
#include "uTreeView.h"

namespace {

// Printed by HandleHelp, and again after any argument ParseOptions rejects, so the text and the
// parser must name the same options and steps.
const char* const Usage =
    "Usage: bench_scale [--invoices N] [--data DIR] [--runs N] [--steps LIST]\n"
    "The program's main window on a database of N invoices (default 1000000) of 5\n"
    "lines over five years, in four folders, with 200 customers, 50,000 products\n"
    "(Chinese names, pinyin search on), a receipt for every other invoice and some\n"
    "payments. Prints, as medians of --runs runs (default 3) with a fresh main window\n"
    "each, the time the user waits until the screen is painted, next to fetching the\n"
    "same rows through src/db alone and the goal:\n"
    "  click \"Invoices\" until the first screen of rows is painted (and the memory\n"
    "  this takes); change folder and back; \"Save\" of a new invoice; \"Delete\" of\n"
    "  one invoice, confirmed; open \"Receipts\", then each folder switch; the first\n"
    "  key typed in a product lookup on an invoice line until the picker is painted\n"
    "  filtered; and the raw fetch of all invoices (step browse).\n"
    "  The program started as a process on Qt's VNC platform until its Login window\n"
    "  is on the screen, next to the same on the empty database (start). \"Login\"\n"
    "  clicked until the home page's figures are painted, next to the paid-amount\n"
    "  recalculation and the figures' statement alone (home). Reports -> Invoice\n"
    "  Aging Report until its window is painted, and the longest the program did not\n"
    "  answer from the click until 3 s after (ageing). \"Preview\" of the sales\n"
    "  ranking by product, the product transactions and the sales detail over the\n"
    "  whole period until the first page is painted, next to the report's own\n"
    "  statement read to its first and last row (reports). \"Save\" of the whole\n"
    "  sales detail and ageing-with-receipts PDF: time, pages a second, peak memory\n"
    "  and what is held once the windows are closed (pdf). \"Backup Database\" until\n"
    "  the user can carry on and until the backup has been checked, next to\n"
    "  gbak -b of the same file (backup).\n"
    "The filled database is built once (progress every 100,000 invoices) and kept\n"
    "in DIR (default <build>/bench-data) beside a checksum of the schema it was\n"
    "built from (database/main.sql and main_data.sql); it is rebuilt when that\n"
    "changes. Each run works on a copy, so the kept file stays as it was built.\n"
    "  --invoices N  invoices in the database (e.g. 20000 for a quick check)\n"
    "  --data DIR    folder of the kept database\n"
    "  --runs N      runs of each step\n"
    "  --steps LIST  steps to run, comma-separated, of\n"
    "                browse,start,home,ageing,reports,pdf,backup (default all)\n";

// This list is both the default for --steps and the set ParseOptions checks names against. Its
// order is not the run order: main always runs start, home, browse, ageing, reports, pdf, then
// backup, whatever order --steps gives.
const QStringList AllSteps = {"browse", "start", "home", "ageing", "reports", "pdf", "backup"};

// Used both in the SQL that builds the data (customer ids 1..200) and to restart AR_ACCT_ID_GEN.
constexpr int Customers = 200;
constexpr int Products = 50000;
// Only products 1..500 appear on invoice lines, because InvoiceBlock picks a product with MOD(...,
// ProductsSold) + 1. The other products exist only to make lookups search a large table.
constexpr int ProductsSold = 500;
// InvoiceBlock spreads invoice dates over this many days, ending yesterday or today.
constexpr int DaysSpread = 1826;  // five years
// Bumped when the filled database changes shape: a kept file of another
// version is built again.
constexpr int DataVersion = 1;

// Defaults apply when an option is absent. DataDir comes from a build-time macro.
struct TOptions {
    int Invoices = 1000000;
    int Runs = 3;
    QString DataDir = QStringLiteral(TALLYVO_BENCH_DATA_DIR);
    QStringList Steps = AllSteps;
    // Matches whole step names only, so "pd" does not select "pdf".
    bool Has(const char* step) const { return Steps.contains(QLatin1String(step)); }
};

// Each option takes the next argument only when that argument is not empty. An option given last,
// with nothing after it, falls to the "unknown argument" branch and exits with status 2. A
// non-numeric count turns into 0 through toInt and is then caught by the minimum check below.
TOptions ParseOptions(int argc, char** argv) {
    TOptions o;
    for (int i = 1; i < argc; ++i) {
        const QString a = QString::fromLocal8Bit(argv[i]);
        const QString v = i + 1 < argc ? QString::fromLocal8Bit(argv[i + 1]) : QString();
        if (a == "--invoices" && !v.isEmpty()) {
            o.Invoices = v.toInt();
            ++i;
        } else if (a == "--runs" && !v.isEmpty()) {
            o.Runs = v.toInt();
            ++i;
        } else if (a == "--data" && !v.isEmpty()) {
            o.DataDir = v;
            ++i;
        } else if (a == "--steps" && !v.isEmpty()) {
            // "--steps browse,,pdf" gives ["browse", "pdf"]. A value of only commas gives an empty
            // list, so no step runs.
            o.Steps = v.split(',', Qt::SkipEmptyParts);
            for (const QString& step : o.Steps)
                if (!AllSteps.contains(step)) {
                    std::fprintf(stderr, "unknown step: %s\n%s", qPrintable(step), Usage);
                    std::exit(2);
                }
            ++i;
        } else {
            std::fprintf(stderr, "unknown argument: %s\n%s", argv[i], Usage);
            std::exit(2);
        }
    }
    // Checked once all arguments are read, so the order of options makes no difference.
    if (o.Invoices < 100 || o.Runs < 1) {
        std::fprintf(stderr, "--invoices must be at least 100 and --runs at least 1\n");
        std::exit(2);
    }
    return o;
}

// Returns the SHA-256 of the file as hex. An unreadable file gives an empty array, so its part of
// a stamp is empty and the stamp no longer matches the one written when the file could be read.
QByteArray FileChecksum(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return {};
    QCryptographicHash h(QCryptographicHash::Sha256);
    h.addData(&f);
    return h.result().toHex();
}

// Reads the resident set size from Linux's /proc. A line such as "VmRSS:    51234 kB" becomes
// "51234 kB" after mid(6) and trimming, and its first word becomes 51234. Where the file cannot be
// read the result is 0.
long RssKb() {
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly)) return 0;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith("VmRSS:")) return line.mid(6).trimmed().split(' ').value(0).toLong();
    return 0;
}

// Whole milliseconds from the timer, shown as seconds for the build's progress lines.
double Seconds(const QElapsedTimer& t) { return double(t.elapsed()) / 1000.0; }

// ------------------------------------------------------------ building

int FolderId(TFbConnection& conn, const QString& table, const QString& caption) {
    // PARENTID<>0 passes over the table's root node. When no folder has that caption the result is
    // 0, and the invoices filed under it get folder 0.
    TFbTransaction tra(conn);
    TFbQuery q(tra, "SELECT ID FROM SYS_TREEVIEW WHERE TABLENAME='" + table + "' AND CAPTION='" +
                        caption + "' AND PARENTID<>0");
    q.Open();
    return q.Eof() ? 0 : q.AsInteger(QStringLiteral("ID"));
}

void AddProducts(TFbConnection& conn) {
    // All 50,000 inserts run in one transaction, committed once at the end. The fixed seed makes
    // every build give the same names.
    TFbTransaction tra(conn);
    TFbQuery ins(tra,
                 "INSERT INTO IC_ITEM (ID, ITEMNO, NAME, UOM, PRICE0, PRICE1, PRICE2, CREATEDATE, "
                 "SYS_TREEVIEW_ID) VALUES (:ID, :NO, :NAME, 'Each', :P0, :P1, :P2, "
                 "DATE '2020-01-01', 8)");
    // Names of three to five first-level hanzi and an English word, as a
    // Chinese shop names its goods; prices in whole tenths.
    const char* words[] = {"Tea", "Rice", "Soap", "Cable", "Paper", "Glass", "Sugar", "Salt"};
    uint32_t seed = 12345;
    for (int i = 1; i <= Products; ++i) {
        QByteArray gb;
        // The count uses the seed before this product's characters advance it. For the first
        // product, 12345 % 3 is 0, so its name has three characters.
        const int n = 3 + int(seed % 3);
        for (int k = 0; k < n; ++k) {
            seed = seed * 1103515245u + 12345u;
            // Each pair of bytes is one GB2312 character. The lead byte runs from 0xB0 to 0xD6 and
            // the trail byte from 0xA1 to 0xFE, which keeps every pair inside the range the
            // comment above names.
            gb.append(char(0xB0 + (seed >> 16) % 39));
            gb.append(char(0xA1 + (seed >> 8) % 94));
        }
        // tenths runs from 10 to 999. For product 1 it is 10 + 37 = 47, so P0, P1 and P2 are
        // TMoney(47000), TMoney(46000) and TMoney(45000). The lowest value, 10, still leaves P2
        // positive.
        const int tenths = 10 + (i * 37) % 990;
        ins.SetParam("ID", i);
        // Zero-padded to six digits: product 7 gets "P000007".
        ins.SetParam("NO", QString("P%1").arg(i, 6, 10, QLatin1Char('0')));
        ins.SetParam("NAME", QStringDecoder("GB2312").decode(gb) + " " + words[i % 8]);
        ins.SetParam("P0", QVariant::fromValue(TMoney(int64_t(tenths) * 1000)));
        ins.SetParam("P1", QVariant::fromValue(TMoney(int64_t(tenths - 1) * 1000)));
        ins.SetParam("P2", QVariant::fromValue(TMoney(int64_t(tenths - 2) * 1000)));
        ins.Execute();
    }
    tra.Commit();
}

// Invoices first..last: lines from the first products at the customer's
// price, totals as the invoice window stores them (goods, tax on top, total),
// a receipt of the whole total for every other invoice and a payment now
// and then.
QString InvoiceBlock(int first, int last, int invoices, const int folders[4]) {
    // The block handles invoices first..last, but `invoices` (%3) fixes the date spread, so every
    // chunk dates its invoices as one whole run would. Customer: MOD(I*7919, 200)+1. Tax id 0 goes
    // to every tenth customer, which matches the customers BuildDatabase inserts. The date is
    // today minus 1826 days plus (I-1)*1826/invoices, computed in BIGINT because 2,000,000 * 1826
    // overflows INTEGER. MOD(I,20) sends 11 of every 20 invoices to General, 5 to Wholesale and 2
    // each to Export and Archive.
    return QString(
               "EXECUTE BLOCK AS "
               "DECLARE I INTEGER = %1; DECLARE L INTEGER; DECLARE C INTEGER; "
               "DECLARE P INTEGER; DECLARE Q INTEGER; DECLARE TAXID INTEGER; "
               "DECLARE F INTEGER; DECLARE M INTEGER; DECLARE D DATE; "
               "DECLARE PRICE NUMERIC(18,4); DECLARE AMT NUMERIC(18,4); "
               "DECLARE GOODS NUMERIC(18,4); DECLARE TAX NUMERIC(18,4); "
               "DECLARE ITEMNO_ VARCHAR(40); DECLARE NAME_ VARCHAR(120); "
               "BEGIN WHILE (I <= %2) DO BEGIN "
               "C = MOD(I * 7919, %4) + 1; "
               "TAXID = IIF(MOD(C, 10) = 0, 0, 1); "
               "D = DATEADD(CAST(CAST(I - 1 AS BIGINT) * %5 / %3 AS INTEGER) - %5 DAY TO "
               "CURRENT_DATE); "
               "M = MOD(I, 20); "
               "F = IIF(M < 11, %7, IIF(M < 16, %8, IIF(M < 18, %9, %10))); "
               "GOODS = 0; L = 1; "
               "WHILE (L <= 5) DO BEGIN "
               "P = MOD(I * 31 + L * 97, %6) + 1; "
               "SELECT ITEMNO, NAME, PRICE0 FROM IC_ITEM WHERE ID = :P INTO :ITEMNO_, :NAME_, "
               ":PRICE; "
               "Q = 1 + MOD(I + L, 9); AMT = Q * PRICE; "
               "INSERT INTO AR_TRANITEM (AR_TRAN_ID, LINE, IC_ITEM_ID, IC_ITEM_ITEMNO, ITEMDESC, "
               "QTY, PRICE, DISCTRATE, AMOUNT) VALUES (:I, :L, :P, :ITEMNO_, :NAME_, :Q, :PRICE, "
               "0, "
               ":AMT); "
               "GOODS = GOODS + AMT; L = L + 1; END "
               "TAX = IIF(TAXID = 1, GOODS / 10, 0); "
               "INSERT INTO AR_TRAN (ID, INVOICENO, INVOICEDATE, AR_ACCT_ID, SYS_TAX_ID, TERM, "
               "SYS_USER_ID, REF1, AMTGOODS, AMTTAX, AMTTOTAL, AMTPAID, AR_TRANTYPE_ID, "
               "AR_TRANTYPE_FACTOR, SYS_TREEVIEW_ID) VALUES (:I, 'INV' || LPAD(:I, 7, '0'), :D, "
               ":C, :TAXID, '30 Days', 0, 'PO ' || :I, :GOODS, :TAX, :GOODS + :TAX, 0, %11, %12, "
               ":F); "
               "IF (MOD(I, 2) = 0) THEN "
               "INSERT INTO CB_TRAN (ID, CB_TRANTYPE_ID, CB_TRANTYPE_FACTOR, TYPE1NOTE, "
               "CB_ACCT_ID, TRANDATE, TRANAMT, TRANDESC, AR_TRAN_ID, SYS_USER_ID, "
               "SYS_TREEVIEW_ID) VALUES (:I / 2, %13, %14, 'Transfer', 1, DATEADD(14 DAY TO :D), "
               ":GOODS + :TAX, 'Invoice INV' || LPAD(:I, 7, '0') || ' from Customer ' || :C, :I, "
               "0, 15); "
               "IF (MOD(I, 50) = 1) THEN "
               "INSERT INTO CB_TRAN (ID, CB_TRANTYPE_ID, CB_TRANTYPE_FACTOR, TYPE1NOTE, "
               "CB_ACCT_ID, TRANDATE, TRANAMT, TRANDESC, SYS_USER_ID, SYS_TREEVIEW_ID) VALUES "
               "(%3 / 2 + 1 + :I / 50, 2, -1, 'Transfer', 1, :D, 125.50, 'Supplier payment', 0, "
               "16); "
               "I = I + 1; END END")
        .arg(first)
        .arg(last)
        .arg(invoices)
        .arg(Customers)
        .arg(DaysSpread)
        .arg(ProductsSold)
        .arg(folders[0])
        .arg(folders[1])
        .arg(folders[2])
        .arg(folders[3])
        .arg(ArTranTypeSalesInvoice)
        .arg(ArTranTypeSalesInvoiceFactor)
        .arg(CbTranTypeInvoiceReceipt)
        .arg(CbTranTypeInvoiceReceiptFactor);
}

// Replaces any file at this path with a copy of the template database. The connection writes to
// the copy, so the owner must have read and write on it whatever mode the copy got.
void BuildDatabase(const QString& file, int invoices) {
    QElapsedTimer total;
    total.start();
    QFile::remove(file);
    QFile::copy(QStringLiteral(TALLYVO_TEMPLATE_DB_DIR) + "/main.fdb", file);
    QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner);
    TFbConnection conn;
    conn.Open(file);
    // Customers are spread over SYS_TREEVIEW_ID 2, 3 and 4 by MOD(I, 3), and every tenth customer
    // gets SYS_TAX_ID 0. InvoiceBlock repeats that rule when it fills each invoice's tax id.
    conn.ExecuteImmediate(
        QString("EXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN WHILE (I <= %1) DO BEGIN "
                "INSERT INTO AR_ACCT (ID, NICKNAME, NAME, ADDRESS, PHONENO, \"GROUP\", GRADE, "
                "DISCTRATE, SYS_TAX_ID, PRICENO, CREATEDATE, SYS_TREEVIEW_ID) VALUES (:I, "
                "'Cust' || :I, 'Customer ' || :I || ' Pty Ltd', :I || ' Long Street', "
                "'555-' || :I, 'Retail', 'A', 0, IIF(MOD(:I, 10) = 0, 0, 1), 0, "
                "DATE '2020-01-01', 2 + MOD(:I, 3)); I = I + 1; END END")
            .arg(Customers));
    // Account ids 1 and 2 are set by hand. The receipts and payments InvoiceBlock writes all use
    // account 1, and CB_ACCT_ID_GEN is restarted at 2 below.
    conn.ExecuteImmediate(
        "INSERT INTO CB_ACCT (ID, NAME, OPENDATE, SYS_TREEVIEW_ID) VALUES (1, 'Cheque Account', "
        "DATE '2020-01-01', 12)");
    conn.ExecuteImmediate(
        "INSERT INTO CB_ACCT (ID, NAME, OPENDATE, SYS_TREEVIEW_ID) VALUES (2, 'Cash', "
        "DATE '2020-01-01', 13)");
    // Folders beside "General", as a business files its invoices.
    const QStringList captions = {"Wholesale", "Export", "Archive"};
    // The folders go under parent 9 with sibling orders 1 to 3. Their ids come from the database,
    // so they are looked up by caption next, not assumed.
    for (int i = 0; i < captions.size(); ++i)
        conn.ExecuteImmediate(
            QString("INSERT INTO SYS_TREEVIEW (TABLENAME, CAPTION, PARENTID, SIBLINGORDER, "
                    "IMGINDEX, READONLY) VALUES ('AR_TRAN', '%1', 9, %2, 0, 0)")
                .arg(captions[i])
                .arg(i + 1));
    // The order here fixes the shares that InvoiceBlock's %7..%10 give: General the most, then
    // Wholesale, Export and Archive.
    const int folders[4] = {
        FolderId(conn, "AR_TRAN", "General"), FolderId(conn, "AR_TRAN", "Wholesale"),
        FolderId(conn, "AR_TRAN", "Export"), FolderId(conn, "AR_TRAN", "Archive")};
    QElapsedTimer step;
    step.start();
    // The products must exist before the invoices, because each line SELECTs its item number, name
    // and price from IC_ITEM.
    AddProducts(conn);
    std::printf("  %d customers, %d products: %.1f s\n", Customers, Products, Seconds(step));
    std::fflush(stdout);
    constexpr int Chunk = 100000;
    // Invoices go in chunks of 100,000, one statement each. For 250,000 invoices the chunks are
    // 1-100000, 100001-200000 and 200001-250000, with a progress line after each.
    for (int first = 1; first <= invoices; first += Chunk) {
        const int last = std::min(invoices, first + Chunk - 1);
        conn.ExecuteImmediate(InvoiceBlock(first, last, invoices, folders));
        std::printf("  %d invoices: %.1f s\n", last, Seconds(step));
        std::fflush(stdout);
    }
    // Each sequence is brought up to the highest id the build wrote, since the inserts above gave
    // ids directly. For 1,000,000 invoices, CB_TRAN gets 500000 + 1 + 20000 = 520001. The highest
    // payment id is 500000 + 1 + 999951 / 50 = 520000.
    conn.ExecuteImmediate(QString("ALTER SEQUENCE AR_TRAN_ID_GEN RESTART WITH %1").arg(invoices));
    conn.ExecuteImmediate(QString("ALTER SEQUENCE CB_TRAN_ID_GEN RESTART WITH %1")
                              .arg(invoices / 2 + 1 + invoices / 50));
    conn.ExecuteImmediate(QString("ALTER SEQUENCE AR_ACCT_ID_GEN RESTART WITH %1").arg(Customers));
    conn.ExecuteImmediate(QString("ALTER SEQUENCE IC_ITEM_ID_GEN RESTART WITH %1").arg(Products));
    conn.ExecuteImmediate("ALTER SEQUENCE CB_ACCT_ID_GEN RESTART WITH 2");
    // Index statistics as a database in use has them (they were taken on
    // empty tables).
    QStringList indexes;
    {
        // Index names are gathered in their own scope, so that query's transaction has ended
        // before the SET STATISTICS statements run.
        TFbTransaction tra(conn);
        TFbQuery q(tra,
                   "SELECT TRIM(RDB$INDEX_NAME) AS N FROM RDB$INDICES WHERE RDB$RELATION_NAME IN "
                   "('AR_TRAN', 'AR_TRANITEM', 'CB_TRAN', 'IC_ITEM', 'AR_ACCT')");
        for (q.Open(); !q.Eof(); q.Next()) indexes << q.AsString(QStringLiteral("N"));
    }
    for (const QString& index : indexes) conn.ExecuteImmediate("SET STATISTICS INDEX " + index);
    conn.Close();
    // The file's size in megabytes (10^6 bytes), shown beside the whole build time.
    std::printf("  built in %.1f s (%.0f MB)\n", Seconds(total),
                double(QFileInfo(file).size()) / 1e6);
}

// The kept database of this size, built when missing or made from another
// pristine database; returns its path.
QString KeptDatabase(const TOptions& o) {
    // The file name carries the invoice count, so builds of different sizes sit side by side in
    // one folder.
    QDir().mkpath(o.DataDir);
    const QString file = QString("%1/scale-%2.fdb").arg(o.DataDir).arg(o.Invoices);
    // The stamp beside the file holds, for example, "schema <hash> <hash>\nversion 1\ninvoices
    // 1000000\n". The file is reused only when the stamp matches exactly.
    const QString stamp = file + ".source";
    // The schema's text, not the pristine file: that is made again, byte for
    // byte different, by every build.
    QByteArray schema;
    // Both hashes go into one line, separated by spaces. trimmed() below drops the trailing space.
    for (const char* name : {"main.sql", "main_data.sql"})
        schema += FileChecksum(QStringLiteral(TALLYVO_SCHEMA_DIR) + "/" + name) + " ";
    const QByteArray tail = "\nversion " + QByteArray::number(DataVersion) + "\ninvoices " +
                            QByteArray::number(o.Invoices) + "\n";
    const QByteArray wanted = "schema " + schema.trimmed() + tail;
    // A file stamped by an earlier bench with the pristine file's checksum
    // is as good while that file is the same.
    const QByteArray earlier =
        "pristine " + FileChecksum(QStringLiteral(TALLYVO_TEMPLATE_DB_DIR) + "/main.fdb") + tail;
    QFile s(stamp);
    // A missing database or a missing stamp both lead to a rebuild.
    if (QFileInfo::exists(file) && s.open(QIODevice::ReadOnly)) {
        const QByteArray found = s.readAll();
        if (found == wanted || found == earlier) {
            std::printf("reusing %s (built from this schema)\n", qPrintable(file));
            return file;
        }
    }
    // s may still be open read-only from the check above. Closing it lets the open for writing
    // below succeed.
    s.close();
    std::printf("building %s: %d invoices of 5 lines\n", qPrintable(file), o.Invoices);
    std::fflush(stdout);
    // The stamp goes once the file is complete: an interrupted build is
    // built again.
    QFile::remove(stamp);
    // The build writes to ".part" and is renamed only when complete, so an interrupted build never
    // leaves a half-filled file under the kept name.
    const QString part = file + ".part";
    BuildDatabase(part, o.Invoices);
    QFile::remove(file);
    QFile::rename(part, file);
    // The stamp is always written in the new "schema" form, never in the older "pristine" form.
    if (s.open(QIODevice::WriteOnly)) s.write(wanted);
    return file;
}

// ------------------------------------------------------------ measuring

double RawFetchMs(TdmMain& dm, const QString& sql, int* rows = nullptr) {
    // The time covers starting the transaction, opening the statement and stepping through every
    // row, with no window involved. rows gets the count only when it is given.
    int n = 0;
    const double ms = TimeMs([&]() {
        TFbTransaction tra(dm.SQLConn_Main);
        TFbQuery q(tra, sql);
        for (q.Open(); !q.Eof(); q.Next()) ++n;
    });
    if (rows) *rows = n;
    return ms;
}

// Null when there is no bar or the action has no tool button on it.
QToolButton* ButtonOf(QToolBar* bar, QAction* action) {
    return bar ? qobject_cast<QToolButton*>(bar->widgetForAction(action)) : nullptr;
}

// Clicks the button of action as the user does; triggers it when it has none.
void Click(QToolBar* bar, QAction* action) {
    // A real mouse click goes through the button's own press and release handling, so what is
    // timed is what the user's click sets off.
    if (QToolButton* b = ButtonOf(bar, action))
        QTest::mouseClick(b, Qt::LeftButton);
    else
        action->trigger();
}

// Returns the first folder node whose id matches, or null when there is none.
QTreeWidgetItem* Folder(QTreeWidget* tree, int id) {
    for (QTreeWidgetItem* it = RootOf(tree); it; it = NextInTree(it))
        if (NodeData(it).ID == id) return it;
    return nullptr;
}

// Scrolling comes first because visualItemRect of an item outside the visible area would put the
// click elsewhere.
void ClickFolder(QTreeWidget* tree, QTreeWidgetItem* item) {
    tree->scrollToItem(item);
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(item).center());
}

// Raw is optional per sample: Add with no raw value, or a negative one, records only Ms. Raw can
// therefore be shorter than Ms, or empty.
struct TSamples {
    std::vector<double> Ms, Raw;
    void Add(double ms, double raw = -1) {
        Ms.push_back(ms);
        if (raw >= 0) Raw.push_back(raw);
    }
};

// Shows the median, every run's value, and the raw fetch's median with its note. "-" appears when
// no raw value was recorded.
void PrintRow(const char* what, const TSamples& s, const char* goal, const QString& rawNote) {
    QStringList runs;
    for (double v : s.Ms) runs << QString::number(v, 'f', 1);
    const QString raw = s.Raw.empty() ? QStringLiteral("-")
                                      : QString::number(Median(s.Raw), 'f', 1) + " ms " + rawNote;
    std::printf("%-52s %9.1f ms  (runs %s)  raw fetch %s  goal %s\n", what, Median(s.Ms),
                qPrintable(runs.join(", ")), qPrintable(raw), goal);
}

void StepBrowse(const TOptions& o, TdmMain& dm) {
    // Unlike the Wholesale lookup below, this one skips the root node. It relies on the template
    // having a "General" folder that is not the root.
    const int generalId = dm.SelectValue(
                                "SELECT ID FROM SYS_TREEVIEW WHERE TABLENAME='AR_TRAN' AND "
                                "CAPTION='General' AND PARENTID<>0")
                              .toInt();
    const int otherId = dm.SelectValue(
                              "SELECT ID FROM SYS_TREEVIEW WHERE TABLENAME='AR_TRAN' AND "
                              "CAPTION='Wholesale'")
                            .toInt();
    TSamples open, folders, save, del, receipts, switches, picker;
    long rssGrowthKb = 0;
    QString shownCount, shownStatus, pickerSql, pickerLeft;
    int openRows = 0, folderRows = 0, receiptRows = 0, switchRows = 0, pickerRows = 0;
    // Each run builds, uses and destroys its own main window. Only the database rows it saved and
    // deleted outlive a run.
    for (int run = 0; run < o.Runs; ++run) {
        // A fresh main window each run, as the program starts it.
        auto main = std::make_unique<TfmMain>();
        main->CreateBusinessWindows();
        main->SetDefaultChild(new TfmDefault);
        main->resize(1280, 800);
        ShowExposed(*main);
        QToolBar* top = main->findChild<QToolBar*>(QStringLiteral("TopBar"));
        TfmArTran* inv = main->fmArTran;

        // "Invoices" until its grid is painted.
        const long rss0 = RssKb();
        // The time runs from the click on the top bar's "Invoices" button until the invoice grid's
        // viewport is painted.
        const double openMs = MsUntilPainted([&]() { Click(top, main->Command(Cmd::Ar_Tran)); },
                                             inv->Grid()->viewport());
        Settle();
        // Memory growth is taken in the first run only, when the window opens for the first time
        // in this process.
        if (run == 0) rssGrowthKb = RssKb() - rss0;
        open.Add(openMs, RawFetchMs(dm, inv->Child_CDS->CommandText, &openRows));
        // The folder's caption as the tree shows it and the first status panel's text are printed
        // once, after the runs, from the last run.
        if (QTreeWidgetItem* cur = inv->Tree()->currentItem()) shownCount = cur->text(0);
        shownStatus = inv->StatusPanel(0)->text();

        // Another folder and back, each until painted.
        QTreeWidgetItem* general = Folder(inv->Tree(), generalId);
        QTreeWidgetItem* other = Folder(inv->Tree(), otherId);
        const double away =
            MsUntilPainted([&]() { ClickFolder(inv->Tree(), other); }, inv->Grid()->viewport());
        const QString otherSql = inv->Child_CDS->CommandText;
        Settle();
        const double back =
            MsUntilPainted([&]() { ClickFolder(inv->Tree(), general); }, inv->Grid()->viewport());
        Settle();
        int rows = 0;
        // Both folders' statements are fetched raw, the one shown away and the one shown back, and
        // their times and row counts are added. folderRows ends up as the sum of both.
        const double raw = RawFetchMs(dm, otherSql, &rows) +
                           RawFetchMs(dm, inv->Child_CDS->CommandText, &folderRows);
        folderRows += rows;
        folders.Add(away + back, raw);

        // "Save" of a new invoice until the grid shows it.
        Click(inv->Part<QToolBar>("ToolBar2"), inv->Command("Child_New"));
        Settle();
        // A new invoice needs a customer. Run 0 uses customer 1, run 1 customer 2, and so on.
        inv->Child_CDS->FieldByName("AR_ACCT_ID")->SetValue(1 + run);
        Settle();
        save.Add(MsUntilPainted(
            [&]() { Click(inv->Part<QToolBar>("ToolBar2"), inv->Command("Child_Save")); },
            inv->Grid()->viewport()));
        Settle();
        // The new invoice's id is read after "Save", when the dataset holds it, and is used later
        // to check that "Delete" removed it.
        const int newId = inv->Child_CDS->FieldByName("ID")->AsInteger();

        // A product looked up on a line of it: the first key typed until the
        // picker is painted, filtered.
        inv->Pages()->setCurrentWidget(inv->Part<QWidget>("pgTsItems"));
        Settle();
        QTest::mouseClick(inv->Part<QToolButton>("ItemBtnNew"), Qt::LeftButton);
        Settle();
        QLineEdit* itemEdit = inv->pnItem->BtnEdit();
        itemEdit->setFocus();
        Settle();
        // The first predicate accepts only a paint of the open picker's grid viewport. The second
        // callback reads the picker's statement, row count and search text, then closes the picker
        // as cancelled so the invoice window can carry on.
        picker.Add(MsUntilPainted([&]() { QTest::keyClick(itemEdit, 'z'); },
                                  [](QWidget* w) {
                                      TfmPnFKey* p = TPnFkey::CurrentPicker();
                                      return p && w == p->DBGrid1->viewport();
                                  },
                                  [&](QWidget*) {
                                      TfmPnFKey* p = TPnFkey::CurrentPicker();
                                      pickerSql = p->CDS->CommandText;
                                      pickerLeft = QString("%1 of %2 rows left after \"%3\"")
                                                       .arg(p->CDS->RecordCount())
                                                       .arg(Products)
                                                       .arg(p->edLookFor->text());
                                      p->Close(TfmPnFKey::prCancelled);
                                  }));
        Settle();
        // The picker's time was added above through Add. Its raw fetch is pushed straight onto Raw
        // here, since it needs the statement the callback captured.
        picker.Raw.push_back(RawFetchMs(dm, pickerSql, &pickerRows));
        // Cancels the line begun with "ItemBtnNew" so the invoice is left with no new line, then
        // goes back to the first page for "Delete".
        QTest::mouseClick(inv->Part<QToolButton>("itemBtnCancel"), Qt::LeftButton);
        inv->Pages()->setCurrentIndex(0);
        Settle();

        // "Delete" of that invoice, confirmed, until the grid is painted.
        del.Add(MsUntilPainted(
            [&]() { Click(inv->Part<QToolBar>("ToolBar2"), inv->Command("Child_Delete")); },
            inv->Grid()->viewport()));
        Settle();
        // A count other than 0 means the invoice is still there. The run then goes on with only a
        // warning.
        if (dm.SelectValue(QString("SELECT COUNT(*) FROM AR_TRAN WHERE ID=%1").arg(newId)).toInt())
            std::fprintf(stderr, "warning: invoice %d was not deleted\n", newId);

        // "Receipts" until painted, then its folders one after the other.
        TfmChild* rec = main->fmCBTran;
        const double recMs = MsUntilPainted([&]() { Click(top, main->Command(Cmd::Sales_CBTran)); },
                                            rec->Grid()->viewport());
        Settle();
        receipts.Add(recMs, RawFetchMs(dm, rec->Child_CDS->CommandText, &receiptRows));
        // 15 and 16 are the SYS_TREEVIEW_IDs that InvoiceBlock gives receipts and payments.
        QTreeWidgetItem* receiptFolder = Folder(rec->Tree(), 15);
        QTreeWidgetItem* paymentFolder = Folder(rec->Tree(), 16);
        // Payments come first and receipts second, so the window ends on the receipts folder.
        // switchRows keeps the row count of that last folder.
        for (QTreeWidgetItem* to : {paymentFolder, receiptFolder}) {
            const double ms =
                MsUntilPainted([&]() { ClickFolder(rec->Tree(), to); }, rec->Grid()->viewport());
            Settle();
            switches.Add(ms, RawFetchMs(dm, rec->Child_CDS->CommandText, &switchRows));
        }
        std::fflush(stdout);
    }

    // Printed after all runs, so each row shows the median over runs next to the values of every
    // run.
    PrintRow("click \"Invoices\" -> first screen of rows painted", open, "<= 1 s",
             QString("(%1 rows)").arg(openRows));
    std::printf("  folder shown: \"%s\", %s; memory growth for opening: %.1f MB\n",
                qPrintable(shownCount), qPrintable(shownStatus), double(rssGrowthKb) / 1024.0);
    PrintRow("change folder and back", folders, "<= 0.5 s",
             QString("(%1 rows, both folders)").arg(folderRows));
    PrintRow("Save of a new invoice", save, "<= 50 ms", QString());
    PrintRow("delete one invoice (confirmed)", del, "<= 50 ms", QString());
    PrintRow("open \"Receipts\" -> first screen painted", receipts, "<= 1 s",
             QString("(%1 rows)").arg(receiptRows));
    PrintRow("  then each folder switch", switches, "<= 0.3 s",
             QString("(%1 rows, last folder)").arg(switchRows));
    PrintRow("first key in a product lookup -> picker filtered", picker, "<= 150 ms",
             QString("(%1 rows, pinyin)").arg(pickerRows));
    std::printf("  %s\n", qPrintable(pickerLeft));
    std::vector<double> all;
    int allRows = 0;
    // The floor figure: every invoice row through src/db alone, timed once per run.
    for (int run = 0; run < o.Runs; ++run)
        all.push_back(RawFetchMs(dm, QStringLiteral("SELECT * FROM AR_TRAN"), &allRows));
    std::printf("%-52s %9.1f ms  (%d rows; the floor)\n",
                "raw fetch of all invoices through src/db", Median(all), allRows);
}

// ------------------------------------------------------------ more of the program

// Messages are printed as before; each is kept with the time it came, and a
// file to save to is answered with the one the step chose.
class TBenchMessages : public TPrintedMessages {
public:
    // The time is in milliseconds since Clock started, or -1 when Clock is not running. Only the
    // backup step starts it.
    void Show(TKind kind, const QString& text) override {
        Log.append({Clock.isValid() ? double(Clock.nsecsElapsed()) / 1e6 : -1, text});
        TPrintedMessages::Show(kind, text);
    }
    // With no file chosen by the step, the dialog is answered as refused (false) and named on
    // stderr. A save nobody arranged then fails instead of waiting on a dialog.
    bool SaveFile(const QString& caption, const QString&, QString& file) override {
        if (SaveAs.isEmpty()) {
            std::fprintf(stderr, "message: unexpected file dialog \"%s\"\n", qPrintable(caption));
            return false;
        }
        file = SaveAs;
        return true;
    }
    struct TEntry {
        double Ms;
        QString Text;
    };
    QList<TEntry> Log;
    QElapsedTimer Clock;
    QString SaveAs;
};

// Valid only after main has installed its TBenchMessages through SetInstance. The cast takes the
// service to be that object.
TBenchMessages* Messages() { return static_cast<TBenchMessages*>(&TMessageService::Instance()); }

// The highest memory use from here on (VmHWM counts again from now).
void ResetPeakRss() {
    // Linux's clear_refs file. VmHWM is read back by PeakRssKb.
    QFile f(QStringLiteral("/proc/self/clear_refs"));
    if (f.open(QIODevice::WriteOnly)) f.write("5");
}

// The same parse as RssKb, on the "VmHWM:" line. 0 when the file cannot be read.
long PeakRssKb() {
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly)) return 0;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith("VmHWM:")) return line.mid(6).trimmed().split(' ').value(0).toLong();
    return 0;
}

double Mb(long kb) { return double(kb) / 1024.0; }

// Runs events for ms milliseconds, as a user who looks at the screen.
void Linger(int ms) {
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms) QApplication::processEvents(QEventLoop::AllEvents, 10);
}

// The longest the message loop went without running its timers: how long
// the program did not answer.
class TStallMeter : public QObject {
public:
    // The timer fires every 5 ms. While the loop runs freely each gap is about 5 ms, so a gap of
    // 400 ms means the loop was held for about that long. A precise timer keeps the gaps from
    // being coarsened to a larger step.
    TStallMeter() {
        FLast.start();
        FTimer.setTimerType(Qt::PreciseTimer);
        connect(&FTimer, &QTimer::timeout, this, [this]() { Tick(); });
        FTimer.start(5);
    }
    // Ticks once more before answering, so a stall still in progress up to this call is counted
    // too. The figure covers everything since construction.
    double WorstMs() {
        Tick();
        return FWorst;
    }

private:
    void Tick() {
        FWorst = std::max(FWorst, double(FLast.nsecsElapsed()) / 1e6);
        FLast.restart();
    }
    QTimer FTimer;
    QElapsedTimer FLast;
    double FWorst = 0;
};

// A statement read through src/db alone: until its first row, and to its end.
struct TEngineRead {
    double FirstMs = -1, AllMs = -1;
    int Rows = 0;
};

// An empty statement gives the default result, with -1 for both times, and opens nothing. Params
// are set by name before Open, so the engine runs with the same values the report window used.
// FirstMs includes starting the transaction and opening the statement.
TEngineRead EngineRead(TFbConnection& conn, const QString& sql, const QVariantMap& params = {}) {
    TEngineRead r;
    if (sql.isEmpty()) return r;
    QElapsedTimer t;
    t.start();
    TFbTransaction tra(conn);
    TFbQuery q(tra, sql);
    for (auto it = params.cbegin(); it != params.cend(); ++it) q.SetParam(it.key(), it.value());
    q.Open();
    r.FirstMs = double(t.nsecsElapsed()) / 1e6;
    for (; !q.Eof(); q.Next()) ++r.Rows;
    r.AllMs = double(t.nsecsElapsed()) / 1e6;
    return r;
}

QString EngineNote(const std::vector<TEngineRead>& reads) {
    // "-" when there are no reads or the last read had no statement. The row count shown is the
    // last read's.
    if (reads.empty() || reads.back().AllMs < 0) return QStringLiteral("-");
    std::vector<double> first, all;
    for (const TEngineRead& r : reads) {
        first.push_back(r.FirstMs);
        all.push_back(r.AllMs);
    }
    return QStringLiteral("first row %1 ms, all %2 rows %3 ms")
        .arg(Median(first), 0, 'f', 1)
        .arg(reads.back().Rows)
        .arg(Median(all), 0, 'f', 1);
}

QString RunsText(const std::vector<double>& v) {
    QStringList runs;
    for (double x : v) runs << QString::number(x, 'f', 1);
    return runs.join(QStringLiteral(", "));
}

void PrintLine(const char* what, const std::vector<double>& ms, const QString& engine,
               const char* goal) {
    std::printf("%-52s %9.1f ms  (runs %s)  engine: %s  goal %s\n", what, Median(ms),
                qPrintable(RunsText(ms)), qPrintable(engine), goal);
    std::fflush(stdout);
}

// The program folder the real program runs in: its executable beside its
// configuration, the working copy as its main database and a fresh upgrade
// database.
void PrepareProgramFolder(const QString& folder) {
    // The executable is copied only once per folder. The patch database is copied fresh on every
    // call, so each start finds it as the template has it.
    const QString exe = folder + "/tallyvo";
    if (!QFileInfo::exists(exe)) {
        QFile::copy(QStringLiteral(TALLYVO_PROGRAM), exe);
        QFile::setPermissions(exe, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    QDir(folder).mkpath(QStringLiteral("UserData/DbGrids"));
    QDir(folder).mkpath(QStringLiteral("Data"));
    const QString patch = folder + "/Data/patch.fdb";
    QFile::remove(patch);
    QFile::copy(QStringLiteral(TALLYVO_TEMPLATE_DB_DIR) + "/patch.fdb", patch);
    QFile::setPermissions(patch, QFile::ReadOwner | QFile::WriteOwner);
    // The paths are relative, so the program must start with this folder as its working directory,
    // as StartUntilLoginShown does. Data/main.fdb is not made here: each caller copies its own
    // database there.
    QFile config(folder + "/Tallyvo.txt");
    if (config.open(QIODevice::WriteOnly | QIODevice::Truncate))
        config.write("[DB]\nMain=./Data/main.fdb\nPatch=./Data/patch.fdb\n");
}

// The program started in folder as a process of its own, until its Login
// window is on the screen (the middle of a black screen is no longer black);
// the program is then ended. -1 when it never showed.
double StartUntilLoginShown(const QString& folder) {
    // The port is one the system just gave to a listening server that was then closed. The program
    // started next listens on it through the VNC platform.
    const quint16 port = TScreenClient::FreePort();
    QProcess program;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", QString("vnc:size=640x480:port=%1").arg(port));
    program.setProcessEnvironment(env);
    program.setWorkingDirectory(folder);
    program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // With standard input at the null device, the program cannot wait on console input, and its
    // errors reach this process's stderr.
    program.setStandardInputFile(QProcess::nullDevice());
    QElapsedTimer clock;
    // The clock starts before the process does, so process start-up counts as part of the wait.
    clock.start();
    program.start(folder + "/tallyvo", {});
    double shown = -1;
    if (program.waitForStarted()) {
        TScreenClient screen;
        const QDeadlineTimer deadline(300000);
        if (screen.Connect(port, deadline)) {
            while (!deadline.hasExpired() && program.state() == QProcess::Running) {
                // The screen is 640x480, so this checks pixel (320, 240). An RGB32 image returns
                // black as 0xff000000, so the alpha byte is masked off before comparing with 0. A
                // failed read returns 0 and counts as still black.
                if ((screen.Pixel(screen.Width() / 2, screen.Height() / 2) & 0xffffff) != 0) {
                    shown = double(clock.nsecsElapsed()) / 1e6;
                    break;
                }
                QThread::msleep(1);
            }
        }
    }
    if (program.state() != QProcess::NotRunning) {
        ::kill(pid_t(program.processId()), SIGTERM);
        if (!program.waitForFinished(30000)) {
            program.kill();
            program.waitForFinished();
        }
    }
    if (shown < 0) std::fprintf(stderr, "warning: the Login window was never shown\n");
    return shown;
}

void StepStart(const TOptions& o, const QString& folder) {
    std::vector<double> big, empty;
    // These starts run on the run's working copy in folder, which this process does not have open
    // yet: main runs this step before it opens its own connection.
    for (int run = 0; run < o.Runs; ++run) big.push_back(StartUntilLoginShown(folder));
    // The same program on the pristine database: what start-up costs when
    // there is no data.
    QTemporaryDir pristine(o.DataDir + "/start-XXXXXX");
    PrepareProgramFolder(pristine.path());
    QFile::copy(QStringLiteral(TALLYVO_TEMPLATE_DB_DIR) + "/main.fdb",
                pristine.path() + "/Data/main.fdb");
    QFile::setPermissions(pristine.path() + "/Data/main.fdb", QFile::ReadOwner | QFile::WriteOwner);
    for (int run = 0; run < o.Runs; ++run) empty.push_back(StartUntilLoginShown(pristine.path()));
    PrintLine("start the program -> Login window shown", big,
              QStringLiteral("- (empty database: %1 ms, runs %2)")
                  .arg(Median(empty), 0, 'f', 1)
                  .arg(RunsText(empty)),
              "<= 300 ms");
}

// The home page whose figures w shows, when w is the viewport of its sales
// values holding them.
bool IsHomeFigures(QWidget* w) {
    // Walks up from the painted widget to the home page that holds it. True only when w is lb2's
    // viewport and both lists already have rows, so paints made before the figures arrive are not
    // counted.
    for (QWidget* p = w; p; p = p->parentWidget())
        if (auto* home = qobject_cast<TfmDefault*>(p))
            return w == home->lb2->viewport() && home->lb2->count() > 0 && home->lb1->count() > 0;
    return false;
}

// The program started in this process on the program folder's database;
// the Login window, once painted, is answered with a click on "Login", and
// the time runs from that click to the home page's figures painted.
double LoginUntilHomeFigures() {
    QElapsedTimer clock;
    double shown = -1;
    bool clicked = false;
    // An application-wide filter sees every widget's paint. It returns false, so every event still
    // reaches its widget.
    struct TWatch : QObject {
        std::function<void(QWidget*)> OnPaint;
        bool eventFilter(QObject* o, QEvent* e) override {
            if (e->type() == QEvent::Paint && o->isWidgetType()) OnPaint(static_cast<QWidget*>(o));
            return false;
        }
    } watch;
    watch.OnPaint = [&](QWidget* w) {
        if (!clicked) {
            if (auto* login = qobject_cast<TfmLogin*>(w->window())) {
                clicked = true;
                // The click is posted, not made inside the paint, so it comes once the Login
                // window's paint has finished. The clock starts with the click.
                QTimer::singleShot(0, login, [&, login]() {
                    clock.start();
                    QTest::mouseClick(login->BitBtn1, Qt::LeftButton);
                });
            }
        } else if (shown < 0 && clock.isValid() && IsHomeFigures(w)) {
            // Taken once this paint is done.
            QTimer::singleShot(0, w, [&]() {
                // Several figure paints may each post this. Only the first to run sets shown.
                if (shown < 0) shown = double(clock.nsecsElapsed()) / 1e6;
            });
        }
    };
    qApp->installEventFilter(&watch);
    {
        // startup lives in its own scope, so the windows it made are gone before the filter is
        // removed. Paints during teardown still reach the filter, but they can no longer change
        // shown.
        TStartup startup;
        if (startup.Start()) {
            QElapsedTimer wait;
            wait.start();
            // Up to 10 minutes are allowed, in steps of at most 50 ms.
            while (shown < 0 && wait.elapsed() < 600000)
                QApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
            // What the start left running ends before the windows go.
            startup.dmMain->WaitForBackgroundWork();
            Settle();
        } else {
            std::fprintf(stderr, "warning: the program did not start\n");
        }
    }
    qApp->removeEventFilter(&watch);
    if (shown < 0) std::fprintf(stderr, "warning: the home page's figures were never shown\n");
    return shown;
}

// The figures the home page shows, read plainly.
const char* const HomeFiguresSql =
    "SELECT (SELECT COUNT(*) FROM AR_ACCT), (SELECT COUNT(*) FROM IC_ITEM), COUNT(*), "
    "COUNT(IIF(AMTTOTAL>AMTPAID, 1, NULL)), SUM(AMTTOTAL), SUM(AMTPAID), "
    "SUM(AMTTOTAL-AMTPAID), SUM(AMTTAX) FROM AR_TRAN";

double RecalculationMs(TFbConnection& conn) {
    // Times PaidAmounts::Recalculate on the given connection.
    return TimeMs([&]() { PaidAmounts::Recalculate(conn); });
}

// A fresh main window, as the program shows it after the login.
std::unique_ptr<TfmMain> NewMainWindow() {
    // Built the same way as in StepBrowse, at the same size, so every report step starts from the
    // same window.
    auto main = std::make_unique<TfmMain>();
    main->CreateBusinessWindows();
    main->SetDefaultChild(new TfmDefault);
    main->resize(1280, 800);
    ShowExposed(*main);
    return main;
}

QToolBar* TopBar(TfmMain& main) { return main.findChild<QToolBar*>(QStringLiteral("TopBar")); }

template <typename T>
T* WindowOf(QWidget* w) {
    // The widget's top-level window cast to T, or null when that window is not a T.
    return qobject_cast<T*>(w->window());
}

// A paint of the preview's page with a page to show (the preview's page
// view where it has one).
bool IsPreviewPage(QWidget* w) {
    // The preview window's own paint and a preview with no page yet are ignored. When a child
    // named "PageView" exists, only its paint counts; otherwise any child of the preview counts.
    auto* p = WindowOf<TReportPreview>(w);
    if (!p || w == p || p->Document().PageCount() < 1) return false;
    return w->objectName() == QLatin1String("PageView") ||
           !p->findChild<QWidget*>(QStringLiteral("PageView"));
}

// Waits until file is a whole PDF (its end marker written); ms from clock,
// -1 after timeoutMs.
double WaitForPdf(const QString& file, const QElapsedTimer& clock, qint64 timeoutMs) {
    // The file is reopened on every pass so its current size is seen. Files of 16 bytes or less
    // are not checked yet. Events are run between checks so a save driven by the event loop keeps
    // going.
    while (clock.elapsed() < timeoutMs) {
        QFile f(file);
        if (f.open(QIODevice::ReadOnly) && f.size() > 16) {
            f.seek(f.size() - 16);
            // Counts from the clock the caller started before the save was set off, so the save's
            // full time is measured.
            if (f.read(16).contains("%%EOF")) return double(clock.nsecsElapsed()) / 1e6;
        }
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    std::fprintf(stderr, "warning: %s was not complete after %lld s\n", qPrintable(file),
                 timeoutMs / 1000);
    return -1;
}

int PdfPages(const QString& file) {
    QProcess info;
    // Needs pdfinfo on the PATH. If it cannot start or takes over 10 minutes, the result is 0
    // pages.
    info.start(QStringLiteral("pdfinfo"), {file});
    if (!info.waitForFinished(600000)) return 0;
    for (const QByteArray& line : info.readAllStandardOutput().split('\n'))
        if (line.startsWith("Pages:")) return line.mid(6).trimmed().toInt();
    return 0;
}

// One report as the user runs it: its command, its choices, "Preview" until
// the first page is painted, and, when pdf is given, "Save" to it until the
// file is complete; then the preview and the report window are closed.
struct TReportRun {
    double WindowMs = -1;     // the command until the report window is painted
    double FirstPageMs = -1;  // "Preview" until the first page is painted
    double SaveMs = -1;       // "Save" until the PDF is complete
    double WorstStallMs = 0;  // the longest the program did not answer, window shown + 3 s
    int Pages = 0;
    long BeforeKb = 0, PeakKb = 0, AfterKb = 0;
    // Read at the moment the first page is painted, so the engine can later run exactly what the
    // report read.
    QString Sql;
    QVariantMap Params;
};

TReportRun RunReport(TfmMain& main, const char* command, const std::function<void(TfmRpt&)>& setup,
                     bool preview, const QString& pdf = QString(), int lingerMs = 0) {
    TReportRun r;
    Settle();
    // The meter starts before the click, so WorstStallMs covers the click, the window's appearance
    // and the linger after it.
    TStallMeter stall;
    r.WindowMs = MsUntilPainted(
        [&]() { Click(TopBar(main), main.Command(command)); },
        [](QWidget* w) { return WindowOf<TfmRpt>(w) != nullptr; },
        [&](QWidget* w) {
            TfmRpt* rpt = WindowOf<TfmRpt>(w);
            // Someone who looks at the window a moment: whatever works
            // behind it must not freeze it.
            Linger(lingerMs);
            r.WorstStallMs = stall.WorstMs();
            // Without preview, the report window is only shown and closed: setup is not called and
            // FirstPageMs stays -1.
            if (preview) {
                if (setup) setup(*rpt);
                Settle();
                // The baseline is taken after setup and Settle. The peak counter is reset just
                // before "Preview", so PeakKb is the highest memory from "Preview" on.
                r.BeforeKb = RssKb();
                ResetPeakRss();
                r.FirstPageMs = MsUntilPainted(
                    [&]() { QTest::mouseClick(rpt->BitBtn1, Qt::LeftButton); }, IsPreviewPage,
                    [&](QWidget* page) {
                        TReportPreview* p = WindowOf<TReportPreview>(page);
                        r.Sql = rpt->Work_CDS->CommandText;
                        r.Params = rpt->Work_CDS->Params;
                        if (!pdf.isEmpty()) {
                            QFile::remove(pdf);
                            // Set before the click, so the file question is answered with this
                            // path through TBenchMessages::SaveFile. It is cleared afterwards, so
                            // any later file dialog is refused.
                            Messages()->SaveAs = pdf;
                            auto* save = p->findChild<QToolButton*>(QStringLiteral("btnSave"));
                            QElapsedTimer clock;
                            clock.start();
                            // Clicks the preview's Save button when it exists; otherwise calls
                            // SavePdf directly.
                            if (save)
                                QTest::mouseClick(save, Qt::LeftButton);
                            else
                                p->SavePdf();
                            // Allows up to an hour. On timeout SaveMs stays -1, and no page count
                            // is taken below.
                            r.SaveMs = WaitForPdf(pdf, clock, 3600000);
                            Messages()->SaveAs.clear();
                        }
                        // Read before the preview closes, while everything the save built may
                        // still be held.
                        r.PeakKb = PeakRssKb();
                        p->close();
                    });
            }
            // Closes the report window, after the preview, or right away when there was no
            // preview.
            QTest::mouseClick(rpt->BitBtn2, Qt::LeftButton);
        });
    Settle();
    // What the closed windows let go of is gone once their deletions ran.
    Linger(300);
    r.AfterKb = RssKb();
    if (!pdf.isEmpty()) {
        // The file is counted only when it was completed, and it is removed either way so the next
        // run starts without it.
        if (r.SaveMs >= 0) r.Pages = PdfPages(pdf);
        QFile::remove(pdf);
    }
    return r;
}

// The whole period of the data, as the report windows' dates.
void WholePeriod(TfmRpt& w) {
    // Ten years back covers the five-year spread InvoiceBlock gives the data, so every invoice
    // falls inside the period.
    w.dtFrom->setDate(TdmMain::Today().addYears(-10));
    w.dtTo->setDate(TdmMain::Today());
}

void StepAgeing(const TOptions& o, TdmMain& dm) {
    std::vector<double> shown, stalls, repair;
    for (int run = 0; run < o.Runs; ++run) {
        auto main = NewMainWindow();
        // No preview: the step times the window and the longest stall, over a 3 s linger after the
        // window shows.
        const TReportRun r = RunReport(*main, Cmd::Rpt_SalesAging, nullptr, false, QString(), 3000);
        shown.push_back(r.WindowMs);
        stalls.push_back(r.WorstStallMs);
        // The main window is closed and background work has finished before the recalculation runs
        // alone, so the two do not overlap.
        main.reset();
        dm.WaitForBackgroundWork();
        repair.push_back(RecalculationMs(dm.SQLConn_Main));
    }
    PrintLine(
        "Reports -> Invoice Aging Report -> window shown", shown,
        QStringLiteral("paid-amount recalculation alone %1 ms").arg(Median(repair), 0, 'f', 1),
        "<= 300 ms, never frozen");
    std::printf("  longest the program did not answer, click to 3 s after: %.1f ms (runs %s)\n",
                Median(stalls), qPrintable(RunsText(stalls)));
}

void StepReports(const TOptions& o, TdmMain& dm) {
    struct TReport {
        const char* What;
        const char* Command;
        std::function<void(TfmRpt&)> Setup;
    };
    // Each entry holds the label printed, the command clicked and the choices made in the report
    // window before "Preview".
    const TReport reports[] = {
        {"Sales Ranking by product, whole period -> 1st page", Cmd::Rpt_Sales,
         [](TfmRpt& w) {
             WholePeriod(w);
             static_cast<TfmSalesRpt&>(w).cb2->setCurrentIndex(0);
         }},
        {"Product Transaction, whole period -> 1st page", Cmd::Rpt_ProdRpt, WholePeriod},
        {"Sales Detail, whole period -> 1st page", Cmd::Rpt_SalesDetail,
         [](TfmRpt& w) {
             WholePeriod(w);
             static_cast<TfmSalesDetailRpt&>(w).cb2->setCurrentIndex(0);
         }},
    };
    for (const TReport& report : reports) {
        std::vector<double> first, peak, before;
        std::vector<TEngineRead> engine;
        for (int run = 0; run < o.Runs; ++run) {
            auto main = NewMainWindow();
            const TReportRun r = RunReport(*main, report.Command, report.Setup, true);
            main.reset();
            first.push_back(r.FirstPageMs);
            // The first figure is the peak above the memory in use before "Preview"; the second is
            // that memory itself.
            peak.push_back(Mb(r.PeakKb - r.BeforeKb));
            before.push_back(Mb(r.BeforeKb));
            // Runs the report's own statement, with its parameters, through src/db alone, after
            // the windows of this run are gone.
            engine.push_back(EngineRead(dm.SQLConn_Main, r.Sql, r.Params));
        }
        PrintLine(report.What, first, EngineNote(engine), "<= 1 s");
        std::printf("  memory: peak %.0f MB above the %.0f MB before \"Preview\" (runs %s)\n",
                    Median(peak), Median(before), qPrintable(RunsText(peak)));
    }
}

// The receipts of the unpaid invoices in one grouped reading: what the
// ageing report with receipt details shows under its invoices.
const char* const AgeingReceiptsSql =
    "SELECT C.AR_TRAN_ID,C.TRANDATE,C.TYPE1NOTE,C.TRANDESC,C.TRANAMT*C.CB_TRANTYPE_FACTOR AS "
    "AMOUNT FROM CB_TRAN C JOIN AR_TRAN T ON T.ID=C.AR_TRAN_ID WHERE T.AMTTOTAL>T.AMTPAID "
    "ORDER BY C.AR_TRAN_ID,C.TRANDATE";

void StepPdf(const TOptions& o, TdmMain& dm, const QString& folder) {
    struct TReport {
        const char* What;
        const char* Command;
        std::function<void(TfmRpt&)> Setup;
        const char* Extra;  // a second statement the same answer reads
    };
    const TReport reports[] = {
        {"Sales Detail: Save the whole PDF", Cmd::Rpt_SalesDetail,
         [](TfmRpt& w) {
             WholePeriod(w);
             static_cast<TfmSalesDetailRpt&>(w).cb2->setCurrentIndex(0);
         },
         nullptr},
        {"Ageing with receipt details: Save the whole PDF", Cmd::Rpt_SalesAging,
         [](TfmRpt& w) {
             auto& ageing = static_cast<TfmSalesAgingRpt&>(w);
             ageing.cb2->setCurrentIndex(0);
             // The click lands 6 pixels from the left edge, where the check box's indicator is.
             // When the click did not check it, setChecked makes sure it ends checked.
             if (!ageing.cbWithReceipt->isChecked())
                 QTest::mouseClick(ageing.cbWithReceipt, Qt::LeftButton, {},
                                   QPoint(6, ageing.cbWithReceipt->height() / 2));
             if (!ageing.cbWithReceipt->isChecked()) ageing.cbWithReceipt->setChecked(true);
         },
         AgeingReceiptsSql},
    };
    const QString pdf = folder + "/UserData/report.pdf";
    for (const TReport& report : reports) {
        std::vector<double> first, save, total, rate, before, peak, after;
        std::vector<TEngineRead> engine, extra;
        int pages = 0;
        for (int run = 0; run < o.Runs; ++run) {
            auto main = NewMainWindow();
            const TReportRun r = RunReport(*main, report.Command, report.Setup, true, pdf);
            main.reset();
            // Memory is given 300 ms after the main window goes, so the next run's baseline does
            // not include what this one left.
            Linger(300);
            first.push_back(r.FirstPageMs);
            save.push_back(r.SaveMs);
            // From "Preview" to the whole file. When the save failed, SaveMs is -1 and the rate
            // below is 0.
            total.push_back(r.FirstPageMs + r.SaveMs);
            pages = r.Pages;
            rate.push_back(r.SaveMs > 0 ? r.Pages / (r.SaveMs / 1000.0) : 0);
            before.push_back(Mb(r.BeforeKb));
            // Unlike StepReports, the peak printed here is total memory, not the rise above the
            // level before "Preview".
            peak.push_back(Mb(r.PeakKb));
            after.push_back(Mb(r.AfterKb));
            engine.push_back(EngineRead(dm.SQLConn_Main, r.Sql, r.Params));
            // The second statement runs as it stands, with no parameters, after the report's own.
            if (report.Extra) extra.push_back(EngineRead(dm.SQLConn_Main, report.Extra));
        }
        QString engineNote = EngineNote(engine);
        if (report.Extra) engineNote += "; receipts in one reading: " + EngineNote(extra);
        // The pages printed come from the last run's file.
        PrintLine(report.What, total, engineNote, ">= 1000 pages/s, <= 300 MB");
        std::printf(
            "  %d pages: \"Preview\" to 1st page %.1f ms, \"Save\" to the whole file %.1f ms "
            "(%.0f pages/s); memory %.0f MB before \"Preview\", peak %.0f MB, %.0f MB once "
            "the windows are closed (runs: %s / %s MB)\n",
            pages, Median(first), Median(save), Median(rate), Median(before), Median(peak),
            Median(after), qPrintable(RunsText(peak)), qPrintable(RunsText(after)));
        std::fflush(stdout);
    }
}

double GbakBackupMs(const QString& db, const QString& out) {
    // Any earlier output is removed so gbak writes a new file. The output is removed again after a
    // success, so only the time is kept.
    QFile::remove(out);
    QProcess gbak;
    // Output and errors arrive merged, so a failure message shows whatever gbak printed.
    gbak.setProcessChannelMode(QProcess::MergedChannels);
    const double ms = TimeMs([&]() {
        // Needs gbak on the PATH. The timing includes starting the process.
        gbak.start(QStringLiteral("gbak"), {"-b", "-user", "SYSDBA", db, out});
        gbak.waitForFinished(3600000);
    });
    if (gbak.exitStatus() != QProcess::NormalExit || gbak.exitCode() != 0) {
        std::fprintf(stderr, "warning: gbak -b failed: %s\n", gbak.readAll().trimmed().constData());
        return -1;
    }
    QFile::remove(out);
    return ms;
}

void StepBackup(const TOptions& o, TdmMain& dm, const QString& folder, const QString& db) {
    std::vector<double> carryOn, checked, gbak;
    const QString file = folder + "/UserData/bench.fbk";
    qint64 size = 0;
    for (int run = 0; run < o.Runs; ++run) {
        auto main = NewMainWindow();
        Settle();
        // Removes bench.fbk and any file whose name starts with it, left over from an earlier run.
        for (const QString& f : QDir(folder + "/UserData").entryList({"bench.fbk*"}))
            QFile::remove(folder + "/UserData/" + f);
        TBenchMessages* m = Messages();
        m->Log.clear();
        // The file dialog is answered with this path, and every message is logged with its time
        // from Clock, started just before the click.
        m->SaveAs = file;
        m->Clock.start();
        TStallMeter stall;
        Click(TopBar(*main), main->Command(Cmd::System_Backup));
        // The user carries on once the command has returned and no window
        // of it holds the program.
        while (QApplication::activeModalWidget() && m->Clock.elapsed() < 3600000)
            QApplication::processEvents(QEventLoop::AllEvents, 20);
        // The moment no modal window holds the program, or one hour, whichever comes first.
        carryOn.push_back(double(m->Clock.nsecsElapsed()) / 1e6);
        // Checked: the message that says the backup was restored.
        double at = -1;
        // Every pass rescans the whole log. at takes the time of the last message that says
        // "checked". A message that says it failed, could not do something or was cancelled stops
        // the wait, and the run records -1.
        while (at < 0 && m->Clock.elapsed() < 3600000) {
            bool failed = false;
            for (const TBenchMessages::TEntry& e : m->Log) {
                if (e.Text.contains(QLatin1String("checked"), Qt::CaseInsensitive)) at = e.Ms;
                for (const char* word : {"fail", "could not", "cancel"})
                    failed = failed || e.Text.contains(QLatin1String(word), Qt::CaseInsensitive);
            }
            if (at >= 0 || failed) break;
            QApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        }
        checked.push_back(at);
        m->SaveAs.clear();
        // Messages that come after this point log -1 instead of a time.
        m->Clock.invalidate();
        // The size is read before the file is removed at the end of the run, and the last run's
        // size is printed.
        size = QFileInfo(file).size();
        main.reset();
        dm.WaitForBackgroundWork();
        Settle();
        // gbak opens the file itself: this process lets go of it meanwhile.
        dm.SQLConn_Main.Close();
        gbak.push_back(GbakBackupMs(db, folder + "/UserData/gbak.fbk"));
        dm.SQLConn_Main.Open(db);
        QFile::remove(file);
    }
    PrintLine("Backup Database -> user can carry on", carryOn,
              QStringLiteral("gbak -b %1 ms").arg(Median(gbak), 0, 'f', 1), "<= 1.3 x gbak");
    PrintLine("  -> the backup checked by restoring it", checked,
              QStringLiteral("gbak -b %1 ms (runs %2); backup %3 MB")
                  .arg(Median(gbak), 0, 'f', 1)
                  .arg(RunsText(gbak))
                  .arg(double(size) / 1e6, 0, 'f', 0),
              "<= 1.3 x gbak");
}
}  // namespace

int main(int argc, char** argv) {
    // Set before QApplication is built, so all windows in this process are made offscreen. Only
    // the programs started by StartUntilLoginShown use the VNC platform.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    HandleHelp(argc, argv, Usage);
    // Parsed before QApplication exists, so a bad argument exits before any window setup.
    const TOptions o = ParseOptions(argc, argv);
    QApplication app(argc, argv);
    // messages lives for the whole of main, so the service pointer stays valid for every step.
    TBenchMessages messages;
    TMessageService::SetInstance(&messages);
    // The preview asks where to save through the program's dialogs.
    TReportPreview::SetFileAsker([](const QString& caption, const QString& filter, QString& file) {
        return TMessageService::Instance().SaveFile(caption, filter, file);
    });

    // Building or reusing the kept database comes before anything opens a copy of it.
    const QString kept = KeptDatabase(o);
    // A copy for this run: what the run writes never reaches the kept file.
    QTemporaryDir dir(o.DataDir + "/run-XXXXXX");
    SetProgramFolder(dir.path());
    PrepareProgramFolder(dir.path());
    const QString db = dir.path() + "/Data/main.fdb";
    // The time to copy the whole kept file is printed as its own line.
    const double copyMs = TimeMs([&]() { QFile::copy(kept, db); });
    QFile::setPermissions(db, QFile::ReadOwner | QFile::WriteOwner);
    std::printf("working copy: %.0f ms\n", copyMs);
    std::printf("\nmedians of %d runs; engine: the same answer through src/db alone\n", o.Runs);
    std::fflush(stdout);

    // The program's own start first: nothing of this process holds the file.
    if (o.Has("start")) StepStart(o, dir.path());
    std::vector<double> home;
    // Runs before dm opens the database. Each run starts the program inside this process through
    // TStartup.
    if (o.Has("home"))
        for (int run = 0; run < o.Runs; ++run) home.push_back(LoginUntilHomeFigures());

    TdmMain dm;
    dm.SQLConn_Main.Open(db);
    // User 0 is the SYS_USER_ID every built row carries.
    dm.Curr_User_ID = 0;
    dm.Curr_User_Name = "bench";
    // Turns pinyin search on for this process, so the product lookup in StepBrowse runs with it.
    dm.PinyinSearch = true;
    if (o.Has("home")) {
        std::vector<double> recalc;
        std::vector<TEngineRead> figures;
        for (int run = 0; run < o.Runs; ++run) {
            // Each run times the recalculation and then reads the figures plainly, on the same
            // connection dm uses.
            recalc.push_back(RecalculationMs(dm.SQLConn_Main));
            figures.push_back(EngineRead(dm.SQLConn_Main, QString::fromLatin1(HomeFiguresSql)));
        }
        std::vector<double> all;
        for (const TEngineRead& r : figures) all.push_back(r.AllMs);
        PrintLine("Login -> home page figures shown", home,
                  QStringLiteral("figures read plainly %1 ms + paid-amount recalculation %2 ms")
                      .arg(Median(all), 0, 'f', 1)
                      .arg(Median(recalc), 0, 'f', 1),
                  "<= 1 s");
    }
    const int invoices = dm.SelectValue("SELECT COUNT(*) FROM AR_TRAN").toInt();
    std::printf("invoices: %d, lines: %d, receipts and payments: %d, products: %d\n", invoices,
                dm.SelectValue("SELECT COUNT(*) FROM AR_TRANITEM").toInt(),
                dm.SelectValue("SELECT COUNT(*) FROM CB_TRAN").toInt(),
                dm.SelectValue("SELECT COUNT(*) FROM IC_ITEM").toInt());
    // The stored totals agree with the lines, as the program computes them.
    int agree = 0, sampled = 0;
    // About 20 invoices are sampled across the whole range. With 1,000,000 invoices the step is
    // 50,000, giving ids 1, 50001, …, 950001. With 100 invoices the step is 5. The step is never
    // below 1.
    for (int id = 1; id <= invoices; id += std::max(1, invoices / 20)) {
        TMoney total, tax, goods;
        const int taxId =
            dm.SelectValue(QString("SELECT SYS_TAX_ID FROM AR_TRAN WHERE ID=%1").arg(id)).toInt();
        dm.CalcArTranTax(id, taxId, total, tax, goods);
        const TMoney stored = TMoney::FromVariant(
            dm.SelectValue(QString("SELECT AMTTOTAL FROM AR_TRAN WHERE ID=%1").arg(id)));
        // Compares the stored total with the total computed from the lines, raw value against raw
        // value, so any difference counts.
        agree += stored.Value == total.Value ? 1 : 0;
        ++sampled;
    }
    std::printf("totals of %d sampled invoices agree with their lines: %d\n", sampled, agree);
    std::fflush(stdout);

    // Steps run in this fixed order, whatever order --steps named them in.
    if (o.Has("browse")) StepBrowse(o, dm);
    if (o.Has("ageing")) StepAgeing(o, dm);
    if (o.Has("reports")) StepReports(o, dm);
    if (o.Has("pdf")) StepPdf(o, dm, dir.path());
    if (o.Has("backup")) StepBackup(o, dm, dir.path(), db);
    return 0;
}
