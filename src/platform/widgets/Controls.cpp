#include "Controls.h"

#include "Application.h"

#include <QHeaderView>
#include <QMouseEvent>
#include <QPainter>

#include <utility>

TPanel::TPanel(QWidget* parent) : QWidget(parent)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void TPanel::SetCaption(const QString& caption)
{
    if (caption_ == caption)
        return;
    caption_ = caption;
    UpdateCaptionTip();
    update();
}

QRect TPanel::CaptionRect() const { return rect().adjusted(3, 2, -3, -2); }

QString TPanel::ShownCaption() const
{
    return fontMetrics().elidedText(caption_, Qt::ElideMiddle, CaptionRect().width());
}

void TPanel::UpdateCaptionTip() { setToolTip(ShownCaption() == caption_ ? QString() : caption_); }

void TPanel::resizeEvent(QResizeEvent* e)
{
    UpdateCaptionTip();
    QWidget::resizeEvent(e);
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
    p.fillRect(rect(), Color());
    if (bevel_ == Bevel::None)
        return;
    const QColor light = bevel_ == Bevel::Raised ? Qt::white : QColor(160, 160, 160);
    const QColor dark = bevel_ == Bevel::Raised ? QColor(160, 160, 160) : Qt::white;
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
        // A caption wider than the panel keeps both of its ends, which tell
        // ports apart (/dev/serial/by-id/...-port0); the tool tip has it whole.
        p.drawText(CaptionRect(), Qt::AlignCenter, ShownCaption());
    }
}

void TPanel::mouseMoveEvent(QMouseEvent* e)
{
    if (OnMouseMove)
        RunHandler([&] {
            OnMouseMove(e->modifiers(), static_cast<int>(e->position().x()),
                        static_cast<int>(e->position().y()));
        });
    QWidget::mouseMoveEvent(e);
}

TPaintBox::TPaintBox(QWidget* parent) : QWidget(parent)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMouseTracking(true);
}

QImage& TPaintBox::Canvas()
{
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
    painting_ = true;
    if (OnPaint)
        RunHandler(OnPaint);
    painting_ = false;
    QPainter p(this);
    p.drawImage(0, 0, Canvas());
}

TNameStateLabel::TNameStateLabel(const QString& text, QWidget* parent) : QLabel(text, parent)
{
    state_ = text;
}

void TNameStateLabel::SetStatus(const QString& name, const QString& state)
{
    name_ = name;
    state_ = state;
    setText(name + state);
    setToolTip(name + state);
    update();
}

QStringList TNameStateLabel::ShownLines() const
{
    const QFontMetrics fm(font());
    const int room = width();
    if (fm.horizontalAdvance(name_ + state_) <= room)
        return {name_ + state_};
    QStringList lines;
    if (!name_.isEmpty())
        lines << fm.elidedText(name_, Qt::ElideMiddle, room);
    // The state words are what the user must read: they wrap, never elide.
    QString line;
    for (const QString& word : state_.split(' ', Qt::SkipEmptyParts)) {
        const QString wider = line.isEmpty() ? word : line + ' ' + word;
        if (!line.isEmpty() && fm.horizontalAdvance(wider) > room) {
            lines << line;
            line = word;
        } else {
            line = wider;
        }
    }
    if (!line.isEmpty())
        lines << line;
    return lines;
}

void TNameStateLabel::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setFont(font());
    p.setPen(palette().color(QPalette::WindowText));
    const QFontMetrics fm(font());
    const QStringList lines = ShownLines();
    if (lines.size() == 1 && lines[0] == name_ + state_) {
        // Name and state apart, so each lands on whole pixels.
        p.drawText(0, fm.ascent(), name_);
        p.drawText(fm.horizontalAdvance(name_), fm.ascent(), state_);
        return;
    }
    int y = fm.ascent();
    for (const QString& line : lines) {
        p.drawText(0, y, line);
        y += fm.lineSpacing();
    }
}

ShiftState ShiftStateOf(Qt::KeyboardModifiers modifiers, Qt::MouseButtons buttons)
{
    return ShiftState{modifiers.testFlag(Qt::ShiftModifier), buttons.testFlag(Qt::LeftButton)};
}

