#pragma once
// The application object that the window targets need, created once per
// process on Qt's offscreen platform, with the default regional settings.
void StartOffscreenApplication();
