// Widget tests of the Options window, offscreen.
#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QStatusBar>
#include <QTabWidget>
#include <QTimer>
#include <QtTest>
#include <functional>
#include <memory>

#include "config/tw_config.h"
#include "dialogs/qt/tw_frm_options.h"
#include "support/null_platform.h"

namespace {

// Reads every row through the list box's own LineText, in row order, and returns them as QStrings
// so whole lists can be compared with QCOMPARE; an empty box gives an empty list.
QStringList Lines(const TTWListBox* Box) {
  QStringList Out;
  for (int I = 0; I < Box->count(); ++I) Out << QString::fromStdString(Box->LineText(I));
  return Out;
}

// Returns the item text of each selected row, top to bottom, and an empty list when nothing is
// selected; unlike Lines it reads item()->text() directly.
QStringList Selected(const TTWListBox* Box) {
  QStringList Out;
  for (int I = 0; I < Box->count(); ++I)
    if (Box->item(I)->isSelected()) Out << Box->item(I)->text();
  return Out;
}

// Converts to TStringList, keeping order and duplicates, so expected lists can be compared with
// the config's stored lists.
TStringList Strings(const QStringList& L) {
  TStringList Out;
  for (const QString& S : L) Out.push_back(S.toStdString());
  return Out;
}

}  // namespace

// QtTest runs init before and cleanup after every test function and every data row, so each test
// gets a freshly built form and config.
class TFrmOptionsTest : public QObject {
  Q_OBJECT

 private:
  // Outlives every test; FScoped is built from it in init and released last in cleanup.
  TTWNullPlatform FPlatform;
  std::unique_ptr<ScopedPlatform> FScoped;
  // Owns the config that the global Config points at between init and cleanup.
  std::unique_ptr<TTWConfig> FConfig;
  // Built last in init and destroyed first in cleanup, so the form never exists while Config is
  // null.
  std::unique_ptr<TFrmOptions> FForm;

  // Looks a control up by object name and aborts the whole run with qFatal instead of returning
  // null, so callers can dereference the result at once.
  template <class T>
  T* Find(const char* Name) {
    T* W = FForm->findChild<T*>(Name);
    if (!W) qFatal("no control %s", Name);
    return W;
  }
  TTWListBox* Masks() { return Find<TTWListBox>("lbFileSearchMasks"); }
  QListWidget* Browsers() { return Find<QListWidget>("clbBrowsers"); }

  // Runs the dialog modally; Drive acts on it once it is up.
  int ExecWith(std::function<void()> Drive) {
    // A zero-delay timer queues Drive, which then runs inside the event loop that exec starts;
    // QTRY_VERIFY polls until the dialog is shown. The return value is exec's result,
    // QDialog::Accepted or Rejected.
    QTimer::singleShot(0, this, [this, Drive] {
      QTRY_VERIFY(FForm->isVisible());
      Drive();
    });
    return FForm->exec();
  }
  // Answers the next input box with Text (or cancels it when Accept is false).
  void AnswerInputBox(const QString& Text, bool Accept, int* MaxLength = nullptr) {
    // Must be queued before the click that opens the input box: the click does not return while
    // the modal box runs its own event loop, and the timer fires inside that loop. The box is
    // found by polling for an active modal widget named "InputBox", and its line edit must start
    // empty.
    QTimer::singleShot(0, this, [=] {
      QWidget* W = nullptr;
      QTRY_VERIFY((W = QApplication::activeModalWidget()) && W->objectName() == "InputBox");
      auto* Box = qobject_cast<QInputDialog*>(W);
      QVERIFY(Box);
      auto* Edit = Box->findChild<QLineEdit*>();
      QVERIFY(Edit);
      // Written only when the caller passes a pointer; the caller's variable stays alive because
      // the click returns only after this lambda has run.
      if (MaxLength) *MaxLength = Edit->maxLength();
      QCOMPARE(Edit->text(), QString());
      Edit->setText(Text);
      Accept ? Box->accept() : Box->reject();
    });
  }

