#pragma once
// An MDI child without caption bar or sizing border that the user cannot
// close: it lives as long as the frame.
#include <QMdiSubWindow>

class QMdiArea;

class FixedMdiChild : public QMdiSubWindow {
    Q_OBJECT
public:
    FixedMdiChild(QMdiArea* area, QWidget* content);

protected:
    void closeEvent(QCloseEvent* e) override;
};

// Brings every MDI child of `area` whose content is a T to the front.
template <typename T>
void BringChildrenToFront(QMdiArea* area);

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
