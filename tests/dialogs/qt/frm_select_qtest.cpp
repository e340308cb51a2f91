// The Found files dialog: sorting, ticks and their total, Space, Return, the buttons, the
// close results, the filter, group ticks, Properties, the containing folder, the saved
// list, the texts, the layout, and a list of 100,000 entries.
#include <QAccessible>
#include <QAction>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QTextDocument>

#include "app/qt/tw_gui_skin.h"

#include <QApplication>

#include "dialog_fixture.h"
#include "dialogs/qt/tw_file_model.h"
#include "dialogs/qt/tw_frm_properties.h"
#include "dialogs/qt/tw_frm_select.h"

namespace {

// The expected orders and paths below are built from these constants. kZ's capital and kE's
// non-ASCII bytes drive the byte-order cases.
const std::string kA = "C:\\a";
const std::string kZ = "C:\\Z";
const std::string kB = "C:\\b";
const std::string kE = "C:\\\xc3\xa9";

// Sizes in KB: a 1024, Z 512, b 0, é 3072; Z and b arrive ticked.
std::vector<TEntrySpec> FourEntries() {
  // The fourth value is the group. Z and b start ticked, so the opening total is 524288 + 0 =
  // 524288 bytes, 0.5 MB.
  return {{kA, 1048576, TW_KIND_FILE, 0, false},
          {kZ, 524288, TW_KIND_DIRECTORY, 16, true},
          {kB, 0, TW_KIND_FILE, 1, true},
          {kE, 3145728, TW_KIND_FILE, 18, false}};
}

// Reads the Name column's shown text, not the raw path, so sort checks compare what the user sees.
QStringList Names(TFrmSelect& D) {
  QStringList Out;
  for (int R = 0; R < D.Model()->RowCount(); ++R)
    Out << QString::fromStdString(D.Model()->ColumnText(R, 2));
  return Out;
}

// Linear search. Returns -1 when no row holds the path.
int RowOf(TFrmSelect& D, const std::string& Path) {
  for (int R = 0; R < D.Model()->RowCount(); ++R)
    if (D.Model()->Entry(R).Path == Path) return R;
  return -1;
}

// Sums ticked sizes straight from the list, independent of the dialog. Tests use it to confirm the
// ticks were written back.
int64_t TickedSum(TTWFileList* L) {
  int64_t S = 0;
  for (int I = 0; I < L->Count(); ++I)
    if (L->Items(I).Checked) S += L->Items(I).Size;
  return S;
}

// Clicks the middle of the column's section, whatever its current width.
void ClickHeader(QTableView* View, int Column) {
  QHeaderView* H = View->horizontalHeader();
  QTest::mouseClick(
      H->viewport(), Qt::LeftButton, {},
      QPoint(H->sectionViewportPosition(Column) + H->sectionSize(Column) / 2, H->height() / 2));
}

QString Q(const std::string& S) {
  return QString::fromStdString(S);
}

}  // namespace

class FrmSelectTest : public QObject {
  Q_OBJECT
  std::unique_ptr<TDialogEnvironment> Env;

 private slots:
  void initTestCase() { Env = std::make_unique<TDialogEnvironment>(); }
  void cleanupTestCase() { Env.reset(); }
  // Clears the fake platform's records between test functions. Answers goes back to true, so only
  // tests that set it false reach the fallbacks.
  void init() {
    Env->Platform.Shown.clear();
    Env->Platform.Folders.clear();
    Env->Platform.Answers = true;
    Env->Platform.Objects.clear();
  }

