// The interface language: every window in each of the six languages, the switch through
// the language menu and back, the edge cases of the configured code, and a catalog that
// cannot be used.
#include <QAbstractItemModel>
#include <QCheckBox>
#include <QFile>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QMetaProperty>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTreeView>
#include <QtTest>
#include <cstdlib>
#include <map>

#include "app/qt/app_test_util.h"
#include "app/qt/tw_gui_skin.h"
#include "app/qt/tw_gui_startup.h"
#include "app/qt/tw_gui_status.h"
#include "app/qt/tw_gui_translate.h"
#include "app/tw_i18n.h"
#include "dialogs/tw_options.h"

namespace {

// The test's own catalogs, or those named by TW_LANGUAGE_TEST_CATALOGS (the program's).
const std::string kCatalogs = [] {
  // An unset or empty variable falls back to the macro; the two fitting tests compare kCatalogs
  // with that macro to decide whether to skip.
  const char* Env = std::getenv("TW_LANGUAGE_TEST_CATALOGS");
  return std::string(Env && *Env ? Env : TW_LANGUAGE_TEST_CATALOGS);
}();

// Looks a control up by object name anywhere below Window. A missing one ends the whole process
// with qFatal rather than failing one check, so a renamed control stops the run and names itself.
template <class T>
T* Child(QObject* Window, const char* Name) {
  T* C = Window->findChild<T*>(QString::fromLatin1(Name));
  if (!C) qFatal("no child %s", Name);
  return C;
}

// What the window should show for English in the language's catalog: its translation,
// as the lookup hands it to Qt, or the English text where the catalog has none.
class TExpected {
 public:
  // Reads kCatalogs/Code/LC_MESSAGES/default.mo. When that file cannot be opened, FEntries stays
  // empty: every lookup then gives back the English and Has is false. This is how "en" or a code
  // without a catalog expects plain English.
  explicit TExpected(const std::string& Code) {
    std::string Data;
    QFile F(QString::fromStdString(kCatalogs + "/" + Code + "/LC_MESSAGES/default.mo"));
    if (!F.open(QIODevice::ReadOnly)) return;
    const QByteArray Bytes = F.readAll();
    std::string Header;
    // The byte count is passed along so the whole file reaches the parser, embedded zero bytes
    // included. The header text is read but not used here.
    ReadMoCatalog(std::string(Bytes.constData(), static_cast<size_t>(Bytes.size())), FEntries,
                  Header);
  }
  // Catalog text as UTF-8, or the English itself when there is no entry. For example, T("&Run")
  // with an empty catalog gives "&Run".
  QString operator()(const char* English) const {
    auto It = FEntries.find(English);
    return QString::fromUtf8(It == FEntries.end() ? English : It->second.c_str());
  }
  bool Has(const char* English) const { return FEntries.count(English) > 0; }

