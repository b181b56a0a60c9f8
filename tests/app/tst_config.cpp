// Start-up configuration: reading Tallyvo.txt, the "./" substitution, and
// every failure message of the connection step, against the real engine.

#include <QFile>
#include <QPushButton>
#include <QtTest>

#include "TFbConnection.h"
#include "TFbQuery.h"
#include "TestSupport.h"
#include "uDmMain.h"
#include "uLibProc.h"
#include "uLogin.h"
#include "uStartup.h"

// Each private slot is a Qt Test function, and a slot ending in _data supplies the named rows that
// the slot of the same name reads back with QFETCH, once per row.
class TstConfig : public QObject {
    Q_OBJECT

private slots:
    void replaceAll() {
        // Every occurrence is replaced, not only the first.
        QCOMPARE(ReplaceAll("a.b.c", ".", "::"), QString("a::b::c"));
        // Inserted text is not scanned again.
        QCOMPARE(ReplaceAll("xx", "x", "xx"), QString("xxxx"));
        QCOMPARE(ReplaceAll("Abc", "a", "z"), QString("Abc"));  // case-sensitive
    }

    // The program folder is given with its trailing slash, so each "./" or ".\" prefix is replaced
    // by the folder directly, with no separator added.
    void resolvePath_data() {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("expected");
        const QString app = "/opt/App/";
        QTest::newRow("backslash form") << ".\\main.fdb" << app + "main.fdb";
        QTest::newRow("slash form") << "./Data/main.fdb" << app + "Data/main.fdb";
        QTest::newRow("windows subfolder") << ".\\Data\\main.fdb" << app + "Data/main.fdb";
        QTest::newRow("absolute") << "/srv/db/main.fdb"
                                  << "/srv/db/main.fdb";
        // Each "./" in the value is substituted, not only a leading one, so "./a/./b.fdb" becomes
        // "/opt/App/a/" followed by "/opt/App/b.fdb".
        QTest::newRow("twice") << "./a/./b.fdb" << app + "a/" + app + "b.fdb";
        // The second dot and the separator of "..\" form ".\" too.
        QTest::newRow("climbing") << "..\\db.fdb"
                                  << "." + app + "db.fdb";
        // Values with a server prefix before the colon are kept unchanged, backslashes included,
        // as the "server port" row shows.
        QTest::newRow("server") << "dbhost:/srv/main.fdb"
                                << "dbhost:/srv/main.fdb";
        QTest::newRow("server port") << "dbhost/3051:C:\\db\\main.fdb"
                                     << "dbhost/3051:C:\\db\\main.fdb";
    }

    void resolvePath() {
        QFETCH(QString, value);
        QFETCH(QString, expected);
        QCOMPARE(ResolveConfigPath(value, "/opt/App/"), expected);
    }

    // Section and key names match regardless of case, and values are trimmed. A second [DB]
    // section is searched too, so Patch is found there, while the Patch key under [Other] is
    // ignored.
    void iniReading() {
        TTestFolder folder(
            "; comment\n[db]\n MAIN = ./Data/main.fdb \n[Other]\nPatch=x\n"
            "[DB]\npatch=./Data/patch.fdb\n");
        const QString ini = folder.Path() + "Tallyvo.txt";
        QCOMPARE(ReadIniValue(ini, "DB", "Main"), QString("./Data/main.fdb"));
        QCOMPARE(ReadIniValue(ini, "DB", "Patch"), QString("./Data/patch.fdb"));
        // An absent section or key gives an empty string, and so does an absent file.
        QCOMPARE(ReadIniValue(ini, "Pinyin", "Pinyin"), QString());
        QCOMPARE(ReadIniValue(folder.Path() + "missing.txt", "DB", "Main"), QString());
    }

