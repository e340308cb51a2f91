#include "app/qt/tw_gui_skin.h"

#include <qdrawutil.h>
#include <QApplication>
#include <QGroupBox>
#include <QIconEngine>
#include <QImageReader>
#include <QPainter>
#include <QPalette>
#include <QPointer>
#include <QProxyStyle>
#include <QStyleFactory>
#include <QStyleOption>
#include <QToolTip>

#include <algorithm>

#include "app/globals.h"

namespace {

struct TSkin {
  const char* Name;
  QColor Window, Base, AlternateBase, Text, Button, Highlight, HighlightedText, Accent;
};

const TSkin kSkins[] = {
    {TW_DEFAULT_SKIN_NAME, QColor(246, 236, 222), QColor(255, 251, 245), QColor(249, 240, 228),
     QColor(52, 36, 22), QColor(236, 214, 186), QColor(196, 98, 32), QColor(255, 255, 255),
     QColor(150, 70, 20)},
    {"Harbour (internal)", QColor(228, 234, 242), QColor(252, 253, 255), QColor(238, 242, 248),
     QColor(24, 34, 52), QColor(206, 218, 234), QColor(42, 96, 170), QColor(255, 255, 255),
     QColor(30, 70, 130)},
    {"Slate (internal)", QColor(58, 62, 70), QColor(40, 43, 49), QColor(48, 52, 59),
     QColor(228, 230, 235), QColor(72, 77, 87), QColor(90, 150, 220), QColor(255, 255, 255),
     QColor(150, 190, 240)},
};

std::string g_current;

// A standard icon of the base style made when it is first drawn or measured. The menu
// bar asks for its extension button's icon when it is made, though the button shows only
// when the menus do not fit, a line edit for its clear button's icon though the button
// shows only once there is text, and the review windows' Close buttons are made long
// before they are shown; the base style reads each from a file, which has Qt load every
// image plugin it has to find the file's format.
class TLazyIconEngine : public QIconEngine {
 public:
  TLazyIconEngine(const QStyle* Style, QStyle::StandardPixmap Which, const QStyleOption* Option)
      : FStyle(Style), FWhich(Which), FHasOption(Option != nullptr) {
    if (Option) FOption = *Option;  // the direction and state the icon was asked with
  }
  void paint(QPainter* Painter, const QRect& Rect, QIcon::Mode Mode, QIcon::State State) override {
    Icon().paint(Painter, Rect, Qt::AlignCenter, Mode, State);
  }
  QPixmap pixmap(const QSize& Size, QIcon::Mode Mode, QIcon::State State) override {
    return Icon().pixmap(Size, Mode, State);
  }
  QPixmap scaledPixmap(const QSize& Size, QIcon::Mode Mode, QIcon::State State,
                       qreal Scale) override {
    return Icon().pixmap(Size, Scale, Mode, State);
  }
  QSize actualSize(const QSize& Size, QIcon::Mode Mode, QIcon::State State) override {
    return Icon().actualSize(Size, Mode, State);
  }
  QList<QSize> availableSizes(QIcon::Mode Mode, QIcon::State State) override {
    return Icon().availableSizes(Mode, State);
  }
  // The base style has these icons: no need to make one to say so.
  bool isNull() override { return false; }
  QIconEngine* clone() const override {
    return new TLazyIconEngine(FStyle, FWhich, FHasOption ? &FOption : nullptr);
  }
  QString key() const override { return QStringLiteral("TLazyIconEngine"); }

