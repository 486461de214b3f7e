#pragma once
// The ways a user changes which entry of a list box is highlighted, as one
// table the window tests run against their own block lists. Each way starts
// with entry `From` highlighted and shown (chosen by a click) and ends with
// entry `To` highlighted; the window must then show `To`, its OnClick having
// run once. A second table holds gestures that must leave the highlight, and
// so the block shown, as they are.
#include "Controls.h"

#include <QApplication>
#include <QFocusEvent>
#include <QInputMethodEvent>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace listbox_ways {

// An entry counted from the start, or from the end when negative (-1 the last).
inline int EntryOf(const TListBox& list, int entry)
{
    return entry < 0 ? list.count() + entry : entry;
}

inline QPoint CentreOf(const TListBox& list, int entry)
{
    return list.visualItemRect(list.item(entry)).center();
}

// A point of the list's empty part, below its last entry.
inline QPoint EmptyPart(const TListBox& list)
{
    const QRect last = list.visualItemRect(list.item(list.count() - 1));
    return QPoint(last.center().x(), (last.bottom() + list.viewport()->height()) / 2);
}

inline void Click(TListBox& list, int entry)
{
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, CentreOf(list, entry));
}

// The left button held down from wherever it was pressed, moved onto `entry`.
inline void DragOnto(TListBox& list, int entry)
{
    QTest::mouseMove(list.viewport(), CentreOf(list, entry));
}

// A clean start for keyboard search: typing after a pause begins a new search
// from the entry after the highlighted one.
inline void PauseTyping()
{
    QTest::qWait(QApplication::keyboardInputInterval() + 50);
}

struct Way {
    const char* Name;
    int From;  // the entry highlighted and shown before (EntryOf)
    int To;    // the entry the way highlights (EntryOf)
    std::function<void(TListBox&, int from, int to)> Act;
};

// Every way the user highlights another entry. The lists have at least three
// entries and room below the last one.
inline std::vector<Way> HighlightingWays()
{
    using L = TListBox;
    return {
        {"a click on the entry", 0, 1, [](L& l, int, int to) { Click(l, to); }},
        {"a press on the highlighted entry dragged onto it", 0, 1,
         [](L& l, int from, int to) {
             QTest::mousePress(l.viewport(), Qt::LeftButton, {}, CentreOf(l, from));
             DragOnto(l, to);
             QTest::mouseRelease(l.viewport(), Qt::LeftButton, {}, CentreOf(l, to));
         }},
        {"a press on a third entry dragged onto it", 0, 1,
         [](L& l, int, int to) {
             QTest::mousePress(l.viewport(), Qt::LeftButton, {}, CentreOf(l, l.count() - 1));
             DragOnto(l, to);
             QTest::mouseRelease(l.viewport(), Qt::LeftButton, {}, CentreOf(l, to));
         }},
        {"a press on the empty part dragged onto the entry", 0, 1,
         [](L& l, int, int to) {
             QTest::mousePress(l.viewport(), Qt::LeftButton, {}, EmptyPart(l));
             DragOnto(l, l.count() - 1);
             DragOnto(l, to);
             QTest::mouseRelease(l.viewport(), Qt::LeftButton, {}, CentreOf(l, to));
         }},
        {"a press on the empty part released on the entry, no move between", 0, 1,
         [](L& l, int, int to) {
             QTest::mousePress(l.viewport(), Qt::LeftButton, {}, EmptyPart(l));
             QTest::mouseRelease(l.viewport(), Qt::LeftButton, {}, CentreOf(l, to));
         }},
        {"a drag onto the entry cut short by a dialog that takes the release", 0, 1,
         [](L& l, int from, int to) {
             QTest::mousePress(l.viewport(), Qt::LeftButton, {}, CentreOf(l, from));
             DragOnto(l, to);
             // A modal box opens under the held button: the list loses the
             // focus, and the release goes to the box.
             QFocusEvent out(QEvent::FocusOut, Qt::ActiveWindowFocusReason);
             QCoreApplication::sendEvent(&l, &out);
             QWidget box;
             QTest::mouseRelease(&box, Qt::LeftButton);
         }},
        {"a double click on the entry, its first click on the empty part", 0, 1,
         [](L& l, int, int to) {
             QTest::mouseClick(l.viewport(), Qt::LeftButton, {}, EmptyPart(l));
             QTest::mouseDClick(l.viewport(), Qt::LeftButton, {}, CentreOf(l, to));
             QTest::mouseRelease(l.viewport(), Qt::LeftButton, {}, CentreOf(l, to));
         }},
        {"Down", 0, 1, [](L& l, int, int) { QTest::keyClick(&l, Qt::Key_Down); }},
        {"Up", -1, -2, [](L& l, int, int) { QTest::keyClick(&l, Qt::Key_Up); }},
        {"End", 0, -1, [](L& l, int, int) { QTest::keyClick(&l, Qt::Key_End); }},
        {"Home", -1, 0, [](L& l, int, int) { QTest::keyClick(&l, Qt::Key_Home); }},
        {"PageDown", 0, -1, [](L& l, int, int) { QTest::keyClick(&l, Qt::Key_PageDown); }},
        {"PageUp", -1, 0, [](L& l, int, int) { QTest::keyClick(&l, Qt::Key_PageUp); }},
        {"typing the entry's first character", -1, 0,
         [](L& l, int, int to) {
             PauseTyping();
             QTest::keyClicks(&l, l.Item(to).left(1));
         }},
        {"typing the entry's first character through an input method", -1, 0,
         [](L& l, int, int to) {
             PauseTyping();
             QInputMethodEvent typed;
             typed.setCommitString(l.Item(to).left(1));
             QCoreApplication::sendEvent(&l, &typed);
         }},
    };
}