 private slots:
  // Order matters: the platform scope comes first, then the config, and Config is set before
  // TFrmOptions is constructed, so the form sees the installed browsers set just above.
  void init() {
    FScoped = std::make_unique<ScopedPlatform>(FPlatform);
    FConfig = std::make_unique<TTWConfig>("/tmp/unused-system.dat");
    // Chrome, Firefox and Safari found; Internet Explorer and Opera not.
    FConfig->Installed = TTWInstalledBrowsers{0, 1, 0, 1, 1};
    Config = FConfig.get();
    FForm = std::make_unique<TFrmOptions>();
  }
  // Tears down in reverse order of init, so the form is gone before Config is cleared and the
  // config freed.
  void cleanup() {
    FForm.reset();
    Config = nullptr;
    FConfig.reset();
    FScoped.reset();
  }

  // Each row is tagged with the control's name so a failure names the control; gbAdvancedUsers
  // expects an empty title.
  void controlsCarryTheirNamesAndCaptions_data() {
    QTest::addColumn<QString>("Name");
    QTest::addColumn<QString>("Caption");
    const char* Rows[][2] = {
        {"bbtnOK", "&OK"},
        {"bbtnCancel", "&Cancel"},
        {"btnDefault", "&Default"},
        {"gbDeleteFiles", "Delete files"},
        {"rbtnRemove", "Normally remove"},
        {"rbtnMoveToRecycleBin", "Move to recycle bin"},
        {"rbtnShred", "Shred"},
        {"cbConformationDialog", "Display confirmation dialog"},
        {"gbBrowsers", "Browsers"},
        {"cbCookies", "Cookies"},
        {"cbCache", "Cache"},
        {"cbHistory", "History"},
        {"gbAdditionalOptions", "Additional options"},
        {"cbFileSearchMasks", "File search masks"},
        {"cbTemporaryDirectory", "Temporary directory"},
        {"cbRecentDocuments", "Recently used documents"},
        {"cbRecycleBin", "Recycle Bin"},
        {"cbOldUpdates", "Old Update files"},
        {"cbSystemLog", "System log"},
        {"gbAdvancedUsers", ""},
        {"gbFileSearchMasks", "File search masks (wildcards)"},
        {"gbFileExceptions", "File exceptions (wildcards)"},
        {"gbDirectoryExceptions", "Directory exceptions (wildcards)"},
        {"btnAddFileSearchMask", "Add"},
        {"btnRemoveFileSearchMask", "Remove"},
        {"btnAddFileExceptions", "Add"},
        {"btnRemoveFileExceptions", "Remove"},
        {"btnAddDirectoryExceptions", "Add"},
        {"btnRemoveDirectoryExceptions", "Remove"},
        {"lblAdvancedUsers1",
         "These settings are only for advanced users who have sufficient knowledge about the "
         "dangers of changing them."},
        {"lbAdvancedUsers2",
         "You should not change these settings unless you know what effect the changes will have "
         "on your system."},
    };
    for (auto& R : Rows) QTest::newRow(R[0]) << R[0] << R[1];
  }
  // Text stays empty for a widget that is neither a button, a group box nor a label, so such a
  // widget can only match an empty caption.
  void controlsCarryTheirNamesAndCaptions() {
    QFETCH(QString, Name);
    QFETCH(QString, Caption);
    QWidget* W = FForm->findChild<QWidget*>(Name);
    QVERIFY2(W, qPrintable(Name));
    QString Text;
    // QAbstractButton covers the push buttons, radio buttons and check boxes alike.
    if (auto* B = qobject_cast<QAbstractButton*>(W))
      Text = B->text();
    else if (auto* G = qobject_cast<QGroupBox*>(W))
      Text = G->title();
    else if (auto* L = qobject_cast<QLabel*>(W))
      Text = L->text();
    QCOMPARE(Text, Caption);
    QVERIFY(W->toolTip().isEmpty());  // hints never pop up
  }

  void windowPagesAndBrowserOrder() {
    QCOMPARE(FForm->windowTitle(), QString("Options"));
    // The design's size, but for the warning lines, which take the lines the face needs.
    const int Warning = Find<QGroupBox>("gbAdvancedUsers")->height() - 41;
    QVERIFY(Warning >= 0);
    // Warning is how far the warning group box grew beyond 41 pixels, and the window must grow by
    // exactly that much; for example a box 57 high gives Warning 16 and an expected size of 631 by
    // 333.
    QCOMPARE(FForm->size(), QSize(631, 317 + Warning));
    auto* Pages = Find<QTabWidget>("pgcOptions");
    QCOMPARE(Pages->count(), 2);
    QCOMPARE(Pages->widget(0)->objectName(), QString("tbsGeneral"));
    QCOMPARE(Pages->tabText(0), QString("General"));
    QCOMPARE(Pages->tabText(1), QString("Advanced"));
    QCOMPARE(Pages->currentIndex(), 0);
    // The list order is fixed and alphabetical, whichever browsers are installed.
    const QStringList Names = {"Chrome", "Internet Explorer", "Mozilla Firefox", "Opera", "Safari"};
    QCOMPARE(Browsers()->count(), 5);
    for (int I = 0; I < 5; ++I) QCOMPARE(Browsers()->item(I)->text(), Names[I]);
    // OK is the default button, so Enter accepts the dialog.
    QVERIFY(Find<QPushButton>("bbtnOK")->isDefault());
  }

