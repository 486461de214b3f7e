#pragma once
// The application-wide cursor: it overrides every control's own cursor until
// it is set back to the default.
enum class TCursor { Default, HandPoint, HourGlass };

void SetScreenCursor(TCursor cursor);
TCursor ScreenCursor();
