// The Deleted files dialog: which entries are listed, the total, the outcome text and
// its colour, how the run deleted, the ticked entries not deleted and why, sorting,
// closing and the layout.
#include <QAccessible>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableView>

#include "app/qt/tw_gui_skin.h"

#include "dialog_fixture.h"
#include "dialogs/qt/tw_file_model.h"
#include "dialogs/qt/tw_frm_deleted.h"

namespace {

// Collects each row's path in the model's current display order, so a test can compare the whole
// sort order in one comparison.
QStringList Names(TFrmDeleted& D) {
  QStringList Out;
  for (int R = 0; R < D.Model()->RowCount(); ++R)
    Out << QString::fromStdString(D.Model()->Entry(R).Path);
  return Out;
}

// Ticked and deleted: the two directories' files and one directory; the rest not.
std::vector<TEntrySpec> AfterARun() {
  return {{"C:\\t", 0, TW_KIND_DIRECTORY, 16, true, false},  // still held a file
          {"C:\\t\\b.tmp", 1048576, TW_KIND_FILE, 16, true, true},
          {"C:\\t\\keep.tmp", 2097152, TW_KIND_FILE, 16, false, false},
          {"C:\\t\\A.tmp", 524288, TW_KIND_FILE, 0, true, true},
          {"C:\\u", 0, TW_KIND_DIRECTORY, 18, true, true},
          {"C:\\t\\odd.tmp", 4096, TW_KIND_FILE, 0, false, true}};  // unticked: not listed
}

}  // namespace

// One TDialogEnvironment serves every test function. It is built before the first one and
// destroyed after the last.
class FrmDeletedTest : public QObject {
  Q_OBJECT
  std::unique_ptr<TDialogEnvironment> Env;

 private slots:
  void initTestCase() { Env = std::make_unique<TDialogEnvironment>(); }
  void cleanupTestCase() { Env.reset(); }

  // Checks the design of a dialog that has never been shown or filled: geometry, captions, font
  // and label formats.
  void controlsAsDesigned() {
    TFrmDeleted D;
    QCOMPARE(D.windowTitle(), QStringLiteral("Deleted files"));
    QCOMPARE(D.size(), QSize(604, 435));
    QCOMPARE(D.minimumSize(), QSize(600, 300));
    auto* View = D.findChild<QTableView*>("lvDeletedFiles");
    QVERIFY(View);
    QCOMPARE(View->pos(), QPoint(8, 25));
    QCOMPARE(View->width(), 580);
    // The list must end above the method line, so the two never overlap.
    QVERIFY(View->geometry().bottom() < D.findChild<QLabel*>("lblMethod")->y());
    QCOMPARE(View->selectionMode(), QAbstractItemView::SingleSelection);
    QCOMPARE(View->model()->columnCount(), 4);
    const QStringList Captions = {"Type", "Name", "Group", "Size (KB)"};
    const int Widths[] = {80, 315, 100, 55};
    for (int C = 0; C < 4; ++C) {
      QCOMPARE(View->model()->headerData(C, Qt::Horizontal).toString(), Captions[C]);
      QHeaderView* H = View->horizontalHeader();
      // No caption may be cut. The Name column (1) is exempt from the design width, so it alone
      // can give up space.
      QVERIFY(H->sectionSize(C) >= H->sectionSizeHint(C));
      if (C != 1) QVERIFY(H->sectionSize(C) >= Widths[C]);
    }
    // Without entries left undeleted, neither their line nor their list is there.
    QVERIFY(D.findChild<QLabel*>("lblNotDeleted")->isHidden());
    QVERIFY(D.findChild<QTableView*>("lvNotDeleted")->isHidden());
    // Only widgets whose top-level window is this dialog are checked. A child that opens its own
    // window keeps its own font.
    const qreal Points = DesignFont().pointSizeF();
    for (QWidget* W : D.findChildren<QWidget*>())
      if (W->window() == &D) QCOMPARE(W->font().pointSizeF(), Points);
    auto* Close = D.findChild<QPushButton*>("bbtnClose");
    QVERIFY(Close);
    QCOMPARE(Close->text(), QStringLiteral("&Close"));
    QCOMPARE(Close->geometry(), QRect(502, 394, 86, 25));
    QVERIFY(!Close->icon().isNull());
    auto* Caption = D.findChild<QLabel*>("lblDeletedFilesSize");
    QCOMPARE(Caption->text(), QStringLiteral("Size of deleted files:"));
    QCOMPARE(Caption->pos(), QPoint(8, 390));
    // The total sits 8 px right of its caption, wherever the caption's width puts its right edge.
    QCOMPARE(D.findChild<QLabel*>("lblSize")->x(), Caption->x() + Caption->width() + 8);
    // Plain text keeps a path that looks like markup from being rendered as markup.
    for (QLabel* L : D.findChildren<QLabel*>()) QCOMPARE(L->textFormat(), Qt::PlainText);
  }