  void loadThenStoreRoundTrip() {
    TTWRecordConfig& C = Config->Current;
    // Method 2 must select the Shred radio button.
    C.DeleteFiles.DeleteMethod = 2;
    C.DeleteFiles.ConformationDialog = 7;  // any non-zero byte is on
    C.Browsers = {};
    C.Browsers.Chrome = 1;
    // Any non-zero byte loads as a tick and is stored back as 1: Opera 200 loads checked and
    // stores 1.
    C.Browsers.Opera = 200;
    C.Browsers.Options = {0, 9, 0};
    C.AdditionalOptions = {0, 1, 0, 255, 0, 1};
    // The list box sorts without regard to case on load, giving "*.old", "a.aaa", "A.bak",
    // "b.tmp", "C.x".
    C.FileSearchMasks = {"b.tmp", "A.bak", "*.old", "a.aaa", "C.x"};
    C.Exceptions.FileMasks = {"Zeta", "alpha", "Beta"};
    // The first and last entries differ only in case; loading keeps both, unlike AddMask, which
    // refuses a case-only duplicate.
    C.Exceptions.DirectoryMasks = {"winsxs", "$hf_mig$", "WinSxS"};
    FForm->LoadSettings(C);

    QVERIFY(Find<QRadioButton>("rbtnShred")->isChecked());
    QVERIFY(Find<QCheckBox>("cbConformationDialog")->isChecked());
    QCOMPARE(Browsers()->item(0)->checkState(), Qt::Checked);    // Chrome
    QCOMPARE(Browsers()->item(1)->checkState(), Qt::Unchecked);  // Internet Explorer
    QCOMPARE(Browsers()->item(3)->checkState(), Qt::Checked);    // Opera
    QVERIFY(Find<QCheckBox>("cbCache")->isChecked());
    QVERIFY(!Find<QCheckBox>("cbCookies")->isChecked());
    QCOMPARE(Lines(Masks()), QStringList({"*.old", "a.aaa", "A.bak", "b.tmp", "C.x"}));

    // StoreSettings takes no argument and writes the controls back into Config->Current, which C
    // refers to.
    FForm->StoreSettings();
    QCOMPARE(int(C.DeleteFiles.DeleteMethod), 2);
    QCOMPARE(int(C.DeleteFiles.ConformationDialog), 1);
    QCOMPARE(int(C.Browsers.Chrome), 1);
    QCOMPARE(int(C.Browsers.Opera), 1);
    QCOMPARE(int(C.Browsers.InternetExplorer), 0);
    QCOMPARE(int(C.Browsers.Options.Cache), 1);
    QCOMPARE(int(C.AdditionalOptions.RecycleBin), 1);
    QCOMPARE(int(C.AdditionalOptions.RecentDocuments), 0);
    QVERIFY(C.FileSearchMasks == Strings({"*.old", "a.aaa", "A.bak", "b.tmp", "C.x"}));
    // File exceptions come back in the list box's sorted order, not the order they were loaded in.
    QVERIFY(C.Exceptions.FileMasks == Strings({"alpha", "Beta", "Zeta"}));
    // Duplicates from the file are kept as they are.
    QCOMPARE(C.Exceptions.DirectoryMasks.size(), size_t(3));
  }