    // Both databases open; the last one connected names Curr_DbFile.
    void connectsBothDatabases() {
        TTestFolder folder;
        TScriptedMessages msgs;
        TdmMain dm;
        bool loginAsked = false;
        // The login callback is expected to run only after both connections succeed; returning
        // true accepts the login.
        const auto result = dm.DataModuleCreate([&]() {
            loginAsked = true;
            return true;
        });
        QCOMPARE(result, TdmMain::TCreateResult::LoggedIn);
        QVERIFY(loginAsked);
        QVERIFY(dm.SQLConn_Main.Connected());
        QVERIFY(dm.SQLConn_DbPatch.Connected());
        QCOMPARE(dm.SQLConn_Main.Database(), folder.MainDb());
        QCOMPARE(dm.Curr_DbFile, "Database: " + folder.PatchDb());
        QVERIFY(msgs.Shown.isEmpty());
        // Already open: no second attempt, no error.
        QString err = "x";
        // ConnectDb on a connection that is already open returns true and clears err, which is why
        // err starts as "x".
        QVERIFY(dm.ConnectDb(dm.SQLConn_Main, "Main", err));
        QVERIFY(err.isEmpty());
    }

    void failures_data() {
        // The second argument of TTestFolder is false only for "-", so that row gets no
        // Tallyvo.txt at all.
        QTest::addColumn<QString>("config");   // "-" for no file at all
        QTest::addColumn<QString>("message");  // %1 program folder
        const QString term =
            "\r\rSystem is about to terminate, please fix the problem and "
            "restart this application again";
        QTest::newRow("no configuration file")
            << "-"
            << "Cannot find system configuration(ini) file:\r\r%1Tallyvo.txt\r" + term;
        // The main file is missing: one message, naming it; Patch is not looked at.
        QTest::newRow("main missing")
            << "[DB]\nMain=./Data/nope.fdb\nPatch=./Data/nope2.fdb\n"
            << "In system configuration(ini) file \r%1Tallyvo.txt\r, cannot find database "
               "file:\r\r%1Data/nope.fdb" +
                   term;
        // With no Patch key the resolved path is empty, so nothing stands between the two carriage
        // returns and the termination sentence.
        QTest::newRow("patch key missing")
            << "[DB]\nMain=./Data/main.fdb\n"
            << "In system configuration(ini) file \r%1Tallyvo.txt\r, cannot find database "
               "file:\r\r" +
                   term;
        // Only the prefix is fixed here; the engine's own error text and the termination sentence
        // follow and are checked separately.
        QTest::newRow("damaged database")
            << "[DB]\nMain=./Data/damaged.fdb\nPatch=./Data/patch.fdb\n"
            << "Connect to database failed (possible causes: Firebird database engin not "
               "installed or not started, please check [Control Panel -> Administration Tools "
               "-> Services]): ";
    }

    void failures() {
        QFETCH(QString, config);
        QFETCH(QString, message);
        TTestFolder folder(config == "-" ? QString() : config, config != "-");
        // The 8192-byte file of 'x' is written in every row, but only the "damaged database" row
        // names it in its configuration.
        QFile damaged(folder.Path() + "Data/damaged.fdb");
        QVERIFY(damaged.open(QIODevice::WriteOnly));
        damaged.write(QByteArray(8192, 'x'));
        damaged.close();

        TScriptedMessages msgs;
        TdmMain dm;
        bool loginAsked = false;
        const auto result = dm.DataModuleCreate([&]() {
            loginAsked = true;
            return true;
        });
        QCOMPARE(result, TdmMain::TCreateResult::ConnectFailed);
        // A failed connection must end the start before the login callback is reached.
        QVERIFY(!loginAsked);
        QCOMPARE(msgs.Shown.size(), 1);
        QCOMPARE(msgs.Shown[0].Kind, TMessageService::TKind::Error);
        // %1 is filled with the program folder, which ends with a separator, so "%1Tallyvo.txt"
        // becomes a full path.
        const QString expected = message.arg(folder.Path());
        if (QTest::currentDataTag() == QString("damaged database")) {
            // The engine's own words follow, then the termination sentence.
            QVERIFY2(msgs.Shown[0].Text.startsWith(expected), qPrintable(msgs.Shown[0].Text));
            // The margin of 100 characters requires real engine text between the prefix and the
            // ending, not just the termination sentence.
            QVERIFY(msgs.Shown[0].Text.length() > expected.length() + 100);
            QVERIFY(msgs.Shown[0].Text.endsWith("restart this application again"));
        } else {
            QCOMPARE(msgs.Shown[0].Text, expected);
        }
    }