void TPaintBox::mousePressEvent(QMouseEvent* e)
{
    if (OnMouseDown)
        RunHandler([&] {
            OnMouseDown(e->button(), ShiftStateOf(e->modifiers(), e->buttons()),
                        static_cast<int>(e->position().x()), static_cast<int>(e->position().y()));
        });
}

void TPaintBox::mouseMoveEvent(QMouseEvent* e)
{
    if (OnMouseMove)
        RunHandler([&] {
            OnMouseMove(ShiftStateOf(e->modifiers(), e->buttons()),
                        static_cast<int>(e->position().x()), static_cast<int>(e->position().y()));
        });
}

void TPaintBox::mouseReleaseEvent(QMouseEvent* e)
{
    if (OnMouseUp)
        RunHandler([&] {
            OnMouseUp(e->button(), ShiftStateOf(e->modifiers(), e->buttons()),
                      static_cast<int>(e->position().x()), static_cast<int>(e->position().y()));
        });
}

TStringGrid::TStringGrid(int colCount, int rowCount, int colWidth, int rowHeight, QWidget* parent)
    : QTableWidget(rowCount, colCount, parent)
{
    // Row 0 and column 0 are cells like any other, drawn as fixed cells, so
    // that cell addresses match the grid's own numbering.
    horizontalHeader()->hide();
    verticalHeader()->hide();
    horizontalHeader()->setDefaultSectionSize(colWidth);
    verticalHeader()->setDefaultSectionSize(rowHeight);
    verticalHeader()->setMinimumSectionSize(1);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setWordWrap(false);
    for (int c = 0; c < colCount; ++c)
        for (int r = 0; r < rowCount; ++r)
            if (c == 0 || r == 0) {
                auto* item = new QTableWidgetItem;
                item->setBackground(DesignPalette().color(QPalette::Button));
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
    for (int c = 1; c < columnCount(); ++c)
        for (int r = 1; r < rowCount(); ++r)
            if (QTableWidgetItem* it = item(r, c))
                it->setText(QString());
}

void TStringGrid::SelectRow(int row)
{
    setCurrentCell(row, 1);
    // The first data row brings the table back to its top, headings in view.
    if (row <= 1)
        scrollToTop();
    else
        scrollToItem(item(row, 0), QAbstractItemView::PositionAtTop);
}

QPalette DesignPalette()
{
    const QColor face(240, 240, 240), black(0, 0, 0), white(255, 255, 255);
    const QColor shadow(160, 160, 160), dark(105, 105, 105);
    QPalette p(black, face, white, dark, shadow, black, white, white, face);
    p.setColor(QPalette::Midlight, QColor(227, 227, 227));
    p.setColor(QPalette::AlternateBase, QColor(233, 231, 227));
    p.setColor(QPalette::Highlight, QColor(0, 120, 215));
    p.setColor(QPalette::HighlightedText, white);
    p.setColor(QPalette::ToolTipBase, QColor(255, 255, 225));
    p.setColor(QPalette::ToolTipText, black);
    p.setColor(QPalette::PlaceholderText, dark);
    p.setColor(QPalette::Link, QColor(0, 0, 255));
    p.setColor(QPalette::Disabled, QPalette::WindowText, QColor(120, 120, 120));
    p.setColor(QPalette::Disabled, QPalette::Text, QColor(120, 120, 120));
    p.setColor(QPalette::Disabled, QPalette::ButtonText, QColor(120, 120, 120));
    return p;
}

QFont PixelFont(const QString& family, int pixels, bool bold)
{
    QFont f(family);
    f.setPixelSize(pixels);
    f.setBold(bold);
    return f;
}

void SetLabelCaption(QLabel* label, const QString& text)
{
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
    // Whatever moves the highlight while the user's input is being handled
    // (Qt's press, drag, release, key, keyboard search, input method) is the
    // user's doing; anything else is code's.
    connect(selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
        if (userInput_ > 0)
            moved_ = true;
    });
}

int TListBox::ItemIndex() const
{
    const QList<QListWidgetItem*> chosen = selectedItems();
    return chosen.isEmpty() ? -1 : row(chosen.first());
}

