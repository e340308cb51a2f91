// The About window in Qt: product, version, copyright, links, licence and the update
// page, over TTWAbout, which fills the texts and opens the links.
#pragma once

#include <QDialog>
#include <QLabel>
#include <string>

#include "app/qt/tw_gui_translate.h"
#include "app/tw_about.h"

class QFrame;
class QGroupBox;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;

// A label that reports a click of the left mouse button (the links and the logo).
class TTWClickLabel : public QLabel {
  Q_OBJECT
 public:
  using QLabel::QLabel;
 signals:
  void clicked();

 protected:
  void mouseReleaseEvent(QMouseEvent* Event) override;
};

class TFrmAbout : public QDialog {
  Q_OBJECT
 public:
  explicit TFrmAbout(QWidget* Parent = nullptr);
  void TranslateForm(bool Retranslate);
  const TTWFormTranslator& Translator() const { return FTranslator; }

 private slots:
  void LabelWebClick() { FAbout.LabelWebClick(); }
  void LabelSupportEmailClick() { FAbout.LabelSupportEmailClick(); }
  void ButtonOKClick() { accept(); }

 private:
  // Places the texts of the pages, each with the room its language needs.
  void GiveTextsRoom();

  QFrame* PanelMain;
  QFrame* PanelmageLeft;
  TTWClickLabel* ImageLeft;
  QTabWidget* PageControlMain;
  QWidget* TabSheetAbout;
  QLabel* LabalTitle;
  QLabel* LabelCopyright;
  QLabel* LabelWebTitle;
  TTWClickLabel* LabelWeb;
  QLabel* LabelSupport;
  TTWClickLabel* LabelSupportEmail;
  QWidget* TabSheetRegister;
  QPlainTextEdit* reComment;
  QWidget* TabSheetUpdate;
  QLabel* LabelPInfo;
  QGroupBox* GroupBoxPInfo;
  QLabel* LabelVersion;
  QLabel* LabelCheckTitle;
  QLabel* LabelCheck;
  QPushButton* ButtonUpdates;
  QPushButton* ButtonOK;
  TTWAbout FAbout;
  TTWFormTranslator FTranslator;
};

extern TFrmAbout* FrmAbout;