  void deleteMethodLoads_data() {
    QTest::addColumn<int>("Method");
    QTest::addColumn<QString>("Button");
    QTest::addColumn<int>("Stored");
    QTest::newRow("remove") << 0 << "rbtnRemove" << 0;
    QTest::newRow("recycle bin") << 1 << "rbtnMoveToRecycleBin" << 1;
    QTest::newRow("shred") << 2 << "rbtnShred" << 2;
    // An unknown method value falls back to the Remove button and is stored back as 0.
    QTest::newRow("unknown value") << 9 << "rbtnRemove" << 0;
  }
  void deleteMethodLoads() {
    QFETCH(int, Method);
    QFETCH(QString, Button);
    QFETCH(int, Stored);
    Config->Current.DeleteFiles.DeleteMethod = static_cast<uint8_t>(Method);
    FForm->LoadSettings(Config->Current);
    QVERIFY(FForm->findChild<QRadioButton*>(Button)->isChecked());
    // The Recycle Bin box is greyed only for method 1, moving to the recycle bin.
    QCOMPARE(Find<QCheckBox>("cbRecycleBin")->isEnabled(), Method != 1);
    FForm->StoreSettings();
    QCOMPARE(int(Config->Current.DeleteFiles.DeleteMethod), Stored);
  }

  void recycleBinBoxGreyedWhileMovingToRecycleBin() {
    TTWRecordConfig& C = Config->Current;
    C.DeleteFiles.DeleteMethod = 1;
    C.AdditionalOptions.RecycleBin = 1;
    FForm->LoadSettings(C);
    auto* Box = Find<QCheckBox>("cbRecycleBin");
    QVERIFY(!Box->isEnabled());
    QVERIFY(Box->isChecked());
    // Each click lands at (8, 10) inside the radio button rather than at its centre; the enabled
    // state follows each switch of method.
    QTest::mouseClick(Find<QRadioButton>("rbtnShred"), Qt::LeftButton, {}, QPoint(8, 10));
    QVERIFY(Box->isEnabled());
    QTest::mouseClick(Find<QRadioButton>("rbtnMoveToRecycleBin"), Qt::LeftButton, {},
                      QPoint(8, 10));
    QVERIFY(!Box->isEnabled());
    QTest::mouseClick(Find<QRadioButton>("rbtnRemove"), Qt::LeftButton, {}, QPoint(8, 10));
    QVERIFY(Box->isEnabled());
    // Loading the same method again still greys it.
    FForm->LoadSettings(C);
    QVERIFY(!Box->isEnabled());
    FForm->StoreSettings();
    // Greying keeps the tick, and StoreSettings still stores it as 1.
    QCOMPARE(int(C.AdditionalOptions.RecycleBin), 1);
  }

  void browsersNotInstalledAreGreyedAndKeepTheirTicks() {
    // Internet Explorer (item 1) and Opera (item 3) are not installed.
    const bool Enabled[] = {true, false, true, false, true};
    for (int I = 0; I < 5; ++I)
      QCOMPARE(bool(Browsers()->item(I)->flags() & Qt::ItemIsEnabled), Enabled[I]);
    // Opera is ticked only after the form was built; it still shows ticked after exec, so running
    // the dialog reads the settings again.
    Config->Current.Browsers.Opera = 1;
    Config->Current.Browsers.InternetExplorer = 0;
    QCOMPARE(ExecWith([this] { QTest::mouseClick(Find<QPushButton>("bbtnOK"), Qt::LeftButton); }),
             int(QDialog::Accepted));
    // A greyed item keeps the tick from the config, and OK stores both greyed browsers unchanged.
    QCOMPARE(Browsers()->item(3)->checkState(), Qt::Checked);
    QCOMPARE(int(Config->Current.Browsers.Opera), 1);
    QCOMPARE(int(Config->Current.Browsers.InternetExplorer), 0);
  }

  // AddMask inserts in case-insensitive sorted order and selects the new line: "*.tmp" then
  // "*.bak" gives {"*.bak", "*.tmp"}, and "*.TMP" only selects row 1.
  void addMaskSteps() {
    FForm->LoadSettings(Config->Current);
    TTWListBox* Box = Masks();
    Box->clear();
    FForm->AddMask("*.tmp", Box);
    FForm->AddMask("*.bak", Box);
    // The same text in other case only selects the existing line.
    FForm->AddMask("*.TMP", Box);
    QCOMPARE(Lines(Box), QStringList({"*.bak", "*.tmp"}));
    QCOMPARE(Selected(Box), QStringList({"*.tmp"}));
    QCOMPARE(Box->currentRow(), 1);
    // Empty adds nothing and keeps the selection; blanks are a line like any other.
    FForm->AddMask("", Box);
    QCOMPARE(Box->count(), 2);
    QCOMPARE(Selected(Box), QStringList({"*.tmp"}));
    // Two spaces are kept as a line; a space sorts before '*', so it becomes row 0 and the only
    // selected line.
    FForm->AddMask("  ", Box);
    QCOMPARE(Lines(Box), QStringList({"  ", "*.bak", "*.tmp"}));
    QCOMPARE(Selected(Box), QStringList({"  "}));
  }