  // A cancelled run changes the outcome text and turns its background red. A completed run keeps
  // the dialog's window colour.
  void listsOnlyTickedAndDeleted_data() {
    QTest::addColumn<bool>("canceled");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("red");
    QTest::newRow("completed") << false << "Following files have been successfully deleted."
                               << false;
    QTest::newRow("cancelled") << true << "Following files have been already deleted." << true;
  }
  // The checks are handed to WhileModal before ShowDeletedFiles is called, so they inspect the
  // dialog only while that call shows it.
  void listsOnlyTickedAndDeleted() {
    QFETCH(bool, canceled);
    QFETCH(QString, text);
    QFETCH(bool, red);
    TTestList L(AfterARun());
    TFrmDeleted D;
    WhileModal(&D, [&] {
      QCOMPARE(Names(D), QStringList({"C:\\t\\A.tmp", "C:\\t\\b.tmp", "C:\\u"}));
      QCOMPARE(D.DeletedTotal(), int64_t(1572864));
      QCOMPARE(D.findChild<QLabel*>("lblSize")->text(), QStringLiteral("1.5 MB"));
      auto* Outcome = D.findChild<QLabel*>("lblDeletedFiles");
      QCOMPARE(Outcome->text(), text);
      QVERIFY(Outcome->autoFillBackground());
      const QColor Back = Outcome->palette().color(QPalette::Window);
      if (red)
        QCOMPARE(Back, QColor(255, 0, 0));
      else
        QCOMPARE(Back, D.palette().color(QPalette::Window));
      auto* View = D.findChild<QTableView*>("lvDeletedFiles");
      QCOMPARE(View->model()->index(2, 0).data().toString(), QStringLiteral("Directory"));
      QCOMPARE(View->model()->index(2, 2).data().toString(), QStringLiteral("Recycle Bin"));
      // Row 1 is b.tmp: 1048576 bytes / 1024 = 1024 KB, right-aligned like a number.
      QCOMPARE(View->model()->index(1, 3).data().toString(), QStringLiteral("1024"));
      QCOMPARE(View->model()->index(1, 3).data(Qt::TextAlignmentRole).toInt(),
               int(Qt::AlignRight | Qt::AlignVCenter));
      // The deleted list has no tick boxes, so the check-state role is empty.
      QVERIFY(!View->model()->index(0, 0).data(Qt::CheckStateRole).isValid());
    });
    D.ShowDeletedFiles(L.Get(), canceled);
    // Once the showing ends the model is emptied, so no rows are held between runs.
    QCOMPARE(D.Model()->RowCount(), 0);
  }

  // The same dialog shows a cancelled run and then a completed one. The red from the first run
  // must not carry over. The empty first callback only lets the cancelled showing end.
  void cancelledThenCompletedResetsTheColour() {
    TTestList L(AfterARun());
    TFrmDeleted D;
    WhileModal(&D, [] {});
    D.ShowDeletedFiles(L.Get(), true);
    WhileModal(&D, [&] {
      auto* Outcome = D.findChild<QLabel*>("lblDeletedFiles");
      QCOMPARE(Outcome->palette().color(QPalette::Window), D.palette().color(QPalette::Window));
    });
    D.ShowDeletedFiles(L.Get(), false);
  }

