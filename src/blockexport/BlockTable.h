#pragma once
// The table of a block as the history window shows it and the export writes
// it: 5 columns and 121 rows, row 0 the headings, column 0 never written. The
// block's samples are packed newest first from row 1 down.
#include "LogBlock.h"

#include <QString>

#include <array>
#include <functional>

inline constexpr int kBlockTableCols = 5;
inline constexpr int kBlockTableRows = kBlockSlots + 1;

using TableCellReader = std::function<QString(int col, int row)>;
using TableCellWriter = std::function<void(int col, int row, const QString& text)>;

// Row 0: "Temperature °C", "Setpoint °C", "Date", "Time" in columns 1 to 4.
void WriteBlockTableHeadings(const TableCellWriter& setCell);

// Writes the non-empty slots (a slot is empty when its temperature text is)
// newest first: the last non-empty slot into row 1, the first into row
// 120 - E for E empty slots. Rows below them are not touched. Columns: 1 the
// temperature text and 2 the setpoint text as stored, 3 the date "dd/mm/yy",
// 4 the time "hh:nn:ss".
void PackBlockNewestFirst(const TLogBlock& block, const TableCellWriter& setCell);

// The table in memory, for callers without a window: headings in row 0 and
// every other cell empty until written.
class BlockTable {
public:
    BlockTable();
    QString Cell(int col, int row) const;
    void SetCell(int col, int row, const QString& text);
    TableCellReader Reader() const;
    TableCellWriter Writer();

private:
    std::array<std::array<QString, kBlockTableCols>, kBlockTableRows> cells_;
};

// The table of a block as the window shows it: headings and packed samples.
BlockTable BlockTableOf(const TLogBlock& block);