    // A file that the engine opens but that is damaged, or that lacks this
    // program's tables, gives one message and ends the start; the login's
    // own reading of the users never runs into it.
    void unusableDatabase_data() {
        QTest::addColumn<QString>("db");   // main or patch
        // A nonzero percent truncates the database file. Zero replaces it with a freshly created
        // database that has none of this program's tables.
        QTest::addColumn<int>("percent");  // of the size kept; 0: an empty database
        QTest::newRow("main cut to 50%") << "main" << 50;
        QTest::newRow("main cut to 62%") << "main" << 62;
        QTest::newRow("main cut to 75%") << "main" << 75;
        QTest::newRow("main without tables") << "main" << 0;
        QTest::newRow("patch without tables") << "patch" << 0;
    }

    void unusableDatabase() {
        QFETCH(QString, db);
        QFETCH(int, percent);
        TTestFolder folder;
        const QString file = db == "main" ? folder.MainDb() : folder.PatchDb();
        if (percent > 0) {
            QFile f(file);
            // Integer arithmetic: a 1,000,000-byte file at 62 percent is cut to 620,000 bytes.
            QVERIFY(f.resize(f.size() * percent / 100));
        } else {
            QVERIFY(QFile::remove(file));
            // The file must be removed first, because CreateDatabase is given a path that no
            // longer exists.
            TFbConnection::CreateDatabase(file);
        }
        TScriptedMessages msgs;
        TdmMain dm;
        // The callback builds a real login dialog and calls Prepare, so it would hit the damaged
        // tables if the connection step let the start reach it.
        const auto result = dm.DataModuleCreate([]() {
            TfmLogin dlg;
            dlg.Prepare();
            return true;
        });
        QCOMPARE(result, TdmMain::TCreateResult::ConnectFailed);
        // After the failure both connections must be closed, including the one that itself opened
        // without error.
        QVERIFY(!dm.SQLConn_Main.Connected());
        QVERIFY(!dm.SQLConn_DbPatch.Connected());
        QCOMPARE(msgs.Shown.size(), 1);
        QCOMPARE(msgs.Shown[0].Kind, TMessageService::TKind::Error);
        const QString text = msgs.Shown[0].Text;
        QVERIFY2(text.startsWith("Connect to database failed (possible causes: Firebird database "
                                 "engin not installed or not started, please check [Control "
                                 "Panel -> Administration Tools -> Services]): "),
                 qPrintable(text));
        // Truncated files are expected to fail with an engine I/O error, and empty databases with
        // an unknown-table error.
        QVERIFY2(text.contains(percent > 0 ? "I/O error" : "Table unknown"), qPrintable(text));
        QVERIFY(
            text.endsWith("\r\rSystem is about to terminate, please fix the problem and "
                          "restart this application again"));
    }

    // A path of megabytes is shown cut, so that the message stays readable.
    void hugePathIsCut() {
        // The value is "./" followed by 3 MiB of 'x', so the resolved path is far longer than the
        // message can show.
        const QString value = "./" + QString(3 * 1024 * 1024, 'x');
        TTestFolder folder("[DB]\nMain=" + value + "\nPatch=./Data/patch.fdb\n");
        TScriptedMessages msgs;
        TdmMain dm;
        QCOMPARE(dm.DataModuleCreate([]() { return true; }), TdmMain::TCreateResult::ConnectFailed);
        QCOMPARE(msgs.Shown.size(), 1);
        // mid(2) drops the "./", which resolution replaces with the folder path.
        const QString path = folder.Path() + value.mid(2);
        // The first 200 characters of the full resolved path, folder included, are kept, then a
        // single ellipsis character (U+2026) is appended.
        QCOMPARE(msgs.Shown[0].Text,
                 "In system configuration(ini) file \r" + folder.Path() +
                     "Tallyvo.txt\r, cannot find database file:\r\r" + path.left(200) +
                     QChar(0x2026) +
                     "\r\rSystem is about to terminate, please fix the problem and restart "
                     "this application again");
    }

    // A server path is not checked as a local file: the client tries it and
    // its failure is a connection failure, not "cannot find".
    void serverPathSkipsFileCheck() {
        // Port 1 on the loopback address is used so that the client's connection attempt fails. No
        // Patch key is needed because only Main is connected.
        TTestFolder folder("[DB]\nMain=127.0.0.1/1:/nowhere/main.fdb\n");
        TdmMain dm;
        QString err;
        QVERIFY(!dm.ConnectDb(dm.SQLConn_Main, "Main", err));
        // A server path must reach the client and fail there, rather than produce the "cannot find
        // database file" message.
        QVERIFY2(err.startsWith("Connect to database failed"), qPrintable(err));
    }