 private:
  TTWCatalog FEntries;
};

// Every text a window holds: each readable text property of each object it owns, tab
// texts, list items and model headers, keyed by where it is.
using TSnapshot = std::map<QString, QString>;

// Keys are the object's path plus the property name; a string list is joined with '|'. Only
// QString and QStringList properties are taken. Other types, such as fonts or sizes, never enter
// the snapshot.
void SnapObject(QObject* O, const QString& Path, TSnapshot& Out) {
  const QMetaObject* M = O->metaObject();
  for (int I = 0; I < M->propertyCount(); ++I) {
    const QMetaProperty P = M->property(I);
    const int Id = P.metaType().id();
    if (Id != QMetaType::QString && Id != QMetaType::QStringList) continue;
    const QVariant V = P.read(O);
    Out[Path + "." + P.name()] =
        Id == QMetaType::QString ? V.toString() : V.toStringList().join(QLatin1Char('|'));
  }
  // Tab captions and list items are not properties of their widgets, so they are read one by one
  // under keys like ".tab0" and ".item2".
  if (auto* Bar = qobject_cast<QTabBar*>(O))
    for (int I = 0; I < Bar->count(); ++I)
      Out[Path + ".tab" + QString::number(I)] = Bar->tabText(I);
  if (auto* L = qobject_cast<QListWidget*>(O))
    for (int I = 0; I < L->count(); ++I)
      Out[Path + ".item" + QString::number(I)] = L->item(I)->text();
  // Column headers are read only for tree and table views, from their model's horizontal header
  // data. These views must have a model set.
  auto* V = qobject_cast<QAbstractItemView*>(O);
  if (V && (qobject_cast<QTreeView*>(O) || qobject_cast<QTableView*>(O)))
    for (int C = 0; C < V->model()->columnCount(); ++C)
      Out[Path + ".header" + QString::number(C)] =
          V->model()->headerData(C, Qt::Horizontal).toString();
  // Each child's key segment is its name plus its index among its siblings (for example
  // "/btnRun#3"). Unnamed siblings stay apart, and keys match between two snapshots only while the
  // child order is unchanged.
  const QObjectList Children = O->children();
  for (int I = 0; I < Children.size(); ++I)
    SnapObject(Children[I], Path + "/" + Children[I]->objectName() + "#" + QString::number(I), Out);
}

// All five global window pointers must be set, so the windows must have been opened with their
// dialogs; each window's object name is the root of its keys.
TSnapshot Snapshot() {
  TSnapshot Out;
  for (QObject* W :
       std::initializer_list<QObject*>{FrmMain, FrmAbout, FrmOptions, FrmSelect, FrmDeleted})
    SnapObject(W, W->objectName(), Out);
  return Out;
}

// Whether a label of several lines shows Text: as the design breaks it, or, wrapped where
// a language needs more room than the design gives, flowing, its breaks as spaces.
bool Shows(QLabel* Label, QString Text) {
  // An exact match passes. Otherwise " \n" is turned into one space first, so a break after a
  // space does not leave two, then any other break becomes a space. Example: "on the \nUpdates"
  // becomes "on the Updates". That flowing form counts only for a word-wrapping label.
  if (Label->text() == Text) return true;
  Text.replace(QLatin1String(" \n"), QLatin1String(" "))
      .replace(QLatin1Char('\n'), QLatin1Char(' '));
  return Label->wordWrap() && Label->text() == Text;
}

// Caption of column Column in the horizontal header of the view named View inside Window.
QString Header(QDialog* Window, const char* View, int Column) {
  return Child<QAbstractItemView>(Window, View)
      ->model()
      ->headerData(Column, Qt::Horizontal)
      .toString();
}

// The language entries are QActions owned below the main window, so they are found by name like
// any other child.
QAction* LanguageItem(const char* Name) {
  return Child<QAction>(FrmMain, Name);
}

// Names of all ticked entries, joined together. Exactly one ticked entry gives just its name, none
// gives an empty string, and two give a joined name that matches no expected row.
QString TickedLanguage() {
  QString Ticked;
  for (const char* N : {"miDutch", "miEnglish", "miFrench", "miGerman", "miJapanese", "miTurkish"})
    if (LanguageItem(N)->isChecked()) Ticked += QString::fromLatin1(N);
  return Ticked;
}

// The message ids of the template.
QSet<QString> TemplateIds() {
  // Reads the template whose path is built in as TW_POT_FILE; without it the process stops.
  QFile F(QStringLiteral(TW_POT_FILE));
  if (!F.open(QIODevice::ReadOnly)) qFatal("no template");
  QSet<QString> Ids;
  QString Current;
  bool InId = false;
  // Drops the first and last character (the quotes), then unescapes \n, \" and \\.
  auto Unquote = [](QString S) {
    S = S.mid(1, S.size() - 2);
    S.replace("\\n", "\n").replace("\\\"", "\"").replace("\\\\", "\\");
    return S;
  };
  // A "msgid " line starts an id and quoted lines after it extend it. Any other line, such as
  // msgstr or msgid_plural, ends the id and adds it, so an id is kept only once a later line ends
  // it.
  for (const QString& Line : QString::fromUtf8(F.readAll()).split('\n')) {
    if (Line.startsWith("msgid ")) {
      InId = true;
      Current = Unquote(Line.mid(6));
    } else if (InId && Line.startsWith('"')) {
      Current += Unquote(Line);
    } else if (InId) {
      InId = false;
      Ids.insert(Current);
    }
  }
  return Ids;
}

}  // namespace

// Each test builds a fresh TWorld in FWorld, and cleanup destroys it, so no window, setting or
// language carries over from one test to the next.
class LocalisationTest : public QObject {
  Q_OBJECT

 private:
  std::unique_ptr<TWorld> FWorld;

  // A start-up in Code: the layer, the names, then the windows.
  void StartIn(const std::string& Code) {
    // The world comes first, since it sets the platform, Helper and Config that the later steps
    // use. Open(false, false) keeps the windows hidden and makes all four dialogs, so every global
    // window pointer is set.
    FWorld = std::make_unique<TWorld>();
    Config->Current.Language = Code;
    UseLanguage(Code);
    Helper->LoadNames();
    FWorld->Open(false, false);
  }

 private slots:
  // Windows are hidden and destroyed between tests; setQuitOnLastWindowClosed(false) keeps that
  // from ending the application. The catalog translator is installed once for the whole process.
  void initTestCase() {
    QApplication::setQuitOnLastWindowClosed(false);
    ExemptClassFromTranslation("QFont");
    InstallCatalogTranslator();
  }
  // Before every test the layer, the catalog folder and the problem handler start over. Tests that
  // point elsewhere, like the Latin-1 one, therefore leave nothing behind.
  void init() {
    ResetTranslationLayer();
    SetCatalogDirectory(kCatalogs);
    SetLocalisationProblemHandler(nullptr);
  }
  // The world and its windows go first, before the translation layer they were translated with is
  // reset.
  void cleanup() {
    FWorld.reset();
    ResetTranslationLayer();
    SetCatalogDirectory(std::string());
    SetLocalisationProblemHandler(nullptr);
  }