  void addThroughTheInputBox() {
    FForm->LoadSettings(Config->Current);
    auto* Box = Find<TTWListBox>("lbFileExceptions");
    const int Before = Box->count();
    int MaxLength = 0;
    // The answer is queued first because the click blocks until the input box closes; the box's
    // line edit must limit input to 255 characters.
    AnswerInputBox("zz-new.bak", true, &MaxLength);
    QTest::mouseClick(Find<QPushButton>("btnAddFileExceptions"), Qt::LeftButton);
    QCOMPARE(MaxLength, 255);
    QCOMPARE(Box->count(), Before + 1);
    QCOMPARE(Selected(Box), QStringList({"zz-new.bak"}));
    // The new line is expected last, as "zz-new.bak" sorts after the loaded exceptions.
    QCOMPARE(Box->item(Box->count() - 1)->text(), QString("zz-new.bak"));
    // Cancel, and OK with nothing typed, change nothing.
    AnswerInputBox("ignored", false);
    QTest::mouseClick(Find<QPushButton>("btnAddFileExceptions"), Qt::LeftButton);
    AnswerInputBox("", true);
    QTest::mouseClick(Find<QPushButton>("btnAddFileExceptions"), Qt::LeftButton);
    QCOMPARE(Box->count(), Before + 1);
    QCOMPARE(Selected(Box), QStringList({"zz-new.bak"}));
  }

  void inputBoxCaptions_data() {
    QTest::addColumn<QString>("Button");
    QTest::addColumn<QString>("Caption");
    QTest::addColumn<QString>("Prompt");
    QTest::addColumn<QString>("List");
    QTest::newRow("search") << "btnAddFileSearchMask"
                            << "File search mask"
                            << "Assign file search mask (e.g. *.tmp)."
                            << "lbFileSearchMasks";
    QTest::newRow("file") << "btnAddFileExceptions"
                          << "File exception"
                          << "Assign a file exception (e.g. system.bak)."
                          << "lbFileExceptions";
    QTest::newRow("directory") << "btnAddDirectoryExceptions"
                               << "Directory exception"
                               << "Assign a directory exception (e.g. My Documents)."
                               << "lbDirectoryExceptions";
  }
  void inputBoxCaptions() {
    QFETCH(QString, Button);
    QFETCH(QString, Caption);
    QFETCH(QString, Prompt);
    QFETCH(QString, List);
    QString SeenCaption, SeenPrompt;
    // Capturing locals by reference works here because the click returns only after this lambda
    // has answered and closed the box.
    QTimer::singleShot(0, this, [&] {
      QInputDialog* Box = nullptr;
      QTRY_VERIFY((Box = qobject_cast<QInputDialog*>(QApplication::activeModalWidget())));
      SeenCaption = Box->windowTitle();
      SeenPrompt = Box->labelText();
      Box->findChild<QLineEdit*>()->setText("Typed Line");
      Box->accept();
    });
    QTest::mouseClick(FForm->findChild<QPushButton*>(Button), Qt::LeftButton);
    QCOMPARE(SeenCaption, Caption);
    QCOMPARE(SeenPrompt, Prompt);
    QVERIFY(Lines(FForm->findChild<TTWListBox*>(List)).contains("Typed Line"));
  }