  // A ticked entry that was not deleted gives an empty list and a total of "0 MB", not a blank
  // label.
  void nothingDeleted() {
    TTestList L({{"C:\\a", 10, TW_KIND_FILE, 0, true, false}});
    TFrmDeleted D;
    WhileModal(&D, [&] {
      QCOMPARE(D.Model()->RowCount(), 0);
      QCOMPARE(D.findChild<QLabel*>("lblSize")->text(), QStringLiteral("0 MB"));
    });
    D.ShowDeletedFiles(L.Get(), false);
  }

  void sorting_data() {
    QTest::addColumn<QList<int>>("clicks");
    QTest::addColumn<QStringList>("expected");
    const QString A = "C:\\t\\A.tmp", B = "C:\\t\\b.tmp", U = "C:\\u";
    QTest::newRow("opened by Name ascending") << QList<int>{} << QStringList{A, B, U};
    QTest::newRow("first click descending") << QList<int>{1} << QStringList{U, B, A};
    QTest::newRow("size descending") << QList<int>{3} << QStringList{B, A, U};
    QTest::newRow("size then type") << QList<int>{3, 0} << QStringList{U, B, A};
  }
  void sorting() {
    QFETCH(QList<int>, clicks);
    QFETCH(QStringList, expected);
    TTestList L(AfterARun());
    TFrmDeleted D;
    WhileModal(&D, [&] {
      QHeaderView* H = D.findChild<QTableView*>("lvDeletedFiles")->horizontalHeader();
      // Each click lands 5 px inside the section's left edge, at half the header's height.
      for (int C : clicks)
        QTest::mouseClick(H->viewport(), Qt::LeftButton, {},
                          QPoint(H->sectionViewportPosition(C) + 5, H->height() / 2));
      QCOMPARE(Names(D), expected);
      QCOMPARE(D.SortDescending(), clicks.size() % 2 == 0);
    });
    D.ShowDeletedFiles(L.Get(), false);
  }

  // Both the Close button and the window's own close must end the modal showing.
  void closes_data() {
    QTest::addColumn<bool>("button");
    QTest::newRow("Close button") << true;
    QTest::newRow("window's close button") << false;
  }
  void closes() {
    QFETCH(bool, button);
    TTestList L(AfterARun());
    TFrmDeleted D;
    bool Closed = false;
    WhileModal(
        &D,
        [&] {
          if (button)
            QTest::mouseClick(D.findChild<QPushButton*>("bbtnClose"), Qt::LeftButton);
          else
            D.close();
          // Visibility is read at once, inside the showing. The result is checked only after
          // ShowDeletedFiles returns.
          Closed = !D.isVisible();
        },
        [&] { D.reject(); });
    D.ShowDeletedFiles(L.Get(), false);
    QVERIFY(Closed);
  }

