/*
 * Adapts a TTWFileRows to Qt's table model: views ask for each cell and the rows answer, while the
 * rows' listener calls become the reset, layout and data signals that keep views and their
 * selections in step. When the rows have ticks, column 0 holds a tick box instead of text, and
 * ticks set through a view go to the tick handler if one is set, otherwise straight into the rows.
 * All cell text passes through TWDisplayText.
 */
#include "dialogs/qt/tw_file_model.h"

#include <QTextDocument>

QString TWDisplayText(const std::string& Bytes) {
  const std::string Shown = ReviewDisplayName(Bytes);
  // The size is passed explicitly, so an embedded NUL does not cut the text short.
  return QString::fromUtf8(Shown.data(), static_cast<qsizetype>(Shown.size()));
}

TTWFileListModel::TTWFileListModel(TTWFileRows& Rows, QObject* Parent)
    : QAbstractTableModel(Parent), FRows(Rows) {
  // The destructor unregisters again, so rows that outlive the model never call it once it is
  // gone.
  FRows.SetListener(this);
}

TTWFileListModel::~TTWFileListModel() {
  FRows.SetListener(nullptr);
}

void TTWFileListModel::SetHeaders(const QStringList& Captions) {
  // Captions beyond the column count are dropped: with 3 columns and 5 captions only the first 3
  // stay.
  FHeaders = Captions.mid(0, columnCount());
  // Nothing is emitted for an empty list, since the range would end at -1.
  if (!FHeaders.isEmpty()) emit headerDataChanged(Qt::Horizontal, 0, int(FHeaders.size()) - 1);
}

void TTWFileListModel::RowsAboutToBeSorted() {
  emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
}

void TTWFileListModel::RowsSorted(const std::vector<int>& NewRowOf) {
  // Selection and current row stay on their entries.
  const QModelIndexList From = persistentIndexList();
  QModelIndexList To;
  To.reserve(From.size());
  for (const QModelIndex& I : From)
    To.append(index(NewRowOf[static_cast<size_t>(I.row())], I.column()));
  changePersistentIndexList(From, To);
  emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

void TTWFileListModel::RowsTicked(int First, int Last) {
  // Only column 0's check state changes, so views repaint just the tick boxes of rows First to
  // Last.
  emit dataChanged(index(First, 0), index(Last, 0), {Qt::CheckStateRole});
}

int TTWFileListModel::rowCount(const QModelIndex& Parent) const {
  return Parent.isValid() ? 0 : FRows.RowCount();
}

int TTWFileListModel::columnCount(const QModelIndex& Parent) const {
  return Parent.isValid() ? 0 : FRows.ColumnCount();
}

QVariant TTWFileListModel::data(const QModelIndex& Index, int Role) const {
  if (!checkIndex(Index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
    return {};
  const int Row = Index.row();
  const int Column = Index.column();
  // Column 0 is an ordinary text column when the rows have no ticks.
  const bool TickColumn = FRows.HasTicks() && Column == 0;
  switch (Role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
      if (TickColumn) return {};
      return TWDisplayText(FRows.ColumnText(Row, Column));
    case Qt::ToolTipRole: {
      if (TickColumn) return {};
      // A tooltip takes text that looks like markup for rich text: a name from disk
      // such as "<img src=...>" is shown escaped, as it is.
      const QString Text = TWDisplayText(FRows.ColumnText(Row, Column));
      if (!Qt::mightBeRichText(Text)) return Text;
      // The pre white-space style keeps the name's spaces and breaks as they are in the escaped
      // text.
      return QStringLiteral("<p style='white-space:pre'>") + Text.toHtmlEscaped() +
             QStringLiteral("</p>");
    }
    case Qt::CheckStateRole:
      if (TickColumn) return FRows.Ticked(Row) ? Qt::Checked : Qt::Unchecked;
      return {};
    case Qt::TextAlignmentRole:
      // The size column is right-aligned, in the cells and in the header alike.
      if (Column == FRows.SizeColumn()) return QVariant(Qt::AlignRight | Qt::AlignVCenter);
      return QVariant(Qt::AlignLeft | Qt::AlignVCenter);
    default:
      return {};
  }
}

bool TTWFileListModel::setData(const QModelIndex& Index, const QVariant& Value, int Role) {
  if (!checkIndex(Index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid) ||
      Role != Qt::CheckStateRole || !FRows.HasTicks() || Index.column() != 0)
    return false;
  // Any value other than Qt::Checked, PartiallyChecked included, unticks the row.
  const bool Want = Value.toInt() == Qt::Checked;
  if (FTickHandler) {
    FTickHandler(Index.row(), Want);
  } else {
    int Last = -1;
    FRows.SetTicks({Index.row()}, Want ? TTWFileRows::TTick::On : TTWFileRows::TTick::Off, Last);
  }
  return true;
}

QVariant TTWFileListModel::headerData(int Section, Qt::Orientation Orientation, int Role) const {
  if (Orientation != Qt::Horizontal || Section < 0 || Section >= columnCount()) return {};
  // A section with no caption shows an empty text instead of failing.
  if (Role == Qt::DisplayRole) return Section < FHeaders.size() ? FHeaders[Section] : QString();
  if (Role == Qt::TextAlignmentRole)
    return Section == FRows.SizeColumn() ? QVariant(Qt::AlignRight | Qt::AlignVCenter)
                                         : QVariant(Qt::AlignLeft | Qt::AlignVCenter);
  return {};
}

Qt::ItemFlags TTWFileListModel::flags(const QModelIndex& Index) const {
  if (!Index.isValid()) return Qt::NoItemFlags;
  Qt::ItemFlags F = Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
  // Only the tick column is user-checkable, matching the cells setData accepts.
  if (FRows.HasTicks() && Index.column() == 0) F |= Qt::ItemIsUserCheckable;
  return F;
}
