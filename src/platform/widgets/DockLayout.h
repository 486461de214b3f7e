#pragma once
// Edge docking: children take a strip from the top, bottom, left or right of
// what is left, in that order and in the order they were added; a client
// child fills the rest. Hidden children take no room.
#include <QLayout>
#include <QList>

enum class Align { Top, Bottom, Left, Right, Client };

class DockLayout : public QLayout {
public:
    explicit DockLayout(QWidget* parent);
    ~DockLayout() override;

    void addWidget(QWidget* widget, Align align);

    void addItem(QLayoutItem* item) override;
    QSize sizeHint() const override;
    QSize minimumSize() const override;
    QLayoutItem* itemAt(int index) const override;
    QLayoutItem* takeAt(int index) override;
    int count() const override { return static_cast<int>(items_.size()); }
    void setGeometry(const QRect& rect) override;

private:
    struct Entry {
        QLayoutItem* item;
        Align align;
    };
    QList<Entry> items_;
};

// Docks `widget` into `parent`, creating the parent's DockLayout on first use.
void Dock(QWidget* parent, QWidget* widget, Align align);
