/*
 * Draws a sunken one-line status panel that keeps its text as UTF-8 and converts it only when
 * painting, and registers an accessibility factory so assistive tools see each panel as a status
 * bar named by its trimmed text. SetText counts every call but repaints and raises a name-change
 * event only when the text actually differs.
 */
#include "app/qt/tw_gui_status.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QPainter>

TTWStatusPanel::TTWStatusPanel(QWidget* Parent) : QFrame(Parent) {
  setFrameStyle(QFrame::Panel | QFrame::Sunken);
  setLineWidth(1);
  // Its own background, painted in one pass: no flicker at thousands of texts a second.
  setAutoFillBackground(true);
  setAttribute(Qt::WA_OpaquePaintEvent, true);
}

void TTWStatusPanel::SetText(const std::string& Text) {
  ++FUpdates;
  // Counted before the comparison, so Updates also includes calls that repeat the current text,
  // which cost no repaint.
  if (Text == FText) return;
  FText = Text;
  update();
  if (QAccessible::isActive()) {
    QAccessibleEvent ev(this, QAccessible::NameChanged);
    QAccessible::updateAccessibility(&ev);
  }
}

void TTWStatusPanel::paintEvent(QPaintEvent* Event) {
  {
    // The opaque-paint attribute means Qt clears nothing behind the frame, so the background is
    // filled here; this painter ends at the brace, before QFrame::paintEvent opens its own.
    QPainter p(this);
    p.fillRect(rect(), palette().window());
  }
  QFrame::paintEvent(Event);
  QPainter p(this);
  // Leaves one pixel on each side inside the frame so text does not touch the border.
  const QRect r = contentsRect().adjusted(1, 0, -1, 0);
  p.setPen(palette().color(QPalette::WindowText));
  // Long paths keep their end, which tells most.
  p.drawText(r, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
             fontMetrics().elidedText(text(), Qt::ElideMiddle, r.width()));
}

namespace {

class TAccessibleStatusPanel : public QAccessibleWidget {
 public:
  explicit TAccessibleStatusPanel(QWidget* W) : QAccessibleWidget(W, QAccessible::StatusBar) {}
  QString text(QAccessible::Text T) const override {
    if (T == QAccessible::Name || T == QAccessible::Value)
      return static_cast<TTWStatusPanel*>(widget())->text().trimmed();
    return QAccessibleWidget::text(T);
  }
};

QAccessibleInterface* StatusPanelFactory(const QString& ClassName, QObject* Object) {
  if (ClassName == QLatin1String("TTWStatusPanel") && Object && Object->isWidgetType())
    return new TAccessibleStatusPanel(static_cast<QWidget*>(Object));
  return nullptr;
}

}  // namespace

void InstallStatusPanelAccessibility() {
  // The static flag makes repeated calls install the factory only once.
  static bool installed = false;
  if (installed) return;
  installed = true;
  QAccessible::installFactory(StatusPanelFactory);
}