    // Only the exact value "1" turns the switch on; section and key names match in any case, and
    // "yes", "0", an empty value or no section leave it off.
    void pinyinSwitch_data() {
        QTest::addColumn<QString>("section");
        QTest::addColumn<bool>("on");
        QTest::newRow("1") << "[Pinyin]\nPinyin=1\n" << true;
        QTest::newRow("any case") << "[PINYIN]\npinyin=1\n" << true;
        QTest::newRow("0") << "[Pinyin]\nPinyin=0\n" << false;
        QTest::newRow("yes") << "[Pinyin]\nPinyin=yes\n" << false;
        QTest::newRow("empty") << "[Pinyin]\nPinyin=\n" << false;
        QTest::newRow("no section") << "" << false;
    }

    void pinyinSwitch() {
        QFETCH(QString, section);
        QFETCH(bool, on);
        TTestFolder folder(TTestFolder::DefaultConfig() + section);
        TdmMain dm;
        QString err;
        // PinyinSearch is expected to be set once the Main connection succeeds, so connecting Main
        // alone is enough for this check.
        QVERIFY(dm.ConnectDb(dm.SQLConn_Main, "Main", err));
        QCOMPARE(dm.PinyinSearch, on);
    }

    // A database made before some of the list indexes existed: the Login
    // window comes without waiting for them to be built, and they are made
    // after the login, in the background, while the main window is up.
    void listIndexesMadeAfterLogin() {
        TTestFolder folder;
        const QStringList dropped = {"AR_TRAN_DATE_DESC", "CB_TRAN_DATE", "IC_ITEM_ITEMNO_UPPER"};
        // Opens its own connection each time and lists which of the dropped indexes exist and are
        // active. The names come back sorted, which matches the already alphabetical order of
        // dropped.
        auto present = [&]() {
            TFbConnection conn;
            conn.Open(folder.MainDb());
            TFbTransaction tra(conn);
            TFbQuery q(tra,
                       "SELECT TRIM(RDB$INDEX_NAME) FROM RDB$INDICES WHERE RDB$INDEX_NAME "
                       "IN ('" +
                           dropped.join("', '") +
                           "') AND COALESCE(RDB$INDEX_INACTIVE, 0) = 0 "
                           "ORDER BY 1");
            QStringList names;
            for (q.Open(); !q.Eof(); q.Next()) names << q.Value(0).toString();
            return names;
        };
        {
            TFbConnection conn;
            conn.Open(folder.MainDb());
            // Each index is dropped through a separate connection, closed at the end of the block
            // before the start-up runs.
            for (const QString& index : dropped) conn.ExecuteImmediate("DROP INDEX " + index);
        }
        QCOMPARE(present(), QStringList());

        TScriptedMessages msgs;
        // The sentinel stays in place if no Login window appears, so the comparison after Start
        // then fails with a readable value.
        QStringList atLogin = {"the Login window was not shown"};
        OnNextModal([&](QWidget* w) {
            auto* dlg = qobject_cast<TfmLogin*>(w);
            QVERIFY(dlg);
            atLogin = present();
            // Clicking BitBtn1 accepts the dialog, which lets Start continue past the login.
            QTest::mouseClick(dlg->BitBtn1, Qt::LeftButton);
        });
        TStartup startup;
        QVERIFY(startup.Start());
        QCOMPARE(atLogin, QStringList());
        // The rebuild runs in the background after the login, so it must be awaited before the
        // indexes are checked again.
        startup.dmMain->WaitForBackgroundWork();
        QCOMPARE(present(), dropped);
        // After the rebuild MissingListIndexes reports none, and no message was shown at any
        // point.
        QCOMPARE(TdmMain::MissingListIndexes(startup.dmMain->SQLConn_Main), QStringList());
        QVERIFY(msgs.Shown.isEmpty());
    }
};

QTEST_MAIN(TstConfig)
#include "tst_config.moc"
