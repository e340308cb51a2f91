#include "app/qt/tw_frm_about.h"

#include <QApplication>
#include <QDate>
#include <QFont>
#include <QFrame>
#include <QGroupBox>
#include <QMouseEvent>
#include <QPalette>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <algorithm>
#include <iterator>

#include "app/globals.h"
#include "app/qt/tw_gui_branding.h"
#include "app/qt/tw_gui_fit.h"
#include "app/qt/tw_gui_skin.h"
#include "app/tw_i18n.h"

TFrmAbout* FrmAbout = nullptr;

namespace {

// The width of the texts on the pages, as the design gives the links, and the room a
// text of its own width has on a page, up to the page's edge.
constexpr int kTextWidth = 281;
constexpr int kPageRoom = 313 - 4 - 16 - 2;

// The labels show branding values as plain text: a value is never read as markup.
QLabel* MakeLabel(QLabel* L, const char* Name, int X, int Y, int W, int H) {
  L->setObjectName(Name);
  L->setTextFormat(Qt::PlainText);
  if (W > 0)
    L->setGeometry(X, Y, W, H);
  else
    L->move(X, Y);
  return L;
}

void MakeBold(QLabel* L) {
  QFont F = L->font();
  F.setBold(true);
  L->setFont(F);
}

void MakeLink(QLabel* L) {
  QFont F = L->font();
  F.setUnderline(true);
  L->setFont(F);
  QPalette P = L->palette();
  P.setColor(QPalette::WindowText, QColor(0, 0, 255));
  L->setPalette(P);
  L->setCursor(Qt::PointingHandCursor);
  L->setWordWrap(true);
}

}  // namespace

void TTWClickLabel::mouseReleaseEvent(QMouseEvent* Event) {
  QLabel::mouseReleaseEvent(Event);
  if (Event->button() == Qt::LeftButton && rect().contains(Event->position().toPoint()))
    emit clicked();
}