  void controlsAsDesigned() {
    TFrmSelect D;
    QCOMPARE(D.windowTitle(), QStringLiteral("Found files"));
    QCOMPARE(D.size(), QSize(637, 435));
    QCOMPARE(D.minimumSize(), QSize(600, 300));
    auto* View = D.findChild<QTableView*>("lvSelectFiles");
    QVERIFY(View);
    // The list keeps the design's left edge and width and takes the height the lines
    // above and below it leave.
    QCOMPARE(View->x(), 8);
    QCOMPARE(View->width(), 613);
    auto* Filter = D.findChild<QLineEdit*>("edtFilter");
    auto* Method = D.findChild<QLabel*>("lblMethod");
    QVERIFY(Filter && Method);
    QVERIFY(View->y() > Filter->geometry().bottom());
    QVERIFY(View->geometry().bottom() < Method->y());
    QVERIFY(View->height() > 250);
    const QStringList Captions = {"Delete", "Type", "Name", "Group", "Size (KB)"};
    const int Widths[] = {60, 60, 305, 100, 55};
    QHeaderView* H = View->horizontalHeader();
    int Total = 0;
    for (int C = 0; C < 5; ++C) {
      QCOMPARE(View->model()->headerData(C, Qt::Horizontal).toString(), Captions[C]);
      // No caption is cut: a column is as wide as the design's or as its caption needs.
      QVERIFY2(H->sectionSize(C) >= H->sectionSizeHint(C), qPrintable(Captions[C]));
      // The Name column (2) is exempt from the design width; it absorbs what the wider captions
      // take.
      if (C != 2) QVERIFY(H->sectionSize(C) >= Widths[C]);
      Total += H->sectionSize(C);
    }
    // The path column gives up what the others took: the row still fits the list.
    QVERIFY(Total <= 60 + 60 + 305 + 100 + 55 || H->sectionSize(2) == 150);
    QCOMPARE(View->selectionMode(), QAbstractItemView::ExtendedSelection);
    QCOMPARE(View->selectionBehavior(), QAbstractItemView::SelectRows);
    QCOMPARE(View->editTriggers(), QAbstractItemView::NoEditTriggers);
    // Each button's name, text and exact design rectangle.
    const struct {
      const char* Name;
      const char* Text;
      QRect Geometry;
    } Buttons[] = {{"btnEnableAll", "Enable all", {365, 394, 80, 25}},
                   {"btnDisableAll", "Disable all", {453, 394, 80, 25}},
                   {"btnNext", "Next", {541, 394, 80, 25}}};
    for (const auto& B : Buttons) {
      auto* W = D.findChild<QPushButton*>(B.Name);
      QVERIFY2(W, B.Name);
      QCOMPARE(W->text(), QString::fromLatin1(B.Text));
      QCOMPARE(W->geometry(), B.Geometry);
    }
    auto* Ticked = D.findChild<QLabel*>("lblTickedFiles");
    QVERIFY(Ticked);
    QCOMPARE(Ticked->pos(), QPoint(8, 8));
    QVERIFY(Ticked->wordWrap());
    auto* SizeCaption = D.findChild<QLabel*>("lblTickedFilesSize");
    auto* Size = D.findChild<QLabel*>("lblSize");
    QVERIFY(SizeCaption && Size);
    QCOMPARE(SizeCaption->text(), QStringLiteral("Size of ticked files:"));
    QCOMPARE(SizeCaption->pos(), QPoint(8, 390));
    QCOMPARE(Size->x(), SizeCaption->x() + SizeCaption->width() + 8);
    for (QLabel* L : D.findChildren<QLabel*>()) QCOMPARE(L->textFormat(), Qt::PlainText);
    const struct {
      const char* Name;
      const char* Text;
    } Items[] = {{"piProperties", "Properties"},
                 {"piOpenFolder", "Open containing folder"},
                 {"piTickGroup", "Tick group"},
                 {"piUntickGroup", "Untick group"},
                 {"piSaveList", "Save list as…"}};
    for (const auto& I : Items) {
      auto* Item = D.findChild<QAction*>(I.Name);
      QVERIFY2(Item, I.Name);
      QCOMPARE(Item->text(), QString::fromUtf8(I.Text));
    }
    QCOMPARE(D.findChild<QAction*>("piTickGroup")->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_G));
    QCOMPARE(D.findChild<QAction*>("piUntickGroup")->shortcut(),
             QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_G));
    QVERIFY(D.findChild<QMenu*>("pmFiles"));

    // The design font, as Options and About have it, and no caption made smaller.
    const qreal Points = DesignFont().pointSizeF();
    for (QWidget* W : D.findChildren<QWidget*>())
      if (W->window() == &D) QCOMPARE(W->font().pointSizeF(), Points);

    // Every control a user meets has a name for a screen reader.
    for (const char* Name : {"edtFilter", "lvSelectFiles", "btnEnableAll", "btnDisableAll",
                             "btnNext", "lblCount", "lblMethod", "lblTickedFiles"}) {
      auto* W = D.findChild<QWidget*>(Name);
      QVERIFY2(W, Name);
      QAccessibleInterface* Iface = QAccessible::queryAccessibleInterface(W);
      QVERIFY2(Iface, Name);
      // A label with no text yet has nothing to name, so only its interface is required.
      if (qobject_cast<QLabel*>(W) && qobject_cast<QLabel*>(W)->text().isEmpty()) continue;
      QVERIFY2(!Iface->text(QAccessible::Name).isEmpty(), Name);
    }
    QCOMPARE(QAccessible::queryAccessibleInterface(Filter)->text(QAccessible::Name),
             QStringLiteral("Filter:"));
    // The list is named by the heading over it.
    QCOMPARE(QAccessible::queryAccessibleInterface(View)->text(QAccessible::Name), Ticked->text());

    // Tab order: filter, list, Enable all, Disable all, Next.
    QStringList Order;
    // Walks the focus chain once round from the filter. It records only tab-focusable widgets in
    // this window.
    QWidget* W = Filter;
    do {
      if ((W->focusPolicy() & Qt::TabFocus) && W->window() == &D) Order << W->objectName();
      W = W->nextInFocusChain();
    } while (W != Filter);
    QCOMPARE(Order, QStringList({"edtFilter", "lvSelectFiles", "btnEnableAll", "btnDisableAll",
                                 "btnNext"}));
  }

  // What Next will do, above it, and the entries counted.
  void methodAndCount_data() {
    QTest::addColumn<int>("method");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("bold");
    // Method 0 is permanent, 1 is the recycle bin, 2 is shred. Only the irreversible ones, 0 and
    // 2, are bold.
    QTest::newRow("permanent")
        << 0 << "Next deletes the ticked entries permanently: they do not go to the recycle bin."
        << true;
    QTest::newRow("recycle bin") << 1 << "Next moves the ticked entries to the recycle bin."
                                 << false;
    QTest::newRow("shred")
        << 2 << "Next shreds the ticked files: overwrites them, then deletes them permanently."
        << true;
  }
  void methodAndCount() {
    QFETCH(int, method);
    QFETCH(QString, text);
    QFETCH(bool, bold);
    TTestList L(FourEntries());
    TFrmSelect D;
    WhileModal(&D, [&] {
      auto* Method = D.findChild<QLabel*>("lblMethod");
      QCOMPARE(Method->text(), text);
      QCOMPARE(Method->font().bold(), bold);
      QVERIFY(Method->isVisible());
      // Above Next, and ending where it ends.
      auto* Next = D.findChild<QPushButton*>("btnNext");
      QVERIFY(Method->geometry().bottom() < Next->y());
      // The method text ends flush with Next's right edge.
      QCOMPARE(Method->geometry().right(), Next->geometry().right());
      QCOMPARE(D.findChild<QLabel*>("lblCount")->text(), QStringLiteral("4 entries"));
    });
    D.SelectFiles(L.Get(), static_cast<uint8_t>(method));
  }

  void sorting_data() {
    QTest::addColumn<QList<int>>("clicks");
    QTest::addColumn<QStringList>("expected");
    const QString A = Q(kA), Z = Q(kZ), B = Q(kB), E = Q(kE);
    // Text is compared by bytes: "Z" (0x5A) before "a", and é (0xC3 ...) last.
    QTest::newRow("opened by Name ascending") << QList<int>{} << QStringList{Z, A, B, E};
    QTest::newRow("first click descending") << QList<int>{2} << QStringList{E, B, A, Z};
    QTest::newRow("second click ascending") << QList<int>{2, 2} << QStringList{Z, A, B, E};
    // By size: é 3072 KB, a 1024, Z 512, b 0.
    QTest::newRow("size descending") << QList<int>{4} << QStringList{E, A, Z, B};
    // The number 512 sorts below 1024, which a text comparison would not do.
    QTest::newRow("size ascending by number") << QList<int>{4, 4} << QStringList{B, Z, A, E};
    // The second click ascends even on a new column, so Name then Size sorts by size ascending.
    QTest::newRow("direction alternates across columns")
        << QList<int>{2, 4} << QStringList{B, Z, A, E};
    // Ascending Delete puts the ticked rows, b and Z, before the unticked é and a.
    QTest::newRow("delete ascending, ticked first") << QList<int>{2, 0} << QStringList{B, Z, E, A};
    QTest::newRow("delete descending, unticked first") << QList<int>{0} << QStringList{A, E, Z, B};
    QTest::newRow("type descending") << QList<int>{1} << QStringList{A, B, E, Z};
    QTest::newRow("group descending") << QList<int>{3} << QStringList{Z, A, E, B};
  }
  void sorting() {
    QFETCH(QList<int>, clicks);
    QFETCH(QStringList, expected);
    TTestList L(FourEntries());
    TFrmSelect D;
    WhileModal(&D, [&] {
      auto* View = D.findChild<QTableView*>("lvSelectFiles");
      for (int C : clicks) ClickHeader(View, C);
      QCOMPARE(Names(D), expected);
      // The sort column is the last one clicked, and Name (2) when nothing was clicked.
      QCOMPARE(D.SortColumn(), clicks.isEmpty() ? 2 : clicks.back());
      QCOMPARE(D.SortDescending(), clicks.size() % 2 == 0);
    });
    // Next is never pressed here, so SelectFiles returns false, as Escape and close do in
    // results().
    QVERIFY(!D.SelectFiles(L.Get()));
  }

  // Each action is a verb followed by paths. Ticking a adds 1048576 to 524288, giving 1.5 MB.
  // Enable all gives 1048576 + 524288 + 0 + 3145728 = 4718592, which is 4.5 MB.
  void ticksAndTotal_data() {
    QTest::addColumn<QStringList>("actions");
    QTest::addColumn<qint64>("total");
    QTest::addColumn<QString>("label");
    const QString A = Q(kA), Z = Q(kZ), E = Q(kE);
    QTest::newRow("opened") << QStringList{} << qint64(524288) << "0.5 MB";
    QTest::newRow("tick") << QStringList{"tick " + A} << qint64(1572864) << "1.5 MB";
    QTest::newRow("untick and tick again")
        << QStringList{"untick " + Z, "tick " + Z} << qint64(524288) << "0.5 MB";
    QTest::newRow("tick an already ticked row")
        << QStringList{"tick " + Z} << qint64(524288) << "0.5 MB";
    QTest::newRow("enable all twice")
        << QStringList{"enable", "enable"} << qint64(4718592) << "4.5 MB";
    QTest::newRow("disable all") << QStringList{"disable"} << qint64(0) << "0 MB";
    // Space flips each selected row: a on, Z off, é on. With b still ticked at 0 bytes, that is
    // 1048576 + 3145728 = 4194304, 4 MB.
    QTest::newRow("space flips every selected row")
        << QStringList{"space " + A + " " + Z + " " + E} << qint64(4194304) << "4 MB";
    QTest::newRow("space twice restores")
        << QStringList{"space " + A + " " + Z + " " + E, "space " + A + " " + Z + " " + E}
        << qint64(524288) << "0.5 MB";
    // The focused row is not flipped a second time by the list itself.
    QTest::newRow("space with one selected")
        << QStringList{"space " + A} << qint64(1572864) << "1.5 MB";
    QTest::newRow("space with nothing selected")
        << QStringList{"space"} << qint64(524288) << "0.5 MB";
  }
  void ticksAndTotal() {
    QFETCH(QStringList, actions);
    QFETCH(qint64, total);
    QFETCH(QString, label);
    TTestList L(FourEntries());
    TFrmSelect D;
    WhileModal(&D, [&] {
      auto* View = D.findChild<QTableView*>("lvSelectFiles");
      QAbstractItemModel* M = View->model();
      for (const QString& Action : actions) {
        QStringList Words = Action.split(' ');
        const QString Verb = Words.takeFirst();
        if (Verb == "tick" || Verb == "untick") {
          const int Row = RowOf(D, Words[0].toStdString());
          QVERIFY(M->setData(M->index(Row, 0), Verb == "tick" ? Qt::Checked : Qt::Unchecked,
                             Qt::CheckStateRole));
        } else if (Verb == "enable" || Verb == "disable") {
          QTest::mouseClick(
              D.findChild<QPushButton*>(Verb == "enable" ? "btnEnableAll" : "btnDisableAll"),
              Qt::LeftButton);
        } else if (Verb == "space") {
          View->clearSelection();
          // The current index is moved to row 0 and then deselected, so only the named rows end up
          // selected. The last named row becomes current.
          View->setCurrentIndex(M->index(0, 0));
          View->clearSelection();
          for (const QString& Name : Words) {
            const int Row = RowOf(D, Name.toStdString());
            View->selectionModel()->setCurrentIndex(
                M->index(Row, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
          }
          QTest::keyClick(View, Qt::Key_Space);
        }
      }
      // The dialog's total, the list's own ticks and the shown label must all agree.
      QCOMPARE(D.TickedTotal(), total);
      QCOMPARE(TickedSum(L.Get()), total);
      QCOMPARE(D.findChild<QLabel*>("lblSize")->text(), label);
      // Each row's check box must match its entry's Checked flag.
      for (int R = 0; R < D.Model()->RowCount(); ++R)
        QCOMPARE(M->index(R, 0).data(Qt::CheckStateRole).toInt() == Qt::Checked,
                 D.Model()->Entry(R).Checked);
    });
    D.SelectFiles(L.Get());
  }

  void results_data() {
    QTest::addColumn<QString>("how");
    QTest::addColumn<bool>("result");
    QTest::newRow("Next") << "next" << true;
    QTest::newRow("close button") << "close" << false;
    QTest::newRow("Escape") << "escape" << false;
  }
  // Only Next makes SelectFiles return true. Close and Escape both return false.
  void results() {
    QFETCH(QString, how);
    QFETCH(bool, result);
    TTestList L(FourEntries());
    TFrmSelect D;
    WhileModal(&D, [&] {
      if (how == "next")
        QTest::mouseClick(D.findChild<QPushButton*>("btnNext"), Qt::LeftButton);
      else if (how == "close")
        D.close();
      else
        QTest::keyClick(D.findChild<QTableView*>("lvSelectFiles"), Qt::Key_Escape);
    });
    QCOMPARE(D.SelectFiles(L.Get()), result);
    // After any way of closing, the model is emptied. The list keeps Z and b ticked: 524288 bytes.
    QCOMPARE(D.Model()->RowCount(), 0);
    // The entries keep their ticks.
    QCOMPARE(TickedSum(L.Get()), int64_t(524288));
  }

  // An empty list still shows "0 MB", and Next still returns true.
  void emptyListStillContinues() {
    TTestList L({});
    TFrmSelect D;
    WhileModal(&D, [&] {
      QCOMPARE(D.findChild<QLabel*>("lblSize")->text(), QStringLiteral("0 MB"));
      QTest::mouseClick(D.findChild<QPushButton*>("btnNext"), Qt::LeftButton);
    });
    QVERIFY(D.SelectFiles(L.Get()));
  }

  // Return presses the push button that has the focus, Next included; in the list or the
  // filter it presses none.
  void returnKey_data() {
    QTest::addColumn<QString>("focus");
    QTest::addColumn<bool>("closes");
    QTest::addColumn<qint64>("total");
    QTest::newRow("list") << "lvSelectFiles" << false << qint64(524288);
    QTest::newRow("filter") << "edtFilter" << false << qint64(524288);
    QTest::newRow("Enable all") << "btnEnableAll" << false << qint64(4718592);
    QTest::newRow("Disable all") << "btnDisableAll" << false << qint64(0);
    QTest::newRow("Next") << "btnNext" << true << qint64(524288);
  }
  // Both Return and Enter are sent. Enable all twice is idempotent, so its total stays 4718592.
  void returnKey() {
    QFETCH(QString, focus);
    QFETCH(bool, closes);
    QFETCH(qint64, total);
    TTestList L(FourEntries());
    TFrmSelect D;
    bool Closed = false;
    WhileModal(&D, [&] {
      auto* W = D.findChild<QWidget*>(focus);
      W->setFocus();
      QTRY_VERIFY(W->hasFocus());
      QTest::keyClick(W, Qt::Key_Return);
      QTest::keyClick(W, Qt::Key_Enter);
      Closed = !D.isVisible();
      QCOMPARE(D.TickedTotal(), total);
    });
    QCOMPARE(D.SelectFiles(L.Get()), closes);
    QCOMPARE(Closed, closes);
  }

  // The first row is current and selected when the list opens: the first Space ticks it.
  void firstSpaceTicksTheFirstRow() {
    TTestList L(FourEntries());
    TFrmSelect D;
    WhileModal(&D, [&] {
      auto* View = D.findChild<QTableView*>("lvSelectFiles");
      QTRY_VERIFY(View->hasFocus());
      QCOMPARE(View->currentIndex().row(), 0);
      QCOMPARE(D.Model()->Entry(0).Path.str(), kZ);  // by Name: Z first
      QTest::keyClick(View, Qt::Key_Space);
      QVERIFY(!D.Model()->Entry(0).Checked);  // Z arrived ticked
      // Z is unticked. b stays ticked, but its 0 bytes leave the total at 0.
      QCOMPARE(D.TickedTotal(), int64_t(0));
      QTest::keyClick(View, Qt::Key_Down);
      QTest::keyClick(View, Qt::Key_Space);
      QVERIFY(D.Model()->Entry(1).Checked);
    });
    D.SelectFiles(L.Get());
  }

  // "c:\" matches all four entries and "\A" matches only C:\a, so matching ignores case.
  void filter() {
    TTestList L(FourEntries());
    TFrmSelect D;
    WhileModal(&D, [&] {
      auto* Filter = D.findChild<QLineEdit*>("edtFilter");
      auto* Count = D.findChild<QLabel*>("lblCount");
      auto* View = D.findChild<QTableView*>("lvSelectFiles");
      QTest::keyClicks(Filter, QStringLiteral("c:\\"));
      QCOMPARE(View->model()->rowCount(), 4);
      Filter->setText(QStringLiteral("\\A"));
      QCOMPARE(View->model()->rowCount(), 1);
      QCOMPARE(View->model()->index(0, 2).data().toString(), Q(kA));
      QCOMPARE(Count->text(), QStringLiteral("1 of 4 entries shown"));
      // Enable all ticks what is shown; the total counts every ticked entry.
      QTest::mouseClick(D.findChild<QPushButton*>("btnEnableAll"), Qt::LeftButton);
      // Enable all ticked only the shown row a. Z, ticked from the start, still counts: 524288 +
      // 1048576.
      QCOMPARE(D.TickedTotal(), int64_t(524288 + 1048576));
      QCOMPARE(D.findChild<QLabel*>("lblSize")->text(), QStringLiteral("1.5 MB"));
      Filter->clear();
      QCOMPARE(View->model()->rowCount(), 4);
      QCOMPARE(Count->text(), QStringLiteral("4 entries"));
      QCOMPARE(TickedSum(L.Get()), int64_t(524288 + 1048576));
      // Text left in the filter must be cleared by the next showing.
      Filter->setText(QStringLiteral("left over"));
    });
    D.SelectFiles(L.Get());
    // The next showing starts without a filter.
    WhileModal(&D, [&] {
      QCOMPARE(D.findChild<QLineEdit*>("edtFilter")->text(), QString());
      QCOMPARE(D.findChild<QTableView*>("lvSelectFiles")->model()->rowCount(), 4);
    });
    D.SelectFiles(L.Get());
  }

  // The group of the current row, from the menu or with Ctrl+G and Ctrl+Shift+G.
  void groupTicks() {
    // The first two entries share group 16 and the third has group 14.
    TTestList L({{"C:\t\1", 1024, TW_KIND_FILE, 16},
                 {"C:\t\2", 2048, TW_KIND_FILE, 16},
                 {"C:\\w\\3", 4096, TW_KIND_FILE, 14}});
    TFrmSelect D;
    WhileModal(&D, [&] {
      auto* View = D.findChild<QTableView*>("lvSelectFiles");
      QTRY_VERIFY(View->hasFocus());
      QTest::keyClick(View, Qt::Key_G, Qt::ControlModifier);
      // Ctrl+G on row 0 ticks its group: 1024 + 2048 = 3072.
      QCOMPARE(D.TickedTotal(), int64_t(3072));
      View->setCurrentIndex(View->model()->index(2, 0));
      QTest::keyClick(View, Qt::Key_G, Qt::ControlModifier);
      // Row 2's group adds 4096, giving 7168. Ctrl+Shift+G on row 0 then removes 3072, leaving
      // 4096.
      QCOMPARE(D.TickedTotal(), int64_t(7168));
      View->setCurrentIndex(View->model()->index(0, 0));
      QTest::keyClick(View, Qt::Key_G, Qt::ControlModifier | Qt::ShiftModifier);
      QCOMPARE(D.TickedTotal(), int64_t(4096));
      // The menu names the group it acts on.
      emit View->customContextMenuRequested(QPoint(5, 5));
      auto* Menu = D.findChild<QMenu*>("pmFiles");
      QTRY_VERIFY(Menu->isVisible());
      QCOMPARE(D.findChild<QAction*>("piTickGroup")->text(),
               QStringLiteral("Tick group: Temporary directory"));
      QCOMPARE(D.findChild<QAction*>("piUntickGroup")->text(),
               QStringLiteral("Untick group: Temporary directory"));
      Menu->close();
    });
    D.SelectFiles(L.Get());
  }

  void openContainingFolder() {
    TTestList L(FourEntries());
    TFrmSelect D;
    WhileModal(&D, [&] {
      auto* View = D.findChild<QTableView*>("lvSelectFiles");
      View->setCurrentIndex(View->model()->index(RowOf(D, kE), 2));
      D.findChild<QAction*>("piOpenFolder")->trigger();
      // The fake records the entry's own path for the folder request.
      QCOMPARE(Env->Platform.Folders, std::vector<std::string>{kE});
      // Nothing could be opened: the window says so, in plain text.
      Env->Platform.Answers = false;
      // The timer is queued before the trigger. It fires inside the message box's modal loop,
      // checks the box and accepts it.
      QTimer::singleShot(0, &D, [] {
        auto* Box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        QVERIFY(Box);
        QCOMPARE(Box->objectName(), QStringLiteral("msgProblem"));
        QCOMPARE(Box->textFormat(), Qt::PlainText);
        QVERIFY(Box->text().contains(QStringLiteral("could not be opened")));
        Box->accept();
      });
      D.findChild<QAction*>("piOpenFolder")->trigger();
    });
    D.SelectFiles(L.Get());
  }

  // The list goes to exactly the file chosen, as the dialog's filter asks; a name with no
  // extension keeps none.
  void saveList_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("filter");
    QTest::addColumn<bool>("json");
    // The extension, in either case, decides the format over the chosen filter. Without one, the
    // filter decides and the name is kept unchanged.
    QTest::newRow("csv by extension") << "list.csv" << 1 << false;
    QTest::newRow("json by extension") << "list.JSON" << 0 << true;
    QTest::newRow("json by filter, name as given") << "list" << 1 << true;
  }
  void saveList() {
    QFETCH(QString, name);
    QFETCH(int, filter);
    QFETCH(bool, json);
    QTemporaryDir Dir;
    TTestList L(FourEntries());
    TFrmSelect D;
    const QString Path = Dir.path() + QLatin1Char('/') + name;
    WhileModal(&D, [&] {
      // Queued before the trigger, so it runs inside the file dialog's modal loop and accepts it.
      QTimer::singleShot(0, &D, [&] {
        auto* Dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        QVERIFY(Dialog);
        QCOMPARE(Dialog->objectName(), QStringLiteral("dlgSaveList"));
        Dialog->selectNameFilter(Dialog->nameFilters().at(filter));
        Dialog->setDirectory(Dir.path());
        Dialog->selectFile(name);
        static_cast<QDialog*>(Dialog)->accept();
      });
      D.findChild<QAction*>("piSaveList")->trigger();
    });
    D.SelectFiles(L.Get());
    // Exactly one file exists, named exactly as typed: no extension was added to "list".
    QCOMPARE(QDir(Dir.path()).entryList(QDir::Files), QStringList{name});
    QFile F(Path);
    QVERIFY(F.open(QIODevice::ReadOnly));
    const QByteArray Data = F.readAll();
    QVERIFY(Data.startsWith(json ? "[\n  {\"path\":"
                                 : "path,host_path,kind,group,group_id,size,ticked"));
    // JSON escapes the backslash, while CSV writes it as is.
    QVERIFY(Data.contains("C:\\\\Z") || Data.contains("C:\\Z"));
  }

  void properties() {
    TTestList L(FourEntries());
    TFrmSelect D;
    WhileModal(&D, [&] {
      auto* Item = D.findChild<QAction*>("piProperties");
      // The first row is current from the start: it is the one Properties names.
      Item->trigger();
      // The fake answered, so the path was handed to the platform and no own properties window was
      // made.
      QCOMPARE(Env->Platform.Shown, std::vector<std::string>{kZ});
      auto* View = D.findChild<QTableView*>("lvSelectFiles");
      View->setCurrentIndex(View->model()->index(RowOf(D, kE), 2));
      Item->trigger();
      QCOMPARE(Env->Platform.Shown, (std::vector<std::string>{kZ, kE}));
      QVERIFY(D.findChildren<TFrmProperties*>().isEmpty());
    });
    D.SelectFiles(L.Get());
    // The last path stays for the next showing.
    QCOMPARE(D.LastPath(), kE);
  }

  void ownPropertiesWhereNoFileManagerAnswers() {
    // With no answer, the dialog builds its own properties from the fake's record for this path.
    Env->Platform.Answers = false;
    const std::string Path = "C:\\t\\<b>x</b>\xff.tmp";
    TTWFindData F;
    F.Name = "<b>x</b>\xff.tmp";
    F.Attributes = FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_ARCHIVE;
    F.Size = 2048;
    Env->Platform.Objects[Path] = F;
    TTestList L({{Path, 2048}});
    TFrmSelect D;
    WhileModal(&D, [&] {
      auto* View = D.findChild<QTableView*>("lvSelectFiles");
      View->setCurrentIndex(View->model()->index(0, 1));
      D.findChild<QAction*>("piProperties")->trigger();
      QCOMPARE(Env->Platform.Shown, std::vector<std::string>{Path});
      TFrmProperties* P = D.findChild<TFrmProperties*>();
      QVERIFY(P);
      QTRY_VERIFY(P->isVisible());
      // The 0xff byte shows as U+FFFD. The markup stays literal text.
      const QString Shown = QStringLiteral("<b>x</b>") + QChar(0xFFFD) + QStringLiteral(".tmp");
      QCOMPARE(P->findChild<QLabel*>("lblName")->text(), Shown);
      QCOMPARE(P->findChild<QLabel*>("lblHostPath")->text(), QStringLiteral("C:\\t\\") + Shown);
      QCOMPARE(P->findChild<QLabel*>("lblKind")->text(), QStringLiteral("File"));
      QCOMPARE(P->findChild<QLabel*>("lblFileSize")->text(), QStringLiteral("2 KB (2048 bytes)"));
      QCOMPARE(P->findChild<QLabel*>("lblAttributes")->text(),
               QStringLiteral("Read-only, Archive"));
      QCOMPARE(P->findChild<QLabel*>("lblModified")->text(),
               QLocale().toString(QDateTime::fromSecsSinceEpoch(1000000000), QLocale::LongFormat));
      for (QLabel* Label : P->findChildren<QLabel*>()) QCOMPARE(Label->textFormat(), Qt::PlainText);
      P->close();
      // Gone: not there any more.
      Env->Platform.Objects.clear();
      D.findChild<QAction*>("piProperties")->trigger();
      TFrmProperties* Gone = nullptr;
      QTRY_VERIFY((Gone = D.findChild<TFrmProperties*>()) != nullptr && Gone->isVisible());
      QVERIFY(Gone->findChild<QLabel*>("lblState"));
      QVERIFY(!Gone->findChild<QLabel*>("lblHostPath"));
      Gone->close();
    });
    D.SelectFiles(L.Get());
  }

  void namesAreShownNotInterpreted() {
    TTestList L({{std::string("C:\\a\xff\xfe\x01.tmp"), 1},
                 {std::string("C:\\b\\rtl\xe2\x80\xaegnp.tmp"), 1},
                 {std::string("C:\\c\\<b>x</b><img src=\"/etc\">.tmp"), 1}});
    TFrmSelect D;
    WhileModal(&D, [&] {
      auto* View = D.findChild<QTableView*>("lvSelectFiles");
      const QString Text = View->model()->index(0, 2).data().toString();
      QCOMPARE(Text, QStringLiteral("C:\\a") + QChar(0xFFFD) + QChar(0xFFFD) + QChar(0x2401) +
                         QStringLiteral(".tmp"));
      // A right-to-left override is shown as its code, so the name reads as it is.
      QCOMPARE(View->model()->index(1, 2).data().toString(),
               QStringLiteral("C:\\b\\rtl\\u202egnp.tmp"));
      // The tooltip uses the same escaped form as the cell.
      QCOMPARE(View->model()->index(1, 2).data(Qt::ToolTipRole).toString(),
               QStringLiteral("C:\\b\\rtl\\u202egnp.tmp"));
      // A name that looks like markup is never taken for it, in the list or its tooltip.
      const QString Markup = QStringLiteral("C:\\c\\<b>x</b><img src=\"/etc\">.tmp");
      QCOMPARE(View->model()->index(2, 2).data().toString(), Markup);
      QTextDocument Tip;
      // The tooltip is parsed as HTML. It must read back as the literal name, so the name was
      // escaped.
      Tip.setHtml(View->model()->index(2, 2).data(Qt::ToolTipRole).toString());
      QCOMPARE(Tip.toPlainText(), Markup);
    });
    D.SelectFiles(L.Get());
  }

  void rowsAreAccessible() {
    TTestList L(FourEntries());
    TFrmSelect D;
    WhileModal(&D, [&] {
      auto* View = D.findChild<QTableView*>("lvSelectFiles");
      QAccessibleInterface* Iface = QAccessible::queryAccessibleInterface(View);
      QVERIFY(Iface && Iface->tableInterface());
      QAccessibleTableInterface* Table = Iface->tableInterface();
      QCOMPARE(Table->rowCount(), 4);
      QCOMPARE(Table->columnCount(), 5);
      // The accessible cells mirror the model: Z's name, its type, and a checkable, checked tick
      // cell.
      const int Row = RowOf(D, kZ);
      QCOMPARE(Table->cellAt(Row, 2)->text(QAccessible::Name), Q(kZ));
      QCOMPARE(Table->cellAt(Row, 1)->text(QAccessible::Name), QStringLiteral("Directory"));
      QVERIFY(Table->cellAt(Row, 0)->state().checkable);
      QVERIFY(Table->cellAt(Row, 0)->state().checked);
      QVERIFY(!Table->cellAt(RowOf(D, kA), 0)->state().checked);
      // A table of rows, not a tree: a cell asked for twice is the same object, and its
      // place is known without a search, so a client that walks the list costs no more.
      QCOMPARE(Iface->role(), QAccessible::Table);
      const int Last = Iface->childCount() - 1;
      QAccessibleInterface* Cell = Iface->child(Last);
      QVERIFY(Cell);
      QCOMPARE(Iface->child(Last), Cell);
      QCOMPARE(Iface->indexOfChild(Cell), Last);
    });
    D.SelectFiles(L.Get());
  }

  void resizing() {
    TTestList L(FourEntries());
    TFrmSelect D;
    WhileModal(&D, [&] {
      D.resize(100, 100);
      QTRY_COMPARE(D.size(), QSize(600, 300));
      D.resize(800, 600);
      QTRY_COMPARE(D.size(), QSize(800, 600));
      const QRect List = D.findChild<QTableView*>("lvSelectFiles")->geometry();
      QCOMPARE(List.x(), 8);
      // 800 - 8 - 16 = 776, the same 16-px right margin the design had (637 - 8 - 613).
      QCOMPARE(List.width(), 776);
      QVERIFY(List.bottom() < D.findChild<QLabel*>("lblMethod")->y());
      QVERIFY(List.height() > 400);
      // Anchored bottom-right: 637 - 541 = 96 from the right and 41 from the bottom, giving 704
      // and 559. Enable all keeps 637 - 365 = 272, giving 528.
      QCOMPARE(D.findChild<QPushButton*>("btnNext")->geometry(), QRect(704, 559, 80, 25));
      QCOMPARE(D.findChild<QPushButton*>("btnEnableAll")->pos(), QPoint(528, 559));
      QCOMPARE(D.findChild<QLabel*>("lblTickedFilesSize")->pos(), QPoint(8, 555));
      QCOMPARE(D.findChild<QLabel*>("lblSize")->y(), 555);
    });
    D.SelectFiles(L.Get());
    int W = 10, H = 1000;
    // The requested width 10 is raised to the 600 minimum. The height 1000 passes unchanged.
    QVERIFY(D.FormCanResize(W, H));
    QCOMPARE(W, 600);
    QCOMPARE(H, 1000);
  }

  void hundredThousandEntries() {
    std::vector<TEntrySpec> Specs;
    Specs.reserve(100000);
    int64_t Sum = 0;
    for (int I = 0; I < 100000; ++I) {
      // Out of order on purpose, with a directory now and then.
      const int K = (I * 7919) % 100000;
      // Size is K bytes. Every tenth K gets kind 1, and the group is K % 21.
      Specs.push_back({"C:\\users\\tester\\Temp\\f" + std::to_string(K) + ".tmp", K,
                       static_cast<uint8_t>(K % 10 == 0 ? 1 : 0), static_cast<uint8_t>(K % 21)});
      Sum += K;
    }
    TTestList L(Specs);
    TFrmSelect D;
    WhileModal(&D, [&] {
      QCOMPARE(D.Model()->RowCount(), 100000);
      // Spot-checks every 997th neighbouring pair for ascending path order, the opening sort.
      for (int R = 1; R < 100000; R += 997)
        QVERIFY(D.Model()->Entry(R - 1).Path < D.Model()->Entry(R).Path);
      QTest::mouseClick(D.findChild<QPushButton*>("btnEnableAll"), Qt::LeftButton);
      QCOMPARE(D.TickedTotal(), Sum);
      ClickHeader(D.findChild<QTableView*>("lvSelectFiles"), 4);
      // The first size click sorts descending, so the largest size, 99999, comes first.
      QCOMPARE(D.Model()->Entry(0).Size, int64_t(99999));
      QTest::mouseClick(D.findChild<QPushButton*>("btnNext"), Qt::LeftButton);
    });
    QVERIFY(D.SelectFiles(L.Get()));
    // Next keeps every tick in the list, so its sum equals Sum.
    QCOMPARE(TickedSum(L.Get()), Sum);
  }
};

QTEST_MAIN(FrmSelectTest)
#include "frm_select_qtest.moc"
