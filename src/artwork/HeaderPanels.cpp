/*
 * Builds a 70-pixel header docked along the window's top with a borderless panel docked right
 * inside it, holding the logo at the given left offset.
 */
#include "HeaderPanels.h"

#include "DockLayout.h"
#include "Pictures.h"

HeaderPanels MakeHeaderPanels(QWidget* window, int logoPanelWidth, int logoLeft)
{
    HeaderPanels h{};
    h.Header = new TPanel;
    h.Header->resize(window->width(), 70);
    Dock(window, h.Header, Align::Top);
    h.LogoPanel = new TPanel;
    h.LogoPanel->SetBevel(Bevel::None);
    h.LogoPanel->resize(logoPanelWidth, 70);
    Dock(h.Header, h.LogoPanel, Align::Right);
    h.Logo = new QLabel(h.LogoPanel);
    h.Logo->setPixmap(LogoPicture());
    // 106 x 59 is the logo picture's own size.
    h.Logo->setGeometry(logoLeft, 4, 106, 59);
    return h;
}