  // After removal the selection moves to the line now at the first removed row, or to the last
  // line when that row is past the end; nothing is selected when the list ends up empty or nothing
  // was removed.
  void removeSelectedMasks_data() {
    QTest::addColumn<QStringList>("Start");
    QTest::addColumn<QList<int>>("Select");
    QTest::addColumn<QStringList>("Left");
    QTest::addColumn<QStringList>("SelectedAfter");
    const QStringList Six = {"a", "b", "c", "d", "e", "f"};
    // Rows 1 and 4 go; "c" moves up into row 1 and is selected.
    QTest::newRow("b and e") << Six << QList<int>{1, 4} << QStringList{"a", "c", "d", "f"}
                             << QStringList{"c"};
    QTest::newRow("last line") << Six << QList<int>{5} << QStringList{"a", "b", "c", "d", "e"}
                               << QStringList{"e"};
    QTest::newRow("only line") << QStringList{"a"} << QList<int>{0} << QStringList{}
                               << QStringList{};
    QTest::newRow("nothing selected") << Six << QList<int>{} << Six << QStringList{};
    QTest::newRow("all") << Six << QList<int>{0, 1, 2, 3, 4, 5} << QStringList{} << QStringList{};
    // Rows 3 to 5 go; row 3 is past the end of three lines, so the last line "c" is selected.
    QTest::newRow("tail") << Six << QList<int>{3, 4, 5} << QStringList{"a", "b", "c"}
                          << QStringList{"c"};
  }
  void removeSelectedMasks() {
    QFETCH(QStringList, Start);
    QFETCH(QList<int>, Select);
    QFETCH(QStringList, Left);
    QFETCH(QStringList, SelectedAfter);
    Config->Current.FileSearchMasks = Strings(Start);
    FForm->LoadSettings(Config->Current);
    TTWListBox* Box = Masks();
    // Any selection left from loading is cleared, so only the rows under test are removed.
    Box->clearSelection();
    for (int Row : Select) Box->item(Row)->setSelected(true);
    QTest::mouseClick(Find<QPushButton>("btnRemoveFileSearchMask"), Qt::LeftButton);
    QCOMPARE(Lines(Box), Left);
    QCOMPARE(Selected(Box), SelectedAfter);
    // The current item follows the selection.
    if (!SelectedAfter.isEmpty()) QCOMPARE(Box->currentItem()->text(), SelectedAfter.first());
  }

  // The horizontal extent only grows: a line whose width is more than 10 pixels past the extent
  // sets it to that width plus 10, and removing lines never lowers it.
  void scrollExtentNeverShrinks() {
    Config->Current.FileSearchMasks = {"a"};
    FForm->LoadSettings(Config->Current);
    TTWListBox* Box = Masks();
    const int Start = Box->HorizontalExtent();
    const std::string Long(120, 'W');
    const int LongWidth = Box->TextWidth(Long);
    // The long line must be wide enough to force the extent to grow.
    QVERIFY(LongWidth - 10 > Start);
    FForm->AddMask(Long, Box);
    QCOMPARE(Box->HorizontalExtent(), LongWidth + 10);
    FForm->AddMask("b", Box);
    QCOMPARE(Box->HorizontalExtent(), LongWidth + 10);
    // Removing the long line leaves the extent where it was.
    Box->clearSelection();
    for (int I = 0; I < Box->count(); ++I)
      if (Box->LineText(I) == Long) Box->item(I)->setSelected(true);
    // Removing the widest line leaves the extent at LongWidth + 10.
    FForm->RemoveSelectedMasks(Box);
    QCOMPARE(Box->count(), 2);
    QCOMPARE(Box->HorizontalExtent(), LongWidth + 10);
    // Within 10 pixels of the extent nothing changes either.
    const int Extent = Box->HorizontalExtent();
    // Builds the longest run of 'i' whose width minus 10 stays within the extent, so its width can
    // exceed the extent by up to 10 pixels. For example, with an extent of 200, a 205-pixel line
    // leaves it at 200, while a 215-pixel line would set it to 225.
    std::string Near;
    while (Box->TextWidth(Near + 'i') - 10 <= Extent) Near += 'i';
    FForm->AddMask(Near, Box);
    // The scroll bar's maximum is then polled until it equals the extent minus the viewport width,
    // never below zero.
    QCOMPARE(Box->HorizontalExtent(), Extent);
    // The sideways scroll range follows the extent.
    QTRY_COMPARE(Box->horizontalScrollBar()->maximum(),
                 std::max(0, Extent - Box->viewport()->width()));
  }

