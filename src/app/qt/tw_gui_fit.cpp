/*
 * Sets and measures text in windows of fixed design: one pass gives every control the design font,
 * and two helpers return the larger of a design size and what a polished control actually needs.
 */
#include "app/qt/tw_gui_fit.h"

#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QWidget>
#include <algorithm>

#include "app/qt/tw_gui_skin.h"
#include "app/qt/tw_gui_translate.h"

void UseDesignFont(QWidget* Window) {
  const QFont Design = DesignFont();
  QList<QWidget*> Controls = Window->findChildren<QWidget*>();
  Controls.prepend(Window);
  for (QWidget* C : Controls) {
    // Widgets whose top-level window is another one, such as child dialogs, are skipped, as are
    // menu bars and menus.
    if (C->window() != Window || qobject_cast<QMenuBar*>(C) || qobject_cast<QMenu*>(C)) continue;
    QFont F = Design;
    F.setBold(C->font().bold());
    F.setUnderline(C->font().underline());
    C->setFont(F);
  }
}

int RoomFor(QWidget* Control, int Design) {
  // Polishing first applies the style, so the caption is measured in the font it will show in.
  Control->ensurePolished();
  return std::max(Design, CaptionWidth(Control));
}

int RoomBelow(QLabel* Label, int Design) {
  Label->ensurePolished();
  // A wrapping label is measured at its current width; otherwise one line of its font plus its
  // margin above and below, if that beats its size hint.
  const int Need = Label->wordWrap()
                       ? Label->heightForWidth(Label->width())
                       : std::max(Label->sizeHint().height(),
                                  Label->fontMetrics().height() + 2 * Label->margin());
  return std::max(Design, Need);
}