TFrmAbout::TFrmAbout(QWidget* Parent) : QDialog(Parent) {
  setObjectName("FrmAbout");
  setWindowTitle(N_("About..."));
  setFixedSize(602, 305);
  setFont(DesignFont());
  // A fixed dialog border: a title and Close. Minimised, it would leave the main window
  // blocked behind nothing to see; maximised, it would show its design in a corner.
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                 Qt::WindowCloseButtonHint);

  PanelMain = new QFrame(this);
  PanelMain->setObjectName("PanelMain");
  PanelMain->setGeometry(0, 0, 602, 305);
  PanelMain->setAutoFillBackground(true);

  PanelmageLeft = new QFrame(PanelMain);
  PanelmageLeft->setObjectName("PanelmageLeft");
  PanelmageLeft->setGeometry(12, 12, 256, 256);
  PanelmageLeft->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  PanelmageLeft->setLineWidth(2);
  PanelmageLeft->setAutoFillBackground(true);
  QPalette White = PanelmageLeft->palette();
  White.setColor(QPalette::Window, Qt::white);
  PanelmageLeft->setPalette(White);
  ImageLeft = new TTWClickLabel(PanelmageLeft);
  ImageLeft->setObjectName("ImageLeft");
  ImageLeft->setGeometry(2, 2, 252, 252);
  ImageLeft->setAlignment(Qt::AlignCenter);
  ImageLeft->setCursor(Qt::PointingHandCursor);

  PageControlMain = new QTabWidget(PanelMain);
  PageControlMain->setObjectName("PageControlMain");
  PageControlMain->setGeometry(280, 12, 313, 256);

  TabSheetAbout = new QWidget;
  TabSheetAbout->setObjectName("TabSheetAbout");
  LabalTitle = MakeLabel(new QLabel(TabSheetAbout), "LabalTitle", 16, 12, 265, 26);
  LabalTitle->setWordWrap(true);
  MakeBold(LabalTitle);
  LabelCopyright = MakeLabel(new QLabel(TabSheetAbout), "LabelCopyright", 16, 48, 265, 41);
  LabelCopyright->setWordWrap(true);
  LabelWebTitle =
      MakeLabel(new QLabel(N_("Web site:"), TabSheetAbout), "LabelWebTitle", 16, 112, 0, 0);
  LabelWeb = static_cast<TTWClickLabel*>(
      MakeLabel(new TTWClickLabel(TabSheetAbout), "LabelWeb", 16, 128, 281, 26));
  MakeLink(LabelWeb);
  LabelSupport =
      MakeLabel(new QLabel(N_("Support:"), TabSheetAbout), "LabelSupport", 16, 160, 0, 0);
  LabelSupportEmail = static_cast<TTWClickLabel*>(
      MakeLabel(new TTWClickLabel(TabSheetAbout), "LabelSupportEmail", 16, 176, 281, 26));
  MakeLink(LabelSupportEmail);

  TabSheetRegister = new QWidget;
  TabSheetRegister->setObjectName("TabSheetRegister");
  reComment = new QPlainTextEdit(TabSheetRegister);
  reComment->setObjectName("reComment");
  reComment->setGeometry(5, 5, 292, 204);
  reComment->setReadOnly(true);
  reComment->setPlainText(QString::fromUtf8(TTWAbout::LicenceText()));
  reComment->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);

  TabSheetUpdate = new QWidget;
  TabSheetUpdate->setObjectName("TabSheetUpdate");
  LabelPInfo =
      MakeLabel(new QLabel(N_("Product information"), TabSheetUpdate), "LabelPInfo", 16, 12, 0, 0);
  MakeBold(LabelPInfo);
  GroupBoxPInfo = new QGroupBox(TabSheetUpdate);
  GroupBoxPInfo->setObjectName("GroupBoxPInfo");
  GroupBoxPInfo->setGeometry(16, 32, 275, 73);
  LabelVersion = MakeLabel(new QLabel(GroupBoxPInfo), "LabelVersion", 12, 16, 251, 45);
  LabelVersion->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  LabelVersion->setWordWrap(true);
  LabelCheckTitle = MakeLabel(new QLabel(N_("Check for update"), TabSheetUpdate), "LabelCheckTitle",
                              16, 132, 0, 0);
  MakeBold(LabelCheckTitle);
  // The design's line break; the lookup drops the CR and a label breaks at the LF.
  LabelCheck = MakeLabel(
      new QLabel(
          N_("To ensure you're using the latest version, click on the \nUpdates button below."),
          TabSheetUpdate),
      "LabelCheck", 16, 152, 0, 0);
  LabelCheck->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  ButtonUpdates = new QPushButton(N_("&Updates..."), TabSheetUpdate);
  ButtonUpdates->setObjectName("ButtonUpdates");
  ButtonUpdates->setGeometry(206, 184, 75, 25);
  ButtonUpdates->setAutoDefault(false);

  PageControlMain->addTab(TabSheetAbout, N_("About"));
  PageControlMain->addTab(TabSheetRegister, N_("License"));
  PageControlMain->addTab(TabSheetUpdate, N_("Update"));
  PageControlMain->setCurrentWidget(TabSheetAbout);

  ButtonOK = new QPushButton(N_("&OK"), PanelMain);
  ButtonOK->setObjectName("ButtonOK");
  ButtonOK->setGeometry(518, 273, 75, 25);
  ButtonOK->setDefault(true);

  UseDesignFont(this);

  connect(ImageLeft, &TTWClickLabel::clicked, this, &TFrmAbout::LabelWebClick);
  connect(LabelWeb, &TTWClickLabel::clicked, this, &TFrmAbout::LabelWebClick);
  connect(LabelSupportEmail, &TTWClickLabel::clicked, this, &TFrmAbout::LabelSupportEmailClick);
  connect(ButtonOK, &QPushButton::clicked, this, &TFrmAbout::ButtonOKClick);

  // The logo.
  const QPixmap Logo = LoadBrandingPicture(GetLogoFileName(), this);
  if (!Logo.isNull())
    ImageLeft->setPixmap(Logo.width() > 252 || Logo.height() > 252
                             ? Logo.scaled(252, 252, Qt::KeepAspectRatio, Qt::SmoothTransformation)
                             : Logo);
  // 2.-6. The links, the version, the copyright and the title, in the year of the local
  // date.
  FAbout.Fill(GlobalVars, ApplicationTitle().toStdString(), QDate::currentDate().year());
  LabelWeb->setText(QtText(FAbout.WebText()));
  LabelSupportEmail->setText(QtText(FAbout.SupportText()));
  LabelVersion->setText(QtText(FAbout.VersionText()));
  LabelCopyright->setText(QtText(FAbout.CopyrightText()));
  LabalTitle->setText(QtText(FAbout.TitleText()));
  // The filled texts are the branding's and the formatted copyright: not recorded.
  for (QLabel* L : std::initializer_list<QLabel*>{LabelWeb, LabelSupportEmail, LabelVersion,
                                                  LabelCopyright, LabalTitle})
    FTranslator.ExemptProperty(L, "text");
  TranslateForm(false);
}

