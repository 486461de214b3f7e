/*
 * Lays out children by edge docking. setGeometry makes five passes over the entries: top, bottom,
 * left, right, then client. Each docked widget keeps its own height or width and takes that strip
 * from the rectangle still free. Entries come from addWidget with an alignment, or from QLayout's
 * addItem as Client. The layout owns its QLayoutItems and deletes them when it is destroyed.
 */
#include "DockLayout.h"

#include <QWidget>

DockLayout::DockLayout(QWidget* parent) : QLayout(parent)
{
    setContentsMargins(0, 0, 0, 0);
    setSpacing(0);
}

DockLayout::~DockLayout()
{
    // takeAt(0) returns nullptr once the list is empty; deleting a QWidgetItem leaves its widget
    // alive.
    while (QLayoutItem* item = takeAt(0))
        delete item;
}

void DockLayout::addWidget(QWidget* widget, Align align)
{
    addChildWidget(widget);
    items_.append({new QWidgetItem(widget), align});
    invalidate();
}

// Items added through Qt's generic path dock as Client and do not invalidate the layout.
void DockLayout::addItem(QLayoutItem* item) { items_.append({item, Align::Client}); }

// Fixed hints: the parent's own size decides the layout.
QSize DockLayout::sizeHint() const { return {100, 100}; }
QSize DockLayout::minimumSize() const { return {0, 0}; }

QLayoutItem* DockLayout::itemAt(int index) const
{
    return index >= 0 && index < items_.size() ? items_[index].item : nullptr;
}

QLayoutItem* DockLayout::takeAt(int index)
{
    if (index < 0 || index >= items_.size())
        return nullptr;
    return items_.takeAt(index).item;
}

void DockLayout::setGeometry(const QRect& rect)
{
    QLayout::setGeometry(rect);
    // Example: a 200x100 rect with a top widget 20 high places it at y 0..19 and leaves top at 20.
    // A bottom widget 10 high goes to y 90, since bottom() is inclusive (99 + 1 - 10), leaving
    // bottom at 89.
    QRect left = rect.marginsRemoved(contentsMargins());
    for (const Align pass : {Align::Top, Align::Bottom, Align::Left, Align::Right, Align::Client}) {
        for (const Entry& e : items_) {
            // Spacers and other items without a widget take no room, and neither do hidden
            // widgets.
            if (e.align != pass || !e.item->widget() || e.item->widget()->isHidden())
                continue;
            QWidget* w = e.item->widget();
            switch (pass) {
            case Align::Top:
                w->setGeometry(left.left(), left.top(), left.width(), w->height());
                left.setTop(left.top() + w->height());
                break;
            case Align::Bottom:
                w->setGeometry(left.left(), left.bottom() + 1 - w->height(), left.width(), w->height());
                left.setBottom(left.bottom() - w->height());
                break;
            case Align::Left:
                w->setGeometry(left.left(), left.top(), w->width(), left.height());
                left.setLeft(left.left() + w->width());
                break;
            case Align::Right:
                w->setGeometry(left.right() + 1 - w->width(), left.top(), w->width(), left.height());
                left.setRight(left.right() - w->width());
                break;
            case Align::Client:
                // Every client child gets the same remaining rectangle, so several client children
                // overlap.
                w->setGeometry(left);
                break;
            }
        }
    }
}

void Dock(QWidget* parent, QWidget* widget, Align align)
{
    // The parent's layout is reused only when it is a DockLayout; otherwise one is created.
    auto* layout = dynamic_cast<DockLayout*>(parent->layout());
    if (!layout)
        layout = new DockLayout(parent);
    widget->setParent(parent);
    layout->addWidget(widget, align);
}
