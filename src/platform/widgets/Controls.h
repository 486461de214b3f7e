#pragma once
// Small stand-ins for the form controls the windows are laid out with: a
// panel with caption and bevel, a paint box that keeps its drawing in an
// image, a string grid addressed as Cells(col, row), and a label whose
// position is its top-left corner whatever its alignment.
#include <QImage>
#include <QLabel>
#include <QListWidget>
#include <QTableWidget>
#include <QWidget>
#include <functional>

enum class Bevel { None, Raised, Lowered };

class TPanel : public QWidget {
    Q_OBJECT
public:
    explicit TPanel(QWidget* parent = nullptr);
    QString Caption() const { return caption_; }
    void SetCaption(const QString& caption);
    // The face: the colour set, or the window's button face.
    QColor Color() const { return color_.isValid() ? color_ : palette().color(QPalette::Button); }
    void SetColor(const QColor& color);
    Bevel BevelOuter() const { return bevel_; }
    void SetBevel(Bevel bevel);

    std::function<void(Qt::KeyboardModifiers, int x, int y)> OnMouseMove;

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    // The face and the bevel, for subclasses that paint more on top.
    void PaintFrame(QPainter& painter);

private:
    // A caption wider than the panel keeps both of its ends, which tell
    // ports apart (/dev/serial/by-id/...-port0); the tool tip has it whole.
    QRect CaptionRect() const;
    QString ShownCaption() const;
    void UpdateCaptionTip();

    QString caption_;
    QColor color_;
    Bevel bevel_ = Bevel::Raised;
};

// Mouse button and modifier state as the handlers test it.
struct ShiftState {
    bool Shift = false;
    bool Left = false;
};

class TPaintBox : public QWidget {
    Q_OBJECT
public:
    explicit TPaintBox(QWidget* parent = nullptr);
    // What the box shows. Drawing code paints into it at any time and then
    // asks for a repaint; the paint event draws (OnPaint) and shows it.
    QImage& Canvas();
    void Invalidate();

    std::function<void()> OnPaint;
    std::function<void(Qt::MouseButton, ShiftState, int x, int y)> OnMouseDown;
    std::function<void(ShiftState, int x, int y)> OnMouseMove;
    std::function<void(Qt::MouseButton, ShiftState, int x, int y)> OnMouseUp;

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;

private:
    QImage image_;
    bool painting_ = false;
};

class TStringGrid : public QTableWidget {
    Q_OBJECT
public:
    TStringGrid(int colCount, int rowCount, int colWidth, int rowHeight, QWidget* parent = nullptr);
    QString Cells(int col, int row) const;
    void SetCells(int col, int row, const QString& text);
    int RowCount() const { return rowCount(); }
    int ColCount() const { return columnCount(); }
    // Empties columns 1.. and rows 1..: the data cells.
    void ClearDataCells();
    void SelectRow(int row);
};

// A classic list box: at most one entry is highlighted, the highlighted entry
// is the chosen one, and OnClick runs whenever the user chooses an entry,
// whatever the means, so that what a window shows is always the highlighted
// entry:
//  - a gesture of the left button (a press anywhere in the list, on an entry
//    or on its empty part, any drag, the release) runs it once, at its end,
//    for the entry then highlighted: when it moved the highlight, or began
//    with a press on an entry (a click on the highlighted entry chooses it
//    again). A gesture whose release goes elsewhere (a box opened under the
//    held button) ends when the list loses the focus;
//  - a key or a typed text (through an input method too) that moves the
//    highlight runs it at once.
// The right and middle buttons leave the highlight as it is, and so do Ctrl
// with a click or Space on the highlighted entry: the user cannot clear it.
// A highlight set from code (SetItemIndex, QListWidget's own setters, clear)
// runs nothing, and neither does focus arriving by Tab, which makes an entry
// current without highlighting it.
class TListBox : public QListWidget {
    Q_OBJECT
public:
    explicit TListBox(QWidget* parent = nullptr);
    // The highlighted entry, -1 for none.
    int ItemIndex() const;
    void SetItemIndex(int index);
    QString Item(int index) const;

    std::function<void()> OnClick;

protected:
    bool event(QEvent* e) override;
    bool viewportEvent(QEvent* e) override;
    QItemSelectionModel::SelectionFlags selectionCommand(const QModelIndex& index,
                                                         const QEvent* e) const override;

private:
    // Handles one of the user's input events with `base`; the highlight it
    // moves is announced after it, unless a left button gesture goes on.
    template <typename Base>
    bool HandleUserInput(Base&& base);
    void EndLeftGesture(bool releasedHere);
    void Click();

    int userInput_ = 0;           // depth of the user's input events being handled
    bool moved_ = false;          // the user moved the highlight; OnClick has not run since
    bool leftDown_ = false;       // a gesture of the left button is under way
    bool pressedOnItem_ = false;  // it began with a press on an entry
};

// A status text made of a name and a state ("ttyUSB0" and " Port Open
// FAILED"). Its text is the two joined; it is drawn in its fixed width with
// the state words always whole: the name alone is shortened in the middle,
// and the state goes to a line of its own when both do not fit on one. The
// whole text is the tool tip.
class TNameStateLabel : public QLabel {
    Q_OBJECT
public:
    TNameStateLabel(const QString& text, QWidget* parent);
    void SetStatus(const QString& name, const QString& state);
    // The lines as drawn.
    QStringList ShownLines() const;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QString name_, state_;
};

ShiftState ShiftStateOf(Qt::KeyboardModifiers modifiers, Qt::MouseButtons buttons);

// The colours the windows are designed in: the light button face, black
// texts on it, white fields. Each window sets it on itself, so a dark desktop
// theme cannot turn the designed black texts light or the faces dark.
QPalette DesignPalette();

// Fonts by pixel height, as the forms give them.
QFont PixelFont(const QString& family, int pixels, bool bold);
// Sets a label's text; the label sizes itself to it.
void SetLabelCaption(QLabel* label, const QString& text);
// The dark blue of both data windows' header panels.
inline const QColor kHeaderBlue(2, 53, 115);
inline const QColor kNavy(0, 0, 128);

// A caption label of fixed width 111 at left 8, its text against the right edge.
QLabel* MakeCaptionLabel(QWidget* parent, const QString& text, int y, const QColor& color);
QLabel* MakeLabel(QWidget* parent, const QString& text, int x, int y, int pixels, bool bold,
                  const QColor& color = QColor());
