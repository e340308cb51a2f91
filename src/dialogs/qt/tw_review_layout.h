// Layout shared by the Qt review windows (Found files, Deleted files): texts get the room
// they need instead of a smaller font. Columns keep the design's widths where their
// texts fit and grow to the widest text they can hold where not; the path column gives
// up what the others took, down to a floor. Buttons keep their design size unless a
// caption needs more, and stand in a row from the right edge.
#pragma once

#include <QList>

class QAbstractItemModel;
class QPushButton;
class QTableView;
class QWidget;
class TTWFileRows;

// A review list over Model: a report of rows, whole rows selected (one at a time until
// told otherwise), a clickable header with the sort mark and no elided captions, the
// design's column widths, no grid, no row header. A table view, not a tree: its rows are
// the model's rows, so that a change of many rows, a sort or a reset costs the view (and
// an accessibility client attached to it) nothing per row.
QTableView* NewReviewList(QWidget* Parent, const char* Name, QAbstractItemModel* Model,
                          const int* Widths);

// Sizes the columns of View, whose model shows Rows, from the design's Widths (one a
// column) and the texts the columns can hold in the current language.
void FitReviewColumns(QTableView* View, const TTWFileRows& Rows, const int* Widths);

// Places Buttons (left to right) in a row whose right edge is Right and top Top, Gap
// apart, each at least DesignWidth wide and as wide as its caption needs.
void PlaceButtonRow(const QList<QPushButton*>& Buttons, int Right, int Top, int DesignWidth,
                    int Gap);

// A press of Return or Enter on one of Buttons clicks it; Return elsewhere in the window
// is not taken for any button.
void ReturnPressesFocusedButton(QWidget* Window, const QList<QPushButton*>& Buttons);