void TFrmAbout::TranslateForm(bool Retranslate) {
  if (!FTranslator.Translate(this, Retranslate)) return;
  // The copyright's template is a text of the program; its year and holder stay.
  if (Retranslate) LabelCopyright->setText(QtText(FAbout.CopyrightText()));
  GiveTextsRoom();
}

void TFrmAbout::GiveTextsRoom() {
  // Each page's texts from the top down, at their design places: a text that needs more
  // lines than the design gives takes them, and what lies below it moves down as much.
  struct TPlace {
    QWidget* Control;
    QRect Design;
  };
  const TPlace AboutPage[] = {
      {LabalTitle, {16, 12, 265, 26}},   {LabelCopyright, {16, 48, 265, 41}},
      {LabelWebTitle, {16, 112, 0, 14}}, {LabelWeb, {16, 128, kTextWidth, 26}},
      {LabelSupport, {16, 160, 0, 14}},  {LabelSupportEmail, {16, 176, kTextWidth, 26}}};
  const int updates = RoomFor(ButtonUpdates, 75);
  const TPlace UpdatePage[] = {{LabelPInfo, {16, 12, 0, 14}},
                               {GroupBoxPInfo, {16, 32, 275, 73}},
                               {LabelCheckTitle, {16, 132, 0, 14}},
                               {LabelCheck, {16, 152, 0, 28}},
                               {ButtonUpdates, {281 - updates, 184, updates, 25}}};
  int bottom = 0;
  auto flow = [&bottom](const TPlace* Places, size_t Count) {
    int shift = 0;
    for (size_t I = 0; I < Count; ++I) {
      QRect R = Places[I].Design.translated(0, shift);
      if (auto* L = qobject_cast<QLabel*>(Places[I].Control)) {
        if (R.width() == 0) {
          // One line at its own width, wrapped when the page is too narrow for it.
          L->setWordWrap(false);
          const int Need = L->sizeHint().width();
          if (Need > kPageRoom) {
            // Wrapped at the page's width, the design's line breaks would leave a word
            // alone on a line: the text flows instead.
            L->setText(L->text()
                           .replace(QLatin1String(" \n"), QLatin1String(" "))
                           .replace(QLatin1Char('\n'), QLatin1Char(' ')));
            L->setWordWrap(true);
          }
          R.setWidth(std::min(Need, kPageRoom));
        }
        L->resize(R.size());
        R.setHeight(RoomBelow(L, R.height()));
      }
      shift += R.height() - Places[I].Design.height();
      Places[I].Control->setGeometry(R);
      bottom = std::max(bottom, R.bottom() + 1);
    }
  };
  flow(AboutPage, std::size(AboutPage));
  flow(UpdatePage, std::size(UpdatePage));
  // The window grows by what the pages need beyond the design's room.
  const int page = 256 - PageControlMain->tabBar()->sizeHint().height() - 4;
  const int extra = std::max(0, bottom + 4 - page);
  const int ok = RoomFor(ButtonOK, 75);
  PageControlMain->setGeometry(280, 12, 313, 256 + extra);
  ButtonOK->setGeometry(593 - ok, 273 + extra, ok, 25);
  PanelMain->setGeometry(0, 0, 602, 305 + extra);
  setFixedSize(602, 305 + extra);
}