  // A run in which ticked entries stayed says so beside the Part's texts, in red, and lists
  // them with why; entries a cancel left untried are not among them.
  void entriesNotDeleted() {
    std::vector<TEntrySpec> Specs = AfterARun();
    // Both extra files are ticked but not deleted. Only busy.tmp gets a Failure below, so
    // untried.tmp counts as left untried by a cancel.
    Specs.push_back({"C:\\busy.tmp", 2048, TW_KIND_FILE, 0, true, false});
    Specs.push_back({"C:\\untried.tmp", 2048, TW_KIND_FILE, 0, true, false});
    TTestList L(Specs);
    // Item 0 is C:\t. The index size - 2 is C:\busy.tmp, the second-to-last spec.
    L->Items(0).Failure = TTWFailure::NotEmpty;  // C:\t, which still held a file
    L->Items(static_cast<int>(Specs.size()) - 2).Failure = TTWFailure::InUse;
    TFrmDeleted D;
    WhileModal(&D, [&] {
      auto* Line = D.findChild<QLabel*>("lblNotDeleted");
      auto* List = D.findChild<QTableView*>("lvNotDeleted");
      auto* Deleted = D.findChild<QTableView*>("lvDeletedFiles");
      QVERIFY(Line->isVisible() && List->isVisible());
      // Two entries carry a Failure: C:\t and C:\busy.tmp. The count excludes untried.tmp.
      QCOMPARE(Line->text(), QStringLiteral("2 ticked entries could not be deleted."));
      QCOMPARE(Line->palette().color(QPalette::Window), QColor(255, 0, 0));
      QCOMPARE(Line->textFormat(), Qt::PlainText);
      // The Part's list and texts stay.
      QCOMPARE(D.findChild<QLabel*>("lblDeletedFiles")->text(),
               QStringLiteral("Following files have been successfully deleted."));
      QCOMPARE(Deleted->model()->rowCount(), 3);
      QVERIFY(Deleted->geometry().bottom() < Line->y());
      QVERIFY(Line->geometry().bottom() < List->y());
      QCOMPARE(List->model()->columnCount(), 5);
      QCOMPARE(List->model()->headerData(4, Qt::Horizontal).toString(), QStringLiteral("Reason"));
      QCOMPARE(List->model()->rowCount(), 2);
      // C:\busy.tmp comes before C:\t because 'b' sorts before 't'.
      QCOMPARE(List->model()->index(0, 1).data().toString(), QStringLiteral("C:\\busy.tmp"));
      QCOMPARE(List->model()->index(0, 4).data().toString(),
               QStringLiteral("in use by another program"));
      QCOMPARE(List->model()->index(1, 1).data().toString(), QStringLiteral("C:\\t"));
      QCOMPARE(List->model()->index(1, 4).data().toString(), QStringLiteral("folder not empty"));
      // The list is named by its line for a screen reader.
      QCOMPARE(QAccessible::queryAccessibleInterface(List)->text(QAccessible::Name), Line->text());
      QCOMPARE(QAccessible::queryAccessibleInterface(Deleted)->text(QAccessible::Name),
               QStringLiteral("Following files have been successfully deleted."));
      QCOMPARE(D.findChild<QLabel*>("lblMethod")->text(),
               QStringLiteral("Moved to the recycle bin."));
      QCOMPARE(D.findChild<QLabel*>("lblCount")->text(), QStringLiteral("3 entries"));
    });
    // The third argument chooses the method text: 1 reads as moved to the recycle bin, 0 as
    // deleted permanently. "3 entries" counts the deleted list.
    D.ShowDeletedFiles(L.Get(), false, 1);
    // The next run, without failures, has neither.
    TTestList Clean({{"C:\\a", 1, TW_KIND_FILE, 0, true, true}});
    WhileModal(&D, [&] {
      QVERIFY(D.findChild<QLabel*>("lblNotDeleted")->isHidden());
      QVERIFY(D.findChild<QTableView*>("lvNotDeleted")->isHidden());
      QCOMPARE(D.findChild<QLabel*>("lblMethod")->text(),
               QStringLiteral("Deleted permanently, not moved to the recycle bin."));
      QCOMPARE(D.findChild<QLabel*>("lblCount")->text(), QStringLiteral("1 entry"));
    });
    D.ShowDeletedFiles(Clean.Get(), false, 0);
  }

  // A resize to 10x10 is clamped to the 600x300 minimum. QTRY waits until the new size has been
  // applied.
  void resizing() {
    TTestList L(AfterARun());
    TFrmDeleted D;
    WhileModal(&D, [&] {
      D.resize(10, 10);
      QTRY_COMPARE(D.size(), QSize(600, 300));
      D.resize(900, 700);
      QTRY_COMPARE(D.size(), QSize(900, 700));
      const QRect List = D.findChild<QTableView*>("lvDeletedFiles")->geometry();
      QCOMPARE(List.topLeft(), QPoint(8, 25));
      // The design's 604-px width leaves 16 px right of the 580-px list, so 900 - 8 - 16 = 876.
      QCOMPARE(List.width(), 876);
      QVERIFY(List.height() > 550);
      // Anchored bottom-right: 604 - 502 = 102 from the right, and 435 - 394 = 41 from the bottom,
      // give 798 and 659.
      QCOMPARE(D.findChild<QPushButton*>("bbtnClose")->pos(), QPoint(798, 659));
      // The caption keeps 435 - 390 = 45 px from the bottom: 700 - 45 = 655.
      QCOMPARE(D.findChild<QLabel*>("lblDeletedFilesSize")->pos(), QPoint(8, 655));
    });
    D.ShowDeletedFiles(L.Get(), false);
  }
};

QTEST_MAIN(FrmDeletedTest)
#include "frm_deleted_qtest.moc"
