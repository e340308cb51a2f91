#include "dialogs/qt/tw_review_layout.h"

#include <QAbstractItemModel>
#include <QFontMetrics>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPushButton>
#include <QStyle>
#include <QTableView>
#include <algorithm>

#include "app/qt/tw_gui_translate.h"
#include "delete/tw_outcome.h"
#include "dialogs/tw_file_rows.h"
#include "search/tw_helper.h"

namespace {

// The path column never gets narrower than this for the others' sake.
constexpr int kLeastNameWidth = 150;

class TReturnClicks : public QObject {
 public:
  using QObject::QObject;

 protected:
  bool eventFilter(QObject* Watched, QEvent* Event) override {
    if (Event->type() == QEvent::KeyPress) {
      const int Key = static_cast<QKeyEvent*>(Event)->key();
      auto* Button = qobject_cast<QPushButton*>(Watched);
      if (Button && (Key == Qt::Key_Return || Key == Qt::Key_Enter)) {
        if (Button->isEnabled()) Button->click();
        return true;
      }
    }
    return QObject::eventFilter(Watched, Event);
  }
};

// The width a button's caption (and icon) takes within the style's margins.
int CaptionWidth(const QPushButton* B) {
  QString Plain = B->text();
  Plain.remove(QLatin1Char('&'));
  const QStyle* S = B->style();
  return B->fontMetrics().horizontalAdvance(Plain) +
         2 * S->pixelMetric(QStyle::PM_ButtonMargin, nullptr, B) +
         2 * S->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, B) +
         (B->icon().isNull() ? 0 : B->iconSize().width() + 4);
}

int WidestText(const QFontMetrics& Metrics, const QStringList& Texts) {
  int Widest = 0;
  for (const QString& T : Texts) Widest = std::max(Widest, Metrics.horizontalAdvance(T));
  return Widest;
}

}  // namespace

QTableView* NewReviewList(QWidget* Parent, const char* Name, QAbstractItemModel* Model,
                          const int* Widths) {
  auto* V = new QTableView(Parent);
  V->setObjectName(QString::fromLatin1(Name));
  V->setModel(Model);
  V->setShowGrid(false);
  V->setWordWrap(false);
  V->setCornerButtonEnabled(false);
  // Tab leaves the list instead of walking its cells.
  V->setTabKeyNavigation(false);
  V->setSelectionMode(QAbstractItemView::SingleSelection);
  V->setSelectionBehavior(QAbstractItemView::SelectRows);
  V->setEditTriggers(QAbstractItemView::NoEditTriggers);
  V->setSortingEnabled(false);
  V->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
  QHeaderView* Rows = V->verticalHeader();
  Rows->hide();
  Rows->setSectionResizeMode(QHeaderView::Fixed);
  Rows->setDefaultSectionSize(V->fontMetrics().height() + 4);
  // The selection stays visible while the focus is elsewhere.
  QPalette P = V->palette();
  P.setColor(QPalette::Inactive, QPalette::Highlight,
             P.color(QPalette::Active, QPalette::Highlight));
  P.setColor(QPalette::Inactive, QPalette::HighlightedText,
             P.color(QPalette::Active, QPalette::HighlightedText));
  V->setPalette(P);
  QHeaderView* Header = V->horizontalHeader();
  // The desktop may give headers a font of their own; the captions use the window's.
  Header->setFont(Parent->font());
  Rows->setFont(Parent->font());
  Header->setStretchLastSection(false);
  Header->setSectionsMovable(false);
  Header->setSectionsClickable(true);
  Header->setHighlightSections(false);
  Header->setSortIndicatorShown(true);
  Header->setTextElideMode(Qt::ElideNone);
  Header->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  for (int C = 0; C < Model->columnCount(); ++C) Header->resizeSection(C, Widths[C]);
  return V;
}

void FitReviewColumns(QTableView* View, const TTWFileRows& Rows, const int* Widths) {
  QHeaderView* Header = View->horizontalHeader();
  const int Count = Rows.ColumnCount();
  const QFontMetrics Metrics(View->font());
  // What a cell puts around its text: the focus frame's margins on both sides, and a few
  // pixels so that the text does not touch the grid.
  const int Around =
      2 * (View->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, View) + 1) + 4;
  // The texts each column can hold: the names of the kinds and groups, the widest size,
  // the reasons.
  QStringList Kinds, Groups, Reasons;
  for (int K = 0; K < TTWHelper::KindCount; ++K) Kinds << QtText(Helper->GetKindName(K));
  for (int G = 0; G < TTWHelper::GroupCount; ++G) Groups << QtText(Helper->GetGroupName(G));
  for (int F = static_cast<int>(TTWFailure::InUse); F <= static_cast<int>(TTWFailure::Other); ++F)
    Reasons << UiText(FailureText(static_cast<TTWFailure>(F)));
  const int First = Rows.HasTicks() ? 1 : 0;  // the Type column

  int Grown = 0;
  const int Name = Rows.NameColumn();
  int Want[8] = {};
  for (int C = 0; C < Count && C < 8; ++C) {
    int Need = Header->sectionSizeHint(C);
    if (C == First) Need = std::max(Need, WidestText(Metrics, Kinds) + Around);
    if (C == First + 2) Need = std::max(Need, WidestText(Metrics, Groups) + Around);
    if (C == Rows.SizeColumn())
      Need = std::max(Need, Metrics.horizontalAdvance(QtText(Rows.WidestSizeText())) + Around);
    if (C == Rows.SizeColumn() + 1) Need = std::max(Need, WidestText(Metrics, Reasons) + Around);
    Want[C] = std::max(Widths[C], Need);
    if (C != Name) Grown += Want[C] - Widths[C];
  }
  Want[Name] = std::max(std::min(Widths[Name], std::max(kLeastNameWidth, Widths[Name] - Grown)),
                        Header->sectionSizeHint(Name));
  for (int C = 0; C < Count && C < 8; ++C) Header->resizeSection(C, Want[C]);
}

void PlaceButtonRow(const QList<QPushButton*>& Buttons, int Right, int Top, int DesignWidth,
                    int Gap) {
  int X = Right;
  for (auto It = Buttons.rbegin(); It != Buttons.rend(); ++It) {
    QPushButton* B = *It;
    const int W = std::max(DesignWidth, CaptionWidth(B));
    X -= W;
    B->setGeometry(X, Top, W, B->height());
    X -= Gap;
  }
}

void ReturnPressesFocusedButton(QWidget* Window, const QList<QPushButton*>& Buttons) {
  auto* Filter = new TReturnClicks(Window);
  for (QPushButton* B : Buttons) {
    // No button becomes the window's default, so Return in the list or the filter
    // presses none of them.
    B->setAutoDefault(false);
    B->setDefault(false);
    B->installEventFilter(Filter);
  }
}
