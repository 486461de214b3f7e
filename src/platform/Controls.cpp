/*
 * Small widgets on top of Qt that report through callback members instead of signals. The panel
 * paints its own bevel and caption. The paint box keeps an off-screen image that its owner draws
 * into from OnPaint, then copies it to the screen. The grid treats row 0 and column 0 as fixed
 * heading cells. Helpers place labels at fixed pixel positions in pixel-sized fonts.
 */
#include "Controls.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

TPanel::TPanel(QWidget* parent) : QWidget(parent), color_(palette().color(QPalette::Button))
{
    // Opaque painting is correct because PaintFrame fills the whole rectangle before drawing
    // anything else.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void TPanel::SetCaption(const QString& caption)
{
    // An unchanged caption does not repaint.
    if (caption_ == caption)
        return;
    caption_ = caption;
    update();
}

void TPanel::SetColor(const QColor& color)
{
    color_ = color;
    update();
}

void TPanel::SetBevel(Bevel bevel)
{
    bevel_ = bevel;
    update();
}

void TPanel::PaintFrame(QPainter& p)
{
    p.fillRect(rect(), color_);
    if (bevel_ == Bevel::None)
        return;
    // Raised gives a white top and left edge and a grey bottom and right edge; sunken swaps the
    // two colours.
    const QColor light = bevel_ == Bevel::Raised ? Qt::white : QColor(160, 160, 160);
    const QColor dark = bevel_ == Bevel::Raised ? QColor(160, 160, 160) : Qt::white;
    // These are the last pixel column and row: for a 100×20 panel, r is 99 and b is 19.
    const int r = width() - 1, b = height() - 1;
    p.setPen(light);
    p.drawLine(0, 0, r, 0);
    p.drawLine(0, 0, 0, b);
    p.setPen(dark);
    p.drawLine(r, 0, r, b);
    p.drawLine(0, b, r, b);
}

void TPanel::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    PaintFrame(p);
    if (!caption_.isEmpty()) {
        p.setFont(font());
        p.setPen(palette().color(QPalette::WindowText));
        p.drawText(rect(), Qt::AlignCenter, caption_);
    }
}

void TPanel::mouseMoveEvent(QMouseEvent* e)
{
    // The position is truncated to whole pixels; the event still goes on to QWidget afterwards.
    if (OnMouseMove)
        OnMouseMove(e->modifiers(), static_cast<int>(e->position().x()),
                    static_cast<int>(e->position().y()));
    QWidget::mouseMoveEvent(e);
}

TPaintBox::TPaintBox(QWidget* parent) : QWidget(parent)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
    // Mouse tracking makes OnMouseMove fire even with no button held.
    setMouseTracking(true);
}

QImage& TPaintBox::Canvas()
{
    // The image is at least 1×1, so a zero-sized box still has a canvas. A size change replaces it
    // with a white image and drops the earlier drawing, so the owner must redraw it.
    const QSize s(std::max(1, width()), std::max(1, height()));
    if (image_.size() != s) {
        image_ = QImage(s, QImage::Format_RGB32);
        image_.fill(Qt::white);
    }
    return image_;
}

void TPaintBox::Invalidate()
{
    // Drawing from inside the paint event must not ask for yet another paint.
    if (!painting_)
        update();
}

void TPaintBox::paintEvent(QPaintEvent*)
{
    // Set while OnPaint runs, so an Invalidate from inside it schedules no further paint; the
    // catch resets the flag before rethrowing, so later Invalidate calls still work.
    painting_ = true;
    if (OnPaint) {
        try {
            OnPaint();
        } catch (...) {
            painting_ = false;
            throw;
        }
    }
    painting_ = false;
    QPainter p(this);
    // Copied after OnPaint, so whatever OnPaint drew shows in this same paint.
    p.drawImage(0, 0, Canvas());
}

ShiftState ShiftStateOf(Qt::KeyboardModifiers modifiers, Qt::MouseButtons buttons)
{
    // Only Shift and the left button are carried over; other modifiers and buttons are dropped.
    return ShiftState{modifiers.testFlag(Qt::ShiftModifier), buttons.testFlag(Qt::LeftButton)};
}

void TPaintBox::mousePressEvent(QMouseEvent* e)
{
    // In a press, Qt's buttons() already includes the pressed button; in a release it no longer
    // includes the released one.
    if (OnMouseDown)
        OnMouseDown(e->button(), ShiftStateOf(e->modifiers(), e->buttons()),
                    static_cast<int>(e->position().x()), static_cast<int>(e->position().y()));
}

void TPaintBox::mouseMoveEvent(QMouseEvent* e)
{
    if (OnMouseMove)
        OnMouseMove(ShiftStateOf(e->modifiers(), e->buttons()), static_cast<int>(e->position().x()),
                    static_cast<int>(e->position().y()));
}

void TPaintBox::mouseReleaseEvent(QMouseEvent* e)
{
    if (OnMouseUp)
        OnMouseUp(e->button(), ShiftStateOf(e->modifiers(), e->buttons()),
                  static_cast<int>(e->position().x()), static_cast<int>(e->position().y()));
}