// Gestures on another entry, or on the highlighted one, that leave the
// highlight where it is: the list stands in for a classic list box, which
// answers the left button only and always keeps one entry highlighted.
inline std::vector<Way> WaysThatKeepTheHighlight()
{
    using L = TListBox;
    return {
        {"a right click on another entry", 0, 0,
         [](L& l, int, int) {
             QTest::mouseClick(l.viewport(), Qt::RightButton, {}, CentreOf(l, 1));
         }},
        {"a middle click on another entry", 0, 0,
         [](L& l, int, int) {
             QTest::mouseClick(l.viewport(), Qt::MiddleButton, {}, CentreOf(l, 1));
         }},
        {"a right press on another entry, dragged and released on a third", 0, 0,
         [](L& l, int, int) {
             QTest::mousePress(l.viewport(), Qt::RightButton, {}, CentreOf(l, 1));
             QTest::mouseMove(l.viewport(), CentreOf(l, 2));
             QTest::mouseRelease(l.viewport(), Qt::RightButton, {}, CentreOf(l, 2));
         }},
        {"Ctrl and a click on the highlighted entry", 1, 1,
         [](L& l, int from, int) {
             QTest::mouseClick(l.viewport(), Qt::LeftButton, Qt::ControlModifier,
                               CentreOf(l, from));
         }},
        {"Ctrl+Space", 1, 1, [](L& l, int, int) {
             QTest::keyClick(&l, Qt::Key_Space, Qt::ControlModifier);
         }},
        // Qt's list clears the highlight there, leaving the block shown
        // without its entry.
        {"a left click on the empty part", 1, 1,
         [](L& l, int, int) { QTest::mouseClick(l.viewport(), Qt::LeftButton, {}, EmptyPart(l)); }},
        {"a double click on the empty part", 1, 1,
         [](L& l, int, int) { QTest::mouseDClick(l.viewport(), Qt::LeftButton, {}, EmptyPart(l)); }},
    };
}

// Counts the runs of a list's OnClick, which still does what it did.
class ClickCounter {
public:
    explicit ClickCounter(TListBox& list) : list_(list), original_(list.OnClick)
    {
        list_.OnClick = [this] {
            ++Count;
            if (original_)
                original_();
        };
    }
    ~ClickCounter() { list_.OnClick = original_; }
    ClickCounter(const ClickCounter&) = delete;
    ClickCounter& operator=(const ClickCounter&) = delete;

    int Count = 0;

private:
    TListBox& list_;
    std::function<void()> original_;
};

}  // namespace listbox_ways