  // Each row pairs a language code with the menu entry that must be the only one ticked after
  // starting in it.
  void everyWindowStartsInTheLanguage_data() {
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("item");
    QTest::newRow("English") << "en"
                             << "miEnglish";
    QTest::newRow("Dutch") << "nl"
                           << "miDutch";
    QTest::newRow("German") << "de"
                            << "miGerman";
    QTest::newRow("French") << "fr"
                            << "miFrench";
    QTest::newRow("Japanese") << "ja"
                              << "miJapanese";
    QTest::newRow("Turkish") << "tr"
                             << "miTurkish";
  }
  void everyWindowStartsInTheLanguage() {
    QFETCH(QString, code);
    QFETCH(QString, item);
    StartIn(code.toStdString());
    const TExpected T(code.toStdString());
    // Without the catalog, every T(...) below would give the English and the checks would pass
    // without testing anything, so a missing catalog fails here first.
    if (code != "en") QVERIFY2(T.Has("&Run"), "the catalog of the language is missing");

    QCOMPARE(Child<QPushButton>(FrmMain, "btnRun")->text(), T("&Run"));
    // The accessible name is the caption without its mnemonic marker: "&Run" becomes "Run".
    QCOMPARE(Child<QPushButton>(FrmMain, "btnRun")->accessibleName(),
             T("&Run").remove(QLatin1Char('&')));
    QCOMPARE(Child<QMenu>(FrmMain, "miFiles")->title(), T("File"));
    // The box title comes from the format "Run %s", filled with the title that Open sets through
    // SetApplicationTitle.
    QCOMPARE(Child<QGroupBox>(FrmMain, "gbRunCleaner")->title(),
             T("Run %s").replace("%s", "Tidewell"));
    QCOMPARE(Child<TTWStatusPanel>(FrmMain, "pnlStatusLabel")->accessibleDescription(),
             T("Status"));
    QCOMPARE(TickedLanguage(), item);

    QCOMPARE(FrmAbout->windowTitle(), T("About..."));
    QCOMPARE(Child<QLabel>(FrmAbout, "LabelWebTitle")->text(), T("Web site:"));
    QCOMPARE(Child<QTabWidget>(FrmAbout, "PageControlMain")->tabText(1), T("License"));
    // Shows is used because a language may wrap this two-line text instead of keeping its break.
    QVERIFY(Shows(
        Child<QLabel>(FrmAbout, "LabelCheck"),
        T("To ensure you're using the latest version, click on the \nUpdates button below.")));

    QCOMPARE(FrmOptions->windowTitle(), T("Options"));
    QCOMPARE(Child<QTabWidget>(FrmOptions, "pgcOptions")->tabText(0), T("General"));
    QCOMPARE(Child<QRadioButton>(FrmOptions, "rbtnShred")->text(), T("Shred"));
    QCOMPARE(Child<QCheckBox>(FrmOptions, "cbCookies")->statusTip(),
             T("Removes the browser cookies."));

    QCOMPARE(FrmSelect->windowTitle(), T("Found files"));
    QCOMPARE(Child<QPushButton>(FrmSelect, "btnEnableAll")->text(), T("Enable all"));
    QCOMPARE(Header(FrmSelect, "lvSelectFiles", 1), T("Type"));
    // Only the unit after the last space is checked; the number before it depends on the run.
    QVERIFY(Child<QLabel>(FrmSelect, "lblSize")->text().endsWith(" " + T("MB")));

    QCOMPARE(FrmDeleted->windowTitle(), T("Deleted files"));
    QCOMPARE(Child<QLabel>(FrmDeleted, "lblDeletedFilesSize")->text(), T("Size of deleted files:"));
    QCOMPARE(Header(FrmDeleted, "lvDeletedFiles", 1), T("Name"));

    QCOMPARE(QString::fromStdString(Helper->GetKindName(TW_KIND_DIRECTORY)), T("Directory"));
    // Group 1 is shown with the fixed prefix "IE/" and only the part after it translated.
    QCOMPARE(QString::fromStdString(Helper->GetGroupName(1)), "IE/" + T("Cookies"));
    // Qt's own texts come from the same catalog.
    QMessageBox Box(QMessageBox::Warning, "t", "t", QMessageBox::Ok);
    // A plain Qt message box is made here to check that Qt's own button text passes through the
    // installed catalog translator.
    QCOMPARE(Box.button(QMessageBox::Ok)->text(), T("OK"));
  }