TStringGrid::TStringGrid(int colCount, int rowCount, int colWidth, int rowHeight, QWidget* parent)
    : QTableWidget(rowCount, colCount, parent)
{
    // Row 0 and column 0 are cells like any other, drawn as fixed cells, so
    // that cell addresses match the grid's own numbering.
    horizontalHeader()->hide();
    verticalHeader()->hide();
    // The hidden headers still set every column's width and every row's height through their
    // default section sizes.
    horizontalHeader()->setDefaultSectionSize(colWidth);
    verticalHeader()->setDefaultSectionSize(rowHeight);
    // A minimum of 1 lets rows be made shorter than the style's default minimum.
    verticalHeader()->setMinimumSectionSize(1);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setWordWrap(false);
    // Heading cells get the button colour and only ItemIsEnabled, so they cannot be selected.
    for (int c = 0; c < colCount; ++c)
        for (int r = 0; r < rowCount; ++r)
            if (c == 0 || r == 0) {
                auto* item = new QTableWidgetItem;
                item->setBackground(palette().color(QPalette::Button));
                item->setFlags(Qt::ItemIsEnabled);
                setItem(r, c, item);
            }
}

QString TStringGrid::Cells(int col, int row) const
{
    const QTableWidgetItem* it = item(row, col);
    return it ? it->text() : QString();
}

void TStringGrid::SetCells(int col, int row, const QString& text)
{
    // Writes outside the grid are ignored. Empty text for a cell with no item creates no item, and
    // Cells still reads it as empty.
    if (row < 0 || row >= rowCount() || col < 0 || col >= columnCount())
        return;
    QTableWidgetItem* it = item(row, col);
    if (!it) {
        if (text.isEmpty())
            return;
        it = new QTableWidgetItem;
        setItem(row, col, it);
    }
    it->setText(text);
}

void TStringGrid::ClearDataCells()
{
    // Starting from 1 clears only data cells and keeps the headings; the items are kept and only
    // their text is emptied.
    for (int c = 1; c < columnCount(); ++c)
        for (int r = 1; r < rowCount(); ++r)
            if (QTableWidgetItem* it = item(r, c))
                it->setText(QString());
}

void TStringGrid::SelectRow(int row)
{
    // Column 1 is the first data column; column 0 holds headings and cannot be selected.
    setCurrentCell(row, 1);
    // The first data row brings the table back to its top, headings in view.
    if (row <= 1)
        scrollToTop();
    else
        scrollToItem(item(row, 0), QAbstractItemView::PositionAtTop);
}

QFont PixelFont(const QString& family, int pixels, bool bold)
{
    QFont f(family);
    // A pixel size keeps text the same size in pixels at any screen DPI, which matters because
    // labels sit at fixed pixel positions.
    f.setPixelSize(pixels);
    f.setBold(bold);
    return f;
}

void SetLabelCaption(QLabel* label, const QString& text)
{
    // Skipping an unchanged text avoids a resize; adjustSize fits the label to its new text while
    // its position stays.
    if (label->text() == text)
        return;
    label->setText(text);
    label->adjustSize();
}

QLabel* MakeLabel(QWidget* parent, const QString& text, int x, int y, int pixels, bool bold,
                  const QColor& color)
{
    auto* label = new QLabel(text, parent);
    label->setFont(PixelFont("Tahoma", pixels, bold));
    // The default, invalid colour keeps the palette's text colour.
    if (color.isValid()) {
        QPalette pal = label->palette();
        pal.setColor(QPalette::WindowText, color);
        label->setPalette(pal);
    }
    label->move(x, y);
    label->adjustSize();
    return label;
}

TListBox::TListBox(QWidget* parent) : QListWidget(parent)
{
    setSelectionMode(QAbstractItemView::SingleSelection);
}

void TListBox::SetItemIndex(int index)
{
    // Any index outside the list, such as -1, leaves no current row and no selection.
    if (index < 0 || index >= count()) {
        setCurrentRow(-1);
        clearSelection();
    } else {
        setCurrentRow(index);
    }
}

QString TListBox::Item(int index) const
{
    const QListWidgetItem* it = item(index);
    return it ? it->text() : QString();
}

void TListBox::mousePressEvent(QMouseEvent* e)
{
    QListWidget::mousePressEvent(e);
    // The base class first makes the clicked item current; OnClick fires only for a left click
    // that lands on an item.
    if (e->button() == Qt::LeftButton && itemAt(e->position().toPoint()) && OnClick)
        OnClick();
}

void TListBox::keyPressEvent(QKeyEvent* e)
{
    const int before = currentRow();
    QListWidget::keyPressEvent(e);
    // A key fires OnClick only when it actually moved the current row to a real row.
    if (currentRow() != before && currentRow() >= 0 && OnClick)
        OnClick();
}

QLabel* MakeCaptionLabel(QWidget* parent, const QString& text, int y, const QColor& color)
{
    // Caption labels start at x=8 and are right-aligned in 111 pixels, so their right edges line
    // up at x=119.
    QLabel* label = MakeLabel(parent, text, 8, y, 11, true, color);
    label->setFixedWidth(111);
    label->setAlignment(Qt::AlignRight | Qt::AlignTop);
    return label;
}
