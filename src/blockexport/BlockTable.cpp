/*
 * Lays a log block out as the 5 x 121 table through cell writer and reader callbacks, so the same
 * packing can fill a window's grid or the in-memory BlockTable.
 */
#include "BlockTable.h"

#include "Formats.h"

void WriteBlockTableHeadings(const TableCellWriter& setCell)
{
    setCell(1, 0, QStringLiteral("Temperature °C"));
    setCell(2, 0, QStringLiteral("Setpoint °C"));
    setCell(3, 0, QStringLiteral("Date"));
    setCell(4, 0, QStringLiteral("Time"));
}

void PackBlockNewestFirst(const TLogBlock& block, const TableCellWriter& setCell)
{
    int empty = 0;
    for (const TextSlot& t : block.Temperatures)
        if (t.Length() == 0)
            ++empty;
    // With 120 slots of which 20 are empty, the first non-empty slot goes to row 100 and each
    // later one a row higher, the last to row 1.
    int row = kBlockSlots - empty;
    for (int i = 0; i < kBlockSlots; ++i) {
        // Empty slots are skipped wherever they lie, so the written rows stay contiguous.
        if (block.Temperatures[i].Length() == 0)
            continue;
        setCell(1, row, block.Temperatures[i].Text());
        setCell(2, row, block.Setpoints[i].Text());
        setCell(3, row, FormatDateTime("dd/mm/yy", block.SampleTimes[i]));
        setCell(4, row, FormatDateTime("hh:nn:ss", block.SampleTimes[i]));
        --row;
    }
}

BlockTable::BlockTable() { WriteBlockTableHeadings(Writer()); }

QString BlockTable::Cell(int col, int row) const
{
    // Out-of-range cells read as an empty string; SetCell ignores writes out of range.
    if (col < 0 || col >= kBlockTableCols || row < 0 || row >= kBlockTableRows)
        return {};
    return cells_[row][col];
}

void BlockTable::SetCell(int col, int row, const QString& text)
{
    if (col < 0 || col >= kBlockTableCols || row < 0 || row >= kBlockTableRows)
        return;
    cells_[row][col] = text;
}

TableCellReader BlockTable::Reader() const
{
    // Both callbacks hold this table's address and must not be used once it is gone.
    return [this](int col, int row) { return Cell(col, row); };
}

TableCellWriter BlockTable::Writer()
{
    return [this](int col, int row, const QString& text) { SetCell(col, row, text); };
}

BlockTable BlockTableOf(const TLogBlock& block)
{
    BlockTable table;
    PackBlockNewestFirst(block, table.Writer());
    return table;
}
