// The Qt item model of the found and deleted files lists: a table model over the rows of
// a TTWFileRows, which it asks for each cell as the view paints it.
#pragma once

#include <QAbstractTableModel>
#include <QStringList>
#include <functional>
#include <string>
#include <vector>

#include "dialogs/tw_file_rows.h"

class TTWFileListModel : public QAbstractTableModel, private TTWFileRowsListener {
  Q_OBJECT
  // The column captions, as a property so that window translation finds them.
  Q_PROPERTY(QStringList headerLabels READ Headers WRITE SetHeaders)

 public:
  // Called when the user sets a tick box through the view (a click, or the view's own
  // key handling); without it the tick goes straight into the rows.
  using TTickHandler = std::function<void(int Row, bool Ticked)>;

  // Rows must outlive the model; the model follows its changes.
  explicit TTWFileListModel(TTWFileRows& Rows, QObject* Parent = nullptr);
  ~TTWFileListModel() override;

  void SetTickHandler(TTickHandler Handler) { FTickHandler = std::move(Handler); }
  void SetHeaders(const QStringList& Captions);
  QStringList Headers() const { return FHeaders; }
  TTWFileRows& Rows() const { return FRows; }

  int rowCount(const QModelIndex& Parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& Parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& Index, int Role = Qt::DisplayRole) const override;
  bool setData(const QModelIndex& Index, const QVariant& Value, int Role = Qt::EditRole) override;
  QVariant headerData(int Section, Qt::Orientation Orientation,
                      int Role = Qt::DisplayRole) const override;
  Qt::ItemFlags flags(const QModelIndex& Index) const override;

 private:
  // TTWFileRowsListener
  void RowsAboutToBeReset() override { beginResetModel(); }
  void RowsReset() override { endResetModel(); }
  void RowsAboutToBeSorted() override;
  void RowsSorted(const std::vector<int>& NewRowOf) override;
  void RowsTicked(int First, int Last) override;

  TTWFileRows& FRows;
  TTickHandler FTickHandler;
  QStringList FHeaders;
};

// A name as it is shown (ReviewDisplayName): the characters that reorder or hide text as
// their codes, control characters as their visible symbols, bytes that are not UTF-8 as
// replacement characters; nothing in it is interpreted.
QString TWDisplayText(const std::string& Bytes);
