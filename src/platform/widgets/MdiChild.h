#pragma once
// An MDI child without caption bar or sizing border that the user cannot
// close: it lives as long as the frame.
#include <QMdiSubWindow>

class QMdiArea;

class FixedMdiChild : public QMdiSubWindow {
    Q_OBJECT
public:
    FixedMdiChild(QMdiArea* area, QWidget* content);

    // Places the child at left 10, top 0 of the frame's client area, 20
    // pixels smaller than it each way, and shows it.
    void FillFrame(QMdiArea* area);

protected:
    void closeEvent(QCloseEvent* e) override;
};

// Brings every MDI child of `area` whose content is a T to the front.
template <typename T>
void BringChildrenToFront(QMdiArea* area);

// The content of the first MDI child of `area` that is a T, or nullptr: the
// frame finds its windows through its client area rather than globals.
template <typename T>
T* FindMdiChild(QMdiArea* area);

#include <QMdiArea>
template <typename T>
void BringChildrenToFront(QMdiArea* area)
{
    if (!area)
        return;
    for (QMdiSubWindow* w : area->subWindowList())
        if (qobject_cast<T*>(w->widget())) {
            w->show();
            w->raise();
            area->setActiveSubWindow(w);
        }
}

template <typename T>
T* FindMdiChild(QMdiArea* area)
{
    if (!area)
        return nullptr;
    for (QMdiSubWindow* w : area->subWindowList())
        if (T* content = qobject_cast<T*>(w->widget()))
            return content;
    return nullptr;
}