 private:
  const QIcon& Icon() {
    if (!FMade) {
      FIcon = (FStyle ? FStyle.data() : QApplication::style())
                  ->standardIcon(FWhich, FHasOption ? &FOption : nullptr);
      FMade = true;
    }
    return FIcon;
  }
  QPointer<const QStyle> FStyle;
  QStyle::StandardPixmap FWhich;
  QStyleOption FOption;
  bool FHasOption;
  QIcon FIcon;
  bool FMade = false;
};

// Fusion frames a group box with a picture of its own, which it loads by name on the first
// paint: Qt then loads every image plugin it has to find the picture's format. The skin
// reads the same picture as the PNG it is and draws it where Fusion would, in nine pieces:
// its corners (M pixels square) as they are, its edges stretched between them and its
// middle stretched over the rest; the middle, one colour, is filled with it.
constexpr int kGroupBoxTopMargin = 3;
constexpr int kGroupBoxFrameMargin = 6;

struct TFramePicture {
  QPixmap Picture;
  QImage Image;        // premultiplied, as the pixmap holds it
  bool Plain = false;  // the middle one colour
};

void DrawFrame(QPainter* Painter, const QRect& Target, const TFramePicture& F) {
  const int M = kGroupBoxFrameMargin, W = F.Image.width(), H = F.Image.height();
  if (Target.width() < 2 * M || Target.height() < 2 * M || W <= 2 * M || H <= 2 * M) {
    qDrawBorderPixmap(Painter, Target, QMargins(M, M, M, M), F.Picture);
    return;
  }
  const int Xs[] = {0, M, W - M, W}, Ys[] = {0, M, H - M, H};
  const int Xt[] = {Target.left(), Target.left() + M, Target.right() + 1 - M, Target.right() + 1};
  const int Yt[] = {Target.top(), Target.top() + M, Target.bottom() + 1 - M, Target.bottom() + 1};
  for (int Row = 0; Row < 3; ++Row) {
    for (int Col = 0; Col < 3; ++Col) {
      const QRect To(QPoint(Xt[Col], Yt[Row]), QPoint(Xt[Col + 1] - 1, Yt[Row + 1] - 1));
      const QRect From(QPoint(Xs[Col], Ys[Row]), QPoint(Xs[Col + 1] - 1, Ys[Row + 1] - 1));
      if (To.isEmpty()) continue;
      if (F.Plain && Row == 1 && Col == 1)
        Painter->fillRect(To, F.Image.pixelColor(M, M));
      else
        Painter->drawPixmap(To, F.Picture, From);
    }
  }
}

const TFramePicture& GroupBoxFrame() {
  static const TFramePicture Frame = [] {
    QImageReader Reader(
        QStringLiteral(":/qt-project.org/styles/commonstyle/images/fusion_groupbox.png"), "png");
    Reader.setAutoDetectImageFormat(false);
    TFramePicture F;
    F.Picture = QPixmap::fromImage(Reader.read());
    F.Image = F.Picture.toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const int M = kGroupBoxFrameMargin, W = F.Image.width(), H = F.Image.height();
    if (W <= 2 * M || H <= 2 * M) return F;
    bool Plain = true;
    for (int Y = M; Plain && Y < H - M; ++Y)
      for (int X = M; Plain && X < W - M; ++X) Plain = F.Image.pixel(X, Y) == F.Image.pixel(M, M);
    F.Plain = Plain;
    return F;
  }();
  return Frame;
}

// Fusion, with the tooltip framed in the skin's accent colour. A style sheet could say the
// same, but one set on the application puts every control of every window through the
// style sheet engine whenever it is polished, sized or painted: a sixth of the start-up.
class TSkinStyle : public QProxyStyle {
 public:
  TSkinStyle(QStyle* Base, QColor Frame) : QProxyStyle(Base), FFrame(Frame) {}
  QIcon standardIcon(StandardPixmap Which, const QStyleOption* Option,
                     const QWidget* Widget) const override {
    if (Which == SP_ToolBarHorizontalExtensionButton ||
        Which == SP_ToolBarVerticalExtensionButton || Which == SP_LineEditClearButton ||
        Which == SP_DialogCloseButton)
      return QIcon(new TLazyIconEngine(baseStyle(), Which, Option));
    return QProxyStyle::standardIcon(Which, Option, Widget);
  }
  void drawPrimitive(PrimitiveElement Element, const QStyleOption* Option, QPainter* Painter,
                     const QWidget* Widget) const override {
    if (Element == PE_FrameGroupBox) {
      if (const TFramePicture& Frame = GroupBoxFrame(); !Frame.Picture.isNull()) {
        // As Fusion places it: below the title, unless there is none.
        const auto* Box = qobject_cast<const QGroupBox*>(Widget);
        int Top = kGroupBoxTopMargin;
        if (!Box || Box->isCheckable() || !Box->title().isEmpty())
          Top += std::max(baseStyle()->pixelMetric(PM_ExclusiveIndicatorHeight),
                          Option->fontMetrics.height());
        DrawFrame(Painter, Option->rect.adjusted(0, Top, 0, 0), Frame);
        return;
      }
    }
    if (Element != PE_PanelTipLabel) {
      QProxyStyle::drawPrimitive(Element, Option, Painter, Widget);
      return;
    }
    Painter->fillRect(Option->rect, Option->palette.toolTipBase());
    Painter->setPen(FFrame);
    Painter->drawRect(Option->rect.adjusted(0, 0, -1, -1));
  }

 private:
  QColor FFrame;
};

}  // namespace

std::vector<std::string> InternalSkinNames() {
  std::vector<std::string> out;
  for (const TSkin& s : kSkins) out.emplace_back(s.Name);
  return out;
}

std::string ApplySkin(const std::string& Name) {
  const TSkin* skin = &kSkins[0];
  for (const TSkin& s : kSkins) {
    if (Name == s.Name) skin = &s;
  }
  // Fusion draws every control from the palette, the same on every desktop.
  if (QStyle* style = QStyleFactory::create("Fusion"))
    QApplication::setStyle(new TSkinStyle(style, skin->Accent));
  QPalette pal;
  pal.setColor(QPalette::Window, skin->Window);
  pal.setColor(QPalette::WindowText, skin->Text);
  pal.setColor(QPalette::Base, skin->Base);
  pal.setColor(QPalette::AlternateBase, skin->AlternateBase);
  pal.setColor(QPalette::Text, skin->Text);
  pal.setColor(QPalette::Button, skin->Button);
  pal.setColor(QPalette::ButtonText, skin->Text);
  pal.setColor(QPalette::Highlight, skin->Highlight);
  pal.setColor(QPalette::HighlightedText, skin->HighlightedText);
  pal.setColor(QPalette::ToolTipBase, skin->Base);
  pal.setColor(QPalette::ToolTipText, skin->Text);
  pal.setColor(QPalette::Link, skin->Accent);
  // Disabled texts halfway between the text and the window colour.
  const QColor dim((skin->Text.red() + skin->Window.red()) / 2,
                   (skin->Text.green() + skin->Window.green()) / 2,
                   (skin->Text.blue() + skin->Window.blue()) / 2);
  for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::ButtonText, QPalette::Text})
    pal.setColor(QPalette::Disabled, role, dim);
  // Colours only: nothing here sets a size, a margin or a font.
  QApplication::setPalette(pal);
  QToolTip::setPalette(pal);
  g_current = skin->Name;
  return g_current;
}

std::string CurrentSkinName() {
  return g_current;
}

QFont DesignFont() {
  QFont F(QStringLiteral("Tahoma"), 8);
  F.setStyleHint(QFont::SansSerif);
  return F;
}
