// The table model of both lists under QAbstractItemModelTester, through fills, sorts,
// tick changes and clearing; and the display form of names.
#include <QAbstractItemModelTester>

#include "dialog_fixture.h"
#include "dialogs/qt/tw_file_model.h"
#include "dialogs/tw_file_rows.h"

// Env is built once for the whole run and provides the Helper that the sorts use.
class FileModelTest : public QObject {
  Q_OBJECT
  std::unique_ptr<TDialogEnvironment> Env;

 private slots:
  void initTestCase() { Env = std::make_unique<TDialogEnvironment>(); }
  void cleanupTestCase() { Env.reset(); }

  void passesTheModelTester_data() {
    QTest::addColumn<bool>("select");
    QTest::newRow("found files") << true;
    QTest::newRow("deleted files") << false;
  }
  // The tester checks the model's signals on every change below; the Select layout has a leading
  // tick column, so its name and size columns sit one to the right of the Deleted layout's.
  void passesTheModelTester() {
    QFETCH(bool, select);
    TTestList L({{"C:\\b", 2048, TW_KIND_FILE, 0, true, true},
                 {"C:\\a", 1024, TW_KIND_DIRECTORY, 3, false, true},
                 {"C:\\c", 0, TW_KIND_FILE, 20, true, true}});
    TTWFileRows Rows(select ? TTWRowsLayout::Select : TTWRowsLayout::Deleted);
    TTWFileListModel M(Rows);
    QAbstractItemModelTester Tester(&M, QAbstractItemModelTester::FailureReportingMode::QtTest);
    M.SetHeaders({"1", "2", "3", "4", "5"});
    Rows.SetRows(L.Get(), {0, 1, 2});
    QCOMPARE(M.rowCount(), 3);
    QCOMPARE(M.columnCount(), select ? 5 : 4);
    // The persistent index follows its entry: sorting by name puts C:\a first and moves C:\b from
    // row 0 to row 1.
    QPersistentModelIndex Kept = M.index(0, 1);  // the entry C:\b
    const int Name = select ? 2 : 1;
    Rows.Sort(Name, [&](const TTWListRow& A, const TTWListRow& B) {
      return Helper->CompareItems(A, B, Name, TW_COLUMN_TEXT, false);
    });
    QCOMPARE(M.index(0, Name).data().toString(), QStringLiteral("C:\\a"));
    QCOMPARE(Kept.row(), 1);
    QCOMPARE(Rows.Entry(Kept.row()).Path.str(), std::string("C:\\b"));
    const int Size = select ? 4 : 3;
    Rows.Sort(Size, [&](const TTWListRow& A, const TTWListRow& B) {
      return Helper->CompareItems(A, B, Size, TW_COLUMN_NUMBER, true);
    });
    QCOMPARE(M.index(0, Size).data().toString(), QStringLiteral("2"));
    // SubItems holds one entry fewer than the model has columns.
    QCOMPARE(Rows.ListRow(0).SubItems.size(), size_t(select ? 4 : 3));
    if (select) {
      // A tick through the view goes into the entry; the view hears of each change.
      QSignalSpy Changed(&M, &QAbstractItemModel::dataChanged);
      QVERIFY(M.setData(M.index(1, 0), Qt::Checked, Qt::CheckStateRole));
      QVERIFY(M.setData(M.index(1, 0), Qt::Checked, Qt::CheckStateRole));
      // The second setData asks for the tick already set, so it succeeds without another
      // dataChanged.
      QCOMPARE(Changed.count(), 1);
      QVERIFY(Rows.Entry(1).Checked);
      QCOMPARE(M.index(1, 0).data(Qt::CheckStateRole).toInt(), int(Qt::Checked));
      // Column 1 holds no tick, so setData there is refused.
      QVERIFY(!M.setData(M.index(2, 1), Qt::Checked, Qt::CheckStateRole));
      int Last = -1;
      // After the size sort, row 1 is the 1024-byte entry, now ticked along with the 2048- and
      // 0-byte ones, so unticking all returns minus their sum; a second call changes nothing,
      // returns 0, keeps Last at -1 and sends no signal.
      QCOMPARE(Rows.SetAllTicks(false, Last), int64_t(-(2048 + 1024 + 0)));
      QCOMPARE(Changed.count(), 2);
      QCOMPARE(Rows.SetAllTicks(false, Last), int64_t(0));
      QCOMPARE(Last, -1);
      QCOMPARE(Changed.count(), 2);
      // With a handler, the window decides what a tick does.
      QList<int> Asked;
      // With a handler set, setData passes the row and the wanted tick to it and leaves the entry
      // unticked.
      M.SetTickHandler([&](int Row, bool Ticked) { Asked << Row << Ticked; });
      QVERIFY(M.setData(M.index(2, 0), Qt::Checked, Qt::CheckStateRole));
      QCOMPARE(Asked, (QList<int>{2, 1}));
      QVERIFY(!Rows.Entry(2).Checked);
    } else {
      // The Deleted layout offers no checkable column.
      QVERIFY(!(M.flags(M.index(0, 0)) & Qt::ItemIsUserCheckable));
      QVERIFY(!M.setData(M.index(0, 0), Qt::Checked, Qt::CheckStateRole));
    }
    Rows.Clear();
    QCOMPARE(M.rowCount(), 0);
  }

  void displayText_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("shown");
    QTest::newRow("plain") << QByteArray("C:\\a.tmp") << QStringLiteral("C:\\a.tmp");
    QTest::newRow("utf-8") << QByteArray("C:\\\xc3\xa9") << QStringLiteral("C:\\\u00e9");
    QTest::newRow("invalid byte") << QByteArray("a\xff") << QStringLiteral("a\ufffd");
    QTest::newRow("truncated sequence") << QByteArray("a\xc3") << QStringLiteral("a\ufffd");
    QTest::newRow("controls") << QByteArray("a\nb\x7f") << QStringLiteral("a\u240ab\u2421");
    QTest::newRow("markup stays text") << QByteArray("<b>&amp;") << QStringLiteral("<b>&amp;");
    QTest::newRow("bidirectional control")
        << QByteArray("rtl\xe2\x80\xaegnp.tmp") << QStringLiteral("rtl\\u202egnp.tmp");
    QTest::newRow("zero width") << QByteArray("a\xe2\x80\x8b") << QStringLiteral("a\\u200b");
  }
  void displayText() {
    QFETCH(QByteArray, bytes);
    QFETCH(QString, shown);
    QCOMPARE(TWDisplayText(bytes.toStdString()), shown);
  }
};

QTEST_MAIN(FileModelTest)
#include "file_model_qtest.moc"