  void defaultThenOkStoresDefaults() {
    Config->Current.FileSearchMasks = {"only.this"};
    Config->Current.DeleteFiles.DeleteMethod = 2;
    Config->Current.Browsers.Options.Cookies = 0;
    // Default refills every control and OK stores them: 43 search masks, 27 file exceptions, two
    // directory exceptions, method 0 and cookies on.
    QCOMPARE(ExecWith([this] {
               QTest::mouseClick(Find<QPushButton>("btnDefault"), Qt::LeftButton);
               QTest::mouseClick(Find<QPushButton>("bbtnOK"), Qt::LeftButton);
             }),
             int(QDialog::Accepted));
    const TTWRecordConfig& C = Config->Current;
    QCOMPARE(C.FileSearchMasks.size(), size_t(43));
    QCOMPARE(C.Exceptions.FileMasks.size(), size_t(27));
    QVERIFY(C.Exceptions.DirectoryMasks == TStringList({"$hf_mig$", "winsxs"}));
    QCOMPARE(int(C.DeleteFiles.DeleteMethod), 0);
    // Each stored search mask must compare no greater, without regard to case, than the one after
    // it.
    QCOMPARE(int(C.Browsers.Options.Cookies), 1);
    // Stored in the list box's order: alphabetical without regard to case.
    for (size_t I = 1; I < C.FileSearchMasks.size(); ++I)
      QVERIFY(QString::compare(QString::fromStdString(C.FileSearchMasks[I - 1]),
                               QString::fromStdString(C.FileSearchMasks[I]),
                               Qt::CaseInsensitive) <= 0);
  }

  void cancelLosesEdits() {
    Config->Current.FileSearchMasks = {"keep.me"};
    Config->Current.Browsers.Options.History = 1;
    // Cancel must drop everything done in the session, Default included, as well as a direct
    // untick of History.
    const int Result = ExecWith([this] {
      QTest::mouseClick(Find<QPushButton>("btnDefault"), Qt::LeftButton);
      FForm->AddMask("new.one", Masks());
      Find<QCheckBox>("cbHistory")->setChecked(false);
      QTest::mouseClick(Find<QPushButton>("bbtnCancel"), Qt::LeftButton);
    });
    QCOMPARE(Result, int(QDialog::Rejected));
    // The config keeps "keep.me" and History stays 1.
    QVERIFY(Config->Current.FileSearchMasks == TStringList({"keep.me"}));
    QCOMPARE(int(Config->Current.Browsers.Options.History), 1);
    // Opening again shows the stored settings, and Escape closes without storing too.
    const int Again = ExecWith([this] {
      // The reopened dialog shows the stored settings again, not the ones from the cancelled
      // session.
      QCOMPARE(Lines(Masks()), QStringList({"keep.me"}));
      QVERIFY(Find<QCheckBox>("cbHistory")->isChecked());
      FForm->AddMask("other", Masks());
      // Escape rejects the dialog, so "other" is not stored either.
      QTest::keyClick(FForm.get(), Qt::Key_Escape);
    });
    QCOMPARE(Again, int(QDialog::Rejected));
    QVERIFY(Config->Current.FileSearchMasks == TStringList({"keep.me"}));
  }

  void lastPageStaysShown() {
    auto* Pages = Find<QTabWidget>("pgcOptions");
    // reject ends the modal loop; the tab chosen in the first run must still be current when the
    // same form runs again.
    ExecWith([&] {
      Pages->setCurrentIndex(1);
      FForm->reject();
    });
    ExecWith([&] {
      QCOMPARE(Pages->currentIndex(), 1);
      FForm->reject();
    });
  }

  // Hints appear only in the status panel, which shows two spaces followed by the hint on Enter
  // and just two spaces on Leave.
  void hintsGoToTheStatusBarOnly() {
    FForm->show();
    QVERIFY(QTest::qWaitForWindowExposed(FForm.get()));
    auto* Panel = Find<QLabel>("sbOptionsPanel");
    QCOMPARE(Panel->text(), QString("  "));
    struct {
      const char* Name;
      const char* Hint;
    } Rows[] = {
        {"cbCookies", "Removes the browser cookies."},
        {"btnDefault", "Resets settings to default values."},
        {"clbBrowsers",
         "Choose browser which you would like to inlcude into the cleaning process."},
    };
    for (auto& R : Rows) {
      QWidget* W = FForm->findChild<QWidget*>(R.Name);
      // Enter and Leave events are sent to the control directly instead of moving the mouse; QTRY
      // polls, so an update that comes later also passes.
      QEvent Enter(QEvent::Enter);
      QApplication::sendEvent(W, &Enter);
      QTRY_COMPARE(Panel->text(), QString("  ") + R.Hint);
      QEvent Leave(QEvent::Leave);
      QApplication::sendEvent(W, &Leave);
      QTRY_COMPARE(Panel->text(), QString("  "));
    }
    FForm->hide();
  }
};

// QTEST_MAIN creates the QApplication and runs each private slot; the moc include is needed
// because the Q_OBJECT class sits in this .cpp file.
QTEST_MAIN(TFrmOptionsTest)
#include "tw_frm_options_qtest.moc"