void TListBox::SetItemIndex(int index)
{
    const int depth = std::exchange(userInput_, 0);
    if (index < 0 || index >= count()) {
        setCurrentRow(-1);
        clearSelection();
    } else {
        setCurrentRow(index, QItemSelectionModel::ClearAndSelect);
    }
    userInput_ = depth;
}

QString TListBox::Item(int index) const
{
    const QListWidgetItem* it = item(index);
    return it ? it->text() : QString();
}

void TListBox::Click()
{
    if (OnClick)
        RunHandler(OnClick);
}

namespace {

bool IsUserInput(const QEvent* e)
{
    return e->isInputEvent() || e->type() == QEvent::InputMethod;
}

}  // namespace

template <typename Base>
bool TListBox::HandleUserInput(Base&& base)
{
    ++userInput_;
    const bool handled = base();
    --userInput_;
    if (userInput_ == 0 && !leftDown_ && moved_) {
        moved_ = false;
        if (ItemIndex() >= 0)
            Click();
    }
    return handled;
}

void TListBox::EndLeftGesture(bool releasedHere)
{
    if (!leftDown_)
        return;
    leftDown_ = false;
    const bool chosen = moved_ || (releasedHere && pressedOnItem_);
    moved_ = false;
    pressedOnItem_ = false;
    if (chosen && ItemIndex() >= 0)
        Click();
}

bool TListBox::event(QEvent* e)
{
    // Focus taken under a held button (a box opening): the release will go
    // to the box, and the gesture ends here.
    if (e->type() == QEvent::FocusOut)
        EndLeftGesture(false);
    if (!IsUserInput(e))
        return QListWidget::event(e);
    return HandleUserInput([&] { return QListWidget::event(e); });
}

bool TListBox::viewportEvent(QEvent* e)
{
    switch (e->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseButtonRelease: {
        const auto* m = static_cast<const QMouseEvent*>(e);
        if (m->button() != Qt::LeftButton) {
            // Other buttons neither move the highlight nor end a gesture of
            // the left one; the list has no menu of its own.
            e->accept();
            return true;
        }
        if (e->type() == QEvent::MouseButtonRelease)
            break;
        // A gesture whose release went elsewhere ends before the next. A
        // double click is the second press of a pair whose first was
        // announced at its release: it chooses anew only if it moves the
        // highlight (Qt takes it as a press when it falls on another entry).
        EndLeftGesture(false);
        leftDown_ = true;
        pressedOnItem_ =
            e->type() == QEvent::MouseButtonPress && itemAt(m->position().toPoint()) != nullptr;
        break;
    }
    case QEvent::MouseMove:
        // The release of a gesture went elsewhere and the focus stayed.
        if (!(static_cast<const QMouseEvent*>(e)->buttons() & Qt::LeftButton))
            EndLeftGesture(false);
        break;
    default:
        break;
    }
    if (!IsUserInput(e))
        return QListWidget::viewportEvent(e);
    const bool handled = HandleUserInput([&] { return QListWidget::viewportEvent(e); });
    if (e->type() == QEvent::MouseButtonRelease)
        EndLeftGesture(true);
    return handled;
}

QItemSelectionModel::SelectionFlags TListBox::selectionCommand(const QModelIndex& index,
                                                               const QEvent* e) const
{
    const QItemSelectionModel::SelectionFlags command = QListWidget::selectionCommand(index, e);
    // Qt clears the highlight on Ctrl with a click or Space on the
    // highlighted entry, and on a click on the empty part below the
    // entries; a classic list box keeps it, and so the highlight stays on
    // the entry whose block is shown.
    if (!index.isValid() || (command & (QItemSelectionModel::Deselect | QItemSelectionModel::Toggle)))
        return QItemSelectionModel::NoUpdate;
    return command;
}

QLabel* MakeCaptionLabel(QWidget* parent, const QString& text, int y, const QColor& color)
{
    QLabel* label = MakeLabel(parent, text, 8, y, 11, true, color);
    label->setFixedWidth(111);
    label->setAlignment(Qt::AlignRight | Qt::AlignTop);
    return label;
}
