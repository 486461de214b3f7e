#pragma once
// The header strip both data windows open with: a panel docked along the
// top, 70 pixels high, and on its right a borderless panel with the logo.
#include "Controls.h"

struct HeaderPanels {
    TPanel* Header;     // docked top
    TPanel* LogoPanel;  // docked right inside it
    QLabel* Logo;
};

HeaderPanels MakeHeaderPanels(QWidget* window, int logoPanelWidth, int logoLeft);