  // A caption that does not fit its control loses its end on screen: every button, box
  // title and single-line label of every window must show its whole text.
  void noCaptionIsCutOff_data() {
    // Each language appears twice: started in directly, and started in English and then switched.
    // A retranslation must fit as well as a start-up does.
    QTest::addColumn<QString>("code");
    QTest::addColumn<bool>("switched");
    for (const char* Code : {"en", "nl", "de", "fr", "ja", "tr"}) {
      QTest::addRow("%s", Code) << Code << false;
      QTest::addRow("%s-switched", Code) << Code << true;
    }
  }
  void noCaptionIsCutOff() {
    // About the texts that ship: the test's own catalogs are not fitted to the windows.
    if (kCatalogs == TW_LANGUAGE_TEST_CATALOGS) QSKIP("runs on the program's catalogs");
    QFETCH(QString, code);
    QFETCH(bool, switched);
    // A switched row starts in English, then calls SelectLanguage with the row's code.
    StartIn(switched ? "en" : code.toStdString());
    if (switched) FrmMain->SelectLanguage(code.toStdString(), true);
    QStringList Cut;
    for (QWidget* W :
         std::initializer_list<QWidget*>{FrmMain, FrmAbout, FrmOptions, FrmSelect, FrmDeleted}) {
      // Polishing applies style and fonts to the hidden windows, so the metrics below measure what
      // would be drawn.
      W->ensurePolished();
      for (QWidget* C : W->findChildren<QWidget*>()) {
        // The dialogs are children of the main window, so its findChildren also returns their
        // controls. These are skipped here and checked with their own window.
        if (C->window() != W) continue;
        QString Text;
        // Room is the control's present width; each branch below sets the width its text needs.
        int Need = 0, Room = C->width();
        if (auto* P = qobject_cast<QPushButton*>(C)) {
          // The caption and icon in the style's margins, not the style's minimum width.
          Text = P->text();
          QString Plain = Text;
          Plain.remove(QLatin1Char('&'));
          // For example, a 60 px caption with 6 px margins and 2 px frames needs 60 + 12 + 4 = 76
          // px, plus the icon's width and 4 px when there is an icon.
          Need = P->fontMetrics().horizontalAdvance(Plain) +
                 2 * P->style()->pixelMetric(QStyle::PM_ButtonMargin, nullptr, P) +
                 2 * P->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, P) +
                 (P->icon().isNull() ? 0 : P->iconSize().width() + 4);
        } else if (auto* B = qobject_cast<QAbstractButton*>(C)) {
          // Other buttons, such as check boxes and radio buttons, are measured by their size hint,
          // which includes the indicator.
          Text = B->text();
          Need = B->sizeHint().width();
        } else if (auto* G = qobject_cast<QGroupBox*>(C)) {
          Text = G->title();
          QString Plain = Text;
          Plain.remove(QLatin1Char('&'));
          // A box title is its text without '&' plus 12 px.
          Need = G->fontMetrics().horizontalAdvance(Plain) + 12;
        } else if (auto* L = qobject_cast<QLabel*>(C)) {
          // Empty labels and labels showing a picture have no caption to measure.
          if (L->text().isEmpty() || !L->pixmap().isNull()) continue;
          // Against the window, not only the label's own width, which grows with its
          // text: a label that runs past the window's edge loses its end all the same.
          const QRect Inside = W->rect();
          // The label's geometry is measured in its parent's coordinates, and the test compares it
          // with the window's own rectangle. Only labels visible within the window are checked.
          if (L->isVisibleTo(W) && !Inside.contains(L->geometry()))
            Cut << QStringLiteral("%1/%2 \"%3\" lies at %4,%5 %6x%7, past the window's %8x%9")
                       .arg(W->objectName(), L->objectName(), L->text())
                       .arg(L->x())
                       .arg(L->y())
                       .arg(L->width())
                       .arg(L->height())
                       .arg(Inside.width())
                       .arg(Inside.height());
          // For a wrapped label only its height is checked, and then it leaves the width test
          // below.
          if (L->wordWrap()) {
            // A wrapped label needs the height of all its lines.
            if (L->heightForWidth(L->width()) > L->height())
              Cut << QStringLiteral("%1/%2 \"%3\" needs %4 px of height, has %5")
                         .arg(W->objectName(), L->objectName(), L->text())
                         .arg(L->heightForWidth(L->width()))
                         .arg(L->height());
            continue;
          }
          // Unwrapped labels with line breaks are not measured by width here.
          if (L->text().contains(QLatin1Char('\n'))) continue;
          Text = L->text();
          // A label for a field shows its mnemonic underlined, not as "&".
          QString Shown = Text;
          // A label with a buddy draws its '&' as an underline, so the '&' is left out of the
          // width. Without a buddy, the '&' is measured as text.
          if (L->buddy()) Shown.remove(QLatin1Char('&'));
          Need = L->fontMetrics().horizontalAdvance(Shown);
        }
        // Widgets that set no Text, and captions that fit, add nothing; each overflow adds one
        // line naming window, control, need and room.
        if (Text.isEmpty() || Need <= Room) continue;
        Cut << QStringLiteral("%1/%2 \"%3\" needs %4 px, has %5 (%6 pt)")
                   .arg(W->objectName(), C->objectName(), Text)
                   .arg(Need)
                   .arg(Room)
                   .arg(C->font().pointSizeF());
      }
    }
    // The review lists: no caption of their headers elided, and the kind, group and
    // reason names (every one, not only those of a run) whole in their columns, in the
    // design font as every control of the two windows.
    for (auto [W, Views] :
         {std::pair<QWidget*, QStringList>{FrmSelect, {"lvSelectFiles"}},
          std::pair<QWidget*, QStringList>{FrmDeleted, {"lvDeletedFiles", "lvNotDeleted"}}}) {
      // The window's own controls (each carries its name) and the headers of its lists.
      for (QWidget* C : W->findChildren<QWidget*>())
        if (C->window() == W && (!C->objectName().isEmpty() || qobject_cast<QHeaderView*>(C)) &&
            C->font().pointSizeF() != W->font().pointSizeF())
          Cut << QStringLiteral("%1/%2 (%3) has %4 pt beside the window's %5 pt")
                     .arg(W->objectName(), C->objectName(),
                          QString::fromLatin1(C->metaObject()->className()))
                     .arg(C->font().pointSizeF())
                     .arg(W->font().pointSizeF());
      // Each listed view must be a QTableView. A header section narrower than its size hint would
      // show its caption elided.
      for (const QString& Name : Views) {
        auto* V = Child<QTableView>(W, qPrintable(Name));
        QHeaderView* H = V->horizontalHeader();
        for (int Col = 0; Col < V->model()->columnCount(); ++Col)
          if (H->sectionSize(Col) < H->sectionSizeHint(Col))
            Cut << QStringLiteral("%1/%2 header \"%3\" needs %4 px, has %5")
                       .arg(W->objectName(), Name,
                            V->model()->headerData(Col, Qt::Horizontal).toString())
                       .arg(H->sectionSizeHint(Col))
                       .arg(H->sectionSize(Col));
        // The kind column is column 1 in lvSelectFiles and column 0 in the other two lists; the
        // group column is always two columns after it.
        const int First = Name == "lvSelectFiles" ? 1 : 0;
        QStringList Kinds, Groups;
        // Every kind name (0 and 1) and group name (0 to 20) is measured, whatever the run found.
        // Each needs its text width plus 4 px within the column's section size.
        for (int K = 0; K < 2; ++K) Kinds << QString::fromStdString(Helper->GetKindName(K));
        for (int G = 0; G < 21; ++G) Groups << QString::fromStdString(Helper->GetGroupName(G));
        for (auto [Col, Texts] : {std::pair{First, Kinds}, std::pair{First + 2, Groups}})
          for (const QString& T : Texts)
            if (V->fontMetrics().horizontalAdvance(T) + 4 > H->sectionSize(Col))
              Cut << QStringLiteral("%1/%2 cell \"%3\" needs %4 px, has %5")
                         .arg(W->objectName(), Name, T)
                         .arg(V->fontMetrics().horizontalAdvance(T) + 4)
                         .arg(H->sectionSize(Col));
      }
    }
    // Every overflow is gathered first and reported in one failure, one line each.
    QVERIFY2(Cut.isEmpty(), qPrintable(Cut.join(QLatin1Char('\n'))));
  }

  // Every text of the main window, About and Options has room within its window, in the
  // design font: no control runs past what holds it or past the window, none is drawn
  // smaller than the design, every caption and line shows whole. Where a language fits
  // the design, the window keeps the design's size.
  void everyTextHasRoomInItsWindow_data() { noCaptionIsCutOff_data(); }
  void everyTextHasRoomInItsWindow() {
    if (kCatalogs == TW_LANGUAGE_TEST_CATALOGS) QSKIP("runs on the program's catalogs");
    QFETCH(QString, code);
    QFETCH(bool, switched);
    StartIn(switched ? "en" : code.toStdString());
    if (switched) FrmMain->SelectLanguage(code.toStdString(), true);
    // Point size of the design font; any control drawn smaller than this, less a tolerance of 0.01
    // pt, counts as a fault.
    const qreal design = DesignFont().pointSizeF();
    QStringList faults;
    // Each fault is prefixed with the names of the control's window and of the control itself.
    auto fault = [&](QWidget* C, const QString& What) {
      faults << QString("%1/%2: %3").arg(C->window()->objectName(), C->objectName(), What);
    };
    // Only named controls of this window that are visible on the current page are checked. Qt's
    // internal "qt_" widgets, menus and the tab bar's own children are left out.
    auto check = [&](QWidget* W) {
      for (QWidget* C : W->findChildren<QWidget*>()) {
        // The controls of the window's design, on the page shown.
        if (C->window() != W || C->objectName().isEmpty() || C->objectName().startsWith("qt_") ||
            qobject_cast<QMenu*>(C) || qobject_cast<QMenuBar*>(C) ||
            qobject_cast<QTabBar*>(C->parentWidget()) || !C->isVisibleTo(W))
          continue;
        if (C->font().pointSizeF() < design - 0.01)
          fault(C, QString("%1 pt, the design has %2").arg(C->font().pointSizeF()).arg(design));
        // The control's rectangle in window coordinates must lie inside the window. Only when it
        // does is it also checked against its own parent's rectangle.
        const QRect inWindow(C->mapTo(W, QPoint(0, 0)), C->size());
        if (!W->rect().contains(inWindow))
          fault(C, QString("runs past the window: %1,%2 %3x%4 in %5x%6")
                       .arg(inWindow.x())
                       .arg(inWindow.y())
                       .arg(inWindow.width())
                       .arg(inWindow.height())
                       .arg(W->width())
                       .arg(W->height()));
        else if (!C->parentWidget()->rect().contains(C->geometry()))
          fault(C, "runs past " + C->parentWidget()->objectName());
        if (CaptionWidth(C) > C->width())
          fault(C, QString("caption needs %1 px, has %2").arg(CaptionWidth(C)).arg(C->width()));
        if (auto* L = qobject_cast<QLabel*>(C); L && !L->text().isEmpty()) {
          // A wrapped label must have the height for all its lines. An unwrapped one needs its
          // size-hint width, and at least its size-hint height or one font line, whichever is
          // more.
          if (L->wordWrap()
                  ? L->heightForWidth(L->width()) > L->height()
                  : L->sizeHint().width() > L->width() ||
                        std::max(L->sizeHint().height(), L->fontMetrics().height()) > L->height())
            fault(C,
                  QString("\"%1\" does not fit %2x%3 (needs %4x%5)")
                      .arg(L->text())
                      .arg(L->width())
                      .arg(L->height())
                      .arg(L->wordWrap() ? L->width() : L->sizeHint().width())
                      .arg(L->wordWrap() ? L->heightForWidth(L->width()) : L->sizeHint().height()));
        }
      }
    };
    // Each window is shown and exposed first, so its layout has set real sizes. Then every tab
    // page is made current in turn, since hidden pages are skipped. Windows without tabs are
    // checked once.
    for (QWidget* W : std::initializer_list<QWidget*>{FrmMain, FrmAbout, FrmOptions}) {
      W->show();
      QVERIFY(QTest::qWaitForWindowExposed(W));
      auto* tabs = W->findChild<QTabWidget*>();
      for (int page = 0; page < (tabs ? tabs->count() : 1); ++page) {
        if (tabs) tabs->setCurrentIndex(page);
        check(W);
      }
      if (tabs) tabs->setCurrentIndex(0);
    }
    // The left status field holds each of its texts.
    auto* label = Child<TTWStatusPanel>(FrmMain, "pnlStatusLabel");
    // Each status text is measured with the leading space the panel shows it with, plus both
    // frames and 2 px.
    for (const char* text : {"Find Files:", "Delete Files:", "Finished", "Canceled"})
      if (label->fontMetrics().horizontalAdvance(" " + UiText(text)) + 2 * label->frameWidth() + 2 >
          label->width())
        fault(label, UiText(text) + " does not fit");
    // Each hint of Options shows whole in its status bar.
    auto* panel = Child<QLabel>(FrmOptions, "sbOptionsPanel");
    int count = 0;
    // Each hint's control is found by the name the table gives, and its status tip is set in the
    // panel with two leading spaces, as the status bar shows it.
    const TTWHint* hints = OptionsHints(count);
    for (int i = 0; i < count; ++i) {
      const QString hint = Child<QWidget>(FrmOptions, hints[i].Control)->statusTip();
      panel->setText("  " + hint);
      if (panel->heightForWidth(panel->width()) > panel->height())
        fault(panel, QString("hint \"%1\" needs %2 px of height, has %3")
                         .arg(hint)
                         .arg(panel->heightForWidth(panel->width()))
                         .arg(panel->height()));
    }
    // The panel is set back to its empty two-space text after the probing.
    panel->setText("  ");
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join('\n')));
    // Exact sizes are checked only for English, and only after all faults have been ruled out.
    if (code == "en") {
      // English keeps the design's sizes, but for the two warning lines of Options, which
      // take a second line each where the face is wider than the design's.
      QCOMPARE(FrmAbout->size(), QSize(602, 305));
      QCOMPARE(FrmOptions->width(), 631);
      // warning is how much taller gbAdvancedUsers is than 41 px. For example, a 57 px box gives
      // 16, so Options must be 317 + 16 = 333 px high.
      const int warning = Child<QGroupBox>(FrmOptions, "gbAdvancedUsers")->height() - 41;
      QCOMPARE(FrmOptions->height(), 317 + warning);
      for (const char* b : {"btnRun", "bbtnCancel", "btnOptions", "bbtnClose"})
        QCOMPARE(Child<QPushButton>(FrmMain, b)->size(), QSize(105, 41));
    }
    FrmAbout->hide();
    FrmOptions->hide();
  }

  // Rows: a configured code, the LANG at start-up, the language whose catalog the texts must come
  // from, and the entry that must be ticked.
  void configuredCodes_data() {
    QTest::addColumn<QString>("setting");
    QTest::addColumn<QString>("environment");
    QTest::addColumn<QString>("texts");  // the language whose catalog the texts come from
    QTest::addColumn<QString>("item");
    QTest::newRow("country code, only the language's catalog") << "de_DE"
                                                               << "C"
                                                               << "de"
                                                               << "miGerman";
    QTest::newRow("no catalog") << "pt"
                                << "nl_NL.UTF-8"
                                << "pt"
                                << "miEnglish";
    QTest::newRow("empty: the environment's") << ""
                                              << "fr_FR.UTF-8"
                                              << "fr"
                                              << "miEnglish";
    QTest::newRow("language and country spelled as a locale") << "tr_TR.UTF-8"
                                                              << "C"
                                                              << "tr"
                                                              << "miTurkish";
  }
  void configuredCodes() {
    QFETCH(QString, setting);
    QFETCH(QString, environment);
    QFETCH(QString, texts);
    QFETCH(QString, item);
    // LANG is changed only around the start-up and restored before the checks, so later rows and
    // tests see the value from before.
    const QByteArray Saved = qgetenv("LANG");
    qputenv("LANG", environment.toLatin1());
    StartIn(setting.toStdString());
    qputenv("LANG", Saved);
    // For "pt" no catalog exists, so T gives the English, which the texts must then show.
    const TExpected T(texts.toStdString());
    QCOMPARE(Child<QPushButton>(FrmMain, "btnRun")->text(), T("&Run"));
    QCOMPARE(FrmDeleted->windowTitle(), T("Deleted files"));
    QCOMPARE(TickedLanguage(), item);
  }

  // The windows made on first use come up in the language chosen before they were made,
  // and follow the next switch like the others.
  void aWindowMadeAfterASwitchIsInTheNewLanguage() {
    // Built like StartIn, but with no dialogs made, so they can be made later by their accessors.
    FWorld = std::make_unique<TWorld>();
    Config->Current.Language = "en";
    UseLanguage("en");
    Helper->LoadNames();
    FWorld->Open(false, false, false);
    QVERIFY(!FrmAbout && !FrmOptions && !FrmSelect && !FrmDeleted);
    LanguageItem("miGerman")->trigger();
    const TExpected De("de");
    // Each accessor makes its window on first use, already in German. The checks after the switch
    // back reach these windows through the global pointers, so the accessors must have set them.
    QCOMPARE(Child<QLabel>(FrmMain->AboutWindow(), "LabelWebTitle")->text(), De("Web site:"));
    QCOMPARE(Child<QRadioButton>(FrmMain->OptionsWindow(), "rbtnShred")->text(), De("Shred"));
    QCOMPARE(Header(FrmMain->SelectWindow(), "lvSelectFiles", 1), De("Type"));
    QCOMPARE(FrmMain->DeletedWindow()->windowTitle(), De("Deleted files"));
    LanguageItem("miEnglish")->trigger();
    const TExpected En("en");
    QCOMPARE(Child<QLabel>(FrmAbout, "LabelWebTitle")->text(), En("Web site:"));
    QCOMPARE(Child<QRadioButton>(FrmOptions, "rbtnShred")->text(), En("Shred"));
    QCOMPARE(Header(FrmSelect, "lvSelectFiles", 1), En("Type"));
    QCOMPARE(FrmDeleted->windowTitle(), En("Deleted files"));
  }

  void switchingChangesEveryWindowAndEnglishRestoresAll() {
    StartIn("en");
    // The English start is recorded so that returning to English can be compared key by key. More
    // than 100 texts guards against a snapshot that found almost nothing.
    const TSnapshot English = Snapshot();
    QVERIFY(English.size() > 100);

    LanguageItem("miGerman")->trigger();
    const TExpected De("de");
    QCOMPARE(Config->Current.Language, std::string("de"));
    QCOMPARE(TickedLanguage(), QString("miGerman"));
    QCOMPARE(Child<QPushButton>(FrmMain, "btnRun")->text(), De("&Run"));
    QCOMPARE(Child<QGroupBox>(FrmMain, "gbRunCleaner")->title(),
             De("Run %s").replace("%s", "Tidewell"));
    QCOMPARE(Child<QLabel>(FrmAbout, "LabelWebTitle")->text(), De("Web site:"));
    QCOMPARE(Child<QRadioButton>(FrmOptions, "rbtnShred")->text(), De("Shred"));
    QCOMPARE(Header(FrmSelect, "lvSelectFiles", 1), De("Type"));
    QCOMPARE(Child<QPushButton>(FrmDeleted, "bbtnClose")->text(), De("&Close"));
    QCOMPARE(QString::fromStdString(Helper->GetKindName(TW_KIND_DIRECTORY)), De("Directory"));
    // The language names stay, even where a catalog has them (the test catalogs do).
    const QStringList Names = {"Dutch", "English", "French", "German", "Japanese", "Turkish"};
    auto Captions = [] {
      QStringList Out;
      // Captions of the language menu's entries, in menu order, compared with the fixed English
      // names.
      for (QAction* A : Child<QMenu>(FrmMain, "miLanguageMenu")->actions()) Out << A->text();
      return Out;
    };
    QCOMPARE(Captions(), Names);
    QVERIFY(!LanguageItem("miLanguage")->isVisible());

    // A retranslation puts the recorded text back, whatever the program set meanwhile.
    Child<QPushButton>(FrmMain, "btnRun")->setText("changed");
    LanguageItem("miJapanese")->trigger();
    const TExpected Ja("ja");
    QCOMPARE(Child<QPushButton>(FrmMain, "btnRun")->text(), Ja("&Run"));
    QVERIFY(Shows(
        Child<QLabel>(FrmAbout, "LabelCheck"),
        Ja("To ensure you're using the latest version, click on the \nUpdates button below.")));
    LanguageItem("miTurkish")->trigger();
    QCOMPARE(Captions(), Names);
    LanguageItem("miEnglish")->trigger();
    QCOMPARE(Config->Current.Language, std::string("en"));

    const TSnapshot Back = Snapshot();
    // at() throws if a key is gone, and the size check rules out any new key, so both snapshots
    // hold the same texts at the same places.
    for (const auto& [Where, Text] : English) QCOMPARE(Back.at(Where), Text);
    QCOMPARE(Back.size(), English.size());
  }

  void theSameLanguageAgainChangesNoText() {
    StartIn("de");
    // Already German but with a country code; choosing German again must not retranslate, so the
    // hand-set caption stays. It must also store the plain "de".
    Config->Current.Language = "de_AT";
    Child<QPushButton>(FrmMain, "btnRun")->setText("changed");
    LanguageItem("miGerman")->trigger();
    QCOMPARE(Child<QPushButton>(FrmMain, "btnRun")->text(), QString("changed"));
    QCOMPARE(Config->Current.Language, std::string("de"));
    QCOMPARE(TickedLanguage(), QString("miGerman"));
  }

  void statusFieldsKeepTheirTextUntilTheNextChange() {
    StartIn("en");
    // The status fields keep the text they were given, so the switch leaves the English "
    // Finished" until the next call.
    FrmMain->SetStatusLabel(Translate("Finished"));
    FrmMain->SetStatusValue("C:\\Temp");
    LanguageItem("miDutch")->trigger();
    auto* Label = Child<TTWStatusPanel>(FrmMain, "pnlStatusLabel");
    QCOMPARE(Label->text(), QString(" Finished"));
    QCOMPARE(Child<TTWStatusPanel>(FrmMain, "pnlStatusValue")->text(), QString(" C:\\Temp"));
    FrmMain->SetStatusLabel(Translate("Finished"));
    QCOMPARE(Label->text(), " " + TExpected("nl")("Finished"));
    QCOMPARE(QString::fromStdString(Translate("Find Files:")), TExpected("nl")("Find Files:"));
  }

  // A retranslation (true) before any first translation has nothing recorded, so it returns false
  // and leaves the text. The first pass (false) records and translates it.
  void aRetranslationBeforeTheFirstDoesNothing() {
    FWorld = std::make_unique<TWorld>();
    TTWFormTranslator T;
    QPushButton B("&Run");
    UseLanguage("de");
    QVERIFY(!T.Translate(&B, true));
    QCOMPARE(B.text(), QString("&Run"));
    QVERIFY(T.Translate(&B, false));
    QCOMPARE(B.text(), TExpected("de")("&Run"));
  }

  void everyRecordedTextIsInTheTemplate() {
    StartIn("en");
    const QSet<QString> Ids = TemplateIds();
    // Checks that the template was parsed at all before every recorded text is looked up in it.
    QVERIFY(Ids.contains("&Run"));
    const std::pair<const char*, const TTWFormTranslator*> Windows[] = {
        {"main", &FrmMain->Translator()},
        {"about", &FrmAbout->Translator()},
        {"options", &FrmOptions->Translator()},
        {"select", &FrmSelect->Translator()},
        {"deleted", &FrmDeleted->Translator()}};
    for (const auto& [Name, T] : Windows) {
      QVERIFY2(T->RecordCount() > 0, Name);
      for (const QString& Text : T->RecordedTexts())
        QVERIFY2(Ids.contains(Text), qPrintable(QString("%1: %2").arg(Name, Text)));
    }
    // The user's and the system's texts are never recorded.
    QVERIFY(!FrmMain->Translator().RecordedTexts().contains("German"));
    int Count = 0;
    // Qt's own texts that the program shows must also be in the template for translators to reach
    // them.
    const char* const* Qt = QtShownTexts(Count);
    for (int I = 0; I < Count; ++I) QVERIFY2(Ids.contains(QString::fromUtf8(Qt[I])), Qt[I]);
  }

  void aCatalogThatIsNotUtf8IsReportedOnceAndTurnsTranslationsOff() {
    SetCatalogDirectory(TW_LATIN1_CATALOGS);
    SetLocalisationProblemHandler(ShowLocalisationProblem);
    // The driver polls every 2 ms from inside the message box's own event loop. It must exist
    // before the start-up that opens the box, and it accepts the box so StartIn can go on.
    TModalDriver Driver;
    QString Title, Text;
    Driver.On("LocalizationProblemBox", [&](QWidget* W) {
      auto* Box = static_cast<QMessageBox*>(W);
      Title = Box->windowTitle();
      Text = Box->text();
      Box->accept();
    });
    StartIn("de");
    // Exactly one box was seen, so the problem is reported once during start-up.
    QCOMPARE(Driver.Seen, QStringList{"LocalizationProblemBox"});
    QCOMPARE(Title, QString("Localization problem"));
    QCOMPARE(Text, QString("The translation for the language code de (in %1/de/LC_MESSAGES/"
                           "default.mo) does not have charset=utf-8 in its Content-Type. "
                           "Translations are turned off.")
                       .arg(TW_LATIN1_CATALOGS));
    QCOMPARE(Child<QPushButton>(FrmMain, "btnRun")->text(), QString("&Run"));
    // Off for the rest of the process, also for a good catalog.
    SetCatalogDirectory(kCatalogs);
    // Even with the good catalogs back and French chosen, the texts stay English and no second box
    // appears.
    LanguageItem("miFrench")->trigger();
    QCOMPARE(Child<QPushButton>(FrmMain, "btnRun")->text(), QString("&Run"));
    QCOMPARE(Driver.Seen.size(), 1);
  }
};

// QTEST_MAIN makes the QApplication and runs the slots. The .moc include is needed because the
// Q_OBJECT class is declared in this source file.
QTEST_MAIN(LocalisationTest)
#include "localisation_qtest.moc"
